// WildcardPattern: the word matcher's wildcard comparison
// (WordMatcher::wildcardMatches) prepared once for one pattern, so that a
// key search testing every key of a file pays a small constant per key: no
// allocation, no memo table and no trial of key positions that cannot
// start a match. Its answers are those of WordMatcher::wildcardMatches for
// every key; the rare keys for which that comparison takes a '*' of the key
// for the pattern's '*' are handed to it unchanged.
#ifndef OBJECTS_WILDCARDPATTERN_H
#define OBJECTS_WILDCARDPATTERN_H

#include <cstdint>

class WildcardPattern {
public:
    WildcardPattern();

    // Prepares for a pattern (null is the empty pattern). The text is not
    // copied: it must stay unchanged and alive while the object is used.
    void prepare(const char *pattern);
    // WordMatcher::wildcardMatches(key, pattern) for the first `length`
    // bytes of key, which hold no NUL. REQUIRES: length is below
    // XString::kDefaultCapacity.
    bool matches(const char *key, int32_t length) const;

private:
    bool matchesTail(const char *key, int32_t length) const;
    bool reference(const char *key, int32_t length) const;

    const char *pattern_;
    const uint8_t *fold_;    // the process-wide upper-case map
    int32_t length_;
    int32_t star_;           // offset of the first '*', length_ without one
    int32_t restLength_;     // characters behind the first '*'
    bool oneStar_;           // no '*' behind the first one
    bool restBlank_;         // the part behind the first '*' is white space only
};

#endif
