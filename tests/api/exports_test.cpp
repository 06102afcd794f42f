// The exported C functions: every bad argument ends the call with the
// interface's result, last-error text and log line and changes nothing
// else; the use count of initialisations; the private-folder checks; the
// log frame; the versions and the debug-log switch.
#include "api/dllinterface.h"
#include "api/textrovainstance.h"
#include "import/viewertable.h"
#include "objects/messages/debuglog.h"
#include "objects/strings/xstring.h"
#include "trvdll.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

std::vector<std::string> logLines;

void collectLog(void *, int32_t, const char *text)
{
    logLines.emplace_back(text);
}

bool logged(const std::string &line)
{
    return std::find(logLines.begin(), logLines.end(), line) != logLines.end();
}

int dataNotCode = 42;

std::string makeTempDir()
{
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/exportsXXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    return mkdtemp(buffer.data()) != nullptr ? buffer.data() : "";
}

// Three pages: the first unreadable, the second read-only, the third
// writable; each filled with a pattern so a change shows.
class Pages {
public:
    Pages()
    {
        size_ = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        base_ = static_cast<unsigned char *>(
            mmap(nullptr, 3 * size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        std::memset(base_, 0x5a, 3 * size_);
        mprotect(base_, size_, PROT_NONE);
        mprotect(base_ + size_, size_, PROT_READ);
    }
    ~Pages() { munmap(base_, 3 * size_); }
    template <typename T> T *unreadable() const { return reinterpret_cast<T *>(base_); }
    template <typename T> T *readOnly() const { return reinterpret_cast<T *>(base_ + size_); }
    bool readOnlyUnchanged() const
    {
        for (std::size_t i = 0; i < size_; ++i)
            if (base_[size_ + i] != 0x5a)
                return false;
        return true;
    }

private:
    std::size_t size_;
    unsigned char *base_;
};

class ExportsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        savedCwd_ = cwd;
        root_ = makeTempDir();
        ASSERT_FALSE(root_.empty());
        home_ = root_ + "/home";
        work_ = root_ + "/work";
        ASSERT_EQ(mkdir(home_.c_str(), 0700), 0);
        ASSERT_EQ(mkdir(work_.c_str(), 0700), 0);
        logLines.clear();
        setLogCallback(collectLog, nullptr);
        ASSERT_EQ(dllInterface::current, nullptr);
    }

    void TearDown() override
    {
        int16_t result = 0;
        while (dllInterface::current != nullptr)
            trvsDoShutDown(&result);
        trvsDebugLogEx("", 0);
        setLogCallback(nullptr, nullptr);
        ASSERT_EQ(chdir(savedCwd_.c_str()), 0);
        std::system(("rm -rf '" + root_ + "'").c_str());
    }

    void fill(trvInitInfo &init, const std::string &work) const
    {
        init.clear();
        std::strcpy(init.homeDir, home_.c_str());
        std::strcpy(init.privateDir, work.c_str());
        init.pLogFn = collectLog;
    }

    int16_t init(trvInitInfo &record)
    {
        int16_t result = 7;
        trvsDoInit(&record, &result);
        return result;
    }

    std::string root_, home_, work_, savedCwd_;
};

// One table of every export with bad arguments, on a running engine: the
// result, the log line, the last-error text (empty: left as it was) and
// that neither the engine nor the caller's memory changed otherwise.
TEST_F(ExportsTest, BadArgumentsAreRefusedWithTheirTexts)
{
    trvInitInfo good;
    fill(good, work_);
    ASSERT_EQ(init(good), 0);
    const Pages pages;
    static trvInitInfo wrongSize;
    wrongSize = good;
    wrongSize.structSize = 1092;
    static trvInitInfo badCallback;
    badCallback = good;
    badCallback.pShowInfoFn = reinterpret_cast<trvShowTextFn>(&dataNotCode);
    static trvInitInfo badLog;
    badLog = good;
    badLog.pLogFn = reinterpret_cast<trvLogFn>(&dataNotCode);
    static trvInitInfo noFolder;
    noFolder = good;
    std::strcpy(noFolder.privateDir, "/proc/no/such/folder");
    static trvOptions options;
    static trvIndexInfo info;
    const std::string object = "Parameter Validation Error: Bad Object Pointer";
    const std::string shortRef = "Parameter Validation Error: Bad short& Reference";
    const char *ro = pages.readOnly<char>();
    const struct {
        const char *what;
        std::function<void(int16_t *)> call;
        std::string logLine;
        std::string lastError;  // empty: unchanged
        bool resultWritten;
    } cases[] = {
        {"init null", [](int16_t *r) { trvsDoInit(nullptr, r); }, object + "  ", object + "  ", true},
        {"init unreadable", [&](int16_t *r) { trvsDoInit(pages.unreadable<trvInitInfo>(), r); },
         object + "  ", object + "  ", true},
        {"init read-only", [&](int16_t *r) { trvsDoInit(pages.readOnly<trvInitInfo>(), r); },
         object + "  ", object + "  ", true},
        {"init structSize", [](int16_t *r) { trvsDoInit(&wrongSize, r); }, object + "  ", object + "  ", true},
        {"init callback into data", [](int16_t *r) { trvsDoInit(&badCallback, r); },
         "Parameter Validation Error: Bad Callback pShowInfoFn ",
         "Parameter Validation Error: Bad Callback pShowInfoFn ", true},
        {"init log callback into data", [](int16_t *r) { trvsDoInit(&badLog, r); },
         "Parameter Validation Error: Bad Callback pLogFn ",
         "Parameter Validation Error: Bad Callback pLogFn ", true},
        {"init folder not creatable", [](int16_t *r) { trvsDoInit(&noFolder, r); },
         "Unable to access private directory /proc/no/such/folder ",
         "Unable to access private directory /proc/no/such/folder ", true},
        {"init result read-only", [&](int16_t *) { trvsDoInit(&wrongSize, pages.readOnly<int16_t>()); },
         shortRef, "", false},
        {"shutdown result unreadable", [&](int16_t *) { trvsDoShutDown(pages.unreadable<int16_t>()); },
         shortRef, "", false},
        {"index info path unreadable", [&](int16_t *r) { trvsGetIndexInfo(pages.unreadable<char>(), &info, r); },
         object + "indexPath", "", true},
        {"index info record read-only",
         [&](int16_t *r) { trvsGetIndexInfo(".", pages.readOnly<trvIndexInfo>(), r); },
         object + " trvIndexInfo ", object + " trvIndexInfo ", true},
        {"index info result null", [](int16_t *) { trvsGetIndexInfo(".", &info, nullptr); }, shortRef, "", false},
        {"delete index null", [](int16_t *r) { trvsDeleteIndex(nullptr, r); }, object + "indexPath", "", true},
        {"delete index unreadable", [&](int16_t *r) { trvsDeleteIndex(pages.unreadable<char>(), r); },
         object + "indexPath", "", true},
        {"set options null", [](int16_t *r) { trvsSetOptions(nullptr, r); }, object + " trvOptions ",
         object + " trvOptions ", true},
        {"set options read-only", [&](int16_t *r) { trvsSetOptions(pages.readOnly<trvOptions>(), r); },
         object + " trvOptions ", object + " trvOptions ", true},
        {"get options unreadable", [&](int16_t *r) { trvsGetOptions(pages.unreadable<trvOptions>(), r); },
         object + " trvOptions ", object + " trvOptions ", true},
        {"get options result read-only", [&](int16_t *) { trvsGetOptions(&options, pages.readOnly<int16_t>()); },
         shortRef, "", false},
        {"index list count read-only",
         [&](int16_t *) { trvsGetIndexList(pages.readOnly<int16_t>(), nullptr, 0, nullptr); }, shortRef, "", false},
        {"index list buffer read-only",
         [&](int16_t *) {
             int16_t count = 99;
             trvsGetIndexList(&count, const_cast<char *>(ro), 64, nullptr);
             EXPECT_EQ(count, 99);
         },
         object + "return buffer", "", false},
        {"version read-only", [&](int16_t *) { trvsVersion(pages.readOnly<int16_t>(), nullptr); }, shortRef, "",
         false},
        {"version ex read-only", [&](int16_t *) { trvsVersionEx(pages.readOnly<trvVersionInfo>()); },
         object + " trvVersionInfo ", object + " trvVersionInfo ", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        lastErrorText() = "before";
        logLines.clear();
        int16_t result = 7;
        c.call(&result);
        EXPECT_EQ(result, c.resultWritten ? -1 : 7);
        EXPECT_TRUE(logged(c.logLine)) << c.logLine;
        EXPECT_EQ(std::string(lastErrorText().c_str()), c.lastError.empty() ? "before" : c.lastError);
        EXPECT_TRUE(pages.readOnlyUnchanged());
        ASSERT_NE(dllInterface::current, nullptr);
        EXPECT_EQ(dllInterface::current->useCount(), 1);
        EXPECT_NE(TextrovaInstance::current, nullptr);
        // Logging goes on through the host's callback: a refused init
        // installed nothing.
        EXPECT_FALSE(logLines.empty());
    }
}

// Before trvsDoInit every operation answers -1 after "DLL Not Initialized";
// the versions answer anyway.
TEST_F(ExportsTest, NothingRunsBeforeInitialisationButTheVersions)
{
    trvOptions options;
    trvIndexInfo info;
    const trvOptions untouched = options;
    const std::function<void(int16_t *)> calls[] = {
        [](int16_t *r) { trvsDoShutDown(r); },
        [&](int16_t *r) { trvsGetIndexInfo(".", &info, r); },
        [](int16_t *r) { trvsDeleteIndex("nowhere", r); },
        [&](int16_t *r) { trvsSetOptions(&options, r); },
        [&](int16_t *r) { trvsGetOptions(&options, r); },
    };
    for (const auto &call : calls) {
        logLines.clear();
        int16_t result = 7;
        call(&result);
        EXPECT_EQ(result, -1);
        EXPECT_TRUE(logged("DLL Not Initialized"));
    }
    EXPECT_EQ(std::memcmp(&options, &untouched, sizeof options), 0);
    int16_t count = 99;
    int32_t needed = 99;
    trvsGetIndexList(&count, nullptr, 0, &needed);
    EXPECT_EQ(count, 99);
    EXPECT_EQ(needed, 99);

    int16_t major = 1, minor = 1;
    trvsVersion(&major, &minor);
    EXPECT_EQ(major, 5);
    EXPECT_EQ(minor, 0);
    trvVersionInfo version{9, 9, 9};
    trvsVersionEx(&version);
    EXPECT_EQ(version.minorVersion, 0);
    EXPECT_EQ(version.majorVersion, 5);
    EXPECT_EQ(version.build, 5010);
    EXPECT_EQ(dllInterface::current, nullptr);
}

// Two initialisations and a shutdown keep the engine; the second ends it.
TEST_F(ExportsTest, InitialisationsAreCounted)
{
    trvInitInfo record;
    fill(record, work_);
    ASSERT_EQ(init(record), 0);
    EXPECT_EQ(record.errorCode, 0);
    const char *errorText = record.lastErrorText;  // by value: the record is packed
    EXPECT_EQ(errorText, lastErrorText().c_str());
    TextrovaInstance *engine = TextrovaInstance::current;
    ASSERT_NE(engine, nullptr);
    ASSERT_EQ(init(record), 0);
    EXPECT_EQ(TextrovaInstance::current, engine);
    int16_t result = 7;
    trvsDoShutDown(&result);
    EXPECT_EQ(result, 0);
    ASSERT_NE(dllInterface::current, nullptr);
    EXPECT_EQ(TextrovaInstance::current, engine);
    trvsDoShutDown(&result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(dllInterface::current, nullptr);
    EXPECT_EQ(TextrovaInstance::current, nullptr);
    EXPECT_TRUE(logged("trvsDoShutDown: Deleting dllInterface."));
}

// A private folder that takes no file (a /proc folder, whoever runs the
// test) is refused before any engine exists.
TEST_F(ExportsTest, PrivateFolderThatTakesNoFileIsRefused)
{
    trvInitInfo record;
    fill(record, "/proc");
    EXPECT_EQ(init(record), -1);
    EXPECT_EQ(record.errorCode, 2);
    EXPECT_EQ(std::string(lastErrorText().c_str()), "Unable to write to private directory /proc ");
    EXPECT_EQ(dllInterface::current, nullptr);
    EXPECT_EQ(TextrovaInstance::current, nullptr);
}

// A second process on a private folder that a running engine holds gets -1
// and errorCode 2; the first one keeps running.
TEST_F(ExportsTest, SecondProcessOnALockedFolderIsRefused)
{
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[1]);
        char byte;
        if (read(ready[0], &byte, 1) != 1)
            _exit(3);
        trvInitInfo record;
        fill(record, work_);
        record.pLogFn = nullptr;
        const int16_t result = init(record);
        _exit(result == -1 && record.errorCode == 2 && dllInterface::current->instance() == nullptr ? 0 : 1);
    }
    close(ready[0]);
    trvInitInfo record;
    fill(record, work_);
    const int16_t result = init(record);
    EXPECT_EQ(write(ready[1], "x", 1), 1);
    close(ready[1]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(result, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(TextrovaInstance::current, nullptr);
}

// The frame of an operation in the debug log, entry for entry.
TEST_F(ExportsTest, LogShowsTheFrameOfACall)
{
    trvInitInfo record;
    fill(record, work_);
    ASSERT_EQ(init(record), 0);
    const std::string logFile = root_ + "/trace.log";
    trvsDebugLogEx(logFile.c_str(), 0);
    ASSERT_TRUE(debugLogIsOn());
    logLines.clear();
    trvOptions options;
    int16_t result = 7;
    trvsGetOptions(&options, &result);
    EXPECT_EQ(result, 0);
    const std::string bar(50, '=');
    const std::vector<std::string> expected = {
        "\n\n" + bar,
        "trvsGetOptions...",
        "Heapcheck()...",
        "Heapcheck() reports heap OK",
        "trvsGetOptions Done",
        "Heapcheck()...",
        "Heapcheck() reports heap OK",
        bar + "\n\n",
    };
    EXPECT_EQ(logLines, expected);
    // An empty name stops the log; a name longer than the log's file name
    // field is refused whole rather than cut.
    trvsDebugLogEx(std::string(300, 'a').c_str(), 0);
    EXPECT_TRUE(debugLogIsOn());
    EXPECT_EQ(std::string(debugLogFileName()), logFile);
    trvsDebugLogEx("", 0);
    EXPECT_FALSE(debugLogIsOn());
}

// The operations on a running engine: the index list of an empty library,
// the options exchanged, an index that is not there.
TEST_F(ExportsTest, OperationsRunOnTheEngine)
{
    trvInitInfo record;
    fill(record, work_);
    ASSERT_EQ(init(record), 0);
    int16_t count = 99;
    int32_t needed = 0;
    trvsGetIndexList(&count, nullptr, 0, &needed);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(needed, 5);

    trvOptions options;
    int16_t result = 7;
    trvsGetOptions(&options, &result);
    EXPECT_EQ(result, 0);
    options.hyphens = 1 - options.hyphens;
    const int32_t hyphens = options.hyphens;
    trvsSetOptions(&options, &result);
    EXPECT_EQ(result, 0);
    trvOptions back;
    trvsGetOptions(&back, &result);
    EXPECT_EQ(back.hyphens, hyphens);

    trvIndexInfo info;
    trvsGetIndexInfo(root_.c_str(), &info, &result);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(std::string(lastErrorText().c_str()).rfind("GetIndexInfo " + root_ + " ", 0), 0u);
    trvsDeleteIndex("  ", &result);
    EXPECT_EQ(result, -1);
    trvsDeleteIndex(root_.c_str(), &result);
    EXPECT_EQ(result, 0);
}

}  // namespace

namespace {

struct StdcallLog {
    void *data = nullptr;
    int entries = 0;
};
StdcallLog stdcallLog;

void stdcallLogFn(void *data, int32_t kind, const char *)
{
    stdcallLog.data = data;
    stdcallLog.entries += kind == 0 ? 1 : 0;
}

// The stdcall init record is checked whole before any of its fields is
// written: a cdecl-sized record, one whose stdcall fields lie on a read-only
// page and one with a stdcall callback into data are refused untouched.
TEST_F(ExportsTest, StdcallInitChecksItsRecordBeforeWriting)
{
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    auto *base = static_cast<unsigned char *>(
        mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(base, MAP_FAILED);
    // The cdecl part writable, the stdcall fields on the read-only page.
    auto *straddling = reinterpret_cast<trvInitInfoStdcall *>(base + page - sizeof(trvInitInfo));
    std::memset(static_cast<void *>(straddling), 0, sizeof(trvInitInfo));
    straddling->structSize = sizeof(trvInitInfoStdcall);
    mprotect(base + page, page, PROT_READ);

    static trvInitInfoStdcall cdeclSized;
    cdeclSized.clear();
    cdeclSized.structSize = sizeof(trvInitInfo);
    static trvInitInfoStdcall badCallback;
    badCallback.clear();
    badCallback.pBeepFnStdcall = reinterpret_cast<trvBeepFn>(&dataNotCode);
    const std::string object = "Parameter Validation Error: Bad Object Pointer  ";
    const struct {
        const char *what;
        trvInitInfoStdcall *record;
        std::string lastError;
    } cases[] = {
        {"null", nullptr, object},
        {"cdecl size", &cdeclSized, object},
        {"stdcall fields read-only", straddling, object},
        {"callback into data", &badCallback, "Parameter Validation Error: Bad Callback pBeepFnStdcall "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> before;
        if (c.record != nullptr) {
            const auto *bytes = reinterpret_cast<const unsigned char *>(c.record);
            before.assign(bytes, bytes + sizeof(trvInitInfo));
        }
        int16_t result = 7;
        tx_DoInit(c.record, &result);
        EXPECT_EQ(result, -1);
        EXPECT_EQ(std::string(lastErrorText().c_str()), c.lastError);
        EXPECT_TRUE(logged(c.lastError));
        if (c.record != nullptr) {
            EXPECT_EQ(std::memcmp(before.data(), c.record, before.size()), 0);
        }
        EXPECT_EQ(dllInterface::current, nullptr);
    }
    int16_t result = 7;
    tx_DoInit(&cdeclSized, reinterpret_cast<int16_t *>(base + page));
    EXPECT_TRUE(logged("Parameter Validation Error: Bad short& Reference"));
    EXPECT_EQ(result, 7);
    munmap(base, 2 * page);
}

// Through tx_DoInit the engine runs with the host's stdcall callbacks: the
// log callback receives the host's own data, and a stale cdecl callback is
// not used.
TEST_F(ExportsTest, StdcallInitAdaptsTheHostCallbacks)
{
    trvInitInfoStdcall record;
    std::strcpy(record.homeDir, home_.c_str());
    std::strcpy(record.privateDir, work_.c_str());
    int hostData = 0;
    record.pLogFnStdcall = stdcallLogFn;
    record.userDataStdcall = &hostData;
    record.pShowErrorFn = [](void *, const char *) { std::abort(); };  // stale, unused
    int16_t result = 7;
    tx_DoInit(&record, &result);
    ASSERT_EQ(result, 0);
    // By value: the record is packed.
    const void *userData = record.userData;
    const trvShowTextFn showError = record.pShowErrorFn;
    EXPECT_EQ(userData, &record);
    EXPECT_EQ(showError, nullptr);
    stdcallLog = StdcallLog();
    trvsAddToLog("through the adapter");
    EXPECT_EQ(stdcallLog.data, &hostData);
    EXPECT_EQ(stdcallLog.entries, 1);
    int16_t major = 0, minor = 9;
    tx_Version(&major, &minor);
    EXPECT_EQ(major, 5);
    EXPECT_EQ(minor, 0);
    tx_DoShutDown(&result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(dllInterface::current, nullptr);
}

}  // namespace

namespace {

// Viewer plug-ins come from the folder "viewers" of the home folder and
// leave the viewer table before their library is unloaded; a new start
// loads them anew. One whose name holds "odbc" is skipped on a machine
// without the ODBC registry key.
TEST_F(ExportsTest, ViewerPluginsLiveFromInitialisationToTheLastShutdown)
{
    const std::string plugin = TRV_TEST_VIEWER_PLUGIN;
    const std::string viewers = home_ + "/viewers";
    ASSERT_EQ(mkdir(viewers.c_str(), 0700), 0);
    std::filesystem::copy_file(plugin, viewers + "/testviewer.so");
    std::filesystem::copy_file(plugin, viewers + "/MyOdbcViewer.so");
    const char *name = "Test Plugin Viewer";
    ASSERT_EQ(ViewerTable::global().findByName(name), nullptr);

    trvInitInfo record;
    fill(record, work_);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        logLines.clear();
        ASSERT_EQ(init(record), 0);
        EXPECT_NE(ViewerTable::global().findByName(name), nullptr);
        EXPECT_TRUE(logged("    External viewer registered: Test Plugin Viewer"));
        EXPECT_TRUE(logged("Ignoring external viewer: " + viewers + "/MyOdbcViewer.so"));
        EXPECT_EQ(viewerLibraries().count(), 1);
        int16_t result = 7;
        trvsDoShutDown(&result);
        EXPECT_EQ(ViewerTable::global().findByName(name), nullptr);
        EXPECT_EQ(viewerLibraries().count(), 0);
    }
}

}  // namespace
