// The desktop launcher of this system: "xdg-open" started directly, with the
// path as one argument that no command interpreter ever sees, and only while
// the path still names the file that was checked. A stand-in "xdg-open"
// early on PATH records the arguments it was given.
#include "filter/shelllauncher.h"

#include "filter/contentroot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>

namespace {

class SystemLauncher : public ::testing::Test {
protected:
    void SetUp() override
    {
        files_.write("bin/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$TFCFE_LAUNCH_RECORD.tmp\"\n"
                                     "mv \"$TFCFE_LAUNCH_RECORD.tmp\" \"$TFCFE_LAUNCH_RECORD\"\n",
                     0755);
        const char *path = std::getenv("PATH");
        savedPath_ = path != nullptr ? path : "";
        setenv("PATH", (files_.root() + "bin:" + savedPath_).c_str(), 1);
        record_ = files_.root() + "record.txt";
        setenv("TFCFE_LAUNCH_RECORD", record_.c_str(), 1);
    }
    void TearDown() override
    {
        setenv("PATH", savedPath_.c_str(), 1);
        unsetenv("TFCFE_LAUNCH_RECORD");
    }

    // The arguments the stand-in received; waits for it to finish.
    std::string recorded()
    {
        for (int i = 0; i < 1000; ++i) {
            std::ifstream file(record_);
            if (file) {
                std::stringstream text;
                text << file.rdbuf();
                std::remove(record_.c_str());
                return text.str();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return "(not started)";
    }

    // The identity of an existing file.
    static FileIdentity identityOf(const std::string &path)
    {
        struct stat info {};
        FileIdentity identity;
        if (stat(path.c_str(), &info) == 0) {
            identity.device = info.st_dev;
            identity.inode = info.st_ino;
        }
        return identity;
    }

    TempContentRoot files_;
    std::string savedPath_;
    std::string record_;
};

TEST_F(SystemLauncher, HandsThePathOverAsOneArgument)
{
    const std::string path = files_.root() + "a file; touch injected $(id) `id` | x.txt";
    files_.write("a file; touch injected $(id) `id` | x.txt", "text");
    ASSERT_TRUE(ShellLauncher::system().OpenFile(path, identityOf(path)));
    EXPECT_EQ(recorded(), "1\n" + path + "\n");
    std::ifstream injected(files_.root() + "injected");
    EXPECT_FALSE(injected.good());
}

// What was checked and what is started must be the same file: a path that
// now names another file, goes through a link, or is no absolute path (which
// could also be read as an option) is not started.
TEST_F(SystemLauncher, StartsOnlyTheCheckedFile)
{
    files_.write("docs/a.txt", "a");
    files_.write("docs/b.txt", "b");
    files_.write("docs/run.txt", "x", 0755);
    files_.writeOutside("secret.txt", "s");
    const std::string a = files_.root() + "docs/a.txt";
    const FileIdentity checked = identityOf(a);
    std::filesystem::rename(a, files_.root() + "docs/old.txt");
    std::filesystem::rename(files_.root() + "docs/b.txt", a);
    EXPECT_FALSE(ShellLauncher::system().OpenFile(a, checked));
    EXPECT_FALSE(ShellLauncher::system().OpenFile(files_.root() + "docs/../docs/old.txt", checked));
    std::filesystem::rename(files_.root() + "docs", files_.root() + "real");
    files_.link("docs", files_.root() + "real");
    EXPECT_FALSE(ShellLauncher::system().OpenFile(files_.root() + "docs/old.txt", checked));
    EXPECT_FALSE(ShellLauncher::system().OpenFile(files_.root() + "real/run.txt",
                                                  identityOf(files_.root() + "real/run.txt")));
    EXPECT_FALSE(ShellLauncher::system().OpenFile("-x.txt", checked));
    EXPECT_FALSE(ShellLauncher::system().OpenFile("", checked));
    std::ifstream record(record_);
    EXPECT_FALSE(record.good());

    ASSERT_TRUE(ShellLauncher::system().OpenFile(files_.root() + "real/old.txt", checked));
    EXPECT_EQ(recorded(), "1\n" + files_.root() + "real/old.txt\n");
}

TEST_F(SystemLauncher, MissingProgramIsReported)
{
    files_.write("a.txt", "a");
    setenv("PATH", (files_.root() + "nothing").c_str(), 1);
    EXPECT_FALSE(ShellLauncher::system().OpenFile(files_.root() + "a.txt", identityOf(files_.root() + "a.txt")));
}

}  // namespace
