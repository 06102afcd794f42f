// PPRecord: one record of the stream "PowerPoint Document" of a PowerPoint
// 97 presentation, as read by PPFile (import/office/ppfile.h).
//
// On disk: a 16-bit word (low 4 bits the version, 0xF for a container,
// upper 12 bits the instance), the type (u16), the length (u32), then
// `length` bytes: an atom's data, or a container's child records.
#ifndef IMPORT_PPRECORD_H
#define IMPORT_PPRECORD_H

#include "objects/strings/dstring.h"

#include <cstdint>
#include <vector>

namespace pp {

constexpr uint16_t kDocument = 1000;
constexpr uint16_t kSlidePersistAtom = 1011;
constexpr uint16_t kTextCharsAtom = 4000;
constexpr uint16_t kTextBytesAtom = 4008;
constexpr uint16_t kUserEditAtom = 4085;
constexpr uint16_t kPersistPtrIncrementalBlock = 6002;
constexpr int32_t kHeaderSize = 8;

} // namespace pp

struct PPRecord {
    uint16_t versionInstance = 0;
    uint16_t type = 0;
    uint32_t length = 0;
    char typeName[48] = {};           // the type's name, or "Type %d"
    int32_t offset = 0;               // of the header in the stream
    int64_t endOffset = 0;            // just past the record (may lie past the stream)
    std::vector<uint8_t> data;        // an atom's data as far as the stream holds it
    DString text;                     // a text atom's characters in the ANSI page

    bool isContainer() const { return (versionInstance & 0xF) == 0xF; }
    // Fills the type name for the type.
    void setName();
    // The text of a TextCharsAtom (UTF-16 mapped to the ANSI page) or a
    // TextBytesAtom from the data; NULs become blanks. Others: empty.
    void makeText();
};

#endif
