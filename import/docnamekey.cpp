/*
 * Builds and reads back a fixed-size key made of a hexadecimal folder id and a name. The id's
 * digits end right where the name begins, with no NUL between them, so getKey can return both as
 * one C string. The first byte, 'P' or not, tells getKey and getPathId which form the bytes hold.
 */
#include "import/docnamekey.h"

#include "objects/strings/cstrings.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

void DocNameKey::clear()
{
    std::memset(bytes_, 0, sizeof bytes_);
}

void DocNameKey::setPathId(int32_t id)
{
    const uint32_t value = static_cast<uint32_t>(id);
    char text[16];
    if (value < kShortFormLimit) {
        // Id 26 becomes "001A" in bytes 5 to 8, behind five zero bytes.
        std::snprintf(text, sizeof text, "%4.4" PRIX32, value);
        std::memset(bytes_, 0, 5);
        std::memcpy(bytes_ + 5, text, 4);
    } else {
        std::snprintf(text, sizeof text, "P%8.8" PRIX32, value);
        std::memcpy(bytes_, text, 9);
    }
}

void DocNameKey::setName(const char *name)
{
    strCopy(reinterpret_cast<char *>(bytes_ + kNameOffset), name, kMaxName + 1);
}

void DocNameKey::set(int32_t pathId, const char *name)
{
    clear();
    setPathId(pathId);
    setName(name != nullptr ? name : "");
}

const char *DocNameKey::getKey() const
{
    const char *text = reinterpret_cast<const char *>(bytes_);
    return bytes_[0] == 'P' ? text : text + 5;
}

int32_t DocNameKey::getPathId() const
{
    char digits[9];
    const bool longForm = bytes_[0] == 'P';
    const int32_t n = longForm ? 8 : 4;
    std::memcpy(digits, bytes_ + (longForm ? 1 : 5), static_cast<size_t>(n));
    digits[n] = 0;
    return static_cast<int32_t>(hexToLong(digits));
}

void DocNameKey::setFromKey(const char *key)
{
    clear();
    if (key == nullptr)
        return;
    if (key[0] == 'P') {
        strCopy(reinterpret_cast<char *>(bytes_), key, kSize);
        return;
    }
    for (int32_t i = 0; i < 4 && key[i] != 0; ++i)
        bytes_[5 + i] = static_cast<uint8_t>(key[i]);
    // A key of four characters or fewer carries no name, and key + 4 could lie beyond its NUL.
    if (std::strlen(key) > 4)
        setName(key + 4);
}
