/*
 * Keeps a registry in two maps behind one mutex: keys by full lower-case path, open handles by
 * number. Opening or creating a key turns root and subkey into a path and stores it under a fresh
 * handle; setting and querying then look up handle, path and key on each call. A handle thus holds
 * no pointer into the key map, and a vanished key is noticed at its next use.
 */
#include "platform/registrykey.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

struct Value {
    uint32_t type = 0;
    std::vector<uint8_t> data;
};

struct Key {
    std::map<std::string, Value> values;   // by lower-case name
};

struct OpenKey {
    std::string path;
    uint32_t access;
};

struct Store {
    std::mutex lock;
    std::map<std::string, Key> keys;       // by lower-case full path
    std::map<RegistryHandle, OpenKey> handles;
    // Only counts up, so a closed handle's number is not given to a later open.
    RegistryHandle next = 0x1000;
};

Store &store()
{
    static Store instance;
    return instance;
}

// Changes A to Z alone, whatever the locale; other bytes pass through, and null gives an empty
// name.
std::string lowered(const char *text)
{
    std::string out(text != nullptr ? text : "");
    for (char &c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// "HKLM\level\level" with empty levels dropped; false for an unknown root.
bool keyPath(RegistryHandle root, const char *subKey, std::vector<std::string> &levels)
{
    if (root == kRegistryLocalMachine)
        levels.assign(1, "hklm");
    else if (root == kRegistryCurrentUser)
        levels.assign(1, "hkcu");
    else
        return false;
    const std::string path = lowered(subKey);
    size_t start = 0;
    // An empty path or a trailing '\' reaches start == size, where nothing is added.
    // "\Software\\ODBC" under HKLM gives hklm, software, odbc.
    while (start <= path.size()) {
        size_t end = path.find('\\', start);
        if (end == std::string::npos)
            end = path.size();
        if (end > start)
            levels.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return true;
}

std::string join(const std::vector<std::string> &levels, size_t count)
{
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        if (i > 0)
            out += '\\';
        out += levels[i];
    }
    return out;
}

// The caller must hold s.lock.
RegistryHandle addHandle(Store &s, const std::string &path, uint32_t access)
{
    const RegistryHandle handle = s.next++;
    s.handles[handle] = OpenKey{path, access};
    return handle;
}

}  // namespace

uint32_t registryOpenKey(RegistryHandle root, const char *subKey, uint32_t access, RegistryHandle &out)
{
    out = 0;
    std::vector<std::string> levels;
    if (!keyPath(root, subKey, levels))
        return 6;
    Store &s = store();
    std::lock_guard<std::mutex> guard(s.lock);
    const std::string path = join(levels, levels.size());
    // A root opens even without an entry in keys; one is made when a value is first set on it.
    if (levels.size() > 1 && s.keys.find(path) == s.keys.end())
        return 2;
    out = addHandle(s, path, access);
    return 0;
}

uint32_t registryCreateKey(RegistryHandle root, const char *subKey, bool, RegistryHandle &out)
{
    out = 0;
    std::vector<std::string> levels;
    if (!keyPath(root, subKey, levels))
        return 6;
    Store &s = store();
    std::lock_guard<std::mutex> guard(s.lock);
    // Starts at 2, as the root is level 1: "Software\ODBC" makes hklm\software, then
    // hklm\software\odbc. Indexing leaves an existing key and its values untouched.
    for (size_t n = 2; n <= levels.size(); ++n)
        s.keys[join(levels, n)];
    out = addHandle(s, join(levels, levels.size()), kRegistryKeyAllAccess);
    return 0;
}

uint32_t registryCloseKey(RegistryHandle key)
{
    Store &s = store();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.handles.erase(key) == 1 ? 0 : 6;
}

uint32_t registrySetValue(RegistryHandle key, const char *name, uint32_t type, const void *data, uint32_t size)
{
    if (data == nullptr && size > 0)
        return 87;
    Store &s = store();
    std::lock_guard<std::mutex> guard(s.lock);
    const auto open = s.handles.find(key);
    if (open == s.handles.end())
        return 6;
    // kRegistryKeyRead (0x20019) lacks this bit; kRegistryKeyAllAccess (0xF003F) has it.
    if ((open->second.access & 0x2u) == 0)   // no KEY_SET_VALUE
        return 5;
    const std::string &path = open->second.path;
    const bool isRoot = path.find('\\') == std::string::npos;
    auto found = s.keys.find(path);
    // After registryReset a root is made anew here, while a handle to a deeper key gets 2 until
    // that key is created again.
    if (found == s.keys.end()) {
        if (!isRoot)
            return 2;
        found = s.keys.emplace(path, Key()).first;
    }
    Value value;
    value.type = type;
    const uint8_t *bytes = static_cast<const uint8_t *>(data);
    value.data.assign(bytes, bytes + size);
    found->second.values[lowered(name)] = value;
    return 0;
}

uint32_t registryQueryValue(RegistryHandle key, const char *name, uint32_t *type, void *data, uint32_t *size)
{
    if (size == nullptr)
        return 87;
    Store &s = store();
    std::lock_guard<std::mutex> guard(s.lock);
    const auto open = s.handles.find(key);
    if (open == s.handles.end())
        return 6;
    const auto found = s.keys.find(open->second.path);
    if (found == s.keys.end())
        return 2;
    const auto value = found->second.values.find(lowered(name));
    if (value == found->second.values.end())
        return 2;
    const uint32_t needed = static_cast<uint32_t>(value->second.data.size());
    // Set before the size test, so the type is reported even without the data.
    if (type != nullptr)
        *type = value->second.type;
    // For a 10-byte value, null data gives *size 10 and returns 0; a 4-byte buffer also gives 10,
    // but returns 234.
    if (data == nullptr || *size < needed) {
        *size = needed;
        return data == nullptr ? 0 : kWin32MoreData;
    }
    if (needed > 0)
        std::memcpy(data, value->second.data.data(), needed);
    *size = needed;
    return 0;
}

void registryReset()
{
    Store &s = store();
    std::lock_guard<std::mutex> guard(s.lock);
    // Handles and their counter stay, so handles opened earlier can still be closed.
    s.keys.clear();
}

int32_t registryOpenHandleCount()
{
    Store &s = store();
    std::lock_guard<std::mutex> guard(s.lock);
    return static_cast<int32_t>(s.handles.size());
}
