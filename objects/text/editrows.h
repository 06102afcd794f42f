// EditRows: the fuzzy test of the word matcher (WordMatcher::withinEdits
// for a pattern without '*') kept as rows of an edit-distance table, one
// row per character of the word, so that a word sharing its first
// characters with the word tested before it reuses their rows. Words
// arriving in sorted order (a key search) mostly cost one or two new rows.
// It also tells when a leading part of a word can no longer be brought
// within the limit, whatever follows it: a key search steps over every key
// that begins with that part. One thread at a time.
#ifndef OBJECTS_EDITROWS_H
#define OBJECTS_EDITROWS_H

#include <cstddef>
#include <cstdint>

class EditRows {
public:
    EditRows();
    ~EditRows();
    EditRows(const EditRows &) = delete;
    EditRows &operator=(const EditRows &) = delete;

    // Prepares for a pattern ('?' matches any one character; it must hold
    // no '*') and a limit of at least 0; forgets the last word. False when
    // the rows cannot be had (no memory, a null pattern, a negative limit):
    // then isReady() is false until the next successful prepare.
    bool prepare(const char *pattern, int32_t limit);
    bool isReady() const { return rows_ != nullptr; }
    void clear();

    // WordMatcher::withinEdits(word, pattern, limit) for the first `length`
    // bytes of word (no NUL among them). REQUIRES: isReady().
    bool within(const char *word, int32_t length);
    // After within(): a length n > 0 such that no word beginning with the
    // same n bytes is within the limit; 0 when the last word left none.
    int32_t deadLength() const { return deadLength_; }
    // After within() reported a dead length: the first text after the last
    // word that a word within the limit may begin with (no word between the
    // two is within it), written to out without a terminator (out holds at
    // least deadLength() bytes); its length, or 0 when no later word can be
    // within the limit.
    int32_t nextCandidate(char *out) const;

private:
    // The row of one more character from the row before it; its least cell.
    // `other` stands for every character that is not in the pattern.
    uint16_t fillRow(const uint16_t *prev, uint16_t *cur, int32_t depth, char c, bool other) const;
    uint16_t *row(int32_t depth) { return rows_ + static_cast<size_t>(depth) * width_; }

    char *pattern_;          // owned, patternLength_ bytes
    char *word_;             // the characters the rows were built for
    uint16_t *rows_;         // (maxDepth_ + 2) rows of width_ cells, owned
    int32_t patternLength_;
    int32_t width_;          // patternLength_ + 1
    int32_t limit_;
    int32_t maxDepth_;       // no row deeper than this can stay within the limit
    int32_t valid_;          // rows 0..valid_ hold word_[0..valid_)
    bool lastDead_;          // row valid_ already exceeds the limit everywhere
    int32_t deadLength_;
    int32_t charCount_;
    unsigned char chars_[256];   // the pattern's distinct characters but '?', ascending
};

#endif
