// The exported index job, its stdcall twin, the file text and the
// document-information functions on real documents of the shared corpus:
// an index made through trvsDoIndexJob is read back, after the engine is
// shut down, through the _Index* functions, which lock it as the index
// lock says (seen from a second process), give each document's stored
// record, refuse removed documents, rename, and refuse every handle that
// is not a live one without reading it.
#include "api/dllinterface.h"
#include "api/exportlogcapture.h"
#include "import/docinfo.h"
#include "import/importfile.h"
#include "import/textline.h"
#include "objects/messages/debuglog.h"
#include "objects/strings/xstring.h"
#include "trvdll.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The shared corpus beside the checkout (a worktree sits one folder deeper).
std::string corpus()
{
    for (const char *up : {"/../shared/corpus/", "/../../shared/corpus/"}) {
        const std::string folder = std::string(TRV_SOURCE_DIR) + up;
        if (std::filesystem::exists(folder + "lo-features.rtf"))
            return folder;
    }
    return "";
}

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The documents indexed, with the titles their programs stored in them.
const std::map<std::string, std::string> kTitles = {
    {"handmade-html4.html", "The Image of Gold & the Furnace"},
    {"lo-features.rtf", "The Flight to Tarshish"},
    {"word97-properties.doc", "Wisdom and Length of Days"},
    {"text-cp1252-crlf.txt", "Joseph and His Dreams"},
};

// Every report of a job: the data it came with and its code.
struct Reports {
    std::vector<int32_t> codes;
    std::vector<void *> data;
    static int32_t callback(void *data, void *record)
    {
        Reports *self = static_cast<Reports *>(data);
        int32_t code;
        std::memcpy(&code, static_cast<char *>(record) + offsetof(trvMessage, code), sizeof code);
        self->codes.push_back(code);
        self->data.push_back(data);
        return 0;
    }
};

bool staleCalled = false;
int32_t staleCallback(void *, void *)
{
    staleCalled = true;
    return -2;
}

// The fixed modification time of the documents (local time, even seconds).
constexpr int kYear = 2023, kMonth = 5, kDay = 17, kHour = 10, kMinute = 20, kSecond = 30;

class IndexExportsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (corpus().empty())
            GTEST_SKIP() << "no shared corpus beside the checkout";
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        savedCwd_ = cwd;
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/ixexportsXXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        ASSERT_NE(mkdtemp(buffer.data()), nullptr);
        root_ = buffer.data();
        home_ = root_ + "/home";
        work_ = root_ + "/work";
        docs_ = root_ + "/docs";
        ix_ = root_ + "/ix";
        for (const std::string &dir : {home_, work_, docs_})
            ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
        struct tm local = {};
        local.tm_year = kYear - 1900;
        local.tm_mon = kMonth - 1;
        local.tm_mday = kDay;
        local.tm_hour = kHour;
        local.tm_min = kMinute;
        local.tm_sec = kSecond;
        local.tm_isdst = -1;
        const time_t when = mktime(&local);
        for (const auto &entry : kTitles) {
            const std::string path = docs_ + "/" + entry.first;
            std::filesystem::copy_file(corpus() + entry.first, path);
            const struct timeval times[2] = {{when, 0}, {when, 0}};
            ASSERT_EQ(utimes(path.c_str(), times), 0);
        }
        logLines.clear();
        setLogCallback(collectLog, nullptr);
    }

    void TearDown() override
    {
        int16_t result = 0;
        while (dllInterface::current != nullptr)
            trvsDoShutDown(&result);
        setLogCallback(nullptr, nullptr);
        if (!savedCwd_.empty()) {
            EXPECT_EQ(chdir(savedCwd_.c_str()), 0);
        }
        if (!root_.empty())
            std::filesystem::remove_all(root_);
    }

    void start()
    {
        trvInitInfo init;
        std::strcpy(init.homeDir, home_.c_str());
        std::strcpy(init.privateDir, work_.c_str());
        init.pLogFn = collectLog;
        int16_t result = 7;
        trvsDoInit(&init, &result);
        ASSERT_EQ(result, 0);
    }

    void stop()
    {
        int16_t result = 7;
        trvsDoShutDown(&result);
        ASSERT_EQ(result, 0);
        ASSERT_EQ(dllInterface::current, nullptr);
    }

    void fillJob(trvIndexJob &job) const
    {
        job.clear();
        std::strcpy(job.indexPath, ix_.c_str());
        std::strcpy(job.toAdd.dir, docs_.c_str());
        job.action.create = 1;
        job.action.add = 1;
    }

    // The index of the four documents, made through the export; the engine
    // is shut down afterwards.
    void makeIndex()
    {
        start();
        trvIndexJob job;
        fillJob(job);
        int16_t result = 7;
        trvsDoIndexJob(&job, &result);
        ASSERT_EQ(result, 0);
        stop();
    }

    std::string root_, home_, work_, docs_, ix_, savedCwd_;
};

// The cdecl job: its callback is tried once with a zeroed record, then
// hears the job from 3001 to 1003; the index holds the four documents.
TEST_F(IndexExportsTest, IndexJobRunsWithItsReports)
{
    start();
    trvIndexJob job;
    fillJob(job);
    Reports reports;
    job.pReportCallBack = Reports::callback;
    job.pReportData = &reports;
    int16_t result = 7;
    trvsDoIndexJob(&job, &result);
    ASSERT_EQ(result, 0);
    ASSERT_GE(reports.codes.size(), 3u);
    EXPECT_EQ(reports.codes.front(), 0);
    EXPECT_EQ(reports.codes[1], 3001);
    EXPECT_EQ(reports.codes.back(), 1003);
    EXPECT_TRUE(logged("Validating callback Done OK"));
    EXPECT_TRUE(logged("trvsDoIndexJob Done"));
    trvIndexInfo info;
    trvsGetIndexInfo(ix_.c_str(), &info, &result);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(info.docCount, static_cast<int32_t>(kTitles.size()));
}

// The stdcall job: the host's stdcall callback gets its own data, not the
// record; with no stdcall callback a stale cdecl one is never called.
TEST_F(IndexExportsTest, StdcallIndexJobAdaptsItsCallback)
{
    start();
    trvIndexJobStdcall job;
    fillJob(*reinterpret_cast<trvIndexJob *>(&job));
    job.structSize = sizeof job;
    Reports reports;
    job.pReportCallBackStdcall = Reports::callback;
    job.pReportDataStdcall = &reports;
    job.pReportCallBack = staleCallback;
    int16_t result = 7;
    tx_DoIndexJob(&job, &result);
    ASSERT_EQ(result, 0);
    ASSERT_FALSE(reports.codes.empty());
    EXPECT_EQ(reports.codes.front(), 0);
    EXPECT_EQ(reports.codes.back(), 1003);
    // Every call brought the host's own data.
    EXPECT_EQ(std::count(reports.data.begin(), reports.data.end(), &reports),
              static_cast<std::ptrdiff_t>(reports.data.size()));
    EXPECT_FALSE(staleCalled);
    // By value: the record is packed.
    const void *data = job.pReportData;
    EXPECT_EQ(data, &job);

    // Again without a stdcall callback: the stale cdecl one stays unused.
    trvIndexJobStdcall again;
    fillJob(*reinterpret_cast<trvIndexJob *>(&again));
    again.structSize = sizeof again;
    again.action.create = 0;
    again.pReportCallBack = staleCallback;
    tx_DoIndexJob(&again, &result);
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(staleCalled);
}

// The file text of each document is the import's formatted lines, each
// ended by CR LF; a document that does not open leaves its message.
TEST_F(IndexExportsTest, FileTextIsTheImportsLinesInCrLf)
{
    start();
    for (const auto &entry : kTitles) {
        SCOPED_TRACE(entry.first);
        const std::string source = docs_ + "/" + entry.first;
        const std::string target = root_ + "/" + entry.first + ".out";
        int16_t result = 7;
        trvsDoGetFileText(source.c_str(), target.c_str(), &result);
        ASSERT_EQ(result, 0);
        std::string expected;
        ImportFile document;
        ASSERT_EQ(document.openFile(source.c_str()), 0);
        TextLine line;
        XString text(8192);
        for (int more = 0; more == 0;) {
            line.clear();
            more = document.getLine(line);
            line.getText(text);
            expected += std::string(text.c_str()) + "\r\n";
        }
        EXPECT_EQ(readFile(target), expected);
    }
    // The plain text file comes back line for line, each line as the
    // formatter ends it (with the blank that stands for its break).
    const std::string plain = root_ + "/plain.out";
    int16_t result = 7;
    trvsDoGetFileText((docs_ + "/text-cp1252-crlf.txt").c_str(), plain.c_str(), &result);
    ASSERT_EQ(result, 0);
    const auto lines = [](const std::string &text) {
        std::vector<std::string> out;
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t end = text.find("\r\n", at);
            EXPECT_NE(end, std::string::npos) << "a line without CR LF";
            if (end == std::string::npos)
                break;
            std::string line = text.substr(at, end - at);
            while (!line.empty() && line.back() == ' ')
                line.pop_back();
            out.push_back(line);
            at = end + 2;
        }
        return out;
    };
    std::vector<std::string> got = lines(readFile(plain));
    while (!got.empty() && got.back().empty())
        got.pop_back();
    EXPECT_EQ(got, lines(readFile(docs_ + "/text-cp1252-crlf.txt")));

    const std::string missing = root_ + "/missing.out";
    trvsDoGetFileText((docs_ + "/no-such-file.txt").c_str(), missing.c_str(), &result);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(readFile(missing), "Unable to open file\r\n");
    trvsDoGetFileText((docs_ + "/lo-features.rtf").c_str(), (root_ + "/no/such/folder/x.out").c_str(), &result);
    EXPECT_EQ(result, -1);
}

// After the last shutdown: each document's record by id and by name, its
// fields those of the file and its title; the fields the record leaves
// to the caller are not written.
TEST_F(IndexExportsTest, DocumentInformationGivesTheStoredRecords)
{
    makeIndex();
    trvIndexHandle handle = _IndexOpen(ix_.c_str(), trvIndexOpenRead);
    ASSERT_NE(handle, nullptr);
    std::map<std::string, int32_t> ids;
    for (int32_t id = 1; id <= static_cast<int32_t>(kTitles.size()); ++id) {
        SCOPED_TRACE(id);
        trvIndexDocInfo info;
        std::memset(static_cast<void *>(&info), 0x77, sizeof info);
        ASSERT_EQ(_IndexGetDocInfo(handle, id, &info), 0);
        const std::string fileName = info.fileName;
        const std::string name = std::filesystem::path(fileName).filename();
        ASSERT_EQ(kTitles.count(name), 1u) << fileName;
        ids[name] = id;
        EXPECT_EQ(fileName, docs_ + "/" + name);
        // The web page's title is the one its author gave; the others'
        // titles come from their first text (their properties, header or
        // first line), which holds the title their author gave.
        if (name == "handmade-html4.html") {
            EXPECT_EQ(std::string(info.title), kTitles.at(name));
        } else {
            EXPECT_NE(std::string(info.title).find(kTitles.at(name)), std::string::npos) << std::string(info.title);
        }
        // A display name the table keeps empty is the file name.
        if (name == "text-cp1252-crlf.txt") {
            EXPECT_EQ(std::string(info.displayName), fileName);
        }
        struct stat st;
        ASSERT_EQ(stat(fileName.c_str(), &st), 0);
        // By value: the record is packed.
        const uint32_t fileSize = info.fileSize, wordCount = info.wordCount, structSize = info.structSize;
        const int32_t docId = info.docId;
        const void *userFields = info.userFields;
        EXPECT_EQ(fileSize, static_cast<uint32_t>(st.st_size));
        const trvFileDate date = info.modDate;
        EXPECT_EQ(date.year, kYear);
        EXPECT_EQ(date.month, kMonth);
        EXPECT_EQ(date.day, kDay);
        EXPECT_EQ(date.hour, kHour);
        EXPECT_EQ(date.minute, kMinute);
        EXPECT_EQ(date.second, kSecond);
        EXPECT_GT(wordCount, 0u);
        EXPECT_EQ(docId, id);
        EXPECT_EQ(structSize, 103u);
        EXPECT_NE(userFields, nullptr);
        const unsigned char *bytes = reinterpret_cast<const unsigned char *>(&info);
        for (std::size_t offset : {4, 5, 6, 7, 8, 9, 10, 11, 55, 56, 57, 58, 95, 96, 97, 98, 99, 100, 101, 102})
            EXPECT_EQ(bytes[offset], 0) << offset;
        for (std::size_t offset = 43; offset < 47; ++offset)
            EXPECT_EQ(bytes[offset], 0x77) << offset;
        for (std::size_t offset = 71; offset < 95; ++offset)
            EXPECT_EQ(bytes[offset], 0x77) << offset;

        trvIndexDocInfo byName;
        ASSERT_EQ(_IndexGetDocInfoByName(handle, fileName.c_str(), &byName), 0);
        const int32_t byNameId = byName.docId;
        const uint32_t byNameSize = byName.fileSize;
        EXPECT_EQ(byNameId, id);
        EXPECT_EQ(byNameSize, fileSize);
    }
    // The texts belong to the handle: the next call fills them anew.
    trvIndexDocInfo first, second;
    ASSERT_EQ(_IndexGetDocInfo(handle, ids.at("lo-features.rtf"), &first), 0);
    const char *title = first.title;
    const std::string firstTitle = title;
    ASSERT_EQ(_IndexGetDocInfo(handle, ids.at("handmade-html4.html"), &second), 0);
    EXPECT_EQ(std::string(title), kTitles.at("handmade-html4.html"));
    EXPECT_NE(firstTitle, std::string(title));

    trvIndexDocInfo untouched;
    std::memset(static_cast<void *>(&untouched), 0x77, sizeof untouched);
    const trvIndexDocInfo copy = untouched;
    EXPECT_EQ(_IndexGetDocInfoByName(handle, (docs_ + "/not-indexed.txt").c_str(), &untouched), -1);
    EXPECT_EQ(std::memcmp(&untouched, &copy, sizeof copy), 0);
    EXPECT_EQ(_IndexGetDocInfo(handle, 0, &untouched), -1);
    EXPECT_EQ(_IndexGetDocInfo(handle, static_cast<int32_t>(kTitles.size()) + 1, &untouched), -1);
    _IndexClose(handle);

    // Information and document table only: records by id, none by name.
    handle = _IndexOpenDocInfo(ix_.c_str(), trvIndexOpenRead);
    ASSERT_NE(handle, nullptr);
    trvIndexDocInfo info;
    EXPECT_EQ(_IndexGetDocInfo(handle, 1, &info), 0);
    EXPECT_EQ(_IndexGetDocInfoByName(handle, info.fileName, &info), -1);
    _IndexClose(handle);
    EXPECT_EQ(_IndexOpen((root_ + "/no-index").c_str(), trvIndexOpenRead), nullptr);
    EXPECT_EQ(_IndexOpen(nullptr, trvIndexOpenRead), nullptr);
}

// What a second process can open while this one holds a handle: readers
// always; a shared writer beside readers only; an exclusive writer never.
TEST_F(IndexExportsTest, HandlesLockTheIndexAsTheirFlagsSay)
{
    makeIndex();
    const struct {
        int32_t flags;
        bool reader, sharedWriter, exclusiveWriter;
    } cases[] = {
        {trvIndexOpenRead, true, true, false},
        // Readers always share: the index lock gives every reader mode 1
        // with shared access.
        {trvIndexOpenRead | trvIndexOpenExclusive, true, true, false},
        {trvIndexOpenRead | trvIndexOpenWrite, true, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.flags);
        trvIndexHandle handle = _IndexOpen(ix_.c_str(), c.flags);
        ASSERT_NE(handle, nullptr);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int status = 0;
            const int32_t tries[] = {trvIndexOpenRead, trvIndexOpenRead | trvIndexOpenWrite,
                                     trvIndexOpenRead | trvIndexOpenWrite | trvIndexOpenExclusive};
            for (int i = 0; i < 3; ++i) {
                trvIndexHandle other = _IndexOpen(ix_.c_str(), tries[i]);
                if (other != nullptr)
                    status |= 1 << i;
                _IndexClose(other);
            }
            _exit(status);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        const int opened = WEXITSTATUS(status);
        EXPECT_EQ((opened & 1) != 0, c.reader);
        EXPECT_EQ((opened & 2) != 0, c.sharedWriter);
        EXPECT_EQ((opened & 4) != 0, c.exclusiveWriter);
        _IndexClose(handle);
    }
}

// A document removed by a later job is refused by id and by name; a
// rename through a writer's handle lasts, the old name no longer finds
// the document, and a reader's handle cannot rename.
TEST_F(IndexExportsTest, RemovedDocumentsAreRefusedAndRenamesLast)
{
    makeIndex();
    const std::string gone = docs_ + "/text-cp1252-crlf.txt";
    const std::string kept = docs_ + "/lo-features.rtf";
    const std::string renamed = docs_ + "/renamed.rtf";
    trvIndexHandle handle = _IndexOpen(ix_.c_str(), trvIndexOpenRead);
    ASSERT_NE(handle, nullptr);
    trvIndexDocInfo info;
    ASSERT_EQ(_IndexGetDocInfoByName(handle, gone.c_str(), &info), 0);
    const int32_t goneId = info.docId;
    EXPECT_EQ(_IndexRenameDoc(handle, kept.c_str(), renamed.c_str()), -1);
    _IndexClose(handle);

    ASSERT_EQ(unlink(gone.c_str()), 0);
    start();
    trvIndexJob job;
    std::strcpy(job.indexPath, ix_.c_str());
    std::strcpy(job.toAdd.dir, docs_.c_str());
    job.action.removeDeleted = 1;
    int16_t result = 7;
    trvsDoIndexJob(&job, &result);
    ASSERT_EQ(result, 0);
    stop();

    handle = _IndexOpen(ix_.c_str(), trvIndexOpenRead | trvIndexOpenWrite);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(_IndexGetDocInfo(handle, goneId, &info), -1);
    EXPECT_EQ(_IndexGetDocInfoByName(handle, gone.c_str(), &info), -1);
    ASSERT_EQ(_IndexGetDocInfoByName(handle, kept.c_str(), &info), 0);
    const int32_t keptId = info.docId;
    EXPECT_EQ(_IndexRenameDoc(handle, kept.c_str(), renamed.c_str()), 0);
    EXPECT_EQ(_IndexRenameDoc(handle, (docs_ + "/never-indexed.rtf").c_str(), renamed.c_str()), -1);
    EXPECT_TRUE(logged("Not in index"));
    _IndexClose(handle);

    handle = _IndexOpen(ix_.c_str(), trvIndexOpenRead);
    ASSERT_NE(handle, nullptr);
    ASSERT_EQ(_IndexGetDocInfoByName(handle, renamed.c_str(), &info), 0);
    const int32_t renamedId = info.docId;
    EXPECT_EQ(renamedId, keptId);
    EXPECT_EQ(std::string(info.fileName), renamed);
    EXPECT_EQ(_IndexGetDocInfoByName(handle, kept.c_str(), &info), -1);
    _IndexClose(handle);
}

// A freed, foreign or null handle gives -1 and the log line, and is never
// read (a freed one would show under the address sanitizer); bad names and
// records give -1 and change nothing.
TEST_F(IndexExportsTest, OnlyLiveHandlesAndUsableArgumentsAreTaken)
{
    makeIndex();
    trvIndexHandle freed = _IndexOpen(ix_.c_str(), trvIndexOpenRead);
    ASSERT_NE(freed, nullptr);
    _IndexClose(freed);
    int foreign = 411;
    trvIndexDocInfo info;
    for (void *handle : {freed, static_cast<void *>(&foreign), static_cast<void *>(nullptr)}) {
        logLines.clear();
        char text[40];
        std::snprintf(text, sizeof text, "%p", handle);
        EXPECT_EQ(_IndexGetDocInfo(handle, 1, &info), -1);
        EXPECT_EQ(_IndexGetDocInfoByName(handle, "x", &info), -1);
        EXPECT_EQ(_IndexRenameDoc(handle, "x", "y"), -1);
        _IndexClose(handle);
        EXPECT_EQ(std::count(logLines.begin(), logLines.end(),
                             std::string("TextDB::safeCast -- invalid pointer ") + text),
                  4);
    }
    EXPECT_EQ(foreign, 411);

    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    auto *base = static_cast<char *>(
        mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(base, MAP_FAILED);
    std::memset(base, 0x5a, 2 * page);
    mprotect(base, page, PROT_NONE);
    mprotect(base + page, page, PROT_READ);
    auto *readOnly = reinterpret_cast<trvIndexDocInfo *>(base + page);
    const char *unreadable = base;

    trvIndexHandle handle = _IndexOpen(ix_.c_str(), trvIndexOpenRead | trvIndexOpenWrite);
    ASSERT_NE(handle, nullptr);
    trvIndexDocInfo live;
    ASSERT_EQ(_IndexGetDocInfo(handle, 1, &live), 0);
    const std::string name = live.fileName;
    EXPECT_EQ(_IndexGetDocInfo(handle, 1, nullptr), -1);
    EXPECT_EQ(_IndexGetDocInfo(handle, 1, readOnly), -1);
    EXPECT_EQ(_IndexGetDocInfoByName(handle, name.c_str(), readOnly), -1);
    EXPECT_EQ(_IndexGetDocInfoByName(handle, nullptr, &info), -1);
    EXPECT_EQ(_IndexGetDocInfoByName(handle, unreadable, &info), -1);
    EXPECT_EQ(_IndexRenameDoc(handle, nullptr, "y"), -1);
    EXPECT_EQ(_IndexRenameDoc(handle, name.c_str(), unreadable), -1);
    EXPECT_EQ(_IndexRenameDoc(handle, name.c_str(), std::string(600, 'a').c_str()), -1);
    EXPECT_EQ(_IndexOpen(unreadable, trvIndexOpenRead), nullptr);
    for (std::size_t i = 0; i < page; ++i)
        ASSERT_EQ(base[page + i], 0x5a) << i;
    // The document kept its name through the refused renames.
    EXPECT_EQ(_IndexGetDocInfoByName(handle, name.c_str(), &info), 0);
    _IndexClose(handle);
    munmap(base, 2 * page);
}

}  // namespace
