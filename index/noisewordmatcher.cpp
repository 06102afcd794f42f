#include "index/noisewordmatcher.h"

#include "objects/strings/casetable.h"
#include "platform/byteorder.h"

#include <cstring>

namespace {

constexpr uint8_t kEndOfWord = 0;
constexpr uint8_t kAnyChar = '?';
constexpr uint8_t kAnyRest = '*';
constexpr char kWordEnd = 4;  // the field separator, a number's decimal point

bool hasWildcard(const char *text)
{
    return std::strchr(text, kAnyChar) != nullptr || std::strchr(text, kAnyRest) != nullptr;
}

}  // namespace

NoiseWordMatcher::NoiseWordMatcher() : MemAllocator(kBlockSize), pages_(16, 16)
{
    std::memset(roots_, 0, sizeof roots_);
}

uint8_t *NoiseWordMatcher::at(Ref ref) const
{
    if (ref == 0)
        return nullptr;
    const int32_t page = static_cast<int32_t>(ref / kBlockSize) - 1;
    return pages_[page] + ref % kBlockSize;
}

NoiseWordMatcher::Ref NoiseWordMatcher::allocate(int32_t n)
{
    if (n < 1 || n > kBlockSize)
        return 0;
    if (pageUsed_ + n > kBlockSize) {
        // References hold the block number above the offset: 2^23 blocks.
        if (pages_.count() >= (1 << 23) - 1)
            return 0;
        uint8_t *block = static_cast<uint8_t *>(MemAllocator::alloc(kBlockSize));
        if (block == nullptr || pages_.add(block) < 0)
            return 0;
        pageUsed_ = 0;
    }
    const Ref ref = static_cast<Ref>(pages_.count()) * kBlockSize + static_cast<Ref>(pageUsed_);
    pageUsed_ += n;
    return ref;
}

NoiseWordMatcher::Ref NoiseWordMatcher::newNode(uint8_t c)
{
    const Ref ref = allocate(kNodeSize);
    if (ref == 0)
        return 0;
    uint8_t *p = at(ref);
    p[0] = c;
    putU32(p + 1, p + kNodeSize, 0);
    putU32(p + 5, p + kNodeSize, 0);
    ++nodeCount_;
    return ref;
}

NoiseWordMatcher::Ref NoiseWordMatcher::following(Ref node) const
{
    const uint8_t *p = at(node);
    return getU32(p + 1, p + kNodeSize);
}

NoiseWordMatcher::Ref NoiseWordMatcher::alternative(Ref node) const
{
    const uint8_t *p = at(node);
    return getU32(p + 5, p + kNodeSize);
}

void NoiseWordMatcher::setFollowing(Ref node, Ref to)
{
    uint8_t *p = at(node);
    putU32(p + 1, p + kNodeSize, to);
}

void NoiseWordMatcher::setAlternative(Ref node, Ref to)
{
    uint8_t *p = at(node);
    putU32(p + 5, p + kNodeSize, to);
}

const char *NoiseWordMatcher::patternRest(Ref starNode) const
{
    return reinterpret_cast<const char *>(at(following(starNode)));
}

NoiseWordMatcher::Ref NoiseWordMatcher::buildChain(const char *text)
{
    Ref first = 0;
    Ref previous = 0;
    for (const char *s = text;; ++s) {
        const uint8_t c = static_cast<uint8_t>(*s);
        const Ref node = newNode(c);
        if (node == 0)
            return 0;
        if (previous == 0)
            first = node;
        else
            setFollowing(previous, node);
        if (c == kAnyRest) {
            const int32_t size = static_cast<int32_t>(std::strlen(s)) + 1;
            const Ref rest = allocate(size);
            if (rest == 0)
                return 0;
            std::memcpy(at(rest), s, static_cast<size_t>(size));
            setFollowing(node, rest);
            return first;
        }
        if (c == kEndOfWord)
            return first;
        previous = node;
    }
}

bool NoiseWordMatcher::insert(const char *pattern)
{
    if (pattern == nullptr || pattern[0] == '\0' ||
        std::strlen(pattern) > static_cast<size_t>(kMaxEntryLength))
        return true;
    // A plain word that is noise already adds nothing. A pattern is never
    // judged so: its '?' and '*' would be taken as letters of a word, and
    // a pattern such as "ab*" would be hidden by "a??".
    if (!hasWildcard(pattern + 1) && match(pattern))
        return true;

    Ref &root = roots_[static_cast<uint8_t>(pattern[0])];
    const char *s = pattern + 1;
    if (root == 0) {
        const Ref chain = buildChain(s);
        if (chain == 0)
            return false;
        root = chain;
        return true;
    }
    // Insertion follows the texts exactly: a '?' node is the character '?'
    // here, not a wildcard, or an entry would be filed under another one's
    // path and match words neither of them names.
    Ref level = root;
    for (;;) {
        Ref last = 0;
        Ref next = 0;
        for (Ref node = level; node != 0; last = node, node = alternative(node)) {
            const uint8_t c = nodeChar(node);
            if (*s == '\0') {
                if (c == kEndOfWord)
                    return true;
            } else if (*s == static_cast<char>(kAnyRest)) {
                if (c == kAnyRest && std::strcmp(patternRest(node), s) == 0)
                    return true;
            } else if (c == static_cast<uint8_t>(*s)) {
                next = following(node);
                break;
            }
        }
        if (next == 0) {
            const Ref chain = buildChain(s);
            if (chain == 0)
                return false;
            setAlternative(last, chain);
            return true;
        }
        level = next;
        ++s;
    }
}

bool NoiseWordMatcher::starRestMatches(const char *pattern, const char *s, int32_t n)
{
    // Not wildcardMatch: that is the rule of file names, under which a blank
    // name matches no pattern and a '*' in the name is taken for the
    // pattern's '*'. Here the rest is any text of n bytes. Backtracking only
    // to the latest '*' is enough for '*' and '?', so this is at most n x
    // pattern steps.
    const char *star = nullptr;
    int32_t starAt = 0;
    int32_t i = 0;
    while (i < n) {
        const char p = *pattern;
        if (p == static_cast<char>(kAnyRest)) {
            star = pattern++;
            starAt = i;
        } else if (p != '\0' &&
                   (p == static_cast<char>(kAnyChar) || CaseTable::upper(p) == CaseTable::upper(s[i]))) {
            ++pattern;
            ++i;
        } else if (star != nullptr) {
            pattern = star + 1;
            i = ++starAt;
        } else {
            return false;
        }
    }
    while (*pattern == static_cast<char>(kAnyRest))
        ++pattern;
    return *pattern == '\0';
}

bool NoiseWordMatcher::matchLevel(Ref node, const char *s, int32_t n) const
{
    // Depth-first: a word may follow a '?' node or a literal node at one
    // depth, and only one of the two paths may lead to its entry. Each call
    // goes one level deeper, and chains are at most kMaxEntryLength long.
    for (; node != 0; node = alternative(node)) {
        const uint8_t c = nodeChar(node);
        if (c == kAnyRest) {
            if (starRestMatches(patternRest(node), s, n))
                return true;
        } else if (n == 0) {
            if (c == kEndOfWord)
                return true;
        } else if (c != kEndOfWord && (c == kAnyChar || c == static_cast<uint8_t>(s[0]))) {
            if (matchLevel(following(node), s + 1, n - 1))
                return true;
        }
    }
    return false;
}

bool NoiseWordMatcher::match(const char *word) const
{
    if (word == nullptr || word[0] == '\0' || word[0] == kWordEnd)
        return false;
    const Ref root = roots_[static_cast<uint8_t>(word[0])];
    if (root == 0)
        return false;
    const char *s = word + 1;
    int32_t n = 0;
    while (s[n] != '\0' && s[n] != kWordEnd && n < INT32_MAX - 1)
        ++n;
    return matchLevel(root, s, n);
}

void NoiseWordMatcher::clear()
{
    release();
    init();
}

void NoiseWordMatcher::release()
{
    std::memset(roots_, 0, sizeof roots_);
    freeAll();
    pages_.clear();
    pageUsed_ = kBlockSize;
    nodeCount_ = 0;
}
