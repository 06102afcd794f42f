// The HTML reader: its hypertext for the documented cases, block by block,
// and for each mended fault; recognition; the corpus documents through
// ImportFile (words in order, title, links, heading fields, META data)
// against what Python's html.parser reads (NAME.htmlparser.txt, written by
// gen_htmlexpect.py); damaged and hostile documents.
#include "import/engineservices.h"
#include "import/fieldmarker.h"
#include "import/html/htmlreader.h"
#include "import/importfile.h"
#include "import/indexfieldtable.h"
#include "import/textfieldtable.h"
#include "import/textline.h"
#include "import/textlink.h"
#include "import/wordreader.h"
#include "tests/import/damagedcopies.h"
#include "tests/import/memorydocument.h"
#include "objects/text/alphabet.h"
#include "tests/import/plaintextsetup.h"
#include "tests/import/wordrecall.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The reader's output starts with this text, which sets ten tab stops 1152 apart. Reader::body
// checks it and cuts it off, so the cases list only what comes from the document.
const std::string kHeader = "{\\rtf1\\ansi\\TextrovaHyper\\tx1152 \\tx2304 \\tx3456 \\tx4608 \\tx5760 \\tx6912 "
                            "\\tx8064 \\tx9216 \\tx10368 \\tx11520 ";

// The import switches as a test sets them, put back when it ends.
class SwitchGuard {
public:
    // The switches are shared by the whole program. The copy is put back by the destructor, so a
    // test that leaves early through an ASSERT does not change the ones after it.
    SwitchGuard() : saved_(importSwitches()) {}
    ~SwitchGuard() { importSwitches() = saved_; }

private:
    ImportSwitches saved_;
};

// A reader over bytes held by the object, and its blocks.
class Reader {
public:
    // The reader is given the address of source_, which itself leads to bytes_, so a Reader must
    // stay where it was built. The object owns the reader and deletes it in the destructor body,
    // before the members it reads from are gone.
    explicit Reader(std::string bytes, const char *name = "doc.htm")
        : bytes_(std::move(bytes)), memory_{reinterpret_cast<const uint8_t *>(bytes_.data()),
                                            static_cast<int32_t>(bytes_.size()), 0},
          source_(memorydoc::sourceOver(memory_, name)),
          reader_(static_cast<HtmlReader *>(static_cast<GenericViewer *>(makeHtmlReader(&source_))))
    {
    }
    ~Reader() { delete static_cast<GenericViewer *>(reader_); }

    // Every block up to the one of length 0 (not included).
    std::vector<std::string> blocks(uint32_t size = GenericViewer::kBlockSize, int limit = 100000)
    {
        // Asks for blocks the way a caller of the viewer does: the buffer belongs to the caller,
        // the reader fills in length and progress, and a length of 0 ends the document. The limit
        // turns a reader that does not end into a failed test.
        std::vector<std::string> out;
        std::vector<char> buffer(size);
        for (int i = 0; i < limit; ++i) {
            ViewerTextBlock block;
            block.buffer = buffer.data();
            block.bufferSize = size;
            reader_->readTextBlock(block);
            // A block must stay at least one byte shorter than the buffer. The plus sign hands the
            // macro a plain value instead of a reference to the field.
            EXPECT_LT(+block.length, size);
            EXPECT_LE(+block.progress, 1000u);
            if (block.length == 0)
                return out;
            out.emplace_back(buffer.data(), block.length);
        }
        // This failure does not stop the test; the blocks read so far are still returned for
        // comparison.
        ADD_FAILURE() << "no end";
        return out;
    }
    std::string all(uint32_t size = GenericViewer::kBlockSize)
    {
        std::string out;
        for (const std::string &b : blocks(size))
            out += b;
        return out;
    }
    // The hypertext after the header.
    std::string body()
    {
        const std::string text = all();
        EXPECT_EQ(0u, text.rfind(kHeader, 0));
        // Without the header the whole text is returned, so the failed comparison shows what came
        // instead. Cutting by the size of the header could throw on a shorter text.
        return text.substr(text.rfind(kHeader, 0) == 0 ? kHeader.size() : 0);
    }
    HtmlReader &reader() { return *reader_; }
    trvInputSource &source() { return source_; }

private:
    std::string bytes_;
    memorydoc::Memory memory_;
    trvInputSource source_;
    HtmlReader *reader_;
};

TEST(HtmlReader, HypertextOfTheDocumentedCases)
{
    SwitchGuard guard;
    importSwitches().HtmlIndexHeadersAsFields = 1;
    struct Case {
        const char *input;
        const char *body;
    };
    // A link is struck-through text followed by a hidden group with its target: *F and the file,
    // then *C, then *J and the jump. A link that has only a jump gets neither *F nor *C. An image
    // inside a link shows its ALT text and adds no hidden group of its own. Text after the end of
    // BODY or HTML is dropped, and the hypertext is closed with a paragraph break if it does not
    // already end in one.
    const Case cases[] = {
        {"<p>", "\\par "},
        {"<P> <P>x", "\\par \\par x\\par "},
        {"<A HREF=x.htm#top>Top</A>", "\\strike Top\\strike0 {\\v *Fx.htm *C *Jtop }\\par "},
        {"<A HREF=#top>Top</A>", "\\strike Top\\strike0 {\\v *Jtop }\\par "},
        {"<a href=\"b.htm\">B</a>", "\\strike B\\strike0 {\\v *Fb.htm *C }\\par "},
        {"<a href=\"a\\b.htm\">B</a>", "\\strike B\\strike0 {\\v *Fa/b.htm *C }\\par "},
        {"<a name=\"n1\">x", "{\\v n1}x\\par "},
        {"<IMG SRC=a.gif>", " \\strike [Image]\\strike0 {\\v a.gif} \\par "},
        {"<A HREF=x><IMG SRC=a.gif ALT=pic></A>", "\\strike  pic \\strike0 {\\v *Fx *C }\\par "},
        {"a<BODY>b</BODY>after", "ab\\par "},
        {"a</HTML>after", "a\\par "},
        {"<H2>Intro</H2>", "\\b \\qc {\\TextrovaField HtmlH2}\\par \\par Intro{\\TextrovaField }\\b0 \\ql \\par "},
        {"<h3>x</h3>y", "\\b {\\TextrovaField HtmlH3}\\par x\\b0 {\\TextrovaField }\\par y\\par "},
        {"<b>b</b><i>i</i><u>u</u><em>e</em><strong>s</strong>",
         "\\b b\\b0 \\i i\\i0 \\ul u\\ul0 \\b e\\b0 \\b s\\b0 \\par "},
        {"<center>c</center>d", "\\qc c\\ql \\par d\\par "},
        {"<ul><li>a<li>b</ul>c",
         "\\par \\li1152 \\par \\li1152 \\fi-576\\bullet\\tab a\\par \\li1152 \\fi-576\\bullet\\tab b\\par \\par c\\par "},
        {"<dl><dt>t<dd>d<dt>u</dl>", "\\par \\li1152 \\par \\li1152 \\par \\li1152 \\fi-576\\tab t\\tab d\\par \\li1152 \\fi-576\\tab u\\par "},
        {"<pre>a\r\nb</pre>", "\\htmlpre a\r\\par b\\htmlpre0 \\par "},
        {"a<br>b<br><br>c", "a\\par b\\par \\par c\\par "},
        {"<table><tr><td>a</td><td>b</td></tr></table>", "\\par a\\tab b\\tab \\par "},
        {"x{y}z\\w", "x\\{y\\}z\\\\w\\par "},
        {"<script>var a;</script>s", "var a;s\\par "},
    };
    for (const Case &c : cases) {
        Reader r(c.input);
        EXPECT_EQ(c.body, r.body()) << c.input;
    }
    // With the switch off the heading keeps its bold type, centring and breaks, and only the two
    // field groups are missing.
    importSwitches().HtmlIndexHeadersAsFields = 0;
    Reader plain("<H1>Intro</H1>");
    EXPECT_EQ("\\b \\qc \\par \\par Intro\\b0 \\ql \\par ", plain.body());
}

TEST(HtmlReader, BlocksAndTheMetaBlock)
{
    Reader r("<p>");
    const std::vector<std::string> blocks = r.blocks();
    ASSERT_EQ(1u, blocks.size());
    EXPECT_EQ(kHeader + "\\par ", blocks[0]);

    // Four sources of pairs are tried: NAME, HTTP-EQUIV, a META without CONTENT, which gives no
    // line, and the META attribute of HEAD, which is listed under the name Meta.
    Reader meta("<META NAME=a CONTENT=1><META HTTP-EQUIV=b CONTENT=2><META NAME=c><HEAD META=m>x");
    const std::vector<std::string> parts = meta.blocks();
    // The collected pairs go out after the text, in a block of their own. In each line a field
    // group with the pair's name opens before the value and one without a name closes it, so the
    // value is indexed under that name.
    ASSERT_EQ(2u, parts.size());
    EXPECT_EQ(kHeader + "x\\par ", parts[0]);
    EXPECT_EQ("\\pard \\margl0 \\plain \\li0 \\fi0 \\par--------------------------------- "
              "\\par\\li1152\\fi0\\b a: \\plain {\\TextrovaField a}1\\par{\\TextrovaField }"
              "\\par\\li1152\\fi0\\b b: \\plain {\\TextrovaField b}2\\par{\\TextrovaField }"
              "\\par\\li1152\\fi0\\b Meta: \\plain {\\TextrovaField Meta}m\\par{\\TextrovaField }",
              parts[1]);

    // A rewind gives the same blocks again.
    ViewerBookMark mark;
    // A mark as constructed leads back to the start. The pairs must be collected anew on the
    // second reading; if the old ones were kept, the meta block would list them twice.
    meta.reader().gotoBookMark(mark);
    EXPECT_EQ(parts, meta.blocks());
}

// Values from the document land inside groups of the hypertext. An unescaped brace there would
// close the group early, and the rest of the value would be read as visible text or as commands.
TEST(HtmlReader, DocumentValuesCannotEndTheHiddenGroup)
{
    struct Case {
        const char *input;
        const char *body;
    };
    // Braces get a backslash before them wherever they come from. A backslash becomes a slash in
    // the image file name but is doubled in an anchor name. Control bytes in the text are written
    // as hex escapes, so the byte 01 comes out as four characters.
    const Case cases[] = {
        {"<img src=\"a}\\par{\\b x.gif\">", " \\strike [Image]\\strike0 {\\v a\\}/par\\{/b x.gif} \\par "},
        {"<img src=a.gif alt=\"}{\">", " \\strike \\}\\{\\strike0 {\\v a.gif} \\par "},
        {"<a name=\"}{\\TextrovaField x}\">", "{\\v \\}\\{\\\\TextrovaField x\\}}\\par "},
        {"<a href=\"x}.htm#a{b\">L</a>", "\\strike L\\strike0 {\\v *Fx\\}.htm *C *Ja\\{b }\\par "},
        {"<meta name=\"n}{\" content=\"c}\">x",
         "x\\par \\pard \\margl0 \\plain \\li0 \\fi0 \\par--------------------------------- "
         "\\par\\li1152\\fi0\\b n\\}\\{: \\plain {\\TextrovaField n\\}\\{}c\\}\\par{\\TextrovaField }"},
        {"a\x01" "b\x02", "a\\'01b\\'02\\par "},
    };
    for (const Case &c : cases) {
        Reader r(c.input);
        EXPECT_EQ(c.body, r.body()) << c.input;
    }
}

TEST(HtmlReader, CellsAndBlocksKeepTheirWordsApart)
{
    struct Case {
        const char *input;
        const char *body;
    };
    // Words of neighbouring cells or blocks would run together without a tab or break between
    // them. The end of one DIV and the start of the next ask for a break each, but only one is
    // written. A TD left open is ended by the next TD, which still gives the tab.
    const Case cases[] = {
        {"<tr><th>a</th><th>b</th></tr>", "\\par a\\tab b\\tab \\par "},
        {"<td>a<td>b", "a\\tab b\\par "},
        {"<div>a</div><div>b</div>", "\\par a\\par b\\par "},
        {"x<table><caption>c</caption></table>y", "x\\par c\\par y\\par "},
        {"x<blockquote>q</blockquote>y", "x\\par q\\par y\\par "},
    };
    for (const Case &c : cases) {
        Reader r(c.input);
        EXPECT_EQ(c.body, r.body()) << c.input;
    }
}

TEST(HtmlReader, NothingIsCut)
{
    // Many breaks, a long image name and a long meta block all go out whole,
    // over as many blocks as they need.
    std::string many = "a";
    for (int i = 0; i < 20000; ++i)
        many += "<br>";
    many += "b";
    Reader breaks(many);
    const std::vector<std::string> blocks = breaks.blocks();
    // At five bytes for each break the body takes 100000 bytes, which cannot fit in two blocks of
    // 32000, the size named in the viewer info.
    EXPECT_GT(blocks.size(), 2u);
    std::string body;
    for (const std::string &b : blocks)
        body += b;
    std::string expected = kHeader + "a";
    for (int i = 0; i < 20000; ++i)
        expected += "\\par ";
    EXPECT_EQ(expected + "b\\par ", body);

    const std::string name(40000, 'n');
    // The name alone is longer than a 32000 byte block, so the hidden group has to continue from
    // one block into the next.
    Reader image("<img src=\"" + name + "\">");
    EXPECT_EQ(" \\strike [Image]\\strike0 {\\v " + name + "} \\par ", image.body());

    std::string metas;
    std::string block;
    // The expected meta block is built along with the input, one line for each tag in the order of
    // the document. A missing, repeated or reordered pair would show in the comparison.
    for (int i = 0; i < 2000; ++i) {
        const std::string n = "name" + std::to_string(i);
        metas += "<meta name=" + n + " content=value" + std::to_string(i) + ">";
        block += "\\par\\li1152\\fi0\\b " + n + ": \\plain {\\TextrovaField " + n + "}value" + std::to_string(i) +
                 "\\par{\\TextrovaField }";
    }
    Reader meta(metas + "x");
    EXPECT_EQ("x\\par \\pard \\margl0 \\plain \\li0 \\fi0 \\par--------------------------------- " + block,
              meta.body());

    // Small blocks lose nothing either.
    Reader small(many);
    // The header alone is 107 bytes, so with buffers of 100 bytes even that must be split. The
    // joined result has to equal the one from large blocks.
    EXPECT_EQ(body, small.all(100));

    // A title of more than one text run keeps its start.
    const std::string title = std::string(600, 't') + " end";
    Reader titled("<title>" + title + "</title>");
    // The title has 604 characters, and the reader keeps the first 511 of them.
    EXPECT_EQ(title.substr(0, 511), titled.reader().title());
}

TEST(HtmlReader, TitleAndDisplayName)
{
    SwitchGuard guard;
    // Line breaks and repeated blanks in the title shrink to one blank, and those at both ends go
    // away.
    Reader r("<html><head><title>\n  The   Title\n</title></head><body>x</body></html>");
    trvFileInfo info;
    importSwitches().HtmlUseTitleAsName = 1;
    r.reader().getFileInfo(info);
    EXPECT_STREQ("The Title", info.displayName);
    EXPECT_STREQ("The Title", info.title);
    importSwitches().HtmlUseTitleAsName = 0;
    // The same info is passed again and still holds the title from the first call, so the reader
    // has to clear the field, not just leave it alone.
    r.reader().getFileInfo(info);
    EXPECT_STREQ("", info.title);

    importSwitches().HtmlUseTitleAsName = 1;
    Reader none("<p>no title");
    none.reader().getFileInfo(info);
    EXPECT_STREQ("doc.htm", info.title); // the file name stands in
}

TEST(HtmlReader, Recognition)
{
    struct Case {
        const char *bytes;
        const char *name;
        int32_t confidence;
    };
    // The name counts only for some beginnings: HEAD is accepted as HTML with the ending htm and
    // refused with txt, while a DOCTYPE or HTML tag is enough under either name. White space and a
    // byte order mark before the tag are skipped. Text that does not start with a tag gets 0 even
    // when the file is named htm.
    const Case cases[] = {
        {"<HEAD>", "a.htm", 100},
        {"<HEAD>", "a.txt", 0},
        {"<!-- x", "a.txt", 99},
        {"  \r\n<html>", "a.txt", 100},
        {"<!DOCTYPE html>", "a.txt", 100},
        {"<!doctype html public>", "a.txt", 100},
        {"\xEF\xBB\xBF<!DOCTYPE html>", "a.txt", 100},
        {"<?xml version=\"1.0\"?>", "a.txt", 0},
        {"plain <html>", "a.htm", 0},
        {"", "a.htm", 0},
    };
    for (const Case &c : cases) {
        memorydoc::Memory memory{reinterpret_cast<const uint8_t *>(c.bytes), static_cast<int32_t>(std::strlen(c.bytes)), 0};
        trvInputSource source = memorydoc::sourceOver(memory, c.name);
        EXPECT_EQ(c.confidence, recognizeHtml(&source)) << c.bytes << " " << c.name;
    }
    trvViewerInfo info;
    makeHtmlViewerInfo(info);
    EXPECT_STREQ("HTML", info.name);
    EXPECT_EQ(226, +info.typeId);
    EXPECT_EQ(0x12u, +info.flags);
    EXPECT_EQ(32000u, +info.blockSize);
    // Comparing the function pointers makes sure that the registry entry leads to the same
    // functions that the tests here call directly.
    EXPECT_EQ(&recognizeHtml, info.recognize);
    EXPECT_EQ(&makeHtmlReader, info.makeViewer);
}

// ---- the corpus ----------------------------------------------------------

struct Expectation {
    std::string title;
    std::vector<std::string> hrefs;
    std::vector<std::pair<std::string, std::string>> metas;
    std::map<std::string, std::vector<std::string>> headingWords; // "H1", "H2"
};

// Reads lines of the form kind, tab, value, with a second value for META. Each part is converted
// to Windows-1252 first, because the reader hands out its text in that code page.
Expectation expectationOf(const std::string &path)
{
    Expectation e;
    std::ifstream in(path, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> parts;
        std::stringstream split(line);
        for (std::string part; std::getline(split, part, '\t');)
            parts.push_back(wordrecall::toWindows1252(part));
        // An empty last part is not produced by getline, so a TITLE without text ends up here and
        // a META without content has only two parts. Both are passed over.
        if (parts.size() < 2)
            continue;
        if (parts[0] == "TITLE")
            e.title = parts[1];
        else if (parts[0] == "HREF")
            e.hrefs.push_back(parts[1]);
        else if (parts[0] == "META" && parts.size() == 3)
            e.metas.emplace_back(parts[1], parts[2]);
        else if (parts[0] == "H1" || parts[0] == "H2")
            for (const std::string &w : wordrecall::wordsOf(parts[1]))
                e.headingWords[parts[0]].push_back(w);
    }
    return e;
}

// Every line's raw bytes, joined.
std::string rawText(ImportFile &file)
{
    // The text is added before the result is tested, so whatever the last call puts into the line
    // is kept as well.
    std::string out;
    file.rewind();
    TextLine line;
    for (int r = 0; r == 0;) {
        r = file.getLine(line);
        out.append(line.getTextPointer(), static_cast<size_t>(line.length));
    }
    return out;
}

// The targets of the links, in order: the hidden text after each link.
std::vector<std::string> linkTargets(const std::string &raw)
{
    // In the raw line the bytes 02 and 03 stand before a target and a single 03 ends it; the part
    // between them is returned. A target without its end stops the search.
    std::vector<std::string> out;
    for (size_t at = raw.find("\x02\x03"); at != std::string::npos; at = raw.find("\x02\x03", at + 2)) {
        const size_t end = raw.find('\x03', at + 2);
        if (end == std::string::npos)
            break;
        out.push_back(raw.substr(at + 2, end - at - 2));
    }
    return out;
}

// The words of the document with the field each lies in.
std::vector<std::pair<std::string, std::string>> fieldWords(ImportFile &file)
{
    // The marker gets both tables, and ids is where the names of the field numbers are looked up
    // below. All of them must outlive the reader. The rewind lets the function be used on a file
    // that was already read.
    IndexFieldTable ids;
    TextFieldTable definitions;
    FieldMarker marker(ids, definitions);
    const Alphabet alphabet;
    WordReader reader(&file, &marker, alphabet);
    reader.rewind();
    std::vector<std::pair<std::string, std::string>> out;
    while (WordBuffer *words = reader.readWords()) {
        for (int32_t i = 0; i < words->getCount(); ++i) {
            // The reader gives a field's word as its text, the field tag
            // byte and the field's number.
            const InputWord &w = words->at(i);
            const std::string text(w.text, static_cast<size_t>(w.length));
            const size_t tag = text.find('\x04');
            // The number after the tag byte is in hex: 1A after the byte 04 means field 26. A word
            // without a tag byte takes the number in its own field member, and a number of 0 or
            // less gives an empty name. If tag is npos, the substr below returns the whole word.
            const int32_t field = tag == std::string::npos ? w.field : static_cast<int32_t>(std::strtol(text.c_str() + tag + 1, nullptr, 16));
            const char *name = field > 0 ? ids.getFieldName(field) : nullptr;
            out.emplace_back(wordrecall::fold(text.substr(0, tag)), name != nullptr ? name : "");
        }
    }
    return out;
}

class HtmlCorpus : public ::testing::TestWithParam<const char *> {
protected:
    // ImportFile finds its reader through the registered viewers, so they have to be registered
    // before a test opens a file.
    void SetUp() override { registerPlainTextViewers(); }
    std::string path(const char *ext) const { return testData(std::string(GetParam()) + ext); }
};

TEST_P(HtmlCorpus, WordsTitleLinksFieldsAndMeta)
{
    SwitchGuard guard;
    // Both switches are set before the file is opened. The end of this test changes one of them
    // and opens the document again in a second ImportFile.
    importSwitches().HtmlUseTitleAsName = 1;
    importSwitches().HtmlIndexHeadersAsFields = 1;
    const Expectation expected = expectationOf(path(".htmlparser.txt"));
    ASSERT_FALSE(expected.title.empty());

    ImportFile file;
    ASSERT_EQ(0, file.openFile(path(".html").c_str()));
    EXPECT_STREQ("HTML", file.getTypeName());
    EXPECT_EQ(226, file.getTypeCode());
    EXPECT_EQ(expected.title, file.fileInfo()->displayName);
    XString title(1024);
    file.getTitle(title);
    EXPECT_EQ(expected.title, title.c_str());

    const Alphabet alphabet;
    const std::vector<std::string> source = wordrecall::sourceWords(path(".expected.txt"));
    // A recall over a handful of words would say little, so a source list that is too short stops
    // the test here.
    ASSERT_GT(source.size(), 300u);
    const std::vector<std::string> engine = wordrecall::engineWords(file, alphabet);
    // AbiWord's text as w3m shows it holds words no reader of the markup
    // gives: the numbers w3m puts before ordered-list items (the reader
    // marks items with bullets), and "atthe", joined across the start of a
    // link, which the formatter breaks; 593 of its 599 words are found.
    const double least = std::string(GetParam()) == "abiword-export" ? 0.985 : 0.99;
    // 593 of 599 is 0.98998, just under the general bound of 0.99. The lower bound of 0.985 lets
    // at most 8 of the 599 words be missing.
    EXPECT_GE(wordrecall::inOrderRecall(source, engine), least);

    const std::string raw = rawText(file);
    const std::vector<std::string> targets = linkTargets(raw);
    std::vector<std::string> named;
    for (const std::string &t : targets) {
        TextLink link;
        link.parse(t.c_str());
        std::string name = link.fileName().c_str();
        if (link.hasJump())
            name += "#" + std::string(link.jumpName().c_str());
        // The C flag may be absent only if the link has a jump and no file name, that is, if it
        // points into the same document. This is the same rule as in the table of documented
        // cases.
        EXPECT_EQ(!link.hasJump() || !link.fileName().isBlank(), link.hasCFlag()) << t;
        named.push_back(name);
    }
    // Each name was put together again as file, number sign and jump, the way it is written in an
    // HREF, so the lists can be compared in full, with order and repeats.
    EXPECT_EQ(expected.hrefs, named);

    // The meta block: a line "name: content" for each pair, its content a
    // field of the pair's name.
    std::string visible;
    // Control bytes from the line's formatting can lie between a name and its content. Without
    // them each pair can be searched for as one piece of text.
    for (char c : raw)
        if (static_cast<unsigned char>(c) >= 0x20)
            visible += c;
    for (const auto &pair : expected.metas)
        EXPECT_NE(std::string::npos, visible.find(pair.first + ": " + pair.second)) << pair.first;
    const auto words = fieldWords(file);
    for (const auto &pair : expected.metas) {
        std::vector<std::string> inField;
        for (const auto &w : words)
            if (w.second == pair.first)
                inField.push_back(w.first);
        std::vector<std::string> content;
        for (const std::string &w : wordrecall::wordsOf(pair.second))
            content.push_back(wordrecall::fold(w));
        // Pairs with the same name share one field, so inField may hold more words than this pair
        // has. That is why recall is used here and not equality.
        const wordrecall::Recall found = wordrecall::recall(content, inField);
        EXPECT_TRUE(found.complete()) << pair.first << ": " << pair.second << " missing " << found.firstMissing;
    }

    // Heading words in their fields with the switch on, and in none with it off.
    for (const char *h : {"H1", "H2"}) {
        const std::string field = std::string("Html") + h;
        std::vector<std::string> inField;
        for (const auto &w : words)
            if (w.second == field)
                inField.push_back(w.first);
        std::vector<std::string> want;
        // A document without H1 or H2 words in its expectation file makes at() throw, so each
        // corpus document needs both. Unlike the meta fields, these must match exactly, in the
        // same order.
        for (const std::string &w : expected.headingWords.at(h))
            want.push_back(wordrecall::fold(w));
        EXPECT_EQ(want, inField) << h;
    }
    importSwitches().HtmlIndexHeadersAsFields = 0;
    ImportFile off;
    ASSERT_EQ(0, off.openFile(path(".html").c_str()));
    // The check is on the beginning of the field name, so it covers headings of all levels. The
    // meta fields stay in use with the switch off.
    for (const auto &w : fieldWords(off))
        EXPECT_TRUE(w.second.rfind("Html", 0) != 0) << w.first << " " << w.second;
}

TEST_P(HtmlCorpus, DamagedCopiesEndInAResult)
{
    std::ifstream in(path(".html"), std::ios::binary);
    const std::string original((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(original.empty());
    for (const damagedcopies::Copy &copy : damagedcopies::of(original, 97, 20)) {
        Reader r(copy.bytes);
        size_t total = 0;
        for (const std::string &b : r.blocks())
            total += b.size();
        // The bound ties the output to the input, so a damaged tag cannot make the reader repeat
        // itself without measure. The fixed 4096 bytes leave room for the header when a copy is
        // very short or empty.
        EXPECT_LT(total, 16 * copy.bytes.size() + 4096);
    }
}

// Each name stands for three files: the document with the ending html, what html.parser reads from
// it in htmlparser.txt, and its words in expected.txt.
INSTANTIATE_TEST_SUITE_P(Corpus, HtmlCorpus, ::testing::Values("handmade-html4", "lo-export", "abiword-export"));

TEST(HtmlReader, HostileDocumentsEnd)
{
    std::string brs;
    for (int i = 0; i < 100000; ++i)
        brs += "<br>";
    const std::string inputs[] = {
        std::string(1 << 20, '<'),
        brs + "x",
        "<img src=\"" + std::string(1 << 20, 'a') + "\">",
        "&#99999999999;",
        "<ul>" + std::string(1 << 16, '<') + "</ul>",
    };
    for (const std::string &input : inputs) {
        Reader r(input);
        size_t total = 0;
        for (const std::string &b : r.blocks())
            total += b.size();
        // The breaks show the usual growth: four bytes of input become five of output, well below
        // the factor of 8. The fixed part is needed for the short inputs, where the header is
        // longer than the document.
        EXPECT_LT(total, 8 * input.size() + 4096);
    }
    // A character number too large for any character gives one question mark and does not end the
    // text.
    Reader ref("&#99999999999;");
    EXPECT_EQ("?\\par ", ref.body());
}

} // namespace
