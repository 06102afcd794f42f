// IndexFieldTable: the field names known to one index, each with a 1-based
// id (0 means no field), and, while a document is indexed, the text captured
// for each stored field. The index reads and writes it with its other files;
// the search looks names up to restrict a query to a field; the field marker
// fills the values and the indexer collects the stored ones into the
// document's UserFields.
//
// Stored form (text, lines end with a line feed): the entry count in
// decimal, then one line per entry in table order: the name as first added,
// one blank, the id in decimal. A name may itself hold blanks: the id is the
// number after the last blank of its line. Reading trusts nothing: an entry
// whose id is not between 1 and the stated entry count, or repeats one
// already read, is dropped.
#ifndef IMPORT_INDEXFIELDTABLE_H
#define IMPORT_INDEXFIELDTABLE_H

#include "h/arrayasvector.h"
#include "h/sortedarray.h"
#include "objects/containers/memallocator.h"
#include "objects/containers/stringset.h"
#include "objects/strings/xstring.h"

#include <cstdint>

class InputBuffer;
class IOBuffer;
class TextLine;

struct IndexFieldTableEntry {
    static constexpr int32_t kValueSize = 128;

    IndexFieldTableEntry() : lowerName(nullptr), name(nullptr), id(0), value(kValueSize), stored(0) {}
    IndexFieldTableEntry(const IndexFieldTableEntry &other) : IndexFieldTableEntry() { *this = other; }
    IndexFieldTableEntry &operator=(const IndexFieldTableEntry &other);

    // Order of the table: the lower-cased names.
    bool operator<(const IndexFieldTableEntry &other) const;
    bool operator==(const IndexFieldTableEntry &other) const;

    const char *lowerName;   // in the table's string store
    const char *name;        // as first added, in the store
    int32_t id;
    XString value;           // captured text, cut at 127 characters
    int32_t stored;          // the value is kept with the document
};

class IndexFieldTable {
public:
    static constexpr const char *kUnknownField = "Unknown_field";

    IndexFieldTable();
    ~IndexFieldTable();
    IndexFieldTable(const IndexFieldTable &) = delete;
    IndexFieldTable &operator=(const IndexFieldTable &) = delete;

    int32_t count() const { return entries_.count(); }
    // Adds the name (callers look it up first: a duplicate is added too)
    // with id count + 1 and returns the id; -1 when no memory is left.
    int32_t addField(const char *name);
    // The id of the name compared without regard to case, or -1.
    int32_t findField(const char *name) const;
    // The name as first added, or "Unknown_field".
    const char *getFieldName(int32_t id) const;
    // The names or wildcard patterns whose values are stored; entries they
    // accept become stored (entries already stored stay so).
    void setStoredNames(const StringSet &names);
    bool isStoredName(const char *name) const;
    void clearValues();
    // Appends text and one blank to the value of the stored entry with the
    // id; nothing for an unknown id or an entry that is not stored.
    void appendValue(int32_t id, const char *text);
    // The same with the line's plain text from offset `from` to `to`
    // inclusive.
    void appendValue(int32_t id, const TextLine &line, int32_t from, int32_t to);
    // For every stored entry with a value that is not blank, in table
    // order: its name and its value with white-space runs made one blank
    // and both ends trimmed.
    void getStoredValues(StringSet &out) const;

    // Empties the table and reads the stored form. 0, or -1 when the count
    // line is missing (the table is then empty). Entries of a file that is
    // out of name order are put in order, so look-ups still find them.
    int read(InputBuffer &in);
    // 0, or -1 when the buffer reported a failed write.
    int write(IOBuffer &out) const;

    const IndexFieldTableEntry *entryForId(int32_t id) const;

private:
    IndexFieldTableEntry *mutableEntryForId(int32_t id);
    void rebuildIdIndex();
    void clear();

    SortedArray<IndexFieldTableEntry> entries_;
    ArrayAsVector<int32_t> idIndex_;   // entry index by id, -1 none
    MemAllocator store_;
    mutable XString scratch_;          // the look-up name lower-cased
    StringSet storedNames_;
};

#endif
