#include "io/vlrsorter.h"

#include "io/vlrfile.h"
#include "objects/containers/hugebuffer.h"
#include "objects/containers/intheap.h"
#include "objects/memory/enginealloc.h"
#include "objects/messages/datetime.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr int32_t kCapacitySlack = 5;
constexpr int64_t kMinFrame = 14;    // type, size, an empty body, type, size

// The longest part a field of the type adds to a key.
int32_t partLength(char type)
{
    switch (type) {
    case 'D':
    case 'L':
        return 8;
    case 'S':
        return 4;
    case 'T':
        return vlrSorter::kMaxTextPart + 1;
    default:
        return 0;
    }
}

// `digits` lower-case hexadecimal digits of the value's low bits: fixed
// widths keep every later part of a key at the same place in all keys.
void putHex(uint8_t *out, uint32_t value, int32_t digits)
{
    static const char kHex[] = "0123456789abcdef";
    for (int32_t i = digits - 1; i >= 0; --i) {
        out[i] = static_cast<uint8_t>(kHex[value & 0xF]);
        value >>= 4;
    }
}

template <typename T>
T *allocArray(int32_t n, int line)
{
    return static_cast<T *>(
        engineAlloc(static_cast<std::size_t>(n) * sizeof(T), "io\\VLRSORT", line));
}

}  // namespace

vlrSorter::vlrSorter(vlrFile &file) : file_(file), keys_() {}

vlrSorter::~vlrSorter()
{
    releaseWork();
    releaseResult();
}

int vlrSorter::addSortKey(const char *fieldName, int32_t reverse)
{
    if (fieldName == nullptr || keyCount_ >= kMaxSortKeys)
        return -1;
    const int32_t field = file_.findField(fieldName);
    if (field < 0 || field >= vlrMaxFields)
        return -1;
    SortKey &key = keys_[keyCount_++];
    key.field = static_cast<int16_t>(field);
    key.type = file_.getHeader().fields[field].type;
    key.reverse = reverse;
    return 0;
}

int32_t vlrSorter::maxKeyLength() const
{
    int32_t total = 0;
    for (int32_t k = 0; k < keyCount_; ++k)
        total += partLength(keys_[k].type);
    return total;
}

int vlrSorter::setUp(int32_t records)
{
    releaseWork();
    if (records < 0 || records > kMaxRecords)
        return -1;
    capacity_ = records + kCapacitySlack;
    // Room for every key at its longest. A key never straddles two blocks,
    // so each block is counted for the whole keys it can hold.
    const int32_t longest = maxKeyLength() > 0 ? maxKeyLength() : 1;
    const int32_t perBlock = HugeBuffer::kBlockLimit / longest;
    const int32_t blocks = (capacity_ + perBlock - 1) / perBlock;
    SafeNew::setCaller("io\\VLRSORT", __LINE__);
    keyTexts_ = new (std::nothrow) HugeBuffer();
    if (keyTexts_ == nullptr ||
        keyTexts_->allocate(blocks * HugeBuffer::kBlockLimit + HugeBuffer::kReserve) != 0)
        return -1;
    keyPointers_ = allocArray<const uint8_t *>(capacity_, __LINE__);
    keyLengths_ = allocArray<uint16_t>(capacity_, __LINE__);
    offsets_ = allocArray<int32_t>(capacity_, __LINE__);
    SafeNew::setCaller("io\\VLRSORT", __LINE__);
    heap_ = new (std::nothrow) IntHeap(static_cast<int16_t>(capacity_), &compareItems, this);
    ready_ = keyPointers_ != nullptr && keyLengths_ != nullptr && offsets_ != nullptr &&
             heap_ != nullptr && heap_->isGood();
    return ready_ ? 0 : -1;
}

void vlrSorter::releaseWork()
{
    SafeNew::setCaller("io\\VLRSORT", __LINE__);
    delete keyTexts_;
    SafeNew::setCaller("io\\VLRSORT", __LINE__);
    delete heap_;
    engineFree(keyPointers_);
    engineFree(keyLengths_);
    engineFree(offsets_);
    keyTexts_ = nullptr;
    heap_ = nullptr;
    keyPointers_ = nullptr;
    keyLengths_ = nullptr;
    offsets_ = nullptr;
    capacity_ = added_ = 0;
    ready_ = 0;
}

void vlrSorter::releaseResult()
{
    engineFree(result_);
    result_ = nullptr;
    resultCount_ = 0;
}

int32_t vlrSorter::buildKey(uint8_t *out) const
{
    int32_t length = 0;
    for (int32_t k = 0; k < keyCount_; ++k) {
        const SortKey &key = keys_[k];
        uint8_t *part = out + length;
        int32_t n = 0;
        switch (key.type) {
        case 'D': {
            DateTime date;
            file_.getDateTime(key.field, date);
            putHex(part, date.toDosDateTime(), 8);
            n = 8;
            break;
        }
        case 'L': {
            int32_t value = 0;
            file_.getLong(key.field, value);
            putHex(part, static_cast<uint32_t>(value), 8);
            n = 8;
            break;
        }
        case 'S': {
            int16_t value = 0;
            file_.getShort(key.field, value);
            putHex(part, static_cast<uint16_t>(value), 4);
            n = 4;
            break;
        }
        case 'T':
            // The text ends in a zero byte, lower than any character: a text
            // ranks below the longer texts it begins (above them once
            // reversed), whatever part follows it.
            file_.getBytes(key.field, part, kMaxTextPart, n);
            part[n++] = 0;
            break;
        default:
            break;
        }
        if (key.reverse != 0)
            for (int32_t i = 0; i < n; ++i)
                part[i] = static_cast<uint8_t>(255 - part[i]);
        length += n;
    }
    return length;
}

int vlrSorter::addItem(const uint8_t *key, int32_t length, int32_t offset)
{
    if (added_ >= capacity_)
        return -1;
    uint8_t *copy = nullptr;
    if (length > 0) {
        copy = static_cast<uint8_t *>(keyTexts_->alloc(length));
        if (copy == nullptr)
            return -1;
        std::memcpy(copy, key, static_cast<std::size_t>(length));
    }
    const uint16_t item = static_cast<uint16_t>(added_++);
    keyPointers_[item] = copy;
    keyLengths_[item] = static_cast<uint16_t>(length);
    offsets_[item] = offset;
    heap_->push(item);
    return 0;
}

int vlrSorter::compareItems(void *sorter, uint16_t a, uint16_t b)
{
    const vlrSorter &self = *static_cast<const vlrSorter *>(sorter);
    const int32_t la = self.keyLengths_[a];
    const int32_t lb = self.keyLengths_[b];
    const int32_t common = la < lb ? la : lb;
    if (common > 0) {
        const int c = std::memcmp(self.keyPointers_[a], self.keyPointers_[b],
                                  static_cast<std::size_t>(common));
        if (c != 0)
            return c;
    }
    if (la != lb)
        return la - lb;
    // Equal keys: the earlier record ranks higher and comes out first.
    return a < b ? 1 : (a > b ? -1 : 0);
}

int vlrSorter::sort()
{
    releaseResult();
    error_ = 0;
    const int32_t records = file_.getRecordCount();
    // Every record needs a frame of its own in the data file: a count the
    // file cannot hold is refused before any storage is set up for it.
    if (!file_.isOpen() || file_.getDataFile() == nullptr ||
        static_cast<int64_t>(records) * kMinFrame > file_.getDataFile()->getLength() ||
        setUp(records) != 0) {
        releaseWork();
        return -1;
    }
    uint8_t key[kMaxSortKeys * (kMaxTextPart + 1)];
    for (int32_t r = 0; r < records && error_ == 0; ++r) {
        if (file_.gotoRecord(r) != 0 || file_.getRecordNumber() != r) {
            error_ = 1;
            break;
        }
        const int32_t length = buildKey(key);
        if (addItem(key, length, file_.getRecordOffset()) != 0)
            error_ = 1;
    }
    if (error_ == 0 && records > 0) {
        result_ = allocArray<int32_t>(records, __LINE__);
        if (result_ == nullptr)
            error_ = 1;
    }
    if (error_ == 0 && records > 0) {
        // A damaged record index can name one frame for two records; such
        // a file has no order of its records.
        std::memcpy(result_, offsets_, static_cast<std::size_t>(records) * sizeof(int32_t));
        std::sort(result_, result_ + records);
        if (std::adjacent_find(result_, result_ + records) != result_ + records)
            error_ = 1;
    }
    if (error_ == 0) {
        while (heap_->count() > 0)
            result_[resultCount_++] = offsets_[heap_->pop()];
    }
    releaseWork();
    if (error_ != 0) {
        releaseResult();
        return -1;
    }
    return 0;
}
