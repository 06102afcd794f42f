// KeyFile: the typed key store of an index. One trie key file in which
// every key carries a one-character type prefix ('3' - type: '3' for type
// 0 down to '*' for type 9), so that several key spaces (the index's words,
// document names, folders...) share one file and each sorts as one
// contiguous run between the trie's sentinels. It adds per-type key
// counters (in memory only: the index keeps them) and navigation that stays
// within one type. Keys whose first value is -1 (the 0xFF sentinel among
// them) are not entries for that navigation. One thread at a time.
#ifndef TRIE_KEYFILE_H
#define TRIE_KEYFILE_H

#include "objects/strings/xfilename.h"
#include "objects/strings/xstring.h"
#include "trie/triefile.h"

#include <cstdint>

class KeyFile : public TrieFile {
public:
    static constexpr int32_t kTypes = 10;

    // The stored key's first character for a type (0..9).
    static char typePrefix(int32_t type) { return static_cast<char>('3' - type); }

    KeyFile();

    // TrieFile::create with room for the prefix; the name is remembered.
    int create(const char *name, int32_t maxKeyLength);
    int open(const char *name, int32_t mode);
    int close();
    const XFilename &fileName() const { return fileName_; }

    void setCount(int32_t type, int32_t n);
    int32_t getCount(int32_t type) const;        // 0 for a type outside 0..9

    // 0 when the key exists (TrieFile::getValue then gives its value), -1
    // when not or the file is closed. The position stays on the key or near
    // it within the type, from where findNext continues.
    int find(int32_t type, const char *text);
    // The value of the type's first key, -1 when the type has none or the
    // file is closed.
    int32_t findFirst(int32_t type);
    // Steps to the next key whose value is not -1 (it becomes the current
    // key): 0 when it is of the type, -1 when not (the position stays on
    // it) or at the end of the file.
    int findNext(int32_t type);
    // The current key without its prefix.
    void getKey(XString &out) const;
    // True when the current key is of the type.
    bool currentIsType(int32_t type) const;

    // Adds the key or replaces its value; an empty text is refused with
    // "ERROR KeyFile::insert null key: len %d val %ld" on the error channel.
    // A new key adds 1 to the type's counter. `previous` is set only when
    // the key existed. 0, or -1 when nothing was stored.
    int insert(int32_t type, const char *text, int32_t value);
    int insert(int32_t type, const char *text, int32_t value, int32_t &previous);
    int insert(int32_t type, const char *text, int32_t length, int32_t value, int32_t &previous);
    // The whole value area; previous receives the old area (zeros for a new
    // key). REQUIRES: the file is open (else -1).
    int insert(int32_t type, const char *text, const int32_t values[3], int32_t previous[3]);
    // After an insertion: the key was there already.
    bool keyExisted() const { return existed_ != 0; }

private:
    bool makeKey(int32_t type, const char *text, int32_t length);
    void takeCurrentKey();
    int finishInsert(int result, int32_t type);

    XString currentKey_;           // the full stored key last examined or inserted
    int32_t counters_[kTypes];
    XFilename fileName_;
    int existed_;
};

#endif
