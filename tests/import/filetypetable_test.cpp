/*
 * Checks the user's table of file types, both as data that is edited, stored and read back, and by
 * its effect on which viewer opens a file. For the effect, a test writes a small file and asks
 * ImportFile for the type it chose. The table belongs to one test but the viewer registry is
 * shared by the whole process, so each test must withdraw its entries when it ends.
 */
#include "import/filetypetable.h"

#include "import/viewertable.h"
#include "plaintextsetup.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <string>

namespace {

class FileTypeTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerPlainTextViewers();
        // The static initializer runs once per process, while SetUp() runs before every test, so
        // the viewer is registered a single time.
        static const bool testViewer = [] {
            // A built-in viewer with a pattern of its own.
            trvViewerInfo info;
            std::strcpy(info.name, "Test Viewer");
            info.typeId = 250;
            info.flags = trvViewerBuiltIn;
            info.patterns = "*.tst";
            info.patternConfidence = 60;
            info.makeImport = makeAnsiImport;
            _trvRegisterViewer(&info);
            return true;
        }();
        (void)testViewer;
    }
    void TearDown() override
    {
        // clearAll() withdraws the patterns but keeps the entries, and it stops at an entry whose
        // viewer is not registered. Removing the entries one by one also withdraws those behind
        // such an entry.
        table.clearAll();
        while (table.count() > 0)
            table.remove(0);
    }

    std::string chosen(const std::string &name)
    {
        // The content is the same for every file, so different answers can only come from the
        // name.
        const std::string path = dir.write(name, "some text\n");
        ImportFile file;
        if (file.openFile(path.c_str()) != 0)
            return "<none>";
        return file.getTypeName();
    }

    FileTypeTable table;
    IoTestDir dir;
};

TEST_F(FileTypeTableTest, EntriesAndTheirPatterns)
{
    EXPECT_EQ(table.add("WordPerfect 4.2", "*.wp a.b,c.d;e.f"), 0);
    char text[80];
    table.getPatterns(0, text, sizeof text);
    // Commas and semicolons are accepted between patterns and come back as blanks.
    EXPECT_STREQ(text, "*.wp a.b c.d e.f");
    // Starts at 1 because one entry is already in. The loop fills the table to kMaxAdded, and the
    // next add() is refused without changing the count.
    for (int i = 1; i < FileTypeTable::kMaxAdded; ++i)
        EXPECT_EQ(table.add(("Type " + std::to_string(i)).c_str(), "*.x"), 0);
    EXPECT_EQ(table.add("One too many", "*.y"), -1);
    EXPECT_EQ(table.count(), 9);
    table.remove(0);
    EXPECT_EQ(table.count(), 8);
    // The entries behind a removed one move down, so an index held across remove() names another
    // entry.
    EXPECT_STREQ(table.getTypeName(0), "Type 1");
    EXPECT_EQ(table.set(0, "Renamed", "*.r"), 0);
    EXPECT_STREQ(table.getTypeName(0), "Renamed");
    const std::string longName(60, 'n');
    EXPECT_EQ(table.set(20, longName.c_str(), "*.z"), 0);   // not in use: added
    // Eight entries were in use, so the new one lands at index 8 and not at 20. Its name of 60
    // characters is cut to 39.
    EXPECT_EQ(std::string(table.getTypeName(8)), std::string(39, 'n'));

    FileTypeTable copy(table);
    EXPECT_TRUE(copy == table);
    copy.set(1, "Other", "*.q");
    EXPECT_FALSE(copy == table);
}

TEST_F(FileTypeTableTest, StoredFormRoundTrips)
{
    table.add("Ascii", "*.dos *.oem");
    table.add("WordStar (older)", "*.ws");
    std::ostringstream out;
    table.writeText(out);
    const std::string text = out.str();
    // Searching backwards from position 0 can match only at the very start, so the heading must be
    // the first line.
    EXPECT_EQ(text.rfind("Textrova File Type Table\r\n", 0), 0u);
    EXPECT_NE(text.find("Count = 2\r\n"), std::string::npos);
    EXPECT_NE(text.find("Pattern = *.dos *.oem\r\n"), std::string::npos);

    FileTypeTable back;
    std::istringstream in(text);
    ASSERT_EQ(back.readText(in), 0);
    EXPECT_TRUE(back == table);

    const std::string path = dir.file("FILETYPE.DAT");
    ASSERT_EQ(table.saveAs(path.c_str()), 0);
    FileTypeTable loaded;
    ASSERT_EQ(loaded.loadFrom(path.c_str()), 0);
    EXPECT_TRUE(loaded == table);

    std::istringstream other("Some Other Block\r\nCount = 1\r\n");
    // Text under another heading is refused, even with a valid count line.
    EXPECT_EQ(back.readText(other), -1);
    // A stored count beyond the table is kept within its entries.
    std::string many = "Textrova File Type Table\r\nCount = 5000\r\n";
    // Offers 30 sections where the count claims 5000. The table takes as many as it has slots.
    for (int i = 0; i < 30; ++i)
        many += "[" + std::to_string(i) + "]\r\nType = T" + std::to_string(i) + "\r\nPattern = *.t\r\n";
    std::istringstream big(many);
    ASSERT_EQ(back.readText(big), 0);
    EXPECT_EQ(back.count(), FileTypeTable::kSlots);
    // A damaged count is never searched for section by section: this
    // used to look for two billion sections.
    std::istringstream damaged("Textrova File Type Table\r\nCount = 2000000000\r\n"
                               "[0]\r\nType = T0\r\nPattern = *.t\r\n");
    ASSERT_EQ(back.readText(damaged), 0);
    EXPECT_EQ(back.count(), 1);
}

TEST_F(FileTypeTableTest, EntriesNeverTakeTheRegistrysOwnPatterns)
{
    // Taken before any entry is added, to show that ".dos" falls to "Ansi" by itself.
    EXPECT_EQ(chosen("a.dos"), "Ansi");
    EXPECT_EQ(chosen("b.tst"), "Test Viewer");

    table.add("Ascii", "*.dos");
    table.add("Ansi", "*.xyz");
    table.add("Test Viewer", "*.foo");
    EXPECT_EQ(chosen("c.dos"), "Ascii");
    // The last resort stays: text files of any name still open.
    EXPECT_EQ(chosen("README"), "Ansi");
    EXPECT_EQ(chosen("d.xyz"), "Ansi");
    // The viewer keeps its own pattern beside the user's.
    EXPECT_EQ(chosen("e.tst"), "Test Viewer");
    EXPECT_EQ(chosen("f.foo"), "Test Viewer");

    // Index 2 is the "Test Viewer" entry. Only its "*.foo" goes, and the "*.tst" the viewer was
    // registered with stays.
    table.remove(2);
    EXPECT_EQ(chosen("g.foo"), "Ansi");
    EXPECT_EQ(chosen("h.tst"), "Test Viewer");
    ViewerNode *node = ViewerTable::global().findByName("Test Viewer");
    ASSERT_NE(node, nullptr);
    // The user's entry leaves the viewer's own confidence at the 60 it was registered with.
    EXPECT_EQ(+node->info.patternConfidence, 60);

    table.clearAll();
    EXPECT_EQ(chosen("i.dos"), "Ansi");
    EXPECT_EQ(chosen("README.too"), "Ansi");
    // The entries outlived clearAll(), so apply() can put their patterns back into the registry.
    table.apply();
    EXPECT_EQ(chosen("j.dos"), "Ascii");
}

TEST_F(FileTypeTableTest, UnregisteredViewersChangeNothing)
{
    table.add("No Such Viewer", "*.dos");
    table.add("Ascii", "*.dos");
    // Both entries claim "*.dos". The first names no registered viewer and is passed over, so the
    // second decides.
    EXPECT_EQ(chosen("k.dos"), "Ascii");
    // Clearing stops at the entry whose viewer is not registered.
    table.clearAll();
    EXPECT_EQ(chosen("l.dos"), "Ascii");
    // Removing the entry itself withdraws its pattern, which clearAll() did not reach.
    table.remove(1);
    EXPECT_EQ(chosen("m.dos"), "Ansi");
}

TEST_F(FileTypeTableTest, TypeCodesAndProtectedFiles)
{
    EXPECT_STREQ(typeNameOf(202), "Ansi");
    EXPECT_STREQ(typeNameOf(1), "Any");
    EXPECT_EQ(typeNameOf(226), nullptr);
    EXPECT_EQ(typeCodeOf("binary (FILTERED)"), 207);
    EXPECT_EQ(typeCodeOf("Nothing"), 0);
    EXPECT_EQ(typeCodeOf(nullptr), 0);

    // The extension alone is not enough: a file that does not exist is not protected.
    EXPECT_EQ(isProtectedFile(dir.file("missing.EXE").c_str(), 1), 0);
    EXPECT_EQ(isProtectedFile(dir.write("tool.exe", "MZ text").c_str(), 1), 1);
    EXPECT_EQ(isProtectedFile(dir.write("notes.txt", "text").c_str(), 1), 0);
    // The folder name alone has 120 characters, so the extension has to be found at the end of a
    // long path. The file holds just "x", so its name must decide.
    const std::string deep = dir.path() + "/" + std::string(120, 'd');
    ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
    const std::string longProgram = deep + "/program.com";
    { std::ofstream(longProgram) << "x"; }
    EXPECT_EQ(isProtectedFile(longProgram.c_str(), 1), 1);
}

} // namespace
