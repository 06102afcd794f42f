#include "import/importrtf.h"

#include "import/fieldmarker.h"
#include "import/importfile.h"
#include "import/importposition.h"
#include "import/indexfieldtable.h"
#include "import/rtfmaker.h"
#include "import/textfieldtable.h"
#include "import/textformat.h"
#include "import/viewertable.h"
#include "import/wordbuffer.h"
#include "objects/text/alphabet.h"
#include "plaintextsetup.h"
#include "rtftestsource.h"
#include "importtesthelpers.h"
#include "wordrecall.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

using rtftest::Line;
using rtftest::readLines;
using rtftest::RtfText;
using rtftest::visibleText;

namespace {

std::vector<Line> linesOf(const std::string &rtf)
{
    RtfText doc(rtf);
    return readLines(doc.importer());
}

std::string visibleOf(const std::string &rtf) { return visibleText(linesOf(rtf)); }

// The stored bytes of every line, lines joined by '|'.
std::string rawOf(const std::string &rtf)
{
    std::string out;
    for (const Line &l : linesOf(rtf)) {
        if (l.raw.empty())
            continue;
        if (!out.empty())
            out += '|';
        out += l.raw;
    }
    return out;
}

struct TextCase {
    const char *what;
    const char *rtf;
    const char *visible;   // lines with text, joined by '|'
};

} // namespace

TEST(ImportRtf, TextOfControlWordsGroupsAndDestinations)
{
    const TextCase cases[] = {
        {"zero parameter owns its blank", "{\\rtf1\\ansi \\b bold\\b0  plain\\par}", "bold plain"},
        {"control symbols", "a\\~b x\\-y \\_ \\{ \\} \\\\", "a b x y _ { } \\"},
        {"star destination", "a{\\*\\foo text}b", "ab"},
        {"font table", "a{\\fonttbl{\\f0 Arial;}{\\f1 Courier;}}b", "ab"},
        {"colour table, style sheet, info, picture", "{\\colortbl;\\red0;}{\\stylesheet{\\s0 Normal;}}"
                                                     "{\\info{\\title T}}{\\pict 0a0b}x", "x"},
        {"escaped braces in a skipped group", "{\\*\\x a\\}b{c}d}e", "e"},
        {"unknown words are dropped, their text kept", "\\foo12 one \\bar two", "one two"},
        {"ulnone has no code", "\\ul u\\ulnone v", "uv"},
        {"par ends a line", "one\\par two\\par", "one|two"},
        {"cell gives a blank", "a\\cell b", "a b"},
        {"bullet without ansi", "\\bullet x", "*x"},
        {"bullet with ansi", "\\ansi\\bullet x", "\x95x"},
        {"hex after ansi", "\\ansi \\'e9t\\'E9", "\xe9t\xe9"},
        {"hex without ansi is a DOS character", "\\'82t", "\xe9t"},
        {"unicode fallback read as text", "\\ansi \\u233\\'e9t", "\xe9t"},
        {"bytes after bin read as text", "\\bin3 abc", "abc"},
        {"control word split by a CR", "\\pa\rr x", "x"},
        {"word ends at a backslash", "\\b\\i x", "x"},
        {"unclosed group ends normally", "{\\rtf1 {\\b open", "open"},
        {"stray closing braces are ignored", "}}a}b", "ab"},
        {"high bytes without ansi", "\x82", "\xe9"},
        // The result of a field is text; its instruction is not.
        {"field result read", "{\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt link words}} after",
         "link words after"},
        {"bare instruction skipped", "{\\field{\\fldinst PAGE}{\\fldrslt 3}}", "3"},
        {"field without result", "a{\\field{\\*\\fldinst TITLE}}b", "ab"},
        // Breaks do not run words together; typographic marks survive.
        {"line, page, sect and column give blanks", "first\\line second\\page third\\sect fourth\\column fifth",
         "first second third fourth fifth"},
        {"dashes and quotes", "\\endash\\emdash\\lquote\\rquote\\ldblquote\\rdblquote", "\x96\x97\x91\x92\x93\x94"},
        // A short escape ends at its first other byte, which is text.
        {"short escape", "\\ansi \\'4x\\'e", "\x04x\x0e"},
        {"empty escape", "\\'zq", "zq"},
    };
    for (const TextCase &c : cases)
        EXPECT_EQ(std::string(c.visible), visibleOf(c.rtf)) << c.what;
}

TEST(ImportRtf, AttributesFollowWordsAndGroups)
{
    const TextCase cases[] = {
        {"bold on and off", "\\b bold\\b0  plain", "\x07" "bold\x0f plain"},
        {"a group restores what it changed", "a{\\i b{\\ul c}d}e", "a\x0e" "b\x08" "c\x11" "d\x10" "e"},
        {"plain ends all three", "\\b\\i\\ul x\\plain y", "\x07\x0e\x08x\x0f\x10\x11y"},
        {"pard ends them too", "\\b x\\pard y", "\x07x\x0fy"},
        {"repeated words add no codes", "\\b\\b x\\b0\\b0 y", "\x07x\x0fy"},
        {"hidden and struck text need the hypertext flag", "\\v h\\v0 \\strike s\\strike0 t", "hst"},
        {"hypertext link and target", "{\\TextrovaHyper}\\strike here\\strike0 {\\v a.htm}.",
         "\x02here\x02\x03" "a.htm\x03."},
        {"hidden group closes with the group", "{\\TextrovaHyper}a{\\v b}c", "a\x03" "b\x03" "c"},
    };
    for (const TextCase &c : cases)
        EXPECT_EQ(std::string(c.visible), rawOf(c.rtf)) << c.what;
}

TEST(ImportRtf, TabStopsMarginsAndIndents)
{
    RtfText doc("\\pard\\tx720\\tx1440 a\\tab b\\tab c\\par");
    ImportRTF &rtf = doc.importer();
    ASSERT_EQ(rtf.readLine(), 0);
    TextFormat &format = rtf.getTextFormat();
    ASSERT_EQ(format.tabStopCount(), 2);
    EXPECT_EQ(format.tabStop(0), 10 + 5);
    EXPECT_EQ(format.tabStop(1), 10 + 10);
    EXPECT_EQ(format.getLeftMargin(), 10);
    EXPECT_EQ(format.getRightMargin(), 75);
    EXPECT_EQ(linesOf("\\pard\\tx720\\tx1440 a\\tab b\\tab c\\par")[0].text, "a    b    c");

    // A third \tx adds to the two; the next \pard starts the stops afresh.
    RtfText more("\\pard\\tx720\\tx1440\\tx2160 a\\pard\\tx288 b");
    more.importer().readLine();
    EXPECT_EQ(more.importer().getTextFormat().tabStopCount(), 1);
    EXPECT_EQ(more.importer().getTextFormat().tabStop(0), 12);

    // Paper and margins in twips: 12240 / 144 = 85 columns.
    RtfText paper("\\paperw12240\\margl1440\\margr1440 x");
    paper.importer().readLine();
    EXPECT_EQ(paper.importer().paperWidth(), 85);
    EXPECT_EQ(paper.importer().getTextFormat().getLeftMargin(), 10);
    EXPECT_EQ(paper.importer().getTextFormat().getRightMargin(), 75);

    // Indents: \li in columns, a negative one ignored, \par clears them.
    const std::vector<Line> lines = linesOf("\\li1440 in\\par out\\li-720 x");
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0].indent, 10);
    EXPECT_EQ(lines[1].indent, 0);
}

TEST(ImportRtf, NotesStandOnLinesOfTheirOwnInBrackets)
{
    const std::vector<Line> lines = linesOf("{\\rtf1 x{\\footnote \\pard note text}y\\par}");
    std::vector<std::string> texts;
    for (const Line &l : lines)
        texts.push_back(l.text);
    const std::vector<std::string> expected = {"x", "[Footnote: ", "note text]", "y", ""};
    EXPECT_EQ(expected, texts);
    EXPECT_EQ(visibleOf("{\\header h}{\\footerl f}{\\headerf g}b"), "[Header: |h]|[Footer: |f]|[Header: |g]|b");
    // A note within a note closes each bracket with its group.
    EXPECT_EQ(visibleOf("{\\footnote a{\\footnote b}c}d"), "[Footnote: |a|[Footnote: |b]|c]|d");
    // Too deep to be stacked, a note has no brackets but keeps its text.
    EXPECT_EQ(visibleOf(std::string(1200, '{') + "\\footnote n}x"), "nx");
}

TEST(ImportRtf, FieldMarksOpenAndCloseFieldsAtTheirPlaces)
{
    RtfText doc("{\\rtf1\\ansi before {\\TextrovaField Doc_Title}in the title{\\TextrovaField } after\\par"
                "{\\TextrovaField Author}Ann\\par {\\TextrovaField }last\\par}");
    IndexFieldTable ids;
    TextFieldTable definitions;
    FieldMarker marker(ids, definitions);
    WordBuffer words;
    while (doc.importer().getWords(words, &marker) > 0) {
    }
    std::vector<std::pair<std::string, std::string>> got;
    for (int32_t i = 0; i < words.getCount(); ++i) {
        const InputWord &w = words.at(i);
        got.emplace_back(std::string(w.text, static_cast<size_t>(w.length)),
                         w.field > 0 ? ids.getFieldName(w.field) : "");
    }
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"before", ""}, {"in", "Doc_Title"}, {"the", "Doc_Title"}, {"title", "Doc_Title"},
        {"after", ""},  {"Ann", "Author"},   {"last", ""}};
    EXPECT_EQ(expected, got);

    // Without a field sink the marks are only skipped.
    EXPECT_EQ(visibleOf("a{\\TextrovaField F}b{\\TextrovaField }c"), "abc");
    // A field name is collected to 255 characters at most.
    RtfText longName("{\\TextrovaField " + std::string(400, 'n') + "}word{\\TextrovaField }");
    IndexFieldTable ids2;
    FieldMarker marker2(ids2, definitions);
    WordBuffer words2;
    while (longName.importer().getWords(words2, &marker2) > 0) {
    }
    ASSERT_EQ(words2.getCount(), 1);
    ASSERT_GT(words2.at(0).field, 0);
    EXPECT_EQ(std::string(ids2.getFieldName(words2.at(0).field)), std::string(255, 'n'));
}

TEST(ImportRtf, DeclaredTypeFromTheFirstBytes)
{
    RtfText memo("{\\rtf1{\\TextrovaType Memo}x}");
    EXPECT_EQ(std::string(memo.importer().declaredType().c_str()), "Memo");
    XString name("Microsoft RTF");
    memo.importer().refineTypeName(name);
    EXPECT_STREQ(name.c_str(), "Memo");
    EXPECT_EQ(visibleText(readLines(memo.importer())), "x");   // the source was rewound

    RtfText unclosed("{\\rtf1{\\TextrovaType Memo");
    EXPECT_TRUE(isBlank(unclosed.importer().declaredType().c_str()));
    name = "Microsoft RTF";
    unclosed.importer().refineTypeName(name);
    EXPECT_STREQ(name.c_str(), "Microsoft RTF");

    RtfText late(std::string(300, ' ') + "{\\TextrovaType Memo}");
    EXPECT_TRUE(isBlank(late.importer().declaredType().c_str()));
}

TEST(ImportRtf, PreformattedTextDoesNotWrap)
{
    const std::string words = [] {
        std::string s;
        for (int i = 0; i < 30; ++i)
            s += "word ";
        return s;
    }();
    EXPECT_GT(linesOf(words).size(), 2u);
    RtfText doc("\\htmlpre " + words + "\\htmlpre0 " + words);
    ImportRTF &rtf = doc.importer();
    const int32_t before = rtf.getTextFormat().charWidths().getLineWidth();
    const std::vector<Line> lines = readLines(rtf);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_GE(lines[0].text.size(), words.size() - 1);   // the whole first run on one line
    EXPECT_GT(lines.size(), 3u);                           // the second run wraps again
    EXPECT_EQ(rtf.getTextFormat().charWidths().getLineWidth(), before);
    EXPECT_FALSE(rtf.getTextFormat().isPreformatted());
    // A rewind ends preformatted text.
    RtfText on("\\htmlpre x");
    readLines(on.importer());
    EXPECT_TRUE(on.importer().getTextFormat().isPreformatted());
    on.importer().rewind();
    EXPECT_FALSE(on.importer().getTextFormat().isPreformatted());
    EXPECT_EQ(on.importer().getTextFormat().charWidths().getLineWidth(), before);
}

TEST(ImportRtf, RewindAndPositionsStartOver)
{
    std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 A;}}";
    for (int i = 0; i < 40; ++i)
        rtf += "{\\b line} number " + std::to_string(i) + "{\\footnote n}\\par\n";
    rtf += "}";
    RtfText doc(rtf);
    ImportRTF &importer = doc.importer();
    const std::vector<Line> first = readLines(importer);
    importer.rewind();
    const std::vector<Line> again = readLines(importer);
    ASSERT_EQ(first.size(), again.size());
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(first[i].raw, again[i].raw) << i;
    EXPECT_EQ(importer.groupDepth(), 0);

    // No checkpoint inside an RTF document; restoring a start position
    // reads the document again from its first line.
    importer.rewind();
    importer.readLine();
    ImportPosition position;
    EXPECT_EQ(importer.getPosition(position), -1);
    ImportPosition start;
    importer.setPosition(start);
    EXPECT_EQ(readLines(importer).size(), first.size());
    // A stored pointer inside the document does not trap the reader.
    importer.readLine();
    importer.readLine();
    importer.getPosition(position);
    importer.setPosition(position);
    EXPECT_LT(readLines(importer).size(), first.size());
}

TEST(ImportRtf, DeepAndDamagedDocumentsEnd)
{
    // Nesting beyond the bound is counted, not stacked: the closing braces
    // still close the right groups.
    EXPECT_EQ(visibleOf(std::string(100000, '{') + "deep"), "deep");
    EXPECT_EQ(visibleOf("{\\b " + std::string(1500, '{') + "x" + std::string(1500, '}') + "y}z"), "xyz");
    EXPECT_EQ(rawOf("{\\b " + std::string(1500, '{') + "x" + std::string(1500, '}') + "y}z"), "\x07xy\x0fz");
    RtfText deep(std::string(5000, '{'));
    readLines(deep.importer());
    EXPECT_EQ(deep.importer().groupDepth(), 5000);
    // A document that ends inside a skipped group, a control word or an
    // escape ends normally.
    for (const char *cut : {"{\\fonttbl{\\f0 A", "x\\par", "x\\", "x\\'", "x\\'4", "{\\*", "\\TextrovaField"})
        EXPECT_LT(linesOf(cut).size(), 4u) << cut;
    EXPECT_EQ(readLines(RtfText("").importer()).size(), 1u);
}

// Real documents cut short or with bits flipped end with a result, and
// what stands before a cut reads as it did.
TEST(ImportRtf, DamagedCopiesOfRealDocumentsEnd)
{
    std::mt19937 random(7);
    for (const char *name : {"lo-features.rtf", "abiword-features.rtf"}) {
        const std::string whole = importtest::readWholeFile(testData(name));
        ASSERT_GT(whole.size(), 10000u) << name;
        for (size_t cut = 0; cut < whole.size(); cut += 997) {
            const std::vector<Line> lines = linesOf(whole.substr(0, cut));
            EXPECT_EQ(lines.back().endState, LineEnd::kEndOfDocument) << name << " cut at " << cut;
        }
        for (int round = 0; round < 100; ++round) {
            std::string damaged = whole;
            for (int flips = 0; flips < 20; ++flips)
                damaged[random() % damaged.size()] ^= static_cast<char>(1u << (random() % 8));
            const std::vector<Line> lines = linesOf(damaged);
            EXPECT_EQ(lines.back().endState, LineEnd::kEndOfDocument) << name << " round " << round;
        }
    }
}

// What RtfMaker writes, the reader reads back as the same text.
TEST(ImportRtf, RtfMakerTextReadsBack)
{
    auto roundTrip = [](const std::string &text) {
        RtfMaker maker;
        maker.begin();
        maker.putText(text.c_str());
        maker.append("}");
        RtfText doc(std::string(maker.text(), static_cast<size_t>(maker.length())));
        std::string out;
        for (const Line &l : readLines(doc.importer()))
            out += l.text + (l.endState == LineEnd::kWrapped ? "" : "\n");
        return out;
    };
    // Visible characters in order; tabs, line ends and other control bytes
    // are white space; runs of white space compared as one.
    auto shape = [](const std::string &text, bool wordsOnly) {
        std::string out;
        for (unsigned char c : text) {
            if (c <= ' ') {
                if (!wordsOnly && !out.empty() && out.back() != ' ')
                    out += ' ';
            } else {
                out += static_cast<char>(c);
            }
        }
        while (!out.empty() && out.back() == ' ')
            out.pop_back();
        return out;
    };
    std::string all;
    for (int c = 1; c < 256; ++c)
        all += static_cast<char>(c);
    // One run of 220 characters wraps somewhere: its characters are compared.
    EXPECT_EQ(shape(all, true), shape(roundTrip(all), true));

    std::mt19937 random(20261226);
    for (int round = 0; round < 200; ++round) {
        std::string text;
        const int n = 1 + static_cast<int>(random() % 300);
        for (int i = 0; i < n; ++i) {
            const uint32_t pick = random() % 10;
            if (pick < 2)
                text += ' ';
            else if (pick == 2)
                text += static_cast<char>(1 + random() % 255);
            else
                text += static_cast<char>('a' + random() % 26);
        }
        EXPECT_EQ(shape(text, false), shape(roundTrip(text), false)) << "round " << round;
    }
}

TEST(ImportRtf, RegisteredBeforeThePlainTextImporters)
{
    registerPlainTextViewers();
    ViewerNode *node = ViewerTable::global().findByName("Microsoft RTF");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->info.typeId, 212);
    EXPECT_EQ(node->info.flags, static_cast<uint32_t>(trvViewerBuiltIn));
    EXPECT_EQ(node->info.sig.signatureLength, 5);
    EXPECT_EQ(node->info.sig.signatureUpper, 1);
    EXPECT_EQ(node->info.sig.signatureConfidence, 100);

    const IoTestDir dir;
    const std::string path = dir.write("lower.txt", "{\\rtf1\\ansi lower case {\\b signature}\\par}");
    ImportFile file;
    ASSERT_EQ(file.openFile(path.c_str()), 0);
    EXPECT_STREQ(file.getTypeName(), "Microsoft RTF");
    EXPECT_EQ(file.getTypeCode(), 212);
    TextLine line;
    file.getLine(line);
    XString text;
    line.getText(text);
    EXPECT_STREQ(text.c_str(), "lower case signature");

    const std::string memo = dir.write("memo.rtf", "{\\rtf1{\\TextrovaType Memo}x}");
    ImportFile typed;
    ASSERT_EQ(typed.openFile(memo.c_str()), 0);
    EXPECT_STREQ(typed.getTypeName(), "Memo");

    // The viewers that deliver RTF text blocks are read by this reader
    // without any set-up.
    EXPECT_EQ(ViewerTable::buildHooks().makeRtfImport, &makeRtfViewerImport);
}

namespace {

// A viewer that hands out an RTF text in blocks of 16 bytes.
const char kViewerRtf[] = "{\\rtf1\\ansi {\\b bold} caf\\'e9 {\\fonttbl{\\f0 Arial;}}text\\par second\\par}";
struct BlockViewer {
    uint32_t offset = 0;
};
trvViewerHandle makeBlockViewer(trvInputSource *) { return new BlockViewer; }
void destroyBlockViewer(trvViewerHandle handle) { delete static_cast<BlockViewer *>(handle); }
int32_t readBlock(trvViewerHandle handle, ViewerTextBlock *block)
{
    auto *viewer = static_cast<BlockViewer *>(handle);
    const uint32_t left = static_cast<uint32_t>(sizeof kViewerRtf - 1) - viewer->offset;
    const uint32_t n = left < 16 ? left : 16;
    std::memcpy(block->buffer, kViewerRtf + viewer->offset, n);
    block->length = n;
    block->bookMark.position = viewer->offset;
    viewer->offset += n;
    block->progress = viewer->offset * 1000 / static_cast<uint32_t>(sizeof kViewerRtf - 1);
    return 0;
}
int32_t gotoBlock(trvViewerHandle handle, ViewerBookMark *mark)
{
    static_cast<BlockViewer *>(handle)->offset = mark->position;
    return 0;
}
int32_t blockViewerInfo(trvViewerHandle, trvFileInfo *info)
{
    info->size = sizeof kViewerRtf - 1;
    std::strcpy(info->filename, "blocks.rtfblocks");
    return 0;
}

// The words of unrtf's text without the lines it makes of the \info group
// (title, authors, keywords), which the reader skips.
std::vector<std::string> bodyWords(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    size_t from = 0;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].size() >= 5 && lines[i].find_first_not_of('-') == std::string::npos) {
            from = i + 1;
            break;
        }
    std::string body;
    for (size_t i = from; i < lines.size(); ++i)
        if (lines[i].rfind("TITLE:", 0) != 0 && lines[i].rfind("AUTHOR:", 0) != 0)
            body += lines[i] + "\n";
    return wordrecall::wordsOf(wordrecall::toWindows1252(body));
}

bool exists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

} // namespace

TEST(ImportRtf, ViewersThatDeliverRtfAreReadByTheReader)
{
    registerPlainTextViewers();
    trvViewerInfo info;
    std::strcpy(info.name, "RTF Blocks");
    info.patterns = "*.rtfblocks";
    info.patternConfidence = 100;
    info.blockSize = 16;
    info.makeViewer = &makeBlockViewer;
    info.destroyViewer = &destroyBlockViewer;
    info.readTextBlock = &readBlock;
    info.gotoBookMark = &gotoBlock;
    info.getFileInfo = &blockViewerInfo;
    info.flags = trvViewerRTF;
    _trvRegisterViewer(&info);
    const IoTestDir dir;
    ImportFile file;
    ASSERT_EQ(file.openFile(dir.write("a.rtfblocks", "x").c_str()), 0);
    EXPECT_STREQ(file.getTypeName(), "RTF Blocks");
    auto lines = [&file] {
        std::vector<std::string> out;
        TextLine line;
        for (int r = 0; r == 0 && out.size() < 100;) {
            r = file.getLine(line);
            out.emplace_back(line.getTextPointer(), static_cast<size_t>(line.length));
        }
        return out;
    };
    const std::vector<std::string> first = lines();
    ASSERT_GE(first.size(), 2u);
    EXPECT_EQ(first[0], "\x07" "bold\x0f caf\xe9 text");
    EXPECT_EQ(first[1], "second");
    file.rewind();
    EXPECT_EQ(lines(), first);
}

// RTF files written by LibreOffice and AbiWord, against the text an
// independent reader (unrtf) took from them.
TEST(ImportRtf, CorpusDocumentsRecallTheirWords)
{
    registerPlainTextViewers();
    const Alphabet alphabet;
    std::vector<std::string> folders = {testData("")};
    // The shared corpus beside the project, when this checkout has it.
    const std::string corpus = std::string(TRV_SOURCE_DIR) + "/../shared/corpus/";
    if (exists(corpus + "lo-features.rtf"))
        folders.push_back(corpus);
    for (const std::string &folder : folders) {
        for (const char *name : {"lo-features.rtf", "abiword-features.rtf", "abiword-rtf-named.doc"}) {
            const std::string path = folder + name;
            ImportFile file;
            ASSERT_EQ(file.openFile(path.c_str()), 0) << path;
            EXPECT_STREQ(file.getTypeName(), "Microsoft RTF") << path;
            EXPECT_EQ(file.getTypeCode(), 212) << path;
            const std::string base = path.substr(0, path.rfind('.'));
            const std::vector<std::string> expected = bodyWords(base + ".expected.txt");
            ASSERT_GT(expected.size(), 400u) << path;
            const std::vector<std::string> engine = wordrecall::engineWords(file, alphabet);
            const double found = wordrecall::bagRecall(expected, engine);
            const double inOrder = wordrecall::inOrderRecall(expected, engine);
            EXPECT_GE(found, 0.99) << path;
            EXPECT_GE(inOrder, 0.99) << path;
        }
    }
}
