/*
 * A process-wide pointer picks the options in force: readers go through resultsOptions(), which
 * falls back to a static default object while nothing is installed.
 */
#include "search/resultsoptions.h"

namespace {

ResultsOptions *g_installed = nullptr;

}  // namespace

ResultsOptions::~ResultsOptions() = default;

DefaultResultsOptions &defaultResultsOptions()
{
    static DefaultResultsOptions options;
    return options;
}

ResultsOptions &resultsOptions()
{
    return g_installed != nullptr ? *g_installed : defaultResultsOptions();
}

void setResultsOptions(ResultsOptions *options) { g_installed = options; }
