// StringSet: the double-NUL buffer and its index, growth, caller buffers,
// splitting, joining, searching and the file forms.
#include "objects/containers/stringset.h"

#include "io/filelog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> strings(const StringSet &set)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < set.count(); ++i)
        out.emplace_back(set.getString(i));
    return out;
}

// The buffer itself, up to and including its final empty string.
std::string bufferOf(const StringSet &set)
{
    return std::string(set.getBuffer(), static_cast<std::size_t>(set.bytesUsed()));
}

TEST(StringSetTest, AppendKeepsTheDoubleNulList)
{
    StringSet set;
    // An empty string would end a double-NUL list early, so it is stored as a single space; the
    // null appended further down adds nothing.
    set.append("a");
    set.append("");
    set.append("b");
    set.append(nullptr);
    EXPECT_EQ(strings(set), (std::vector<std::string>{"a", " ", "b"}));
    EXPECT_EQ(bufferOf(set), std::string("a\0 \0b\0\0", 7));
    EXPECT_STREQ(set.getString(-1), "");
    EXPECT_STREQ(set.getString(3), "");
}

TEST(StringSetTest, GrowsByAtLeastTheInitialSize)
{
    StringSet set(16);
    std::vector<std::string> expected;
    for (int i = 0; i < 200; ++i) {
        // Lengths cycle from 1 to 37, so some strings are longer than the initial size of 16 and a
        // single growth step has to make room for the whole string.
        expected.push_back(std::string(static_cast<std::size_t>(i % 37 + 1), static_cast<char>('a' + i % 26)));
        set.append(expected.back().c_str());
    }
    EXPECT_EQ(strings(set), expected);
    // Every pointer of the index still points into the one buffer, in order.
    const char *p = set.getBuffer();
    // Growth may move the buffer, which would leave stale index pointers. Walking the buffer by
    // string lengths gives the address each entry must have.
    for (int32_t i = 0; i < set.count(); ++i) {
        EXPECT_EQ(set.getString(i), p);
        p += std::strlen(p) + 1;
    }
    EXPECT_EQ(*p, '\0');
}

TEST(StringSetTest, CallerBufferIsNeverGrown)
{
    char buffer[10];
    std::memset(buffer, 'x', sizeof buffer);
    // Two NULs make the buffer a valid empty list before the set takes it over; the remaining
    // bytes stay 'x'.
    buffer[0] = '\0';
    buffer[1] = '\0';
    StringSet set(buffer, sizeof buffer);
    set.append("abc");
    // "abc" takes 4 bytes. "defgh" would need 6 more plus the final NUL, 11 in a buffer of 10,
    // while "de" ends at 4 + 3 + 1 = 8.
    set.append("defgh");  // does not fit: dropped
    set.append("de");
    EXPECT_EQ(strings(set), (std::vector<std::string>{"abc", "de"}));
    EXPECT_EQ(std::string(buffer, 8), std::string("abc\0de\0\0", 8));

    char existing[] = "one\0two\0";
    // The literal's own terminator is the second NUL that closes the list, and sizeof counts it.
    StringSet over(existing, sizeof existing);
    EXPECT_EQ(strings(over), (std::vector<std::string>{"one", "two"}));
    char unterminated[6] = {'a', 'b', 'c', 'd', 'e', 'f'};
    // Without a NUL within the six bytes there is no complete string, so nothing is taken.
    StringSet broken(unterminated, sizeof unterminated);
    EXPECT_EQ(broken.count(), 0);
}

TEST(StringSetTest, ListSplitAndQuotedConstruction)
{
    StringSet list("x\0yy\0z\0");
    EXPECT_EQ(strings(list), (std::vector<std::string>{"x", "yy", "z"}));
    // The cast selects the constructor for a list, as a bare nullptr does not say which pointer
    // type is meant.
    StringSet none(static_cast<const char *>(nullptr));
    EXPECT_EQ(none.count(), 0);
    // The empty piece between the two semicolons is dropped, whereas append("") stores a space.
    StringSet split("x;y;;z", ";");
    EXPECT_EQ(strings(split), (std::vector<std::string>{"x", "y", "z"}));
    StringSet quoted("a \"b c\" d", " ", '"');
    EXPECT_EQ(strings(quoted), (std::vector<std::string>{"a", "b c", "d"}));
    StringSet empty(static_cast<const char *>(nullptr), " ", '"');
    EXPECT_EQ(empty.count(), 0);
}

TEST(StringSetTest, CopyPrependAndSetData)
{
    StringSet set("b;c", ";");
    set.prepend("a");
    EXPECT_EQ(strings(set), (std::vector<std::string>{"a", "b", "c"}));
    StringSet copy(set);
    EXPECT_TRUE(copy == set);
    copy.append("d");
    EXPECT_FALSE(copy == set);
    set = copy;
    EXPECT_EQ(strings(set), (std::vector<std::string>{"a", "b", "c", "d"}));
    StringSet more("c;e", ";");
    // "c" is already present, so only "e" is added.
    set.appendMissing(more);
    EXPECT_EQ(strings(set), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    // The source is also the target: the count has to be fixed before appending and the text must
    // survive growth. Five strings become ten.
    set.appendAll(set);
    EXPECT_EQ(set.count(), 10);
    // Five bytes: two strings with their NULs, and the literal's terminator as the end of the
    // list.
    set.setData("p\0q\0", 5);
    EXPECT_EQ(strings(set), (std::vector<std::string>{"p", "q"}));
    set.clear();
    EXPECT_EQ(set.count(), 0);
    EXPECT_EQ(bufferOf(set), std::string("\0", 1));
}

TEST(StringSetTest, SearchAndJoin)
{
    StringSet set("Alpha;beta;a,b;c", ";");
    EXPECT_EQ(set.find("beta"), 1);
    EXPECT_EQ(set.find("Beta"), -1);
    // The length limits the comparison to two characters; without it the whole argument is the
    // prefix, as "BET" for "beta".
    EXPECT_EQ(set.findPrefixNoCase("al", 2), 0);
    EXPECT_EQ(set.findPrefixNoCase("BET"), 1);
    EXPECT_EQ(set.findPrefixNoCase("x"), -1);
    StringSet pair("a,b;c", ";");
    XString joined;
    pair.toDelimitedString(joined, ',');
    // A string that contains the delimiter is put in quotes, so that its comma cannot be taken for
    // a separator.
    EXPECT_STREQ(joined.c_str(), "\"a,b\",c");
    char small[5];
    pair.toDelimitedString(small, sizeof small, ',');
    // Five bytes hold four characters and the NUL, so the text is cut inside the first string and
    // its closing quote is lost.
    EXPECT_STREQ(small, "\"a,b");
    std::ostringstream out;
    out << pair;
    EXPECT_EQ(out.str(), "a,b\nc\n");
    std::ostringstream nothing;
    nothing << StringSet();
    EXPECT_EQ(nothing.str(), "(null)\n");
}

TEST(StringSetTest, FileForms)
{
    char pattern[] = "/tmp/stringset_test_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    // Covers the line rules in one file: blanks around the text are trimmed, lines left empty are
    // skipped, CR LF and LF both end a line, and the last line needs no ending.
    std::ofstream(dir + "/list.txt", std::ios::binary) << "  first \r\n\r\n   \nsecond\nthird";
    StringSet set;
    EXPECT_EQ(set.readFromFile((dir + "/list.txt").c_str()), 3);
    EXPECT_EQ(strings(set), (std::vector<std::string>{"first", "second", "third"}));
    ASSERT_EQ(set.writeToFile((dir + "/out.txt").c_str()), 0);
    std::ifstream in(dir + "/out.txt", std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, "first\r\nsecond\r\nthird\r\n");
    StringSet back;
    EXPECT_EQ(back.readFromFile((dir + "/out.txt").c_str()), 3);
    EXPECT_EQ(strings(back), strings(set));
    // A file that cannot be read gives 0 and also empties the set, which held three strings.
    EXPECT_EQ(set.readFromFile((dir + "/missing").c_str()), 0);
    EXPECT_EQ(set.count(), 0);
    // The write below is meant to fail, as its folder does not exist; the sinks swallow the
    // messages.
    setFileLogSink([](const char *) {});
    setFileErrorSink([](const char *) {});
    EXPECT_EQ(set.writeToFile((dir + "/no/such/dir").c_str()), -1);

    // Random and truncated bytes read as some lines, none of them blank.
    std::mt19937 random(5);
    for (int round = 0; round < 50; ++round) {
        std::string bytes(random() % 3000, '\0');
        for (char &c : bytes)
            c = static_cast<char>(random() % 8 == 0 ? '\n' : random());
        // The temporary stream is closed at the end of this statement, so the bytes are on disk
        // before they are read back. The cut length runs from 0 to the full size.
        std::ofstream(dir + "/random.txt", std::ios::binary) << bytes.substr(0, random() % (bytes.size() + 1));
        set.readFromFile((dir + "/random.txt").c_str());
        for (int32_t i = 0; i < set.count(); ++i)
            EXPECT_NE(set.getString(i)[0], '\0');
    }
    ASSERT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
}

TEST(StringSetTest, RandomBytesAsAList)
{
    std::mt19937 random(99);
    for (int round = 0; round < 300; ++round) {
        std::vector<char> bytes(random() % 64);
        for (char &c : bytes)
            c = static_cast<char>(random() % 4 == 0 ? 0 : random());
        // The lists are up to 63 bytes long, so some exceed the initial size of 20 and others,
        // even empty ones, fit.
        StringSet set(20);
        set.setData(bytes.data(), static_cast<int32_t>(bytes.size()));
        for (int32_t i = 0; i < set.count(); ++i)
            EXPECT_GT(std::strlen(set.getString(i)), 0u);
        // The bytes in use may reach the larger of the initial size and the input: 20 for a 7-byte
        // input, 50 for a 50-byte one.
        EXPECT_LE(set.bytesUsed(), static_cast<int32_t>(bytes.size() < 20 ? 20 : bytes.size()));
    }
}

}  // namespace
