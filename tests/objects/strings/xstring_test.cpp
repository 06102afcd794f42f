/*
 * Pins down the behaviour of a string with a bounded buffer, from construction through numbers,
 * searching and editing to comparison and line streams. Many tests hold a table of small lambdas
 * or inputs, run each row on a fresh string and compare the outcome through text(), often followed
 * by expectSound() for the buffer rules. Ordinary writing cuts at the capacity, while reserve()
 * and readAll() can enlarge the buffer. The thousands separator is shared by the whole process, so
 * a test that changes it holds a SeparatorGuard.
 */
#include "objects/strings/xstring.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Restores the process-wide separator whatever a test does to it.
class SeparatorGuard {
public:
    // The separator is taken at construction, so the guard has to be created before the test
    // changes it.
    SeparatorGuard() : saved_(XString::thousandsSeparator()) {}
    ~SeparatorGuard() { XString::setThousandsSeparator(saved_); }

private:
    char saved_;
};

// Built from length() and not from the terminator, so a stored length that disagrees with the
// bytes shows up in the comparisons.
std::string text(const XString &s) { return std::string(s.c_str(), static_cast<size_t>(s.length())); }

// Checks the invariants every operation must keep.
void expectSound(const XString &s)
{
    // These two are ASSERTs because a wrong length would make the reads below leave the buffer.
    // They end just this helper; the calling test goes on.
    ASSERT_GE(s.length(), 0);
    ASSERT_LE(s.length(), s.capacity() - 1);
    EXPECT_EQ(s.c_str()[s.length()], '\0');
    // The last byte of the buffer stays zero even when the text is much shorter.
    EXPECT_EQ(s.c_str()[s.capacity() - 1], '\0');
}

}  // namespace

// ---------------------------------------------------------- construction ---

TEST(XStringConstruction, CapacitiesAndOwnership)
{
    XString plain;
    EXPECT_EQ(plain.capacity(), 512);
    EXPECT_EQ(plain.length(), 0);
    EXPECT_EQ(plain.radix(), 10);
    EXPECT_FALSE(plain.thousands());

    // A capacity of 0 selects the default of 512, while a positive one is taken as given.
    EXPECT_EQ(XString(0).capacity(), 512);
    EXPECT_EQ(XString(8).capacity(), 8);

    const std::string long700(700, 'q');
    // Text longer than the default sizes the buffer to fit: 700 characters plus the terminator.
    XString big(long700.c_str());
    EXPECT_EQ(big.capacity(), 701);
    EXPECT_EQ(text(big), long700);

    // The cast selects the C-string constructor, which treats null as an empty text.
    XString fromNull(static_cast<const char *>(nullptr));
    EXPECT_EQ(fromNull.capacity(), 512);
    EXPECT_EQ(fromNull.length(), 0);

    XString copy(big);
    EXPECT_EQ(copy.capacity(), 701);
    EXPECT_EQ(text(copy), long700);
    // Different addresses show that the copy has a buffer of its own.
    EXPECT_NE(copy.c_str(), big.c_str());
}

TEST(XStringConstruction, CallersBufferIsUsedAndEmptied)
{
    char buffer[16];
    // Filling with 'x' first makes the constructor's own write of the terminator visible.
    std::memset(buffer, 'x', sizeof buffer);
    {
        XString s(buffer, static_cast<int32_t>(sizeof buffer));
        EXPECT_EQ(buffer[0], '\0');
        EXPECT_EQ(s.capacity(), 16);
        // 21 characters are offered and 15 are kept, since one of the 16 bytes holds the
        // terminator.
        s << "hello world, everyone";
        EXPECT_EQ(std::string(buffer), "hello world, ev");
        expectSound(s);
    }
    // Not freed by the destructor: the buffer is still ours to use.
    EXPECT_EQ(std::string(buffer), "hello world, ev");

    unsigned char bytes[4] = {'a', 'b', 'c', 'd'};
    XString u(bytes, 4);
    EXPECT_EQ(bytes[0], 0);
    u << "xyz!";
    EXPECT_EQ(text(u), "xyz");

    // A size of 0 leaves no room even for a terminator, so the string does not use the caller's
    // buffer and takes the default capacity.
    XString zero(buffer, 0);
    EXPECT_EQ(zero.capacity(), 512);
}

TEST(XStringConstruction, ReserveGrowsAndKeepsText)
{
    char buffer[8];
    XString s(buffer, 8);
    s << "abcdef";
    EXPECT_EQ(s.reserve(4), 0);     // below the capacity: nothing
    EXPECT_EQ(s.capacity(), 8);
    EXPECT_EQ(s.reserve(100), 0);
    // The new capacity is exactly the number asked for, terminator included.
    EXPECT_EQ(s.capacity(), 100);
    EXPECT_EQ(text(s), "abcdef");
    EXPECT_NE(s.c_str(), buffer);   // now an owned buffer
    // Appending does not grow the buffer after reserve() either: 6 characters are there, 93 of the
    // 200 still fit, and 99 is the limit.
    s << std::string(200, 'z').c_str();
    EXPECT_EQ(s.length(), 99);
    expectSound(s);
}

TEST(XStringConstruction, ReadAllGrowsToTheWholeStream)
{
    std::string content;
    // The repeating alphabet makes a lost, doubled or swapped block of the stream visible.
    for (int i = 0; i < 3000; ++i)
        content += static_cast<char>('a' + i % 26);
    std::istringstream in(content);
    // The capacity of 4 forces growth, and the "<>" already in place shows that readAll() appends
    // and does not replace.
    XString s(4);
    s << "<>";
    EXPECT_EQ(s.readAll(in), 0);
    EXPECT_EQ(text(s), "<>" + content);
    expectSound(s);

    std::istringstream empty("");
    XString e;
    EXPECT_EQ(e.readAll(empty), 0);
    EXPECT_EQ(e.length(), 0);
}

TEST(XStringConstruction, ReadAllStopsAt16MiB)
{
    // The text alone fills 16 MiB, so with its terminator it needs one byte more than the largest
    // capacity readAll() allows.
    const std::string content(16 * 1024 * 1024, 'm');
    std::istringstream in(content);
    XString s;
    EXPECT_EQ(s.readAll(in), -1);
    // What was read so far stays, and the string is still sound.
    EXPECT_GT(s.length(), 8 * 1024 * 1024);
    EXPECT_LE(s.capacity(), 16 * 1024 * 1024);
    expectSound(s);
}

// -------------------------------------------------------- capacity rule ---

// Every assign, append, insert and fill form cuts at capacity - 1.
TEST(XStringCapacity, EveryFormCutsAtCapacityMinusOne)
{
    const std::string long600(600, 'a');
    struct Case {
        const char *name;
        std::function<void(XString &)> apply;
        // Seven in each row, because the strings below have a capacity of 8.
        int32_t expectedLength;
    };
    const std::vector<Case> cases = {
        {"operator= C string", [&](XString &s) { s = long600.c_str(); }, 7},
        {"operator= XString", [&](XString &s) { s = XString(long600.c_str()); }, 7},
        {"assign", [&](XString &s) { s.assign(XString(long600.c_str())); }, 7},
        {"operator<< C string", [&](XString &s) { s << "ab" << long600.c_str(); }, 7},
        {"addString", [&](XString &s) { s.addString(long600.c_str()); }, 7},
        {"operator<< XString", [&](XString &s) { s << XString(long600.c_str()); }, 7},
        {"operator<< char", [&](XString &s) { for (int i = 0; i < 20; ++i) s << 'c'; }, 7},
        {"addChar", [&](XString &s) { for (int i = 0; i < 20; ++i) s.addChar('c'); }, 7},
        {"append bytes", [&](XString &s) { s.append(long600.data(), 600); }, 7},
        {"appendFill", [&](XString &s) { s.appendFill('f', 600); }, 7},
        {"fill", [&](XString &s) { s << "ab"; s.fill('f'); }, 7},
        {"padTo", [&](XString &s) { s.padTo(600, '.'); }, 7},
        {"number", [&](XString &s) { s << "12345" << 678901; }, 7},
        {"grouped number", [&](XString &s) { s.setThousands(true); s << 1234567; }, 7},
        {"insert middle", [&](XString &s) { s = "abcd"; s.insert("XYZW", 2); }, 7},
        {"insert at end", [&](XString &s) { s = "abcd"; s.insert("XYZW", 10); }, 7},
        {"insert char full", [&](XString &s) { s = "abcdefg"; s.insert('X', 0); }, 7},
        {"appendf", [&](XString &s) { s.appendf("%s-%d", "abcdef", 42); }, 7},
        {"hexDump", [&](XString &s) { s.appendHexDump("abcdef", 6); }, 7},
        {"replaceAll grows", [&](XString &s) { s = "a.b.c"; s.replaceAll(".", "--"); }, 7},
    };
    for (const Case &c : cases) {
        XString s(8);
        c.apply(s);
        EXPECT_EQ(s.length(), c.expectedLength) << c.name << ": '" << text(s) << "'";
        expectSound(s);
    }
}

TEST(XStringCapacity, CutValuesKeepTheirStart)
{
    struct Case {
        std::function<void(XString &)> apply;
        const char *expected;
    };
    // Numbers are cut like text, so "12345" takes just "67" of 678901. An insertion gives up its
    // own end and not the tail: "abcd" has room for 3 more characters, so "XYZ" goes in and "cd"
    // stays. A full string refuses the insertion, and the last row grows to exactly 7 characters
    // without a cut.
    const std::vector<Case> cases = {
        {[](XString &s) { s << "12345" << 678901; }, "1234567"},
        {[](XString &s) { s.setThousands(true); s << 1234567; }, "1,234,5"},
        {[](XString &s) { s = "abcd"; s.insert("XYZW", 2); }, "abXYZcd"},   // tail stays whole
        {[](XString &s) { s = "abcdefg"; s.insert('X', 0); }, "abcdefg"},
        {[](XString &s) { s = "a.b.c"; s.replaceAll(".", "--"); }, "a--b--c"},
    };
    for (const Case &c : cases) {
        XString s(8);
        c.apply(s);
        EXPECT_EQ(text(s), c.expected);
    }
}

TEST(XStringCapacity, DefaultStringTakes511OfSixHundred)
{
    XString s;
    s << std::string(600, 'x').c_str();
    EXPECT_EQ(s.length(), 511);
    expectSound(s);
}

TEST(XStringCapacity, TinyStringsStaySound)
{
    // A capacity of 1 holds nothing but the terminator, so each of these writes has to come out as
    // nothing.
    XString one(1);
    one << "abc" << 'x' << 12345;
    one.fill('z');
    one.insert("q", 0);
    one.addDoubleNull();
    EXPECT_EQ(one.length(), 0);
    expectSound(one);
}

TEST(XStringCapacity, FillWithNulLeavesTheStringEmpty)
{
    XString s(8);
    // The zero bytes written here must not count as text, or the length would be 7.
    s.fill('\0');
    EXPECT_EQ(s.length(), 0);
    s << "abc";
    s.padTo(5, '-');
    EXPECT_EQ(text(s), "abc--");
    // A width below the current length changes nothing; padTo() does not shorten.
    s.padTo(3, '-');
    EXPECT_EQ(text(s), "abc--");
}

TEST(XStringCapacity, AddDoubleNull)
{
    // The terminator sits at index 3 and the second zero at index 4, outside the length.
    XString s(6);
    s << "abc";
    s.addDoubleNull();
    EXPECT_EQ(text(s), "abc");
    EXPECT_EQ(s.c_str()[4], '\0');

    // Two zeros do not fit behind 5 characters in 6 bytes, so the last character is given up and
    // indexes 4 and 5 hold the zeros.
    XString full(6);
    full << "abcde";
    full.addDoubleNull();
    EXPECT_EQ(text(full), "abcd");
    EXPECT_EQ(full.c_str()[5], '\0');
}

TEST(XStringCapacity, AppendfIsBounded)
{
    XString s;
    s.appendf("%s-%d", "ok", 7);
    EXPECT_EQ(text(s), "ok-7");
    // Output stops at 2 x format length + 256 bytes, less the terminator.
    XString t;
    t.appendf("%.*s", 1023, std::string(1023, 'f').c_str());
    // The format has 4 characters, so 263 of the 1023 offered characters arrive.
    EXPECT_EQ(t.length(), 2 * 4 + 256 - 1);
    // A format of 1024 characters or more appends nothing.
    const std::string longFormat(1024, 'f');
    XString u;
    u.appendf(longFormat.c_str(), 1);
    EXPECT_EQ(u.length(), 0);
}

TEST(XStringCapacity, SelfAppendAndSelfAssign)
{
    XString s(16);
    s = "abc";
    // The source is the buffer being written, so the copy must stop at the old end and not chase
    // its own output.
    s << s;
    EXPECT_EQ(text(s), "abcabc");
    s = s;
    EXPECT_EQ(text(s), "abcabc");
    // The source is a tail of the same buffer: from index 2, "abcabc" reads "cabc".
    s = s.ptrAt(2);
    EXPECT_EQ(text(s), "cabc");
    // Opening the gap moves the very bytes that are to be inserted. The source "abc" has to count
    // as it was before the move, which gives "c" + "abc" + "abc".
    s.insert(s.ptrAt(1), 1);
    EXPECT_EQ(text(s), "cabcabc");
}

// -------------------------------------------------------------- numbers ---

TEST(XStringNumbers, RadixForms)
{
    struct Case {
        int32_t radix;
        std::function<void(XString &)> put;
        const char *expected;
    };
    // Decimal keeps the sign, while the other radixes show the 32-bit pattern, so -1 becomes eight
    // f's or 32 ones. A signed 16-bit value is widened with its sign first and gives eight f's as
    // well; the unsigned 0xffff stays at four.
    const std::vector<Case> cases = {
        {10, [](XString &s) { s << 0; }, "0"},
        {10, [](XString &s) { s << -42; }, "-42"},
        {10, [](XString &s) { s << INT32_MIN; }, "-2147483648"},
        {10, [](XString &s) { s << static_cast<uint32_t>(4294967295u); }, "4294967295"},
        {10, [](XString &s) { s << static_cast<int16_t>(-7); }, "-7"},
        {10, [](XString &s) { s << static_cast<uint16_t>(65535); }, "65535"},
        {10, [](XString &s) { s << -5L; }, "-5"},
        {10, [](XString &s) { s << 7UL; }, "7"},
        {16, [](XString &s) { s << 255; }, "ff"},
        {16, [](XString &s) { s << -1L; }, "ffffffff"},
        {16, [](XString &s) { s << -1; }, "ffffffff"},
        {16, [](XString &s) { s << static_cast<int16_t>(-1); }, "ffffffff"},
        {16, [](XString &s) { s << static_cast<uint16_t>(0xffff); }, "ffff"},
        {16, [](XString &s) { s << 0x1234ABCDUL; }, "1234abcd"},
        {8, [](XString &s) { s << 8; }, "10"},
        {8, [](XString &s) { s << -1; }, "37777777777"},
        {2, [](XString &s) { s << 5; }, "101"},
        {2, [](XString &s) { s << -1; }, "11111111111111111111111111111111"},
    };
    for (const Case &c : cases) {
        // The radix is state of the string, so it has to be set before the number is written.
        XString s;
        switch (c.radix) {
        case 16: s.setHex(); break;
        case 8: s.setOctal(); break;
        case 2: s.setBinary(); break;
        default: s.setDecimal(); break;
        }
        EXPECT_EQ(s.radix(), c.radix);
        c.put(s);
        EXPECT_EQ(text(s), c.expected) << "radix " << c.radix;
    }
}

TEST(XStringNumbers, LongCarriesA32BitValue)
{
    // A 64-bit long holds the engine's 32-bit values: the upper half is cut.
    XString s;
    // 0x100000005 is 2 to the power of 32 plus 5, and the low 32 bits leave the 5.
    s << static_cast<long>(0x100000005LL);
    EXPECT_EQ(text(s), "5");
}

TEST(XStringNumbers, Grouping)
{
    SeparatorGuard guard;
    struct Case {
        std::function<void(XString &)> put;
        const char *expected;
    };
    // Groups are counted from the right and the sign takes no part, so -1000 gives "-1,000" and
    // 999 gets no separator. Zeros inside a group must survive: 1000000001 has two groups of
    // nothing but zeros or leading zeros.
    const std::vector<Case> cases = {
        {[](XString &s) { s << 1234567; }, "1,234,567"},
        {[](XString &s) { s << -1000; }, "-1,000"},
        {[](XString &s) { s << 1000000; }, "1,000,000"},
        {[](XString &s) { s << 1000; }, "1,000"},
        {[](XString &s) { s << 999; }, "999"},
        {[](XString &s) { s << 0; }, "0"},
        {[](XString &s) { s << 1000000001; }, "1,000,000,001"},
        {[](XString &s) { s << 2000000; }, "2,000,000"},
        {[](XString &s) { s << INT32_MIN; }, "-2,147,483,648"},
        {[](XString &s) { s << 4294967295UL; }, "4,294,967,295"},
        {[](XString &s) { s << static_cast<uint32_t>(3000000000u); }, "3,000,000,000"},
        {[](XString &s) { s << static_cast<int16_t>(-32768); }, "-32,768"},
    };
    for (const Case &c : cases) {
        XString s;
        s.setThousands(true);
        c.put(s);
        EXPECT_EQ(text(s), c.expected);
    }
    // The separator applies to all strings, whereas setThousands() switches grouping for one
    // string. Switching it off affects later numbers and leaves the text already written alone.
    XString::setThousandsSeparator('.');
    XString dotted;
    dotted.setThousands(true);
    dotted << 1000000;
    EXPECT_EQ(text(dotted), "1.000.000");
    dotted.setThousands(false);
    dotted << ' ' << 1000000;
    EXPECT_EQ(text(dotted), "1.000.000 1000000");
}

TEST(XStringNumbers, ReadingWordsAndNumbers)
{
    XString s("  alpha  beta\t12 -7 ff zz ");
    XString word;
    // Reading takes from the front: leading white space and the word are removed from s, so the
    // reads below depend on each other's order.
    s >> word;
    EXPECT_EQ(text(word), "alpha");
    EXPECT_EQ(text(s), "  beta\t12 -7 ff zz ");    // the white space behind stays
    s >> word;
    EXPECT_EQ(text(word), "beta");
    int32_t i = 0;
    s >> i;
    EXPECT_EQ(i, 12);
    int16_t sh = 0;
    s >> sh;
    EXPECT_EQ(sh, -7);
    // The radix governs reading too, so "ff" is taken as 255 from here on.
    s.setHex();
    uint32_t u = 0;
    s >> u;
    EXPECT_EQ(u, 0xffu);
    long notNumber = 5;
    // "zz" has no hex digit, so 0 replaces the 5. The word is used up all the same, as the empty
    // read below shows.
    s >> notNumber;
    EXPECT_EQ(notNumber, 0);
    s >> word;
    EXPECT_EQ(text(word), "");
    EXPECT_EQ(s.length(), 0);
}

TEST(XStringNumbers, ReadingKeeps32BitMeaning)
{
    struct Case {
        const char *input;
        bool hex;
        int64_t asLong;
        uint64_t asUnsignedLong;
    };
    // Out-of-range input is held at the 32-bit limits although long is wider: "ffffffff" read as
    // signed stops at 2147483647, and "99999999999" read as unsigned stops at 4294967295. A small
    // negative number read as unsigned wraps, so "-1" also gives 4294967295.
    const std::vector<Case> cases = {
        {"ffffffff", true, 2147483647, 4294967295u},
        {"80000000", true, 2147483647, 2147483648u},
        {"7fffffff", true, 2147483647, 2147483647u},
        {"-1", false, -1, 4294967295u},
        {"99999999999", false, 2147483647, 4294967295u},
        {"-99999999999", false, INT32_MIN, 4294967295u},
        {"123", false, 123, 123},
        {"0x10", true, 16, 16},
        {"x", false, 0, 0},
    };
    for (const Case &c : cases) {
        // Reading consumes the text, so the signed and the unsigned read each need their own
        // string.
        XString a(c.input);
        XString b(c.input);
        if (c.hex) {
            a.setHex();
            b.setHex();
        }
        // Starting from 1 shows that input without a number really stores 0.
        long l = 1;
        unsigned long ul = 1;
        a >> l;
        b >> ul;
        EXPECT_EQ(l, c.asLong) << c.input;
        EXPECT_EQ(ul, c.asUnsignedLong) << c.input;
    }
    // Here the value is cut and not held at a limit: 70000 - 65536 = 4464.
    XString s("70000");
    uint16_t u16 = 0;
    s >> u16;
    EXPECT_EQ(u16, static_cast<uint16_t>(70000));
}

TEST(XStringNumbers, ReadingCharacters)
{
    // A character read skips leading white space, takes one character and leaves the rest,
    // including the space after it.
    XString s("  x y");
    char c = 0;
    s >> c;
    EXPECT_EQ(c, 'x');
    EXPECT_EQ(text(s), " y");
    s >> c;
    EXPECT_EQ(c, 'y');
    // With nothing but white space left, the read stores a zero character and empties the string.
    s << "   ";
    s >> c;
    EXPECT_EQ(c, '\0');
    EXPECT_EQ(s.length(), 0);
}

// -------------------------------------------------------------- searching ---

TEST(XStringSearch, FindFamily)
{
    const XString s("abcabcXYZ");
    EXPECT_EQ(s.find("bc"), 1);
    EXPECT_EQ(s.find("zz"), -1);
    EXPECT_EQ(s.find('c'), 2);
    EXPECT_EQ(s.find('q'), -1);
    EXPECT_EQ(s.findLast("bc"), 4);
    EXPECT_EQ(s.findLast('a'), 3);
    // The search text is one character longer than the string, so no starting place exists.
    EXPECT_EQ(s.findLast("abcabcXYZ!"), -1);
    // The nearest place of any listed character wins, whatever their order in the set: 'Y' at 7
    // comes before 'Z' at 8.
    EXPECT_EQ(s.findFirstOf("ZY"), 7);
    EXPECT_EQ(s.findFirstOf("a", 1), 3);
    // A start beyond the end or below zero finds nothing.
    EXPECT_EQ(s.findFirstOf("a", 50), -1);
    EXPECT_EQ(s.findFirstOf("a", -1), -1);
    EXPECT_EQ(s.findNoCase("xyz"), 6);
    EXPECT_EQ(s.findNoCase("CABC"), 2);
    // An empty search text counts as not found here, not as a match at 0.
    EXPECT_EQ(s.findNoCase(""), -1);
    EXPECT_EQ(s.countChar('a'), 2);
    EXPECT_EQ(s.countChar('q'), 0);
    EXPECT_EQ(s.find(static_cast<const char *>(nullptr)), -1);
}

TEST(XStringSearch, NoCaseUsesTheAnsiTable)
{
    // The literal is split because a hex escape would swallow the following 'e' as another digit.
    XString s("Stra\xDF" "e \xC4rger");   // ß and Ä in Windows-1252
    EXPECT_EQ(s.findNoCase("\xE4rg"), 7);   // ä
}

TEST(XStringSearch, MatchesWildcards)
{
    struct Case {
        const char *text;
        const char *pattern;
        bool match;
    };
    // Case is ignored and a '*' may stand for nothing, so "a*" matches "a". A second '*' in a row
    // then fails, and the empty text matches the empty pattern but not "*".
    const std::vector<Case> cases = {
        {"a.TXT", "*.txt", true}, {"abc", "a?c", true}, {"a", "a*", true},
        {"a", "a**", false},      {"abc", "abd", false}, {"", "", true},
        {"abc", "", false},       {"", "*", false},      {"readme", "READ*E", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(XString(c.text).matches(c.pattern), c.match) << c.text << " ~ " << c.pattern;
}

TEST(XStringSearch, BlankAndMixedCase)
{
    EXPECT_TRUE(XString("").isBlank());
    EXPECT_TRUE(XString(" \t\r\n").isBlank());
    EXPECT_FALSE(XString(" x ").isBlank());
    // Mixed means at least one upper-case and one lower-case letter; digits and spaces count as
    // neither.
    EXPECT_TRUE(XString("Hello").hasMixedCase());
    EXPECT_FALSE(XString("HELLO 12").hasMixedCase());
    EXPECT_FALSE(XString("hello").hasMixedCase());
    EXPECT_FALSE(XString("123").hasMixedCase());
    EXPECT_TRUE(XString("\xC4" "b").hasMixedCase());   // Ä and b
}

// ---------------------------------------------------------------- editing ---

TEST(XStringEditing, LengthOperations)
{
    struct Case {
        const char *input;
        std::function<void(XString &)> apply;
        const char *expected;
    };
    // A negative length counts from the end, so truncate(-3) leaves "abc" of "abcdef". shortenTo()
    // includes the suffix in its limit: 5 leaves "ab" plus three dots. With a limit of 2 the sum
    // is 2 - 3 = -1, which drops one character before the dots go on, so the result is 10
    // characters long. A start outside the text makes remove() do nothing, while insert() appends
    // for a place past the end and ignores a negative one.
    const std::vector<Case> cases = {
        {"abcdef", [](XString &s) { s.truncate(-3); }, "abc"},
        {"abc", [](XString &s) { s.truncate(-10); }, ""},
        {"abc", [](XString &s) { s.truncate(-3); }, ""},
        {"abcdef", [](XString &s) { s.truncate(2); }, "ab"},
        {"abc", [](XString &s) { s.truncate(10); }, "abc"},
        {"abcdefgh", [](XString &s) { s.shortenTo(5); }, "ab..."},
        {"abcdefgh", [](XString &s) { s.shortenTo(8); }, "abcdefgh"},
        {"abcdefgh", [](XString &s) { s.shortenTo(4, "~"); }, "abc~"},
        {"abcdefgh", [](XString &s) { s.shortenTo(2); }, "abcdefg..."},  // n - suffix < 0 cuts from the end
        {"abcdef", [](XString &s) { s.remove(1, 2); }, "adef"},
        {"abcdef", [](XString &s) { s.remove(3, 100); }, "abc"},
        {"abcdef", [](XString &s) { s.remove(6, 1); }, "abcdef"},
        {"abcdef", [](XString &s) { s.remove(-1, 1); }, "abcdef"},
        {"abcdef", [](XString &s) { s.remove(1, 0); }, "abcdef"},
        {"abcdef", [](XString &s) { s.setLength(2); }, "ab"},
        {"abcdef", [](XString &s) { s.setLength(-1); }, "abcdef"},
        {"abcdef", [](XString &s) { s.clear(); }, ""},
        {"abc", [](XString &s) { s.insert("XY", 0); }, "XYabc"},
        {"abc", [](XString &s) { s.insert("XY", 3); }, "abcXY"},
        {"abc", [](XString &s) { s.insert("XY", 99); }, "abcXY"},
        {"abc", [](XString &s) { s.insert("XY", -1); }, "abc"},
        {"abc", [](XString &s) { s.insert("", 1); }, "abc"},
        {"abc", [](XString &s) { s.insert(static_cast<const char *>(nullptr), 1); }, "abc"},
        {"abc", [](XString &s) { s.insert('-', 1); }, "a-bc"},
        {"abc", [](XString &s) { s.insert('\0', 1); }, "abc"},
        {"abc", [](XString &s) { s.setCharAt('X', 1); }, "aXc"},
        {"abc", [](XString &s) { s = 'z'; }, "z"},
    };
    for (const Case &c : cases) {
        XString s(c.input);
        c.apply(s);
        EXPECT_EQ(text(s), c.expected) << "input '" << c.input << "'";
        expectSound(s);
    }
}

TEST(XStringEditing, SetCharAtNeverTouchesTheLastByte)
{
    XString s(4);
    s << "ab";
    // With a capacity of 4, index 3 is the fixed terminator, and 4 and -1 lie outside the buffer,
    // so all three calls are ignored.
    s.setCharAt('X', 3);
    s.setCharAt('Y', 4);
    s.setCharAt('Z', -1);
    EXPECT_EQ(text(s), "ab");
    expectSound(s);
    s.setCharAt('c', 2);     // behind the text: the length stays
    EXPECT_EQ(s.length(), 2);
    // setLength() just moves the end and brings the 'c' stored before into the text.
    s.setLength(3);
    EXPECT_EQ(text(s), "abc");
}

TEST(XStringEditing, ReplaceAll)
{
    struct Case {
        const char *input;
        const char *search;
        const char *replacement;
        bool noCase;
        const char *expected;
    };
    // A replacement that contains the search text is refused, since a search that starts over
    // after each change would find its own output forever. Starting over also explains "bbba" with
    // "ba" to "ab": it passes through "bbab" and "babb" before it ends as "abbb".
    const std::vector<Case> cases = {
        {"a-b-c", "-", "+", false, "a+b+c"},
        {"banana", "a", "aa", false, "banana"},    // replacement holds the search text
        {"banana", "", "x", false, "banana"},      // empty search text
        {"banana", "an", "", false, "ba"},
        {"aaaa", "aa", "b", false, "bb"},
        {"bbba", "ba", "ab", false, "abbb"},       // searched again from the start
        {"Hello HELLO hello", "hello", "bye", true, "bye bye bye"},
        {"Hello", "hello", "HELLO", true, "HELLO"},  // containment is case-sensitive
        {"xyz", "q", "r", false, "xyz"},
    };
    for (const Case &c : cases) {
        XString s(c.input);
        // In this form a replaced text can match again, as "HELLO" does for "hello", and the call
        // still has to end.
        if (c.noCase)
            s.replaceAllNoCase(c.search, c.replacement);
        else
            s.replaceAll(c.search, c.replacement);
        EXPECT_EQ(text(s), c.expected) << c.input << ": " << c.search << " -> " << c.replacement;
    }
}

TEST(XStringEditing, Translate)
{
    struct Case {
        const char *input;
        const char *from;
        const char *to;
        const char *expected;
    };
    // A target set that is shorter leaves the characters without a partner alone, so "abc" to "x"
    // changes just the 'a'. An empty or null target is a different case and deletes the whole set.
    const std::vector<Case> cases = {
        {"a\\b\\c", "\\", "/", "a/b/c"},
        {"abc", "ab", "bc", "ccc"},     // a->b first, then every b (old and new) -> c
        {"abcabc", "abc", "x", "xbcxbc"},   // pairs until either set ends
        {"a-b_c", "-_", "", "abc"},     // empty target deletes
        {"a-b_c", "-_", nullptr, "abc"},
        {"abc", "", "x", "abc"},
    };
    for (const Case &c : cases) {
        XString s(c.input);
        s.translate(c.from, c.to);
        EXPECT_EQ(text(s), c.expected) << c.input;
    }
}

TEST(XStringEditing, TrimQuotesAndSpaces)
{
    struct Case {
        const char *input;
        std::function<void(XString &)> apply;
        const char *expected;
    };
    // stripQuotes() drops the outer white space first, and removes a closing quote just when there
    // is an opening one, so "abc" with a quote at its end keeps it. packSpaces() turns each run of
    // white space into one blank, at both ends too. The argument of toLower() is the index to
    // start from, and one past the end changes nothing.
    const std::vector<Case> cases = {
        {"  ab \t\r\n", [](XString &s) { s.trimRight(); }, "  ab"},
        {" \t ab  ", [](XString &s) { s.trimLeft(); }, "ab  "},
        {"   ", [](XString &s) { s.trimLeft(); }, ""},
        {"   ", [](XString &s) { s.trimRight(); }, ""},
        {"  \"a b\"  ", [](XString &s) { s.stripQuotes(); }, "a b"},
        {"\"abc", [](XString &s) { s.stripQuotes(); }, "abc"},
        {"abc\"", [](XString &s) { s.stripQuotes(); }, "abc\""},
        {"\"", [](XString &s) { s.stripQuotes(); }, ""},
        {" a \t\n b  c ", [](XString &s) { s.packSpaces(); }, " a b c "},
        {"Hello \xE4", [](XString &s) { s.toUpper(); }, "HELLO \xC4"},
        {"HELLO \xC4", [](XString &s) { s.toLower(); }, "hello \xE4"},
        {"HELLO", [](XString &s) { s.toLower(2); }, "HEllo"},
        {"HELLO", [](XString &s) { s.toLower(9); }, "HELLO"},
    };
    for (const Case &c : cases) {
        XString s(c.input);
        c.apply(s);
        EXPECT_EQ(text(s), c.expected) << "input '" << c.input << "'";
        expectSound(s);
    }
}

TEST(XStringEditing, CodePages)
{
    XString s("\xE4\xF6\xFC");        // äöü in Windows-1252
    // All three letters exist in both code pages, so converting back gives the same bytes.
    s.ansiToOem();
    EXPECT_EQ(text(s), "\x84\x94\x81");   // their code page 437 codes
    s.oemToAnsi();
    EXPECT_EQ(text(s), "\xE4\xF6\xFC");
}

TEST(XStringEditing, ExpandEnvironment)
{
    ::setenv("TRV_XS_HOME", "/home/u", 1);
    ::unsetenv("TRV_XS_UNSET");
    ::unsetenv("X");
    struct Case {
        const char *input;
        const char *expected;
    };
    // A name without a value stays in the text with its percent signs and does not stop a later
    // name from being expanded. X is unset above because the percent sign that closes "UNSET"
    // could also open "X".
    const std::vector<Case> cases = {
        {"%TRV_XS_HOME%/a", "/home/u/a"},
        {"%trv_xs_home%", "/home/u"},          // names are looked up in upper case
        {"%UNSET%X%", "%UNSET%X%"},
        {"%%", "%%"},
        {"100% sure", "100% sure"},
        {"%TRV_XS_UNSET%%TRV_XS_HOME%", "%TRV_XS_UNSET%/home/u"},
        {"a%", "a%"},
        {"%A_NAME_LONGER_THAN_THIRTY_NINE_CHARACTERS_X%", "%A_NAME_LONGER_THAN_THIRTY_NINE_CHARACTERS_X%"},
    };
    for (const Case &c : cases) {
        XString s(c.input);
        s.expandEnvironment();
        EXPECT_EQ(text(s), c.expected) << c.input;
    }
    const std::string big(600, 'v');
    ::setenv("TRV_XS_BIG", big.c_str(), 1);
    // The capacity of 2000 would hold all 600 characters, so the cut at 511 is a limit of the
    // expansion itself.
    XString s(2000);
    s << "%TRV_XS_BIG%";
    s.expandEnvironment();
    EXPECT_EQ(s.length(), 511);
}

// --------------------------------------------------------------- copying ---

TEST(XStringCopying, SubstringsAndCopyTo)
{
    const XString s("abcdef");
    // The source has 5 characters from index 1, but a capacity of 4 takes three.
    XString out(4);
    s.substring(out, 1, 10);
    EXPECT_EQ(text(out), "bcd");     // cut by out's capacity
    XString wide;
    s.substring(wide, 2, 2);
    EXPECT_EQ(text(wide), "cd");
    s.substring(wide, 4, 10);
    EXPECT_EQ(text(wide), "ef");
    // A start beyond the text empties the output, which still held "ef".
    s.substring(wide, 9, 1);
    EXPECT_EQ(text(wide), "");
    s.substringFrom(wide, 3);
    EXPECT_EQ(text(wide), "def");

    // The array has no terminator of its own, so copyTo() must write one within the given size,
    // which leaves room for three characters.
    char buffer[4] = {'x', 'x', 'x', 'x'};
    s.copyTo(buffer, 4);
    EXPECT_STREQ(buffer, "abc");
    char one[1] = {'x'};
    s.copyTo(one, 1);
    EXPECT_EQ(one[0], '\0');
    // A null target is ignored.
    s.copyTo(nullptr, 4);
    // The terminator's byte does not count as free space.
    EXPECT_EQ(s.spaceLeft(), 512 - 6 - 1);
    EXPECT_EQ(*s.ptrAt(2), 'c');
}

TEST(XStringCopying, HexDump)
{
    // The letters 'A' to 'P' fill one row of 16, and the control bytes 0x10 to 0x13 start a second
    // one, where they appear as dots.
    unsigned char bytes[20];
    for (int i = 0; i < 20; ++i)
        bytes[i] = static_cast<unsigned char>(i < 16 ? 'A' + i : i);
    XString s(1024);
    s.appendHexDump(bytes, 20);
    // The dump begins with a line of blanks, and each row opens with its offset in eight hex
    // digits. The short last row is not padded, so its text column moves left, and no line break
    // follows it.
    const std::string expected =
        "   \n"
        "00000000: 41 42 43 44 45 46 47 48 49 4a 4b 4c 4d 4e 4f 50    ABCDEFGHIJKLMNOP\n"
        "00000010: 10 11 12 13    ....";
    EXPECT_EQ(text(s), expected);

    XString none;
    // A count of zero or below adds nothing, not even the opening line.
    none.appendHexDump(bytes, 0);
    none.hexDump(bytes, -1);
    EXPECT_EQ(none.length(), 0);
}

// ------------------------------------------------------------- comparison ---

TEST(XStringCompare, OrderAndOperators)
{
    const XString ab("ab");
    const XString abc("abc");
    // A text that is the beginning of another sorts before it.
    EXPECT_LT(ab.compare(abc), 0);
    EXPECT_GT(abc.compare(ab), 0);
    EXPECT_EQ(abc.compare(XString("abc")), 0);
    EXPECT_GT(XString("\xE4").compare(XString("a")), 0);   // bytes are unsigned
    EXPECT_LT(ab.compare("abc"), 0);
    EXPECT_EQ(ab.compare("ab"), 0);
    // Null ranks below the text "ab".
    EXPECT_GT(ab.compare(static_cast<const char *>(nullptr)), 0);
    EXPECT_EQ(XString("HeLLo").compareNoCase("hello"), 0);
    // By byte value 'a' would come after 'B'; ignoring case puts it first.
    EXPECT_LT(XString("apple").compareNoCase("BANANA"), 0);

    // A C string may stand on either side of these operators, and the order has to agree with
    // compare().
    EXPECT_TRUE(ab == "ab");
    EXPECT_TRUE("ab" == ab);
    EXPECT_TRUE(ab != abc);
    EXPECT_TRUE(ab < abc);
    EXPECT_TRUE(ab <= abc);
    EXPECT_TRUE(abc > ab);
    EXPECT_TRUE(abc >= "abc");
    EXPECT_TRUE("abd" > abc);
    EXPECT_TRUE("abb" < abc);
    EXPECT_TRUE("abc" <= abc);
    EXPECT_TRUE("abc" >= abc);
    EXPECT_TRUE(ab != "x");
    EXPECT_TRUE("x" != ab);
    EXPECT_TRUE(abc >= ab);
    EXPECT_TRUE(ab <= "ab");
    EXPECT_TRUE(abc > "ab");
    EXPECT_TRUE(ab < "b");
}

// ---------------------------------------------------------------- streams ---

TEST(XStringStreams, WriteAndReadLines)
{
    std::ostringstream out;
    out << XString("abc") << '|';
    EXPECT_EQ(out.str(), "abc|");

    // Reading from a stream takes a whole line and not a word, and drops the white space at its
    // end, here two blanks and the '\r'.
    std::istringstream in("first line  \r\nsecond\nabcdefghij\nlast");
    XString line;
    in >> line;
    EXPECT_EQ(text(line), "first line");
    in >> line;
    EXPECT_EQ(text(line), "second");
    // A capacity of 5 takes 4 characters for each read, so the ten-letter line needs three reads.
    XString small(5);
    in >> small;
    EXPECT_EQ(text(small), "abcd");     // the rest stays for the next read
    in >> small;
    EXPECT_EQ(text(small), "efgh");
    in >> line;
    EXPECT_EQ(text(line), "ij");
    in >> line;
    EXPECT_EQ(text(line), "last");
    // The last line has no line break, yet reaching the end after reading text is not a failure.
    // The next read finds nothing, sets the fail state and empties the string.
    EXPECT_FALSE(in.fail());
    in >> line;
    EXPECT_TRUE(in.fail());
    EXPECT_EQ(line.length(), 0);
}
