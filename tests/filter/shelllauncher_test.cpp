// The desktop launcher of this system: "xdg-open" started directly, with the
// path as one argument that no command interpreter ever sees. A stand-in
// "xdg-open" early on PATH records the arguments it was given.
#include "filter/shelllauncher.h"

#include "filter/contentroot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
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

    TempContentRoot files_;
    std::string savedPath_;
    std::string record_;
};

TEST_F(SystemLauncher, HandsThePathOverAsOneArgument)
{
    const std::string path = files_.root() + "a file; touch injected $(id) `id` | x.txt";
    ASSERT_TRUE(ShellLauncher::system().OpenFile(path));
    EXPECT_EQ(recorded(), "1\n" + path + "\n");
    std::ifstream injected(files_.root() + "injected");
    EXPECT_FALSE(injected.good());
}

TEST_F(SystemLauncher, LeadingDashIsNoOption)
{
    ASSERT_TRUE(ShellLauncher::system().OpenFile("-x.txt"));
    EXPECT_EQ(recorded(), "1\n./-x.txt\n");
    EXPECT_FALSE(ShellLauncher::system().OpenFile(""));
}

TEST_F(SystemLauncher, MissingProgramIsReported)
{
    setenv("PATH", (files_.root() + "nothing").c_str(), 1);
    EXPECT_FALSE(ShellLauncher::system().OpenFile(files_.root() + "a.txt"));
}

}  // namespace
