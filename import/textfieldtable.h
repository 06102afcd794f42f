// TextFieldTable: the user's field definitions from the text file
// "FIELDS.DAT". Each says how to recognise a field in plain text: the text
// that starts it, the text that ends it, how far into a document to look,
// for which files it applies, how to search, and whether its value is kept
// with the document. The engine keeps one table; the indexer gives each
// document a copy, narrows it to the document's name and hands it to the
// field marker (import/fieldmarker.h), which removes definitions as their
// line limits pass.
//
// FIELDS.DAT: one definition a line; blank lines and the header line
// "Textrova Text Field Table" (any letter case, anywhere) are skipped. A
// definition is comma-separated; a field in double quotes may hold commas.
// Empty fields keep their place, so "a,b,$$$,0,,8" has empty patterns and
// flags 8. Fields, in order (missing trailing ones read as empty or 0):
//   name | start text | end text ("$$$": the end of the line) | line limit
//   (0: throughout) | file-name patterns (blank, comma or semicolon
//   separated, single quotes quote one; empty: "*") | flags (2 search
//   without regard to case, 4 regular expressions (2 wins), 8 stored)
// Texts keep at most 79 characters; lines at most 8191.
#ifndef IMPORT_TEXTFIELDTABLE_H
#define IMPORT_TEXTFIELDTABLE_H

#include "h/arrayasvector.h"

#include <cstdint>

class IndexFieldTable;

// A marker search: the position of the first match of pattern in text, or
// null.
using FieldFindFn = const char *(*)(const char *text, const char *pattern);

struct TextFieldItem {
    static constexpr int32_t kTextSize = 80;
    static constexpr int32_t kFlagNoCase = 2;
    static constexpr int32_t kFlagRegex = 4;
    static constexpr int32_t kFlagStored = 8;

    TextFieldItem();
    // Chooses find from the flags: case-insensitive search, else the
    // regular expression search, else the plain search.
    void chooseFind();
    bool isEndOfLine() const;         // the end text is "$$$"

    char name[kTextSize];
    int32_t fieldId;                  // id of the name in an IndexFieldTable
    char startText[kTextSize];
    char endText[kTextSize];
    char filePatterns[kTextSize];
    int32_t lineLimit;                // 0: searched throughout
    int32_t caseInsensitive;
    int32_t useRegex;
    int32_t stored;
    FieldFindFn find;
};

class TextFieldTable : public ArrayAsVector<TextFieldItem> {
public:
    static constexpr const char *kHeader = "Textrova Text Field Table";
    static constexpr const char *kFileName = "FIELDS.DAT";
    static constexpr int32_t kLineSize = 8192;

    TextFieldTable();
    TextFieldTable(const TextFieldTable &other);
    ~TextFieldTable();
    TextFieldTable &operator=(const TextFieldTable &other);

    // Empties the table and adds one item per definition line. 0, or -1
    // when the file cannot be opened (the table is then empty).
    int load(const char *fileName);
    // Parses one definition line into item (texts cut to 79 characters).
    static void parseLine(const char *line, TextFieldItem &item);
    // Appends a copy with its find function chosen from its flags.
    void add(const TextFieldItem &item);
    TextFieldItem &getItem(int32_t i) { return at(i); }
    const TextFieldItem &getItem(int32_t i) const { return at(i); }
    void clear() { ArrayAsVector<TextFieldItem>::clear(); }
    // Removes item i; the last item moves into its place.
    void removeAt(int32_t i);
    // Keeps the items whose patterns match the name, lower-cased, as a
    // whole (the indexer passes the full path, which '*.txt' matches).
    void selectForFile(const char *fileName);
    // Gives every item the id of its name in the index's table, adding the
    // names it lacks.
    void assignFieldIds(IndexFieldTable &table);
    // Removes every item whose line limit is above 0 and below lineCount.
    void dropPastLimit(int32_t lineCount);
};

#endif
