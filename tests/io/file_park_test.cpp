// File::park: a file read between two uses keeps its descriptor but holds
// nothing against other opens, deletes and renames; reopen takes it again
// only while its name still leads to that file, and otherwise acts as an
// open by name would.
#include "io/file.h"

#include "io/fileops.h"
#include "io/filelog.h"
#include "io/iotestdir.h"
#include "platform/win32error.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

void quiet(const char *) {}

class FileParkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setFileLogSink(quiet);
        setFileErrorSink(quiet);
    }
    IoTestDir dir_;
};

std::string readAll(File &file)
{
    char text[64] = {};
    if (file.seek(0) != 0)
        return "(no seek)";
    const int32_t n = file.read(text, file.length() < 63 ? file.length() : 63);
    return n < 0 ? "(no read)" : std::string(text, static_cast<size_t>(n));
}

TEST_F(FileParkTest, HoldsNothingWhileParkedAndReopensAsAnOpenByNameWould)
{
    struct Case {
        const char *name;
        // What happens to the file while it is parked; false when that
        // was refused (a parked file must refuse nothing).
        std::function<bool(const std::string &path)> meanwhile;
        int reopenResult;
        uint32_t error;          // of a failed reopen
        const char *content;     // read after a reopen that worked
    };
    const Case cases[] = {
        {"left alone", [](const std::string &) { return true; }, 0, 0, "first"},
        {"opened for writing by another and closed",
         [](const std::string &path) {
             File writer;
             return writer.open(path.c_str(), kModeReadWrite) == 0 && writer.write("FIRST", 5) == 5 &&
                    writer.close() == 0;
         },
         0, 0, "FIRST"},
        {"deleted",
         [](const std::string &path) { return deleteFile(path.c_str()) == 0; },
         -1, kWin32FileNotFound, nullptr},
        {"replaced by another file under its name",
         [this](const std::string &path) {
             const std::string other = dir_.write("other", "second");
             return renameFile(other.c_str(), path.c_str()) == 0;
         },
         0, 0, "second"},
        {"moved away, another file in its place",
         [this](const std::string &path) {
             const std::string other = dir_.write("other2", "third");
             return renameFile(path.c_str(), dir_.file("moved").c_str()) == 0 &&
                    renameFile(other.c_str(), path.c_str()) == 0;
         },
         0, 0, "third"},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir_.write("f" + std::to_string(n++), "first");
        File file;
        ASSERT_EQ(file.open(path.c_str(), kModeRead), 0);
        file.addRef();
        ASSERT_EQ(readAll(file), "first");
        const int32_t held = File::openHandleCount();
        ASSERT_EQ(file.park(), 0);
        EXPECT_EQ(file.park(), -1);
        EXPECT_TRUE(file.isSuspended());
        EXPECT_EQ(file.descriptor(), -1);
        EXPECT_EQ(File::openHandleCount(), held - 1);
        ASSERT_TRUE(c.meanwhile(path));
        EXPECT_EQ(file.reopen(), c.reopenResult);
        if (c.reopenResult == 0) {
            EXPECT_EQ(readAll(file), c.content);
            EXPECT_EQ(File::openHandleCount(), held);
        } else {
            EXPECT_EQ(file.getLastError(), c.error);
        }
        file.close();
    }
}

TEST_F(FileParkTest, AnOpenThatRefusesReadersKeepsTheParkedFileOutUntilItCloses)
{
    const std::string path = dir_.write("held", "data");
    File file;
    ASSERT_EQ(file.open(path.c_str(), kModeRead), 0);
    file.addRef();
    ASSERT_EQ(file.park(), 0);
    {
        // Read-write without sharing: it could not open beside a reader.
        File writer;
        ASSERT_EQ(writer.open(path.c_str(), kModeReadWrite), 0);
        EXPECT_EQ(file.reopen(), -1);
        EXPECT_EQ(file.getLastError(), kWin32SharingViolation);
        writer.close();
    }
    EXPECT_EQ(file.reopen(), 0);
    EXPECT_EQ(readAll(file), "data");
    // Held again, it keeps a writer out as any open reader does.
    File writer;
    EXPECT_EQ(writer.open(path.c_str(), kModeReadWrite), -1);
    EXPECT_EQ(writer.getLastError(), kWin32SharingViolation);
    file.close();
}

}  // namespace
