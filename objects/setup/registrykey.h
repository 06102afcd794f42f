// RegistryKey: one open key of the registry, with the few operations the
// engine needs (open for reading or for all access, create, write a text or
// 32-bit value, read them back). The registry is the in-memory stand-in of
// platform/registrykey.h. Root number 1 selects the local-machine root,
// every other number the current-user root.
//
// Failures never raise anything: opens and creates leave no key open and
// give -1, writes log the registry's code, reads give -1 and leave their
// output unchanged.
#ifndef OBJECTS_REGISTRYKEY_H
#define OBJECTS_REGISTRYKEY_H

#include "platform/registrykey.h"

#include <cstdint>

class XString;

class RegistryKey {
public:
    static constexpr int32_t kLocalMachine = 1;
    static constexpr int32_t kNameLength = 39;    // value-name characters used by queries
    static constexpr int32_t kStringSize = 300;   // room for a queried text

    RegistryKey() = default;
    ~RegistryKey() { close(); }
    RegistryKey(const RegistryKey &) = delete;
    RegistryKey &operator=(const RegistryKey &) = delete;

    void close();
    // Each closes an open key first; 0, or -1 with no key open.
    int openRead(int32_t root, const char *subKey);
    int openAll(int32_t root, const char *subKey);
    // Creates the key when missing (logged on failure).
    int create(int32_t root, const char *subKey);
    int createVolatile(int32_t root, const char *subKey);
    bool isOpen() const { return key_ != 0; }

    // A text value (stored with its terminator) or a 32-bit value; a
    // failure is logged with the registry's code.
    void setValue(const char *name, const char *text);
    void setValue(const char *name, int32_t value);
    // The value read as text (of any type), at most 299 characters. 0, or
    // -1 (out unchanged).
    int queryString(const char *name, XString &out) const;
    // 0 only when the value exists and is a 32-bit value.
    int queryDword(const char *name, int32_t *out) const;

private:
    int open(int32_t root, const char *subKey, uint32_t access);
    void logSetFailure(const char *name, uint32_t code) const;

    RegistryHandle key_ = 0;   // 0 when no key is open
};

#endif
