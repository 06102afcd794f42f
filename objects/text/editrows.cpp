#include "objects/text/editrows.h"

#include "objects/memory/enginealloc.h"
#include "objects/text/searchchars.h"

#include <cstring>

namespace {

const char kModule[] = "objects/EDITROWS";

// Rows larger than this are not worth keeping: the matcher compares such
// words one at a time instead.
constexpr size_t kMostCells = size_t{1} << 20;

}  // namespace

EditRows::EditRows()
    : pattern_(nullptr), word_(nullptr), rows_(nullptr), patternLength_(0), width_(1), limit_(0),
      maxDepth_(0), valid_(0), lastDead_(false), deadLength_(0), charCount_(0), chars_{}
{
}

EditRows::~EditRows() { clear(); }

void EditRows::clear()
{
    engineFree(pattern_);
    engineFree(word_);
    engineFree(rows_);
    pattern_ = word_ = nullptr;
    rows_ = nullptr;
    valid_ = 0;
    lastDead_ = false;
    deadLength_ = 0;
}

// Under the comparison's rules equal characters (or '?') are passed over
// without a choice; for plain edit costs that never loses (the distance of
// two texts changes by at most one when one character is added to either),
// so the table is the ordinary edit-distance table with '?' matching any
// character. Cells are capped at limit + 1: beyond it only "too far" counts.
bool EditRows::prepare(const char *pattern, int32_t limit)
{
    clear();
    if (pattern == nullptr || limit < 0 || std::strchr(pattern, SearchChars::kAnyRun) != nullptr)
        return false;
    const size_t length = std::strlen(pattern);
    // At a depth past the pattern's length plus the limit every cell is
    // over the limit.
    const size_t depth = length + static_cast<size_t>(limit) + 1;
    if (length >= 0x7FFF || static_cast<size_t>(limit) >= 0x7FFF ||
        (depth + 2) * (length + 1) > kMostCells)
        return false;
    patternLength_ = static_cast<int32_t>(length);
    width_ = patternLength_ + 1;
    limit_ = limit;
    maxDepth_ = static_cast<int32_t>(depth);
    pattern_ = static_cast<char *>(engineAlloc(length + 1, kModule, __LINE__));
    word_ = static_cast<char *>(engineAlloc(depth + 1, kModule, __LINE__));
    // One row more than the depths: the trial row of nextCandidate.
    rows_ = static_cast<uint16_t *>(engineAlloc((depth + 2) * (length + 1) * sizeof(uint16_t), kModule, __LINE__));
    if (pattern_ == nullptr || word_ == nullptr || rows_ == nullptr) {
        clear();
        return false;
    }
    std::memcpy(pattern_, pattern, length + 1);
    bool seen[256] = {};
    for (size_t i = 0; i < length; ++i)
        seen[static_cast<unsigned char>(pattern[i])] = true;
    seen[static_cast<unsigned char>(SearchChars::kOneChar)] = false;
    charCount_ = 0;
    for (int32_t c = 1; c < 256; ++c)
        if (seen[c])
            chars_[charCount_++] = static_cast<unsigned char>(c);
    const uint16_t cap = static_cast<uint16_t>(limit_ + 1);
    uint16_t *first = row(0);
    for (int32_t j = 0; j <= patternLength_; ++j)
        first[j] = static_cast<uint16_t>(j < cap ? j : cap);
    valid_ = 0;
    lastDead_ = false;
    return true;
}

uint16_t EditRows::fillRow(const uint16_t *prev, uint16_t *cur, int32_t depth, char c, bool other) const
{
    const uint16_t cap = static_cast<uint16_t>(limit_ + 1);
    uint16_t left = static_cast<uint16_t>(depth < cap ? depth : cap);
    cur[0] = left;
    uint16_t least = left;
    for (int32_t j = 1; j <= patternLength_; ++j) {
        const char p = pattern_[j - 1];
        const bool same = p == SearchChars::kOneChar || (!other && p == c);
        uint16_t v = static_cast<uint16_t>(prev[j - 1] + (same ? 0 : 1));
        const uint16_t up = static_cast<uint16_t>(prev[j] + 1);
        if (up < v)
            v = up;
        const uint16_t side = static_cast<uint16_t>(left + 1);
        if (side < v)
            v = side;
        if (v > cap)
            v = cap;
        cur[j] = v;
        left = v;
        if (v < least)
            least = v;
    }
    return least;
}

bool EditRows::within(const char *word, int32_t length)
{
    deadLength_ = 0;
    int32_t shared = 0;
    const int32_t most = length < valid_ ? length : valid_;
    while (shared < most && word[shared] == word_[shared])
        ++shared;
    if (lastDead_ && shared == valid_) {
        deadLength_ = valid_;
        return false;
    }
    if (shared < valid_) {
        valid_ = shared;
        lastDead_ = false;
    }
    while (valid_ < length) {
        if (valid_ == maxDepth_) {   // cannot happen: that row is over the limit
            deadLength_ = 0;
            return false;
        }
        const char c = word[valid_];
        word_[valid_] = c;
        ++valid_;
        if (fillRow(row(valid_ - 1), row(valid_), valid_, c, false) > limit_) {
            lastDead_ = true;
            deadLength_ = valid_;
            return false;
        }
    }
    return row(length)[patternLength_] <= limit_;
}

// A character that is not in the pattern (other than '?') matches no
// column but the '?' ones, so all such characters give one row, never
// below the row of a character of the pattern. When that row is over the
// limit, only the pattern's own characters can go on.
int32_t EditRows::nextCandidate(char *out) const
{
    if (!lastDead_ || deadLength_ == 0)
        return 0;
    uint16_t *scratch = rows_ + static_cast<size_t>(maxDepth_ + 1) * width_;
    for (int32_t e = valid_ - 1; e >= 0; --e) {
        const unsigned char c = static_cast<unsigned char>(word_[e]);
        const uint16_t *prev = rows_ + static_cast<size_t>(e) * width_;
        int32_t next = -1;
        if (c < 0xFF && fillRow(prev, scratch, e + 1, 0, true) <= limit_) {
            next = c + 1;
        } else {
            for (int32_t i = 0; i < charCount_; ++i) {
                const unsigned char x = chars_[i];
                if (x > c && fillRow(prev, scratch, e + 1, static_cast<char>(x), false) <= limit_) {
                    next = x;
                    break;
                }
            }
        }
        if (next >= 0) {
            std::memcpy(out, word_, static_cast<size_t>(e));
            out[e] = static_cast<char>(next);
            return e + 1;
        }
    }
    return 0;
}
