// WordIterator: lists the words of an index's key file that match one
// search term and, when the term carries the synonym mark, the words that
// match each synonym the user thesaurus or WordNet gives for it (through
// searchServices()). Each step hands out one key with its value area. The
// index inspector lists words with it. One thread per iterator.
#ifndef SEARCH_WORDITERATOR_H
#define SEARCH_WORDITERATOR_H

#include "h/sortedarray.h"
#include "objects/strings/xstring.h"
#include "objects/text/searchword.h"
#include "search/worditeratorflags.h"
#include "trie/keysearch.h"

#include <cstdint>

struct AbortCheck;
class KeyFile;
class SynonymIterator;

class WordIterator : public KeySearch {
public:
    static constexpr int32_t kWordKeyType = 0;   // the index's word keys

    // The key file and the abort-check record (may be null) must outlive
    // the iterator; the term is copied. `flags` are WordIteratorFlags.
    WordIterator(KeyFile *keyFile, const char *term, AbortCheck *abortCheck, int32_t flags);
    WordIterator(KeyFile *keyFile, const SearchWord &term, AbortCheck *abortCheck, int32_t flags);
    ~WordIterator() override;

    // The next word and its 12-byte value area (list offset, hit count,
    // document count): 0, or -1 at the end or when the abort check says
    // stop.
    int next(XString &word, int32_t values[3]);

    int32_t flags() const { return flags_; }

private:
    void setUp();
    // Makes the next matching key current: false at the end.
    bool step();

    bool searching_;              // a key search runs for the current pattern
    SearchWord term_;
    int32_t flags_;
    SynonymIterator *synonyms_;   // owned; null without the synonym mark
    XString pattern_;             // the next pattern to search; empty: none
    SortedArray<XString> returned_;
    AbortCheck *abortCheck_;
};

#endif
