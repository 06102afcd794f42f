/*
 * Keeps lower-case patterns in one memory block together with the table that points at them, and
 * tests names against them in the order added. Because the table lives in the block, emptying the
 * block loses it, and reset must allocate it anew before add can work. When the block cannot be
 * had, table_ stays null: add then refuses each pattern and matches finds nothing.
 */
#include "objects/setup/filtergroup.h"

#include "objects/strings/casetable.h"
#include "objects/strings/cstrings.h"
#include "objects/strings/dstring.h"
#include "objects/containers/stringset.h"

#include <cstring>
#include <string>

FilterGroup::FilterGroup(int32_t patterns, int32_t textSize)
    : table_(nullptr), count_(0), capacity_(patterns > 1 ? patterns : 2), textSize_(textSize > 0 ? textSize : 1)
{
    // Computed in 64 bits so that large arguments cannot overflow before the limit test. With the
    // defaults and 8-byte pointers this is 500 + 100 + 800 = 1400 bytes.
    const int64_t size = static_cast<int64_t>(textSize_) + 100 +
                         static_cast<int64_t>(sizeof(char *)) * capacity_;
    if (size <= 0x7FFFFFFF && allocate(static_cast<int32_t>(size), "objects/FILTERGROUP", __LINE__) == 0)
        reset();
}

void FilterGroup::reset()
{
    count_ = 0;
    table_ = nullptr;
    if (!isAllocated())
        return;
    MemBlock::reset();
    table_ = static_cast<char **>(alloc(static_cast<int32_t>(sizeof(char *)) * capacity_));
}

int FilterGroup::add(const char *pattern)
{
    // One slot stays unused: with a capacity of 100 the 99th pattern is taken and the 100th
    // refused.
    if (table_ == nullptr || isBlank(pattern) || count_ + 1 >= capacity_)
        return -1;
    char *copy = strdup(pattern);
    if (copy == nullptr)
        return -1;
    CaseTable::translate(copy, CaseTable::kLower);
    table_[count_++] = copy;
    return 0;
}

void FilterGroup::addSet(const StringSet &patterns)
{
    for (int32_t i = 0; i < patterns.count(); ++i)
        add(patterns.getString(i));
}

int32_t FilterGroup::addList(const char *text)
{
    static const char kSeparators[] = " \t\r\n,;";
    if (text == nullptr)
        return 0;
    int32_t added = 0;
    const char *next = text;
    // Room is tested once a piece, though a piece may add two patterns. "*.txt; readme" adds
    // "*.txt", "readme" and "readme.", giving 3. When the slots run out, later pieces are still
    // walked, but add refuses them and they are not counted.
    while (getFree() >= kListRoom) {
        next += std::strspn(next, kSeparators);
        const std::size_t length = std::strcspn(next, kSeparators);
        if (length == 0)
            break;
        std::string piece(next, length);
        next += length;
        if (add(piece.c_str()) == 0)
            ++added;
        if (piece.find('.') == std::string::npos) {
            piece += '.';
            if (add(piece.c_str()) == 0)
                ++added;
        }
    }
    return added;
}

bool FilterGroup::matches(const char *name) const
{
    for (int32_t i = 0; i < count_; ++i) {
        if (wildcardMatch(name, table_[i]))
            return true;
    }
    return false;
}

const char *FilterGroup::pattern(int32_t index) const
{
    return index >= 0 && index < count_ ? table_[index] : "";
}
