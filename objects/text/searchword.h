// SearchWord: one term of a search request, the word with its marks parsed
// out: a field restriction (field separator and hexadecimal id), the phonic
// mark, the synonym mark, a weight (weight mark, optional '-', digits), the
// stemming mark (the last one, unless written twice: that is a range) and
// fuzzy marks (their position and number). The marks are the process-wide
// search characters (objects/searchchars.h). format() writes a term back
// as request text. The request parser, the word matcher, the thesaurus and
// the file scanner use it.
#ifndef OBJECTS_SEARCHWORD_H
#define OBJECTS_SEARCHWORD_H

#include "objects/strings/inlinestring.h"
#include "objects/strings/xstring.h"

#include <cstdint>

class SearchWord {
public:
    static constexpr int32_t kMaxFuzziness = 9;

    // Empty text, fieldId -1, every other field 0 (weight 0 until parsed).
    SearchWord();
    // Cleared, then parse(text).
    explicit SearchWord(const char *text);
    SearchWord(const SearchWord &other);
    SearchWord &operator=(const SearchWord &other);

    // Empty text, fieldId -1, flags and counts 0, weight 1.
    void clear();
    // Parses a term; malformed marks are removed or ignored, never an error.
    // A weight saturates at the 32-bit range.
    void parse(const char *text);
    // The term as request text. A fuzziness level (set by the search code)
    // becomes fuzzy marks here, and the resulting fuzzyStart and fuzzyCount
    // are stored in the term; explicit marks win over a level.
    void format(XString &out);

    // The index form of a word inside a field: word, field separator, id in
    // hexadecimal (out is left in hexadecimal number mode).
    static void encodeField(XString &out, const char *word, int32_t fieldId);
    // Word = the text up to the field separator, field = the text after it;
    // without a separator the word is the whole text and field is unchanged.
    static void splitField(XString &word, XString &field, const char *text);

    const XString &text() const { return text_; }
    void setText(const char *text) { text_ = text; }

    int32_t fieldId;      // field the term is restricted to, -1 for none
    int32_t fuzziness;    // level 0..9 set by the search code
    int32_t fuzzyStart;   // leading characters that must match; -1: no mark
    int32_t fuzzyCount;   // errors allowed
    int32_t phonic;
    int32_t stemming;
    int32_t synonyms;
    int32_t weight;       // 1 unless the term carries one

private:
    void applyFuzziness();

    InlineString text_;   // the word without its marks
};

// True when the text holds the synonym mark.
bool hasSynonymMark(const char *text);
// Removes the first synonym mark, unless it is the text's first character.
void removeSynonymMark(XString &text);

#endif
