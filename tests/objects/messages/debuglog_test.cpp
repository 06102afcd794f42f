/*
 * Checks the debug log by writing entries and then comparing the bytes of the file or the lines a
 * FakeHost heard. Log state belongs to the whole process, so the DebugLogChild cases each need a
 * fresh one: ChildProcesses forks, re-executes this program with a filter for one case and reads
 * its exit status. The variable TRV_LOG_CHILD tells the two roles apart and carries the folder the
 * child writes to. Without it the child cases skip themselves, and with it the DebugLog cases do.
 * Cases in the parent that open a log stop it before they read the file back.
 */
#include "objects/messages/debuglog.h"

#include "fakehost.h"
#include "objects/strings/xstring.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

// Binary mode keeps each CR LF as written, which the tests compare literally. A file that cannot
// be opened reads as an empty string, so a missing log shows up as a failed text check.
std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string makeFolder()
{
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal. Failure gives an empty string, which callers can test for.
    char folder[] = "/tmp/trvlogXXXXXX";
    return mkdtemp(folder) ? folder : "";
}

bool contains(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

// Runs the tests of `filter` in a fresh copy of this program with `env`
// added, so that process-wide log state starts clean; true when they pass.
bool runChild(const std::string &filter, const std::string &folder, const char *dbgtrv)
{
    const pid_t child = fork();
    if (child == 0) {
        // The environment is changed after the fork, so the parent keeps its own. The child must
        // have this variable, because a skipped test also exits with status 0 and would count as
        // passed.
        setenv("TRV_LOG_CHILD", folder.c_str(), 1);
        setenv("TMPDIR", folder.c_str(), 1);
        // Null removes a DBGTRV inherited from the caller's shell; otherwise it could switch the
        // log on in cases that expect it off.
        if (dbgtrv)
            setenv("DBGTRV", dbgtrv, 1);
        else
            unsetenv("DBGTRV");
        const std::string arg = "--gtest_filter=" + filter;
        execl("/proc/self/exe", "debuglog_child", arg.c_str(), static_cast<char *>(nullptr));
        // Reached only when execl fails. _exit leaves without running the parent's exit handlers
        // in the copy, and the non-zero status makes runChild return false.
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child killed by a signal has no exit status, so WIFEXITED is asked first and a crash
    // counts as a failure.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

const char *childFolder() { return std::getenv("TRV_LOG_CHILD"); }

} // namespace

// ---------------------------------------------------------------- children

TEST(DebugLogChild, EnvironmentSwitchesTheLogOn)
{
    if (!childFolder())
        GTEST_SKIP() << "runs in a child process";
    const std::string path = std::string(childFolder()) + "/txengine.log";
    { std::ofstream(path) << "old content\n"; }
    EXPECT_STREQ(debugLogFileName(), path.c_str());
    // No debugLogOpen here: with DBGTRV set, writing an entry is enough to have the log on, which
    // is why debugLogIsOn is asked only afterwards.
    logEvent("first entry");
    ASSERT_TRUE(debugLogIsOn());
    logEvent("second entry");
    // The log has not been stopped, so both entries must already have reached the file.
    const std::string text = readFile(path);
    EXPECT_FALSE(contains(text, "old content"));
    EXPECT_TRUE(contains(text, "Textrova Engine for Windows -- 32-bit BC\r\n"));
    EXPECT_TRUE(contains(text, "\r\nfirst entry\r\nsecond entry\r\n"));
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The mask keeps the permission bits alone; 0600 means that only the owner may read or write
    // the log.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(DebugLogChild, WithoutEnvironmentTheLogStaysOff)
{
    if (!childFolder())
        GTEST_SKIP() << "runs in a child process";
    logEvent("nothing");
    EXPECT_FALSE(debugLogIsOn());
    EXPECT_NE(access((std::string(childFolder()) + "/txengine.log").c_str(), F_OK), 0);
}

TEST(DebugLogChild, ThreadPrefixesOnceASecondThreadWrites)
{
    if (!childFolder())
        GTEST_SKIP() << "runs in a child process";
    const std::string path = std::string(childFolder()) + "/threads.log";
    ASSERT_EQ(debugLogOpen(path.c_str(), 0), 0);
    logEvent("alone");
    // Joining at once fixes the order of the entries, so the file can be compared as one run of
    // text.
    std::thread([] { logEvent("from the second"); }).join();
    logEvent("main again");
    debugLogStop();
    const std::string text = readFile(path);
    // The first entry has no prefix because only one thread had written by then. From the second
    // thread's entry on, the main thread is marked too, as [1].
    EXPECT_TRUE(contains(text, "\r\nalone\r\n[2] from the second\r\n[1] main again\r\n")) << text;
}

TEST(DebugLogChild, PerThreadFiles)
{
    if (!childFolder())
        GTEST_SKIP() << "runs in a child process";
    const std::string base = std::string(childFolder()) + "/trace";
    // %t in the name becomes the thread number, so the main thread writes trace1.txt and the
    // second thread trace2.txt.
    ASSERT_EQ(debugLogOpen((base + "%t.txt").c_str(), 0), 0);
    logEvent("one");
    std::thread([] { logEvent("two"); }).join();
    logEvent("three");
    const std::string first = readFile(base + "1.txt");
    const std::string second = readFile(base + "2.txt");
    EXPECT_TRUE(contains(first, "Textrova Engine"));
    EXPECT_TRUE(contains(first, "\r\none\r\n[1] three\r\n")) << first;
    EXPECT_FALSE(contains(second, "Textrova Engine"));
    // Full equality, not a search: the second thread's file holds its entry alone, with no header
    // and no line break in front.
    EXPECT_EQ(second, "[2] two\r\n");
}

TEST(DebugLogChild, TimePrefix)
{
    if (!childFolder())
        GTEST_SKIP() << "runs in a child process";
    const std::string path = std::string(childFolder()) + "/timed.log";
    ASSERT_EQ(debugLogOpen(path.c_str(), kLogTimePrefix | kLogOpenPerEntry), 0);
    logEvent("timed");
    const std::string text = readFile(path);
    // The prefix is 16 characters long: two blanks, ten for the time and four for the dashes with
    // their blanks. It stands at the very start of the file, so the header is stamped as well.
    EXPECT_EQ(text.compare(0, 16, "  0:00:00.00 -- "), 0) << text;
    EXPECT_TRUE(contains(text, "  0:00:00.") && contains(text, " -- timed\r\n")) << text;
}

TEST(DebugLog, ChildProcesses)
{
    if (childFolder())
        GTEST_SKIP();
    const std::string folder = makeFolder();
    ASSERT_FALSE(folder.empty());
    // This must run first: the folder is shared, and the next case leaves a txengine.log there,
    // which would break the check that no such file exists.
    EXPECT_TRUE(runChild("DebugLogChild.WithoutEnvironmentTheLogStaysOff", folder, nullptr));
    // The non-null last argument sets DBGTRV for this run; the other runs pass null and have it
    // removed.
    EXPECT_TRUE(runChild("DebugLogChild.EnvironmentSwitchesTheLogOn", folder, ""));
    EXPECT_TRUE(runChild("DebugLogChild.ThreadPrefixesOnceASecondThreadWrites", folder, nullptr));
    EXPECT_TRUE(runChild("DebugLogChild.PerThreadFiles", folder, nullptr));
    EXPECT_TRUE(runChild("DebugLogChild.TimePrefix", folder, nullptr));
    std::system(("rm -rf " + folder).c_str());
}

// ------------------------------------------------------ in this process

TEST(DebugLog, HeaderEntriesAndMessages)
{
    if (childFolder())
        GTEST_SKIP();
    const std::string folder = makeFolder();
    const std::string path = folder + "/engine.log";
    { std::ofstream(path) << "stale\n"; }
    ASSERT_EQ(debugLogOpen(path.c_str(), 0), 0);
    debugLog("Indexer::setup()", "...");
    debugLog("Indexer::setup()", "...", " Done");
    debugLog("alone", nullptr, nullptr);
    debugLogValue("count = ", 255);
    debugLogValue("minus = ", -1);
    messageHandler.show("$I shown");
    // 600 + 1 + 600 characters make one entry of 1201, which must arrive neither cut nor broken.
    std::string many(600, 'x');
    debugLog(many.c_str(), "-", many.c_str());
    debugLogStop();
    logEvent("after stop");

    const std::string text = readFile(path);
    EXPECT_FALSE(contains(text, "stale"));
    const std::string rule(79, '=');
    // 81 characters are the leading CR LF plus the rule of 79 equals signs.
    EXPECT_EQ(text.compare(0, 81, "\r\n" + rule), 0);
    EXPECT_TRUE(contains(text, "Build version: 5010 "));
    EXPECT_TRUE(contains(text, "\r\n\r\n Log started at: "));
    EXPECT_TRUE(contains(text, "logEvent = "));
    EXPECT_TRUE(contains(text, "\r\nIndexer::setup()...\r\nIndexer::setup()... Done\r\nalone\r\n"));
    // Values are logged in decimal and then in hexadecimal as 32 bits, so 255 gives ff and -1
    // gives ffffffff.
    EXPECT_TRUE(contains(text, "\r\ncount = 255 (ff)\r\nminus = -1 (ffffffff)\r\n"));
    EXPECT_TRUE(contains(text, "\r\nMessage: $I shown\r\n"));
    EXPECT_TRUE(contains(text, many + "-" + many));
    EXPECT_FALSE(contains(text, "after stop"));
    EXPECT_FALSE(contains(text, "\n\n")); // every line feed became CR LF
    std::system(("rm -rf " + folder).c_str());
}

TEST(DebugLog, AssertionIsLoggedBeforeTheQuestion)
{
    if (childFolder())
        GTEST_SKIP();
    const std::string folder = makeFolder();
    const std::string path = folder + "/assert.log";
    ASSERT_EQ(debugLogOpen(path.c_str(), kLogOpenPerEntry), 0);
    FakeHost host;
    // The answer "no" lets the failed assertion return; a "yes" from a host ends the process.
    host.answer(0);
    debugAssert(1, "objects/x.cpp", 1, "fine");
    EXPECT_TRUE(host.messages().empty());
    debugAssert(0, "objects/x.cpp", 77, "a == b");
    debugLogStop();
    ASSERT_EQ(host.messages().size(), 1u);
    const std::string question =
        "ERROR -- ASSERTION FAILED in objects/x.cpp line 77: \"a == b\".  Terminate?";
    EXPECT_EQ(host.last().text(), question);
    const std::string text = readFile(path);
    const std::size_t logged = text.find("\r\n" + question + "\r\n");
    // The same text appears twice in the file: first as an entry of its own, then as the question
    // with its answer. Writing the entry first keeps the failure on record even if the answer ends
    // the process.
    const std::size_t asked = text.find("Question: " + question + "\r\nAnswer:  No");
    ASSERT_NE(logged, std::string::npos) << text;
    ASSERT_NE(asked, std::string::npos) << text;
    EXPECT_LT(logged, asked);
    // rfind searches backwards from the entry. With no header before it the result is npos, the
    // largest value, and the comparison fails.
    EXPECT_LT(text.rfind("Textrova Engine", logged), logged); // a header precedes it
    std::system(("rm -rf " + folder).c_str());
}

TEST(DebugLog, CallbackGetsEveryEntryAndSymlinksAreNotFollowed)
{
    if (childFolder())
        GTEST_SKIP();
    const std::string folder = makeFolder();
    const std::string target = folder + "/target";
    const std::string link = folder + "/link.log";
    { std::ofstream(target) << "precious\n"; }
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    FakeHost host;
    // Opening reports success although the name is a link. What must hold is that the target keeps
    // its content while the host's log callback still gets the entry.
    ASSERT_EQ(debugLogOpen(link.c_str(), kLogKeepFile), 0);
    logEvent("through the link?");
    debugLogStop();
    EXPECT_EQ(readFile(target), "precious\n");
    ASSERT_FALSE(host.logLines().empty());
    EXPECT_EQ(host.logLines().back(), "through the link?");

    const std::string longName(300, 'n');
    EXPECT_EQ(debugLogOpen(longName.c_str(), 0), -1);
    EXPECT_FALSE(debugLogIsOn());
    // A name of blanks alone is no error, unlike the 300-character name above, but it leaves the
    // log off.
    EXPECT_EQ(debugLogOpen("  ", 0), 0);
    EXPECT_FALSE(debugLogIsOn());
    std::system(("rm -rf " + folder).c_str());
}

TEST(DebugLog, ReportErrorShowsAndLogs)
{
    if (childFolder())
        GTEST_SKIP();
    FakeHost host;
    reportError("ERROR something broke");
    ASSERT_EQ(host.messages().size(), 1u);
    EXPECT_EQ(host.last().kind, FakeHost::Kind::error);
    bool logged = false;
    for (const std::string &line : host.logLines())
        logged = logged || (contains(line, "Log started at") && contains(line, "\nERROR something broke\n"));
    EXPECT_TRUE(logged);
}
