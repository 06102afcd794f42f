// WordBuffer: the words of one line on their way from an importer to the
// indexer: each word's text (NUL-terminated, in one growing text block that
// the buffer owns), its word number in the document, its length and the
// number of the field it lies in. The importers' word loop fills it, the
// field marker gives words their fields, and the word reader normalises,
// joins and tags them (import/wordreader.h).
//
// A word in field n is indexed as its text, the byte kFieldTagByte and n in
// lower-case hexadecimal; the same byte separates name and number when a
// tag is read back.
#ifndef IMPORT_WORDBUFFER_H
#define IMPORT_WORDBUFFER_H

#include "h/arrayasvector.h"
#include "import/importwords.h"
#include "objects/memory/safenew.h"

#include <cstdint>

class Alphabet;
class TextLine;
class XString;

struct InputWord {
    const char *text = nullptr;   // inside the owning buffer's text block
    int32_t position = 0;         // word number; the first of a document is 1
    int32_t length = 0;           // bytes of text
    int32_t field = 0;            // field number, 0 for none
};

constexpr char kFieldTagByte = 0x04;

class WordBuffer : public SafeObject, public ImportWordSink {
public:
    static constexpr int32_t kInitialTextSize = 4096;

    WordBuffer();
    // Room for the other's words, then growth by 5: copies are short-lived.
    WordBuffer(const WordBuffer &other);
    ~WordBuffer() override;
    WordBuffer &operator=(const WordBuffer &other);

    // Appends a word of `length` bytes of text (NULs in it end it early for
    // readers of the text). The text block grows as needed and every word's
    // text pointer moves with it. -1 (nothing added) when no memory is left.
    int add(const char *text, int32_t length, int32_t position, int32_t field);
    int addWord(const InputWord &word) { return add(word.text, word.length, word.position, word.field); }

    // ---- the importers' word loop (ImportWordSink) -------------------------
    // Through mapWhileAdding's alphabet when one is set.
    void addWord(const char *text, int32_t length, int32_t number, int32_t field) override
    {
        if (mapping_ != nullptr)
            addMapped(text, length, number, field);
        else
            add(text, length, number, field);
    }
    // The line's words in one go: room for all their text at once, each
    // copied (or mapped) straight from the line.
    void addLineWords(const TextLine &line, int32_t from, int32_t to, int32_t maxLength) override;
    int32_t wordCount() const override { return count_; }
    void setWordField(int32_t i, int32_t field) override { setField(i, field); }
    // No words; the text block stays allocated.
    void clear();

    int32_t getCount() const { return count_; }
    int32_t hasFieldWords() const { return hasFields_; }
    // Word i; a word outside 0..count-1 is an empty word.
    const InputWord &at(int32_t i) const;
    void setField(int32_t i, int32_t field);
    void shiftPositions(int32_t n);

    // Maps each word in place through the alphabet's index map (characters
    // mapped to 0 are dropped); lengths follow.
    void normalize(const Alphabet &alphabet);
    // From now on the words of the importers' word loop are mapped as they
    // are copied in, to the text normalize() would give them afterwards
    // (the caller then leaves normalize() out); null copies them as they
    // are. The alphabet is not copied and must outlive that use.
    void mapWhileAdding(const Alphabet *alphabet) { mapping_ = alphabet; }
    const Alphabet *addingMap() const { return mapping_; }
    // Clears this buffer and fills it from `from`: words without a field as
    // they are, the others as their field tag, at the same position, with
    // field 0.
    void tagFields(const WordBuffer &from);

    // The indexed form of a word in a field: word, kFieldTagByte, the field
    // number in hexadecimal. Replaces out.
    static void formatFieldTag(XString &out, const char *word, int32_t length, int32_t field);

protected:
    // The word vector grows by delta words.
    explicit WordBuffer(int32_t delta);

private:
    // Room for more than `needed` bytes of text in the block.
    bool reserveText(int64_t needed) { return capacity_ > needed || growText(needed); }
    bool growText(int64_t needed);
    // add() with the text mapped through mapping_ on its way in.
    int addMapped(const char *text, int32_t length, int32_t position, int32_t field);
    // Appends the word whose text was just written at the end of the text
    // block; -1 when the vector cannot grow.
    int append(int32_t length, int32_t position, int32_t field);

    int32_t hasFields_;
    ArrayAsVector<InputWord> words_;
    char *textBlock_;
    int32_t capacity_;    // bytes of the text block
    int32_t used_;        // bytes of it in use
    int32_t count_;
    const Alphabet *mapping_ = nullptr;
};

#endif
