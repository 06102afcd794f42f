// OptionParser: splits a letter-coded option string such as
// "*Freport.doc *@5 " into (letter, value) pairs. Each item is the
// separator, one letter and the value up to the next separator; text links
// (import/textlink.h) are written and read in this form.
//
// A separator written twice inside a value stands for one separator
// character of the value, so a value may hold it ('*' in a Linux file
// name); optionQuote writes values that way. Text that holds no doubled
// separator reads as it always did.
#ifndef IMPORT_OPTIONPARSER_H
#define IMPORT_OPTIONPARSER_H

#include "objects/containers/memblock.h"

#include <cstdint>

class XString;

class OptionParser {
public:
    static constexpr int32_t kMaxOptions = 30;
    static constexpr int32_t kBlockSize = 2000;

    OptionParser();
    ~OptionParser() = default;
    OptionParser(const OptionParser &) = delete;
    OptionParser &operator=(const OptionParser &) = delete;

    // No options, the block emptied; the separator is kept.
    void reset();
    // This parser's separator; '*' until changed. Other parsers keep theirs.
    void setSeparator(char separator) { separator_ = separator; }
    char separator() const { return separator_; }

    // The number of options read, or -1 (nothing stored) when the text does
    // not fit the 2000-byte block. Text before the first separator is
    // skipped; an item whose letter is the separator, or the end of the
    // text, ends parsing; items beyond 30 are not read. Values are trimmed
    // at both ends and point into the parser's block until the next parse
    // or reset.
    int32_t parse(const char *text);
    // The index of the first option of that letter (compared upper-cased),
    // or -1.
    int32_t find(char letter) const;

    int32_t count() const { return count_; }
    // REQUIRES: 0 <= i < count().
    char letterAt(int32_t i) const { return letters_[i]; }
    const char *valueAt(int32_t i) const { return values_[i]; }

private:
    char letters_[kMaxOptions];
    const char *values_[kMaxOptions];
    MemBlock block_;
    int32_t count_ = 0;
    char separator_ = '*';
};

// Appends the value with each separator character doubled.
void optionQuote(XString &out, const char *value, char separator = '*');

#endif
