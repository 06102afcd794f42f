// convertFile over documents read through their importers: the page it
// writes, the marks of hits (default, custom, numbered), the line walk's
// HTML for every control code of the line model, the escaping of bytes,
// and each output target.
#include "api/convert/convertfile.h"
#include "api/convert/htmlfileconverter.h"
#include "converttesthelpers.h"
#include "import/plaintextsetup.h"
#include "import/textline.h"
#include "io/iotestdir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

using converttest::convert;
using converttest::convertToBuffer;
using converttest::makeJob;

namespace {

// The page frame is compared byte for byte: the title stays empty, and the document's first line
// starts right after the line end that follows the opening pre tag.
const char *const kPageStart = "<html><head><title></title></head><body><pre>\n";
const char *const kPageEnd = "</pre></body></html>\n";

// GoogleTest builds a new fixture object for each test, so dir_ is not shared between tests, and
// SetUp registers the viewers before the body converts anything.
class ConvertFileTest : public ::testing::Test {
protected:
    void SetUp() override { registerPlainTextViewers(); }

    // Thirty-five numbered words on lines of five.
    std::string countingDocument()
    {
        // A word's number is also its position, so hit 10 must land on w10. Multiples of five end
        // a line: w20 is followed by a line end and w11 by a space, which the anchor checks rely
        // on.
        std::string text;
        for (int i = 1; i <= 35; ++i)
            text += "w" + std::to_string(i) + (i % 5 == 0 ? "\n" : " ");
        return dir_.write("count.txt", text);
    }

    IoTestDir dir_;
};

TEST_F(ConvertFileTest, WritesThePageOfAPlainDocument)
{
    const std::string doc = dir_.write("plain.txt", "One two\n\nthree\n");
    const auto out = convert(doc);
    EXPECT_EQ(out.result, 0);
    EXPECT_EQ(out.html, std::string(kPageStart) + "One two\n\nthree\n" + kPageEnd);
}

TEST_F(ConvertFileTest, MarksHitsInBoldByDefault)
{
    const std::string doc = dir_.write("hits.txt", "One two three four\n");
    const std::string expected = std::string(kPageStart) + "One <B>two</B> three <B>four</B>\n" + kPageEnd;
    // Positions count words from 1, so 2 and 4 pick "two" and "four". The null mark texts that
    // convert passes by default select bold.
    EXPECT_EQ(convert(doc, {2, 4}).html, expected);
    EXPECT_EQ(convert(doc, {4, 2}).html, expected);
    // A blank before-text means the default marks whatever the after-text.
    EXPECT_EQ(convert(doc, {2, 4}, "  ", "]]").html, expected);
    // Positions repeated or past the end change nothing.
    EXPECT_EQ(convert(doc, {4, 2, 2, 99}).html.find("<B>two</B> three <B>four</B>") != std::string::npos, true);
}

TEST_F(ConvertFileTest, NumbersCustomMarksInDocumentOrderWhateverTheOrderGiven)
{
    const std::string doc = countingDocument();
    // Hits are numbered from 1, and 0 stands for "no such hit". With hits at 10, 20 and 30, the
    // middle one gets this 2, next 3, previous 1; the first has previous 0 and the last has next
    // 0.
    const char *before = "<a name=\"h%%ThisHit%%\" href=\"#h%%NextHit%%\" title=\"%%PrevHit%%\">";
    const auto ascending = convert(doc, {10, 20, 30}, before, "</a>");
    const auto descending = convert(doc, {30, 20, 10}, before, "</a>");
    EXPECT_EQ(ascending.html, descending.html);
    EXPECT_NE(ascending.html.find("<a name=\"h1\" href=\"#h2\" title=\"0\">w10</a>"), std::string::npos);
    EXPECT_NE(ascending.html.find("<a name=\"h2\" href=\"#h3\" title=\"1\">w20</a>"), std::string::npos);
    EXPECT_NE(ascending.html.find("<a name=\"h3\" href=\"#h0\" title=\"2\">w30</a>"), std::string::npos);
    // An anchor before each hit and nothing after it.
    const auto anchors = convert(doc, {11, 20}, "<a name=\"h%%ThisHit%%\"></a>", "");
    // With a before-text given, an empty after-text is taken as it is and writes nothing: the
    // space after w11 and the line end after w20 follow the word directly.
    EXPECT_NE(anchors.html.find("<a name=\"h1\"></a>w11 "), std::string::npos);
    EXPECT_NE(anchors.html.find("<a name=\"h2\"></a>w20\n"), std::string::npos);
}

TEST_F(ConvertFileTest, RefusesEveryOutputFormatButHtml)
{
    const std::string doc = dir_.write("plain.txt", "text\n");
    for (const int32_t format : {212, 0, 225, 227, -226}) {
        trvFileConvertJob job = makeJob(doc);
        job.outputFormat = format;
        char buffer[64];
        // The fill shows that a refused format returns before anything reaches the caller's
        // buffer: its first byte must still be x.
        std::memset(buffer, 'x', sizeof buffer);
        job.outputBuf = buffer;
        job.outputBufSize = sizeof buffer;
        EXPECT_EQ(convertFile(job), -1) << format;
        EXPECT_EQ(buffer[0], 'x') << format;
    }
}

TEST_F(ConvertFileTest, TakesTheHtmlCopyForHtmlNamesOnly)
{
    const std::string page = "<HTML><BODY><P>Hello</P></BODY></HTML>";
    // Upper, lower and mixed case extensions must all select the HTML copy.
    for (const char *name : {"PAGE.HTM", "page.html", "Page.HtM"}) {
        const auto out = convert(dir_.write(name, page));
        EXPECT_EQ(out.result, 0);
        EXPECT_EQ(out.html, "<HTML><BODY><P>Hello</P></BODY></HTML>") << name;
    }
    // The same bytes under a .txt name go through an importer instead: the tags are read as
    // markup, not escaped, and only the text lands inside the page frame.
    const auto text = convert(dir_.write("page.txt", page));
    EXPECT_NE(text.html.find("<pre>\n\n\nHello\n"), std::string::npos) << text.html;
}

TEST_F(ConvertFileTest, WritesUnableToConvertForADocumentThatDoesNotOpen)
{
    // One name takes the importer's path and the other the HTML copy; both must return -1 and
    // still leave the message in the buffer, without a page frame.
    for (const std::string &name : {dir_.file("missing.txt"), dir_.file("missing.htm")}) {
        const auto out = convert(name);
        EXPECT_EQ(out.result, -1);
        EXPECT_EQ(out.html, "Unable to convert file") << name;
    }
}

// ---- the line walk ---------------------------------------------------------

// An HtmlFileConverter over a small document, writing into a buffer that
// holds what renderLine writes.
class LineWalk {
public:
    // The job keeps bare pointers to the characters of doc, before and after, so the caller must
    // keep them alive as long as the walk. Passing a temporary string as doc would leave inputFile
    // dangling.
    explicit LineWalk(const std::string &doc, const char *before = nullptr, const char *after = nullptr)
        : buffer_(1 << 16, '\0'), job_(makeJob(doc))
    {
        // The pointer stays good because buffer_ gets its full size in the initializer list and is
        // only refilled afterwards, never resized.
        job_.outputBuf = buffer_.data();
        job_.outputBufSize = static_cast<uint32_t>(buffer_.size());
        job_.beforeHit = before;
        job_.afterHit = after;
        converter_.reset(new HtmlFileConverter(job_));
    }
    std::string render(const std::string &text, int32_t endState = LineEnd::kParagraph, int16_t indent = 0)
    {
        // Zeroing the whole buffer removes the previous line's output and puts a terminator behind
        // whatever renderLine writes next.
        std::fill(buffer_.begin(), buffer_.end(), '\0');
        // A new converter starts the output and the hit numbers afresh, so every call to render
        // numbers its first hit 1.
        converter_.reset(new HtmlFileConverter(job_));
        TextLine line;
        line.clear();
        // The text must fit line.text with one byte to spare for the zero, and its size must fit
        // the 16-bit length. The longest line used here is 902 bytes.
        std::memcpy(line.text, text.data(), text.size());
        line.length = static_cast<int16_t>(text.size());
        line.text[line.length] = 0;
        line.endState = endState;
        line.indent = indent;
        converter_->renderLine(line);
        // The result is read up to the first zero byte, so an empty string means that the line
        // wrote nothing.
        return std::string(buffer_.data());
    }

private:
    std::vector<char> buffer_;
    trvFileConvertJob job_;
    std::unique_ptr<HtmlFileConverter> converter_;
};

TEST_F(ConvertFileTest, RendersEachControlCodeOfALine)
{
    const std::string doc = dir_.write("small.txt", "x\n");
    LineWalk walk(doc);
    // Literals are split after a control code where a hex digit follows, because a hex escape
    // takes in every hex digit after it: "\x07b" would be the single byte 0x7B, not the bold code
    // and a "b".
    const struct {
        const char *what;
        std::string line;
        // Paragraph and wrapped lines end with a line end; damaged lines and the end of the
        // document do not. A page break writes only its rule and drops both the text and the
        // indent.
        int32_t endState;
        int16_t indent;
        // Tags must nest even when runs do not. In the out-of-order case bold ends while italic is
        // open: italic is closed, bold is closed, then italic is opened again for "j". A default
        // hit inside bold gets no mark, since bold is already on. Between two 0x04 codes the hit
        // code is plain data, so it becomes a replacement character.
        std::string html;
    } cases[] = {
        {"paragraph line", "plain", LineEnd::kParagraph, 0, "plain\n"},
        {"wrapped line", "plain", LineEnd::kWrapped, 0, "plain\n"},
        {"damaged line", "plain", LineEnd::kDamaged, 0, "plain"},
        {"end of document", "", LineEnd::kEndOfDocument, 0, ""},
        {"indent", "in", LineEnd::kParagraph, 3, "   in\n"},
        {"page break", "ignored", LineEnd::kPageBreak, 4, "<BR><HR><BR>"},
        {"bold", "a\x07" "b\x0F" "c", LineEnd::kParagraph, 0, "a<B>b</B>c\n"},
        {"italic", "a\x0E" "b\x10" "c", LineEnd::kParagraph, 0, "a<I>b</I>c\n"},
        {"underline", "a\x08" "b\x11" "c", LineEnd::kParagraph, 0, "a<U>b</U>c\n"},
        {"open runs closed at the end", "\x07" "b\x0E" "i\x08" "u", LineEnd::kWrapped, 0, "<B>b<I>i<U>u</U></I></B>\n"},
        {"runs closed out of order reopen", "\x07" "b\x0E" "i\x0F" "j\x10", LineEnd::kParagraph, 0,
         "<B>b<I>i</I></B><I>j</I>\n"},
        {"second bold on, stray offs", "\x07" "a\x07" "b\x0F\x0F\x10\x11" "c", LineEnd::kParagraph, 0,
         "<B>ab</B>c\n"},
        {"hit", "a \x01" "hit\x01" " b", LineEnd::kParagraph, 0, "a <B>hit</B> b\n"},
        {"hit inside bold", "\x07" "a \x01" "hit\x01" " b\x0F", LineEnd::kParagraph, 0, "<B>a hit b</B>\n"},
        {"bold inside hit", "\x01" "h\x07" "b\x0F" "x\x01", LineEnd::kParagraph, 0, "<B>h<B>b</B>x</B>\n"},
        {"hit open at the end", "\x01" "hit", LineEnd::kParagraph, 0, "<B>hit</B>\n"},
        {"hidden text", "see\x03" "target\x03" " it", LineEnd::kParagraph, 0, "see it\n"},
        {"hidden text to the end", "see\x03" "target", LineEnd::kParagraph, 0, "see\n"},
        {"link toggles", "\x02" "link\x02" "\x03" "*Ffile \x03", LineEnd::kParagraph, 0, "link\n"},
        {"literal", "a\x04\x01" "b\x04<", LineEnd::kParagraph, 0, "a&#65533;b&lt;\n"},
        {"other codes dropped", "a\x09" "b\x05\x06\x0A\x0B\x0C\x0D\x12\x13\x1A\x1B" "c", LineEnd::kParagraph, 0,
         "abc\n"},
        {"bytes 28 to 31 replaced", "\x1C\x1D\x1E\x1F", LineEnd::kParagraph, 0,
         "&#65533;&#65533;&#65533;&#65533;\n"},
        {"escaped characters", "<a href=\"x\">&", LineEnd::kParagraph, 0, "&lt;a href=&quot;x&quot;&gt;&amp;\n"},
        {"high bytes", "\x80\x81\xE9\xFF", LineEnd::kParagraph, 0, "\x80&#129;&eacute;&yuml;\n"},
    };
    // One walk serves all cases because render resets both the buffer and the converter.
    for (const auto &c : cases)
        EXPECT_EQ(walk.render(c.line, c.endState, c.indent), c.html) << c.what;
}

TEST_F(ConvertFileTest, RendersCustomMarksAndClosesAnOpenHitWithTheAfterText)
{
    const std::string doc = dir_.write("small.txt", "x\n");
    LineWalk walk(doc, "<span id=\"h%%ThisHit%%\">", "</span>");
    EXPECT_EQ(walk.render("a \x01" "hit\x01" " b"), "a <span id=\"h1\">hit</span> b\n");
    // Unlike the default bold, a custom mark is written inside a bold run too, since it adds
    // something of its own.
    EXPECT_EQ(walk.render("\x07" "a \x01" "hit\x01\x0F"), "<B>a <span id=\"h1\">hit</span></B>\n");
    // The line ends with the hit still open; the after-text must come before the line end, or the
    // mark would spill into the next line.
    EXPECT_EQ(walk.render("\x01" "open"), "<span id=\"h1\">open</span>\n");
}

TEST_F(ConvertFileTest, WritesALongRunOfTextWhole)
{
    const std::string doc = dir_.write("small.txt", "x\n");
    LineWalk walk(doc);
    // The 900 bytes must come out once and uncut, and the bold code right behind them must still
    // act as a code.
    const std::string run(900, 'r');
    EXPECT_EQ(walk.render(run + "\x07" "b"), run + "<B>b</B>\n");
}

TEST_F(ConvertFileTest, EscapesEveryByteAsTheTableSays)
{
    // Zero is left out; the loop covers the other 255 byte values.
    for (int c = 1; c < 256; ++c) {
        std::string out;
        const char byte = static_cast<char>(c);
        appendHtmlEscaped(out, &byte, 1);
        // Tab, line feed and carriage return are kept as they are here, although the line walk
        // drops the same bytes as codes. Byte 127 counts as a control byte.
        const bool control = (c < 32 && c != 9 && c != 10 && c != 13) || c == 127;
        // Byte 128 is the one high byte written unchanged.
        const bool plain = (c < 128 && c != '&' && c != '<' && c != '>' && c != '"') || c == 128;
        if (control) {
            EXPECT_EQ(out, "&#65533;") << c;
            continue;
        }
        if (plain) {
            EXPECT_EQ(out, std::string(1, byte)) << c;
            continue;
        }
        // What is left is the four markup characters and 129 to 255. A byte with a name uses it,
        // as 233 gives eacute; one without, such as 129, is written by number. The cast keeps the
        // value in 0 to 255 for the lookup.
        const char *name = htmlEntityTable().nameOf(static_cast<unsigned char>(c));
        EXPECT_EQ(out, name != nullptr ? "&" + std::string(name) + ";" : "&#" + std::to_string(c) + ";") << c;
    }
}

// ---- outputs ----------------------------------------------------------------

int32_t collect(void *data, const char *text, int32_t count)
{
    auto *chunks = static_cast<std::vector<std::string> *>(data);
    // The chunk is copied by its count, so no terminator is needed and the text need not outlive
    // the call.
    chunks->emplace_back(text, static_cast<std::size_t>(count));
    return 0;
}

TEST_F(ConvertFileTest, CutsTheOutputToTheCallersBufferAndTerminatesIt)
{
    const std::string doc = dir_.write("plain.txt", "One two three\n");
    const std::string full = convert(doc).html;
    const std::size_t needed = full.size() + 1;
    // The sizes sit on the edges: no room, room for the terminator only, one character, one byte
    // short, an exact fit, and space left over.
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{2}, needed - 1, needed, needed + 5}) {
        // Eight spare bytes behind the stated size catch a write past the end, and keep data()
        // usable when the size is 0.
        std::vector<char> buffer(size + 8, 'x');
        trvFileConvertJob job = makeJob(doc);
        job.outputBuf = buffer.data();
        job.outputBufSize = static_cast<uint32_t>(size);
        // A cut page still counts as success, so the return value does not tell the caller that
        // text was lost.
        EXPECT_EQ(convertFile(job), 0) << size;
        // One byte goes to the terminator: size 1 keeps 0 characters, and needed - 1 loses just
        // the last one. Size 0 is split off because size - 1 would wrap round.
        const std::size_t kept = size == 0 ? 0 : std::min(size - 1, full.size());
        EXPECT_EQ(std::string(buffer.data(), kept), full.substr(0, kept)) << size;
        if (size > 0) {
            EXPECT_EQ(buffer[kept], '\0') << size;
        }
        // Nothing beyond the terminator (or anything at all for size 0).
        for (std::size_t i = size == 0 ? 0 : kept + 1; i < buffer.size(); ++i)
            ASSERT_EQ(buffer[i], 'x') << size << " at " << i;
    }
}

TEST_F(ConvertFileTest, WritesToAFileToATextFunctionAndToErrorTmp)
{
    std::string text;
    // Enough lines to take the page past 4096 bytes, so that the text function is called more than
    // once; the ampersands add escaping.
    for (int i = 0; i < 400; ++i)
        text += "line " + std::to_string(i) + " with a few words & marks\n";
    const std::string doc = dir_.write("long.txt", text);
    const std::string expected = convert(doc, {3, 50}).html;
    ASSERT_GT(expected.size(), 4096u);

    // The job stores only the pointer, so this vector must live through all the conversions below.
    const std::vector<int32_t> hits = {3, 50};
    trvFileConvertJob job = makeJob(doc);
    job.hits = hits.data();
    job.hitCount = 2;
    const std::string outFile = dir_.file("out.html");
    job.outputFile = outFile.c_str();
    EXPECT_EQ(convertFile(job), 0);
    EXPECT_EQ(dir_.read("out.html"), expected);

    std::vector<std::string> chunks;
    // The same job is reused, with the previous output cleared before each step so that the next
    // kind of output is the one tested.
    job.outputFile = nullptr;
    job.outputFunction = collect;
    job.outputFunctionData = &chunks;
    EXPECT_EQ(convertFile(job), 0);
    EXPECT_GT(chunks.size(), 1u);
    std::string joined;
    for (const auto &chunk : chunks)
        joined += chunk;
    EXPECT_EQ(joined, expected);

    // No output at all: "~ERROR.TMP" in the current folder.
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    // The fallback file is created relative to the current folder, so the test moves into its own
    // folder first.
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
    job.outputFunction = nullptr;
    // This is an EXPECT and not an ASSERT, so the folder is restored on the next line even if the
    // conversion fails.
    EXPECT_EQ(convertFile(job), 0);
    EXPECT_EQ(chdir(here), 0);
    EXPECT_EQ(dir_.read("~ERROR.TMP"), expected);
}

TEST_F(ConvertFileTest, FailsWhenTheOutputFileCannotBeCreated)
{
    const std::string doc = dir_.write("plain.txt", "One\n");
    trvFileConvertJob job = makeJob(doc);
    // The parent folders do not exist, so the file cannot be created even though the input opens.
    const std::string outFile = dir_.file("no/such/folder/out.html");
    job.outputFile = outFile.c_str();
    EXPECT_EQ(convertFile(job), -1);
    // The second round repeats the failure for an .htm input, which goes through the HTML copy and
    // not the importers.
    const std::string htmlOut = dir_.file("no/such/out.htm");
    const std::string page = dir_.write("page.htm", "<P>x</P>");
    job.inputFile = page.c_str();
    job.outputFile = htmlOut.c_str();
    EXPECT_EQ(convertFile(job), -1);
}

} // namespace
