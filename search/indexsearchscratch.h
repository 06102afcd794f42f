// IndexSearchScratch: what the search of an index works in, its found
// document, the record read and the document's hits. A searcher keeps one
// from one index search to the next (IndexSearch clears it when it starts),
// so that a job does not make it anew.
#ifndef SEARCH_INDEXSEARCHSCRATCH_H
#define SEARCH_INDEXSEARCHSCRATCH_H

#include "import/docinfo.h"
#include "import/retrdocinfo.h"
#include "trie/citetable.h"

struct IndexSearchScratch {
    CiteTable docHits;
    RetrDocInfo found;
    DocInfo docInfo;
};

#endif
