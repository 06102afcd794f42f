// The two interfaces through which ImportText::getWords hands the words of
// a document to the word extraction above it: the sink that collects the
// words of one batch, and the field hook that gives them their field
// numbers, and through which readers that mark fields in their own syntax
// open and close them while a line is being built. The word buffer and the
// field marker implement them.
#ifndef IMPORT_IMPORTWORDS_H
#define IMPORT_IMPORTWORDS_H

#include <cstdint>

class TextLine;

class ImportWordSink {
public:
    virtual ~ImportWordSink() = default;
    // One word: its text (length bytes, not terminated), its number over
    // the document (from 1) and its field (0 for none).
    virtual void addWord(const char *text, int32_t length, int32_t number, int32_t field) = 0;
    // Words from..to-1 of a formatted line's word tables, as addWord of
    // each would take them: the text of each cut to the line's text and to
    // maxLength - 1 bytes, numbered from the line's first word number, no
    // field. This base calls addWord for each; a sink may take them at once.
    virtual void addLineWords(const TextLine &line, int32_t from, int32_t to, int32_t maxLength);
    // Words held, and setting the field of word i of them.
    virtual int32_t wordCount() const = 0;
    virtual void setWordField(int32_t i, int32_t field) = 0;
};

class ImportFieldHook {
public:
    virtual ~ImportFieldHook() = default;
    // A line with no words (or the start of a batch) at this line count.
    virtual void newLine(int32_t lineCount) = 0;
    // Reads field boundaries in a line with words.
    virtual void scanLine(const TextLine &line) = 0;
    // Gives the words just added for that line their field numbers.
    virtual void markWords(const TextLine &line, ImportWordSink &words) = 0;
    // Opens the field of that name (known to the index from then on) at a
    // byte offset of the line being built; it stays open until closeField,
    // into the following lines when need be.
    virtual void openField(const char *name, int32_t start) = 0;
    // Ends the field opened last at that offset; nothing when none is open.
    virtual void closeField(int32_t end) = 0;
};

#endif
