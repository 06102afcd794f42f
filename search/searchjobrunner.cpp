/*
 * Keeps one file-local function pointer that runSearchJob reads on each call; setSearchJobRunner
 * hands back the old value so it can be restored.
 */
#include "search/searchjobrunner.h"

#include "search/searcher.h"

namespace {

SearchJobRunner installed = nullptr;

}  // namespace

int16_t runSearchJob(trvSearchJob *job)
{
    if (installed != nullptr)
        return installed(job);
    return static_cast<int16_t>(Searcher::doSearchJob(job));
}

SearchJobRunner setSearchJobRunner(SearchJobRunner runner)
{
    SearchJobRunner previous = installed;
    installed = runner;
    return previous;
}
