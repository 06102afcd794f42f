#include "search/searcher.h"

#include "objects/messages/debuglog.h"

void Searcher::searchIndex(const char *folder)
{
    debugLog("Searcher::searchIndex");
    debugLog("Searcher::searchIndex Done searching index ", folder);
}
