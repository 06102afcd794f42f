/*
 * Checks the system services against what the machine itself says: file comparison against diff,
 * free space against df, and version and memory text against uname and sysinfo. Tests with files
 * run in a fresh temporary folder, made by the fixture and removed afterwards. Built-in commands
 * return a null pointer on success and a message on failure; compareFiles returns 0 even when its
 * report says an input could not be opened. PATH and the host window belong to the whole process,
 * so the tests that change them put them back.
 */
#include "objects/setup/sysservices.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <sys/time.h>
#include <sys/utsname.h>
#include <unistd.h>
#include <vector>

#include "io/fileops.h"
#include "objects/memory/safenewhooks.h"
#include "objects/strings/xstring.h"
#include "platform/hostwindow.h"
#include "platform/sessionexit.h"

namespace {

// Long real texts found on Debian-like systems; where the folder is absent, the test that uses it
// is skipped.
const char *kLicenses = "/usr/share/common-licenses";

class Folder : public ::testing::Test {
protected:
    void SetUp() override {
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr ? tmp : "/tmp") + "/trvsys.XXXXXX";
        // mkdtemp writes the final name over the XXXXXX, so it needs a writable buffer with its
        // own terminator.
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        ASSERT_NE(mkdtemp(buffer.data()), nullptr);
        dir_ = buffer.data();
    }
    void TearDown() override {
        const std::string command = "rm -rf '" + dir_ + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    std::string path(const std::string &name) const { return dir_ + "/" + name; }
    static void write(const std::string &file, const std::string &text) {
        std::ofstream out(file, std::ios::binary);
        out << text;
    }
    static std::string read(const std::string &file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Newlines are dropped here and put back by writeLines, which also ends a last line that had
    // none. A CR would stay in the line.
    static std::vector<std::string> lines(const std::string &file) {
        std::ifstream in(file, std::ios::binary);
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }
    static void writeLines(const std::string &file, const std::vector<std::string> &text) {
        std::ofstream out(file, std::ios::binary);
        for (const std::string &line : text) out << line << "\n";
    }
    std::string dir_;
};

// The first line at which diff sees the files part, 0 when it sees none.
int32_t diffFirstLine(const std::string &a, const std::string &b) {
    // -Z makes diff ignore blanks at line ends, as compareFiles does.
    const std::string command = "diff -Z '" + a + "' '" + b + "'";
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return -1;
    char header[256] = {0};
    const bool any = std::fgets(header, sizeof header, pipe) != nullptr;
    pclose(pipe);
    if (!any) return 0;
    char *kind = header;
    // Takes the number before the change letter, and the loop skips the end of a range: "5,7d4"
    // gives 5 and d.
    const long first = std::strtol(header, &kind, 10);
    while (*kind == ',' || (*kind >= '0' && *kind <= '9')) ++kind;
    return static_cast<int32_t>(*kind == 'a' ? first + 1 : first);
}

// The line number our report gives, 0 for identical files.
int32_t reportedLine(const std::string &report, const std::string &name) {
    std::istringstream in(report);
    std::string line;
    std::getline(in, line);
    if (line == "Files are identical") return 0;
    EXPECT_EQ(line, "Files differ");
    std::getline(in, line);
    // rfind from position 0 can match only at the start. The line reads name#number: text, so the
    // number starts one character after the name, and strtol stops at the colon.
    EXPECT_EQ(line.rfind(name + "#", 0), 0u) << line;
    return static_cast<int32_t>(std::strtol(line.c_str() + name.size() + 1, nullptr, 10));
}

TEST_F(Folder, CompareFindsTheSameFirstDifferenceAsDiff) {
    struct stat st;
    if (stat(kLicenses, &st) != 0) GTEST_SKIP() << "no license texts on this machine";
    const std::string l = kLicenses;
    std::vector<std::pair<std::string, std::string>> pairs = {
        {l + "/GPL-2", l + "/LGPL-2"},      {l + "/LGPL-2", l + "/LGPL-2.1"},
        {l + "/GFDL-1.2", l + "/GFDL-1.3"}, {l + "/GPL-3", l + "/GPL-3"},
        {l + "/Apache-2.0", l + "/MPL-2.0"},
    };
    // Edited copies of a real text: one line changed, one taken out, one
    // added, and the text cut short.
    const std::vector<std::string> original = lines(l + "/GPL-3");
    // An empty text would make the remainder below divide by zero.
    ASSERT_GT(original.size(), 100u);
    std::mt19937 random(4);
    for (int k = 0; k < 12; ++k) {
        std::vector<std::string> edited = original;
        const size_t at = random() % edited.size();
        const std::string name = path("edit" + std::to_string(k));
        if (k % 4 == 0) edited[at] += " changed";
        if (k % 4 == 1) edited.erase(edited.begin() + static_cast<long>(at));
        if (k % 4 == 2) edited.insert(edited.begin() + static_cast<long>(at), "added line");
        if (k % 4 == 3) edited.resize(at);
        writeLines(name, edited);
        pairs.emplace_back(l + "/GPL-3", name);
        // The pair is also compared the other way round, where a removed line becomes an added
        // one.
        pairs.emplace_back(name, l + "/GPL-3");
    }
    for (const auto &pair : pairs) {
        const std::string report = path("report.txt");
        ASSERT_EQ(compareFiles(pair.first.c_str(), pair.second.c_str(), report.c_str(), false), 0);
        const std::string text = read(report);
        EXPECT_EQ(reportedLine(text, pair.first), diffFirstLine(pair.first, pair.second))
            << pair.first << " / " << pair.second << "\n"
            << text;
    }
}

TEST_F(Folder, ThirdLineDifferenceIsReportedForBothFiles) {
    write(path("a"), "one\ntwo\nthree\nfour\n");
    write(path("b"), "one\r\ntwo  \nTHREE\nfour\n");   // CR and trailing blanks do not count
    ASSERT_EQ(compareFiles(path("a").c_str(), path("b").c_str(), path("r").c_str(), false), 0);
    EXPECT_EQ(read(path("r")), "Files differ\n" + path("a") + "#3: three\n" + path("b") + "#3: THREE\n");
    ASSERT_EQ(compareFiles(path("a").c_str(), path("a").c_str(), path("r").c_str(), true), 0);
    // The last 20 characters are the line "Files are identical" and its newline; what comes before
    // them is left open.
    EXPECT_EQ(read(path("r")).substr(read(path("r")).size() - 20), "Files are identical\n");
}

TEST_F(Folder, CompareReportsFilesItCannotOpen) {
    write(path("a"), "x\n");
    ASSERT_EQ(compareFiles(path("a").c_str(), path("missing").c_str(), path("r").c_str(), false), 0);
    EXPECT_EQ(read(path("r")), "Unable to open " + path("missing") + "\n");
    // Here the report itself cannot be created, because its folder is missing, and that gives -1.
    EXPECT_EQ(compareFiles(path("a").c_str(), path("a").c_str(), path("no/such/r").c_str(), false), -1);
}

TEST_F(Folder, CommandsOfTheBuiltInSet) {
    write(path("a"), "alpha\nbeta\ngamma\n");
    write(path("b"), "alpha\nbeta\ndelta\n");
    const std::string comp = "comp " + path("a") + " " + path("b") + " > " + path("cmp");
    EXPECT_EQ(executeCommand(comp.c_str()), nullptr);
    EXPECT_EQ(read(path("cmp")).rfind("Files differ\n", 0), 0u);
    EXPECT_NE(read(path("cmp")).find("#3: delta"), std::string::npos);

    // Leading blanks and the letter case of the command do not matter; > starts the file and >>
    // adds to it.
    const std::string echo1 = "  ECHO first line > " + path("log");
    const std::string echo2 = "echo second>>" + path("log");
    EXPECT_EQ(executeCommand(echo1.c_str()), nullptr);
    EXPECT_EQ(executeCommand(echo2.c_str()), nullptr);
    // The blank before > belongs to the echoed text, while "second" has none because >> follows it
    // directly.
    EXPECT_EQ(read(path("log")), "first line \nsecond\n");
    // With no redirection, echo has nowhere to write and fails.
    EXPECT_STREQ(executeCommand("echo nowhere"), "Unable to write file");

    const std::string copy = "copy " + path("a") + " " + path("c");
    EXPECT_EQ(executeCommand(copy.c_str()), nullptr);
    EXPECT_EQ(read(path("c")), read(path("a")));
    const std::string badCopy = "copy " + path("missing") + " " + path("d");
    EXPECT_STREQ(executeCommand(badCopy.c_str()), "Unable to access file");

    const struct timeval old[2] = {{946684800, 0}, {946684800, 0}};   // 2000-01-01
    // Moves the file's time far into the past, so that touch can be seen to bring it forward.
    ASSERT_EQ(utimes(path("c").c_str(), old), 0);
    const std::string touch = "touch " + path("c");
    EXPECT_EQ(executeCommand(touch.c_str()), nullptr);
    struct stat after;
    ASSERT_EQ(stat(path("c").c_str(), &after), 0);
    EXPECT_GT(after.st_mtime, 946684800 + 3600);
    // touch does not create a file: a missing one is an error.
    const std::string touchMissing = "touch " + path("missing");
    EXPECT_STREQ(executeCommand(touchMissing.c_str()), "Unable to access file");

    const std::string del = "del " + path("c");
    EXPECT_EQ(executeCommand(del.c_str()), nullptr);
    EXPECT_NE(access(path("c").c_str(), F_OK), 0);
    EXPECT_EQ(executeCommand(del.c_str()), nullptr);   // reported as success anyway

    EXPECT_STREQ(executeCommand("format c:"), "Unknown command");
    EXPECT_STREQ(executeCommand(""), "Unknown command");
    EXPECT_STREQ(executeCommand(nullptr), "Unknown command");
}

TEST_F(Folder, RunCommandRunsTheSameSetAndNoShell) {
    write(path("a"), "alpha\n");
    const std::string copy = "copy " + path("a") + " " + path("c");
    EXPECT_EQ(runCommand(copy.c_str()), nullptr);
    EXPECT_EQ(read(path("c")), "alpha\n");
    // What a shell would take for a second command is only echoed text.
    const std::string echo = "echo one; touch " + path("x") + " $(touch " + path("y") + ") > " + path("log");
    EXPECT_EQ(runCommand(echo.c_str()), nullptr);
    EXPECT_EQ(read(path("log")), "one; touch " + path("x") + " $(touch " + path("y") + ") \n");
    // Had a shell run the line, x and y would exist now.
    EXPECT_NE(access(path("x").c_str(), F_OK), 0);
    EXPECT_NE(access(path("y").c_str(), F_OK), 0);
    EXPECT_STREQ(runCommand("ls /"), "Unknown command");
    EXPECT_STREQ(runCommand(nullptr), "Unknown command");
}

TEST(BuiltInCommands, SetUpperCasesTheWholeWord) {
    const char *oldPath = std::getenv("PATH");
    // Copied because the pointer from getenv may not survive a change to the environment.
    // Restoring the value matters to the other tests, which find diff and df through PATH.
    const std::string saved = oldPath != nullptr ? oldPath : "";
    EXPECT_EQ(executeCommand("set path=x"), nullptr);
    EXPECT_STREQ(std::getenv("PATH"), "X");
    setenv("PATH", saved.c_str(), 1);
    // The value ends at the first blank, so "a;b c" becomes A;B, and the name is put in capitals
    // too.
    EXPECT_EQ(executeCommand("SET trv_sys_test=a;b c"), nullptr);
    EXPECT_STREQ(std::getenv("TRV_SYS_TEST"), "A;B");
    EXPECT_EQ(executeCommand("set trv_sys_test="), nullptr);
    EXPECT_EQ(std::getenv("TRV_SYS_TEST"), nullptr);
    EXPECT_STREQ(executeCommand("set novalue"), "Invalid argument");
}

TEST(BuiltInCommands, ExitWindowsIsOnlyRecorded) {
    const int32_t before = logOffRequestCount();
    EXPECT_EQ(executeCommand("exitwindows"), nullptr);
    EXPECT_EQ(logOffRequestCount(), before + 1);
}

TEST(SystemInfo, VersionAndMemoryLines) {
    struct utsname names;
    ASSERT_EQ(uname(&names), 0);
    XString version;
    windowsVersionText(version);
    EXPECT_EQ(std::string(version.c_str()).rfind(std::string(names.sysname) + " version ", 0), 0u);
    int major = 0, minor = 0;
    // A release that starts with 7.3 gives 7 and 3, so the text must hold "7.3 (Build ".
    std::sscanf(names.release, "%d.%d", &major, &minor);
    EXPECT_NE(version.find((std::to_string(major) + "." + std::to_string(minor) + " (Build ").c_str()), -1);

    XString info(4096);
    systemInfoText(info);
    const std::string text = info.c_str();
    EXPECT_EQ(text.rfind(version.c_str(), 0), 0u);
    for (const char *label : {"Win32 Memory Information\n", "    Memory Load: ", "    Total Physical Memory: ",
                              "    Available Physical Memory: ", "    Page File Size: ",
                              "    Available Page File Space: ", "    Total Virtual Address Space: ",
                              "    Available Virtual Address Space: "})
        EXPECT_NE(text.find(label), std::string::npos) << label;
    struct sysinfo sys;
    ASSERT_EQ(sysinfo(&sys), 0);
    // Widened before the multiplication, which could overflow where unsigned long has 32 bits.
    std::string total = std::to_string(static_cast<unsigned long long>(sys.totalram) * sys.mem_unit);
    // Inserts commas from the right: 8589934592 takes them at 7, 4 and 1 and becomes
    // 8,589,934,592. The condition i > 0 prevents a leading comma, as with 123456.
    for (int i = static_cast<int>(total.size()) - 3; i > 0; i -= 3) total.insert(static_cast<size_t>(i), ",");
    EXPECT_NE(text.find("    Total Physical Memory: " + total + "\n"), std::string::npos) << text;

    char small[40];
    systemInfoTextInto(small, sizeof small);
    // The buffer of 40 holds 39 characters and the terminator.
    EXPECT_EQ(std::string(small), text.substr(0, 39));

    installSystemInfoHook();
    char hooked[4096];
    hookSystemInfoText(hooked, sizeof hooked);
    EXPECT_EQ(std::string(hooked).rfind(version.c_str(), 0), 0u);
}

TEST(SystemInfo, FreeDiskSpaceAgreesWithDf) {
    const char *tmp = std::getenv("TMPDIR");
    const std::string dir = tmp != nullptr ? tmp : "/tmp";
    // tail drops the heading that df prints above the figure.
    const std::string command = "df -k --output=avail '" + dir + "' | tail -1";
    FILE *pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    long long dfKilobytes = -1;
    ASSERT_EQ(std::fscanf(pipe, "%lld", &dfKilobytes), 1);
    pclose(pipe);
    const int32_t kilobytes = freeDiskSpaceK(dir.c_str());
    // The service returns 32 bits, so for more than 2147483647 K it is expected to stop at that
    // number.
    const long long expected = dfKilobytes > INT32_MAX ? INT32_MAX : dfKilobytes;
    // Other programs write while the test runs: allow 256 MB of drift.
    EXPECT_NEAR(static_cast<double>(kilobytes), static_cast<double>(expected), 256.0 * 1024);
    const int32_t bytes = freeDiskSpace(dir.c_str());
    // The byte count stops at 2000000000. The limit of 2000000 K leaves the other branch at most
    // 2048000000, which still fits into 32 bits.
    if (kilobytes > 2000000) {
        EXPECT_EQ(bytes, 2000000000);
    } else {
        EXPECT_EQ(bytes, kilobytes * 1024);
    }
}

TEST(SystemServices, SleepWaitsAtLeastThatLong) {
    const auto start = std::chrono::steady_clock::now();
    sleepMs(30);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
    // Zero and negative times only have to return.
    sleepMs(-5);
    sleepMs(0);
}

TEST(SystemServices, VolumesAndDrives) {
    EXPECT_FALSE(driveExists('C'));
    // Starts filled, so the check shows that the label was emptied.
    XString label("old");
    getVolumeLabel(label, "/");
    EXPECT_TRUE(label.isEmpty());
    EXPECT_EQ(getVolumeSerial("/"), getVolumeSerial("/."));
    EXPECT_EQ(getVolumeSerial("/no/such/path/at/all"), 0u);
    debugOutput("not shown without a debugger", nullptr);
}

TEST(SystemServices, HostWindowCommandsNeedAWindow) {
    const int32_t before = hostWindowRequestCount();
    maximizeHostWindow();
    EXPECT_EQ(hostWindowRequestCount(), before);
    int window = 0;
    // The address of an int is enough here. It is a local variable, so the window must be set back
    // to null before the function ends.
    setHostWindow(&window);
    minimizeHostWindow();
    EXPECT_EQ(lastHostWindowShow(), HostWindowShow::kMinimize);
    hideHostWindow();
    EXPECT_EQ(lastHostWindowShow(), HostWindowShow::kHide);
    showHostWindow();
    EXPECT_EQ(lastHostWindowShow(), HostWindowShow::kNormal);
    maximizeHostWindow();
    EXPECT_EQ(lastHostWindowShow(), HostWindowShow::kMaximize);
    // Four commands came after the window was set, and each counts once; the earlier maximize
    // without a window adds nothing.
    EXPECT_EQ(hostWindowRequestCount(), before + 4);
    setHostWindow(nullptr);
}

}  // namespace
