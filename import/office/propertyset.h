// PropertySet: the summary information and user-defined properties of a
// compound document, read from a property-set stream (the serialized OLE
// property set) held in memory. PropSetDictionary names the properties of
// a section: the section's own dictionary, or for the summary-information
// section the built-in names ("Title", "Author", ...). The compound-document
// importer shows every named text property as a labelled field through
// writeFields() (built on visitTextFields()).
//
// Layout (little-endian; offsets from the start of the stream):
//   0x00 u16 byte-order mark 0xFFFE   0x02 u16 format version 0
//   0x04 u32 originating system      0x08 16 bytes class id
//   0x18 u32 number of sections, 1..1023
//   0x1C 20 x n: format id (16 bytes), section offset (u32)
// A section: u32 size, u32 property count, then count pairs (u32 id, u32
// offset of the value from the section start). A value starts with its u32
// type: 8 and 0x1E are text (u32 length in bytes, then the characters),
// 0x1F wide text (not read), 2 a 16-bit integer. Property 0 is the
// dictionary (no type field: u32 entry count, then per entry u32 id, u32
// length with the terminating zero, the characters; in UTF-16 sections the
// length counts code units and entries are padded to 4 bytes). Property 1
// is the section's code page: 65001 texts are UTF-8, 1200 UTF-16, others
// are taken as Windows-1252 bytes. Every text is read within its stored
// length, its section and the stream, up to its terminating zero, and
// mapped to Windows-1252.
#ifndef IMPORT_PROPERTYSET_H
#define IMPORT_PROPERTYSET_H

#include "h/arrayasvector.h"
#include "objects/memory/safenew.h"
#include "objects/strings/xstring.h"

#include <cstdint>

class RtfMaker;

// A section's format id: 16 bytes as stored, compared bytewise.
struct FormatId {
    uint8_t bytes[16];
    bool operator==(const FormatId &other) const;
    bool operator!=(const FormatId &other) const { return !(*this == other); }
    // F29F85E0-4FF9-1068-AB91-08002B27B3D9, the summary-information section.
    static const FormatId kSummaryInformation;
};

// A view of one usable section of a PropertySet; valid while the set lives.
class PropertySection {
public:
    static constexpr int32_t kDictionaryId = 0;
    static constexpr int32_t kCodePageId = 1;
    static constexpr uint32_t kTypeI2 = 2;
    static constexpr uint32_t kTypeBstr = 8;
    static constexpr uint32_t kTypeText = 0x1E;
    static constexpr uint32_t kTypeWideText = 0x1F;
    static constexpr uint32_t kTypeFileTime = 0x40;
    static constexpr uint16_t kCodePageUtf16 = 1200;
    static constexpr uint16_t kCodePageUtf8 = 65001;
    static constexpr uint16_t kCodePageAnsi = 1252;

    PropertySection() = default;

    int32_t getCount() const { return count_; }
    // Property k's id; -1 for k out of range.
    int32_t getPropertyId(int32_t k) const;
    // The u32 at property k's value (its type; the dictionary's entry
    // count); -1 (all bits) for k out of range.
    uint32_t getPropertyType(int32_t k) const;
    // The first property with the id: its index, or -1.
    int32_t findProperty(int32_t id) const;
    // The bytes after property k's type and, in *available, how many of
    // them lie in the section; null for k out of range.
    const uint8_t *getPropertyData(int32_t k, int32_t *available = nullptr) const;
    bool isText(int32_t k) const;                    // types 8, 0x1E and 0x1F
    // The text of property k (types 8 and 0x1E), mapped to Windows-1252:
    // 0, or -1 for other types and k out of range (out is then empty).
    int getString(int32_t k, XString &out) const;
    // The section's code page (property 1), 1252 when it has none.
    uint16_t getCodePage() const;

private:
    friend class PropertySet;
    int32_t size_ = 0;             // section size
    int32_t count_ = 0;            // property count
    const uint8_t *start_ = nullptr;
    const uint8_t *pairs_ = nullptr;
};

// Property ids to names: a section's dictionary or the built-in summary
// names. Names are the dictionary's own copies (mapped to Windows-1252) or
// static texts; they stay valid until the next reset or load.
class PropSetDictionary {
public:
    PropSetDictionary();
    ~PropSetDictionary();
    PropSetDictionary(const PropSetDictionary &) = delete;
    PropSetDictionary &operator=(const PropSetDictionary &) = delete;

    void reset();
    // REQUIRES: name outlives the entry (a static text or the dictionary's).
    void add(int32_t id, const char *name);
    // The dictionary's entries from `bytes` (the bytes after its entry
    // count), read no further than end, decoded by the code page. An entry
    // whose length does not match its text, or that does not fit, ends the
    // dictionary there. Returns the entries taken.
    int32_t load(uint32_t entryCount, const uint8_t *bytes, const uint8_t *end, uint16_t codePage);
    void loadSummaryNames();
    const char *lookup(int32_t id) const;            // null when unnamed
    int32_t getCount() const { return count_; }

private:
    ArrayAsVector<int32_t> ids_;
    ArrayAsVector<const char *> names_;
    int32_t count_;
    char *text_;                 // the loaded names, back to back
};

// Called with each named, non-blank text property of a valid set, in
// stored order, section by section.
class PropertyVisitor {
public:
    virtual ~PropertyVisitor() = default;
    // name: the property's name; id: its property id; text: its value
    // (Windows-1252). Both texts are valid during the call only.
    virtual void visit(const char *name, int32_t id, const char *text) = 0;
};

class PropertySet : public SafeObject {
public:
    // Copies size bytes; the set is valid when the header and every
    // section pass the checks (see isValid()).
    PropertySet(const void *data, int32_t size);
    ~PropertySet();                              // frees the copy
    PropertySet(const PropertySet &) = delete;
    PropertySet &operator=(const PropertySet &) = delete;

    // The byte-order mark is 0xFFFE, the version 0, there are 1..1023
    // sections and each section is usable: it lies inside the stream, has
    // at least one property, its id/offset pairs fit it, and its value
    // offsets are at least 1, leave room for a type, and never decrease.
    bool isValid() const { return valid_; }
    int32_t getSectionCount() const;             // 0 when not valid
    // 0, or -1 when the set is not valid or the index is out of range.
    int getSectionFormatId(int32_t index, FormatId &out) const;
    int getSection(int32_t index, PropertySection &out) const;

    // Visits every named text property that is not blank (ids 0 and 1,
    // wide text and other types skipped); returns how many were visited,
    // 0 for a set that is not valid.
    int32_t visitTextFields(PropertyVisitor &visitor) const;
    // Appends each property visitTextFields() visits to the writer as a
    // labelled field (its name the label and the field); a set that is not
    // valid empties the writer's text instead. Returns the fields written.
    int32_t writeFields(RtfMaker &rtf) const;

private:
    bool checkSection(int32_t index) const;

    uint8_t *data_;              // owned copy of the stream
    int32_t size_;
    const uint8_t *header_;
    const uint8_t *sections_;    // the section list
    bool valid_;
};

#endif
