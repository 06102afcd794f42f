// The macro table: references found as a request is typed, expansion with
// nested and circular macros, its settings block in bytes, and damaged
// copies of that block.
#include "search/macrotable.h"

#include "fakehost.h"
#include "import/damagedcopies.h"
#include "objects/text/alphabet.h"
#include "objects/setup/optionsbuf.h"
#include "search/searchsettings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// The process id in the name keeps two runs of the tests at the same time off each other's files.
// An empty TMPDIR counts as unset.
std::string scratchPath(const char *stem)
{
    const char *tmp = std::getenv("TMPDIR");
    return std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/" + stem + "_" +
           std::to_string(getpid()) + ".DAT";
}

// Binary mode keeps the CR LF pairs, which the comparison with kGolden needs. A file that can't be
// opened gives an empty string.
std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Truncates, so the loops below can write one case after another to the same path. The stream
// closes on return, which flushes the bytes before the table loads them.
void writeFile(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// expand works in place on the XString, so the request goes into a copy of the default capacity
// and the text is read back from it.
std::string expanded(const MacroTable &table, const char *request, int *result = nullptr)
{
    XString text(request);
    const int r = table.expand(text);
    if (result != nullptr)
        *result = r;
    return text.c_str();
}

class MacroTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The order counts: fruit becomes entry 0 and cake entry 1, which the find and block tests
        // rely on.
        table.add(MacroEntry("fruit", "apple OR pear"));
        table.add(MacroEntry("Cake", "@fruit AND flour"));
    }
    // The macro character is shared by the whole process. The test that sets it to NUL would
    // otherwise switch expansion off for the tests after it.
    void TearDown() override { setMacroChar('@'); }

    FakeHost host;
    MacroTable table;
};

TEST_F(MacroTableTest, ExpandsRequestsAsTyped)
{
    struct Case {
        const char *request;
        const char *result;
    };
    const Case cases[] = {
        {"cake AND @fruit", "cake AND apple OR pear"},   // no parentheses added
        {"@Fruit", "apple OR pear"},                       // case ignored
        {"@FRUIT1 x", "apple OR pear x"},                  // digits ignored
        {"x@fruit", "x@fruit"},                            // inside a word: none
        {"(@fruit)", "(apple OR pear)"},
        {"@cake", "apple OR pear AND flour"},              // nested
        {"@nomacro fruit", "@nomacro fruit"},              // unknown stays
        {"@nomacro @fruit", "@nomacro apple OR pear"},
        {"", ""},
    };
    for (const Case &c : cases) {
        // Starts at 1, a value expand isn't expected to give, so that a 0 afterwards really came
        // from the call.
        int result = 1;
        EXPECT_EQ(expanded(table, c.request, &result), c.result) << c.request;
        EXPECT_EQ(result, 0) << c.request;
    }
    EXPECT_TRUE(host.messages().empty());
}

TEST_F(MacroTableTest, FindsReferencesAndNormalisesNames)
{
    MacroReference ref;
    ASSERT_TRUE(MacroTable::findNext("a (@Fruit) b", 0, '@', ref));
    // The start is the offset of the macro character itself (a, blank and parenthesis come before
    // it), while the name leaves that character out.
    EXPECT_EQ(ref.start, 3);
    EXPECT_STREQ(ref.name.c_str(), "Fruit");
    // From 0 the '@' follows a letter and is no reference. A search that begins on the '@' doesn't
    // look at the letter before it, so the starting position decides the answer.
    EXPECT_FALSE(MacroTable::findNext("a@b", 0, '@', ref));
    EXPECT_TRUE(MacroTable::findNext("a@b", 1, '@', ref));  // at the position itself
    EXPECT_FALSE(MacroTable::findNext("@b", 0, '\0', ref));

    // Accents go as the alphabet in force says.
    const Alphabet saved = Alphabet::global();
    Alphabet::global().setUnaccented('\xC9', 'E');
    Alphabet::global().setUnaccented('\xE9', 'e');
    char name[MacroEntry::kNameSize];
    // Accents and case are folded and everything but letters is dropped: the two accented letters
    // become e, '-', '2' and '_' go, and X becomes x.
    MacroTable::normaliseName("\xC9t\xE9-2_X", name, sizeof name);
    EXPECT_STREQ(name, "etex");
    // Twelve letters come back as nine, so names that differ only after the ninth letter are the
    // same name.
    MacroTable::normaliseName("abcdefghijkl", name, sizeof name);
    EXPECT_STREQ(name, "abcdefghi");
    // The alphabet is global, so the copy taken above is put back before other tests use it.
    Alphabet::global() = saved;
    EXPECT_EQ(table.find("FRUIT!"), 0);
    EXPECT_EQ(table.find("cake"), 1);
    EXPECT_EQ(table.find("pie"), -1);
}

TEST_F(MacroTableTest, NulMacroCharacterLeavesRequestsAlone)
{
    setMacroChar('\0');
    EXPECT_EQ(expanded(table, "cake AND @fruit"), "cake AND @fruit");
}

TEST_F(MacroTableTest, RefusesTheMacroAfterTheLast)
{
    MacroTable full;
    // The same name is added each time: add doesn't refuse duplicates, only an entry beyond the
    // limit, and that refusal leaves the count as it was.
    for (int i = 0; i < MacroTable::kMaxMacros; ++i)
        ASSERT_EQ(full.add(MacroEntry("m", "x")), 0);
    EXPECT_EQ(full.add(MacroEntry("m", "x")), -1);
    EXPECT_EQ(full.count(), MacroTable::kMaxMacros);
}

TEST_F(MacroTableTest, AnExpansionThatDoesNotFitFails)
{
    MacroTable big;
    big.add(MacroEntry("big", std::string(200, 'x').c_str()));
    XString request(256);
    // One expansion of 200 characters fits the capacity of 256, but two and the blank between them
    // need 401.
    request = "@big @big";
    EXPECT_EQ(big.expand(request), -1);
    ASSERT_EQ(host.messages().size(), 1u);
    EXPECT_EQ(host.last().text(), "$E 0135 Search request is too long.");
}

TEST_F(MacroTableTest, CircularMacrosStopAtOnceWithMessage120)
{
    struct Case {
        std::vector<MacroEntry> macros;
        const char *request;
        const char *named;     // by the expansion
        const char *verified;  // by verify: the first in table order
    };
    // In the third case a leads to b, b to c and c back to b. Entry a comes first in the table but
    // isn't on the circle, so b is the one named.
    const Case cases[] = {
        {{MacroEntry("a", "@a")}, "@a", "a", "a"},
        {{MacroEntry("a", "@b"), MacroEntry("b", "@a")}, "x @a", "a", "a"},
        {{MacroEntry("a", "@b"), MacroEntry("b", "(@c)"), MacroEntry("c", "y @b")}, "@a", "b", "b"},
        {{MacroEntry("c", "@b"), MacroEntry("b", "@c @b")}, "@c", "c", "c"},
    };
    for (const Case &c : cases) {
        MacroTable t;
        for (const MacroEntry &m : c.macros)
            t.add(m);
        host.clear();
        int result = 0;
        const std::string text = expanded(t, c.request, &result);
        EXPECT_EQ(result, -1) << c.request;
        // Exactly one message, however many levels the expansion had entered when it met the
        // circle.
        ASSERT_EQ(host.messages().size(), 1u) << c.request;
        EXPECT_EQ(host.last().text(), std::string("$E 0120 Macro ") + c.named + " is circular.");

        host.clear();
        EXPECT_EQ(t.verify(), -1);
        ASSERT_EQ(host.messages().size(), 1u);
        EXPECT_EQ(host.last().text(), std::string("$E 0120 Macro ") + c.verified + " is circular.");
    }
    host.clear();
    // Nesting alone is no circle: cake names fruit, and fruit names nothing.
    EXPECT_EQ(table.verify(), 0);
    EXPECT_TRUE(host.messages().empty());
}

TEST_F(MacroTableTest, MacrosThatDoubleAtEveryLevelEndWithinTheRequest)
{
    // Forty levels, each naming the next twice: the blanks between the
    // references stay in the request, so it fills up long before 2^40
    // expansions.
    MacroTable t;
    // Names are made of letters alone because digits are dropped from them: m1 and m2 would be one
    // macro. Level 0 is aa, 25 is az, 26 is ba and 39 is bn.
    auto name = [](int i) {
        return std::string(1, static_cast<char>('a' + i / 26)) + static_cast<char>('a' + i % 26);
    };
    for (int i = 0; i < 40; ++i) {
        const std::string next = "@" + name(i + 1);
        // The last level is empty, which ends the chain. Level 0 reads "@ab @ab".
        t.add(MacroEntry(name(i).c_str(), i == 39 ? "" : (next + " " + next).c_str()));
    }
    // Naming a macro twice isn't circular. The check must also finish without following each of
    // the doubling paths.
    EXPECT_EQ(t.verify(), 0);
    int result = 0;
    expanded(t, "@aa", &result);
    EXPECT_EQ(result, -1);
    ASSERT_EQ(host.messages().size(), 1u);
    EXPECT_EQ(host.last().text(), "$E 0135 Search request is too long.");

    EXPECT_EQ(macroTable(), nullptr);
    setMacroTable(&t);
    EXPECT_EQ(macroTable(), &t);
    // The installed table is a local of this test, so the pointer is cleared before the table goes
    // out of scope.
    setMacroTable(nullptr);
}

// The block byte for byte: sections count from 0, and the name added as "Cake" is stored in lower
// case.
const char kGolden[] = "Textrova Macros\r\n"
                       "Count = 2\r\n"
                       "[0]\r\n"
                       "Name = fruit\r\n"
                       "Exp = apple OR pear\r\n"
                       "[1]\r\n"
                       "Name = cake\r\n"
                       "Exp = @fruit AND flour\r\n";

TEST_F(MacroTableTest, WritesItsBlockAndReadsItBack)
{
    const std::string path = scratchPath("macros_test");
    ASSERT_EQ(table.saveAs(path.c_str()), 0);
    EXPECT_EQ(readFile(path), kGolden);

    MacroTable back;
    ASSERT_EQ(back.loadFrom(path.c_str()), 0);
    ASSERT_EQ(back.count(), 2);
    EXPECT_STREQ(back.entry(1).name, "cake");
    EXPECT_STREQ(back.entry(1).expansion, "@fruit AND flour");
    EXPECT_EQ(expanded(back, "@cake"), "apple OR pear AND flour");

    // Line feeds in a text would split its setting.
    MacroTable lines;
    lines.add(MacroEntry("a", "x\r\ny"));
    // CR and LF each become a blank, hence two blanks between x and y.
    EXPECT_STREQ(lines.entry(0).expansion, "x  y");
    std::remove(path.c_str());
}

TEST_F(MacroTableTest, ReadsWhatOtherWritersLeave)
{
    struct Case {
        const char *what;
        std::string file;
        int result;
        int count;
        const char *name0;
    };
    // The table holds two entries before each load, so the results tell replaced entries from kept
    // ones. A foreign block changes nothing, a count is held to 0 to 250, and an entry whose
    // section is missing keeps its old contents.
    const Case cases[] = {
        {"other block", "Textrova Options\r\nCount = 1\r\n", -1, 2, "fruit"},
        {"line feeds only", "Textrova Macros\nCount = 1\n[0]\nName = Pie2\nExp = p\n", 0, 1, "pie"},
        {"count above 250", "Textrova Macros\r\nCount = 99999\r\n[0]\r\nName = x\r\n", 0, 250, "x"},
        {"negative count", "Textrova Macros\r\nCount = -5\r\n", 0, 0, ""},
        {"missing section keeps entry", "Textrova Macros\r\nCount = 1\r\n", 0, 1, "fruit"},
    };
    const std::string path = scratchPath("macros_read");
    for (const Case &c : cases) {
        MacroTable t;
        t.add(MacroEntry("fruit", "apple OR pear"));
        t.add(MacroEntry("cake", "@fruit"));
        writeFile(path, c.file);
        EXPECT_EQ(t.loadFrom(path.c_str()), c.result) << c.what;
        EXPECT_EQ(t.count(), c.count) << c.what;
        // Entry 0 is read even when the count is 0, and its name is then empty.
        EXPECT_STREQ(t.entry(0).name, c.name0) << c.what;
    }
    std::remove(path.c_str());
}

TEST_F(MacroTableTest, DamagedFilesEndInAResult)
{
    // The count line still says 2, so the self-naming macro in section 2 lies beyond the count of
    // the undamaged block.
    const std::string golden = std::string(kGolden) + "[2]\r\nName = loop\r\nExp = (@loop)\r\n";
    const std::string path = scratchPath("macros_damaged");
    for (const damagedcopies::Copy &copy : damagedcopies::of(golden, 3)) {
        writeFile(path, copy.bytes);
        MacroTable t;
        const int result = t.loadFrom(path.c_str());
        // Damage may or may not make the load fail. Either way the count must stay in range and
        // the table must still expand requests.
        EXPECT_TRUE(result == 0 || result == -1) << copy.what;
        EXPECT_GE(t.count(), 0) << copy.what;
        EXPECT_LE(t.count(), MacroTable::kMaxMacros) << copy.what;
        for (const char *request : {"@fruit @cake", "@loop", "(@cake) @x"}) {
            XString text(request);
            const int r = t.expand(text);
            EXPECT_TRUE(r == 0 || r == -1) << copy.what;
        }
        // The result is ignored, as a damaged copy may well hold a circle; the call only has to
        // return.
        t.verify();
    }
    std::remove(path.c_str());
}

}  // namespace
