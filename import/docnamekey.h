// DocNameKey: the key by which the index finds a document by its folder and
// file name: the folder id in hexadecimal followed by the short name. It is
// stored in the word key file as a key of its own type. The name is kept in
// the letter case given: on this file system 'A.txt' and 'a.txt' are two
// files, so the index builds its keys with set(). (DocInfo::makeNameKey
// still gives the lower-cased form its older callers expect.)
//
// Record (265 bytes):
//   0-8    folder id: for ids below 65535 five zero bytes and "%4.4X";
//          otherwise 'P' and "%8.8X" (65535 itself takes the long form)
//   9-264  the short name, NUL-terminated, at most 255 characters
// Key text: from byte 5 in the short form ("FFFE" + name), from byte 0 in
// the long form ("P0000FFFF" + name).
#ifndef IMPORT_DOCNAMEKEY_H
#define IMPORT_DOCNAMEKEY_H

#include <cstdint>

class DocNameKey {
public:
    static constexpr int32_t kSize = 265;
    static constexpr int32_t kNameOffset = 9;
    static constexpr int32_t kMaxName = 255;
    static constexpr uint32_t kShortFormLimit = 65535;

    DocNameKey() { clear(); }
    DocNameKey(const DocNameKey &other) = default;
    DocNameKey &operator=(const DocNameKey &other) = default;

    void clear();
    // Ids are taken as unsigned, so a negative id takes the long form and
    // never writes past its nine bytes.
    void setPathId(int32_t id);
    void setName(const char *name);         // at most 255 characters kept
    // clear(), setPathId(pathId) and setName(name): the whole key.
    void set(int32_t pathId, const char *name);
    const char *getKey() const;
    int32_t getPathId() const;
    const char *getName() const { return reinterpret_cast<const char *>(bytes_ + kNameOffset); }
    // The inverse of getKey.
    void setFromKey(const char *key);
    const uint8_t *bytes() const { return bytes_; }

private:
    uint8_t bytes_[kSize + 1];   // one more NUL behind the name part
};

#endif
