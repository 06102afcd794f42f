// Little-endian fields of the engine's file formats, read and written byte by
// byte through a position and the end of the bytes that are really there.
// Every on-disk integer goes through these helpers: no format casts a struct
// over a buffer. A field that would pass `end` is not touched: a get gives 0
// and a put returns false, so a reader that checks its lengths first never
// sees either, and one that does not still stays inside its buffer.
#ifndef PLATFORM_BYTEORDER_H
#define PLATFORM_BYTEORDER_H

#include <cstddef>
#include <cstdint>

inline bool fitsField(const uint8_t *p, const uint8_t *end, std::ptrdiff_t width)
{
    return p != nullptr && end - p >= width;
}

inline uint16_t getU16(const uint8_t *p, const uint8_t *end)
{
    if (!fitsField(p, end, 2))
        return 0;
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline uint32_t getU32(const uint8_t *p, const uint8_t *end)
{
    if (!fitsField(p, end, 4))
        return 0;
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Signed views of the same fields (two's complement, as the formats store them).
inline int16_t getI16(const uint8_t *p, const uint8_t *end)
{
    return static_cast<int16_t>(getU16(p, end));
}

inline int32_t getI32(const uint8_t *p, const uint8_t *end)
{
    return static_cast<int32_t>(getU32(p, end));
}

inline bool putU16(uint8_t *p, const uint8_t *end, uint16_t value)
{
    if (!fitsField(p, end, 2))
        return false;
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
    return true;
}

inline bool putU32(uint8_t *p, const uint8_t *end, uint32_t value)
{
    if (!fitsField(p, end, 4))
        return false;
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
    p[2] = static_cast<uint8_t>(value >> 16);
    p[3] = static_cast<uint8_t>(value >> 24);
    return true;
}

inline bool putI16(uint8_t *p, const uint8_t *end, int16_t value)
{
    return putU16(p, end, static_cast<uint16_t>(value));
}

inline bool putI32(uint8_t *p, const uint8_t *end, int32_t value)
{
    return putU32(p, end, static_cast<uint32_t>(value));
}

#endif
