/*
 * Checks that filter texts given to an IndexJobEditor come out as the same lists in its sets, in
 * the toAdd job fields and in the settings file INDEX_S.IX. setIndex comes first, because it
 * chooses the folder whose settings are read and written. A second editor opened on the same
 * folder then shows what was really stored. The index library is shared by the editors, so the
 * fixture empties it around each test and gives it a file in the test's own directory.
 */
#include "api/script/indexjobeditor.h"

#include "index/indexlibrary.h"
#include "io/iotestdir.h"
#include "objects/strings/xstring.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> listOf(const StringSet &set)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < set.count(); ++i)
        out.push_back(set.getString(i));
    return out;
}

// Reads strings packed one after another, each with its terminator, up to an empty one. For
// "*.txt", "*.doc" p moves from 0 to 6 to 12, where it meets the final zero. A null pointer gives
// an empty list.
std::vector<std::string> listOf(const char *doubleNul)
{
    std::vector<std::string> out;
    for (const char *p = doubleNul; p != nullptr && *p != '\0'; p += out.back().size() + 1)
        out.push_back(p);
    return out;
}

class IndexJobEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.ok());
        indexLibrary().clear();
        indexLibrary().setFile(dir.file("IXLIB.ILB").c_str());
    }
    // The library outlives the fixture, so entries left here would be seen by later tests.
    void TearDown() override { indexLibrary().clear(); }
    IoTestDir dir;
};

TEST_F(IndexJobEditorTest, FilterTextsAreStoredAndReadBackAsTheSameLists)
{
    // Each row gives the texts entered, the lists expected and the exact bytes of the file. Quotes
    // are written only around filters that need them: a,b.txt gets them, it"s.txt does not. An
    // empty list still gets its line.
    const struct {
        const char *name;
        const char *include;
        const char *exclude;
        std::vector<std::string> includeList;
        std::vector<std::string> excludeList;
        const char *bytes;
    } cases[] = {
        {"blanks commas and semicolons separate", "*.txt,*.doc; *.rtf", "~*", {"*.txt", "*.doc", "*.rtf"}, {"~*"},
         "I *.txt *.doc *.rtf\r\nE ~*\r\n"},
        {"a quoted blank stays in its filter", "\"my file*.txt\" b.txt", "", {"my file*.txt", "b.txt"}, {},
         "I \"my file*.txt\" b.txt\r\nE \r\n"},
        {"a quoted comma stays in its filter", "\"a,b.txt\"", "\"x;y\"", {"a,b.txt"}, {"x;y"},
         "I \"a,b.txt\"\r\nE \"x;y\"\r\n"},
        {"a quote inside a filter is kept", "it\"s.txt", "", {"it\"s.txt"}, {}, "I it\"s.txt\r\nE \r\n"},
        {"runs of separators", " ,; a.txt ,, ;b.txt ", "", {"a.txt", "b.txt"}, {}, "I a.txt b.txt\r\nE \r\n"},
        {"nothing", "", "", {}, {}, "I \r\nE \r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        IndexJobEditor editor;
        // All rows use one folder, so from the second row on this loads the previous row's
        // filters. Both setters must replace them.
        editor.setIndex("", dir.path().c_str());
        editor.setIncludeFilters(c.include, true);
        editor.setExcludeFilters(c.exclude, true);
        EXPECT_EQ(listOf(editor.includeFilterSet()), c.includeList);
        EXPECT_EQ(listOf(editor.excludeFilterSet()), c.excludeList);
        EXPECT_EQ(listOf(editor.toAdd.includeFilters), c.includeList);
        EXPECT_EQ(listOf(editor.toAdd.excludeFilters), c.excludeList);
        EXPECT_EQ(dir.read("INDEX_S.IX"), c.bytes);

        // A new editor can get the filters only from the file, which tests the stored form apart
        // from the first editor's memory.
        IndexJobEditor reader;
        reader.setIndex("", dir.path().c_str());
        EXPECT_EQ(listOf(reader.includeFilterSet()), c.includeList);
        EXPECT_EQ(listOf(reader.excludeFilterSet()), c.excludeList);
        XString include, exclude;
        reader.filtersText(include, exclude);
        // filtersText returns the joined filters without the line letters, so adding those and the
        // line ends must rebuild the file exactly.
        EXPECT_EQ("I " + std::string(include.c_str()) + "\r\nE " + exclude.c_str() + "\r\n", c.bytes);
    }
}

TEST_F(IndexJobEditorTest, AsManyFiltersAsAScriptLineHoldsAreKeptWhole)
{
    // A script line holds 29,999 characters: its filters, some of them
    // quoted, are stored and read back without losing the last ones.
    std::vector<std::string> filters;
    std::string text;
    for (int i = 0; i < 2400; ++i) {
        // Every tenth filter holds a comma and must be quoted in the text: 0 gives "a,b0" in
        // quotes, 1 gives *.x1. The text comes to 18,570 characters, between the two bounds
        // asserted below.
        filters.push_back(i % 10 == 0 ? "a,b" + std::to_string(i) : "*.x" + std::to_string(i));
        text += (i % 10 == 0 ? "\"" + filters.back() + "\"" : filters.back()) + " ";
    }
    ASSERT_LT(text.size(), 30000u);
    ASSERT_GT(text.size(), 16000u);
    IndexJobEditor editor;
    editor.setIndex("", dir.path().c_str());
    editor.setIncludeFilters(text.c_str(), true);
    editor.setExcludeFilters(text.c_str(), true);
    EXPECT_EQ(listOf(editor.includeFilterSet()), filters);

    IndexJobEditor reader;
    reader.setIndex("", dir.path().c_str());
    EXPECT_EQ(listOf(reader.includeFilterSet()), filters);
    EXPECT_EQ(listOf(reader.excludeFilterSet()), filters);
    StringSet set;
    for (const std::string &filter : filters)
        set.append(filter.c_str());
    // Whatever the 8 does, it must not limit the result, which is 18,569 characters long.
    XString joined(8);
    IndexJobEditor::joinFilters(set, joined);
    // The loop above ends each filter with a blank, while joinFilters puts blanks only between
    // them.
    text.pop_back();
    EXPECT_EQ(std::string(joined.c_str()), text);
}

TEST_F(IndexJobEditorTest, SettingsLinesInEitherCase)
{
    // Leading and trailing blanks, bare newlines, an unknown line and an empty line must not
    // disturb the two lines that count.
    dir.write("INDEX_S.IX", "  i  *.txt *.htm  \nnonsense\n\ne ~*.bak\n");
    IndexJobEditor editor;
    editor.setIndex("", dir.path().c_str());
    EXPECT_EQ(listOf(editor.includeFilterSet()), (std::vector<std::string>{"*.txt", "*.htm"}));
    EXPECT_EQ(listOf(editor.excludeFilterSet()), (std::vector<std::string>{"~*.bak"}));
    EXPECT_EQ(std::string(editor.settingsName().c_str()), dir.file("INDEX_S.IX"));
    EXPECT_EQ(std::string(editor.listName().c_str()), dir.file("INDEX_L.IX"));
    EXPECT_EQ(std::string(editor.toAdd.dirListName), dir.file("INDEX_L.IX"));
}

TEST_F(IndexJobEditorTest, SelectingByNameAndByFolder)
{
    ASSERT_EQ(indexLibrary().addIndex("Demo", dir.path().c_str()), 0);
    dir.write("INDEX_S.IX", "I *.txt\r\nE\r\n");
    IndexJobEditor editor;

    // With no folder given, the editor takes it from the library entry and loads the settings
    // found there.
    editor.setIndex("Demo", nullptr);
    EXPECT_STREQ(editor.indexName, "Demo");
    EXPECT_EQ(std::string(editor.indexPath), dir.path());
    EXPECT_EQ(listOf(editor.includeFilterSet()), std::vector<std::string>{"*.txt"});

    // By folder alone the library names it.
    IndexJobEditor byFolder;
    byFolder.setIndex("", dir.path().c_str());
    EXPECT_STREQ(byFolder.indexName, "Demo");

    // A folder the library does not hold keeps the name empty.
    IoTestDir other;
    // Reusing the editor shows that the name and filters of the folder chosen before are dropped.
    byFolder.setIndex(nullptr, other.path().c_str());
    EXPECT_STREQ(byFolder.indexName, "");
    EXPECT_EQ(std::string(byFolder.indexPath), other.path());
    EXPECT_TRUE(listOf(byFolder.includeFilterSet()).empty());

    // An unknown name leaves no folder, not the one chosen before.
    editor.setIndex("Unknown", "");
    EXPECT_STREQ(editor.indexName, "Unknown");
    EXPECT_STREQ(editor.indexPath, "");
    // Both file names are built from the folder, so without one they are empty too.
    EXPECT_TRUE(editor.settingsName().isEmpty());
    EXPECT_STREQ(editor.toAdd.dirListName, "");
    EXPECT_TRUE(listOf(editor.includeFilterSet()).empty());
}

TEST_F(IndexJobEditorTest, ActionsAndAnUnwritableSettingsFile)
{
    IndexJobEditor editor;
    EXPECT_EQ(editor.structSize, sizeof(trvIndexJob));
    // Sets the flags first, so that the zero sum below shows clearActions reset them.
    editor.action.create = editor.action.add = editor.action.compress = 1;
    editor.action.remove = editor.action.removeDeleted = 1;
    editor.clearActions();
    EXPECT_EQ(editor.action.create + editor.action.add + editor.action.compress + editor.action.remove +
                  editor.action.removeDeleted,
              0);
    // A folder that does not exist: nothing is written, nothing is shown.
    editor.setIndex("", dir.file("missing/folder").c_str());
    editor.setIncludeFilters("*.txt", true);
    // The filters stay in the editor's memory even though they could not be saved.
    EXPECT_EQ(listOf(editor.includeFilterSet()), std::vector<std::string>{"*.txt"});
}

}  // namespace
