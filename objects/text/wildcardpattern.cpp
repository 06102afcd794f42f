#include "objects/text/wildcardpattern.h"

#include "objects/strings/casetable.h"
#include "objects/strings/xstring.h"
#include "objects/text/searchchars.h"
#include "objects/text/wordmatcher.h"

#include <cctype>
#include <cstring>

namespace {

constexpr char kAnyRun = SearchChars::kAnyRun;
constexpr char kOneChar = SearchChars::kOneChar;

// The blank test of the general wildcard matcher (isBlank) over a counted
// text: white space only, bytes of 0x80 and above never blank.
bool blankRange(const char *text, int32_t length)
{
    for (int32_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80 || std::isspace(c) == 0)
            return false;
    }
    return true;
}

}  // namespace

WildcardPattern::WildcardPattern()
    : pattern_(""), fold_(CaseTable::map(CaseTable::kUpper)), length_(0), star_(0),
      restLength_(0), oneStar_(true), restBlank_(true)
{
}

void WildcardPattern::prepare(const char *pattern)
{
    pattern_ = pattern == nullptr ? "" : pattern;
    fold_ = CaseTable::map(CaseTable::kUpper);
    length_ = static_cast<int32_t>(std::strlen(pattern_));
    const char *star = std::strchr(pattern_, kAnyRun);
    star_ = star == nullptr ? length_ : static_cast<int32_t>(star - pattern_);
    restLength_ = star == nullptr ? 0 : length_ - star_ - 1;
    oneStar_ = star == nullptr || std::strchr(star + 1, kAnyRun) == nullptr;
    restBlank_ = star != nullptr && blankRange(star + 1, restLength_);
}

bool WildcardPattern::reference(const char *key, int32_t length) const
{
    char buffer[XString::kDefaultCapacity];
    std::memcpy(buffer, key, static_cast<size_t>(length));
    buffer[length] = '\0';
    return WordMatcher::wildcardMatches(buffer, pattern_);
}

bool WildcardPattern::matches(const char *key, int32_t length) const
{
    // The head before the first '*' is compared exactly, '?' taking any
    // one character.
    const int32_t s = star_;
    if (length < s)
        return false;
    for (int32_t i = 0; i < s; ++i)
        if (key[i] != pattern_[i] && pattern_[i] != kOneChar)
            return false;
    if (s == length_)
        return length == s;
    if (length == s)
        return length_ == s + 1;
    // A '*' of the key here is taken for the pattern's own by the
    // comparison this one stands for, which then goes on along both.
    if (key[s] == kAnyRun)
        return reference(key, length);
    if (length_ == s + 1)
        return true;
    return matchesTail(key + s, length - s);
}

// The rest of the key (not empty, not beginning with '*') against the
// pattern from its first '*', without regard to case. Behind a single '*'
// the rest of the pattern has a fixed length and can sit only at the end
// of the key. With several, each run of plain characters and '?' between
// them is placed at its leftmost fit after the one before (no placement
// can do better), the last at the end of the key unless a '*' follows it;
// a final run of two or more '*' needs a character left for it, as the
// general matcher has it.
bool WildcardPattern::matchesTail(const char *key, int32_t length) const
{
    const char *rest = pattern_ + star_ + 1;
    if (oneStar_) {
        if (length < restLength_)
            return false;
        const char *at = key + (length - restLength_);
        for (int32_t j = 0; j < restLength_; ++j)
            if (rest[j] != kOneChar &&
                fold_[static_cast<unsigned char>(at[j])] != fold_[static_cast<unsigned char>(rest[j])])
                return false;
        return blankRange(at, restLength_) == restBlank_;
    }
    if (std::memchr(key, kAnyRun, static_cast<size_t>(length)) != nullptr)
        return reference(key - star_, length + star_);

    int32_t pos = 0;
    const char *q = rest - 1;
    for (;;) {
        int32_t stars = 0;
        while (*q == kAnyRun) {
            ++q;
            ++stars;
        }
        if (*q == '\0') {
            if (stars >= 2 && pos >= length)
                return false;
            break;
        }
        int32_t run = 0;
        while (q[run] != '\0' && q[run] != kAnyRun)
            ++run;
        const bool last = q[run] == '\0';
        int32_t from = last ? length - run : pos;
        if (from < pos)
            return false;
        const int32_t to = last ? from : length - run;
        const unsigned char first = static_cast<unsigned char>(q[0]);
        const bool anyFirst = q[0] == kOneChar;
        bool placed = false;
        for (; from <= to; ++from) {
            if (!anyFirst && fold_[static_cast<unsigned char>(key[from])] != fold_[first])
                continue;
            int32_t j = 1;
            while (j < run && (q[j] == kOneChar ||
                               fold_[static_cast<unsigned char>(key[from + j])] ==
                                   fold_[static_cast<unsigned char>(q[j])]))
                ++j;
            if (j == run) {
                placed = true;
                break;
            }
        }
        if (!placed)
            return false;
        pos = from + run;
        q += run;
        if (last)
            break;
    }
    return !blankRange(key, length);
}
