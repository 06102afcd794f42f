// Search reports over searches of licence texts: the report file's bytes
// and header, its reading back as a "Search Report", the passages of word
// and paragraph mode checked against the importer's words, every option
// flag, and the refusals (a report over its own results file, a report
// that cannot be written, a halted report).
#include "api/report/searchreport.h"
#include "api/report/searchreportfile.h"
#include "import/importfile.h"
#include "import/textline.h"
#include "import/textlink.h"
#include "import/typecodes.h"
#include "io/openmode.h"
#include "objects/containers/bitvector.h"
#include "objects/status/statushandler.h"
#include "objects/status/statusviewer.h"
#include "objects/strings/xstring.h"
#include "reporttesthelpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using reporttest::Document;
using reporttest::Found;

namespace {

// The fixture copies three licence texts into a scratch folder and reads each into a Document of
// numbered words. report() then writes chosen word numbers as hits into a results file, runs
// makeSearchReport over it and returns the report's text without the records before it. Some tests
// compare those bytes directly; others pass them through visibleLines, sections and passageWords,
// so that the passages can be matched against the words the importer gave. The results file and
// the report keep the same names within a test, so a further call of report() replaces both.
std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class SearchReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The importers must be registered before readDocument opens a file through ImportFile;
        // further calls do nothing.
        reporttest::registerImporters();
        // The order matters: the tests take GPL-2 as docs_[0] and BSD as docs_[1].
        for (const char *name : {"GPL-2", "BSD", "Apache-2.0"}) {
            docs_.emplace_back(new Document);
            Document &doc = *docs_.back();
            doc.path = dir_.write(std::string(name) + ".txt",
                                  readFile(std::string(TRV_SOURCE_DIR) + "/sample/" + name));
            reporttest::readDocument(doc);
        }
        results_ = dir_.file("SRCH1.SRS");
    }

    // A report of the results; its text from the report value on.
    std::string report(const std::vector<Found> &found, int32_t context, uint32_t flags, int expected = 0)
    {
        // The checks here are EXPECT and not ASSERT because an ASSERT returns without a value,
        // which a function returning a string does not allow.
        EXPECT_TRUE(reporttest::writeResults(results_, found, "software and license"));
        SearchResultsFile results;
        EXPECT_EQ(results.open(results_.c_str(), kModeRead), 0);
        const std::string path = dir_.file("report.srs");
        EXPECT_EQ(makeSearchReport(results, path.c_str(), context, nullptr, flags), expected);
        const std::string bytes = readFile(path);
        SearchReportFile file;
        if (file.open(path.c_str(), kModeRead) != 0)
            return "";
        // The header says where the text begins; the bytes before that place belong to the header
        // and the records.
        const int32_t start = file.header().reportValue;
        return bytes.substr(static_cast<std::size_t>(start));
    }

    IoTestDir dir_;
    // Held by pointer so that a Document keeps its address when the vector grows; Found refers to
    // its document by address.
    std::vector<std::unique_ptr<Document>> docs_;
    std::string results_;
};

// The visible text of report lines: links' targets (hidden text) and the
// control codes dropped.
std::vector<std::string> visibleLines(const std::string &text)
{
    std::vector<std::string> lines;
    std::string line;
    bool hidden = false;
    for (const char c : text) {
        // The same code opens and closes a hidden stretch. "\x02name\x02\x03target\x03\n"
        // therefore comes out as the line "name", and a line feed inside a hidden stretch does not
        // end a line.
        if (c == '\x03') {
            hidden = !hidden;
            continue;
        }
        if (hidden)
            continue;
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
            continue;
        }
        // Without the cast, bytes from 0x80 up could be negative as plain char and would be
        // dropped with the control codes.
        if (static_cast<unsigned char>(c) >= 28 || c == '\t')
            line += c;
    }
    // A last line without a line feed is kept too.
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

// The words of a document's passages, in order, the prefixes and report
// lines (headings, markers) left out.
std::vector<std::string> passageWords(const std::vector<std::string> &lines, bool prefixes)
{
    std::vector<std::string> words;
    for (std::string line : lines) {
        // rfind with a start position looks no further than that column, so the marker is found
        // only at the front of the line, after a prefix if there is one. With prefixes on, a
        // document line that starts with "[" stays, because its own text begins at column 2.
        if (line.rfind("[Written]", prefixes ? 2 : 0) != std::string::npos || line.compare(0, 1, "[") == 0)
            continue;
        if (prefixes) {
            // A line shorter than its two-character prefix holds no words.
            if (line.size() < 2)
                continue;
            line.erase(0, 2);
        }
        for (const std::string &word : reporttest::textWords(line))
            words.push_back(word);
    }
    return words;
}

// The document sections of a report: each heading's name line and the
// lines after the heading up to the next one.
struct Section {
    std::string nameLine;
    std::vector<std::string> lines;
};

std::vector<Section> sections(const std::string &text)
{
    std::vector<Section> out;
    const std::vector<std::string> lines = visibleLines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // A heading takes four lines: a rule, the name, the date and a second rule. Asking for
        // both rules keeps a lone line of equals signs from passing as one, and the size check
        // comes first so that i + 3 stays inside the list.
        if (lines[i] == std::string(60, '=') && i + 3 < lines.size() && lines[i + 3] == std::string(60, '=')) {
            out.push_back({lines[i + 1], {}});
            // Together with the loop's own step this moves on to the first line after the closing
            // rule.
            i += 3;
            continue;
        }
        // Lines ahead of the first heading, the request and the count, belong to no document and
        // are dropped.
        if (!out.empty())
            out.back().lines.push_back(lines[i]);
    }
    return out;
}

// The words of the run must stand next to each other and in order, so a gap or a repeated word
// inside a passage makes the search fail. An empty run is found at once in any list that has
// words, so a caller proves something only with a run that has words.
bool containsRun(const std::vector<std::string> &words, const std::vector<std::string> &run)
{
    return std::search(words.begin(), words.end(), run.begin(), run.end()) != words.end();
}

TEST_F(SearchReportTest, WritesTheRequestHeadingsAndWordPassagesOfEveryHit)
{
    const Document &gpl = *docs_[0];
    const Document &bsd = *docs_[1];
    std::vector<int32_t> gplHits = reporttest::positionsOf(gpl, "software");
    // positionsOf gives ascending numbers, so the first six stay. The text must have at least six,
    // because resize would fill up with word 0.
    gplHits.resize(6);
    const std::vector<int32_t> bsdHits = reporttest::positionsOf(bsd, "copyright");
    ASSERT_FALSE(bsdHits.empty());
    // The false writes the BSD record without its position map, and the report then adds
    // "(modified)" to that document's name.
    const std::string text = report({{&gpl, gplHits}, {&bsd, bsdHits, false}}, 30, 0);
    const std::string start = "Search Request:   \"software and license\"\nRetrieved 2 documents.\n\n";
    EXPECT_EQ(text.compare(0, start.size(), start), 0) << text.substr(0, 80);
    const std::vector<Section> docs = sections(text);
    ASSERT_EQ(docs.size(), 2u);
    EXPECT_EQ(docs[0].nameLine, gpl.path + " (6)");
    EXPECT_EQ(docs[1].nameLine, bsd.path + " (modified) (" + std::to_string(bsdHits.size()) + ")");
    const struct {
        const Document *doc;
        const std::vector<int32_t> &hits;
        const Section &section;
    } checks[] = {{&gpl, gplHits, docs[0]}, {&bsd, bsdHits, docs[1]}};
    for (const auto &check : checks) {
        const std::vector<std::string> words = passageWords(check.section.lines, true);
        std::vector<int32_t> positions = check.hits;
        // Without flags a report also opens with a passage at word 1, so its surroundings are
        // expected even where there is no hit.
        positions.push_back(1);
        for (const int32_t w : positions) {
            // The context is cut at both ends of the document: with 30 words a side, word 12 gives
            // 1 to 42 and word 100 gives 70 to 130. The lower limit is 1 because entry 0 of the
            // words is unused.
            const auto from = static_cast<std::size_t>(std::max(1, w - 30));
            const auto to = std::min(check.doc->words.size() - 1, static_cast<std::size_t>(w + 30));
            const std::vector<std::string> context(check.doc->words.begin() + from, check.doc->words.begin() + to + 1);
            EXPECT_TRUE(containsRun(words, context)) << check.doc->path << " word " << w;
        }
        // Each hit's line is marked.
        for (const int32_t w : check.hits) {
            bool marked = false;
            // One marked line that holds the hit's word is enough. Both sides are in mapped form,
            // so differences that the mapping removes do not count.
            for (const std::string &line : check.section.lines)
                if (line.compare(0, 2, "* ") == 0 &&
                    reporttest::mapped(line).find(check.doc->words[static_cast<std::size_t>(w)]) != std::string::npos)
                    marked = true;
            EXPECT_TRUE(marked) << w;
        }
    }
}

} // namespace

namespace {

TEST_F(SearchReportTest, ShowsWholeParagraphsAroundHitsInParagraphMode)
{
    const Document &gpl = *docs_[0];
    std::vector<int32_t> hits = reporttest::positionsOf(gpl, "warranty");
    // More than three hits are required so that the cut to four only shortens the list and does
    // not pad it with zeros.
    ASSERT_GT(hits.size(), 3u);
    hits.resize(4);
    for (const int32_t context : {1, 2}) {
        SCOPED_TRACE(context);
        const std::string text = report({{&gpl, hits}}, context, ReportFlag::kParagraphs);
        const std::vector<Section> docs = sections(text);
        ASSERT_EQ(docs.size(), 1u);
        const std::vector<std::string> words = passageWords(docs[0].lines, true);
        for (const int32_t w : hits) {
            // The hit's paragraph, whole.
            const int32_t p = gpl.paragraphOf[static_cast<std::size_t>(w)];
            // The expected paragraph is built from the importer's side, out of the words whose
            // paragraph number equals the hit's, so the report's own idea of a paragraph is not
            // used to check itself.
            std::vector<std::string> paragraph;
            for (std::size_t i = 1; i < gpl.words.size(); ++i)
                if (gpl.paragraphOf[i] == p)
                    paragraph.push_back(gpl.words[i]);
            EXPECT_TRUE(containsRun(words, paragraph)) << "word " << w;
        }
    }
}

TEST_F(SearchReportTest, HonoursEachOptionFlag)
{
    const Document &gpl = *docs_[0];
    // The hits lie far from the start and from each other, so ten words of context leave separate
    // passages. The licence's title can then come only from the passage at word 1.
    const std::vector<int32_t> hits = {4000, 1000};
    const std::string plain = report({{&gpl, hits}}, 10, 0);
    // The passage at word 1 comes first unless flag 1 is set.
    EXPECT_NE(plain.find("GNU GENERAL PUBLIC LICENSE"), std::string::npos);
    // This report serves several checks below: it has no opening passage, so its first passage
    // starts deep in the document and needs a position heading.
    const std::string fromHit = report({{&gpl, hits}}, 10, ReportFlag::kFromFirstHit);
    EXPECT_EQ(fromHit.find("GNU GENERAL PUBLIC LICENSE"), std::string::npos);
    // A passage beyond the first lines has a position heading, unless 16.
    EXPECT_NE(fromHit.find("\n\x02[Page 1 Paragraph "), std::string::npos);
    const std::string noPositions = report({{&gpl, hits}}, 10, ReportFlag::kFromFirstHit | ReportFlag::kNoPositions);
    EXPECT_EQ(noPositions.find("[Page "), std::string::npos);
    // The short heading: an empty line, the name, an empty line.
    const std::string shortHeading = report({{&gpl, hits}}, 10, ReportFlag::kShortHeading);
    EXPECT_EQ(shortHeading.find(std::string(60, '=')), std::string::npos);
    // The code \x02 stands on both sides of the name, and the \x03 after it opens the hidden link.
    EXPECT_NE(shortHeading.find("\n\n\x02" + gpl.path + " (2)\x02\x03"), std::string::npos);
    // No prefixes, wrapped lines joined by a blank.
    const std::string joined = report({{&gpl, hits}}, 10, ReportFlag::kNoPrefixes);
    // The plain report is checked for the same prefix in the next line, so its absence here is due
    // to the flag.
    EXPECT_EQ(joined.find("\n* "), std::string::npos);
    EXPECT_NE(plain.find("\n* "), std::string::npos);
    EXPECT_NE(joined.find("GNU GENERAL PUBLIC LICENSE\n"), std::string::npos);
    // Passages begin after the attributes are reset.
    EXPECT_NE(fromHit.find("\x10\x0F\x11"), std::string::npos);
}

TEST_F(SearchReportTest, RunsCloseHitsIntoOnePassage)
{
    const Document &gpl = *docs_[0];
    // With 30 words a side the hits cover 1070 to 1130 and 1080 to 1140. The ranges overlap, so
    // one passage with one position heading is expected; the flag keeps the opening passage out of
    // the count.
    const std::string text = report({{&gpl, {1100, 1110}}}, 30, ReportFlag::kFromFirstHit);
    std::size_t headings = 0;
    // Each search starts one past the last find, so the same heading is not counted twice.
    for (std::size_t at = text.find("[Page "); at != std::string::npos; at = text.find("[Page ", at + 1))
        ++headings;
    EXPECT_EQ(headings, 1u);
}

TEST_F(SearchReportTest, WritesItsFileAsARetypedCopyAndReadsBackAsASearchReport)
{
    const Document &bsd = *docs_[1];
    report({{&bsd, reporttest::positionsOf(bsd, "copyright")}}, 5, 0);
    const std::string bytes = readFile(dir_.file("report.srs"));
    EXPECT_EQ(bytes.compare(0, 23, std::string(kSearchReportSignature, 23)), 0);
    const std::string results = readFile(results_);
    SearchReportFile file;
    ASSERT_EQ(file.open(dir_.file("report.srs").c_str(), kModeRead), 0);
    EXPECT_EQ(file.header().isReport, 1);
    // The report's text starts exactly where the results file would end: the records are taken
    // over at their full size and the text follows them.
    EXPECT_EQ(file.header().reportValue, static_cast<int32_t>(results.size()));
    EXPECT_EQ(std::string(file.header().request), "software and license");
    file.close();
    // The results file is not a report, nor the report a results file.
    EXPECT_NE(file.open(results_.c_str(), kModeRead), 0);
    SearchResultsFile asResults;
    EXPECT_NE(asResults.open(dir_.file("report.srs").c_str(), kModeRead), 0);

    ImportFile document;
    ASSERT_EQ(document.openFile(dir_.file("report.srs").c_str()), 0);
    EXPECT_EQ(document.getTypeCode(), TypeCode::kSearchReport);
    EXPECT_STREQ(document.getTypeName(), "Search Report");
    XString title;
    document.getTitle(title);
    EXPECT_STREQ(title.c_str(), "Search Report: \"software and license\"");
    // The first line is the report text's, never the records'; so after a
    // rewind.
    for (int pass = 0; pass < 2; ++pass) {
        TextLine line;
        document.getLine(line);
        XString text;
        line.getText(text);
        EXPECT_STREQ(text.c_str(), "Search Request:   \"software and license\"");
        document.rewind();
    }
}

TEST_F(SearchReportTest, ShortensTheRequestForTheTitle)
{
    // A request without blanks is cut after 45 characters, while one of 44 stays whole. The last
    // has 55 characters and is cut at a word: "nine" ends at 44 and "ten" would reach 48, so the
    // dots follow "nine".
    const struct {
        std::string request;
        std::string title;
    } cases[] = {
        {"alpha beta", "alpha beta"},
        {std::string(80, 'x'), std::string(45, 'x') + "..."},
        {std::string(44, 'a'), std::string(44, 'a')},
        {"one two three four five six seven eight nine ten eleven", "one two three four five six seven eight nine..."},
    };
    for (const auto &c : cases) {
        XString out;
        ImportSearchReport::shortenRequest(c.request.c_str(), out);
        EXPECT_EQ(std::string(out.c_str()), c.title) << c.request;
    }
}

TEST_F(SearchReportTest, RefusesAReportOverItsOwnResultsFile)
{
    const Document &bsd = *docs_[1];
    ASSERT_TRUE(reporttest::writeResults(results_, {{&bsd, {3}}}, "x"));
    const std::string before = readFile(results_);
    const std::string link = dir_.file("other-name.srs");
    // The link is a second name for the same file, so comparing the two paths as text would not
    // notice that the report is about to replace its own source.
    ASSERT_EQ(symlink(results_.c_str(), link.c_str()), 0);
    for (const std::string &target : {results_, link}) {
        SearchResultsFile results;
        ASSERT_EQ(results.open(results_.c_str(), kModeRead), 0);
        EXPECT_EQ(makeSearchReport(results, target.c_str(), 5, nullptr, 0), -1) << target;
    }
    // Unchanged bytes show that the refusal comes before the target is opened for writing; a later
    // one would already have emptied the results.
    EXPECT_EQ(readFile(results_), before);
    // A report that cannot be written.
    SearchResultsFile results;
    ASSERT_EQ(results.open(results_.c_str(), kModeRead), 0);
    EXPECT_EQ(makeSearchReport(results, dir_.file("no/such/folder/r.srs").c_str(), 5, nullptr, 0), -1);
}

TEST_F(SearchReportTest, ReportsTheSelectedItemsAndNotesDocumentsNotFound)
{
    const Document &gpl = *docs_[0];
    const Document &bsd = *docs_[1];
    Document missing;
    missing.path = dir_.file("gone.txt");
    // This document has a name but no file, and readDocument is not run on it, so its record holds
    // little more than the path.
    missing.info.FileName = missing.path.c_str();
    ASSERT_TRUE(reporttest::writeResults(results_, {{&gpl, {5}}, {&missing, {2}}, {&bsd, {3}}}, "x"));
    SearchResultsFile results;
    ASSERT_EQ(results.open(results_.c_str(), kModeRead), 0);
    // Items are numbered from 0 in the order of the results file: bits 1 and 2 pick the missing
    // document and BSD and leave GPL-2 out.
    BitVector selection(3);
    selection.set(1);
    selection.set(2);
    const std::string path = dir_.file("selected.srs");
    ASSERT_EQ(makeSearchReport(results, path.c_str(), 5, &selection, 0), 0);
    const std::string text = readFile(path);
    // The " (" after the path is what a heading has there; the path alone might also stand in the
    // records ahead of the text.
    EXPECT_EQ(text.find(gpl.path + " ("), std::string::npos);
    EXPECT_NE(text.find("*** File " + missing.path + " not found ***\n     ("), std::string::npos);
    EXPECT_NE(text.find(bsd.path + " (1)"), std::string::npos);
}

} // namespace

namespace {

// A status display whose user has asked to stop.
class StoppingViewer : public StatusViewer {
public:
    explicit StoppingViewer(TaskControl *task) : StatusViewer(task) {}
    void update() override {}
    int cancelRequested() override { return 1; }
    void resume() override {}
};

TEST_F(SearchReportTest, AHaltedReportSaysSoAndKeepsWhatItWrote)
{
    const Document &gpl = *docs_[0];
    // The hook is static and holds for the whole process, so it is set just before the report and
    // taken back right after it; otherwise later tests would be halted as well.
    StatusHandler::setViewerHooks([](StatusHandler &handler) -> StatusViewer * {
        return new StoppingViewer(handler.task());
    }, nullptr);
    const std::string text = report({{&gpl, {5, 900}}}, 5, 0, -1);
    StatusHandler::setViewerHooks(nullptr, nullptr);
    EXPECT_NE(text.find(gpl.path + " (2)"), std::string::npos);
    // The heading with its count of 2 is there but no marked line is, so the halt took effect
    // between the heading and the first hit.
    EXPECT_EQ(text.find("* "), std::string::npos);
}

class VerifyReportTest : public SearchReportTest {
protected:
    void SetUp() override
    {
        // The base has to run first, since it fills docs_ and sets the path of the results file.
        SearchReportTest::SetUp();
        const Document &gpl = *docs_[0];
        const Document &bsd = *docs_[1];
        std::vector<int32_t> hits = reporttest::positionsOf(gpl, "software");
        hits.resize(3);
        report({{&gpl, hits}, {&bsd, reporttest::positionsOf(bsd, "copyright")}}, 8, 0);
        path_ = dir_.file("report.srs");
    }
    std::string path_;
};

TEST_F(VerifyReportTest, PassesAndFailsAsItsRulesSay)
{
    // The name is matched whole and without regard to case, so "pl-2.txt" does not match
    // gpl-2.txt, while the text keeps its case. A leading "*" asks for the text on a hit's line:
    // "Preamble" is in the report and passes, "*Preamble" fails. Blanks around the text are
    // ignored. A leading "~" on either one turns the check round, so it fails when the document is
    // there with the text and passes when either is absent.
    const struct {
        const char *name;
        const char *text;
        std::string error;   // empty: passes
    } cases[] = {
        {"gpl-2.txt", "software", ""},
        {"GPL-2.TXT", "*software", ""},
        {"gpl-2.txt", "* software   ", ""},
        {"gpl-2.txt", "*Preamble", "Text not found in report for gpl-2.txt: \"Preamble\""},
        {"gpl-2.txt", "Preamble", ""},
        {"gpl-2.txt", "zebra", "Text not found in report for gpl-2.txt: \"zebra\""},
        {"gpl-2.txt", "SOFTWARE", "Text not found in report for gpl-2.txt: \"SOFTWARE\""},
        {"apache-2.0.txt", "software", "Document not retrieved: apache-2.0.txt"},
        {"pl-2.txt", "software", "Document not retrieved: pl-2.txt"},
        {"~gpl-2.txt", "software", "Item should not be retrieved: gpl-2.txt"},
        {"~gpl-2.txt", "zebra", ""},
        {"~apache-2.0.txt", "software", ""},
        {"gpl-2.txt", "~software", "Item should not be retrieved: gpl-2.txt"},
        {"bsd.txt", "*copyright", ""},
    };
    for (const auto &c : cases) {
        XString error;
        const int result = verifyReport(path_.c_str(), c.name, c.text, error);
        EXPECT_EQ(result, c.error.empty() ? 0 : -1) << c.name << " " << c.text;
        EXPECT_EQ(std::string(error.c_str()), c.error) << c.name << " " << c.text;
    }
    // The whole path names the document too.
    XString error;
    EXPECT_EQ(verifyReport(path_.c_str(), docs_[0]->path.c_str(), "software", error), 0) << error.c_str();
}

TEST_F(VerifyReportTest, RefusesWhatIsNoReport)
{
    XString error;
    const std::string missing = dir_.file("missing.srs");
    EXPECT_EQ(verifyReport(missing.c_str(), "a", "b", error), -1);
    EXPECT_EQ(std::string(error.c_str()), "Unable to open file " + missing);
    EXPECT_EQ(verifyReport(results_.c_str(), "a", "b", error), -1);
    EXPECT_EQ(std::string(error.c_str()), "File " + results_ + " is not a Search Report");

    // Damaged reports: none is taken as one.
    const std::string good = readFile(path_);
    // The count of fields is stored low byte first. The casts keep a byte from 0x80 up from being
    // extended as a negative number.
    const std::size_t fields = static_cast<uint8_t>(good[52]) | (static_cast<uint8_t>(good[53]) << 8);
    // The place depends on the number of fields, each adding 32 bytes: 10 fields would put it at
    // 54 + 320 + 790 = 1164.
    const std::size_t reportValue = 54 + 32 * fields + 790;
    const auto withValue = [&](uint32_t value) {
        std::string bytes = good;
        // Writes the value low byte first, so 0x1234 is stored as 34 12 00 00, and the rest of the
        // report stays as it was.
        for (int i = 0; i < 4; ++i)
            bytes[reportValue + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
        return bytes;
    };
    std::string wrongType = good;
    // This is byte 22, the last of the 23 signature bytes that an earlier test compares, so a
    // single wrong character at the end must be enough to refuse the file.
    wrongType[10 + 12] = '4';
    const struct {
        const char *what;
        std::string bytes;
    } damaged[] = {
        {"truncated in the header", good.substr(0, 300)},
        {"truncated before its text", good.substr(0, 700)},
        {"another type name", wrongType},
        {"reportValue 0", withValue(0)},
        {"reportValue past the end", withValue(static_cast<uint32_t>(good.size()) + 10)},
    };
    for (const auto &d : damaged) {
        const std::string path = dir_.write("damaged.srs", d.bytes);
        ImportFile document;
        // Opening may still succeed, because another importer can take the bytes as its own type;
        // the type code is what must differ.
        if (document.openFile(path.c_str()) == 0) {
            EXPECT_NE(document.getTypeCode(), TypeCode::kSearchReport) << d.what;
        }
        // Closed before the next round writes the same file name again.
        document.close();
        EXPECT_EQ(verifyReport(path.c_str(), "gpl-2.txt", "software", error), -1) << d.what;
    }
}

} // namespace

namespace {

// The heading and position-heading bytes over a small document of numbered
// lines, against links built here from their parts.
TEST_F(SearchReportTest, WritesHeadingsAndPositionHeadingsByteForByte)
{
    std::string text;
    for (int i = 1; i <= 40; ++i)
        text += "line" + std::to_string(i) + " alpha beta\n";
    Document doc;
    doc.path = dir_.write("lines.txt", text);
    reporttest::readDocument(doc);
    const int32_t hit = 3 * 30 + 2;   // "alpha" of line 31
    const std::string out = report({{&doc, {hit}}}, 2, ReportFlag::kFromFirstHit);
    const std::string report = dir_.file("report.srs");
    // Builds the hidden link that ends a heading line: the word to go to, the document, and the
    // report itself as the other name, all between two \x03 codes. The headings use word 0.
    const auto link = [&](int32_t word) {
        TextLink target;
        target.setPosition(word);
        target.fileName() = doc.path.c_str();
        target.altName() = report.c_str();
        XString encoded(4096);
        target.format(encoded);
        return "\x03" + std::string(encoded.c_str()) + "\x03\n";
    };
    const std::string rule = "\x02" + std::string(60, '=') + "\x02" + link(0);
    char date[64];
    char time[64];
    // The date depends on when the scratch file was written, so the expected text is formatted
    // from the document's own ModDate and not spelled out.
    doc.info.ModDate.formatShortDate(date, sizeof date);
    doc.info.ModDate.formatTime(time, sizeof time);
    const std::string heading = rule + "\x02" + doc.path + " (1)\x02" + link(0) + "\x02" + date + " " + time +
                                "\x02" + link(0) + rule;
    const std::string head = "Search Request:   \"software and license\"\nRetrieved 1 documents.\n\n";
    // An ASSERT, because the passage is compared at an offset that is right only when everything
    // before it matches.
    ASSERT_EQ(out.compare(0, head.size() + heading.size(), head + heading), 0) << out.substr(0, 600);
    EXPECT_NE(heading.find("\x03*F" + doc.path + " *@0 \x03"), std::string::npos) << heading;
    // The passage: the attributes reset, the position of its first line
    // (the one that reaches word 90, two before the hit: page 1, line 30,
    // after word 87), then its lines, the hit's marked.
    const std::string passage = "\x10\x0F\x11\n\x02[Page 1 Paragraph 30 ]\x02" + link(87) +
                                "  line30 alpha beta\n* line31 \x01" + "alpha\x01 beta\n  line32 alpha beta\n";
    EXPECT_EQ(out.compare(head.size() + heading.size(), passage.size(), passage), 0)
        << out.substr(head.size() + heading.size(), 300);
}

} // namespace
