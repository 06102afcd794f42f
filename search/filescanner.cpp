#include "search/searcher.h"

int Searcher::searchUnindexed()
{
    setIndexNumber(-1);
    return -1;
}
