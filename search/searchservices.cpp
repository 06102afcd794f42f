/*
 * Keeps one process-wide services pointer and answers with a shared empty default while none is
 * installed.
 */
#include "search/searchservices.h"

namespace {

SearchEngineServices *installed = nullptr;

}  // namespace

SearchEngineServices &searchServices()
{
    static NoSearchEngineServices none;
    return installed != nullptr ? *installed : none;
}

void setSearchServices(SearchEngineServices *services) { installed = services; }
