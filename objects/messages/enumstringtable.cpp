/*
 * Answers message texts by number from slots that point into a single character store. getString
 * fills an empty slot on demand from findMessageText, setString fills one directly, and both copy
 * through store, which appends and does not move earlier texts, so returned pointers hold until
 * the store is released or replaced. write saves the slots as offsets into the store; read turns
 * these back into pointers, building a second table first and taking over its memory only when the
 * whole stream was good.
 */
#include "objects/messages/enumstringtable.h"

#include "objects/memory/enginealloc.h"
#include "objects/messages/messagetexts.h"

#include <cstring>
#include <istream>
#include <ostream>
#include <string>

namespace {

const char kModule[] = "objects/ENUMSTRINGTABLE";
constexpr int32_t kLoadBufferSize = 1024;
constexpr int32_t kMaxStoreBytes = 16 * 1024 * 1024;

// Reads one decimal number after optional blanks; false when there is none
// or it is out of 0 .. limit.
bool readCount(std::istream &in, int64_t limit, int32_t &value)
{
    // The limit is tested after each digit, so v cannot overflow: with limit 32767, "40000 " fails
    // at its fifth digit. Only one blank is taken after the digits, because the store's raw bytes
    // begin right behind the blank that follows the last offset.
    int64_t v = 0;
    int c = in.get();
    while (c == ' ')
        c = in.get();
    if (c < '0' || c > '9')
        return false;
    while (c >= '0' && c <= '9') {
        v = v * 10 + (c - '0');
        if (v > limit)
            return false;
        c = in.get();
    }
    if (c != ' ')
        return false; // every number is followed by exactly one blank
    value = static_cast<int32_t>(v);
    return true;
}

} // namespace

const char *const EnumStringTable::kMissing = "Missing string";

EnumStringTable::EnumStringTable()
{
    loadBuffer_ = static_cast<char *>(engineAlloc(kLoadBufferSize, kModule, __LINE__));
}

EnumStringTable::EnumStringTable(int32_t storeBytes, int32_t idCount) : EnumStringTable()
{
    init(storeBytes, idCount);
}

EnumStringTable::~EnumStringTable()
{
    release();
    engineFree(loadBuffer_);
}

void EnumStringTable::release()
{
    engineFree(slots_);
    engineFree(store_);
    slots_ = nullptr;
    store_ = nullptr;
    storeSize_ = storeUsed_ = 0;
    usedIds_ = idCount_ = 0;
}

int EnumStringTable::init(int32_t storeBytes, int32_t idCount)
{
    release();
    if (storeBytes < 1)
        storeBytes = 1;
    if (storeBytes > kMaxStoreBytes)
        storeBytes = kMaxStoreBytes;
    if (idCount < 1)
        idCount = 1;
    if (idCount > kMaxIds)
        idCount = kMaxIds;
    slots_ = static_cast<const char **>(
        engineAlloc(sizeof(const char *) * static_cast<std::size_t>(idCount), kModule, __LINE__));
    store_ = static_cast<char *>(engineAlloc(static_cast<std::size_t>(storeBytes) + 1, kModule, __LINE__));
    if (slots_ == nullptr || store_ == nullptr) {
        release();
        return -1;
    }
    idCount_ = static_cast<int16_t>(idCount);
    // storeBytes counts each text's NUL: with 10, storeSize_ is 11, one byte is reserved, and a
    // text of 9 characters just fits.
    storeSize_ = storeBytes + 1;
    storeUsed_ = 1; // offset 0 means "no text"
    return 0;
}

const char *EnumStringTable::store(const char *text)
{
    const int32_t n = static_cast<int32_t>(std::strlen(text)) + 1;
    if (store_ == nullptr || storeUsed_ + n > storeSize_)
        return nullptr;
    char *copy = store_ + storeUsed_;
    std::memcpy(copy, text, static_cast<std::size_t>(n));
    storeUsed_ += n;
    return copy;
}

const char *EnumStringTable::getString(int32_t id)
{
    if (id < 0 || id >= idCount_)
        return nullptr;
    if (slots_[id] != nullptr)
        return slots_[id];
    ++loads_;
    const char *text = findMessageText(id);
    if (text == nullptr) {
        slots_[id] = kMissing;
        return kMissing;
    }
    if (loadBuffer_ != nullptr) {
        // Cuts a text to 1023 characters; strncpy adds no NUL to a text that fills its count,
        // hence the next line.
        std::strncpy(loadBuffer_, text, kLoadBufferSize - 1);
        loadBuffer_[kLoadBufferSize - 1] = '\0';
        text = loadBuffer_;
    }
    slots_[id] = store(text);
    return slots_[id];
}

const char *EnumStringTable::getText(int32_t id)
{
    const char *text = getString(id);
    return text != nullptr ? text : "[Missing string]";
}

int EnumStringTable::setString(int32_t id, const char *text)
{
    if (id < 0 || id >= idCount_)
        return -1;
    if (slots_[id] != nullptr)
        return 0;
    const char *copy = store(text != nullptr ? text : "");
    if (copy == nullptr)
        return -1;
    slots_[id] = copy;
    // getString does not raise usedIds_, so write leaves out texts that were loaded from the
    // library at or above it.
    if (id + 1 > usedIds_)
        usedIds_ = static_cast<int16_t>(id + 1);
    return 0;
}

int EnumStringTable::write(std::ostream &out) const
{
    // With "Yes" as the only text, set at id 0, the stream is "16962 1 5 1 " and then 5 store
    // bytes: byte 0 and "Yes" with its NUL.
    out << kStreamMark << ' ' << usedIds_ << ' ' << (store_ ? storeUsed_ : 0);
    for (int32_t id = 0; id < usedIds_; ++id) {
        const char *text = slots_[id];
        int64_t offset = 0;
        // kMissing is a constant outside the store and has no offset there; it is written as 0,
        // and the id is looked up again after read.
        if (text != nullptr && text != kMissing)
            offset = text - store_;
        out << ' ' << offset;
    }
    out << ' ';
    if (store_ != nullptr)
        out.write(store_, storeUsed_);
    return out ? 0 : -1;
}

int EnumStringTable::read(std::istream &in)
{
    int32_t mark = 0;
    int32_t ids = 0;
    int32_t bytes = 0;
    if (!readCount(in, kStreamMark, mark) || mark != kStreamMark || !readCount(in, kMaxIds, ids) ||
        !readCount(in, kMaxStoreBytes, bytes))
        return -1;
    // Build the new table aside, so that a damaged stream leaves the old one.
    EnumStringTable fresh(bytes > 0 ? bytes : 1, ids > 0 ? ids : 1);
    if (fresh.store_ == nullptr)
        return -1;
    int32_t *table = static_cast<int32_t *>(
        engineAlloc(sizeof(int32_t) * static_cast<std::size_t>(ids > 0 ? ids : 1), kModule, __LINE__));
    if (table == nullptr)
        return -1;
    bool ok = true;
    // An offset must lie inside the stored bytes, or the slot made from it would point past them.
    for (int32_t id = 0; id < ids && ok; ++id)
        ok = readCount(in, bytes > 0 ? bytes - 1 : 0, table[id]);
    // The separator after the last offset was taken by readCount; a table
    // without ids still has the blank after the header (taken as well).
    if (ok && bytes > 0) {
        in.read(fresh.store_, bytes);
        ok = in.gcount() == bytes;
    }
    if (ok) {
        fresh.store_[bytes > 0 ? bytes : 0] = '\0'; // every text ends in the store
        fresh.storeUsed_ = bytes > 0 ? bytes : 1;
        for (int32_t id = 0; id < ids; ++id)
            fresh.slots_[id] = table[id] > 0 ? fresh.store_ + table[id] : nullptr;
        fresh.usedIds_ = static_cast<int16_t>(ids);
    }
    engineFree(table);
    if (!ok)
        return -1;
    // The memory changes hands: fresh's pointers are nulled so that its destructor does not free
    // what this table now uses. idCount_ becomes the stream's count, at least 1, and each table
    // keeps its own loadBuffer_.
    release();
    slots_ = fresh.slots_;
    store_ = fresh.store_;
    storeSize_ = fresh.storeSize_;
    storeUsed_ = fresh.storeUsed_;
    usedIds_ = fresh.usedIds_;
    idCount_ = fresh.idCount_;
    fresh.slots_ = nullptr;
    fresh.store_ = nullptr;
    return 0;
}

EnumStringTable &messageTextTable()
{
    static EnumStringTable table(32000, 4000);
    return table;
}
