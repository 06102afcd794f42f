// FieldMarker: the per-document scanner that finds where fields lie in
// each formatted line, by the user's definitions (TextFieldTable) or by
// readers that mark fields in their own syntax (openField / closeField),
// gives the line's words their field ids and captures the stored fields'
// values into the index's field table.
//
// Calling order per document: construct; for each line newLine, then the
// importer builds the line (explicit fields are opened and closed while it
// does); when the line has words, scanLine and then markWords. Afterwards
// IndexFieldTable::getStoredValues gives the document's UserFields.
//
// Offsets count bytes of the line's text buffer, formatting codes
// included. A field's captured text includes its start text, and the words
// of the start text belong to the field. The marker removes definitions
// from the TextFieldTable as their line limits pass; a field carried over
// from the line before keeps its own definition's end text even when that
// definition has been removed meanwhile.
#ifndef IMPORT_FIELDMARKER_H
#define IMPORT_FIELDMARKER_H

#include "h/sortedarray.h"
#include "import/importwords.h"
#include "import/textfieldtable.h"
#include "objects/memory/safenew.h"

#include <cstdint>

class IndexFieldTable;
class TextLine;

struct FieldBounds {
    static constexpr int32_t kOpen = 8192;        // end not found yet
    static constexpr int32_t kExplicit = -1;      // opened by a reader
    static constexpr int32_t kCarriedItem = -2;   // definition kept by the marker

    int32_t id = 0;
    int32_t start = 0;
    int32_t end = 0;
    int32_t item = kExplicit;   // index of the opening definition

    bool operator<(const FieldBounds &other) const { return start < other.start; }
    bool operator==(const FieldBounds &other) const { return start == other.start; }
};

class FieldMarker : public SafeObject, public ImportFieldHook {
public:
    // Gives the definitions their ids (adding names the index lacks); the
    // names of storedList (a double-NUL list, may be null) and of every
    // stored definition become the index's stored names; values are
    // cleared. Neither table is owned; both must outlive the marker.
    FieldMarker(IndexFieldTable &ids, TextFieldTable &definitions, const char *storedList = nullptr);
    ~FieldMarker() override;
    FieldMarker(const FieldMarker &) = delete;
    FieldMarker &operator=(const FieldMarker &) = delete;

    void reset();
    // Before each line: a field still open at the end of the last line is
    // carried into the next one from offset 0; definitions whose line
    // limit is below lineCount are removed.
    void newLine(int32_t lineCount) override;
    // Finds field bounds in the line: where a carried field ends, and the
    // first occurrence of each definition's start text.
    void scanLine(const TextLine &line) override;
    // Captures the fields' text and gives the words of the line (the last
    // line.wordCount words of the buffer) their field ids.
    void markWords(const TextLine &line, ImportWordSink &words) override;

    // Explicit fields: the id of the name (added when absent), opened at the
    // offset; closeField ends the field opened last at its last byte (an
    // end before the start leaves the field empty in this line).
    void openField(const char *name, int32_t start) override;
    void openFieldId(int32_t id, int32_t start);
    void closeField(int32_t end) override;

    int32_t boundsCount() const { return bounds_.count(); }
    const FieldBounds &boundsAt(int32_t i) const { return bounds_.at(i); }

private:
    const TextFieldItem *definitionOf(const FieldBounds &bounds) const;
    int32_t insertBounds(const FieldBounds &bounds);

    IndexFieldTable *ids_;
    TextFieldTable *definitions_;
    SortedArray<FieldBounds> bounds_;
    int32_t current_;              // bounds entry opened explicitly last, -1 none
    TextFieldItem carriedItem_;    // definition of a carried field
};

#endif
