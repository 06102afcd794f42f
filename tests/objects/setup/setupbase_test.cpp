/*
 * Checks how a SetupBase settles its home and work folders, its debug switches and the object it
 * owns. Folders and switches belong to the whole process, so the folder and debug cases each build
 * theirs in a forked child and get the results back as text through a pipe. The last test works in
 * the test process itself and therefore clears the folders at its end. For the work folder, the
 * /dir switch comes before the private folder, then TRVDIR, then the home folder.
 */
#include "objects/setup/setupbase.h"

#include "io/iotestdir.h"
#include "objects/setup/commandline.h"
#include "objects/memory/safenew.h"
#include "objects/setup/workfilename.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Environment {
    const char *dbgtrv;   // null: unset
    const char *trvdir;   // null: unset
};

// Texts stay empty, and both flags false, from the point where the child's report ends early.
struct Outcome {
    std::string home;
    std::string work;
    std::string published;    // workFolder() of the file-name table
    std::string errorLog;
    bool debug = false;
    bool heap = false;
};

// Builds a SetupBase in a child process with the given environment, so
// that the process-wide folders and switches of one case never reach
// another.
Outcome runSetup(const Environment &env, const char *commandLine, const SetupParams &given,
                 const std::string &tmp)
{
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        ::setenv("TMPDIR", tmp.c_str(), 1);
        if (env.dbgtrv != nullptr) ::setenv("DBGTRV", env.dbgtrv, 1); else ::unsetenv("DBGTRV");
        if (env.trvdir != nullptr) ::setenv("TRVDIR", env.trvdir, 1); else ::unsetenv("TRVDIR");
        CommandLine line(commandLine);
        SetupParams params = given;
        if (commandLine != nullptr)
            params.commandLine = &line;
        std::string report;
        {
            // The inner block destroys setup before _exit, which runs no destructors. The report
            // is four lines and then two digits, for example /h, /p, /p, /p/TEXTROVA.ERR and 00.
            SetupBase setup(params);
            report = std::string(setup.homeFolder()) + '\n' + setup.workFolder() + '\n' + workFolder() + '\n' +
                     SafeNew::errorLogPath() + '\n' + (setupDebugFlag() ? "1" : "0") +
                     (setupHeapDiagnosticsFlag() ? "1" : "0") + '\n';
        }
        // The count decides the exit status: 0 only for a full write. _exit also keeps the child
        // from running the exit handlers it inherited from the test program.
        const ssize_t written = ::write(fds[1], report.data(), report.size());
        ::_exit(written == static_cast<ssize_t>(report.size()) ? 0 : 1);
    }
    ::close(fds[1]);
    std::string all;
    char buffer[512];
    ssize_t n;
    // Ends when no write end is open any more, which is why the parent closed its own first.
    // Reading before waitpid also lets the child finish if the pipe is full.
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0)
        all.append(buffer, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    Outcome out;
    std::string *fields[] = {&out.home, &out.work, &out.published, &out.errorLog};
    size_t at = 0;
    for (std::string *field : fields) {
        const size_t end = all.find('\n', at);
        if (end == std::string::npos)
            return out;
        *field = all.substr(at, end - at);
        at = end + 1;
    }
    // Here at stands just past the fourth newline: the first digit is debug, the second heap.
    out.debug = all.size() > at && all[at] == '1';
    out.heap = all.size() > at + 1 && all[at + 1] == '1';
    return out;
}

std::string programFolder()
{
    char buffer[PATH_MAX];
    // readlink adds no terminator, so the length it returns is used to build the string.
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return std::string();
    std::string path(buffer, static_cast<size_t>(n));
    return path.substr(0, path.rfind('/'));
}

TEST(SetupBase, ChoosesTheFoldersInOrder)
{
    IoTestDir dir;
    const std::string tmp = dir.path();
    const Environment none{nullptr, nullptr};
    const Environment trvdir{nullptr, "/from/trvdir"};

    struct Case {
        const char *label;
        Environment env;
        const char *commandLine;
        SetupParams params;
        std::string home;
        std::string work;
    };
    // In a record here the second member is the module path, the third the home folder and the
    // fourth the private folder. Quotes keep the blank in '/c d/w' part of the value, and /dir
    // with no value changes nothing.
    const Case cases[] = {
        {"record folders", none, nullptr, {nullptr, nullptr, "/h", "/p"}, "/h", "/p"},
        {"record folders win over TRVDIR", trvdir, nullptr, {nullptr, nullptr, "/h", "/p"}, "/h", "/p"},
        {"dir switch overrides the private folder", trvdir, "/DBG /dir '/c d/w'", {nullptr, nullptr, "/h", "/p"},
         "/h", "/c d/w"},
        {"dir switch without a value", none, "/dir", {nullptr, nullptr, "/h", "/p"}, "/h", "/p"},
        {"TRVDIR when no private folder", trvdir, "/x", {nullptr, nullptr, "/h", nullptr}, "/h", "/from/trvdir"},
        {"home when nothing else", none, nullptr, {nullptr, nullptr, "/h", nullptr}, "/h", "/h"},
        {"module path gives the home", none, nullptr, {nullptr, "/opt/trv/lib/libtrvdll.so", nullptr, nullptr},
         "/opt/trv/lib", "/opt/trv/lib"},
        {"the library's own folder", none, nullptr, {nullptr, nullptr, nullptr, nullptr}, programFolder(),
         programFolder()},
        {"relative folders become full paths", none, nullptr, {nullptr, nullptr, "/h", "rel/w"}, "/h",
         "*rel/w"},  // '*': below the current folder
    };
    char cwd[PATH_MAX];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const Outcome out = runSetup(c.env, c.commandLine, c.params, tmp);
        EXPECT_EQ(out.home, c.home);
        // "*rel/w" becomes the current folder, a slash and rel/w; the child inherits that folder
        // through the fork.
        const std::string work = c.work[0] == '*' ? std::string(cwd) + "/" + c.work.substr(1) : c.work;
        EXPECT_EQ(out.work, work);
        EXPECT_EQ(out.published, work);
        EXPECT_EQ(out.errorLog, work + "/TEXTROVA.ERR");
    }
}

TEST(SetupBase, DebugSwitch)
{
    IoTestDir dir;
    const SetupParams params{nullptr, nullptr, "/h", "/p"};
    // Of the DBGTRV values tried, those starting with N or n leave debugging off. The /dbg switch,
    // in either letter case, wins over DBGTRV=No, but '/dbg' quoted after /dir is that switch's
    // value.
    struct Case {
        const char *dbgtrv;
        const char *commandLine;
        bool on;
    } cases[] = {
        {nullptr, nullptr, false}, {"1", nullptr, true},   {"yes", nullptr, true},
        {"No", nullptr, false},    {"n", nullptr, false},  {nullptr, "/dbg", true},
        {"No", "/DBG", true},      {nullptr, "/dir '/dbg'", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.dbgtrv ? c.dbgtrv : "(unset)") + " / " + (c.commandLine ? c.commandLine : ""));
        const Outcome out = runSetup({c.dbgtrv, nullptr}, c.commandLine, params, dir.path());
        EXPECT_EQ(out.debug, c.on);
        EXPECT_EQ(out.heap, c.on);
    }
}

TEST(SetupBase, PathsAndOwnedObject)
{
    IoTestDir dir;
    const std::string work = dir.path();
    const SetupParams params{nullptr, nullptr, "/h", work.c_str()};
    // Static because a local struct cannot use an ordinary local variable of its function.
    static int deleted = 0;
    struct Counted : SetupBase::Owned {
        ~Counted() override { ++deleted; }
    };
    {
        SetupBase setup(params);
        EXPECT_TRUE(setup.isInitialised());
        EXPECT_EQ(setup.errorCode(), 0);
        char buffer[SetupBase::kPathSize];
        setup.getHelpFile(buffer);
        EXPECT_STREQ(buffer, "/h/TRVWIN.HLP");
        // The static path functions use the process-wide folders, which setup has set from params.
        SetupBase::makeWorkPath(buffer, kFileSearchResults, 2);
        EXPECT_EQ(std::string(buffer), work + "/SRCH2.SRS");
        SetupBase::makeWorkPath(buffer, "x.dat");
        EXPECT_EQ(std::string(buffer), work + "/x.dat");
        SetupBase::makeHomePath(buffer, kFileFileTypes);
        EXPECT_STREQ(buffer, "/h/FILETYPE.DAT");
        SetupBase::makeHomePath(buffer, "y.dat");
        EXPECT_STREQ(buffer, "/h/y.dat");
        setup.setOwned(new Counted);
        setup.setOwned(new Counted);
        // The second setOwned deletes the first object; leaving the block deletes the other.
        EXPECT_EQ(deleted, 1);
    }
    EXPECT_EQ(deleted, 2);
    setFolders(nullptr, nullptr);
}

}  // namespace
