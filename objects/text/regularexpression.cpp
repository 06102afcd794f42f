/*
 * Turns a pattern into a compact byte program once and then runs that program against texts with a
 * backtracking matcher. The constructor walks the pattern left to right, appending one element at
 * a time and slipping a repetition code in front of the element it applies to. Searching tries the
 * program at each start position in turn, so the leftmost match wins, and a repetition takes as
 * much as it can before giving characters back. The status set during construction gates matching,
 * and nothing changes the program afterwards.
 */
#include "objects/text/regularexpression.h"

#include "objects/strings/cstrings.h"

#include "objects/memory/enginealloc.h"

#include <cstring>

namespace {

// Element codes. Every byte a pattern can put into the program as a plain
// literal lies below 0x80, so a code is never taken for a literal; literals
// of 0x80 and above (and NUL from an escape) travel behind kLiteral8.
constexpr uint8_t kEnd = 0;
constexpr uint8_t kAny = 0x80;
constexpr uint8_t kClass = 0x81;     // followed by a 256-bit map
constexpr uint8_t kBol = 0x82;
constexpr uint8_t kEol = 0x83;
constexpr uint8_t kStar = 0x84;      // before the element it repeats
constexpr uint8_t kPlus = 0x85;
constexpr uint8_t kOpt = 0x86;
constexpr uint8_t kLiteral8 = 0x87;  // followed by the literal byte

// 256 bits, one for each byte value.
constexpr int32_t kClassBytes = 32;

// The 128-byte limit counts a program as 7-bit patterns are counted: one
// byte an element, seventeen a class (a 128-bit map). Our classes keep all
// 256 bits and 8-bit literals take two bytes, so each element is stored in
// at most twice the bytes it counts for; the store is sized for that, and
// the limit stays where pattern writers expect it.
constexpr int32_t kCountedClassBytes = 17;
constexpr int32_t kStoreSize = 2 * RegularExpression::kProgramSize;
// A class stores 33 bytes, its code and the map, against 17 counted, which stays just under the
// factor of two.
static_assert(1 + kClassBytes <= 2 * kCountedClassBytes, "a stored class outgrows twice its count");

bool isPatternEnd(char c) { return c == '\0' || c == '\n'; }

// Reads the character at p, escapes resolved; p moves behind it.
// REQUIRES: *p is not a pattern end.
unsigned char readChar(const char *&p)
{
    // A backslash is the only character that makes this read more than one byte. Callers test for
    // operators before calling, so an escaped operator such as \* arrives here and comes back as a
    // literal.
    if (*p != '\\')
        return static_cast<unsigned char>(*p++);
    ++p;
    // The pattern end is left unread, so the caller's loop still sees it and stops.
    if (isPatternEnd(*p))
        return '\\';
    const char c = *p++;
    switch (c) {
    case 'b': case 'B': return 8;
    case 'e': case 'E': return 27;
    case 'f': case 'F': return 12;
    case 'n': case 'N': return 10;
    case 'r': case 'R': return 13;
    case 's': case 'S': return ' ';
    case 't': case 'T': return 9;
    case 'x': case 'X': {
        // No digits give 0, and three digits keep the low byte: \x1FF is 511, stored as 255.
        int value = 0;
        for (int i = 0; i < 3 && hexDigitValue(*p) >= 0; ++i)
            value = value * 16 + hexDigitValue(*p++);
        return static_cast<unsigned char>(value & 0xFF);
    }
    case '^': {
        const char letter = *p;
        // Either case gives the same control code: \^a and \^A both become 65 - 64 = 1. Without a
        // letter the result is a plain '^', and the following character stays unread.
        if ((letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z')) {
            ++p;
            const int upper = (letter >= 'a') ? letter - 'a' + 'A' : letter;
            return static_cast<unsigned char>(upper - 64);
        }
        return '^';
    }
    default:
        break;
    }
    // Up to two more octal digits follow the first, so \101 is 65 and \777 wraps to 255. The
    // digits 8 and 9 fall through and stand for themselves.
    if (c >= '0' && c <= '7') {
        int value = c - '0';
        for (int i = 0; i < 2 && *p >= '0' && *p <= '7'; ++i)
            value = value * 8 + (*p++ - '0');
        return static_cast<unsigned char>(value & 0xFF);
    }
    return static_cast<unsigned char>(c);
}

// matchOne reads the map with the same layout: 'a' is 97, so it is bit 1 of byte 12.
void setBit(uint8_t *map, unsigned c) { map[c / 8] = static_cast<uint8_t>(map[c / 8] | (1u << (c % 8))); }

}  // namespace

RegularExpression::RegularExpression(const char *pattern)
    : program_(static_cast<uint8_t *>(engineAlloc(kStoreSize, "objects/REGULAREXPRESSION", __LINE__))),
      status_(kCompiled)
{
    if (program_ == nullptr) {
        status_ = kNoProgram;
        return;
    }
    // Class maps rely on this: compiling only sets bits, so a map must start out clear.
    std::memset(program_, 0, kStoreSize);
    const char *p = pattern != nullptr ? pattern : "";
    if (isPatternEnd(*p) || *p == '*' || *p == '+' || *p == '?') {
        status_ = kEmptyPattern;
        return;
    }
    int32_t used = 0;          // program bytes before the terminator
    int32_t counted = 0;       // the same, as the size limit counts them
    int32_t previous = -1;     // start of the last element, -1 before the first
    // The cleared program starts with kEnd, which by itself would match empty text; the status is
    // what keeps match() from running it.
    auto fail = [this]() {
        std::memset(program_, 0, kStoreSize);
        status_ = kBadPattern;
    };
    // Room for an element counted as n bytes, and the terminator; taking
    // it counts the element.
    auto room = [&counted](int32_t n) {
        // The extra one reserves the terminator, so 127 literals fit and 128 do not; seven classes
        // count 119 and an eighth is refused.
        if (counted + n + 1 > kProgramSize)
            return false;
        counted += n;
        return true;
    };

    const char *const first = p;
    while (!isPatternEnd(*p)) {
        const char c = *p;
        if (c == '*' || c == '+' || c == '?') {
            if (previous < 0) { fail(); return; }
            // After a repetition has been inserted, previous points at its code, so a second one
            // in a row, as in "a**", is caught here. High literals cannot be mistaken for codes
            // because their element starts with kLiteral8.
            const uint8_t code = program_[previous];
            if (code == kBol || code == kEol || code == kStar || code == kPlus || code == kOpt) {
                fail();
                return;
            }
            if (!room(1)) { fail(); return; }
            // The whole last element moves up one byte to make room for the code in front of it.
            // For "ab*" the program a, b becomes a, kStar, b; a class moves with its map.
            std::memmove(program_ + previous + 1, program_ + previous, static_cast<size_t>(used - previous));
            program_[previous] = c == '*' ? kStar : c == '+' ? kPlus : kOpt;
            ++used;
            ++p;
            continue;
        }
        // Anywhere but at the end '$' falls through to the literal case, so "a$*" repeats a dollar
        // sign.
        if (c == '$' && isPatternEnd(p[1])) {
            if (!room(1)) { fail(); return; }
            previous = used;
            program_[used++] = kEol;
            ++p;
            continue;
        }
        if (c == '.') {
            if (!room(1)) { fail(); return; }
            previous = used;
            program_[used++] = kAny;
            ++p;
            continue;
        }
        if (c == '[') {
            if (!room(kCountedClassBytes)) { fail(); return; }
            previous = used;
            program_[used] = kClass;
            uint8_t *map = program_ + used + 1;
            used += 1 + kClassBytes;
            ++p;
            bool negated = false;
            if (*p == '^') {
                negated = true;
                ++p;
            }
            // Taken before the loop so that a leading '-' is a member and cannot start a range.
            if (*p == '-') {
                setBit(map, '-');
                ++p;
            }
            // A ']' right after the opening ends the class, leaving it empty unless a '-' came
            // first. A class that is never closed runs to the pattern end and is accepted.
            while (!isPatternEnd(*p) && *p != ']') {
                const unsigned low = readChar(p);
                // A '-' just before ']' or the pattern end does not form a range; the next round
                // reads it as an ordinary member. Bounds given in reverse are swapped, so "z-a"
                // equals "a-z".
                if (*p == '-' && !isPatternEnd(p[1]) && p[1] != ']') {
                    ++p;
                    const unsigned high = readChar(p);
                    const unsigned from = low < high ? low : high;
                    const unsigned to = low < high ? high : low;
                    for (unsigned v = from; v <= to; ++v)
                        setBit(map, v);
                } else {
                    setBit(map, low);
                }
            }
            if (*p == ']')
                ++p;
            // Inversion has to wait until every member is in the map. It also sets the bit for
            // NUL, which matchOne refuses on its own.
            if (negated) {
                for (int32_t i = 0; i < kClassBytes; ++i)
                    map[i] = static_cast<uint8_t>(~map[i]);
            }
            continue;
        }
        if (c == '^' && p == first) {
            if (!room(1)) { fail(); return; }
            previous = used;
            program_[used++] = kBol;
            ++p;
            continue;
        }
        const unsigned char literal = readChar(p);
        // Counted as one byte though it stores two, which the doubled store allows for.
        if (literal >= 0x80 || literal == 0) {
            if (!room(1)) { fail(); return; }
            previous = used;
            program_[used++] = kLiteral8;
            program_[used++] = literal;
        } else {
            if (!room(1)) { fail(); return; }
            previous = used;
            program_[used++] = literal;
        }
    }
    program_[used] = kEnd;
}

// Each copy owns its own program, because the destructor frees it. The status is copied too,
// unless there is no program to go with it.
RegularExpression::RegularExpression(const RegularExpression &other)
    : program_(static_cast<uint8_t *>(engineAlloc(kStoreSize, "objects/REGULAREXPRESSION", __LINE__))),
      status_(other.status_)
{
    if (program_ == nullptr) {
        status_ = kNoProgram;
        return;
    }
    if (other.program_ != nullptr)
        std::memcpy(program_, other.program_, kStoreSize);
    else {
        std::memset(program_, 0, kStoreSize);
        status_ = kNoProgram;
    }
}

RegularExpression::~RegularExpression() { engineFree(program_); }

// From a repetition code this steps over the code alone, not the element behind it.
int32_t RegularExpression::elementSize(int32_t pc) const
{
    switch (program_[pc]) {
    case kClass: return 1 + kClassBytes;
    case kLiteral8: return 2;
    default: return 1;
    }
}

bool RegularExpression::matchOne(int32_t pc, unsigned char c) const
{
    // NUL never matches, not even a negated class. This lets matchHere look at the text's
    // terminator without running past it.
    if (c == '\0')
        return false;
    const uint8_t code = program_[pc];
    switch (code) {
    case kAny: return c != '\n';
    case kClass: return (program_[pc + 1 + c / 8] & (1u << (c % 8))) != 0;
    case kLiteral8: return program_[pc + 1] == c;
    // The range test keeps a text byte of 0x80 or more from equalling an operator code; byte 0x83,
    // for instance, has the value of kEol.
    default: return code < 0x80 && code == c;
    }
}

// The end of a match of the program from pc at pos, or -1.
int32_t RegularExpression::matchHere(const char *text, int32_t textLength, int32_t pc, int32_t pos) const
{
    // Plain elements advance in this loop; only a repetition recurses, so the depth grows with the
    // repetitions in the program and not with the text.
    for (;;) {
        const uint8_t code = program_[pc];
        if (code == kEnd)
            return pos;
        if (code == kBol) {
            // Tests the start of the text, not the start position of the search, so an anchored
            // pattern cannot match when the search begins later.
            if (pos != 0) return -1;
            ++pc;
            continue;
        }
        if (code == kEol) {
            // The line feed is tested but not consumed, so it is not part of the match length.
            if (pos != textLength && text[pos] != '\n') return -1;
            ++pc;
            continue;
        }
        if (code == kStar || code == kPlus || code == kOpt) {
            const int32_t element = pc + 1;
            const int32_t next = element + elementSize(element);
            // For kOpt this may be 1 at the text's end; the terminator read there is refused by
            // matchOne.
            const int32_t most = code == kOpt ? 1 : textLength - pos;
            int32_t n = 0;
            while (n < most && matchOne(element, static_cast<unsigned char>(text[pos + n])))
                ++n;
            const int32_t least = code == kPlus ? 1 : 0;
            // Longest run first, then one less each time. For "a*ab" on "aaab" the run is 3, which
            // leaves no 'a' for the next element; with 2 the rest fits and the match ends at 4. A
            // kPlus with no run skips the loop and fails.
            for (int32_t k = n; k >= least; --k) {
                const int32_t end = matchHere(text, textLength, next, pos + k);
                if (end >= 0)
                    return end;
            }
            return -1;
        }
        if (pos >= textLength || !matchOne(pc, static_cast<unsigned char>(text[pos])))
            return -1;
        ++pos;
        pc += elementSize(pc);
    }
}

int32_t RegularExpression::match(const char *text, int32_t &length, int32_t start) const
{
    length = 0;
    if (status_ != kCompiled || program_ == nullptr || text == nullptr || start < 0)
        return -1;
    const size_t fullLength = std::strlen(text);
    if (fullLength > 0x7FFFFFFF)
        return -1;
    const int32_t textLength = static_cast<int32_t>(fullLength);
    if (start > textLength)
        return -1;
    // The end position is tried as well, so "$" on "ab" gives offset 2 with length 0.
    for (int32_t pos = start; pos <= textLength; ++pos) {
        const int32_t end = matchHere(text, textLength, 0, pos);
        if (end >= 0) {
            length = end - pos;
            return pos;
        }
        // A leading anchor can only hold at position 0, so later positions are not worth trying.
        if (program_[0] == kBol)
            break;
    }
    return -1;
}

// The pattern is compiled anew on each call; a caller that repeats a pattern can keep a
// RegularExpression instead.
int32_t regexFind(const char *text, const char *pattern, int32_t &length, int32_t start)
{
    const RegularExpression expression(pattern);
    return expression.match(text, length, start);
}

const char *regexSearch(const char *text, const char *pattern)
{
    int32_t length = 0;
    const int32_t offset = regexFind(text, pattern, length, 0);
    return offset < 0 ? nullptr : text + offset;
}
