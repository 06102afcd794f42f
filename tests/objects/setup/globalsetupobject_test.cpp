/*
 * Saves and loads a small settings object through GlobalSetupObject, which picks the path from the
 * file type and calls the derived class's reader or writer for the chosen form. setFolders() names
 * a home and a work folder: saving goes to the work folder, and loading tries it first and then
 * home. The fixture makes both folders afresh and clears the setting afterwards, since it lies
 * outside the objects.
 */
#include "objects/setup/globalsetupobject.h"

#include "io/iofile.h"
#include "io/iotestdir.h"
#include "objects/setup/workfilename.h"

#include <gtest/gtest.h>

#include <istream>
#include <ostream>
#include <string>
#include <sys/stat.h>

namespace {

// A settings object with one number, in either form; its readers spoil the
// file type and form to show that loading restores them.
class Counter : public GlobalSetupObject {
public:
    Counter() : GlobalSetupObject(kFileMacros) {}
    int32_t value = 0;

    void writeBinary(IOFile &file) override { file.writeLong(value); }
    int readBinary(IOFile &file) override
    {
        // Refusing a wrong length is what makes a damaged file count as unreadable, so that load()
        // can turn to the other folder.
        if (file.getLength() != 4)
            return -1;
        value = file.readLong();
        fileType_ = 99;
        textForm_ = 1;
        return 0;
    }
    void writeText(std::ostream &out) override { out << "value " << value << "\r\n"; }
    int readText(std::istream &in) override
    {
        std::string word;
        in >> word >> value;
        fileType_ = 98;
        textForm_ = 0;
        // Both the leading word and the number must be right; a failed read reports -1 as the
        // binary reader does.
        return word == "value" && !in.fail() ? 0 : -1;
    }
};

class GlobalSetupObjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        work_ = dir_.path() + "/W";
        home_ = dir_.path() + "/H";
        ::mkdir(work_.c_str(), 0700);
        ::mkdir(home_.c_str(), 0700);
        // The home folder comes first and the work folder second.
        setFolders(home_.c_str(), work_.c_str());
    }
    void TearDown() override { setFolders(nullptr, nullptr); }

    IoTestDir dir_;
    std::string work_;
    std::string home_;
};

TEST_F(GlobalSetupObjectTest, SavesAndLoadsBothForms)
{
    Counter out;
    out.value = 0x01020304;
    ASSERT_EQ(out.save(), 0);
    // The lowest byte is stored first, so 0x01020304 becomes 04 03 02 01.
    EXPECT_EQ(dir_.read("W/MACROS.DAT"), std::string("\x04\x03\x02\x01", 4));
    EXPECT_EQ(std::string(out.path()), work_ + "/MACROS.DAT");

    Counter in;
    ASSERT_EQ(in.load(), 0);
    EXPECT_EQ(in.value, 0x01020304);
    // The reader has set 99 and 1 by now, so these two checks show that the load put the old
    // values back.
    EXPECT_EQ(in.fileType(), kFileMacros);
    EXPECT_EQ(in.textForm(), 0);

    Counter text;
    text.setTextForm(1);
    text.value = 17;
    ASSERT_EQ(text.saveAs(dir_.file("t.txt").c_str()), 0);
    EXPECT_EQ(dir_.read("t.txt"), "value 17\r\n");
    Counter back;
    // The form is not detected from the file, so the reading object has to be told before it
    // loads.
    back.setTextForm(1);
    ASSERT_EQ(back.loadFrom(dir_.file("t.txt").c_str()), 0);
    EXPECT_EQ(back.value, 17);
    EXPECT_EQ(back.textForm(), 1);
    EXPECT_EQ(back.fileType(), kFileMacros);
}

TEST_F(GlobalSetupObjectTest, BinaryFileIsReplacedWhole)
{
    // Longer than the new content on purpose: a writer that did not shorten the file would leave
    // 96 old bytes behind the number.
    dir_.write("W/MACROS.DAT", std::string(100, 'x'));
    Counter out;
    out.value = 5;
    ASSERT_EQ(out.save(), 0);
    EXPECT_EQ(dir_.read("W/MACROS.DAT").size(), 4u);
}

TEST_F(GlobalSetupObjectTest, LoadFallsBackToTheHomeFolder)
{
    // The length is given because the content holds NUL bytes, which would otherwise end the
    // string after one byte.
    dir_.write("H/MACROS.DAT", std::string("\x07\x00\x00\x00", 4));
    Counter in;
    ASSERT_EQ(in.load(), 0);
    EXPECT_EQ(in.value, 7);
    EXPECT_EQ(std::string(in.path()), home_ + "/MACROS.DAT");

    // A damaged work copy (the reader refuses it) also falls back.
    dir_.write("W/MACROS.DAT", "bad");
    // Three bytes, so the check for a length of 4 in Counter refuses them.
    Counter again;
    ASSERT_EQ(again.load(), 0);
    EXPECT_EQ(again.value, 7);

    ::remove((home_ + "/MACROS.DAT").c_str());
    Counter none;
    // The work copy is still the damaged one and the home copy is gone, so nothing is left to try.
    EXPECT_EQ(none.load(), -1);
    EXPECT_EQ(none.saveAs((dir_.path() + "/missing/x.dat").c_str()), -1);
    GlobalSetupObject base(kFileOptions);
    // The file does exist here, so the failure comes from the reading and not from the opening.
    EXPECT_EQ(base.loadFrom(dir_.file("W/MACROS.DAT").c_str()), -1) << "the base reads nothing";
}

TEST_F(GlobalSetupObjectTest, CopyingKeepsTheTypeAndForm)
{
    Counter a;
    a.setTextForm(1);
    GlobalSetupObject copy(a);
    EXPECT_EQ(copy.fileType(), kFileMacros);
    EXPECT_EQ(copy.textForm(), 1);
    GlobalSetupObject other(kFileOptions);
    other = a;
    EXPECT_EQ(other.fileType(), kFileMacros);
    // The copy constructor above took over the text form too, so the two ways of copying differ.
    EXPECT_EQ(other.textForm(), 0) << "assignment copies the file type only";
}

}  // namespace
