// wnIndexBase: what WordNet asks of a word index: open it in the database
// folder, find the data locations of a word, close it. wnTextIndex
// (WordNet's own sorted index files) and wnTrieIndex (the engine's fast
// index) implement it.
#ifndef SEARCH_WNINDEXBASE_H
#define SEARCH_WNINDEXBASE_H

#include "objects/memory/safenew.h"
#include "search/wordnet/wndatalocation.h"
#include "search/wordnet/wnfile.h"

struct AbortCheck;

class wnIndexBase : public SafeObject {
public:
    wnIndexBase() = default;
    virtual ~wnIndexBase() = default;   // derived classes close when open
    wnIndexBase(const wnIndexBase &) = delete;
    wnIndexBase &operator=(const wnIndexBase &) = delete;

    // 0, or -1 when the index cannot be opened in the folder.
    virtual int open(const char *folder, wnFileNames names) = 0;
    virtual void close() = 0;
    // Empties locations and appends the word's data locations in the
    // order of the index (noun, verb, adjective, adverb; senses in their
    // order). 0, or -1 when none was found. The abort-check record may be
    // null.
    virtual int find(const char *word, wnLocations &locations, AbortCheck *abort) = 0;

    bool isOpen() const { return open_; }

protected:
    bool open_ = false;
};

#endif
