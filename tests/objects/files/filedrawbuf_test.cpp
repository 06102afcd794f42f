/*
 * Checks a line buffer that writes to a file. Text is gathered from runs with different attributes
 * and goes out as one line ended by CR LF, or a whole line is drawn at a set width. Calls without
 * an open file must do no harm.
 */
#include "objects/files/filedrawbuf.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

std::string readFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string tempPath(const char *name) {
    const char *dir = std::getenv("TMPDIR");
    // The process id keeps test runs that go on at the same time out of each other's files.
    return std::string(dir != nullptr ? dir : "/tmp") + "/" + name + std::to_string(getpid());
}

TEST(FileDrawBuf, ThreeRunsGoOutBackToBackWithCrLf) {
    const std::string path = tempPath("filedrawbuf");
    {
        std::ofstream old(path);
        // Longer than what is written later, so a file that was not truncated would show
        // leftovers.
        old << "old contents that must go";
    }
    FileDrawBuf page;
    ASSERT_EQ(page.open(path.c_str()), 0);
    page.reset();
    page.useAttribute(2);
    page.addString("one ");
    page.useAttribute(3);
    page.addString("two ");
    page.useAttribute(4);
    page.addString("three");
    page.output();
    // With width 6, "ab" is padded with four blanks.
    page.setWidth(6);
    page.drawLine("ab");
    ASSERT_EQ(page.close(), 0);
    EXPECT_EQ(readFile(path), "one two three\r\nab    \r\n");
    std::remove(path.c_str());
}

TEST(FileDrawBuf, WithoutAFileNothingIsWritten) {
    FileDrawBuf page;
    EXPECT_FALSE(page.isOpen());
    page.drawLine("nowhere");
    EXPECT_EQ(page.close(), 0);
    EXPECT_EQ(page.open("/nonexistent-folder/x/y"), -1);
}

}  // namespace
