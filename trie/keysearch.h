// KeySearch: walks the keys of one type of a KeyFile that match a search
// term (WordMatcher), from the term's start key to the first key past its
// range, asking the caller's abort-check record once per key examined.
// Where the matcher finds that no key beginning like the one just examined
// can match (a fuzzy term), the walk looks up the first later key the
// matcher cannot rule out: the keys found and their order stay those of the
// full walk, only fewer keys are examined. The index search, the word
// iterator of synonym expansion, the thesaurus lookups and the index
// inspector use it. One thread per search.
#ifndef TRIE_KEYSEARCH_H
#define TRIE_KEYSEARCH_H

#include "objects/text/wordmatcher.h"
#include "objects/strings/xstring.h"

#include <cstdint>

struct AbortCheck;
class KeyFile;

class KeySearch {
public:
    // The key file and the abort-check record (may be null) must outlive
    // the search.
    KeySearch(KeyFile *keyFile, AbortCheck *progress, int32_t type);
    virtual ~KeySearch();
    KeySearch(const KeySearch &) = delete;
    KeySearch &operator=(const KeySearch &) = delete;

    // Prepares the term and returns the value of the first matching key, or
    // -1 when there is none (or no key file).
    int32_t first(const char *term);
    // The value of the next matching key; -1 when there is none left, the
    // walk has left the type, or the abort check answered non-zero.
    int32_t next();

    // The key last examined: its text (without the type prefix, a field
    // part included), its first value and its value area.
    const XString &getKey() const { return key_; }
    int32_t getValue() const { return value_; }
    const int32_t *getValues() const { return values_; }
    const WordMatcher &matcher() const { return matcher_; }

private:
    void readCurrent();
    bool cancelled();
    int skipToCandidate();

    AbortCheck *progress_;
    KeyFile *keyFile_;
    int32_t type_;
    int32_t value_;
    XString key_;
    int32_t values_[3];
    bool done_;       // the walk reached the end of the range or of the type
    WordMatcher matcher_;
};

#endif
