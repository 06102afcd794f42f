// Property-set streams made up for the tests: sections of text, code-page
// and dictionary properties, laid out as the format stores them.
#ifndef TESTS_IMPORT_PROPERTYSETBYTES_H
#define TESTS_IMPORT_PROPERTYSETBYTES_H

#include "import/office/propertyset.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace propsetbytes {

// Shifting fixes the byte order as low byte first whatever the host's: 0x1E becomes 1E 00 00 00.
inline std::string u32(uint32_t v)
{
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
}
inline std::string u16(uint16_t v) { return std::string{static_cast<char>(v), static_cast<char>(v >> 8)}; }
// The outer remainder keeps a length that is already a multiple of four unchanged: 5 bytes gain 3
// zeros, 8 gain none.
inline std::string pad4(std::string s) { return s.append((4 - s.size() % 4) % 4, '\0'); }

inline std::string utf16(const char16_t *text, bool zero = true)
{
    std::string out;
    for (; *text != 0; ++text)
        out += u16(*text);
    return zero ? out + u16(0) : out;
}

struct Prop {
    int32_t id;
    std::string value;   // from the type field on
};

inline Prop text(int32_t id, const std::string &bytes, uint32_t type = 0x1E)
{
    // The stored count takes in the terminating zero but not the padding: "abcd" stores 5 and
    // fills 8 bytes after the count.
    return {id, u32(type) + u32(static_cast<uint32_t>(bytes.size() + 1)) + pad4(bytes + '\0')};
}
inline Prop codePage(uint16_t page) { return {1, u32(2) + pad4(u16(page))}; }
inline Prop dictionary(const std::vector<std::pair<int32_t, std::string>> &entries)
{
    // Unlike the other values, a dictionary has no type field and starts with its entry count. The
    // entries follow one another unaligned, and only the whole is padded.
    std::string v = u32(static_cast<uint32_t>(entries.size()));
    for (const auto &e : entries)
        v += u32(static_cast<uint32_t>(e.first)) + u32(static_cast<uint32_t>(e.second.size() + 1)) + e.second + '\0';
    return {0, pad4(v)};
}

inline std::string section(const std::vector<Prop> &props)
{
    std::string values;
    std::string pairs;
    // Offsets count from the start of the section, past 8 bytes of size and count and 8 for each
    // id and offset pair. With two properties the first value lies at 24.
    const uint32_t first = 8 + 8 * static_cast<uint32_t>(props.size());
    for (const Prop &p : props) {
        // The offset is taken before the value is appended, so it points at the value's first
        // byte. Nothing is padded here: values stay aligned only if each Prop brings a multiple of
        // four bytes, as text, codePage and dictionary do.
        pairs += u32(static_cast<uint32_t>(p.id)) + u32(first + static_cast<uint32_t>(values.size()));
        values += p.value;
    }
    return u32(first + static_cast<uint32_t>(values.size())) + u32(static_cast<uint32_t>(props.size())) + pairs + values;
}

const std::string kSummaryId(reinterpret_cast<const char *>(FormatId::kSummaryInformation.bytes), 16);
// The length is given because the id contains a zero byte, where a plain C string would end.
const std::string kUserId("\x05\xD5\xCD\xD5\x9C\x2E\x1B\x10\x93\x97\x08\x00\x2B\x2C\xF9\xAE", 16);

inline std::string propertySet(const std::vector<std::pair<std::string, std::string>> &sections, uint16_t bom = 0xFFFE,
                        uint16_t version = 0)
{
    std::string out = u16(bom) + u16(version) + u32(0x20006) + std::string(16, '\0') +
                      u32(static_cast<uint32_t>(sections.size()));
    // The header takes 0x1C bytes (2 + 2 + 4 + 16 + 4) and each section entry 20, a 16-byte id and
    // an offset, so a single section starts at 48. An id of another length would shift every
    // section away from its offset.
    uint32_t offset = 0x1C + 20 * static_cast<uint32_t>(sections.size());
    std::string body;
    for (const auto &s : sections) {
        out += s.first + u32(offset + static_cast<uint32_t>(body.size()));
        body += s.second;
    }
    return out + body;
}

}  // namespace propsetbytes

#endif
