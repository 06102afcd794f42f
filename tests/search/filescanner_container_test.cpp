// Container files in the unindexed scan: every member is searched as a
// document of its own under its container path, through the member walk
// (a test walker here, and the engine's own walk over a tar archive read
// by the test container viewer), a damaged member is skipped, and a file
// filter sees the container's name.
#include "search/filescanner.h"

#include "filescannertest.h"
#include "import/importfileexception.h"
#include "import/ustartestviewer.h"
#include "index/memberwalk.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using filescannertest::ScanTest;
using Found = std::map<std::string, int32_t>;

std::vector<std::string> *members = nullptr;

// Hands each file of `members` over as a member; a member it cannot open
// gets no ImportFile.
void testWalk(ImportFile &, const char *path, ContainerIterator::Callback callback, void *context, bool,
              AbortCheck &abort)
{
    int32_t index = 0;
    for (const std::string &file : *members) {
        trvContainerItemInfo info;
        const std::string name = std::filesystem::path(file).filename().string();
        std::snprintf(info.fileInfo.filename, sizeof info.fileInfo.filename, "%s>%d|%s", path, index, name.c_str());
        std::snprintf(info.itemName, sizeof info.itemName, "%s", name.c_str());
        std::error_code missing;
        const auto size = std::filesystem::file_size(file, missing);
        info.fileInfo.size = missing ? 0u : static_cast<uint32_t>(size);
        info.itemNumber = static_cast<uint32_t>(index++);
        ImportFile member;
        bool opened = false;
        try {
            opened = member.openFile(file.c_str()) == 0;
        } catch (const ImportFileException &) {
        }
        callback(context, opened ? &member : nullptr, info);
        member.close();
        if (abort.forceCheck() != 0)
            return;
    }
}

class FileScannerContainerTest : public ScanTest {
protected:
    void SetUp() override
    {
        ScanTest::SetUp();
        static const bool registered = [] {
            ustartest::registerUstarTestViewer();
            return true;
        }();
        (void)registered;
        const std::string folder = dir.file("members");
        std::filesystem::create_directories(folder);
        dir.write("members/m1.txt", "apple pie\n");
        dir.write("members/m2.txt", "pear tart\n");
        dir.write("members/m3.txt", "apple apple crumble\n");
        const std::string tar = "tar -cf '" + docs + "/c.tar' -C '" + folder + "' m1.txt m2.txt m3.txt";
        ASSERT_EQ(std::system(tar.c_str()), 0);
        write("plain.txt", "apple\n");
    }
    void TearDown() override
    {
        setMemberWalk(saved);
        members = nullptr;
        ScanTest::TearDown();
    }
    MemberWalk saved = nullptr;
};

TEST_F(FileScannerContainerTest, EveryMemberIsADocumentOfItsOwn)
{
    const Found expected{{"plain.txt", 1}, {"m1.txt", 1}, {"m3.txt", 2}};
    // The engine's own walk over the archive.
    Found got;
    for (const auto &[name, hits] : scan("apple").found)
        got[name.substr(name.find('|') + 1)] = hits;
    EXPECT_EQ(got, expected);
    bool pathNamed = false;
    for (const filescannertest::Note &n : outcome.notes)
        pathNamed = pathNamed || (n.code == searchDocFound && n.text.find("c.tar>") != std::string::npos);
    EXPECT_TRUE(pathNamed);
    // A filter on the container's name holds for its members.
    got.clear();
    for (const auto &[name, hits] : scan("apple and xfilter(name \"*.tar\")").found)
        got[name.substr(name.find('|') + 1)] = hits;
    EXPECT_EQ(got, (Found{{"m1.txt", 1}, {"m3.txt", 2}}));
}

TEST_F(FileScannerContainerTest, ADamagedOrMissingMemberIsPassedOver)
{
    std::ifstream in(filescannertest::kDataDir + "/import/word97-properties.doc", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 0x34u);
    bytes[0x33] = '\x40';
    bytes[0x30] = bytes[0x31] = bytes[0x32] = '\x00';
    std::vector<std::string> files{dir.write("members/damaged.doc", bytes), dir.file("members/m1.txt"),
                                   dir.file("members/gone.txt"), dir.file("members/m3.txt")};
    members = &files;
    saved = setMemberWalk(&testWalk);
    Found got;
    for (const auto &[name, hits] : scan("apple").found)
        got[name.substr(name.find('|') + 1)] = hits;
    EXPECT_EQ(got, (Found{{"plain.txt", 1}, {"m1.txt", 1}, {"m3.txt", 2}}));
}

}  // namespace
