// WordCounter: numbers the words of text as the line formatter numbers
// them when a document is indexed, so that word positions from the index
// find their words again in an HTML copy (api/convert/htmlhighlighter.h).
// A word starts at a letter of the alphabet (a hyphen too in hyphen mode
// 4) and runs through any character the formatter keeps in a word; a
// space, a hyphen in modes 1 and 2, or a control byte the formatter breaks
// words at ends it. The classes come from the formatter when the counter
// is made.
#ifndef API_CONVERT_WORDCOUNTER_H
#define API_CONVERT_WORDCOUNTER_H

#include <cstddef>
#include <cstdint>

class WordCounter {
public:
    WordCounter();

    // Count 0, not in a word.
    void reset();
    // 1 when c starts a word (the count goes up), else 0; a separator ends
    // the word in progress.
    int32_t addChar(unsigned char c);
    // The number of words the text starts.
    int32_t addText(const char *text, std::size_t length);
    int32_t addText(const char *text);
    // Ends the word in progress, as markup the reader turns into a break
    // does.
    void breakWord() { inWord_ = false; }
    bool isSeparator(unsigned char c) const { return separator_[c] != 0; }
    bool isWordChar(unsigned char c) const { return word_[c] != 0; }
    int32_t count() const { return count_; }
    bool inWord() const { return inWord_; }

private:
    uint8_t word_[256];
    uint8_t separator_[256];
    int32_t count_ = 0;
    bool inWord_ = false;
};

#endif
