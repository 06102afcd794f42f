/*
 * Wraps one registry handle and turns the platform's result codes into 0 or -1, or into log lines
 * for writes. Opens and creates go through close() first, so one object holds at most one key, and
 * the reads and writes act on whichever key was opened last. A key must therefore be open before a
 * value is set or queried.
 */
#include "objects/setup/registrykey.h"

#include "objects/strings/cstrings.h"
#include "objects/messages/debuglog.h"
#include "objects/strings/xstring.h"
#include "platform/byteorder.h"

#include <cstring>

namespace {

RegistryHandle rootFor(int32_t number)
{
    return number == RegistryKey::kLocalMachine ? kRegistryLocalMachine : kRegistryCurrentUser;
}

}  // namespace

void RegistryKey::close()
{
    // Zeroing the handle makes a second close, and the destructor after it, do nothing.
    if (key_ != 0)
        registryCloseKey(key_);
    key_ = 0;
}

int RegistryKey::open(int32_t root, const char *subKey, uint32_t access)
{
    close();
    // The new handle stays in a local until the call succeeds, so a failed open leaves key_ at 0
    // rather than at whatever the call stored.
    RegistryHandle key = 0;
    if (registryOpenKey(rootFor(root), subKey, access, key) != 0)
        return -1;
    key_ = key;
    return 0;
}

int RegistryKey::openRead(int32_t root, const char *subKey) { return open(root, subKey, kRegistryKeyRead); }
int RegistryKey::openAll(int32_t root, const char *subKey) { return open(root, subKey, kRegistryKeyAllAccess); }

int RegistryKey::create(int32_t root, const char *subKey)
{
    close();
    RegistryHandle key = 0;
    const uint32_t code = registryCreateKey(rootFor(root), subKey, false, key);
    if (code != 0) {
        debugLog("RegistryKey::create failed -- ", subKey);
        debugLogValue("   return value = ", static_cast<int32_t>(code));
        return -1;
    }
    key_ = key;
    return 0;
}

int RegistryKey::createVolatile(int32_t root, const char *subKey)
{
    close();
    RegistryHandle key = 0;
    if (registryCreateKey(rootFor(root), subKey, true, key) != 0)
        return -1;
    key_ = key;
    return 0;
}

void RegistryKey::logSetFailure(const char *name, uint32_t code) const
{
    debugLog("RegistryKey::setValue failed -- ", name);
    debugLogValue("   return value = ", static_cast<int32_t>(code));
}

void RegistryKey::setValue(const char *name, const char *text)
{
    const char *value = text != nullptr ? text : "";
    // The terminator is counted: "abc" is stored as 4 bytes, and a null text as the single byte of
    // "".
    const size_t length = std::strlen(value) + 1;
    // A length that does not fit 32 bits is never cast down and written; it takes the logged
    // failure path instead.
    const uint32_t code = length > 0xFFFFFFFFu ? 87u
                          : registrySetValue(key_, name, kRegistryString, value, static_cast<uint32_t>(length));
    if (code != 0)
        logSetFailure(name, code);
}

void RegistryKey::setValue(const char *name, int32_t value)
{
    uint8_t bytes[4];
    putU32(bytes, bytes + 4, static_cast<uint32_t>(value));
    const uint32_t code = registrySetValue(key_, name, kRegistryDword, bytes, 4);
    if (code != 0)
        logSetFailure(name, code);
}

int RegistryKey::queryString(const char *name, XString &out) const
{
    char shortName[kNameLength + 1];
    strCopy(shortName, name, sizeof shortName);
    char buffer[kStringSize + 1];
    uint32_t size = kStringSize;
    if (registryQueryValue(key_, shortName, nullptr, buffer, &size) != 0)
        return -1;
    // The buffer has one byte more than the size offered, so index 300 is still inside it. A
    // stored "abc" comes back with size 4, and the assignment stops at its own terminator.
    buffer[size < kStringSize ? size : kStringSize] = '\0';
    out = buffer;
    return 0;
}

int RegistryKey::queryDword(const char *name, int32_t *out) const
{
    char shortName[kNameLength + 1];
    strCopy(shortName, name, sizeof shortName);
    uint8_t bytes[4];
    uint32_t size = 4;
    uint32_t type = 0;
    // Type and size are both checked before the bytes are used, so a 4-byte text is not taken for
    // a number.
    if (registryQueryValue(key_, shortName, &type, bytes, &size) != 0 || type != kRegistryDword || size != 4)
        return -1;
    // A null out turns the call into a test for the value's presence and type.
    if (out != nullptr)
        *out = static_cast<int32_t>(getU32(bytes, bytes + 4));
    return 0;
}
