// The container reader, the extracted member sources and the extractor's
// temporary files, over archives GNU tar built, with tar's listing as the
// oracle.
#include "import/containerreader.h"
#include "import/extractedfile.h"
#include "import/extractor.h"

#include "containertesthelpers.h"
#include "import/inputsourceex.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

using containertest::ContainerTest;

namespace {

// The permission bits alone, or 0 when the path does not exist. lstat looks at the path itself, so
// a link is not followed to its target.
mode_t modeOf(const std::string &path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

// Reads the source in one call from the start, wherever its position was, and expects the read to
// deliver the full size. An empty source is not read at all.
std::string sourceBytes(InputSourceEx &source)
{
    std::string bytes(static_cast<size_t>(source.getSize()), '\0');
    source.seek(0);
    if (!bytes.empty()) {
        EXPECT_EQ(source.getSize(), source.read(&bytes[0], source.getSize()));
    }
    return bytes;
}

class ContainerReaderTest : public ContainerTest {
protected:
    // An archive of the members, opened with the viewer.
    void open(const std::vector<std::pair<std::string, std::string>> &members, bool toMemory = true)
    {
        // The names keep the order of `members`, which becomes the order in the archive, so a test
        // can use the position in its list as the member's index.
        std::vector<std::string> names;
        for (const auto &m : members) {
            source(m.first, m.second);
            names.push_back(m.first);
        }
        archive = dir.file("x.tar");
        ASSERT_TRUE(containertest::tar(archive, dir.file("src"), names));
        ASSERT_EQ(0, file.open(archive.c_str()));
        // With toMemory false the viewer offers no extraction to memory, and small members go to
        // temporary files too.
        viewer = ustartest::viewerInfo(toMemory);
        reader = std::make_unique<ContainerReader>(viewer, viewer.makeViewer(file.getSource()));
    }
    void TearDown() override
    {
        // The reader holds an open viewer handle, and the base TearDown expects none to be left,
        // so it has to go first.
        reader.reset();
        ContainerTest::TearDown();
    }

    std::string archive;
    InputSourceEx file;
    trvViewerInfo viewer;
    // Declared after the file and the viewer info it is built from, so that it is also destroyed
    // before them.
    std::unique_ptr<ContainerReader> reader;
};

} // namespace

TEST_F(ContainerReaderTest, ListsWhatTarLists)
{
    // The empty c.txt makes sure that a member of size 0 is listed like the others and does not
    // end the listing.
    open({{"a.txt", "alpha"}, {"b.txt", containertest::words(700)}, {"c.txt", ""}});
    const auto listed = containertest::tarListing(archive);
    ASSERT_EQ(3u, listed.size());
    EXPECT_EQ(3, reader->getCount());
    // The unary plus hands EXPECT_EQ a plain value; without it the macro would bind a reference to
    // the field itself.
    EXPECT_EQ(1, +reader->isContainer);
    EXPECT_STREQ("Ustar Test", reader->typeName);
    EXPECT_EQ(300u, +reader->typeId);
    trvContainerItemInfo item;
    size_t i = 0;
    // A negative result ends the walk; until then getIndex follows the member just delivered.
    for (int32_t r = reader->getFirst(item); r >= 0; r = reader->getNext(item), ++i) {
        // Stops the test before listed[i] is read past its end, should the reader deliver more
        // members than tar.
        ASSERT_LT(i, listed.size());
        EXPECT_EQ(listed[i].name, item.itemName);
        EXPECT_EQ(listed[i].size, +item.fileInfo.size);
        EXPECT_EQ(static_cast<int32_t>(i), reader->getIndex());
    }
    EXPECT_EQ(3u, i);
    ASSERT_EQ(0, reader->getInfoByIndex(1, item));
    EXPECT_STREQ("b.txt", item.itemName);
    ASSERT_EQ(0, reader->getInfoByName("c.txt", item));
    EXPECT_EQ(2u, +item.itemNumber);
    EXPECT_EQ(-1, reader->getInfoByName("d.txt", item));
    EXPECT_EQ(-1, reader->getInfoByIndex(3, item));
    // Closing gives the viewer handle back at once. The reader object stays usable, but its calls
    // then fail with -1 or null.
    reader->close();
    EXPECT_EQ(0, ustartest::liveHandles());
    EXPECT_EQ(-1, reader->getFirst(item));
    EXPECT_EQ(nullptr, reader->extract(item));
}

// Below 64000 bytes a member is held in memory, from there on it goes to a
// temporary file that lives as long as its source.
TEST_F(ContainerReaderTest, SmallMembersInMemoryLargeOnesInATemporaryFile)
{
    // One byte below the limit and exactly on it. The second text starts at word 7, so the two
    // contents differ from their first word on.
    const std::string small = containertest::words(63999);
    const std::string large = containertest::words(64000, 7);
    open({{"small.txt", small}, {"large.txt", large}});
    trvContainerItemInfo item;
    ASSERT_EQ(0, reader->getInfoByIndex(0, item));
    ExtractedFile *inMemory = reader->extract(item);
    ASSERT_NE(nullptr, inMemory);
    EXPECT_TRUE(inMemory->tempName().isBlank());
    EXPECT_EQ(0, inMemory->isFileBacked());
    EXPECT_TRUE(inMemory->isMember());
    EXPECT_EQ(small, sourceBytes(*inMemory));
    EXPECT_TRUE(tempFiles().empty());
    trvFileInfo info;
    inMemory->getFileInfo(info);
    EXPECT_STREQ("small.txt", info.filename);
    EXPECT_STREQ("small.txt", info.displayName);
    EXPECT_EQ(63999u, +info.size);
    // The caller owns what extract returns and has to delete it.
    delete inMemory;

    ASSERT_EQ(0, reader->getInfoByIndex(1, item));
    ExtractedFile *onDisk = reader->extract(item);
    ASSERT_NE(nullptr, onDisk);
    const std::string temp = onDisk->tempName().c_str();
    // The 6 is the length of "/XTMP/", so the part compared is the work folder plus that.
    EXPECT_EQ(work + "/XTMP/", temp.substr(0, work.size() + 6));
    EXPECT_EQ(1, onDisk->isFileBacked());
    EXPECT_EQ(large, sourceBytes(*onDisk));
    EXPECT_EQ(0600u, modeOf(temp));
    EXPECT_EQ(0700u, modeOf(work + "/XTMP"));
    onDisk->getFileInfo(info);
    EXPECT_STREQ("large.txt", info.filename);
    delete onDisk;
    // The path was copied beforehand, because the object that knew it is gone; deleting it also
    // took the file away.
    EXPECT_FALSE(std::filesystem::exists(temp));
    EXPECT_TRUE(tempFiles().empty());
}

TEST_F(ContainerReaderTest, AViewerWithoutMemoryExtractionWritesEveryMemberToAFile)
{
    // Four bytes are far below the 64000 limit, so only the missing extraction to memory can send
    // this member to a file.
    open({{"tiny.txt", "tiny"}}, false);
    trvContainerItemInfo item;
    ASSERT_EQ(0, reader->getFirst(item));
    ExtractedFile *member = reader->extract(item);
    ASSERT_NE(nullptr, member);
    EXPECT_FALSE(member->tempName().isBlank());
    EXPECT_EQ("tiny", sourceBytes(*member));
    EXPECT_EQ(1u, tempFiles().size());
    // close() already removes the temporary file; the object itself still has to be deleted.
    member->close();
    EXPECT_TRUE(tempFiles().empty());
    delete member;
}

// Encrypted members and members marked not to be extracted are refused; a
// viewer that fails leaves neither an object nor a temporary file.
TEST_F(ContainerReaderTest, RefusedAndFailedExtractionsLeaveNothing)
{
    open({{"locked-a.txt", "secret"}, {"keep-b.txt", "kept"}, {"big.txt", containertest::words(70000)}});
    trvContainerItemInfo item;
    ASSERT_EQ(0, reader->getInfoByIndex(0, item));
    EXPECT_EQ(trvItemEncrypted, +item.fileInfo.itemFlags);
    EXPECT_EQ(nullptr, reader->extract(item));
    ASSERT_EQ(0, reader->getInfoByIndex(1, item));
    EXPECT_EQ(trvItemNoExtract, +item.fileInfo.itemFlags);
    EXPECT_EQ(nullptr, reader->extract(item));

    // The viewer knows no member of that number: both ways fail.
    ASSERT_EQ(0, reader->getInfoByIndex(2, item));
    // The size decides the way taken: at 70000 bytes the extraction goes to a temporary file,
    // which must be removed again after the failure, and at 10 bytes it goes to memory.
    item.itemNumber = 9;
    EXPECT_EQ(nullptr, reader->extract(item));
    item.fileInfo.size = 10;
    EXPECT_EQ(nullptr, reader->extract(item));
    EXPECT_TRUE(tempFiles().empty());
}

TEST_F(ContainerTest, TemporaryNamesAreCreatedExclusivelyAndWrapAfterF000)
{
    // Sets the running number, so that the exact names expected below do not depend on what was
    // extracted before.
    Extractor::setNextTempNumber(1);
    XFilename name;
    ASSERT_EQ(0, Extractor::makeTempName(name));
    EXPECT_EQ(work + "/XTMP/~TXX0001.TMP", std::string(name.c_str()));
    EXPECT_EQ(0600u, modeOf(name.c_str()));
    EXPECT_EQ(0700u, modeOf(work + "/XTMP"));
    // A name another file holds is passed over, never shared.
    dir.write("work/XTMP/~TXX0002.TMP", "someone else's");
    // The number 2 is taken by the file just written, so the next try is 3; the content check
    // shows that the existing file was not opened for writing.
    ASSERT_EQ(0, Extractor::makeTempName(name));
    EXPECT_EQ(work + "/XTMP/~TXX0003.TMP", std::string(name.c_str()));
    EXPECT_EQ("someone else's", dir.read("work/XTMP/~TXX0002.TMP"));

    // F000 is the last number in use: after it the count starts again at 0. From there 1 and 3
    // were made above and 2 belongs to the other file, so the third name gets 4.
    Extractor::setNextTempNumber(0xF000);
    ASSERT_EQ(0, Extractor::makeTempName(name));
    EXPECT_EQ(work + "/XTMP/~TXXF000.TMP", std::string(name.c_str()));
    ASSERT_EQ(0, Extractor::makeTempName(name));
    EXPECT_EQ(work + "/XTMP/~TXX0000.TMP", std::string(name.c_str()));
    // 1 to 3 are still there.
    ASSERT_EQ(0, Extractor::makeTempName(name));
    EXPECT_EQ(work + "/XTMP/~TXX0004.TMP", std::string(name.c_str()));
}

TEST_F(ContainerTest, TemporaryNamesNeedAFolderOfOurOwn)
{
    XFilename name;
    // XTMP is a link to another folder: not used.
    std::filesystem::create_directories(work);
    std::filesystem::create_directories(dir.file("elsewhere"));
    std::filesystem::create_directory_symlink(dir.file("elsewhere"), work + "/XTMP");
    // A file made through the link would turn up in "elsewhere", so that folder has to stay empty
    // as well.
    EXPECT_EQ(-1, Extractor::makeTempName(name));
    EXPECT_TRUE(std::filesystem::is_empty(dir.file("elsewhere")));
    // With no work folder set there is no place for a temporary file, and the call fails the same
    // way.
    setFolders(nullptr, nullptr);
    EXPECT_EQ(-1, Extractor::makeTempName(name));
}
