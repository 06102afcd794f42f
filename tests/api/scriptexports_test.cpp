// trvsRunScript and its stdcall twin: every bad argument ends the call with
// the interface's result and log line and leaves the last-error text and
// the caller's memory alone; a script that runs hands its output lines to
// the host's log callback as kind 1 and gives 0 whatever its commands did;
// one that cannot run gives -1 with message 117 or 173 among its lines.
#include "api/dllinterface.h"
#include "api/exportlogcapture.h"
#include "io/iotestdir.h"
#include "objects/messages/debuglog.h"
#include "objects/strings/xstring.h"
#include "trvdll.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

// Calls the export and its twin with the same cases and splits what reaches the host's callback
// into two lists, script output here and interface messages in logLines. The fixture sets up a
// scratch directory, the callback and two guarded memory pages, but leaves starting the engine to
// the tests, since one of them needs it not started. Both lists are shared by the whole file and
// must be cleared before each call whose lines are examined.
std::vector<std::string> outputLines;

// Kind 1 is script output; every other kind goes to the log lines. The fixture needs no user data,
// so the first argument is ignored.
void collectBoth(void *, int32_t kind, const char *text)
{
    (kind == 1 ? outputLines : logLines).emplace_back(text);
}

// Compares whole entries, one for each callback call. The heading arrives as a single entry of
// three lines, so none of its lines can be found here separately.
bool shown(const std::string &line)
{
    return std::find(outputLines.begin(), outputLines.end(), line) != outputLines.end();
}

class ScriptExportsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.ok());
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        savedCwd_ = cwd;
        std::filesystem::create_directories(dir.file("home"));
        std::filesystem::create_directories(dir.file("work"));
        logLines.clear();
        outputLines.clear();
        // Set here as well as in start(), so that messages given before initialisation are caught
        // too.
        setLogCallback(collectBoth, nullptr);
        const long page = sysconf(_SC_PAGESIZE);
        pages_ = static_cast<char *>(mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        // Must come before the protection below, after which a write would end the process. The
        // pattern makes any int16_t in the pages read as 0x5a5a.
        std::memset(pages_, 0x5a, 2 * page);
        // The first page can be neither read nor written, and the second can be read but not
        // written: one serves as a bad name, the other as a bad result address.
        mprotect(pages_, page, PROT_NONE);
        mprotect(pages_ + page, page, PROT_READ);
        page_ = page;
    }

    void TearDown() override
    {
        int16_t result = 0;
        // Shuts down until no interface is left. In a test that never called start() the body does
        // not run.
        while (dllInterface::current != nullptr)
            trvsDoShutDown(&result);
        setLogCallback(nullptr, nullptr);
        // Comes after the shutdown and needs the size that mapped the pages, which is why page_ is
        // kept.
        munmap(pages_, 2 * page_);
        // Puts the working directory back, so that a test cannot influence the ones after it.
        EXPECT_EQ(chdir(savedCwd_.c_str()), 0);
    }

    void start()
    {
        trvInitInfo init;
        std::strcpy(init.homeDir, dir.file("home").c_str());
        std::strcpy(init.privateDir, dir.file("work").c_str());
        init.pLogFn = collectBoth;
        // A value that is not a success, so a call that leaves it unwritten fails the check below.
        int16_t result = 7;
        trvsDoInit(&init, &result);
        ASSERT_EQ(result, 0);
    }

    char *unreadable() const { return pages_; }
    // Points at the start of the second page, where a read gives 0x5a5a.
    int16_t *readOnly() const { return reinterpret_cast<int16_t *>(pages_ + page_); }

    IoTestDir dir;
    std::string savedCwd_;
    char *pages_ = nullptr;
    long page_ = 0;
};

using Run = void (*)(const char *, int16_t *);
// The tests loop over this table, so both exports must show the same results and the same log
// texts, including the name trvsRunScript in them.
const struct {
    const char *name;
    Run run;
} kExports[] = {{"trvsRunScript", trvsRunScript}, {"tx_RunScript", tx_RunScript}};

TEST_F(ScriptExportsTest, BadArgumentsAreRefused)
{
    start();
    // A prefix: the name of the refused parameter follows directly, as in "Bad Object
    // PointerscriptName".
    const std::string object = "Parameter Validation Error: Bad Object Pointer";
    const std::string tooLong(512, 'a');
    const std::string missing = dir.file("missing.scr");
    // The file exists but does not begin with the script heading, which separates this case from
    // the missing file.
    const std::string notScript = dir.write("plain.scr", "Just a text.\n");
    const char *unreadableName = unreadable();
    int16_t *readOnlyResult = readOnly();
    for (const auto &e : kExports) {
        // Each call gets the address of the loop's own result. The two cases about a bad result
        // address ignore it and pass their own, so that result stays 7 and resultWritten is false.
        // A blank name is not refused as a parameter: the call logs its normal end, yet gives -1
        // and shows nothing.
        const struct {
            const char *what;
            std::function<void(int16_t *)> call;
            std::string logLine;
            bool resultWritten;
            std::string output;   // a line the run showed, or none
        } cases[] = {
            {"null name", [&](int16_t *r) { e.run(nullptr, r); }, object + "scriptName", true, ""},
            {"unreadable name", [&](int16_t *r) { e.run(unreadableName, r); }, object + "scriptName", true, ""},
            {"name longer than a path", [&](int16_t *r) { e.run(tooLong.c_str(), r); }, object + "scriptName", true,
             ""},
            {"result read-only", [&](int16_t *) { e.run(missing.c_str(), readOnlyResult); },
             "Parameter Validation Error: Bad short& Reference", false, ""},
            {"result null", [&](int16_t *) { e.run(missing.c_str(), nullptr); },
             "Parameter Validation Error: Bad short& Reference", false, ""},
            {"blank name", [&](int16_t *r) { e.run("   ", r); }, "trvsRunScript Done", true, ""},
            {"missing script", [&](int16_t *r) { e.run(missing.c_str(), r); },
             "Bad or missing script file: " + missing, true, "File \"" + missing + "\" not found."},
            {"not a script", [&](int16_t *r) { e.run(notScript.c_str(), r); },
             "Bad or missing script file: " + notScript, true, "File \"" + notScript + "\" is not a script file."},
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(e.name) + ": " + c.what);
            // A marker: any message stored by the call would replace it, which the check below
            // would notice.
            lastErrorText() = "before";
            logLines.clear();
            outputLines.clear();
            int16_t result = 7;
            c.call(&result);
            EXPECT_EQ(result, c.resultWritten ? -1 : 7);
            EXPECT_TRUE(logged(c.logLine)) << c.logLine;
            EXPECT_EQ(std::string(lastErrorText().c_str()), "before");
            // Without an expected line there must be no output whatever, so a refused argument
            // never gets as far as a run.
            if (c.output.empty())
                EXPECT_TRUE(outputLines.empty());
            else
                EXPECT_TRUE(shown(c.output)) << c.output;
            // Reading back the page shows that the value behind the read-only address is still the
            // fill pattern.
            EXPECT_EQ(readOnlyResult[0], 0x5a5a);
        }
    }
}

// Does not call start(), so the script is a valid one and the lack of an engine is what stops it.
TEST_F(ScriptExportsTest, NothingRunsBeforeInitialisation)
{
    const std::string script = dir.write("a.scr", "TEXTROVA SCRIPT\nQUIT\n");
    for (const auto &e : kExports) {
        SCOPED_TRACE(e.name);
        logLines.clear();
        int16_t result = 7;
        e.run(script.c_str(), &result);
        EXPECT_EQ(result, -1);
        EXPECT_TRUE(logged("DLL Not Initialized"));
        // A run writes its log beside the script under the same name, so the absence of a.log
        // shows that none began.
        EXPECT_FALSE(std::filesystem::exists(dir.file("a.log")));
    }
}

TEST_F(ScriptExportsTest, ARunHandsItsLinesToTheHost)
{
    start();
    // The heading is in lower case and must be accepted. SET ARCHIVE fails, which lets the test
    // show that a failing command does not change the export's result.
    const std::string script = dir.write("run.scr", "textrova script\n* hello\nSET ARCHIVE\nQUIT\n");
    for (const auto &e : kExports) {
        SCOPED_TRACE(e.name);
        logLines.clear();
        outputLines.clear();
        int16_t result = 7;
        e.run(script.c_str(), &result);
        // The run's own result is not the export's.
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(logged("trvsRunScript... " + script));
        EXPECT_TRUE(logged("trvsRunScript Done"));
        // Stops the test here, because the first and last entries are used below.
        ASSERT_GE(outputLines.size(), 6u);
        const std::string rule(59, '-');
        // The whole heading comes in one callback call, its three lines joined by CR LF and with
        // none at the end.
        EXPECT_EQ(outputLines[0], rule + "\r\nExecuting script file " + script + "  \r\n" + rule);
        EXPECT_TRUE(shown(">> * hello "));
        EXPECT_TRUE(shown("*** Unrecognized option: \"SET ARCHIVE \""));
        // Tests just the beginning, since the time follows.
        EXPECT_EQ(outputLines.back().rfind("Execution ended at: ", 0), 0u);
        // The log beside the script holds the same lines.
        std::string log;
        for (const std::string &line : outputLines)
            log += line + "\r\n";
        std::ifstream in(dir.file("run.log"), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The second export runs the same script again, and the log must then hold that run's
        // lines alone: a run starts its log anew and does not append to it.
        EXPECT_EQ(text, log);
    }
}

}  // namespace
