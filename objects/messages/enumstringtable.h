// EnumStringTable: message texts by number. A text is loaded from the
// library's compiled-in message table on first use, copied into one string
// store and answered from the copy afterwards. One process-wide table
// (messageTextTable()) serves both message channels and every caller that
// needs a text by number.
//
// Not locked: texts are loaded lazily by whichever thread asks first; the
// table is otherwise read-only after start-up.
#ifndef OBJECTS_ENUMSTRINGTABLE_H
#define OBJECTS_ENUMSTRINGTABLE_H

#include <cstdint>
#include <iosfwd>

class EnumStringTable {
public:
    static constexpr int32_t kStreamMark = 16962; // first number of a stream
    static constexpr int32_t kMaxIds = 32767;     // ids a stream may carry

    EnumStringTable();
    // Sized with init(storeBytes, idCount).
    EnumStringTable(int32_t storeBytes, int32_t idCount);
    ~EnumStringTable();
    EnumStringTable(const EnumStringTable &) = delete;
    EnumStringTable &operator=(const EnumStringTable &) = delete;

    // Releases existing texts, then a store of storeBytes (at least 1) and
    // idCount slots (at least 1, at most kMaxIds), all empty. -1 when memory
    // cannot be had (the table is then empty).
    int init(int32_t storeBytes, int32_t idCount);

    // The text of `id`: loaded on first use; "Missing string" (cached) when
    // the library holds none; null for an id outside 0 .. idCount-1, or when
    // the store is full (the text is then not cached).
    const char *getString(int32_t id);
    // getString, or "[Missing string]" when that gives null; never null.
    const char *getText(int32_t id);
    // Stores a text for an empty slot: -1 for an id out of range or a full
    // store; 0 otherwise (a slot that holds a text keeps it).
    int setString(int32_t id, const char *text);
    // Frees the store and the slots; counts 0.
    void release();

    // Writes the table as text: "16962 usedIds storeBytes", one offset per
    // used id (0: no text), each after a blank, a blank, then the store.
    // 0, or -1 when the stream fails.
    int write(std::ostream &out) const;
    // Reads what write wrote. -1 for a damaged or truncated stream (the
    // table keeps what it held); 0 otherwise.
    int read(std::istream &in);

    int32_t usedIds() const { return usedIds_; }
    int32_t idCount() const { return idCount_; }
    // Texts loaded from the library so far (each id is loaded once).
    int32_t loadCount() const { return loads_; }

    static const char *const kMissing; // "Missing string"

private:
    const char *store(const char *text); // copy into the store, or null

    int16_t usedIds_ = 0;
    int16_t idCount_ = 0;
    const char **slots_ = nullptr;
    char *store_ = nullptr;       // storeSize_ + 1 bytes; byte 0 reserved
    int32_t storeSize_ = 0;       // bytes the store may use, byte 0 included
    int32_t storeUsed_ = 0;
    char *loadBuffer_ = nullptr;  // 1024 bytes
    int32_t loads_ = 0;
};

// The process-wide table (32000 bytes of texts, 4000 ids), built on first use.
EnumStringTable &messageTextTable();

#endif
