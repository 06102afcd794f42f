/*
 * Checks that a scratch folder is made under the current TMPDIR, takes binary content unchanged
 * and vanishes with its subfolders, and that an empty TMPDIR falls back to /tmp.
 */
#include "io/iotestdir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace {

bool exists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Puts TMPDIR back as it was.
class TmpdirScope {
public:
    explicit TmpdirScope(const std::string &value)
    {
        const char *old = std::getenv("TMPDIR");
        had_ = old != nullptr;
        if (had_)
            old_ = old;
        // The old value has to be copied before this call, which may invalidate the text getenv
        // pointed to.
        setenv("TMPDIR", value.c_str(), 1);
    }
    ~TmpdirScope()
    {
        // A variable that was unset is removed again, not left behind as an empty one.
        if (had_)
            setenv("TMPDIR", old_.c_str(), 1);
        else
            unsetenv("TMPDIR");
    }
    TmpdirScope(const TmpdirScope &) = delete;
    TmpdirScope &operator=(const TmpdirScope &) = delete;

private:
    bool had_;
    std::string old_;
};

// The scratch folder lies where the test run's TMPDIR says, even one whose
// name a shell would read otherwise, and goes with all it holds.
TEST(IoTestDir, LiesUnderTmpdirAndGoesWhole)
{
    IoTestDir outer;
    ASSERT_TRUE(outer.ok());
    const std::string base = outer.file("it's $(here) * ok");
    ASSERT_EQ(mkdir(base.c_str(), 0700), 0);
    // Kept outside the block so that the path is still known once dir's destructor has run.
    std::string made;
    {
        TmpdirScope tmpdir(base);
        IoTestDir dir;
        ASSERT_TRUE(dir.ok());
        made = dir.path();
        EXPECT_EQ(made.rfind(base + "/", 0), 0u) << made;
        // The explicit length 5 keeps the zero byte, which a plain C string would end at.
        const std::string bytes("x\0y\r\n", 5);
        EXPECT_EQ(dir.write("a.txt", bytes), made + "/a.txt");
        EXPECT_EQ(dir.read("a.txt"), bytes);
        ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0700), 0);
        dir.write("sub/b.txt", "b");
        EXPECT_TRUE(exists(dir.file("sub/b.txt")));
    }
    EXPECT_FALSE(exists(made));
    EXPECT_TRUE(exists(base));
}

TEST(IoTestDir, EmptyTmpdirMeansTmp)
{
    TmpdirScope tmpdir("");
    IoTestDir dir;
    ASSERT_TRUE(dir.ok());
    EXPECT_EQ(dir.path().rfind("/tmp/", 0), 0u);
}

} // namespace
