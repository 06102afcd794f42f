// The exported C functions: every bad argument ends the call with the
// interface's result, last-error text and log line and changes nothing
// else; the use count of initialisations; the private-folder checks; the
// log frame; the versions and the debug-log switch.
#include "api/dllinterface.h"
#include "api/exportlogcapture.h"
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

// The address of this int serves as a callback that is non-null and readable but does not lie in
// executable memory. The checks have to tell it from code without calling it, since a jump there
// would crash the test process.
int dataNotCode = 42;

// Returns the path of a new folder, or an empty string when mkdtemp fails, which SetUp tests
// before it derives other paths from it. TMPDIR is used only when it is set and not empty;
// otherwise the folder goes under /tmp.
std::string makeTempDir()
{
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/exportsXXXXXX";
    // mkdtemp overwrites the six X characters in place, so it needs a writable buffer with a
    // terminator. Copying the range of the string leaves the terminator out, hence the extra
    // push_back.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    return mkdtemp(buffer.data()) != nullptr ? buffer.data() : "";
}

// Five pages: unreadable, read-only, writable, read-only, unreadable; each
// readable one filled with a pattern so a change shows. The second
// read-only page ends in the text "*.txt", so a list there has its second
// string on the unreadable page after it.
class Pages {
public:
    // Counted from zero, pages 0 and 4 are unreadable, 1 and 3 read-only and 2 writable. Every
    // accessor below computes its address from this layout, so a change of order here has to be
    // carried into all of them.
    static constexpr std::size_t kPages = 5;

    Pages()
    {
        size_ = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        base_ = static_cast<unsigned char *>(
            mmap(nullptr, kPages * size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        // Pattern and text go in while the whole mapping is still writable; after the mprotect
        // calls below the same writes would fault.
        std::memset(base_, 0x5a, kPages * size_);
        // Six bytes are the five characters and their terminator, so the string ends on the last
        // byte of page 3. With 4096-byte pages it fills offsets 16378 to 16383, and a reader that
        // steps on to the next string of the list touches offset 16384 on the unreadable page.
        std::memcpy(base_ + 4 * size_ - 6, "*.txt", 6);
        // Page 2 is left out of these four calls because it keeps the read and write access it got
        // from mmap.
        mprotect(base_, size_, PROT_NONE);
        mprotect(base_ + size_, size_, PROT_READ);
        mprotect(base_ + 3 * size_, size_, PROT_READ);
        mprotect(base_ + 4 * size_, size_, PROT_NONE);
    }
    // The object owns the mapping, and one munmap releases all pages whatever their protection is
    // by then. Pointers handed out by the accessors end with it.
    ~Pages() { munmap(base_, kPages * size_); }
    // A non-null address at which even a read faults. It shows that a check goes beyond comparing
    // the pointer with null.
    template <typename T> T *unreadable() const { return reinterpret_cast<T *>(base_); }
    // Memory that can be read but not written, for arguments the callee has to write to, such as a
    // result or a record it fills in.
    template <typename T> T *readOnly() const { return reinterpret_cast<T *>(base_ + size_); }
    // Writable memory whose first `bytes` bytes end where the second
    // read-only page begins: a record placed there has the rest on that page.
    unsigned char *writableBefore(std::size_t bytes) const { return base_ + 3 * size_ - bytes; }
    // The last `bytes` readable bytes before the final unreadable page.
    template <typename T> T *readableBeforeUnreadable(std::size_t bytes) const
    {
        // The argument decides where the readable part stops: 6 gives the start of "*.txt", and 8
        // leaves exactly two int32_t values, with a third one already on page 4.
        return reinterpret_cast<T *>(base_ + 4 * size_ - bytes);
    }
    // Only page 1 is compared, because its fill is uniform; page 3 ends in the text and would fail
    // the same loop.
    bool readOnlyUnchanged() const
    {
        for (std::size_t i = 0; i < size_; ++i)
            if (base_[size_ + i] != 0x5a)
                return false;
        return true;
    }

private:
    // Asked from the system at run time, since mprotect works on whole pages and their size
    // depends on the machine.
    std::size_t size_;
    unsigned char *base_;
};

// Gives each test its own folder tree and an empty log, and requires that no engine is running at
// the start. The engine and the log callback are global to the process, so a test that left either
// behind would change the outcome of the next one; TearDown therefore undoes both even after a
// failed assertion.
class ExportsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        // The working folder belongs to the whole process. TearDown returns to this one before it
        // removes the tree, so that a test cannot leave its successor in a deleted folder.
        savedCwd_ = cwd;
        root_ = makeTempDir();
        ASSERT_FALSE(root_.empty());
        home_ = root_ + "/home";
        work_ = root_ + "/work";
        ASSERT_EQ(mkdir(home_.c_str(), 0700), 0);
        ASSERT_EQ(mkdir(work_.c_str(), 0700), 0);
        logLines.clear();
        // Installed here and not only through an init record, because several tests look for log
        // lines of calls made before or without a successful initialisation.
        setLogCallback(collectLog, nullptr);
        // With an engine left over, the first init of a test would only raise the use count, and
        // each later check of counts and pointers would be off by one initialisation.
        ASSERT_EQ(dllInterface::current, nullptr);
    }

    void TearDown() override
    {
        int16_t result = 0;
        // One shutdown gives back one initialisation, so a test that initialised twice, or stopped
        // at an assertion in between, needs as many calls as are still open. The pointer turns
        // null with the last of them.
        while (dllInterface::current != nullptr)
            trvsDoShutDown(&result);
        // An empty name switches the debug log off. This comes before the removal of the folder
        // because the log test keeps its file there.
        trvsDebugLogEx("", 0);
        setLogCallback(nullptr, nullptr);
        ASSERT_EQ(chdir(savedCwd_.c_str()), 0);
        // The quotes keep a path with blanks in one piece. The removal comes last, once the engine
        // is down, the log is off and the working folder is restored.
        std::system(("rm -rf '" + root_ + "'").c_str());
    }

    // Makes a record that trvsDoInit accepts. clear() has to come first, as it would wipe the
    // folders and the callback; nothing here sets structSize, so the value clear() leaves there is
    // the one that counts. The paths are copied without a length check and must fit the fixed
    // fields.
    void fill(trvInitInfo &init, const std::string &work) const
    {
        init.clear();
        std::strcpy(init.homeDir, home_.c_str());
        std::strcpy(init.privateDir, work.c_str());
        init.pLogFn = collectLog;
    }

    int16_t init(trvInitInfo &record)
    {
        // The value 7 is neither success (0) nor refusal (-1), so a call that never writes its
        // result is told from both. The other tests start their results at 7 for the same reason.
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
    // The one initialisation of this test. It sets the use count to 1, the value each case below
    // must find again.
    ASSERT_EQ(init(good), 0);
    const Pages pages;
    // The records are static so that lambdas without a capture can name them. Each is a copy of
    // the accepted record with one field spoiled, which leaves that field as the only possible
    // ground for the refusal.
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
    // The /proc file system lets nobody create folders, not even root, so this case gives the same
    // outcome for every user.
    std::strcpy(noFolder.privateDir, "/proc/no/such/folder");
    static trvOptions options;
    static trvIndexInfo info;
    const std::string object = "Parameter Validation Error: Bad Object Pointer";
    const std::string shortRef = "Parameter Validation Error: Bad short& Reference";
    const char *ro = pages.readOnly<char>();
    const char *unreadable = pages.unreadable<char>();
    // Neither this folder nor docs is ever created here. The check after the loop relies on that:
    // an index path that exists by then would mean that a refused job had run.
    const std::string ix = root_ + "/ix";
    const std::string docs = root_ + "/docs";
    // Index jobs: a sound one (over a folder that gets no index: every bad
    // one below is refused before it runs), and one bad field each.
    static trvIndexJob job;
    job.clear();
    std::strcpy(job.indexPath, ix.c_str());
    std::strcpy(job.toAdd.dir, docs.c_str());
    job.action.create = 1;
    job.action.add = 1;
    static trvIndexJob jobWrongSize, jobCallback, jobFilters, jobDirs, jobConditions, jobTemp, jobFields,
        jobSource;
    // The copies are taken once the sound job is complete, and only then does each get its one bad
    // field. A field added to the sound job after this loop would be absent from all of them.
    for (trvIndexJob *j : {&jobWrongSize, &jobCallback, &jobFilters, &jobDirs, &jobConditions, &jobTemp,
                           &jobFields, &jobSource})
        *j = job;
    jobWrongSize.structSize = 2728;
    jobCallback.pReportCallBack = reinterpret_cast<trvReportCallBackFn>(&dataNotCode);
    // The second string of the list lies on the unreadable page.
    jobFilters.toAdd.includeFilters = pages.readableBeforeUnreadable<char>(6);
    jobDirs.toAdd.dirs = unreadable;
    jobConditions.toAdd.fileConditions = unreadable;
    jobTemp.tempFileDir = unreadable;
    jobFields.storedFields = unreadable;
    jobSource.dataSource = const_cast<char *>(unreadable);
    static trvIndexJobStdcall stdcallJob;
    stdcallJob.clear();
    // The stdcall record begins with the fields of the cdecl one, so copying the leading sizeof
    // job bytes fills that part. The copy brings the cdecl structSize along, which is why the size
    // is set again right after it.
    std::memcpy(static_cast<void *>(&stdcallJob), &job, sizeof job);
    stdcallJob.structSize = sizeof stdcallJob;
    static trvIndexJobStdcall stdcallJobCdeclSize, stdcallJobCallback;
    stdcallJobCdeclSize = stdcallJob;
    // A size that is right for the cdecl entry point has to be refused by the stdcall one, as a
    // host that states it does not vouch for the fields that lie beyond it.
    stdcallJobCdeclSize.structSize = sizeof(trvIndexJob);
    stdcallJobCallback = stdcallJob;
    stdcallJobCallback.pReportCallBackStdcall = reinterpret_cast<trvReportCallBackFn>(&dataNotCode);
    // The stdcall fields on the read-only page, the cdecl part before it.
    auto *jobStraddling = reinterpret_cast<trvIndexJobStdcall *>(pages.writableBefore(sizeof(trvIndexJob)));
    // Only the cdecl part is copied, since a byte more would fall on the read-only page and fault.
    // The structSize copied is already that of the full stdcall record, so the size check passes
    // and the refusal has to come from the fields that cannot be written.
    std::memcpy(static_cast<void *>(jobStraddling), &stdcallJob, sizeof(trvIndexJob));

    static trvIndexMergeJob merge;
    merge.clear();
    static trvIndexMergeJob mergeWrongSize, mergeList, mergeCallback;
    mergeWrongSize = merge;
    mergeWrongSize.structSize = 56;
    mergeList = merge;
    mergeList.indexesToMerge = unreadable;
    mergeCallback = merge;
    mergeCallback.pReportCallBack = reinterpret_cast<trvReportCallBackFn>(&dataNotCode);
    // The merge's outcome is its record's: 7 untouched, -1 refused.
    const auto runMerge = [](trvIndexMergeJob *m, int16_t *r) {
        // Seeded on every run, because this interface has no separate result argument. A wrong
        // structSize is expected to leave the 7 in place, as the record cannot be relied on, while
        // a bad list or callback in a record of the right size is answered with -1.
        m->mergeResult = 7;
        trvsMergeIndexes(m);
        *r = static_cast<int16_t>(m->mergeResult);
    };

    static trvFileConvertJob convert;
    convert.clear();
    convert.inputFile = "in.txt";
    static trvFileConvertJob convertWrongSize, convertInput, convertOutput, convertBuffer, convertBufferSize,
        convertHits, convertFunction, convertBefore, convertFooter;
    for (trvFileConvertJob *j : {&convertWrongSize, &convertInput, &convertOutput, &convertBuffer, &convertBufferSize,
                                 &convertHits, &convertFunction, &convertBefore, &convertFooter})
        *j = convert;
    convertBefore.beforeHit = unreadable;
    convertFooter.footer = unreadable;
    convertWrongSize.structSize = 56;
    convertInput.inputFile = nullptr;
    convertOutput.outputFile = unreadable;
    convertBuffer.outputBuf = const_cast<char *>(ro);
    convertBuffer.outputBufSize = 16;
    // A size the probe cannot measure is no licence to write past the buffer.
    static char smallBuffer[64];
    convertBufferSize.outputBuf = smallBuffer;
    // The value is 2 GiB plus 16 bytes, and -2147483632 when taken as a signed 32-bit number,
    // while the buffer behind it has 64 bytes.
    convertBufferSize.outputBufSize = 0x80000010u;
    // Two of the four hits announced are readable: 8 bytes are there and 16 are needed. A check of
    // the first element alone would let this record through.
    convertHits.hits = pages.readableBeforeUnreadable<int32_t>(8);
    convertHits.hitCount = 4;
    convertFunction.outputFunction = reinterpret_cast<trvOutputFn>(&dataNotCode);
    static trvFileConvertJobStdcall stdcallConvert, stdcallConvertCdeclSize, stdcallConvertFunction;
    stdcallConvert.clear();
    stdcallConvert.inputFile = "in.txt";
    stdcallConvertCdeclSize = stdcallConvert;
    stdcallConvertCdeclSize.structSize = sizeof(trvFileConvertJob);
    stdcallConvertFunction = stdcallConvert;
    stdcallConvertFunction.outputFunctionStdcall = reinterpret_cast<trvOutputFn>(&dataNotCode);
    const std::string callback = "Parameter Validation Error: Bad Callback";
    const std::string stringSet = "Parameter Validation Error: Bad String Set";
    // The log line and the last error are kept apart because they can differ. For an unreadable
    // folder list the log names the inner check, "Bad String Set trvFileSpec.dirs", while the last
    // error names the outer one, "Bad Object Pointer trvIndexJob.toAdd". For a bad plain string
    // only the log line is expected.
    const struct {
        const char *what;
        // Receives the address of the loop's local result. The cases that test the result pointer
        // itself ignore it and pass a bad one of their own.
        std::function<void(int16_t *)> call;
        std::string logLine;
        std::string lastError;  // empty: unchanged
        // False where the call has no usable place for a result: the pointer is the bad argument,
        // the function takes none, or the merge record is not accepted. The local result then has
        // to be 7 still.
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
        {"delete index path too long for its field",
         [](int16_t *r) { trvsDeleteIndex(std::string(512, 'a').c_str(), r); }, object + "indexPath", "", true},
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
             // The count is sound here and only the buffer is bad, so the 99 shows that the buffer
             // is checked before the count is written.
             int16_t count = 99;
             trvsGetIndexList(&count, const_cast<char *>(ro), 64, nullptr);
             EXPECT_EQ(count, 99);
         },
         object + "return buffer", "", false},
        {"version read-only", [&](int16_t *) { trvsVersion(pages.readOnly<int16_t>(), nullptr); }, shortRef, "",
         false},
        {"version ex read-only", [&](int16_t *) { trvsVersionEx(pages.readOnly<trvVersionInfo>()); },
         object + " trvVersionInfo ", object + " trvVersionInfo ", false},
        {"version ex null", [](int16_t *) { trvsVersionEx(nullptr); }, object + " trvVersionInfo ",
         object + " trvVersionInfo ", false},

        {"index job null", [](int16_t *r) { trvsDoIndexJob(nullptr, r); }, object + " trvIndexJob ",
         object + " trvIndexJob ", true},
        {"index job unreadable", [&](int16_t *r) { trvsDoIndexJob(pages.unreadable<trvIndexJob>(), r); },
         object + " trvIndexJob ", object + " trvIndexJob ", true},
        {"index job read-only", [&](int16_t *r) { trvsDoIndexJob(pages.readOnly<trvIndexJob>(), r); },
         object + " trvIndexJob ", object + " trvIndexJob ", true},
        {"index job structSize", [](int16_t *r) { trvsDoIndexJob(&jobWrongSize, r); }, object + " trvIndexJob ",
         object + " trvIndexJob ", true},
        {"index job result read-only", [&](int16_t *) { trvsDoIndexJob(&job, pages.readOnly<int16_t>()); },
         shortRef, "", false},
        {"index job callback into data", [](int16_t *r) { trvsDoIndexJob(&jobCallback, r); },
         callback + " pReportCallBack ", callback + " pReportCallBack ", true},
        {"index job filter list across pages", [](int16_t *r) { trvsDoIndexJob(&jobFilters, r); },
         stringSet + " trvFileSpec.includeFilters ", object + " trvIndexJob.toAdd ", true},
        {"index job folder list unreadable", [](int16_t *r) { trvsDoIndexJob(&jobDirs, r); },
         stringSet + " trvFileSpec.dirs ", object + " trvIndexJob.toAdd ", true},
        {"index job file conditions unreadable", [](int16_t *r) { trvsDoIndexJob(&jobConditions, r); },
         object + " trvFileSpec.fileConditions ", object + " trvIndexJob.toAdd ", true},
        {"index job temporary folder unreadable", [](int16_t *r) { trvsDoIndexJob(&jobTemp, r); },
         object + " trvIndexJob.tempFileDir ", object + " trvIndexJob.tempFileDir ", true},
        {"index job stored fields unreadable", [](int16_t *r) { trvsDoIndexJob(&jobFields, r); },
         stringSet + " trvIndexJob.storedFields ", stringSet + " trvIndexJob.storedFields ", true},
        {"index job data source unreadable", [](int16_t *r) { trvsDoIndexJob(&jobSource, r); },
         object + " trvIndexJob.dataSource ", object + " trvIndexJob.dataSource ", true},
        {"stdcall index job null", [](int16_t *r) { tx_DoIndexJob(nullptr, r); }, object + " trvIndexJob ",
         object + " trvIndexJob ", true},
        {"stdcall index job cdecl size", [](int16_t *r) { tx_DoIndexJob(&stdcallJobCdeclSize, r); },
         object + " trvIndexJob ", object + " trvIndexJob ", true},
        {"stdcall index job fields read-only", [&](int16_t *r) { tx_DoIndexJob(jobStraddling, r); },
         object + " trvIndexJob ", object + " trvIndexJob ", true},
        {"stdcall index job callback into data", [](int16_t *r) { tx_DoIndexJob(&stdcallJobCallback, r); },
         callback + " pReportCallBackStdcall ", callback + " pReportCallBackStdcall ", true},
        {"stdcall index job result read-only",
         [&](int16_t *) { tx_DoIndexJob(&stdcallJob, pages.readOnly<int16_t>()); }, shortRef, "", false},

        {"file text source null", [](int16_t *r) { trvsDoGetFileText(nullptr, "out.txt", r); },
         object + "toExtractName", "", true},
        {"file text target unreadable", [&](int16_t *r) { trvsDoGetFileText("in.txt", unreadable, r); },
         object + "toCreateName", "", true},
        {"file text target too long for a path",
         [](int16_t *r) { trvsDoGetFileText("in.txt", std::string(600, 'a').c_str(), r); },
         object + "toCreateName", "", true},
        {"file text result read-only",
         [&](int16_t *) { trvsDoGetFileText("in.txt", "out.txt", pages.readOnly<int16_t>()); }, shortRef, "",
         false},
        {"stdcall file text source unreadable", [&](int16_t *r) { tx_DoGetFileText(unreadable, "out.txt", r); },
         object + "toExtractName", "", true},

        {"merge null", [&](int16_t *) { trvsMergeIndexes(nullptr); }, object + " trvIndexMergeJob ",
         object + " trvIndexMergeJob ", false},
        {"merge unreadable", [&](int16_t *) { trvsMergeIndexes(pages.unreadable<trvIndexMergeJob>()); },
         object + " trvIndexMergeJob ", object + " trvIndexMergeJob ", false},
        {"merge read-only", [&](int16_t *) { trvsMergeIndexes(pages.readOnly<trvIndexMergeJob>()); },
         object + " trvIndexMergeJob ", object + " trvIndexMergeJob ", false},
        {"merge structSize", [&](int16_t *r) { runMerge(&mergeWrongSize, r); }, object + " trvIndexMergeJob ",
         object + " trvIndexMergeJob ", false},
        {"merge callback into data", [&](int16_t *r) { runMerge(&mergeCallback, r); },
         callback + " pReportCallBack ", callback + " pReportCallBack ", true},
        {"merge list unreadable", [&](int16_t *r) { runMerge(&mergeList, r); },
         stringSet + " trvIndexMergeJob.indexesToMerge ", stringSet + " trvIndexMergeJob.indexesToMerge ", true},

        {"convert null", [](int16_t *r) { trvsConvertFile(nullptr, r); }, object + " trvFileConvertJob ",
         object + " trvFileConvertJob ", true},
        {"convert unreadable", [&](int16_t *r) { trvsConvertFile(pages.unreadable<trvFileConvertJob>(), r); },
         object + " trvFileConvertJob ", object + " trvFileConvertJob ", true},
        {"convert read-only", [&](int16_t *r) { trvsConvertFile(pages.readOnly<trvFileConvertJob>(), r); },
         object + " trvFileConvertJob ", object + " trvFileConvertJob ", true},
        {"convert structSize", [](int16_t *r) { trvsConvertFile(&convertWrongSize, r); },
         object + " trvFileConvertJob ", object + " trvFileConvertJob ", true},
        {"convert result read-only", [&](int16_t *) { trvsConvertFile(&convert, pages.readOnly<int16_t>()); },
         shortRef, "", false},
        {"convert input null", [](int16_t *r) { trvsConvertFile(&convertInput, r); },
         object + "trvFileConvertJob.inputFile", "", true},
        {"convert output unreadable", [](int16_t *r) { trvsConvertFile(&convertOutput, r); },
         object + "trvFileConvertJob.outputFile", "", true},
        {"convert buffer read-only", [](int16_t *r) { trvsConvertFile(&convertBuffer, r); },
         object + "trvFileConvertJob.outputBuf", "", true},
        {"convert buffer size past 2 GiB", [](int16_t *r) { trvsConvertFile(&convertBufferSize, r); },
         object + "trvFileConvertJob.outputBuf", "", true},
        {"convert hits across pages", [](int16_t *r) { trvsConvertFile(&convertHits, r); },
         object + "trvFileConvertJob.hits", "", true},
        {"convert output function into data", [](int16_t *r) { trvsConvertFile(&convertFunction, r); },
         callback + " trvFileConvertJob.outputFunction ", callback + " trvFileConvertJob.outputFunction ", true},
        {"convert before-hit unreadable", [](int16_t *r) { trvsConvertFile(&convertBefore, r); },
         object + "trvFileConvertJob.beforeHit", "", true},
        {"convert footer unreadable", [](int16_t *r) { trvsConvertFile(&convertFooter, r); },
         object + "trvFileConvertJob.footer", "", true},
        // A format other than HTML is refused by the conversion itself.
        {"convert to another format", [](int16_t *r) { trvsConvertFile(&convert, r); }, "trvsConvertFile... Done",
         "", true},
        {"stdcall convert cdecl size", [](int16_t *r) { tx_ConvertFile(&stdcallConvertCdeclSize, r); },
         object + " trvFileConvertJob ", object + " trvFileConvertJob ", true},
        {"stdcall convert function into data", [](int16_t *r) { tx_ConvertFile(&stdcallConvertFunction, r); },
         callback + " outputFunctionStdcall ", callback + " outputFunctionStdcall ", true},
        {"stdcall convert to another format", [](int16_t *r) { tx_ConvertFile(&stdcallConvert, r); },
         "trvsConvertFile... Done", "", true},

        {"script null", [](int16_t *r) { trvsRunScript(nullptr, r); }, object + "scriptName", "", true},
        {"script unreadable", [&](int16_t *r) { trvsRunScript(unreadable, r); }, object + "scriptName", "", true},
        {"script result read-only", [&](int16_t *) { trvsRunScript("a.scr", pages.readOnly<int16_t>()); },
         shortRef, "", false},
        {"script missing", [](int16_t *r) { trvsRunScript("/nonexistent-trv-folder/a.scr", r); },
         "Bad or missing script file: /nonexistent-trv-folder/a.scr", "", true},
        {"stdcall script missing", [](int16_t *r) { tx_RunScript("/nonexistent-trv-folder/a.scr", r); },
         "Bad or missing script file: /nonexistent-trv-folder/a.scr", "", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Last error, log and result are set afresh for each case, so nothing left by the previous
        // one can satisfy a check. The word "before" also makes an untouched last error visible.
        lastErrorText() = "before";
        logLines.clear();
        int16_t result = 7;
        c.call(&result);
        EXPECT_EQ(result, c.resultWritten ? -1 : 7);
        EXPECT_TRUE(logged(c.logLine)) << c.logLine;
        EXPECT_EQ(std::string(lastErrorText().c_str()), c.lastError.empty() ? "before" : c.lastError);
        EXPECT_TRUE(pages.readOnlyUnchanged());
        // Asserted rather than expected, since the next line dereferences the pointer.
        ASSERT_NE(dllInterface::current, nullptr);
        // A refused init must not add a use and a refused shutdown must not take one away. A lost
        // use would end the engine and make all later cases fail with the text for a missing
        // initialisation.
        EXPECT_EQ(dllInterface::current->useCount(), 1);
        EXPECT_NE(TextrovaInstance::current, nullptr);
        // Logging goes on through the host's callback: a refused init
        // installed nothing.
        EXPECT_FALSE(logLines.empty());
    }
    // No job ran: neither index folder nor index is there.
    struct stat st;
    EXPECT_NE(stat(ix.c_str(), &st), 0);
    // The refused stdcall records were not written.
    const void *data = stdcallJobCdeclSize.pReportData;  // by value: the record is packed
    // The field was null when the record was built. A successful stdcall call puts its own data
    // there, so a null shows that the checks came before any adapting. The straddling record
    // matters most, because its cdecl part is writable and could have been changed before the
    // fault in its tail was noticed.
    EXPECT_EQ(data, nullptr);
    data = jobStraddling->pReportData;
    EXPECT_EQ(data, nullptr);
}

// Before trvsDoInit every operation answers -1 after "DLL Not Initialized";
// the versions answer anyway.
TEST_F(ExportsTest, NothingRunsBeforeInitialisationButTheVersions)
{
    trvOptions options;
    trvIndexInfo info;
    // Compared byte by byte at the end, so a write to any field by the refused get or set call
    // shows.
    const trvOptions untouched = options;
    // std::function lets lambdas with and without captures share one array. The arguments are
    // sound or left at their defaults, so that the missing initialisation is what ends each call.
    const std::function<void(int16_t *)> calls[] = {
        [](int16_t *r) { trvsDoShutDown(r); },
        [&](int16_t *r) { trvsGetIndexInfo(".", &info, r); },
        [](int16_t *r) { trvsDeleteIndex("nowhere", r); },
        [&](int16_t *r) { trvsSetOptions(&options, r); },
        [&](int16_t *r) { trvsGetOptions(&options, r); },
        [](int16_t *r) {
            trvIndexJob job;
            trvsDoIndexJob(&job, r);
        },
        [](int16_t *r) {
            trvIndexJobStdcall job;
            tx_DoIndexJob(&job, r);
        },
        [](int16_t *r) { trvsDoGetFileText("in.txt", "out.txt", r); },
        [](int16_t *r) {
            trvIndexMergeJob job;
            // The merge reports through its record, so the 7 goes there and is copied out to the
            // common result afterwards.
            job.mergeResult = 7;
            trvsMergeIndexes(&job);
            *r = static_cast<int16_t>(job.mergeResult);
        },
        [](int16_t *r) {
            trvFileConvertJob job;
            job.inputFile = "in.txt";
            trvsConvertFile(&job, r);
        },
        [](int16_t *r) { trvsRunScript("a.scr", r); },
        [](int16_t *r) {
            trvFileConvertJobStdcall job;
            job.inputFile = "in.txt";
            tx_ConvertFile(&job, r);
        },
    };
    for (const auto &call : calls) {
        logLines.clear();
        int16_t result = 7;
        call(&result);
        EXPECT_EQ(result, -1);
        EXPECT_TRUE(logged("DLL Not Initialized"));
        // Guards the reason for the -1: the merge has to stop at the initialisation check and not
        // answer as a function that is unavailable.
        EXPECT_FALSE(logged("Not available: trvsMergeIndexes"));
    }
    struct stat st;
    // The name is relative, so this looks in the working folder, where the file text call would
    // have created its target.
    EXPECT_NE(stat("out.txt", &st), 0);
    EXPECT_EQ(std::memcmp(&options, &untouched, sizeof options), 0);
    // The index list call returns no result code, so a refusal shows only in the two outputs
    // keeping their 99.
    int16_t count = 99;
    int32_t needed = 99;
    trvsGetIndexList(&count, nullptr, 0, &needed);
    EXPECT_EQ(count, 99);
    EXPECT_EQ(needed, 99);

    // The start values differ from the expected 5 and 0, so both outputs must really be written.
    // The three nines below serve the same purpose.
    int16_t major = 1, minor = 1;
    trvsVersion(&major, &minor);
    EXPECT_EQ(major, 5);
    EXPECT_EQ(minor, 0);
    trvVersionInfo version{9, 9, 9};
    trvsVersionEx(&version);
    EXPECT_EQ(version.minorVersion, 0);
    EXPECT_EQ(version.majorVersion, 5);
    EXPECT_EQ(version.build, 5010);
    // Asking for a version must not start an engine as a side effect.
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
    // EXPECT_EQ on two char pointers compares addresses, not text. The host is given the library's
    // own last-error buffer and can read later errors through the same pointer.
    EXPECT_EQ(errorText, lastErrorText().c_str());
    TextrovaInstance *engine = TextrovaInstance::current;
    ASSERT_NE(engine, nullptr);
    // The same record is used again. The use count goes from 1 to 2 here, back to 1 with the first
    // shutdown, which leaves the same engine in place, and to 0 with the second, which removes it.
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
    // This folder exists, unlike the one in the table of bad arguments, so the init gets past the
    // access check and fails on writing. That is why the text says "Unable to write to" and not
    // "Unable to access".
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
    // The pipe puts the two processes in order: the child waits in read until the parent has
    // finished its init and holds the folder. The fork comes before any init, so the child starts
    // without an inherited engine.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child has to close its copy of the write end. Otherwise read would never report the
        // end of the pipe if the parent went away without writing, and the child would wait for
        // ever; as it is, it leaves with status 3.
        close(ready[1]);
        char byte;
        if (read(ready[0], &byte, 1) != 1)
            _exit(3);
        trvInitInfo record;
        fill(record, work_);
        record.pLogFn = nullptr;
        const int16_t result = init(record);
        // _exit skips the fixture's TearDown, which would delete the folder the parent is still
        // using. The status is 0 only if all three conditions hold. Here the dllInterface object
        // exists without an engine, unlike after a folder that takes no file, where current stays
        // null; the order of the conditions keeps current from being dereferenced unless the init
        // was refused with code 2.
        _exit(result == -1 && record.errorCode == 2 && dllInterface::current->instance() == nullptr ? 0 : 1);
    }
    close(ready[0]);
    trvInitInfo record;
    fill(record, work_);
    const int16_t result = init(record);
    // Sent whether or not the init succeeded, and the result is checked only after waitpid. An
    // assertion placed before this point could leave the child waiting and unreaped.
    EXPECT_EQ(write(ready[1], "x", 1), 1);
    close(ready[1]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(result, 0);
    // WEXITSTATUS has a meaning only after a normal exit, so a child killed by a signal stops the
    // test here.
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
    // Emptied after the log was switched on, so that entries written by the init or by the switch
    // itself stay out of the exact comparison below.
    logLines.clear();
    trvOptions options;
    int16_t result = 7;
    trvsGetOptions(&options, &result);
    EXPECT_EQ(result, 0);
    const std::string bar(50, '=');
    // The vectors are compared whole, so an extra, missing or reordered entry fails. The heap
    // check appears twice, once after the opening line and once after "Done", and the line breaks
    // are part of the first and last entry.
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
    // A null buffer of size 0 is accepted, in contrast to a bad one with a size: the call then
    // only answers the count and the space needed.
    trvsGetIndexList(&count, nullptr, 0, &needed);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(needed, 5);

    trvOptions options;
    int16_t result = 7;
    trvsGetOptions(&options, &result);
    EXPECT_EQ(result, 0);
    // For any whole number the new value differs from the old one, 0 becoming 1 and 1 becoming 0,
    // so reading back the default cannot pass for a successful exchange.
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
    // rfind with position 0 finds the text only at the very start, so this tests a prefix and
    // leaves the rest of the message open.
    EXPECT_EQ(std::string(lastErrorText().c_str()).rfind("GetIndexInfo " + root_ + " ", 0), 0u);
    // A blank name is readable and short enough, so it gets past the pointer checks and is still
    // answered with -1. The folder below holds no index, yet deleting there is expected to
    // succeed.
    trvsDeleteIndex("  ", &result);
    EXPECT_EQ(result, -1);
    trvsDeleteIndex(root_.c_str(), &result);
    EXPECT_EQ(result, 0);
}

}  // namespace

namespace {

// Holds what the stdcall log callback last received as its data and how many entries of kind 0 it
// has seen.
struct StdcallLog {
    void *data = nullptr;
    int entries = 0;
};
// Global because the callback is a plain function, and its data argument is itself under test and
// so cannot carry the record.
StdcallLog stdcallLog;

void stdcallLogFn(void *data, int32_t kind, const char *)
{
    // Noted for every kind of entry, while only kind 0 is counted; the text is not looked at.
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
    // Done before the second page is made read-only, and only for the cdecl part. The tail needs
    // no clearing, as an anonymous mapping starts out filled with zeros.
    std::memset(static_cast<void *>(straddling), 0, sizeof(trvInitInfo));
    straddling->structSize = sizeof(trvInitInfoStdcall);
    mprotect(base + page, page, PROT_READ);

    static trvInitInfoStdcall cdeclSized;
    cdeclSized.clear();
    // The memory behind this record has the full stdcall size. Only the size it states is short,
    // and that alone must lead to the refusal.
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
            // The snapshot covers the cdecl part, which is where adapting a record would replace
            // callbacks and user data. The null case has nothing to copy or compare.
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
    // Record and result pointer are both bad here. The text expected is that for the result, so
    // the result pointer is checked first.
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
    // Calling this would end the test process at once, so any use of the stale callback cannot go
    // unnoticed.
    record.pShowErrorFn = [](void *, const char *) { std::abort(); };  // stale, unused
    int16_t result = 7;
    tx_DoInit(&record, &result);
    ASSERT_EQ(result, 0);
    // By value: the record is packed.
    const void *userData = record.userData;
    const trvShowTextFn showError = record.pShowErrorFn;
    // The engine gets the address of the record as its user data, and the checks below show the
    // host's own data still arriving at the callback. The record therefore has to outlive the
    // engine, which it does here, as tx_DoShutDown comes before the end of the test.
    EXPECT_EQ(userData, &record);
    EXPECT_EQ(showError, nullptr);
    // The init has already logged through the adapter, so the counter is reset to make the next
    // line account for exactly one entry.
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

// The stdcall conversion job gets the engine's adapter and its own address
// in place of the cdecl output function, or no function at all when the
// host gave no stdcall one (a cdecl function left there is not used).
TEST_F(ExportsTest, StdcallConvertInstallsItsAdapter)
{
    trvInitInfo good;
    fill(good, work_);
    ASSERT_EQ(init(good), 0);
    const trvOutputFn stale = [](void *, const char *, int32_t) -> int32_t {
        std::abort();
    };
    trvFileConvertJobStdcall job;
    job.inputFile = "in.txt";
    job.outputFunction = stale;
    job.outputFunctionStdcall = [](void *, const char *, int32_t) -> int32_t { return 0; };
    int16_t result = 7;
    tx_ConvertFile(&job, &result);
    // The conversion is refused for its format, as in the table of bad arguments. The adapter has
    // been put into the record by then, so a host finds these fields changed even after a failed
    // call.
    EXPECT_EQ(result, -1);
    // By value: the record is packed.
    trvOutputFn installed = job.outputFunction;
    const void *data = job.outputFunctionData;
    EXPECT_NE(installed, nullptr);
    EXPECT_NE(installed, stale);
    EXPECT_EQ(data, &job);
    job.outputFunctionStdcall = nullptr;
    // The first call replaced this field, so the stale function has to be put back for the second
    // round to show that it is removed and not merely missing.
    job.outputFunction = stale;
    tx_ConvertFile(&job, &result);
    installed = job.outputFunction;
    EXPECT_EQ(installed, nullptr);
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
    // The same library under a second name, so only the file name can decide which copy is loaded.
    // The capital O also shows that the match for "odbc" ignores case.
    std::filesystem::copy_file(plugin, viewers + "/MyOdbcViewer.so");
    const char *name = "Test Plugin Viewer";
    // Makes sure the viewer is not known from elsewhere; otherwise finding it after the init would
    // prove nothing about the plug-in.
    ASSERT_EQ(ViewerTable::global().findByName(name), nullptr);

    trvInitInfo record;
    fill(record, work_);
    // The second round starts from what the first shutdown left behind. The log is emptied each
    // time, so the lines of round 0 cannot satisfy the checks of round 1.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        logLines.clear();
        ASSERT_EQ(init(record), 0);
        EXPECT_NE(ViewerTable::global().findByName(name), nullptr);
        EXPECT_TRUE(logged("    External viewer registered: Test Plugin Viewer"));
        EXPECT_TRUE(logged("Ignoring external viewer: " + viewers + "/MyOdbcViewer.so"));
        // Two files lie in the folder and one library is held; a loaded ODBC copy would make it 2.
        EXPECT_EQ(viewerLibraries().count(), 1);
        int16_t result = 7;
        trvsDoShutDown(&result);
        // An entry still in the table would refer to code in a library that is no longer mapped,
        // so the lookup has to fail once the last shutdown is done.
        EXPECT_EQ(ViewerTable::global().findByName(name), nullptr);
        EXPECT_EQ(viewerLibraries().count(), 0);
    }
}

}  // namespace
