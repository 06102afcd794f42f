// A container opened as a document: its list of link lines, and members
// opened by container path (one and two levels deep) and by link, over
// archives GNU tar built, with tar's listing as the oracle.
#include "import/importfromcontainer.h"

#include "containertesthelpers.h"
#include "import/containerreader.h"
#include "import/importfile.h"
#include "import/textline.h"
#include "objects/messages/datetime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using containertest::ContainerTest;

namespace {

std::string lineText(ImportFile &file)
{
    std::string all;
    TextLine line;
    for (int r = 0; r == 0;) {
        r = file.getLine(line);
        XString text(2048);
        line.getText(text);
        all += text.c_str();
        all += "\n";
    }
    return all;
}

// The plain text the test importer makes of the bytes.
std::string plainText(const std::string &bytes, IoTestDir &dir)
{
    ImportFile file;
    EXPECT_EQ(0, file.openFile(dir.write("plain-copy.txt", bytes).c_str()));
    return lineText(file);
}

class ImportFromContainerTest : public ContainerTest {
protected:
    std::string build(const std::string &name, const std::vector<std::pair<std::string, std::string>> &members)
    {
        std::vector<std::string> names;
        for (const auto &m : members) {
            source(m.first, m.second);
            names.push_back(m.first);
        }
        const std::string path = dir.file(name);
        EXPECT_TRUE(containertest::tar(path, dir.file("src"), names));
        return path;
    }
};

} // namespace

TEST_F(ImportFromContainerTest, OneLinkLinePerMemberThenTheEnd)
{
    const std::string archive = build("x.tar", {{"big.txt", containertest::words(63999)},
                                               {std::string("b\x02name.txt"), "two"},
                                               {"a>b", "three"}});
    const auto listed = containertest::tarListing(archive);
    ASSERT_EQ(3u, listed.size());
    EXPECT_EQ(std::string("b\x02name.txt"), listed[1].name);

    ImportFile file;
    ASSERT_EQ(0, file.openFile(archive.c_str()));
    EXPECT_TRUE(file.isContainer());
    EXPECT_STREQ("Ustar Test", file.getTypeName());
    EXPECT_EQ(300, file.getTypeCode());
    ASSERT_NE(nullptr, asContainerImporter(file.importer()));
    EXPECT_EQ(0, file.progress());
    TextLine line;
    for (size_t i = 0; i < listed.size(); ++i) {
        ASSERT_EQ(0, file.getLine(line)) << i;
        std::string name = listed[i].name;
        for (char &c : name)
            if (static_cast<unsigned char>(c) < 28)
                c = ' ';
        char size[32];
        std::snprintf(size, sizeof size, "%u", listed[i].size);
        std::string grouped = size;
        for (int at = static_cast<int>(grouped.size()) - 3; at > 0; at -= 3)
            grouped.insert(static_cast<size_t>(at), ",");
        const std::string visible = name + "\t01/02/2020 03:04:05\t" + grouped;
        const std::string expected = "\x02" + visible + "\x02\x03*X" + std::to_string(i) + " \x03";
        EXPECT_EQ(expected, std::string(line.getTextPointer(), static_cast<size_t>(line.length)));
        EXPECT_EQ(static_cast<int32_t>(i + 1), +line.lineInPage);
        EXPECT_EQ(static_cast<int16_t>(visible.size()), +line.displayWidth);
        EXPECT_EQ(LineEnd::kParagraph, +line.endState);
        EXPECT_TRUE(line.flags & TextLine::kHasLink);
        EXPECT_EQ(0, +line.wordCount);
        EXPECT_EQ(0, +line.page);
        // The name cannot open a link of its own: the line has one.
        EXPECT_EQ(0, line.findLinkStart(1));
        XString target;
        ASSERT_EQ(0, line.getLinkTarget(target, 0));
        EXPECT_EQ("*X" + std::to_string(i) + " ", std::string(target.c_str()));
        if (i == 1) {
            EXPECT_EQ(333, file.progress());
        }
    }
    EXPECT_EQ(-1, file.getLine(line));
    EXPECT_EQ(LineEnd::kEndOfDocument, +line.endState);
    EXPECT_EQ(0, +line.length);
    EXPECT_EQ(0, +line.displayWidth);
    EXPECT_EQ(-1, file.getLine(line));

    // 'a>b' has no path of its own, but its link still opens it.
    XString error;
    ImportFile *named = ImportFile::openMember(file, 2, error);
    ASSERT_NE(nullptr, named);
    EXPECT_EQ(archive + " -> a>b", named->fileInfo()->displayName);
    delete named;

    file.rewind();
    ASSERT_EQ(0, file.getLine(line));
    EXPECT_EQ(1, +line.lineInPage);
}

TEST_F(ImportFromContainerTest, MembersOpenByPathAndByLink)
{
    const std::string small = containertest::words(63999);
    const std::string large = containertest::words(64000, 3);
    source("deep.txt", "deep words here");
    ASSERT_TRUE(containertest::tar(dir.file("src/inner.tar"), dir.file("src"), {"deep.txt"}));
    source("a.txt", small);
    source("b.txt", large);
    const std::string archive = dir.file("x.tar");
    ASSERT_TRUE(containertest::tar(archive, dir.file("src"), {"a.txt", "b.txt", "inner.tar"}));

    ImportFile member;
    ASSERT_EQ(0, member.openFile((archive + ">1|b.txt").c_str()));
    EXPECT_EQ(archive + " -> b.txt", member.fileInfo()->displayName);
    EXPECT_EQ(1, member.fileInfo()->isContainerMember);
    EXPECT_STREQ("Plain Test", member.getTypeName());
    // The member is named by its path, never by its temporary file, and
    // carries the size and date its container gave it.
    EXPECT_EQ(archive + ">1|b.txt", member.fileInfo()->filename);
    EXPECT_EQ(64000u, +member.fileInfo()->size);
    DateTime modified;
    modified.fromPacked(member.fileInfo()->modified);
    XString date;
    modified.toString(date);
    EXPECT_STREQ("01/02/2020 03:04:05", date.c_str());
    // 64000 bytes: the member lives in a temporary file while it is open.
    EXPECT_EQ(1u, tempFiles().size());
    EXPECT_EQ(plainText(large, dir), lineText(member));
    member.close();
    EXPECT_TRUE(tempFiles().empty());

    ASSERT_EQ(0, member.openFile((archive + ">0|a.txt").c_str()));
    EXPECT_TRUE(tempFiles().empty());
    EXPECT_EQ(plainText(small, dir), lineText(member));
    member.close();

    ASSERT_EQ(0, member.openFile((archive + ">2|inner.tar>0|deep.txt").c_str()));
    EXPECT_EQ(archive + " -> inner.tar -> deep.txt", member.fileInfo()->displayName);
    EXPECT_EQ(plainText("deep words here", dir), lineText(member));
    member.close();

    // An index that no longer matches: the name finds the member (the
    // name of the member at the index is compared ignoring case).
    ASSERT_EQ(0, member.openFile((archive + ">7|b.txt").c_str()));
    member.close();
    ASSERT_EQ(0, member.openFile((archive + ">1|B.TXT").c_str()));
    member.close();
    ASSERT_EQ(0, member.openFile((archive + " -> a.txt").c_str()));
    EXPECT_EQ(plainText(small, dir), lineText(member));
    member.close();

    for (const std::string &missing : {archive + ">1|nothing.txt", archive + ">0|a.txt>0|x", dir.file("gone.tar") + ">0|a",
                                      archive + ">2|inner.tar>5|none.txt"}) {
        EXPECT_EQ(-1, member.openFile(missing.c_str())) << missing;
        EXPECT_STREQ("Unable to extract file", member.errorText().c_str());
    }
    EXPECT_TRUE(tempFiles().empty());

    // By the number of a link line, in the open container.
    ImportFile container;
    ASSERT_EQ(0, container.openFile(archive.c_str()));
    XString error;
    ImportFile *linked = ImportFile::openMember(container, 1, error);
    ASSERT_NE(nullptr, linked);
    EXPECT_EQ(archive + " -> b.txt", linked->fileInfo()->displayName);
    EXPECT_EQ(plainText(large, dir), lineText(*linked));
    delete linked;
    EXPECT_TRUE(tempFiles().empty());
    EXPECT_EQ(nullptr, ImportFile::openMember(container, 3, error));
    EXPECT_STREQ("Unable to extract file", error.c_str());
}

// '>' is an ordinary character of Linux names: a file of that whole name
// is a file, not a path into a container.
TEST_F(ImportFromContainerTest, ARealFileWhoseNameHoldsTheLevelMark)
{
    const std::string real = dir.write("a>b.txt", "really a file");
    ImportFile file;
    ASSERT_EQ(0, file.openFile(real.c_str()));
    EXPECT_EQ(0, file.fileInfo()->isContainerMember);
    EXPECT_EQ(plainText("really a file", dir), lineText(file));
    file.close();
    // Only the whole name counts, never as a pattern.
    for (const char *other : {"a>c.txt", "a>b?txt", "a>*"}) {
        EXPECT_EQ(-1, file.openFile(dir.file(other).c_str())) << other;
        EXPECT_STREQ("Unable to extract file", file.errorText().c_str());
    }
}

TEST_F(ImportFromContainerTest, TheDefaultHooksAreTheContainerImporters)
{
    EXPECT_EQ(&makeContainerImport, ViewerTable::buildHooks().makeContainerImport);
    EXPECT_NE(nullptr, ImportFile::hooks().extract);
    EXPECT_NE(nullptr, ImportFile::hooks().extractMember);
    EXPECT_NE(nullptr, ImportFile::hooks().isContainerName);
    EXPECT_NE(nullptr, ImportFile::hooks().displayName);
}
