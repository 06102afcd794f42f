// FieldConverter: the field words of one base word of a merge's source
// index, with their field ids translated into the target's field table.
// A field word's key is the word, the field separator (code 4) and the field
// id in hexadecimal; the same field may have another id in the target, so
// the converted keys sort differently there. The converter collects every
// field key of one base word, translates each id by the field's name
// (adding fields the target lacks) and hands the keys out again in the
// target's key order.
#ifndef INDEX_FIELDCONVERTER_H
#define INDEX_FIELDCONVERTER_H

#include "h/sortedarray.h"
#include "objects/strings/xstring.h"

#include <cstdint>
#include <cstring>

class IndexFieldTable;

// One converted field word: the target's id, the source's list position
// and the id as the key writes it, by which the items are ordered (byte
// comparison; a new item goes before equal ones).
struct FieldIdAndRef {
    int32_t fieldId = 0;
    int32_t listPosition = 0;
    char hexId[9] = {};

    bool operator<(const FieldIdAndRef &o) const { return std::strcmp(hexId, o.hexId) < 0; }
    bool operator==(const FieldIdAndRef &o) const { return std::strcmp(hexId, o.hexId) == 0; }
};

class FieldConverter {
public:
    // Neither table is owned; both must outlive the converter. The target's
    // table gains the fields it lacks.
    FieldConverter(IndexFieldTable &source, IndexFieldTable &target);
    FieldConverter(const FieldConverter &) = delete;
    FieldConverter &operator=(const FieldConverter &) = delete;

    // A field key of the source with its list position. The first key sets
    // the base word; 0, or -1 for a key of another base word or one without
    // a field id (nothing is added then).
    int add(const char *key, int32_t listPosition);
    // True while items are still to be handed out.
    bool hasItems() const { return next_ < items_.count(); }
    // The next item as key (word, separator, target id in hexadecimal) and
    // list position; after the last one the converter is empty again. False
    // when it holds none.
    bool next(XString &key, int32_t &listPosition);
    // The base word of the items (empty when there are none).
    const XString &baseWord() const { return base_; }

private:
    IndexFieldTable &source_;
    IndexFieldTable &target_;
    XString base_;
    int32_t next_ = 0;
    SortedArray<FieldIdAndRef> items_{20, 5};
};

#endif
