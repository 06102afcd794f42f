/*
 * Checks the RTF that RtfMaker writes by comparing whole output strings, control words and blanks
 * included. Two tests run tables of cases: each case gets a new maker, performs its calls on it
 * and compares the collected text with the expected bytes. One table covers the ordinary
 * operations, the other names and labels that contain markup. The last test appends enough lines
 * to make the buffer grow and checks the length and the end of the text.
 */
#include "import/rtfmaker.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// The operation is a function, so that one row can hold a sequence of calls, such as a link
// opened, filled and closed.
struct MakerCase {
    const char *what;
    std::function<void(RtfMaker &)> write;
    std::string expected;
};

// Takes the length from the maker instead of stopping at a zero byte, so a wrong length shows up
// as a difference.
std::string textOf(const RtfMaker &maker) { return std::string(maker.text(), static_cast<size_t>(maker.length())); }

} // namespace

TEST(RtfMaker, WritesEachOperationByteForByte)
{
    // Most rows leave out begin(), so the expected text is only what the operation itself adds.
    // Literals are split after some hex escapes because a following letter such as b would be read
    // as another hex digit.
    const MakerCase cases[] = {
        {"begin", [](RtfMaker &m) { m.begin(); }, "{\\rtf1\\ansi\n"},
        {"escapes", [](RtfMaker &m) { m.putText("a{b}\\c"); }, "a\\{b\\}\\\\c"},
        {"tab and newline", [](RtfMaker &m) { m.putText("x\ty\n"); }, "x\\tab y\\par \n"},
        {"high bytes unchanged", [](RtfMaker &m) { m.putText("caf\xe9 \x80\xff"); }, "caf\xe9 \x80\xff"},
        {"null text", [](RtfMaker &m) { m.putText(nullptr); }, ""},
        {"control bytes escaped", [](RtfMaker &m) { m.putText("a\x01" "b\rc\x1a" "d\x1f"); },
         "a\\'01b\\'0dc\\'1ad\\'1f"},
        {"paragraph", [](RtfMaker &m) { m.putPar(); }, "\\par \n"},
        {"field blanks", [](RtfMaker &m) { m.beginField("Doc Title"); }, "{\\TextrovaField Doc_Title}"},
        {"field end", [](RtfMaker &m) { m.endField(); }, "{\\TextrovaField }"},
        {"labelled field", [](RtfMaker &m) { m.putLabeledField("Author", "Ann"); },
         "\\par\\li1152\\fi0\\b Author:  \\plain {\\TextrovaField Author}Ann\\par {\\TextrovaField }"},
        {"labelled field keeps label blanks", [](RtfMaker &m) { m.putLabeledField("Last Author", "B"); },
         "\\par\\li1152\\fi0\\b Last Author:  \\plain {\\TextrovaField Last_Author}B\\par {\\TextrovaField }"},
        {"link", [](RtfMaker &m) { m.beginLink(); m.putText("here"); m.endLink(); },
         "\\strike here\\strike0 "},
        {"hidden", [](RtfMaker &m) { m.beginHidden(); m.putText("a.htm"); m.endHidden(); }, "{\\v a.htm}"},
        {"begin empties", [](RtfMaker &m) { m.putText("old"); m.begin(); }, "{\\rtf1\\ansi\n"},
    };
    for (const MakerCase &c : cases) {
        // Text collects in the maker from call to call, so a shared one would carry each row's
        // output into the next.
        RtfMaker maker;
        c.write(maker);
        EXPECT_EQ(c.expected, textOf(maker)) << c.what;
    }
}

// Document names come from outside: a name must not end the field mark
// early or carry control words into the document, and a label is text.
TEST(RtfMaker, NamesFromDocumentsCannotBreakTheMarkup)
{
    // A field name loses braces, backslashes and control bytes, and its blanks become underscores:
    // "a}{\par b" ends as "apar_b". In a labelled field the same string is used twice, escaped as
    // the visible label ("a\}b") and stripped as the field name ("ab").
    const MakerCase cases[] = {
        {"field name braces", [](RtfMaker &m) { m.beginField("a}{\\par b"); }, "{\\TextrovaField apar_b}"},
        {"field name controls", [](RtfMaker &m) { m.beginField("x\ty\nz\x01"); }, "{\\TextrovaField xyz}"},
        {"field name null", [](RtfMaker &m) { m.beginField(nullptr); }, "{\\TextrovaField }"},
        {"field name high bytes kept", [](RtfMaker &m) { m.beginField("R\xe9sum\xe9"); },
         "{\\TextrovaField R\xe9sum\xe9}"},
        {"label escaped", [](RtfMaker &m) { m.putLabeledField("a}b", "t"); },
         "\\par\\li1152\\fi0\\b a\\}b:  \\plain {\\TextrovaField ab}t\\par {\\TextrovaField }"},
    };
    for (const MakerCase &c : cases) {
        RtfMaker maker;
        c.write(maker);
        EXPECT_EQ(c.expected, textOf(maker)) << c.what;
    }
}

TEST(RtfMaker, GrowsBeyondItsFirstRoom)
{
    RtfMaker maker;
    maker.begin();
    const std::string line(999, 'w');
    for (int i = 0; i < 100; ++i)
        maker.putText((line + "\n").c_str());
    // begin() writes 12 bytes, and each newline becomes the 6 bytes of "\par " and a line feed, so
    // the total is 12 + 100 * 1005 = 100512.
    EXPECT_EQ(12 + 100 * (999 + 6), maker.length());
    // This string is built without a length, so the text must also be followed by a terminating
    // zero.
    EXPECT_EQ(std::string(maker.text() + maker.length() - 6), "\\par \n");
}
