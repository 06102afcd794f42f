// WordMatcher: turns one search term into a test for index words. It works
// out the range of keys that can hold matches, so that a key search reads
// only those, and decides for each key whether it matches: by wildcards
// ('*' any run, '?' one character), fuzzy matching (a number of edits
// after an exact leading part), phonic codes, stemming (with the
// process-wide StemRuleTable) or a range (two words around the range mark).
// Keys and words are already normalised through the alphabet; bytes are
// compared exactly, except for the part of a wildcard pattern behind its
// first '*', which is compared ignoring case.
//
// Calling order: setPattern, getStartKey, then for each key in ascending
// order isPastRange and matches. matches repeats the range test itself, so
// callers testing a list of words call only setPattern and matches. A
// matcher is reusable: setPattern resets everything the last term left.
//
// setPattern prepares the comparisons once (WildcardPattern, EditRows), so
// that matches costs a small constant per key and allocates nothing. The
// fuzzy rows of the last key tested are kept for the next one, which is why
// a matcher serves one thread at a time although matches is const.
#ifndef OBJECTS_WORDMATCHER_H
#define OBJECTS_WORDMATCHER_H

#include "objects/strings/inlinestring.h"
#include "objects/strings/xstring.h"
#include "objects/text/editrows.h"
#include "objects/text/wildcardpattern.h"

#include <cstdint>

class StemRuleTable;

class WordMatcher {
public:
    static constexpr int32_t kWholeRangeLength = 99;  // 0xFF bytes of the top bound

    // Empty strings, counts and flags 0, the process-wide stemming rules.
    WordMatcher();
    WordMatcher(const WordMatcher &) = delete;
    WordMatcher &operator=(const WordMatcher &) = delete;

    // Prepares the matcher for a term (the marks of SearchWord apply).
    void setPattern(const char *term);
    // The first key of the scan range (inclusive).
    void getStartKey(XString &out) const;
    // True when the end of the scan range sorts at or before the key
    // (unsigned byte order): no later key can match.
    bool isPastRange(const char *key) const
    {
        // Asked for every key a search walks, with a bound of a few bytes: a
        // plain loop here beats a library call.
        const unsigned char *h = reinterpret_cast<const unsigned char *>(highBound_.c_str());
        const unsigned char *k = reinterpret_cast<const unsigned char *>(key == nullptr ? "" : key);
        for (;; ++h, ++k) {
            if (*h == 0)
                return true;   // the key begins with the bound
            if (*h != *k)
                return *h < *k;
        }
    }
    // 1 when the key matches the term, else 0. A key may carry a field
    // (field separator and hexadecimal id): a term with a field id matches
    // only keys of that field, a term without one keys of every field.
    int matches(const char *key) const;
    // After matches returned 0: a length n > 0 such that no key beginning
    // with the same n bytes as that key can match, so that a walk over
    // sorted keys may step over all of them; 0 when none is known (only
    // fuzzy terms without stemming, phonic mark or '*' tell it).
    int32_t deadPrefixLength() const { return deadLength_; }
    // After deadPrefixLength() gave n > 0: the first text after that key
    // that a matching key may begin with (no key between the two can
    // match; it may lie past the range). False when no later key can match.
    bool nextCandidate(XString &out) const;

    // Uses another rule table (tests); the pointer must outlive the matcher.
    void setRules(const StemRuleTable *rules) { rules_ = rules; }

    // The phonic code: the first character as it is, then up to three
    // digits of the letters after it.
    static void phonicCode(XString &out, const char *word);
    // The wildcard comparison of a key with a pattern.
    static bool wildcardMatches(const char *key, const char *pattern);
    // True when key is within `limit` edits (an extra, a missing or a
    // changed character each) of pattern, where '?' in the pattern matches
    // any one character and '*' any run of key characters.
    static bool withinEdits(const char *key, const char *pattern, int32_t limit);

    const XString &text() const { return text_; }
    const XString &pattern() const { return pattern_; }
    const XString &unstemmedPattern() const { return unstemmedPattern_; }
    const XString &phoneticKey() const { return phoneticKey_; }
    const XString &lowBound() const { return lowBound_; }
    const XString &highBound() const { return highBound_; }
    int32_t fuzzyCount() const { return fuzzyCount_; }
    int32_t fuzzyStart() const { return fuzzyStart_; }
    int32_t phonetic() const { return phonetic_; }
    int32_t stemming() const { return stemming_; }
    int32_t fieldId() const { return fieldId_; }

private:
    void incrementHighBound();
    void setWholeRange();
    bool fuzzyAccepts(const char *word, int32_t length, EditRows *rows) const;
    bool inRange(const char *word, int32_t length) const;
    int matchesCopy(const char *key) const;

    InlineString text_;             // the term as given, trimmed
    InlineString pattern_;          // compared with keys (stemmed; "*" for a range)
    InlineString unstemmedPattern_; // the word before stemming
    InlineString phoneticKey_;      // phonic code of the word (phonic mark only)
    InlineString lowBound_;         // first key of the scan range (inclusive)
    InlineString highBound_;        // end of the scan range (exclusive)
    int32_t fuzzyCount_;
    int32_t fuzzyStart_;
    int32_t phonetic_;
    int32_t stemming_;
    int32_t fieldId_;
    const StemRuleTable *rules_;

    bool prefixRange_;       // the range holds exactly the keys beginning with lowBound_
    bool rangeDecides_;      // and the pattern accepts every key of it (no fuzzy, phonic, stem)
    // Prepared by setPattern: the wildcard comparisons of pattern_ and
    // unstemmedPattern_, and fuzzy rows for each pattern along the key as
    // it is (the first two) and along the stemmed key (the other two).
    WildcardPattern wildPattern_;
    WildcardPattern wildUnstemmed_;
    mutable EditRows rows_[4];
    mutable int32_t deadLength_;
};

#endif
