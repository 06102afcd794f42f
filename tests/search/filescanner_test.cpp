// The unindexed file scan: requests over a folder of small text files
// against hit counts worked out from their text (ranges, quoted connector
// words, integer ranges, the document markers, wildcards, file filters),
// the prefilter's screening of single words, the 32-term limit, long
// words, damaged files, skipped binaries, the per-file and progress
// notifications, the abort answer and the list file's life.
#include "search/filescanner.h"

#include "filescannertest.h"
#include "search/connectortable.h"
#include "import/typecodes.h"
#include "objects/messages/debuglog.h"
#include "search/searchnode.h"
#include "search/searchtree.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using filescannertest::Outcome;
using filescannertest::ScanTest;
using Found = std::map<std::string, int32_t>;

class FileScannerTest : public ScanTest {
protected:
    void SetUp() override
    {
        ScanTest::SetUp();
        // Positions: a.txt Apple 1, banana 2, cherry 3, apple 4;
        // b.txt avocado 1, berry 2, 15 3, apple 4; c.txt salt 1, and 2,
        // pepper 3; d.dat apple 1.
        write("a.txt", "Apple banana cherry apple\n");
        write("b.txt", "avocado berry 15 apple\n");
        write("c.txt", "salt and pepper\n");
        write("d.dat", "apple\n");
    }
};

struct RequestCase {
    const char *request;
    Found found;
};

TEST_F(FileScannerTest, RequestsFindTheDocumentsAndHitsOfTheirText)
{
    const RequestCase cases[] = {
        {"apple", {{"a.txt", 2}, {"b.txt", 1}, {"d.dat", 1}}},
        // Every word from apple to banana: avocado lies between the two
        // ends though it does not begin with the low end.
        {"apple~~banana", {{"a.txt", 3}, {"b.txt", 2}, {"d.dat", 1}}},
        {"apple~~apricot", {{"a.txt", 2}, {"b.txt", 1}, {"d.dat", 1}}},
        // A quoted connector word is a word.
        {"\"and\"", {{"c.txt", 1}}},
        // An integer range finds the number 15.
        {"10~~20", {{"b.txt", 1}}},
        {"16~~20", {}},
        {"xfirstword", {{"a.txt", 1}, {"b.txt", 1}, {"c.txt", 1}, {"d.dat", 1}}},
        {"xlastword", {{"a.txt", 1}, {"b.txt", 1}, {"c.txt", 1}, {"d.dat", 1}}},
        {"*na", {{"a.txt", 1}}},
        {"apple and banana", {{"a.txt", 3}}},
        {"apple banana", {{"a.txt", 2}}},
        {"banana w/2 apple", {{"a.txt", 3}}},
        {"pepper or berry", {{"b.txt", 1}, {"c.txt", 1}}},
        {"xfilter(name \"*.txt\")", {{"a.txt", 0}, {"b.txt", 0}, {"c.txt", 0}}},
        {"apple and xfilter(name \"*.dat\")", {{"d.dat", 1}}},
        {"xfilter(created \"M01/D01/Y1980~~\" size \"20~~\")", {{"a.txt", 0}, {"b.txt", 0}}},
        {"zebra", {}},
    };
    for (const RequestCase &c : cases) {
        const Outcome got = scan(c.request);
        EXPECT_EQ(got.found, c.found) << c.request;
        EXPECT_EQ(got.result, c.found.empty() ? -1 : 0) << c.request;
        int32_t hits = 0;
        for (const auto &[name, n] : c.found)
            hits += n;
        EXPECT_EQ(got.hitCount, hits) << c.request;
        EXPECT_EQ(got.fileCount, static_cast<int32_t>(c.found.size())) << c.request;
    }
}

TEST_F(FileScannerTest, EachListedFileIsAnnouncedWithItsNumberTheCountAndItsName)
{
    std::vector<std::string> listed;
    onNote = [&](const trvMessage &m) {
        if (m.code == searchSourceStarts)
            listed = listFilesLeft();
        return 0;
    };
    const Outcome got = scan("apple");
    std::vector<std::string> names;
    int32_t expected = 1;
    for (const filescannertest::Note &n : got.notes) {
        if (n.code != searchSourceStarts)
            continue;
        EXPECT_EQ(n.first, expected++);
        EXPECT_EQ(n.second, 4);
        names.push_back(std::filesystem::path(n.text).filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b.txt", "c.txt", "d.dat"}));
    // The list stood in the work folder while the files were searched and
    // is gone afterwards.
    EXPECT_EQ(listed.size(), 1u);
    EXPECT_TRUE(listFilesLeft().empty());
}

TEST_F(FileScannerTest, AListNameTakenAlreadyIsLeftAloneAndAnotherIsUsed)
{
    // A link under the list's name must not lead the list into its target.
    const std::string target = dir.write("target.txt", "keep");
    const std::string taken = dir.file("work/~TXFLIST.TMP");
    std::filesystem::create_symlink(target, taken);
    EXPECT_EQ(scan("apple").found.size(), 3u);
    std::ifstream in(target);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "keep");
    EXPECT_TRUE(std::filesystem::is_symlink(taken));
    EXPECT_EQ(listFilesLeft(), std::vector<std::string>{"~TXFLIST.TMP"});
}

TEST_F(FileScannerTest, AnEmptySelectionFindsNothingAndLeavesNoList)
{
    std::filesystem::remove_all(docs);
    std::filesystem::create_directories(docs);
    const Outcome got = scan("apple");
    EXPECT_EQ(got.result, -1);
    EXPECT_EQ(got.count(searchSourceStarts), 0);
    EXPECT_TRUE(listFilesLeft().empty());
}

TEST_F(FileScannerTest, ALongFileReportsProgressAndAnAbortEndsTheScan)
{
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += "word ";
    write("e.txt", text + "apple\n");
    Outcome got = scan("apple");
    // 500 words, then every 1000 more.
    EXPECT_EQ(got.count(searchScanProgress), 3);
    EXPECT_EQ(got.found.count("e.txt"), 1u);
    // A request of a file filter alone reads no words.
    got = scan("xfilter(name \"e.*\")");
    EXPECT_EQ(got.found, (Found{{"e.txt", 0}}));
    EXPECT_EQ(got.count(searchScanProgress), 0);

    // Aborted at the first progress report: the long file is not reported,
    // no later file is searched, the list is removed.
    int32_t queries = 0;
    onNote = [&](const trvMessage &m) {
        if (m.code != searchAbortQuery)
            return 0;
        ++queries;
        return outcome.count(searchScanProgress) > 0 ? -1 : 0;
    };
    got = scan("apple");
    EXPECT_EQ(got.count(searchScanProgress), 1);
    EXPECT_EQ(got.found.count("e.txt"), 0u);
    EXPECT_GT(queries, 0);
    EXPECT_TRUE(listFilesLeft().empty());
}

TEST_F(FileScannerTest, ADamagedFileIsLoggedAndTheNextOneIsSearched)
{
    std::ifstream in(filescannertest::kDataDir + "/import/word97-properties.doc", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 0x34u);
    // A directory chain that leaves the file at once.
    bytes[0x30] = '\x00';
    bytes[0x31] = '\x00';
    bytes[0x32] = '\x00';
    bytes[0x33] = '\x40';
    const std::string damaged = write("damaged.doc", bytes);
    const std::string list = dir.write("list.txt", damaged + "\n" + docs + "/a.txt\n");
    const std::string log = dir.file("scan.log");
    ASSERT_EQ(debugLogOpen(log.c_str(), 0), 0);
    const Outcome got = scan("apple", list);
    debugLogStop();
    EXPECT_EQ(got.found, (Found{{"a.txt", 2}}));
    EXPECT_EQ(got.count(searchSourceStarts), 2);
    std::ifstream logIn(log);
    const std::string logText((std::istreambuf_iterator<char>(logIn)), std::istreambuf_iterator<char>());
    const std::size_t at = logText.find("Problem searching file: ");
    ASSERT_NE(at, std::string::npos);
    EXPECT_NE(logText.find("damaged.doc", at), std::string::npos);
}

TEST_F(FileScannerTest, ASkippedBinaryMatchesOnlyThroughItsAttributesWhenItsWordsAreNotRead)
{
    std::string bytes = "apple ";
    for (int i = 0; i < 200; ++i)
        bytes += std::string("\x01\x02\x00\x03", 4);
    bytes += " apple\n";
    write("f.bin", bytes);
    defaultImportServices().setBinaryFiles(BinaryFilesOption::kSkipped);
    defaultIndexSearchOptions().setSearchSkippedBinaries(false);
    EXPECT_EQ(scan("xfirstword").found.count("f.bin"), 0u);
    EXPECT_EQ(scan("xlastword").found.count("f.bin"), 0u);
    EXPECT_EQ(scan("apple").found.count("f.bin"), 0u);
    EXPECT_EQ(scan("xfilter(name \"*.bin\")").found, (Found{{"f.bin", 0}}));
    // Read when the switch admits such files: at least its markers.
    defaultIndexSearchOptions().setSearchSkippedBinaries(true);
    EXPECT_EQ(scan("xfirstword").found.count("f.bin"), 1u);
}

TEST_F(FileScannerTest, AWordLongerThanThePrefilterIsMatchedInFull)
{
    const std::string stem(31, 'q');
    write("g.txt", stem + "alpha " + stem + "beta " + stem + "alpha\n");
    EXPECT_EQ(scan(stem + "alpha").found, (Found{{"g.txt", 2}}));
    EXPECT_EQ(scan(stem + "beta").found, (Found{{"g.txt", 1}}));
    EXPECT_EQ(scan(stem + "gamma").found, Found{});
}

TEST_F(FileScannerTest, AFileFilterHoldsTheScannedDocumentInItsBit)
{
    const std::string list = dir.write("list.txt", docs + "/a.txt\n");
    trvSearchJob job;
    prepare(job, "xfilter(name \"*.txt\")", list);
    Searcher searcher;
    job.searchHandle = &searcher;
    EXPECT_EQ(run(job).found, (Found{{"a.txt", 0}}));
    // The tree the scan used keeps the last document's state: the filter
    // holds document 1 by its bit, as the document-id walks ask it.
    SearchNode *root = searcher.tree()->root();
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->type, connXFilter);
    EXPECT_NE(root->filterBits.test(1), 0);
    EXPECT_EQ(root->currentDoc, 1);
    EXPECT_EQ(SearchNode::selectsDoc(root, 1), 1);
}

// ---------------------------------------------------------------- the scanner itself

class Scanner {
public:
    explicit Scanner(const std::string &request) : text(request)
    {
        std::snprintf(job.request, sizeof job.request, "%s", request.c_str());
        if (request.size() >= sizeof job.request)
            job.request2 = const_cast<char *>(text.c_str());
        tree = new SearchTree(&job, &searcher);
        parsed = tree->parse();
        scanner = new FileScanner(searcher, *tree, job);
    }
    ~Scanner()
    {
        delete scanner;
        delete tree;
    }
    bool passes(int32_t term, const std::string &word) const
    {
        return (scanner->screen(word.c_str(), static_cast<int32_t>(word.size())) & (1u << term)) != 0;
    }

    std::string text;
    trvSearchJob job;
    Searcher searcher;
    SearchTree *tree;
    FileScanner *scanner;
    int parsed;
};

TEST_F(FileScannerTest, ThePrefilterLetThroughEveryWordATermCanMatch)
{
    struct Case {
        const char *request;
        const char *word;
        bool passes;
    };
    const Case cases[] = {
        {"apple", "apple", true},
        {"apple", "apples", true},
        {"apple", "appl", true},  // shorter words are left to the matcher
        {"apple", "apply", false},
        {"apple", "zebra", false},
        // A leading wildcard: every word.
        {"*na", "zebra", true},
        {"*na", "", true},
        {"?pple", "xpple", true},
        {"app*", "application", true},
        {"app*", "apt", false},
        // A range by what its two ends share.
        {"apple~~banana", "avocado", true},
        {"apple~~banana", "banana", true},
        {"apple~~banana", "cherry", true},
        {"apple~~apricot", "apricot", true},
        {"apple~~apricot", "applesauce", true},
        {"apple~~apricot", "banana", false},
        {"apple~~apricot", "azure", false},
        {"10~~20", "!i0000000f", true},
        {"10~~20", "15", false},
    };
    for (const Case &c : cases) {
        Scanner s(c.request);
        ASSERT_EQ(s.parsed, 0) << c.request;
        ASSERT_TRUE(s.scanner->ok());
        EXPECT_EQ(s.passes(0, c.word), c.passes) << c.request << " / " << c.word;
    }
}

TEST_F(FileScannerTest, TermsAreMatchedWithoutTheirQuotes)
{
    Scanner quoted("\"and\"");
    EXPECT_STREQ(quoted.scanner->patternOf(0), "and");
    Scanner range("10~~20");
    EXPECT_STREQ(range.scanner->patternOf(0), "!i0000000a~~!i00000014");
}

TEST_F(FileScannerTest, ARequestOfMoreThan32TermsIsScannedWithTheFirst32)
{
    std::string all;
    std::string request = "(";
    for (int i = 1; i <= 32; ++i) {
        const std::string word = "t" + std::to_string(i) + "x";
        all += word + " ";
        request += (i > 1 ? " and " : "") + word;
    }
    request += ") or t33x";
    write("h.txt", all + "\n");
    write("i.txt", "t33x\n");
    Scanner s(request);
    ASSERT_EQ(s.parsed, 0);
    EXPECT_EQ(s.tree->termCount(), 33);
    EXPECT_EQ(s.scanner->termCount(), 32);
    // The 33rd term is never matched.
    EXPECT_EQ(scan(request).found, (Found{{"h.txt", 32}}));
}

}  // namespace
