// Misuse of the C interface that once lost data or read the caller's memory
// out of bounds: a start over the probe file a killed start left, a text
// extraction onto its own document, texts without a NUL before an
// unreadable page, bad job pointers with the log on, a search request
// without a NUL and the index list's buffer.
#include "api/dllinterface.h"
#include "api/exportlogcapture.h"
#include "io/file.h"
#include "io/openmode.h"
#include "objects/messages/debuglog.h"
#include "trvauto.h"
#include "trvdll.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

std::string readFile(const std::string &path)
{
    // A file that does not exist reads as an empty string, the same as an empty one.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Gives every test a temporary folder of its own and an engine that is not yet running. Each test
// calls start() or trvsDoInit itself, and TearDown undoes whatever state the test ended in,
// including after a failed ASSERT.
class ExportRepairsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        // Kept because a test may change into the temporary folder; TearDown goes back before
        // deleting it.
        savedCwd_ = cwd;
        const char *tmp = std::getenv("TMPDIR");
        // A TMPDIR that is set but empty counts as unset; otherwise the folder would be created in
        // the root directory.
        std::string pattern = std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/exportrepairsXXXXXX";
        // mkdtemp writes the chosen name over the six X's, so it needs a writable copy that ends
        // in a NUL.
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        ASSERT_NE(mkdtemp(buffer.data()), nullptr);
        root_ = buffer.data();
        home_ = root_ + "/home";
        work_ = root_ + "/work";
        std::filesystem::create_directories(home_);
        std::filesystem::create_directories(work_);
        // The captured lines are global and outlast a test, so old ones would satisfy logged() in
        // a later test.
        logLines.clear();
        setLogCallback(collectLog, nullptr);
        ASSERT_EQ(dllInterface::current, nullptr);
    }
    void TearDown() override
    {
        int16_t result = 0;
        // Starts are counted, failed ones included, and the engine goes away with the last
        // shutdown. The loop therefore runs until no engine is left.
        while (dllInterface::current != nullptr)
            trvsDoShutDown(&result);
        // An empty name turns the log off before the folder holding its file is removed.
        trvsDebugLogEx("", 0);
        setLogCallback(nullptr, nullptr);
        ASSERT_EQ(chdir(savedCwd_.c_str()), 0);
        std::filesystem::remove_all(root_);
    }
    // Prepares a record for a start in this test's folders. Tests that need the error fields
    // afterwards use it directly; the others go through start().
    void fill(trvInitInfo &init) const
    {
        init.clear();
        std::strcpy(init.homeDir, home_.c_str());
        std::strcpy(init.privateDir, work_.c_str());
        init.pLogFn = collectLog;
    }
    int16_t start()
    {
        trvInitInfo record;
        fill(record);
        // 7 is neither success (0) nor failure (-1), so a call that never sets its result cannot
        // pass for either. The tests below use it in the same way.
        int16_t result = 7;
        trvsDoInit(&record, &result);
        return result;
    }

    std::string root_, home_, work_, savedCwd_;
};

TEST_F(ExportRepairsTest, AStartRemovesTheProbeFileAKilledStartLeft)
{
    const std::string probe = work_ + "/INIT.TMP";
    // The temporary stream is closed at once, so the file exists but nobody holds it open. That is
    // the difference from the next test, where the start has to fail.
    std::ofstream(probe) << "";
    ASSERT_EQ(start(), 0);
    EXPECT_TRUE(logged("Removed a stale " + probe));
    EXPECT_FALSE(std::filesystem::exists(probe));
}

TEST_F(ExportRepairsTest, AProbeFileHeldOpenFailsTheStartWithALastErrorText)
{
    const std::string probe = work_ + "/INIT.TMP";
    File holder;
    // The file stays open in holder during the start, which marks it as in use: the start must
    // neither succeed nor remove it.
    ASSERT_EQ(holder.open(probe.c_str(), kModeCreateExclusive), 0);
    trvInitInfo record;
    fill(record);
    int16_t result = 7;
    trvsDoInit(&record, &result);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(record.errorCode, 2);
    const char *text = record.lastErrorText;   // by value: the record is packed
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text), "Unable to write to private directory " + work_ + " ");
    EXPECT_TRUE(std::filesystem::exists(probe));
    holder.close();
    // The failed start counts as one: a shutdown for it, then a start.
    trvsDoShutDown(&result);
    EXPECT_EQ(start(), 0);
}

TEST_F(ExportRepairsTest, TextExtractionOntoItsOwnDocumentIsRefusedBeforeAnythingIsCreated)
{
    ASSERT_EQ(start(), 0);
    const std::string document = root_ + "/doc.txt";
    const std::string text = "the only copy of these words\n";
    std::ofstream(document) << text;
    std::filesystem::create_symlink(document, root_ + "/link.txt");
    // A hard link has a path of its own and nothing to resolve, so comparing names cannot reveal
    // it; the two names have to be recognised as one file.
    std::filesystem::create_hard_link(document, root_ + "/hard.txt");
    // Makes the bare name "doc.txt" in the list below lead to the document.
    ASSERT_EQ(chdir(root_.c_str()), 0);
    for (const std::string &target : {document, root_ + "/link.txt", root_ + "/hard.txt", std::string("doc.txt"),
                                     root_ + "/./doc.txt"}) {
        SCOPED_TRACE(target);
        int16_t result = 7;
        trvsDoGetFileText(document.c_str(), target.c_str(), &result);
        EXPECT_EQ(result, -1);
        // Read again after every attempt, because opening the target for writing would already
        // have emptied the document even if the call then failed.
        EXPECT_EQ(readFile(document), text);
    }
    // The same document with a different target succeeds, which shows that the refusals come from
    // the target and not from the document.
    int16_t result = 7;
    trvsDoGetFileText(document.c_str(), (root_ + "/out.txt").c_str(), &result);
    EXPECT_EQ(result, 0);
    EXPECT_NE(readFile(root_ + "/out.txt").find("the only copy"), std::string::npos);
}

// Readable pages of 'a' without a NUL, then a page that cannot be read.
class Unterminated {
public:
    // With pages of 4096 bytes this gives 12288 readable bytes, enough for the longest text used
    // below, 12000. A text asked of last() must not be longer than the readable part.
    static constexpr std::size_t kReadable = 3;

    Unterminated()
    {
        page_ = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        base_ = static_cast<char *>(mmap(nullptr, (kReadable + 1) * page_, PROT_READ | PROT_WRITE,
                                         MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        // The filling has to come before the protection below. Afterwards a read of even one byte
        // past the readable pages ends the process, so an overrun cannot go unnoticed.
        std::memset(base_, 'a', kReadable * page_);
        mprotect(base_ + kReadable * page_, page_, PROT_NONE);
    }
    // Unmaps the readable pages together with the protected one, so pointers from last() are valid
    // no longer than this object.
    ~Unterminated() { munmap(base_, (kReadable + 1) * page_); }
    // A text of n characters that runs into the unreadable page.
    const char *last(std::size_t n) const { return base_ + kReadable * page_ - n; }

private:
    std::size_t page_;
    char *base_;
};

// Hands each export a text with no NUL before the unreadable page. Getting through the calls at
// all is half the test, since an overrun would crash; the other half is that they report failure.
TEST_F(ExportRepairsTest, EveryTextExportMeasuresOnlyWhatItChecked)
{
    ASSERT_EQ(start(), 0);
    const Unterminated pages;
    const std::string log = root_ + "/debug.log";
    // Touches the start of the longest text, to make sure that it lies within the readable pages
    // before any export gets it.
    ASSERT_EQ(pages.last(12000)[0], 'a');
    // The log is turned on in the second pass and stays on until after the loop, so that writing
    // the arguments to the log is covered as well as the calls themselves.
    for (bool logOn : {false, true}) {
        SCOPED_TRACE(logOn ? "log on" : "log off");
        if (logOn)
            trvsDebugLog(log.c_str());
        // 8192 is exactly the length at which a log line is cut; 9000 and 12000 lie beyond it, and
        // the first two well below.
        for (std::size_t length : {512u, 600u, 8192u, 9000u, 12000u}) {
            SCOPED_TRACE(length);
            const char *text = pages.last(length);
            trvsAddToLog(text);
            int16_t result = 7;
            trvsRunScript(text, &result);
            EXPECT_EQ(result, -1);
            tx_RunScript(text, &result);
            EXPECT_EQ(result, -1);
            trvsDoGetFileText(text, (root_ + "/out.txt").c_str(), &result);
            EXPECT_EQ(result, -1);
            trvsDoGetFileText((root_ + "/in.txt").c_str(), text, &result);
            EXPECT_EQ(result, -1);
            tx_DoGetFileText(text, text, &result);
            EXPECT_EQ(result, -1);
            trvIndexInfo info;
            trvsGetIndexInfo(text, &info, &result);
            EXPECT_EQ(result, -1);
            tx_GetIndexInfo(text, &info, &result);
            EXPECT_EQ(result, -1);
            trvsDeleteIndex(text, &result);
            EXPECT_EQ(result, -1);
            tx_DeleteIndex(text, &result);
            EXPECT_EQ(result, -1);
            // The opening functions have no result argument and signal the refusal with a null
            // handle.
            EXPECT_EQ(_IndexOpen(text, trvIndexOpenRead), nullptr);
            EXPECT_EQ(_IndexOpenDocInfo(text, trvIndexOpenRead), nullptr);
            // A log name that is no name changes nothing: the log stays
            // as it was.
            trvsDebugLog(text);
            trvsDebugLogEx(text, 2);
            tx_DebugLog(text);
            trvvbDebugLog(text);
            EXPECT_EQ(debugLogIsOn(), logOn);
        }
    }
    // Shows that the log still writes to its first file after all the refused names.
    trvsAddToLog("a line after them");
    // Turned off before the file is read back.
    trvsDebugLogEx("", 0);
    const std::string written = readFile(log);
    EXPECT_NE(written.find("a line after them"), std::string::npos);
    // A long line is written, cut to its first 8192 characters.
    EXPECT_NE(written.find(std::string(8192, 'a')), std::string::npos);
    // Together with the search before it this fixes the cut: a run of 8192 is there and one of
    // 8193 is not.
    EXPECT_EQ(written.find(std::string(8193, 'a')), std::string::npos);
}

constexpr const char *kIndexListChild = "TRV_INDEX_LIST_CHILD";

// Run under valgrind by the test below: the index list into a buffer the
// caller never wrote, and into none.
TEST_F(ExportRepairsTest, IndexListChild)
{
    // In an ordinary run the variable is not set and the test skips itself; it does its work in
    // the process that the next test starts.
    if (std::getenv(kIndexListChild) == nullptr)
        GTEST_SKIP() << "run under valgrind by IndexListReadsNothingOfTheCallersBuffer";
    ASSERT_EQ(start(), 0);
    // Deliberately left unwritten: valgrind reports a decision based on uninitialised bytes, which
    // is how a read of the caller's buffer would show.
    char *buffer = static_cast<char *>(std::malloc(256));
    int16_t count = -1;
    int32_t needed = 0;
    trvsGetIndexList(&count, buffer, 256, &needed);
    EXPECT_EQ(count, 0);
    // The needed size is 5 even with no index to list, and the call below with no buffer and size
    // 0 gets the same answer, so a host can ask for the size first.
    EXPECT_EQ(needed, 5);
    EXPECT_EQ(buffer[0], '\0');
    trvsGetIndexList(&count, nullptr, 0, &needed);
    EXPECT_EQ(needed, 5);
    std::free(buffer);
}

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the address sanitizer with a macro, Clang through __has_feature. The feature test
// sits in an #if of its own because a compiler without __has_feature could not parse it in the
// #elif line.
#define TRV_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TRV_UNDER_ASAN 1
#endif
#endif

TEST_F(ExportRepairsTest, IndexListReadsNothingOfTheCallersBuffer)
{
#ifdef TRV_UNDER_ASAN
    // Skipping also returns, so nothing below runs in such a build.
    GTEST_SKIP() << "valgrind does not run beside the address sanitizer";
#endif
    // The shell gives a nonzero status when it cannot find the command, so a machine without
    // valgrind skips the test instead of failing it.
    if (std::system("valgrind --version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "valgrind is not installed";
    char self[4096];
    // readlink does not add a NUL, so one byte is held back for the one written below.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    self[n] = '\0';
    // Without the error exit code valgrind would pass on the program's own status and its findings
    // would be lost. The filter selects just the child test, so this test does not start itself
    // again.
    const std::string command = std::string(kIndexListChild) + "=1 valgrind -q --error-exitcode=99 '" + self +
                                "' --gtest_filter=ExportRepairsTest.IndexListChild >/dev/null 2>&1";
    // Zero needs both a passing child test and no valgrind error.
    EXPECT_EQ(std::system(command.c_str()), 0);
}

TEST_F(ExportRepairsTest, ASearchJobIsCheckedBeforeTheLogDumpsIt)
{
    ASSERT_EQ(start(), 0);
    const Unterminated pages;
    // Past the readable pages: a pointer that dangles.
    const char *dangling = pages.last(0);
    // The log must be on, because dumping the job is the step that would follow a bad pointer
    // before the checks refuse it.
    trvsDebugLog((root_ + "/debug.log").c_str());
    ASSERT_TRUE(debugLogIsOn());
    // Each entry spoils one pointer. The lambdas capture nothing, so they convert to the plain
    // function pointer of the table.
    const struct {
        const char *what;
        void (*spoil)(trvSearchJob &, const char *);
    } cases[] = {
        {"index list", [](trvSearchJob &j, const char *p) { j.indexesToSearch = p; }},
        {"include list", [](trvSearchJob &j, const char *p) { j.filesToSearch.includeFilters = p; }},
        {"exclude list", [](trvSearchJob &j, const char *p) { j.filesToSearch.excludeFilters = p; }},
        {"further folders", [](trvSearchJob &j, const char *p) { j.filesToSearch.dirs = p; }},
        {"results table",
         [](trvSearchJob &j, const char *p) {
             // The table pointer matters when the listing goes to the results buffer, so this case
             // has to ask for that. The job after the loop leaves the flag alone and succeeds with
             // the same pointer.
             j.output.listingFlags = trvListingToResultsBuffer;
             j.resultsBuffer = reinterpret_cast<trvRetrievedFileTable *>(const_cast<char *>(p));
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A new job for each case, so that the refusal can be put down to the one spoiled field.
        trvSearchJob job;
        std::strcpy(job.request, "anything");
        job.action.searchIndexes = 1;
        job.action.searchFiles = 1;
        c.spoil(job, dangling);
        int16_t result = 7;
        trvsDoSearchJob(&job, &result);
        EXPECT_EQ(result, -1);
    }
    // A results table the listing does not use is not checked, and the
    // dump does not read it either.
    trvSearchJob job;
    // This request gives 0 although the job names no index and no files, so a failure here would
    // point to the unused table.
    std::strcpy(job.request, "qmzversion");
    job.resultsBuffer = reinterpret_cast<trvRetrievedFileTable *>(const_cast<char *>(dangling));
    int16_t result = 7;
    trvsDoSearchJob(&job, &result);
    EXPECT_EQ(result, 0);
    trvsDebugLogEx("", 0);
}

TEST_F(ExportRepairsTest, ARequestWithoutANulIsReadWithinItsFieldAndTheRecordKeepsItsPointer)
{
    ASSERT_EQ(start(), 0);
    for (bool logOn : {false, true}) {
        SCOPED_TRACE(logOn ? "log on" : "log off");
        if (logOn)
            trvsDebugLog((root_ + "/debug.log").c_str());
        trvSearchJob job;
        // Spaces fill the whole field and the ten letters are copied over them without their NUL,
        // so the field holds no terminator at all.
        std::memset(job.request, ' ', sizeof job.request);
        std::memcpy(job.request, "qmzversion", 10);
        job.request2 = nullptr;
        int16_t result = 7;
        trvsDoSearchJob(&job, &result);
        EXPECT_EQ(result, 0);
        // The engine must not leave a pointer into this record behind: a plain copy would carry it
        // along and search the first record's text.
        const char *second = job.request2;   // by value: the record is packed
        EXPECT_EQ(second, nullptr);
        // A copy of the used record searches its own text, which finds
        // nothing here (no index, no files), not the first record's.
        trvSearchJob copy = job;
        std::memset(copy.request, 0, sizeof copy.request);
        std::strcpy(copy.request, "plainword");
        trvsDoSearchJob(&copy, &result);
        EXPECT_EQ(result, -1);
    }
    trvsDebugLogEx("", 0);
}

// A host's searcher kept across index jobs: it never stops them, and each
// of its jobs sees the index as the last finished update left it.
TEST_F(ExportRepairsTest, AKeptSearcherSeesEveryUpdateAndStopsNone)
{
    ASSERT_EQ(start(), 0);
    const std::string docs = root_ + "/docs";
    const std::string index = root_ + "/ix";
    std::filesystem::create_directories(docs);
    std::ofstream(docs + "/a.txt") << "alpha first\n";
    // Runs one index job, either adding documents or removing those whose files are gone, and
    // returns its result. Only the first call below creates the index; the later ones update it
    // while the searcher is held.
    const auto indexJob = [&](bool create, bool removeDeleted, bool concurrent) {
        trvIndexJob j;
        std::snprintf(j.indexPath, sizeof j.indexPath, "%s", index.c_str());
        std::strcpy(j.indexName, "Kept");
        j.action.create = create ? 1 : 0;
        j.action.add = removeDeleted ? 0 : 1;
        j.action.removeDeleted = removeDeleted ? 1 : 0;
        j.allowConcurrentAccess = concurrent ? 1 : 0;
        std::snprintf(j.toAdd.dir, sizeof j.toAdd.dir, "%s<+>", docs.c_str());
        int16_t result = 7;
        trvsDoIndexJob(&j, &result);
        return result;
    };
    ASSERT_EQ(indexJob(true, false, false), 0);
    std::string list = index;
    // The list is a series of names each ended by a NUL and closed by an empty one, hence two NULs
    // after the single path.
    list.push_back('\0');
    list.push_back('\0');
    // Created once the index exists and used for every search below, across all the updates.
    void *searcher = trvsCreateSearcher();
    ASSERT_NE(searcher, nullptr);
    const auto found = [&](const char *request) {
        trvSearchJob job;
        std::strcpy(job.request, request);
        job.action.searchIndexes = 1;
        job.indexesToSearch = list.c_str();
        job.searchHandle = searcher;
        int16_t result = 7;
        trvsDoSearchJob(&job, &result);
        return static_cast<int32_t>(job.fileCount);
    };
    EXPECT_EQ(found("alpha"), 1);
    int round = 0;
    // Each pass begins and ends with a.txt as the one document holding "alpha". Adding a file
    // raises the count to 2, removing it brings it back to 1, so both passes can check the same
    // numbers.
    for (bool concurrent : {false, true}) {
        SCOPED_TRACE(concurrent ? "concurrent access" : "exclusive access");
        // The names are b0.txt and then b1.txt, so the second pass adds a document the index has
        // not held before.
        const std::string name = "b" + std::to_string(round++) + ".txt";
        std::ofstream(docs + "/" + name) << "alpha second\n";
        EXPECT_EQ(indexJob(false, false, concurrent), 0);
        EXPECT_EQ(found("second"), 1);
        EXPECT_EQ(found("alpha"), 2);
        // The file goes first, because the following job drops documents that no longer exist on
        // disk.
        std::filesystem::remove(docs + "/" + name);
        EXPECT_EQ(indexJob(false, true, concurrent), 0);
        EXPECT_EQ(found("second"), 0);
        EXPECT_EQ(found("alpha"), 1);
    }
    // Deleted while the engine still runs; TearDown shuts it down afterwards.
    trvsDeleteSearcher(searcher);
}

} // namespace
