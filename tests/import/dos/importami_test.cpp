#include "import/dos/importami.h"

#include "import/importfile.h"
#include "import/importposition.h"
#include "import/textline.h"
#include "tests/import/damagedcopies.h"
#include "tests/import/memorydocument.h"
#include "tests/import/plaintextsetup.h"
#include "tests/import/wordrecall.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using memorydoc::Line;
using memorydoc::Memory;

const std::string kHeader = "[ver]\r\n\t4\r\n[sty]\r\n\t1\r\n\tBody Text\r\n[edoc]\r\n";

struct AmiDocument {
    explicit AmiDocument(std::string text) : bytes(std::move(text))
    {
        memory = {reinterpret_cast<const uint8_t *>(bytes.data()), static_cast<int32_t>(bytes.size()), 0};
        source = memorydoc::sourceOver(memory, "memory.sam");
        importer.reset(static_cast<ImportAmi *>(static_cast<ImportBase *>(makeAmiImport(&source))));
    }
    std::string bytes;
    Memory memory{};
    trvInputSource source;
    std::unique_ptr<ImportAmi> importer;
};

std::vector<Line> readBody(const std::string &body)
{
    AmiDocument doc(kHeader + body);
    EXPECT_EQ(doc.importer->checkHeader(), 0);
    return memorydoc::linesOf(*doc.importer);
}

void registerAmiPro()
{
    static const bool done = [] {
        registerAmiProViewer();
        registerPlainTextViewers();
        return true;
    }();
    (void)done;
}

// The lines (joined by '|') that a document body gives.
TEST(ImportAmiTest, TagsAndEscapes)
{
    struct Case {
        const char *what;
        std::string body;
        std::string lines;
    } cases[] = {
        {"doubled signs", "a<<b>>c@@d\r\n", "a<b>c@d|"},
        {"'<;' skips a byte and puts '>'", "x<;>y<;zw\r\n", "x>y>w|"},
        {"a text wrapped after a blank joins", "one two \r\nthree \r\n\r\nfour\r\n", "one two three |four|"},
        // However many short stored lines one formatted line takes, only an
        // empty line ends the paragraph.
        {"short wrapped lines stay one paragraph", "a \r\nb \r\nc \r\nd \r\n\r\ne\r\n", "a b c d |e|"},
        {"an empty line between paragraphs gives one newline", "a \r\n\r\nb \r\n\r\nc", "a |b |c|"},
        {"a lone '>' ends the document", "before > after\r\n\r\nmore", "before |"},
        {"a footnote's '>' closes it", "word<:Fthe note>next", "word [Footnote: the note]next|"},
        {"a note skips its header line", "a<:N Reviewer, 12/26/26\r\nthe note> b",
         "a[Note: the note] b|"},
        {"nested footnotes close in order", "<:Fone <:Ftwo> three> four >>", " [Footnote: one  [Footnote: two] three] four >|"},
        {"extended characters", "caf<\\i> <*\xaa>m </i> <\\A>", "caf\xe9 \x8am \xa9 \xc1|"},
        {"an extended character below 27 is a literal", "a</\xc1>b", std::string("a\x04\x01" "b|")},
        {"paragraph styles between at signs are skipped", "@Body Text@text@@", "text@|"},
        {"a lone at sign skips at most 500 bytes", "@" + std::string(520, 'x') + " end", std::string(20, 'x') + " end|"},
        {"dropped tags, nested ones too", "a<-!>b<(frame <#inner> data)>c<>d", "abcd|"},
        {"a byte above 127 ends a dropped tag", "a<x\xe9y>>z", "ay>z|"},
        {"alignment tags put a blank", "a<+Bcentred>b<+!>c", "a  bc|"},
        {"tab, NUL, CR, control bytes", std::string("a\tb\0c\rd\x01" "e", 9), std::string("a   b cd\x04\x01" "e|")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(memorydoc::joined(readBody(c.body)), c.lines) << c.what;
}

TEST(ImportAmiTest, FormattingTags)
{
    // Right, centred and left alignment.
    AmiDocument doc(kHeader + "<+A>right\r\n\r\n<+B>centre\r\n\r\n<+C>left\r\n");
    ASSERT_EQ(doc.importer->checkHeader(), 0);
    TextFormat &format = doc.importer->getTextFormat();
    doc.importer->readLine();
    EXPECT_EQ(format.getJustification(), TextFormatDef::kJustifyRight);
    doc.importer->readLine();
    EXPECT_EQ(format.getJustification(), TextFormatDef::kJustifyCenter);
    doc.importer->readLine();
    EXPECT_EQ(format.getJustification(), TextFormatDef::kJustifyLeft);

    // Indents in twips: left 1440 (10 columns), first line 720 (5), right
    // 2880 (20); the left indent comes from the third number when the first
    // is 0.
    std::string words;
    for (int i = 0; i < 30; ++i)
        words += "word ";
    const std::vector<Line> lines = readBody("<:I1440, 720, 0, 2880>" + words + "\r\n\r\n"
                                             "<:I0,288,432,0>" + words + "\r\n");
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0].indent, 5);
    EXPECT_EQ(lines[1].indent, 10);
    size_t second = 0;
    while (second < lines.size() && lines[second].indent != 2)
        ++second;
    ASSERT_LT(second + 1, lines.size());
    EXPECT_EQ(lines[second + 1].indent, 3);
}

TEST(ImportAmiTest, HeaderDecidesTheTextStart)
{
    AmiDocument none("[ver]\r\n\t4\r\n[sty]\r\n\t[edoc] \r\ntext\r\n");
    EXPECT_EQ(none.importer->checkHeader(), -1);
    EXPECT_EQ(none.importer->textStart(), -1);
    // Rewinding a refused document reads nothing.
    none.importer->rewind();
    EXPECT_EQ(memorydoc::joined(memorydoc::linesOf(*none.importer)), "");

    // The header line may end in LF alone or trailing blanks.
    AmiDocument lf("[ver]\n\t4\n[edoc]  \nbody text\n");
    ASSERT_EQ(lf.importer->checkHeader(), 0);
    EXPECT_EQ(lf.importer->textStart(), 18);
    const std::vector<Line> first = memorydoc::linesOf(*lf.importer);
    EXPECT_EQ(memorydoc::joined(first), "body text|");
    EXPECT_EQ(first.back().endState, LineEnd::kEndOfDocument);
    lf.importer->rewind();
    EXPECT_EQ(memorydoc::joined(memorydoc::linesOf(*lf.importer)), "body text|");

    // A document without text after its header still ends with one line.
    AmiDocument empty(kHeader);
    ASSERT_EQ(empty.importer->checkHeader(), 0);
    EXPECT_EQ(memorydoc::linesOf(*empty.importer).size(), 1u);
}

// A position inside a footnote cannot be resumed (the '>' that closes it
// would end the document), so none is offered there.
TEST(ImportAmiTest, NoExactPositionInsideANote)
{
    std::string body;
    for (int i = 0; i < 40; ++i)
        body += "plain words of a paragraph that fills a line or more \r\n";
    body += "<:F";
    for (int i = 0; i < 40; ++i)
        body += "footnote words that fill a line or more of the page \r\n";
    body += "> after the note\r\n";
    AmiDocument doc(kHeader + body);
    ASSERT_EQ(doc.importer->checkHeader(), 0);
    bool exactBefore = false;
    bool insideOffered = false;
    ImportPosition position;
    for (int i = 0; i < 200 && doc.importer->readLine() == 0; ++i) {
        const std::string text = doc.importer->getTextFormat().getLineText();
        const int r = doc.importer->getPosition(position);
        if (text.find("plain") != std::string::npos && r == 0)
            exactBefore = true;
        if (text.find("footnote words") != std::string::npos && text.find(']') == std::string::npos && r == 0)
            insideOffered = true;
    }
    EXPECT_TRUE(exactBefore);
    EXPECT_FALSE(insideOffered);
}

TEST(ImportAmiTest, RegistryChoosesBySignature)
{
    registerAmiPro();
    ImportFile file;
    ASSERT_EQ(file.openFile(testData("amipro.sam").c_str()), 0) << file.errorText().c_str();
    EXPECT_STREQ(file.getTypeName(), "Ami Pro");
    EXPECT_EQ(file.getTypeCode(), TypeCode::kAmiPro);

    // The signature without an "[edoc]" line: the Ami Pro importer refuses
    // it and the next viewer takes the document.
    const std::string bytes = "[ver]\r\n\t4\r\n[sty]\r\n\tno text\r\n";
    Memory memory{reinterpret_cast<const uint8_t *>(bytes.data()), static_cast<int32_t>(bytes.size()), 0};
    trvInputSource source = memorydoc::sourceOver(memory, "notext.sam");
    ImportFile other;
    ASSERT_EQ(other.openInputSource(source), 0);
    EXPECT_STREQ(other.getTypeName(), "Ansi");
}

// The generated document gives back every word of the text put into it, in
// order; the footnote's and the note's words are extra.
TEST(ImportAmiTest, GeneratedDocumentRecallsEverySourceWord)
{
    registerAmiPro();
    const Alphabet alphabet;
    ImportFile file;
    ASSERT_EQ(file.openFile(testData("amipro.sam").c_str()), 0);
    const std::vector<std::string> source = wordrecall::sourceWords(testData("text-cp1252-crlf.source.txt"));
    ASSERT_GT(source.size(), 100u);
    const std::vector<std::string> engine = wordrecall::engineWords(file, alphabet);
    const wordrecall::Recall r = wordrecall::recall(source, engine);
    EXPECT_TRUE(r.complete()) << r.found << " of " << r.total << ", first missing " << r.firstMissing;
    // The labels of the footnote and the note, and nothing after the lone
    // '>' at the end.
    const auto has = [&](const char *word) {
        return std::find(engine.begin(), engine.end(), word) != engine.end();
    };
    EXPECT_TRUE(has("footnote"));
    EXPECT_TRUE(has("note"));
    EXPECT_FALSE(has("trailing"));
}


// Damaged copies of the generated document, and random text after a valid
// header, each end in a result (the run under the sanitizers also checks
// memory).
TEST(ImportAmiTest, DamagedDocumentsEndInAResult)
{
    std::ifstream in(testData("amipro.sam"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 1000u);
    std::vector<std::string> copies;
    for (damagedcopies::Copy &copy : damagedcopies::of(bytes, 7, 300))
        copies.push_back(std::move(copy.bytes));
    uint32_t seed = 12345;
    for (int i = 0; i < 50; ++i) {
        std::string random = kHeader;
        for (int k = 0; k < 2000; ++k) {
            seed = seed * 1103515245u + 12345u;
            random += static_cast<char>(seed >> 24);
        }
        copies.push_back(random);
    }
    // Unclosed tags and notes to the end of the file.
    copies.push_back(kHeader + "<:F" + std::string(3000, 'a'));
    copies.push_back(kHeader + "<(" + std::string(3000, '<'));
    copies.push_back(kHeader + std::string(3000, '@'));
    size_t ended = 0;
    for (const std::string &copy : copies) {
        const memorydoc::Outcome outcome =
            memorydoc::readToEnd(makeAmiImport, copy, 4 * static_cast<int32_t>(copy.size()) + 100);
        EXPECT_NE(outcome, memorydoc::Outcome::kRunaway) << copy.size();
        ended += outcome == memorydoc::Outcome::kEnded ? 1 : 0;
    }
    EXPECT_GT(ended, copies.size() / 2);
}

} // namespace
