/*
 * Creates indexes in a temporary folder tree and checks what lands on disk, what is refused and
 * what is removed again. The fixture first points the engine's folders, default creator and index
 * library at that tree, because these are shared by the whole process. Tests call make(), which
 * fills an IndexMaker and returns 0 for success or -1 for a refusal, while FakeHost records the
 * message and answers the question. Results are read back as raw bytes and through the record
 * classes. Two tests use a second process to show that locks hold between processes.
 */
#include "index/indexmaker.h"

#include "fakehost.h"
#include "import/docinfo.h"
#include "index/indexdefaults.h"
#include "index/indexfixture.h"
#include "index/indexlibrary.h"
#include "index/textdb.h"
#include "objects/messages/messagehandler.h"
#include "objects/setup/workfilename.h"
#include "trie/keyfile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

const std::string kDataDir = TRV_TEST_DATA_DIR;

// A missing file reads as an empty string, just like an empty one. Binary mode keeps the CR LF
// pairs the golden comparisons look for.
std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool exists(const std::string &path)
{
    return access(path.c_str(), F_OK) == 0;
}

class IndexMakerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.ok());
        mkdir(dir.file("work").c_str(), 0700);
        mkdir(dir.file("home").c_str(), 0700);
        ASSERT_EQ(setFolders(dir.file("home").c_str(), dir.file("work").c_str()), 0);
        // Saved before the next line overwrites it, because the defaults outlive the test. The
        // golden record expects the creator "Tester".
        std::memcpy(savedUser, indexDefaults().userName, sizeof savedUser);
        std::strcpy(indexDefaults().userName, "Tester");
        IndexLibrary::setRelativePaths(false);
        // Entries left by an earlier test would make names count as taken and upset the count()
        // check, so the library is emptied before it gets a file in this test's folder.
        indexLibrary().clear();
        indexLibrary().setFile(dir.file("work/IXLIB.ILB").c_str());
        // Tests may replace or remove this copy of the noise list without touching the test data.
        std::filesystem::copy_file(kDataDir + "/index/english.stop", dir.file("home/TEXTROVA.NOI"));
    }
    void TearDown() override
    {
        indexLibrary().clear();
        std::memcpy(indexDefaults().userName, savedUser, sizeof savedUser);
        setFolders(nullptr, nullptr);
    }
    int make(const std::string &name, const std::string &path, uint8_t addToLibrary = 1)
    {
        IndexMaker maker;
        maker.name = name.c_str();
        maker.path = path.c_str();
        maker.addToLibrary = addToLibrary;
        return maker.make();
    }
    IoTestDir dir;
    char savedUser[sizeof indexDefaults().userName];
};

// Low byte first, whatever the machine's byte order: 411 is 0x19B and gives 9B 01 00 00. The
// braced list keeps zero bytes.
std::string u32(uint32_t v)
{
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
}

// The text must not be longer than size, or the unsigned difference wraps to a huge length.
// "Golden" padded to 40 is 6 characters and 34 zero bytes.
std::string padded(const std::string &text, size_t size)
{
    return text + std::string(size - text.size(), '\0');
}

TEST_F(IndexMakerTest, NewIndexMatchesItsGoldenFiles)
{
    const std::string folder = dir.file("golden");
    ASSERT_EQ(make("  Golden  ", folder), 0);

    // The record, field by field: counters 0 but the noise words, created
    // masked, the creator and tag of the defaults, the four flags, two
    // updates (creation and its lock), version 0 of the key file.
    std::string record;
    record += std::string("\xF4\x01", 2) + u32(411) + u32(0) + u32(0) + u32(0) + u32(0);
    record += std::string(24, '\0') + u32(127) + std::string(512, '\0');
    // The pieces before "TIME" take 2 + 20 + 24 + 4 + 512 + 40 = 602 bytes, the offset at which
    // the creation time is masked below.
    record += padded("Golden", 40) + "TIME" + u32(0) + u32(0) + std::string(1, '\0');
    record += padded("Tester", 31) + padded("Textrova_5", 32);
    // The explicit length 5 is needed because the literal begins with a zero byte and would
    // otherwise give an empty string.
    record += std::string("\0\1\1\1\1", 5) + std::string(10, '\0') + u32(2) + u32(0);
    record += std::string(162, '\0') + "0\n";
    std::string info = readFile(folder + "/INDEX_I.IX");
    // A wrong size ends the test here, since substr at 602 would throw on a much shorter file.
    ASSERT_EQ(info.size(), record.size());
    // The time differs from run to run, so it is checked for being set and then replaced by the
    // placeholder.
    EXPECT_NE(info.substr(602, 4), std::string(4, '\0'));
    info.replace(602, 4, "TIME");
    EXPECT_EQ(info, record);

    EXPECT_EQ(readFile(folder + "/INDEX_O.IX"), "Textrova Index Options\r\nName = Golden\r\n"
                                                 "RelativePaths = Yes\r\nCaseSensitive = No\r\n"
                                                 "AccentSensitive = No\r\n");
    EXPECT_EQ(readFile(folder + "/INDEX_R.IX"), "Textrova Index File (R)\r\n");
    EXPECT_EQ(readFile(folder + "/INDEX_U.IX"), "Textrova Lock File\nTester\n");
    std::string noise;
    std::ifstream words(kDataDir + "/index/english.stop");
    for (std::string word; std::getline(words, word);)
        noise += word + "\r\n";
    EXPECT_EQ(readFile(folder + "/INDEX_N.IX"), noise);

    // Record 0 and the noise keys read back through the record classes.
    vlrFile table;
    ASSERT_EQ(table.open((folder + "/INDEX_D.IX").c_str(), 1, true), 0);
    EXPECT_EQ(table.getRecordCount(), 1);
    DocInfo zero;
    EXPECT_EQ(zero.read(table, 0), 0);
    EXPECT_TRUE(zero.FileName.isEmpty());
    table.close();
    KeyFile keys;
    ASSERT_EQ(keys.open((folder + "/INDEX_K.IX").c_str(), 1), 0);
    // A noise word is a word key whose value is 0.
    ASSERT_EQ(keys.find(0, "myself"), 0);
    EXPECT_EQ(keys.getValue(), 0);
    EXPECT_EQ(keys.findFirst(0), 0);
    keys.close();

    EXPECT_GE(indexLibrary().findName("Golden"), 0);
    TextDB db;
    ASSERT_EQ(db.openIndex(folder.c_str(), 1, 0x8F0), 0);
    EXPECT_TRUE(db.noiseTable.isNoise("myself"));
    EXPECT_TRUE(db.noiseTable.isNoise("xfirstword"));    // markers in the folded form
    // isNoise does not fold its argument, so capitals find nothing.
    EXPECT_FALSE(db.noiseTable.isNoise("XFIRSTWORD"));
    EXPECT_FALSE(db.noiseTable.isNoise("report"));
}

TEST_F(IndexMakerTest, NoiseWordsAreMappedThroughTheIndexAlphabet)
{
    // The temporary stream closes at the end of this statement, so the list is on disk before
    // make() reads it.
    std::ofstream(dir.file("home/TEXTROVA.NOI"), std::ios::trunc) << "The\nTHE\n  \nof\n";
    const std::string folder = dir.file("mapped");
    ASSERT_EQ(make("Mapped", folder), 0);
    // Both spellings of "the" are folded and kept as lines, and the line of blanks is dropped. The
    // word count below is of distinct keys, so "the" and "of" give 2.
    EXPECT_EQ(readFile(folder + "/INDEX_N.IX"), "the\r\nthe\r\nof\r\n");
    IndexInfo info;
    ASSERT_EQ(info.read((folder + "/INDEX_I.IX").c_str()), 0);
    EXPECT_EQ(info.wordCount, 2);

    // Without a noise list the index has none, and is created all the same.
    std::filesystem::remove(dir.file("home/TEXTROVA.NOI"));
    ASSERT_EQ(make("Silent", dir.file("silent")), 0);
    EXPECT_FALSE(exists(dir.file("silent/INDEX_N.IX")));
}

TEST_F(IndexMakerTest, RefusalsAndTheirMessages)
{
    ASSERT_EQ(make("First", dir.file("first")), 0);
    // In turn: nothing left of the name, a name the library has for another folder, a folder
    // holding an index of another name, and the same name in the same folder. The last differs in
    // case but still counts as the same index, so it leads to a question, which is answered with
    // no.
    struct Case {
        const char *name;
        std::string path;
        int32_t answer;
        int result;
        const char *message;
        bool indexThere;    // afterwards (the old one or the new one)
    } cases[] = {
        {"   ", dir.file("blank"), 0, -1, "you must enter a name", false},
        {"First", dir.file("elsewhere"), 0, -1, "\"First\" already exists.", false},
        {"Second", dir.file("first"), 0, -1, "already contains index \"First\"", true},
        {"first", dir.file("first"), 0, -1, "Do you want to overwrite it?", true},
    };
    for (const Case &c : cases) {
        FakeHost host;
        host.defaultAnswer = c.answer;
        EXPECT_EQ(make(c.name, c.path), c.result) << c.name;
        ASSERT_FALSE(host.messages().empty()) << c.name;
        EXPECT_NE(host.last().text().find(c.message), std::string::npos) << host.last().text();
        EXPECT_EQ(exists(c.path + "/INDEX_I.IX"), c.indexThere) << c.name;
    }
    // The name is refused before the folder is made.
    EXPECT_FALSE(exists(dir.file("elsewhere")));

    // Overwriting keeps the job editor's files and replaces the rest.
    std::ofstream(dir.file("first/INDEX_S.IX")) << "I *.txt\r\nE \r\n";
    std::ofstream(dir.file("first/INDEX_L.IX")) << "/docs\r\n";
    std::ofstream(dir.file("first/History.ix")) << "old history";
    FakeHost host;
    host.defaultAnswer = 1;
    ASSERT_EQ(make("First", dir.file("first")), 0);
    EXPECT_TRUE(exists(dir.file("first/INDEX_S.IX")));
    EXPECT_TRUE(exists(dir.file("first/INDEX_L.IX")));
    EXPECT_FALSE(exists(dir.file("first/History.ix")));
}

TEST_F(IndexMakerTest, AnIndexInUseIsNeitherReplacedNorDeleted)
{
    const std::string folder = dir.file("busy");
    ASSERT_EQ(make("Busy", folder), 0);
    const std::string before = readFile(folder + "/INDEX_I.IX");
    // The static TextDB outlives the lambda, so the child keeps the index open for reading until
    // finish() is called.
    HoldingChild reader([&] {
        static TextDB db;
        return db.openIndex(folder.c_str(), 1, 0xF0);
    });
    ASSERT_TRUE(reader.holding());
    {
        FakeHost host;
        // Answering yes rules out a refusal by the host: what stops both calls is the reader's
        // hold on the index.
        host.defaultAnswer = 1;
        EXPECT_EQ(make("Busy", folder), -1);
        EXPECT_NE(host.last().text().find("access denied"), std::string::npos);
        EXPECT_EQ(deleteIndexFiles(folder.c_str(), false), -1);
        EXPECT_NE(host.last().text().find("access denied"), std::string::npos);
    }
    // Neither call may have removed part of the files before it found the index in use.
    for (const char *name : {"INDEX_I.IX", "INDEX_K.IX", "INDEX_R.IX", "INDEX_D.IX", "INDEX_DI.IX",
                             "INDEX_N.IX", "INDEX_O.IX"})
        EXPECT_TRUE(exists(folder + "/" + name)) << name;
    EXPECT_EQ(readFile(folder + "/INDEX_I.IX"), before);
    EXPECT_GE(indexLibrary().findName("Busy"), 0);
    reader.finish();

    std::ofstream(folder + "/History.ix") << "h";
    std::ofstream(folder + "/IXK4.IX") << "copy";
    std::ofstream(folder + "/INDEX_I.IX~") << "left by a killed write";
    EXPECT_EQ(deleteIndexFiles(folder.c_str(), false), 0);
    EXPECT_FALSE(exists(folder + "/INDEX_I.IX"));
    EXPECT_FALSE(exists(folder + "/INDEX_I.IX~"));
    EXPECT_FALSE(exists(folder + "/History.ix"));
    EXPECT_TRUE(exists(folder + "/IXK4.IX"));    // copies are not index files here
    EXPECT_LT(indexLibrary().findName("Busy"), 0);
}

// The overwrite question comes after the lock is taken and before anything
// is deleted: another process asked then finds the index locked.
std::string heldFolder;
// The callback gets no data pointer of its own, so the folder comes through heldFolder, which must
// be set before the index is made. It answers yes only when a child process fails to take the lock
// and the folder then reports access denied. A no makes make() return -1, and that fails the test.
int32_t askWhileMaking(void *, const char *)
{
    const int reader = inChild([] {
        TextDB db;
        // The folder is set by hand because the lock is tried without opening the index. A result
        // of 0 means the child got the lock.
        db.indexDir = heldFolder.c_str();
        return db.lockIndex2(0x401) == 0 ? 0 : 1;
    });
    return reader == 1 && isIndexAccessDenied(heldFolder.c_str()) ? 1 : 0;
}

// A write of the information record killed before its rename leaves its
// new copy beside the index; deleting the index still removes the folder.
TEST_F(IndexMakerTest, DeletingRemovesTheCopyOfAKilledInformationWrite)
{
    const std::string folder = dir.file("killed");
    ASSERT_EQ(make("Killed", folder), 0);
    std::ofstream(folder + "/INDEX_I.IX~") << readFile(folder + "/INDEX_I.IX");
    EXPECT_EQ(deleteIndexFiles(folder.c_str(), false), 0);
    EXPECT_FALSE(exists(folder));
}

TEST_F(IndexMakerTest, NobodyOpensAnIndexWhileItIsMade)
{
    heldFolder = dir.file("held");
    ASSERT_EQ(make("Held", heldFolder), 0);
    MessageCallbacks saved;
    messageHandler.getCallbacks(saved);
    // Copied from the current callbacks so that just the yes/no question is replaced. The old ones
    // go back before the first check that could leave the test.
    MessageCallbacks asking = saved;
    asking.askYesNo = &askWhileMaking;
    messageHandler.setCallbacks(asking);
    const int result = make("Held", heldFolder);    // a no to the question gives -1
    messageHandler.setCallbacks(saved);
    EXPECT_EQ(result, 0);
    TextDB db;
    ASSERT_EQ(db.openIndex(heldFolder.c_str(), 1, 0xF0), 0);
    // Creation and its lock, as in the golden record: the replaced index starts its count again.
    EXPECT_EQ(db.info.updateCount, 2);
}

TEST_F(IndexMakerTest, AFileThatCannotBeWrittenUndoesTheCreation)
{
    const std::string folder = dir.file("broken");
    mkdir(folder.c_str(), 0700);
    mkdir((folder + "/INDEX_N.IX").c_str(), 0700);    // no noise list can be written
    EXPECT_EQ(make("Broken", folder), -1);
    // None of these files may remain after the failure, the lock file INDEX_U.IX included.
    for (const char *name : {"INDEX_I.IX", "INDEX_K.IX", "INDEX_R.IX", "INDEX_D.IX", "INDEX_O.IX",
                             "INDEX_U.IX"})
        EXPECT_FALSE(exists(folder + "/" + name)) << name;
    EXPECT_LT(indexLibrary().findName("Broken"), 0);
    // SetUp emptied the library, so 0 also rules out an entry under some other name.
    EXPECT_EQ(indexLibrary().count(), 0);
}

TEST_F(IndexMakerTest, NamesAndDefaultFolders)
{
    // Blanks at the ends go, and so do quotes, backslash, <, >, |, ? and *, while the colon stays.
    // A name may end up empty.
    const struct {
        const char *in;
        const char *out;
    } names[] = {{" My:Index* ", "My:Index"}, {"\"a\\b<c>d|e?f*\"", "abcdef"}, {"  ", ""},
                 {"plain", "plain"}};
    for (const auto &n : names) {
        XString name(n.in);
        cleanIndexName(name);
        EXPECT_STREQ(name.c_str(), n.out) << n.in;
    }
    XFilename folder;
    // A folder name is stricter than an index name: the colon goes as well, and "Quarterly reports
    // 2024" below is cut to the eight characters of "Quarterl".
    defaultIndexFolder("My:Index*", folder);
    EXPECT_EQ(std::string(folder.c_str()), dir.file("work/MyIndex"));
    mkdir(dir.file("work/MyIndex").c_str(), 0700);
    defaultIndexFolder("My:Index*", folder);
    // MyIndex is taken, and "MyIndex#1" would have nine characters, so the name is cut to six to
    // make room for "#1".
    EXPECT_EQ(std::string(folder.c_str()), dir.file("work/MyInde#1"));
    defaultIndexFolder("!!!", folder);
    EXPECT_EQ(std::string(folder.c_str()), dir.file("work/INDEX"));
    defaultIndexFolder("Quarterly reports 2024", folder);
    EXPECT_EQ(std::string(folder.c_str()), dir.file("work/Quarterl"));

    // A blank path takes the default folder; a temporary index keeps its
    // name and stays out of the library.
    ASSERT_EQ(make(" My:Index* ", ""), 0);
    EXPECT_TRUE(exists(dir.file("work/MyInde#1/INDEX_I.IX")));
    EXPECT_GE(indexLibrary().findName("My:Index"), 0);
    // addToLibrary is 1 here, so it is the name that keeps the index out.
    ASSERT_EQ(make("\1TEMP\1", dir.file("temp")), 0);
    EXPECT_LT(indexLibrary().findName("\1TEMP\1"), 0);
    TextDB db;
    ASSERT_EQ(db.openIndex(dir.file("temp").c_str(), 1, 0x40), 0);
    EXPECT_STREQ(db.info.name, "\1TEMP\1");
}

TEST_F(IndexMakerTest, RecognizeRenameAndCopy)
{
    // Made with addToLibrary 0, so that recognizing the index has something to add.
    ASSERT_EQ(make("Source", dir.file("source"), 0), 0);
    FakeHost host;
    // Both the path of INDEX_I.IX and the folder itself are accepted; the second call means the
    // same index and is refused.
    ASSERT_EQ(recognizeIndex((dir.file("source") + "/INDEX_I.IX").c_str()), 0);
    EXPECT_EQ(indexLibrary().findPath(dir.file("source").c_str()), indexLibrary().findName("Source"));
    EXPECT_NE(host.last().text().find("recognized"), std::string::npos);
    EXPECT_EQ(recognizeIndex(dir.file("source").c_str()), -1);    // already there

    ASSERT_EQ(renameIndex("Source", " Renamed* "), 0);
    EXPECT_GE(indexLibrary().findName("Renamed"), 0);
    TextDB db;
    db.keepName = 1;
    ASSERT_EQ(db.openIndex(dir.file("source").c_str(), 1, 0x40), 0);
    EXPECT_STREQ(db.info.name, "Renamed");
    db.close(0xB8F0);
    // "***" is empty after cleaning, and no index is called "Unknown".
    EXPECT_EQ(renameIndex("Renamed", "***"), -1);
    EXPECT_EQ(renameIndex("Unknown", "New"), -1);

    // The new folder comes before the source folder. The key file is copied byte for byte, and the
    // new name must not be in the library yet.
    ASSERT_EQ(copyIndex(dir.file("copy").c_str(), dir.file("source").c_str(), "Copy"), 0);
    EXPECT_EQ(readFile(dir.file("copy/INDEX_K.IX")), readFile(dir.file("source/INDEX_K.IX")));
    EXPECT_GE(indexLibrary().findName("Copy"), 0);
    EXPECT_EQ(copyIndex(dir.file("copy2").c_str(), dir.file("source").c_str(), "Copy"), -1);
}

} // namespace
