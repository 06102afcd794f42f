// The HTML copy with hits marked: exact bytes for the cases that matter
// (links, TITLE, images with and without ALT, entities, header and footer,
// positions repeated or unreachable), and over real HTML files, every word
// position of the HTML reader marked at once: each mark holds the reader's
// word of its number.
#include "api/convert/convertfile.h"
#include "commandoutput.h"
#include "converttesthelpers.h"
#include "import/formatterwords.h"
#include "import/importfile.h"
#include "import/importfileexception.h"
#include "import/plaintextsetup.h"
#include "import/textformat.h"
#include "import/wordreader.h"
#include "io/iotestdir.h"
#include "objects/text/alphabet.h"
#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

using converttest::convert;

namespace {

class HtmlHighlighterTest : public ::testing::Test {
protected:
    void SetUp() override { registerPlainTextViewers(); }

    // Each call rewrites page.htm, whose extension selects the HTML copy. The result is checked
    // here, so the cases compare only the text.
    std::string copy(const std::string &html, const std::vector<int32_t> &hits, const char *before = "[",
                      const char *after = "]")
    {
        const auto out = convert(dir_.write("page.htm", html), hits, before, after);
        EXPECT_EQ(out.result, 0);
        return out.html;
    }

    IoTestDir dir_;
};

TEST_F(HtmlHighlighterTest, CopiesThePageWithMarksAroundTheHitWords)
{
    const struct {
        const char *what;
        // The copy is not byte for byte: tag and attribute names come out in upper case, values in
        // double quotes with " = " before them, quotes inside a value as references, and a
        // comment's text is replaced.
        std::string html;
        // Words count from 1 through the whole page, TITLE and ALT texts included. In the ALT case
        // a is 1, red 2, car 3, b 4 and c 5, so hits 2, 4 and 5 mark only b and c. An image
        // without ALT takes one number itself.
        std::vector<int32_t> hits;
        // A mark never sits inside an open link: the link is closed, the mark opened, and the link
        // opened again within it, with the same steps in reverse at the end. A hit on a link's
        // only word therefore leaves an empty link on either side.
        std::string expected;
    } cases[] = {
        {"plain words", "<P>one two, three</P>", {2}, "<P>one [two], three</P>"},
        {"hits given either way round, numbered in order", "<P>a b c d e f</P>", {5, 2},
         "<P>a [b] c d [e] f</P>"},
        {"attributes written back escaped", "<a href='x.htm?a=1&amp;b=\"2\"'>go</a>", {1},
         "<A HREF = \"x.htm?a=1&amp;b=&quot;2&quot;\"></A>[<A HREF = \"x.htm?a=1&amp;b=&quot;2&quot;\">go</A>]"
         "<A HREF = \"x.htm?a=1&amp;b=&quot;2&quot;\"></A>"},
        {"a hit in a TITLE keeps its number but has no marks", "<TITLE>Top word</TITLE><P>body text</P>",
         {2, 3}, "<TITLE>Top word</TITLE><P>[body] text</P>"},
        {"an image without ALT is one word", "<P>a <IMG SRC=\"x.gif\"> b</P>", {3},
         "<P>a <IMG SRC = \"x.gif\"> [b]</P>"},
        {"ALT text words count, get no marks, and do not hold up later hits",
         "<P>a <IMG ALT=\"red car\" SRC=\"c.gif\"> b c</P>", {2, 4, 5},
         "<P>a <IMG ALT = \"red car\" SRC = \"c.gif\"> [b] [c]</P>"},
        {"entities go back with one semicolon", "<P>a &amp; &lt c &eacute;t&eacute;</P>", {3},
         "<P>a &amp; &lt; c [&eacute;t&eacute;]</P>"},
        {"a repeated position marks once", "<P>a b c</P>", {2, 2, 3}, "<P>a [b] [c]</P>"},
        {"a position past the end leaves no mark", "<P>a b</P>", {1, 9}, "<P>[a] b</P>"},
        {"a hit ends at a breaking tag", "<P>a</P><P>b</P>", {1}, "<P>[a]</P><P>b</P>"},
        {"markup inside a word keeps the hit open", "<P>wo<i>rd</i> x</P>", {1}, "<P>[wo<I>rd</I>] x</P>"},
        {"a comment and a declaration", "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\"><!-- note --><P>a</P>",
         {1}, "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\"><!-- Comment --><P>[a]</P>"},
        {"preformatted line ends", "<PRE>a b\nc d\n</PRE>", {3}, "<PRE>a b\n[c] d\n</PRE>"},
        {"nothing counts after the end of the body", "<BODY><P>a</P></BODY>b c", {2}, "<BODY><P>a</P></BODY>b c"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(copy(c.html, c.hits), c.expected) << c.what;
}

TEST_F(HtmlHighlighterTest, NumbersTheMarksAndReopensALinkAroundThem)
{
    // The words are x 1, go 2, here 3 and y 4, so the hits are one word inside the link and one
    // after it.
    const std::string html = "<P>x <A HREF=\"a.htm\">go here</A> y</P>";
    // The before-text is itself an anchor, and HTML does not allow anchors to nest, hence the
    // closing and reopening. Placeholders are filled in the after-text as well: go has previous 0
    // and y has previous 1. The link opens again for " here", which is outside the mark.
    EXPECT_EQ(copy(html, {2, 4}, "<a name=\"h%%ThisHit%%\" href=\"#h%%NextHit%%\">", "</a><!--%%PrevHit%%-->"),
              "<P>x <A HREF = \"a.htm\"></A><a name=\"h1\" href=\"#h2\"><A HREF = \"a.htm\">go</A></a><!--0-->"
              "<A HREF = \"a.htm\"> here</A> <a name=\"h2\" href=\"#h0\">y</a><!--1--></P>");
    // Without a before-text the marks are bold.
    EXPECT_EQ(copy("<P>a b</P>", {2}, "", "ignored"), "<P>a <B>b</B></P>");
}

TEST_F(HtmlHighlighterTest, WritesTheHeaderAfterBodyAndTheFooterOnce)
{
    const auto run = [&](const std::string &html) {
        const std::string page = dir_.write("page.html", html);
        trvFileConvertJob job = converttest::makeJob(page);
        job.header = "<div>HEAD</div>";
        job.footer = "<div>FOOT</div>";
        return converttest::convertToBuffer(job).html;
    };
    // The header goes directly behind the BODY tag, while the footer comes after everything, even
    // the closing HTML tag.
    EXPECT_EQ(run("<HTML><BODY>a</BODY></HTML>"), "<HTML><BODY><div>HEAD</div>a</BODY></HTML><div>FOOT</div>");
    // Without closing tags the footer is still written, once, at the end of the input.
    EXPECT_EQ(run("<BODY>a"), "<BODY><div>HEAD</div>a<div>FOOT</div>");
    // With no BODY tag there is no place for the header, so it is left out; the footer does not
    // depend on the tag.
    EXPECT_EQ(run("a"), "a<div>FOOT</div>");
}

TEST_F(HtmlHighlighterTest, CopiesLongTextRunsAndTagsWhole)
{
    // The long word counts as one word and the TITLE attribute's value as none, so b is word 2.
    // Both long pieces must come through in full, with only the spacing round the equals sign
    // changed.
    const std::string longWord(40000, 'x');
    const std::string value(40000, 'v');
    const std::string html = "<P TITLE=\"" + value + "\">" + longWord + " b</P>";
    EXPECT_EQ(copy(html, {2}), "<P TITLE = \"" + value + "\">" + longWord + " [b]</P>");
}

// ---- real pages, every position marked -------------------------------------

using formatterwords::mapped;

// The reader's words by number, mapped, field tags dropped.
std::vector<std::string> readerWords(const std::string &path)
{
    std::vector<std::string> words;
    ImportFile document;
    // A page that does not open gives an empty list, which the caller's size check turns into a
    // test failure.
    if (document.openFile(path.c_str()) != 0)
        return words;
    WordReader reader(&document, nullptr, Alphabet::global());
    reader.rewind();
    while (WordBuffer *buffer = reader.readWords()) {
        for (int32_t i = 0; i < buffer->getCount(); ++i) {
            const InputWord &word = buffer->at(i);
            std::string text(word.text, static_cast<std::size_t>(word.length));
            // Everything from the field tag byte on is cut off; without one, find returns npos and
            // substr keeps the whole word.
            text = text.substr(0, text.find(kFieldTagByte));
            // The list is indexed by position. It grows when a higher position turns up, and
            // positions that no word fills stay empty, slot 0 among them as long as numbering
            // starts at 1.
            if (static_cast<std::size_t>(word.position) >= words.size())
                words.resize(static_cast<std::size_t>(word.position) + 1);
            words[static_cast<std::size_t>(word.position)] = mapped(text);
        }
    }
    return words;
}

std::vector<std::string> htmlPages()
{
    std::vector<std::string> pages;
    for (const char *name : {"abiword-export.html", "lo-export.html", "handmade-html4.html"})
        pages.push_back(std::string("/work/shared/corpus/") + name);
    for (const char *name : {"base-passwd/users-and-groups.html", "bc/bc.html", "bzip2/manual.html",
                             "ccache/manual.html", "fontconfig/fontconfig-user.html", "gcc-12-base/NEWS.html"})
        pages.push_back(std::string("/usr/share/doc/") + name);
    // Pages missing on this machine are dropped, so the set tested depends on what is installed;
    // with none left the test skips itself.
    std::vector<std::string> present;
    for (const std::string &page : pages)
        if (std::filesystem::is_regular_file(page))
            present.push_back(page);
    return present;
}

TEST_F(HtmlHighlighterTest, MarksEveryWordOfRealPagesAsTheReaderNumbersThem)
{
    const std::vector<std::string> pages = htmlPages();
    if (pages.empty())
        GTEST_SKIP() << "no HTML pages";
    for (const std::string &page : pages) {
        SCOPED_TRACE(page);
        const std::vector<std::string> words = readerWords(page);
        ASSERT_GT(words.size(), 10u);
        std::vector<int32_t> hits;
        // Marking every position from 1 up without a gap makes hit number n the same as word
        // position n. A hit that gets no mark keeps its number, so later marks still index words
        // correctly.
        for (int32_t n = 1; n < static_cast<int32_t>(words.size()); ++n)
            hits.push_back(n);
        // Control bytes frame each mark as 0x01, number, 0x02, text, 0x03. The parsing below needs
        // pages that hold none of these bytes themselves.
        const auto out = convert(page, hits, "\x01%%ThisHit%%\x02", "\x03");
        ASSERT_EQ(out.result, 0);
        // Each mark: its number, the text up to its end.
        std::map<int32_t, std::string> marked;
        for (std::size_t at = out.html.find('\x01'); at != std::string::npos; at = out.html.find('\x01', at + 1)) {
            const std::size_t number = out.html.find('\x02', at);
            // If 0x02 was not found, this search starts at npos and finds nothing either, so the
            // one check on end covers both.
            const std::size_t end = out.html.find('\x03', number);
            ASSERT_NE(end, std::string::npos);
            const int32_t n = std::stoi(out.html.substr(at + 1, number - at - 1));
            // A position may be marked only once; a second mark would otherwise silently replace
            // the first in the map.
            EXPECT_EQ(marked.count(n), 0u) << n;
            marked[n] = out.html.substr(number + 1, end - number - 1);
        }
        // grep -c prints the number of matching lines, so anything but "0" means the page declares
        // UTF-8. The optional character in the pattern allows for a quote before the name.
        const bool utf8 = commandOutput("grep -ci 'charset=.\\?utf-8' '" + page + "'") != "0\n";
        int32_t wrong = 0;
        for (auto [n, text] : marked) {
            if (utf8) {
                std::string ansi(text.size(), '\0');
                // The single-byte text is no longer than its UTF-8 form, so a buffer of the same
                // size is enough, and the returned count trims it.
                ansi.resize(utf8ToAnsi(text.data(), text.size(), &ansi[0], ansi.size()));
                text = ansi;
            }
            // References decode to single code page bytes, so this must follow the UTF-8
            // conversion; the other way round, the two encodings would be mixed in one string.
            // Tags inside the mark go too: "wo", an italic tag and "rd" become "word".
            text = converttest::htmlText(text);
            // The mark holds the word and what the formatter keeps with it;
            // an entity that starts the word may bring characters before
            // its first letter ("&copy;" is "(c)").
            std::size_t first = 0;
            while (first < text.size() &&
                   TextFormat::charClass(static_cast<uint8_t>(text[first])) != TextFormat::kClassLetter)
                ++first;
            text.erase(0, first);
            // Only the part up to the first space is compared; a text without any letter has been
            // erased entirely by now and compares as empty.
            std::size_t stop = 0;
            while (stop < text.size() && !(TextFormat::charClass(static_cast<uint8_t>(text[stop])) ==
                                               TextFormat::kClassSpace))
                ++stop;
            // The reader keeps a hyphen after a word with it; the mark ends
            // in front of it.
            std::string word = words[static_cast<std::size_t>(n)];
            if (!word.empty() && TextFormat::charClass(static_cast<uint8_t>(word.back())) == TextFormat::kClassHyphen)
                word.pop_back();
            // The reader's words went through mapped as well, so both sides are compared in the
            // same form.
            if (mapped(text.substr(0, stop)) != word) {
                ++wrong;
                // Only the first four mismatches of a page are printed, but all are counted.
                if (wrong < 5)
                    ADD_FAILURE() << "word " << n << ": marked \"" << text << "\", the reader's \""
                                  << words[static_cast<std::size_t>(n)] << "\"";
            }
        }
        // No wrong mark is tolerated, while the share tested below allows for unmarked words: of
        // 1000 positions at least 800 must be marked.
        EXPECT_EQ(wrong, 0);
        // Unmarked are only words outside the body text: the title, image
        // texts, the META listing at the end.
        EXPECT_GE(marked.size() * 10, (words.size() - 1) * 8) << marked.size() << " of " << words.size() - 1;
    }
}

} // namespace
