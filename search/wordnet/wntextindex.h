// wnTextIndex: the word index over WordNet's own sorted index files, one
// binary search per part of speech. The search looks up the bare text of
// the term: marks are stripped, and a wildcard or range finds nothing here
// (the fast index applies such patterns).
#ifndef SEARCH_WNTEXTINDEX_H
#define SEARCH_WNTEXTINDEX_H

#include "search/wordnet/wnfile.h"
#include "search/wordnet/wnindexbase.h"

class wnTextIndex : public wnIndexBase {
public:
    static constexpr int32_t kFiles = 4;

    ~wnTextIndex() override;

    // Closes, then opens the noun, verb, adjective and adverb index files;
    // -1 only when none of them opens (a missing one finds nothing).
    int open(const char *folder, wnFileNames names) override;
    void close() override;
    // The abort-check record is not used: a lookup is a few dozen reads.
    int find(const char *word, wnLocations &locations, AbortCheck *abort) override;

    // The index file of position i (0 noun, 1 verb, 2 adjective, 3 adverb).
    wnFile &file(int32_t i) { return files_[i]; }
    static char letterOf(int32_t i);

private:
    wnFile files_[kFiles];
};

#endif
