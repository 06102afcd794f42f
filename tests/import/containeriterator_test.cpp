// Visiting every member of a container, with and without descending into
// nested containers, over archives GNU tar built.
#include "import/containeriterator.h"

#include "containertesthelpers.h"
#include "import/importfile.h"
#include "import/textline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using containertest::ContainerTest;

namespace {

// What one call of the visitor saw, copied out as strings and flags because the ImportFile and a
// member's temporary file need not outlast the call.
struct Visit {
    std::string path;    // the item's file name
    bool file = false;   // an ImportFile came with it
    bool container = false;
    std::string text;    // its first line
    size_t tempFiles = 0;
};

struct Visits {
    std::vector<Visit> seen;
    std::string workFolder;
};

// With the error_code overload a missing XTMP folder gives an empty iteration, so it counts as
// zero files instead of throwing.
size_t countTemps(const std::string &work)
{
    size_t n = 0;
    std::error_code ignored;
    for (const auto &entry : std::filesystem::directory_iterator(work + "/XTMP", ignored)) {
        (void)entry;
        ++n;
    }
    return n;
}

// Visitor for forEach: stores one Visit per call and returns 0. When a file comes along, its own
// name and its file info must both agree with the path in the item; an encrypted member arrives
// with a null file and leaves the text empty.
int32_t record(void *context, ImportFile *file, trvContainerItemInfo &item)
{
    auto &visits = *static_cast<Visits *>(context);
    Visit v;
    v.path = item.fileInfo.filename;
    v.file = file != nullptr;
    if (file != nullptr) {
        v.container = file->isContainer();
        EXPECT_EQ(v.path, std::string(file->name().c_str()));
        EXPECT_EQ(v.path, std::string(file->fileInfo()->filename));
        EXPECT_EQ(1, file->fileInfo()->isContainerMember);
        TextLine line;
        file->getLine(line);
        XString text(2048);
        line.getText(text);
        v.text = text.c_str();
    }
    // Counted inside the call, while the member is still open, since its temporary file is gone
    // once the walk is over.
    v.tempFiles = countTemps(visits.workFolder);
    visits.seen.push_back(v);
    return 0;
}

// Counts how often it is asked and answers 1 from the first time on: the counter goes from 0 to 1
// before it is compared.
int32_t stopAfterFirst(void *data)
{
    return ++*static_cast<int *>(data) >= 1 ? 1 : 0;
}

class ContainerIteratorTest : public ContainerTest {
protected:
    void SetUp() override
    {
        // The base fixture has to run first: it creates the src folder that source() writes into
        // and sets `work`.
        ContainerTest::SetUp();
        visits.workFolder = work;
        source("deep1.txt", "first deep");
        source("deep2.txt", "second deep");
        // The inner archive is written into src itself, so that it can be packed as a member of
        // the outer one further down.
        ASSERT_TRUE(containertest::tar(dir.file("src/inner.tar"), dir.file("src"), {"deep1.txt", "deep2.txt"}));
        source("a.txt", "alpha");
        // The test viewer goes by the names: "locked-" makes a member encrypted, "keep-" marks it
        // as not to be extracted.
        source("locked-c.txt", "secret");
        source("keep-d.txt", "kept");
        source("a>b", "cannot be named");
        source("e\x02.txt", "control");
        // 64000 bytes is the smallest size that is extracted to a temporary file instead of
        // memory.
        source("big.txt", containertest::words(64000));
        archive = dir.file("x.tar");
        ASSERT_TRUE(containertest::tar(archive, dir.file("src"),
                                       {"a.txt", "inner.tar", "locked-c.txt", "keep-d.txt", "a>b", "e\x02.txt", "big.txt"}));
        ASSERT_EQ(7u, containertest::tarListing(archive).size());
        ASSERT_EQ(0, file.openFile(archive.c_str()));
    }
    void TearDown() override
    {
        // Closed before the base TearDown, which clears the viewer table and expects no viewer
        // handle to be open any more.
        file.close();
        ContainerTest::TearDown();
    }

    std::string archive;
    ImportFile file;
    Visits visits;
};

} // namespace

TEST_F(ContainerIteratorTest, EveryMemberWithoutDescending)
{
    ContainerIterator it(file, archive.c_str());
    ASSERT_TRUE(it.isContainer());
    // The count covers the two members that get no call as well, so it is 7 against 5 visits.
    EXPECT_EQ(7, it.count());
    AbortCheck never;
    it.forEach(&record, &visits, false, never);
    // keep-d.txt (not to be extracted) and a>b (no path can name it) get
    // no call; the encrypted member comes without a file.
    ASSERT_EQ(5u, visits.seen.size());
    EXPECT_EQ(archive + ">0|a.txt", visits.seen[0].path);
    EXPECT_EQ("alpha", visits.seen[0].text);
    EXPECT_EQ(archive + ">1|inner.tar", visits.seen[1].path);
    EXPECT_TRUE(visits.seen[1].container);
    EXPECT_EQ(archive + ">2|locked-c.txt", visits.seen[2].path);
    EXPECT_FALSE(visits.seen[2].file);
    // The number in the path is the position in the archive, not the count of visits: members 3
    // and 4 are passed over, yet this one keeps 5.
    EXPECT_EQ(archive + ">5|e\x02.txt", visits.seen[3].path);
    EXPECT_EQ("control", visits.seen[3].text);
    EXPECT_EQ(archive + ">6|big.txt", visits.seen[4].path);
    // The large member's temporary file lives during its call only.
    EXPECT_EQ(1u, visits.seen[4].tempFiles);
    EXPECT_TRUE(tempFiles().empty());
}

TEST_F(ContainerIteratorTest, DescendsIntoNestedContainers)
{
    ContainerIterator it(file, archive.c_str());
    AbortCheck never(nullptr, nullptr, 50);
    it.forEach(&record, &visits, true, never);
    // A container that is descended into gets no call of its own. Of the 5 visits of the flat
    // walk, the one for inner.tar gives way to its two documents: 5 - 1 + 2 = 6.
    ASSERT_EQ(6u, visits.seen.size());
    EXPECT_EQ(archive + ">1|inner.tar>0|deep1.txt", visits.seen[1].path);
    EXPECT_EQ("first deep", visits.seen[1].text);
    EXPECT_EQ(archive + ">1|inner.tar>1|deep2.txt", visits.seen[2].path);
    EXPECT_EQ("second deep", visits.seen[2].text);
    EXPECT_EQ(2, ContainerFilename(visits.seen[2].path.c_str()).getLevelCount());
}

TEST_F(ContainerIteratorTest, AnAbortAfterTheFirstMemberStopsAtOnce)
{
    int calls = 0;
    AbortCheck abort(&calls, &stopAfterFirst, 1000);
    ContainerIterator(file, archive.c_str()).forEach(&record, &visits, true, abort);
    ASSERT_EQ(1u, visits.seen.size());
    EXPECT_EQ(1, calls);

    // Inside a nested container the answer stops the outer walk too.
    visits.seen.clear();
    ImportFile inner;
    const std::string outer = dir.file("outer.tar");
    // The nested archive comes first here, so that the abort falls inside it while a.txt still
    // waits in the outer one.
    ASSERT_TRUE(containertest::tar(outer, dir.file("src"), {"inner.tar", "a.txt"}));
    ASSERT_EQ(0, inner.openFile(outer.c_str()));
    calls = 0;
    // The same AbortCheck serves a second walk, so its last answer is reset along with the
    // counter; the 1 from the first walk would otherwise still be in it.
    abort.lastResult = 0;
    ContainerIterator(inner, outer.c_str()).forEach(&record, &visits, true, abort);
    // Neither deep2.txt beside the visited member nor a.txt one level up is reached.
    ASSERT_EQ(1u, visits.seen.size());
    EXPECT_EQ(outer + ">0|inner.tar>0|deep1.txt", visits.seen[0].path);
}

TEST_F(ContainerIteratorTest, ContainersTenLevelsDownGoToTheCallerAsDocuments)
{
    source("t0.txt", "the bottom");
    std::string below = "t0.txt";
    // Each round packs the file of the round before: t1.tar holds t0.txt, t2.tar holds t1.tar, and
    // so on up to t11.tar, which is opened as the top.
    for (int level = 1; level <= 11; ++level) {
        const std::string name = "t" + std::to_string(level) + ".tar";
        ASSERT_TRUE(containertest::tar(dir.file("src/" + name), dir.file("src"), {below}));
        below = name;
    }
    ImportFile top;
    const std::string path = dir.file("src/t11.tar");
    ASSERT_EQ(0, top.openFile(path.c_str()));
    AbortCheck never;
    ContainerIterator(top, path.c_str()).forEach(&record, &visits, true, never);
    // Below t11.tar, t10.tar is level 1 and t1.tar is level 10, which is kMaxLevels. No path could
    // name t0.txt at level 11, so the walk stops descending and hands over t1.tar itself, still
    // marked as a container.
    ASSERT_EQ(1u, visits.seen.size());
    const ContainerFilename reached(visits.seen[0].path.c_str());
    EXPECT_EQ(ContainerFilename::kMaxLevels, reached.getLevelCount());
    XString member;
    reached.getMemberName(member);
    EXPECT_STREQ("t1.tar", member.c_str());
    EXPECT_TRUE(visits.seen[0].container);
    EXPECT_TRUE(tempFiles().empty());
}

// Uses the base fixture, as no archive is needed. The plain importer opens the file, but forEach
// then makes no call.
TEST_F(ContainerTest, AFileThatHoldsNoContainerIsNotIterated)
{
    ImportFile plain;
    const std::string path = dir.write("p.txt", "plain text");
    ASSERT_EQ(0, plain.openFile(path.c_str()));
    ContainerIterator it(plain, path.c_str());
    EXPECT_FALSE(it.isContainer());
    Visits visits;
    AbortCheck never;
    it.forEach(&record, &visits, true, never);
    EXPECT_TRUE(visits.seen.empty());
}
