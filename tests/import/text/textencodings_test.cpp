// Plain text and HTML in UTF-8 (with or without a byte-order mark) and in
// UTF-16 with a mark: the readers decode them to Windows-1252, a character
// the page lacks becoming its best fit or '?', while 8-bit text and text
// that is no valid UTF-8 stay the bytes they are.
#include "import/importfile.h"
#include "import/textline.h"
#include "tests/import/plaintextsetup.h"
#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string readBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string ansiOf(const std::string &utf8)
{
    std::string out(utf8.size(), '\0');
    out.resize(utf8ToAnsi(utf8.data(), utf8.size(), &out[0], out.size()));
    return out;
}

// Every line's text, blanks and line ends left out.
std::string compactText(ImportFile &file)
{
    std::string out;
    file.rewind();
    TextLine line;
    for (int r = 0; r == 0;) {
        r = file.getLine(line);
        XString text(TextLine::kTextSize + 1);
        line.getText(text);
        for (const char *p = text.c_str(); *p != '\0'; ++p)
            if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n')
                out += *p;
    }
    return out;
}

std::string compact(const std::string &text)
{
    std::string out;
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            out += c;
    return out;
}

class TextEncodings : public ::testing::Test {
protected:
    void SetUp() override { registerPlainTextViewers(); }
    IoTestDir dir_;
};

TEST_F(TextEncodings, PlainTextFilesWithAndWithoutMarks)
{
    const std::string want = compact(ansiOf(readBytes(testData("text-encodings.source.txt"))));
    ASSERT_NE(want.find("\xF6" "ffne"), std::string::npos);
    // Made by iconv from the UTF-8 source (see the data folder's README).
    for (const char *name : {"text-encodings.source.txt", "text-encodings-utf8-bom.txt",
                             "text-encodings-utf16le.txt", "text-encodings-utf16be.txt"}) {
        SCOPED_TRACE(name);
        ImportFile file;
        ASSERT_EQ(file.openFile(testData(name).c_str()), 0);
        EXPECT_EQ(file.getTypeCode(), TypeCode::kAnsi);
        EXPECT_EQ(compactText(file), want);
        // Read again from the start, and once more after the reader is
        // rewound: the mark is passed over each time.
        EXPECT_EQ(compactText(file), want);
    }
}

TEST_F(TextEncodings, TextThatIsNoUtf8StaysItsBytes)
{
    const struct {
        const char *what;
        std::string bytes;
        std::string text;
    } cases[] = {
        {"Windows-1252", "caf\xE9 cr\xE8me", "caf\xE9" "cr\xE8me"},
        {"ASCII", "plain words", "plainwords"},
        {"UTF-8 with one bad byte", "\xC3\xB6" "ffne \xFF", "\xC3\xB6" "ffne\xFF"},
        {"a lead byte without its trail", "gro\xC3" "e", "gro\xC3" "e"},
        {"a marked document's ill-formed bytes are its own", "\xEF\xBB\xBF" "a\xE2\x82" "b \xC3\xA9", "a\xE2\x82" "b\xE9"},
        {"UTF-16 with a pair beyond the plane and a lone half",
         std::string("\xFF\xFE" "a\0\x3D\xD8\x00\xDE" "b\0\x3D\xD8" "c\0", 14), "a?b?c"},
        {"UTF-16 with an odd last byte", std::string("\xFE\xFF\0x\0y\0", 7), "xy"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir_.write("case.txt", c.bytes);
        ImportFile file;
        ASSERT_EQ(file.openFile(path.c_str()), 0);
        EXPECT_EQ(compactText(file), c.text);
    }
}

TEST_F(TextEncodings, Utf16AndUndeclaredUtf8Html)
{
    const std::string html = "<html><head><title>T</title></head><body><p>Bitte \xC3\xB6" "ffne &amp; "
                             "pr\xC3\xBC" "fe \xE2\x80\x9C" "dies\xE2\x80\x9D</p></body></html>";
    const std::string want = "T" "Bitte\xF6" "ffne&pr\xFC" "fe\x93" "dies\x94";
    std::string utf16le = "\xFF\xFE";
    std::string utf16be = "\xFE\xFF";
    // ASCII and Latin-1 units are enough for this text, plus the quotes.
    for (size_t i = 0; i < html.size();) {
        uint32_t cp = static_cast<unsigned char>(html[i]);
        size_t n = 1;
        if (cp >= 0xE0) {
            cp = ((cp & 0x0F) << 12) | ((html[i + 1] & 0x3F) << 6) | (html[i + 2] & 0x3F);
            n = 3;
        } else if (cp >= 0xC0) {
            cp = ((cp & 0x1F) << 6) | (html[i + 1] & 0x3F);
            n = 2;
        }
        utf16le += static_cast<char>(cp & 0xFF);
        utf16le += static_cast<char>(cp >> 8);
        utf16be += static_cast<char>(cp >> 8);
        utf16be += static_cast<char>(cp & 0xFF);
        i += n;
    }
    auto littleEndian = [](const std::u16string &units) {
        std::string out = "\xFF\xFE";
        for (const char16_t u : units) {
            out += static_cast<char>(u & 0xFF);
            out += static_cast<char>(u >> 8);
        }
        return out;
    };
    const struct {
        const char *what;
        std::string bytes;
        std::string text;
    } cases[] = {
        {"UTF-8 without a declaration", html, want},
        {"UTF-16 with a pair beyond the plane and a lone half",
         littleEndian(u"<html><body>a\xD83D\xDE00" u"b\xD83D" u"c &lt;\xD83D<b>d</b></body></html>"), "a?b?c<?d"},
        {"UTF-16 little-endian", utf16le, want},
        {"UTF-16 big-endian", utf16be, want},
        {"undeclared bytes that are no UTF-8", "<html><body>caf\xE9 \xC3</body></html>", "caf\xE9\xC3"},
        {"a declared 8-bit set wins",
         "<html><head><meta charset=\"iso-8859-1\"></head><body>gr\xC3\xBC\xC3\x9F</body></html>",
         "gr\xC3\xBC\xC3\x9F"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A name that says nothing: the bytes alone make it HTML.
        const std::string path = dir_.write("page.txt", c.bytes);
        ImportFile file;
        ASSERT_EQ(file.openFile(path.c_str()), 0);
        EXPECT_STREQ(file.getTypeName(), "HTML");
        EXPECT_EQ(compactText(file), c.text);
    }
}

}  // namespace
