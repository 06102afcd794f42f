// The registry stand-in: keys and values held in memory for the life of the
// process, reached through the few services the engine's RegistryKey
// (objects/registrykey.h) needs. There is no system registry on this
// machine, so the store starts empty; the engine and tests fill it through
// the same calls (create a key, set a value). Key paths use '\' between
// levels ("Software\ODBC"); key and value names are compared without regard
// to ASCII case. Thread-safe.
//
// Every call returns a Win32 code (platform/win32error.h): 0 success, 2 a
// key or value that does not exist, 5 a write through a key opened for
// reading, 6 a handle that is not open, 87 a bad argument, 234 a value
// larger than the caller's buffer.
#ifndef PLATFORM_REGISTRYKEY_H
#define PLATFORM_REGISTRYKEY_H

#include <cstdint>

using RegistryHandle = uintptr_t;   // 0 is never a handle

constexpr RegistryHandle kRegistryLocalMachine = 0x80000002u;
constexpr RegistryHandle kRegistryCurrentUser = 0x80000001u;

constexpr uint32_t kRegistryKeyRead = 0x20019u;
constexpr uint32_t kRegistryKeyAllAccess = 0xF003Fu;

constexpr uint32_t kRegistryString = 1;   // REG_SZ: text and its terminator
constexpr uint32_t kRegistryDword = 4;    // REG_DWORD: 4 bytes, little-endian

constexpr uint32_t kWin32MoreData = 234;

// Opens an existing key below a root (an empty path opens the root itself).
uint32_t registryOpenKey(RegistryHandle root, const char *subKey, uint32_t access, RegistryHandle &out);
// Opens the key with all access, creating it and every missing level above
// it. A volatile key is kept in memory like every other one.
uint32_t registryCreateKey(RegistryHandle root, const char *subKey, bool isVolatile, RegistryHandle &out);
uint32_t registryCloseKey(RegistryHandle key);
// Stores `size` bytes as the value's data with its type (replacing an older
// value of the name; an empty or null name is the key's default value).
uint32_t registrySetValue(RegistryHandle key, const char *name, uint32_t type, const void *data, uint32_t size);
// Copies the value into data (capacity in *size); *size becomes the value's
// size (also on 234, when nothing is copied). `type` may be null.
uint32_t registryQueryValue(RegistryHandle key, const char *name, uint32_t *type, void *data, uint32_t *size);

// Forgets every key and value; open handles stay open but their keys are
// gone. For tests.
void registryReset();
// Handles open now. For tests.
int32_t registryOpenHandleCount();

#endif
