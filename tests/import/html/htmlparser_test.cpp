// The HTML parser: tokens of the documented edge cases, the entity table
// against Python's html.entities and html.unescape (htmlentitycases.h), the
// mended entity and reference forms, UTF-8 documents, the tag writer and
// the entity log.
#include "import/html/htmlentitytable.h"
#include "import/html/htmlparser.h"
#include "import/html/htmltag.h"
#include "tests/import/htmlentitycases.h"
#include "tests/import/memorydocument.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// A parser over bytes held by the object.
class Parse {
public:
    // Copies or moves of a Parse would leave memory_ pointing into the bytes_ of the old object,
    // so the tests build each one in place. Logging is switched on here, before the first token is
    // read, because the entity log is filled while text is parsed.
    explicit Parse(std::string bytes, bool logging = false)
        : bytes_(std::move(bytes)), memory_{reinterpret_cast<const uint8_t *>(bytes_.data()),
                                            static_cast<int32_t>(bytes_.size()), 0},
          source_(memorydoc::sourceOver(memory_, "x.htm")), parser_(source_)
    {
        parser_.entityLogging = logging ? 1 : 0;
    }

    // The tokens as text: "T(text)" for a run, "<NAME>" or "</NAME>" with
    // the code for a tag, "END" at the end.
    std::string tokens(int limit = 1000)
    {
        std::string out;
        // The limit stops a parser that gives tokens without end. The result then lacks the
        // closing END, so the comparison in the test fails instead of hanging.
        for (int i = 0; i < limit; ++i) {
            const int32_t code = parser_.nextToken();
            if (!out.empty())
                out += ' ';
            if (code == HtmlCode::kEnd)
                return out + "END";
            if (code == HtmlCode::kText) {
                out += "T(" + text() + ")";
                continue;
            }
            // A line break in preformatted text comes with the code of BR but reads no tag, so
            // tag() still holds the last one read, PRE for instance. That difference is what tells
            // LF from a real BR here; a break that follows a BR tag would be shown as the tag.
            if (code == HtmlCode::kBr && parser_.tag().code() != HtmlCode::kBr) {
                out += "LF";
                continue;
            }
            out += std::string(parser_.tag().isEndTag() ? "</" : "<") + parser_.tag().name() + ":" +
                   std::to_string(code) + ">";
        }
        return out;
    }

    // Drains the current text run. A run can be longer than part, so getText is called until
    // hasText says nothing is left. The pieces are added by their length, not up to a zero byte.
    std::string text()
    {
        std::string out;
        XString part(64);
        while (parser_.hasText()) {
            parser_.getText(part);
            out.append(part.c_str(), static_cast<size_t>(part.length()));
        }
        return out;
    }

    // The text of the whole document, runs joined.
    std::string allText()
    {
        // Tags and preformatted line breaks leave no mark in the result, so runs on both sides of
        // a tag stand directly next to each other.
        std::string out;
        for (int32_t code = parser_.nextToken(); code != HtmlCode::kEnd; code = parser_.nextToken())
            if (code == HtmlCode::kText)
                out += text();
        return out;
    }

    HtmlParser &parser() { return parser_; }

private:
    // The order of these members matters: memory_ points into bytes_, source_ is made over memory_
    // and parser_ reads from source_. They are built in the order of declaration, and destroyed in
    // reverse, so the parser goes before the bytes it reads.
    std::string bytes_;
    memorydoc::Memory memory_;
    trvInputSource source_;
    HtmlParser parser_;
};

TEST(HtmlParser, TokensOfTheEdgeCases)
{
    struct Case {
        const char *input;
        const char *tokens;
    };
    // Outside PRE a line break becomes one blank and the white space after it is dropped, while
    // blanks before it stay: two blanks, a break and a tab give three blanks. Inside PRE the
    // carriage return stays in the text and the line feed is a token of its own. The tag NONE has
    // id 0 in the tag map and shows up as an empty text run.
    const Case cases[] = {
        {"a<B>b</B>", "T(a) <B:2> T(b) </B:2> END"},
        {"", "END"},
        {"<script>var a = 1;</script><style>p {}</style>", "<SCRIPT:-1> T(var a = 1;) </SCRIPT:-1> <STYLE:-1> T(p {}) </STYLE:-1> END"},
        {"x\r\n   y", "T(x y) END"},
        {"x  \r\n\ty z", "T(x   y z) END"},
        {"<pre>a\r\nb</pre>c\nd", "<PRE:28> T(a\r) LF T(b) </PRE:28> T(c d) END"},
        {"R&D</td>", "T(R&D) </TD:31> END"},
        {"&#233<b>x", "T(\xe9) <B:2> T(x) END"},
        {"<none>t", "T() T(t) END"},
        {"<!-- a > b -->", "<!--:-1> T( b -->) END"}, // a '>' ends the comment's tag
        {"<p", "<P:27> END"},
        {"text<", "T(text) <:-1> END"},
        {"<BR>\x00z", "<BR:4> T() T(z) END"},
    };
    for (const Case &c : cases) {
        // Each case is given with its length: one holds a NUL byte.
        std::string input(c.input);
        // The conversion from a C string stopped at the zero byte and kept only the four bytes of
        // the BR tag. The case is known by that beginning, and all six bytes are put back by
        // giving the length.
        if (input.rfind("<BR>", 0) == 0)
            input = std::string("<BR>\0z", 6);
        Parse p(input);
        EXPECT_EQ(c.tokens, p.tokens()) << c.input;
    }
}

TEST(HtmlParser, TagsAndAttributes)
{
    struct Case {
        const char *input;
        const char *name;
        int32_t code;
        std::vector<std::pair<std::string, std::string>> attributes;
    };
    // Attribute names come back in upper case and values keep their case. Backslashes turn into
    // slashes only in a value without quotes, and entities in values are decoded. A tag name
    // outside the tag map has the code -1.
    const Case cases[] = {
        {"<!-- note -->", "!--", -1, {{"NOTE", "--"}}},
        {"<IMG SRC=a\\b.gif>", "IMG", 21, {{"SRC", "a/b.gif"}}},
        {"<IMG SRC=\"a\\b.gif\">", "IMG", 21, {{"SRC", "a\\b.gif"}}},
        {"<a href = 'x.htm#top' name=\"n m\">", "A", 1, {{"HREF", "x.htm#top"}, {"NAME", "n m"}}},
        {"<A NAME HREF=x>", "A", 1, {{"NAME", "HREF"}, {"=", "x"}}}, // a bare attribute takes the next word
        {"<td align=center nowrap>", "TD", 31, {{"ALIGN", "center"}, {"NOWRAP", ""}}},
        {"<meta content=\"a &amp; b\">", "META", 24, {{"CONTENT", "a & b"}}},
        {"<a href=\"q?x=1&y=2\">", "A", 1, {{"HREF", "q?x=1&y=2"}}},
        {"<a title=\"&foo\">", "A", 1, {{"TITLE", "&foo"}}}, // the quote ends the value
        {"<p class=\"a\r\nb\nc\">", "P", 27, {{"CLASS", "a \nb c"}}}, // a second break stays
        {"</Body >", "BODY", 3, {}},
    };
    for (const Case &c : cases) {
        Parse p(c.input);
        EXPECT_EQ(c.code, p.parser().nextToken()) << c.input;
        const HtmlTag &tag = p.parser().tag();
        EXPECT_STREQ(c.name, tag.name()) << c.input;
        // This must be an ASSERT: with a differing count the loop below would ask for attributes
        // that the tag does not have.
        ASSERT_EQ(static_cast<int32_t>(c.attributes.size()), tag.attributeCount()) << c.input;
        for (size_t i = 0; i < c.attributes.size(); ++i) {
            XString name, value;
            tag.getAttributeAt(static_cast<int32_t>(i), name, value);
            EXPECT_EQ(c.attributes[i].first, name.c_str()) << c.input;
            // An empty value is stored as one blank.
            EXPECT_EQ(c.attributes[i].second.empty() ? " " : c.attributes[i].second, value.c_str()) << c.input;
        }
    }
    Parse end("</b>");
    end.parser().nextToken();
    EXPECT_TRUE(end.parser().tag().isEndTag());

    // The name of 100 letters is cut to 72, and the rest of it must be skipped, not taken for an
    // attribute: A is still found afterwards with its value 1.
    Parse longName("<" + std::string(100, 'q') + " a=1>");
    EXPECT_EQ(-1, longName.parser().nextToken());
    EXPECT_EQ(std::string(72, 'Q'), longName.parser().tag().name());
    // A failed lookup returns -1 and leaves the caller's string as it was, which the preset text
    // shows.
    XString value("kept");
    EXPECT_EQ(-1, longName.parser().tag().getAttribute("B", value));
    EXPECT_STREQ("kept", value.c_str());
    EXPECT_EQ(0, longName.parser().tag().getAttribute("A", value));
    EXPECT_STREQ("1", value.c_str());
    // The result 0 means found and -1 means missing, so it cannot be used as a truth value. The
    // name is compared with its case, and names are stored in upper case, so a small a finds
    // nothing.
    EXPECT_EQ(0, longName.parser().tag().hasAttribute("A"));
    EXPECT_EQ(-1, longName.parser().tag().hasAttribute("a"));
}

TEST(HtmlParser, TagWriterAndDump)
{
    Parse p("<a href=\"x y\" nowrap>T</a><!-- c -->");
    p.parser().nextToken();
    XString out;
    out << p.parser().tag();
    EXPECT_STREQ("<A HREF = \"x y\" NOWRAP>", out.c_str());
    // Two calls are needed: the first gives the text T, the second the end tag.
    p.parser().nextToken();
    p.parser().nextToken();
    out.clear();
    out << p.parser().tag();
    EXPECT_STREQ("</A>", out.c_str());
    p.parser().nextToken();
    out.clear();
    out << p.parser().tag();
    // The writer puts out a fixed text for a comment tag; the c of the source is not written back.
    EXPECT_STREQ("<!-- Comment -->", out.c_str());

    Parse d("a<B x=1>b</B>");
    std::ostringstream dump;
    d.parser().dump(dump);
    EXPECT_EQ("a<B(2) X = \"1\">\nb</B(2)>\n", dump.str());
}

// The table has 8 rows ahead of the 62 letter rows, 70 together, which is why the letters are
// reached with 8 + i. Each letter is checked both ways, from name to byte with lookup and from
// byte to name with nameOf.
TEST(HtmlEntityTable, RowsAgainstPython)
{
    const HtmlEntityTable &table = htmlEntityTable();
    ASSERT_EQ(70, table.rowCount());
    ASSERT_EQ(62u, sizeof kHtmlLetterEntities / sizeof kHtmlLetterEntities[0]);
    for (int i = 0; i < 62; ++i) {
        EXPECT_STREQ(kHtmlLetterEntities[i].name, table.row(8 + i).name);
        EXPECT_EQ(kHtmlLetterEntities[i].code, table.row(8 + i).code);
        char out[8];
        ASSERT_EQ(0, table.lookup(out, kHtmlLetterEntities[i].name));
        EXPECT_EQ(kHtmlLetterEntities[i].code, static_cast<unsigned char>(out[0]));
        EXPECT_STREQ(kHtmlLetterEntities[i].name, table.nameOf(static_cast<unsigned char>(kHtmlLetterEntities[i].code)));
    }
    // Entity names are matched with their case, so Amp is unknown, and a failed lookup does not
    // touch the buffer. A replacement can be longer than one byte: trade gives four characters and
    // the closing zero.
    char out[8] = "x";
    EXPECT_EQ(-1, table.lookup(out, "Amp"));
    EXPECT_STREQ("x", out);
    EXPECT_EQ(0, table.lookup(out, "trade"));
    EXPECT_STREQ("(tm)", out);
    EXPECT_STREQ("copy", table.nameOf(0));
    EXPECT_STREQ("nbsp", table.nameOf(32));
    EXPECT_STREQ("amp", table.nameOf('&'));
    // In Latin-1 the codes 215 and 247 are the multiplication and division signs, which lie among
    // the accented letters. The table has no name for them, and nameOf answers with a null
    // pointer.
    EXPECT_EQ(nullptr, table.nameOf(215));
    EXPECT_EQ(nullptr, table.nameOf(247));
    EXPECT_EQ(nullptr, table.nameOf('a'));

    EXPECT_EQ(24, htmlTagMap().getId("meta"));
    EXPECT_EQ(0, htmlTagMap().getId("NONE"));
    EXPECT_EQ(-1, htmlTagMap().getId("TABLE"));
    EXPECT_EQ(-1, htmlTagMap().getId(""));
}

TEST(HtmlParser, EntityTextsAgainstHtmlUnescape)
{
    for (const HtmlEntityCase &c : kHtmlEntityCases) {
        // Between letters, and at the very end of the input.
        Parse inner(std::string("[") + c.text + "]");
        // The closing bracket shows where the parser stops reading a reference. One byte too many
        // would swallow it, and a semicolon left over would stand before it.
        EXPECT_EQ(std::string("[") + c.expected + "]", inner.allText()) << c.text;
        Parse last(c.text);
        EXPECT_EQ(c.expected, last.allText()) << c.text;
    }
}

TEST(HtmlParser, EntityLogHoldsTheSourceForms)
{
    Parse p("a&amp;b&eacute&#x41;&bogus;c", true);
    ASSERT_EQ(HtmlCode::kText, p.parser().nextToken());
    // The literal is split after the byte e9 because the A that follows is a hex digit and would
    // be read as part of the escape.
    EXPECT_EQ("a&b\xe9" "A&bogus;c", p.text());
    HtmlEntityLog log;
    p.parser().takeEntityLog(log);
    ASSERT_EQ(4, log.count());
    const char *texts[] = {"&amp", "&eacute", "&#x41", "&bogus"};
    // Starts and lengths count in the decoded text, not in the source. There the ampersand is at
    // 1, the accented letter at 3, the A at 4 and the unknown entity at 5. That one stays as
    // written, so it covers 7 characters with its semicolon, though the logged form leaves the
    // semicolon out.
    const int starts[] = {1, 3, 4, 5};
    const int lengths[] = {1, 1, 1, 7};
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(texts[i], log.textAt(i));
        EXPECT_EQ(starts[i], log.startAt(i));
        EXPECT_EQ(lengths[i], log.lengthAt(i));
    }
    HtmlEntityLog again;
    p.parser().takeEntityLog(again);
    EXPECT_EQ(0, again.count());

    Parse off("&amp;");
    off.parser().nextToken();
    // The log passed in still holds the four entries from above, so the count of 0 also shows that
    // taking a log replaces what was there.
    off.parser().takeEntityLog(log);
    EXPECT_EQ(0, log.count());
}

TEST(HtmlParser, Utf8Documents)
{
    struct Case {
        std::string input;
        std::string text;
    };
    // Valid sequences become Windows-1252 bytes: the quote e2 80 99 is 92 and the euro sign e2 82
    // ac is 80. Broken, overlong and surrogate sequences stay byte for byte. Valid characters
    // without a place in that code page, the emoji and the full-width less-than sign, become
    // question marks.
    const std::string body = "caf\xC3\xA9 \xE2\x80\x99x\xE2\x82\xAC \xC3( \xE0\x80\x80 \xED\xA0\x80 \xF0\x9F\x98\x80 \xEF\xBC\x9C";
    const std::string decoded = "caf\xE9 \x92x\x80 \xC3( \xE0\x80\x80 \xED\xA0\x80 ? ?";
    const Case cases[] = {
        {"\xEF\xBB\xBF" + body, decoded},
        {"<meta charset=\"UTF-8\">" + body, decoded},
        {"<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=utf-8\">" + body, decoded},
        {"<?xml version=\"1.0\" encoding='utf-8'?>" + body, decoded},
        {"<meta charset=\"iso-8859-1\">" + body, body}, // bytes stay
        {body, body},
    };
    for (const Case &c : cases) {
        Parse p(c.input);
        EXPECT_EQ(c.text, p.allText()) << c.input;
        // The expected text differs from body just in the cases that are to be decoded, so the
        // comparison also serves as the expected flag.
        EXPECT_EQ(c.text != body, p.parser().isUtf8()) << c.input;
    }
    // A declaration after the first 1024 bytes is not looked for.
    Parse late(std::string(1030, ' ') + "<meta charset=utf-8>\xC3\xA9");
    EXPECT_FALSE(late.parser().isUtf8());

    // Each decoded sequence is logged with its bytes; a rewind skips the mark.
    Parse logged("\xEF\xBB\xBF" "a\xC3\xA9&amp;\xE2\x80\x99", true);
    // The second pass must give the same starts as the first, counted from the first character
    // after the mark. The quote is at 3, since the two-byte letter before it counts as one.
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_EQ(HtmlCode::kText, logged.parser().nextToken());
        EXPECT_EQ("a\xE9&\x92", logged.text());
        HtmlEntityLog log;
        logged.parser().takeEntityLog(log);
        ASSERT_EQ(3, log.count());
        EXPECT_STREQ("\xC3\xA9", log.textAt(0));
        EXPECT_EQ(1, log.startAt(0));
        EXPECT_STREQ("&amp", log.textAt(1));
        EXPECT_STREQ("\xE2\x80\x99", log.textAt(2));
        EXPECT_EQ(3, log.startAt(2));
        logged.parser().rewind();
    }
}

TEST(HtmlParser, RunsAreHandedOutInPieces)
{
    const std::string text(2000, 'w');
    Parse p(text);
    std::string all;
    int runs = 0;
    for (int32_t code = p.parser().nextToken(); code != HtmlCode::kEnd; code = p.parser().nextToken()) {
        ++runs;
        XString part(100);
        while (p.parser().hasText()) {
            p.parser().getText(part);
            EXPECT_LE(part.length(), 99);
            all += part.c_str();
        }
    }
    EXPECT_EQ(text, all);
    // A long text arrives as several text tokens, and each token again in pieces. In whole numbers
    // 2000 / 447 is 4, so at least four runs are expected.
    EXPECT_GE(runs, 2000 / 447);
    EXPECT_EQ(1000, p.parser().progress());
    p.parser().rewind();
    EXPECT_EQ(0, p.parser().progress());
}

TEST(HtmlParser, HostileInputsEnd)
{
    // The inputs repeat one construct many times or make one value very long. The first number,
    // 99999999999, does not fit in 32 bits.
    const std::string inputs[] = {
        std::string(1 << 20, '<'),
        "<img src=\"" + std::string(1 << 20, 'a') + "\">",
        std::string(1 << 18, '&'),
        "&#99999999999;&#x" + std::string(5000, 'f') + ";",
        "<a " + std::string(100000, '=') + ">",
        std::string(100000, '\n'),
    };
    for (const std::string &input : inputs) {
        Parse p(input);
        int tokens = 0;
        // The largest input is little more than a million bytes, so ten million tokens can only be
        // reached by a parser that gives tokens without moving on.
        while (p.parser().nextToken() != HtmlCode::kEnd && tokens < 10000000) {
            p.text();
            ++tokens;
        }
        EXPECT_LT(tokens, 10000000);
        EXPECT_TRUE(p.parser().atEnd());
    }
}

} // namespace
