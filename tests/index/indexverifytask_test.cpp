// The verifier over indexes the index job made of the licence texts: sound
// ones pass with message 165; copies damaged in the document table, the
// information, the key file or the reference file fail with message 162
// and the failure text; renames, deep folders and a user's stop.
#include "index/indexverifytask.h"

#include "verifyfixture.h"
#include "objects/status/statushandler.h"
#include "objects/status/statusviewer.h"
#include "objects/status/textdrawbase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace verifyfixture;

namespace {

// The host's texts are compared whole, so the severity letter and the four-digit message number
// are part of what the tests pin down.
const std::string kOk = "$I 0165 Index is OK!";
const std::string kCorrupt = "$E 0162 Index is corrupted.";

// Starts a test with a finished index of the licence texts and an emptied host, so that shown()
// and stages() report only what the test itself sets off.
class VerifyTest : public LicenceIndexTest {
protected:
    void SetUp() override
    {
        LicenceIndexTest::SetUp();
        // When this assertion fails in SetUp, gtest skips the test body, so nothing is verified
        // against an index that was never finished.
        ASSERT_EQ(runJob(), 0);
        host.clear();
    }
    // The stages the debug log announced, in order.
    std::vector<std::string> stages() const
    {
        std::vector<std::string> out;
        // Searching with rfind from position 0 can match only at the start of the line, which
        // makes it a prefix test.
        for (const std::string &line : host.logLines())
            if (line.rfind("Verifying index (", 0) == 0)
                out.push_back(line);
        return out;
    }
};

TEST_F(VerifyTest, AnIndexOfTheLicenceTextsIsOk)
{
    ASSERT_GE(docCount(), 8);
    EXPECT_EQ(verifyIndex(folder.c_str()), 0);
    EXPECT_EQ(shown(), (std::vector<std::string>{kOk}));
    EXPECT_EQ(stages(), (std::vector<std::string>{"Verifying index (begin)", "Verifying index (paths)",
                                                  "Verifying index (docs)", "Verifying index (words)",
                                                  "Verifying index (done)"}));
    // A second update adds a fragment to every list it touches.
    write(docs + "/more.txt", "software licence freedom zebra\n");
    ASSERT_EQ(runJob(false), 0);
    host.clear();
    EXPECT_EQ(verifyIndex(folder.c_str()), 0);
    EXPECT_EQ(shown(), (std::vector<std::string>{kOk}));
}

// No documents is a sound state: the check must still reach its OK message when there is nothing
// to walk.
TEST_F(VerifyTest, AnIndexWithoutDocumentsIsOk)
{
    folder = dir.file("empty");
    makeIndex();
    host.clear();
    EXPECT_EQ(verifyIndex(folder.c_str()), 0);
    EXPECT_EQ(shown(), (std::vector<std::string>{kOk}));
}

TEST_F(VerifyTest, EveryItemIsVisitedOnce)
{
    IndexInfo i;
    // Read from the stored information before the run, so the task's total is held against figures
    // it did not supply.
    readInfo(i);
    IndexVerifyTask task;
    EXPECT_EQ(task.run(nullptr, folder.c_str()), 0);
    // Obsolete entries are taken off the sum: 10 documents, 1 folder and 500 words with 2 obsolete
    // make 509 items.
    EXPECT_EQ(task.itemTotal(), i.docCount + i.dirCount + i.wordCount - i.obsoleteCount);
    EXPECT_EQ(task.itemsVisited(), task.itemTotal());
}

TEST_F(VerifyTest, AFolderThatHoldsNoIndexGivesMessage1)
{
    const std::string missing = dir.file("nowhere");
    EXPECT_EQ(verifyIndex(missing.c_str()), -1);
    EXPECT_EQ(shown(), (std::vector<std::string>{"$E 0001 Unable to access index in directory " + missing + "."}));
    host.clear();
    // A null folder is reported like a missing one, with an empty name, hence the text that ends
    // in "directory ." with nothing between.
    EXPECT_EQ(verifyIndex(nullptr), -1);
    EXPECT_EQ(shown(), (std::vector<std::string>{"$E 0001 Unable to access index in directory ."}));
    host.clear();
    IndexVerifyTask task;
    EXPECT_EQ(task.run("No such index", nullptr), -1);
    ASSERT_EQ(shown().size(), 1u);
}

TEST_F(VerifyTest, ALibraryNameFindsItsFolder)
{
    ASSERT_EQ(indexLibrary().addIndex("Licences", folder.c_str()), 0);
    IndexVerifyTask task;
    EXPECT_EQ(task.run("Licences", nullptr), 0);
    EXPECT_EQ(shown(), (std::vector<std::string>{kOk}));
}

// The damage lambdas reach the index through a DamagedIndex reference. C++ refuses protected
// members through such a reference even inside the test's derived class, so the helpers are made
// public here.
class DamagedIndex : public VerifyTest {
public:
    using LicenceIndexTest::appendList;
    using LicenceIndexTest::docCount;
    using LicenceIndexTest::readInfo;
    using LicenceIndexTest::recordName;
    using LicenceIndexTest::setKey;
    using LicenceIndexTest::setRecordField;
    using LicenceIndexTest::wordValues;
    std::string indexFolder() const { return folder; }
    std::string readFile(const std::string &path) { return read(path); }
    void writeFile(const std::string &path, const std::string &bytes) { write(path, bytes); }
};

// One way to break the index. The function returns its expected text instead of storing it beside
// the name, because list offsets and document names are known only once the damage is done.
struct Damage {
    const char *what;
    // Damages the index of the test; gives the failure text expected.
    std::function<std::string(DamagedIndex &)> apply;
};

TEST_F(DamagedIndex, EachDamageGivesItsFailureText)
{
    // The same index, copied fresh for every case.
    const std::string sound = dir.file("sound");
    // Without options, copy creates the target folder and takes the files directly inside the
    // source, but does not descend into subfolders.
    std::filesystem::copy(folder, sound);
    const std::vector<Damage> cases = {
        {"a name key past the document count",
         [](DamagedIndex &d) {
             IndexInfo i;
             d.readInfo(i);
             const std::string name = d.recordName(i.docCount, true);
             // Only the count drops; the name key and record of the last document stay. With 10
             // documents the count becomes 9, and the key that leads to document 10 now points
             // past it.
             i.docCount -= 1;
             i.write((d.indexFolder() + "/INDEX_I.IX").c_str());
             return "Document: \"" + name + "\"";
         }},
        {"a record whose DocId disagrees",
         [](DamagedIndex &d) {
             const std::string name = d.recordName(3, true);
             // Slot 3 now claims to be document 5. The name is untouched, so the failure still
             // names the document of slot 3.
             d.setRecordField(3, "DocId", 5);
             return "Document: \"" + name + "\"";
         }},
        {"a record whose PathId disagrees",
         [](DamagedIndex &d) {
             const std::string name = d.recordName(2, true);
             d.setRecordField(2, "PathId", 77);
             return "Document: \"" + name + "\"";
         }},
        {"a name key that leads to another document",
         [](DamagedIndex &d) {
             // Folder id 1 is the documents' folder; "0001" sorts first.
             const int32_t values[3] = {4, 0, 0};
             // The key leads to document 4, whose record holds another name. The failure quotes
             // the key without its four-digit folder id, so "0001AAA-first" appears as
             // "AAA-first". The first argument picks the tree: 1 for names, 0 for words.
             d.setKey(1, "0001AAA-first", values);
             return std::string("Document: \"AAA-first\"");
         }},
        {"word keys out of order, the first key of a leaf edited below its predecessors",
         [](DamagedIndex &d) {
             const std::string name = d.indexFolder() + "/INDEX_K.IX";
             std::string bytes = d.readFile(name);
             // Little-endian reads. The casts to uint8_t keep a byte above 127 from being
             // sign-extended: bytes 17 and 00 (hexadecimal) give 23.
             auto u16 = [&](std::size_t at) { return static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8; };
             auto u32 = [&](std::size_t at) { return static_cast<uint32_t>(u16(at) | u16(at + 2) << 16); };
             // The first key of a leaf (its entry offset in slot 0), as an offset into the file.
             auto firstKey = [&](std::size_t page) { return page + 23 + u16(page + 23) + 14; };
             // Goes through the file in 4096-byte pages, leaving out the first. Entry offsets
             // count from byte 23 of a page and a key's text starts 14 bytes into its entry: slot
             // value 100 in the page at 8192 puts the text at 8192 + 23 + 100 + 14 = 8329.
             for (std::size_t page = 4096; page + 4096 <= bytes.size(); page += 4096) {
                 // Wanted is a leaf ('L') with at least two entries (count at byte 7) and a leaf
                 // before it (page number at byte 19, where 0 means none).
                 if (bytes[page] != 'L' || u16(page + 7) < 2 || u32(page + 19) == 0)
                     continue;
                 // Page numbers start at 4096 for the beginning of the file: number 4098 is the
                 // page at offset (4098 - 4096) * 4096 = 8192.
                 const std::size_t before = (u32(page + 19) - 4096) * 4096;
                 const std::size_t key = firstKey(page);
                 const std::size_t beforeKey = firstKey(before);
                 // Both leaves must begin with a word key, marked '3', followed by a letter. The
                 // preceding leaf then ends on a letter too, and the '0' written below sorts
                 // before it.
                 if (bytes[key] != '3' || bytes[key + 1] < 'b' || bytes[key + 1] > 'z' || bytes[beforeKey] != '3' ||
                     bytes[beforeKey + 1] < 'a' || bytes[beforeKey + 1] > 'z')
                     continue;
                 // Swapping one byte for another keeps the key's length, so entry offsets and the
                 // rest of the page still fit and only the order is wrong.
                 bytes[key + 1] = '0';
                 d.writeFile(name, bytes);
                 // The length stands in the entry's first two bytes, 14 before the text, and
                 // includes the leading '3', which the message leaves out: "3house" becomes
                 // "30ouse" and is reported as "0ouse".
                 const std::size_t length = u16(key - 14);
                 return "Word: \"" + bytes.substr(key + 1, length - 1) + "\" Word out of order";
             }
             // Without a suitable leaf the case must fail visibly. ADD_FAILURE works in a lambda
             // that returns a value, whereas a fatal assertion would need a void function.
             ADD_FAILURE() << "no leaf to edit";
             return std::string();
         }},
        {"a word leaf the key file cannot read",
         [](DamagedIndex &d) {
             const std::string name = d.indexFolder() + "/INDEX_K.IX";
             std::string bytes = d.readFile(name);
             auto u16 = [&](std::size_t at) { return static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8; };
             auto u32 = [&](std::size_t at) { return static_cast<uint32_t>(u16(at) | u16(at + 2) << 16); };
             // Slot n is a 16-bit offset at page + 23 + 2n; the entry it leads to starts with the
             // text's length. Slot 2 of the page at 8192 is read at 8219.
             auto slotKey = [&](std::size_t page, int slot) {
                 const std::size_t entry = page + 23 + u16(page + 23 + 2 * slot);
                 return bytes.substr(entry + 14, u16(entry));
             };
             for (std::size_t page = 4096; page + 4096 <= bytes.size(); page += 4096) {
                 if (bytes[page] != 'L' || u32(page + 19) == 0 || u16(page + 7) < 1)
                     continue;
                 const std::size_t before = (u32(page + 19) - 4096) * 4096;
                 // Both leaves must start with word keys, so that the walk over the words is what
                 // crosses from one to the other.
                 if (slotKey(page, 0)[0] != '3' || slotKey(before, 0)[0] != '3')
                     continue;
                 // The damaged leaf can give no word of its own, so the failure names the last
                 // word of the leaf before it, the last one read successfully.
                 const std::string last = slotKey(before, u16(before + 7) - 1);
                 bytes[page] = 'X';
                 d.writeFile(name, bytes);
                 return "Word: \"" + last.substr(1) + "\" Key file damaged";
             }
             ADD_FAILURE() << "no leaf to damage";
             return std::string();
         }},
        {"a list whose ids rise",
         [](DamagedIndex &d) {
             // Each part alone is in falling order (2, 1 and then 3); the breach comes only where
             // the list passes from the first part to the second, as 3 follows 1.
             const int32_t at = d.appendList("software", {{{2, {7}}, {1, {3}}}, {{3, {9}}}});
             return "Word \"software\" Ref Pointer: " + std::to_string(at) + " Id out of order: 3 > 1 Prev Document = " +
                    d.recordName(1) + " (id = 1)";
         }},
        {"a list with an id past the document count",
         [](DamagedIndex &d) {
             // The smallest id that must be refused: with 10 documents the list names document 11.
             const int32_t past = d.docCount() + 1;
             const int32_t at = d.appendList("software", {{{past, {1}}}});
             return "Word \"software\" Ref Pointer: " + std::to_string(at) +
                    " id > docCount: id = " + std::to_string(past);
         }},
        {"a list whose hit positions fall",
         [](DamagedIndex &d) {
             // Stored order is falling; these rise as stored, so they fall
             // as read.
             const int32_t at = d.appendList("software", {{{4, {2, 9, 11}}, {2, {3, 5}}}});
             // Document 4's positions are read as 11, 9, 2, so the first breach is 9 after 11.
             // Document 2's positions are wrong as well, but the run has ended before it gets
             // there.
             return "Word \"software\" Ref Pointer: " + std::to_string(at) + " Cite out of order: 9 < 11 Document = " +
                    d.recordName(4) + " (id = 4)";
         }},
        {"a list that runs past the end of the file",
         [](DamagedIndex &d) {
             std::vector<int32_t> v = d.wordValues("software");
             const int32_t size =
                 static_cast<int32_t>(std::filesystem::file_size(d.indexFolder() + "/INDEX_R.IX"));
             // Leaves a single byte between the list's start and the end of the file: in a file of
             // 5000 bytes the pointer becomes 4999. The key's other values stay as they were.
             v[0] = size - 1;
             d.setKey(0, "software", v.data());
             return "Word \"software\" Ref Pointer: " + std::to_string(size - 1) + " List damaged";
         }},
    };
    for (const Damage &c : cases) {
        SCOPED_TRACE(c.what);
        // The damaged copy is removed whole before the sound one is put back, so no case inherits
        // the damage of the one before it.
        std::filesystem::remove_all(folder);
        std::filesystem::copy(sound, folder);
        const std::string expected = c.apply(*this);
        // Cleared after the damage is done, so that messages from the helpers do not count as the
        // verifier's.
        host.clear();
        EXPECT_EQ(verifyIndex(folder.c_str()), -1);
        // The key file names a page it cannot read on the error channel first.
        std::vector<std::string> texts = shown();
        const bool pageReported = expected.find(" Key file damaged") != std::string::npos;
        // How many page reports come first is left open; only the last two texts are kept, and
        // they must be the verdict followed by its reason.
        if (pageReported && texts.size() > 2)
            texts.erase(texts.begin(), texts.end() - 2);
        EXPECT_EQ(texts, (std::vector<std::string>{kCorrupt, expected}));
        EXPECT_TRUE(hasLine(host, expected));
        // The first failure ends the run: nothing behind it is examined.
        EXPECT_EQ(stages().back() == "Verifying index (done)", false);
    }
}

TEST_F(VerifyTest, ARenamedDocumentIsSound)
{
    const std::string oldName = docs + "/BSD";
    const std::string newName = docs + "/bsd-renamed.txt";
    {
        // The inner scope closes and destroys the writer before the verifier opens the same index.
        TextDB writer;
        ASSERT_EQ(writer.openIndex(folder.c_str(), kIndexModeUpdate, kIndexContentMask), 0);
        ASSERT_EQ(writer.renameFile(oldName.c_str(), newName.c_str()), 0);
        writer.close(kIndexWhole);
    }
    EXPECT_EQ(verifyIndex(folder.c_str()), 0);
    EXPECT_EQ(shown(), (std::vector<std::string>{kOk}));
}

TEST_F(VerifyTest, ANameKeyThatDiffersFromItsRecordInLetterCaseOnlyIsSound)
{
    int32_t id = 1;
    // Ids depend on the order of indexing, so the document is looked up by its bare name. Without
    // a match the loop stops at docCount() + 1, which the assertion after it catches.
    while (id <= docCount() && recordName(id, true) != "BSD")
        ++id;
    ASSERT_LE(id, docCount());
    const int32_t values[3] = {id, 0, 0};
    setKey(1, "0001bsd", values);
    EXPECT_EQ(verifyIndex(folder.c_str()), 0);
    EXPECT_EQ(shown(), (std::vector<std::string>{kOk}));
}

TEST_F(VerifyTest, AnIndexInADeepFolderIsVerified)
{
    std::string deep = dir.file("d");
    // Each round adds 29 characters, so the path ends up between 300 and 328 long while every
    // single folder name stays short.
    while (deep.size() < 300)
        deep += "/a-folder-name-of-some-length";
    ASSERT_GE(deep.size(), 300u);
    // Only the parent is created; the copy makes the last folder itself.
    std::filesystem::create_directories(std::filesystem::path(deep).parent_path());
    std::filesystem::copy(folder, deep);
    EXPECT_EQ(verifyIndex(deep.c_str()), 0);
    EXPECT_EQ(shown(), (std::vector<std::string>{kOk}));
}

// A viewer whose user presses stop at once.
class StoppingViewer : public StatusViewer {
public:
    explicit StoppingViewer(TaskControl *task) : StatusViewer(task) {}
    void update() override { ++updates; }
    // Stop is reported at every poll, so a refused question is followed by another one.
    int cancelRequested() override { return 1; }
    void resume() override {}
    // Static because the viewer is created through the hook and the test holds no pointer to it.
    static int updates;
};
int StoppingViewer::updates = 0;

StatusViewer *makeStoppingViewer(StatusHandler &handler) { return new StoppingViewer(handler.task()); }

class StopTest : public VerifyTest {
protected:
    void SetUp() override
    {
        VerifyTest::SetUp();
        // Installed after the base SetUp, so that the index job run there is not itself asked to
        // stop.
        StatusHandler::setViewerHooks(makeStoppingViewer, nullptr);
    }
    void TearDown() override
    {
        // The hooks are static and outlive the test; left in place, they would hand the stopping
        // viewer to later tests.
        StatusHandler::setViewerHooks(nullptr, nullptr);
        VerifyTest::TearDown();
    }
};

// A stop is not a failure: the result is 0 and neither verdict appears. The stages for documents
// and words are left out, yet the closing "done" is still logged.
TEST_F(StopTest, YesAtQuestion190EndsTheCheckWithoutAVerdict)
{
    host.answer(1);
    EXPECT_EQ(verifyIndex(folder.c_str()), 0);
    EXPECT_EQ(shown(), (std::vector<std::string>{"$Q 0190 Halt verify?"}));
    EXPECT_EQ(stages(), (std::vector<std::string>{"Verifying index (begin)", "Verifying index (paths)",
                                                  "Verifying index (done)"}));
}

TEST_F(StopTest, NoAtQuestion190GoesOnToTheEnd)
{
    // A default answer serves however many times question 190 comes up, which is why only the
    // first and last texts are checked.
    host.defaultAnswer = 0;
    StoppingViewer::updates = 0;
    EXPECT_EQ(verifyIndex(folder.c_str()), 0);
    const std::vector<std::string> texts = shown();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), kOk);
    EXPECT_EQ(texts.front(), "$Q 0190 Halt verify?");
    EXPECT_GT(StoppingViewer::updates, 0);
}

class Lines : public TextDrawBase {
public:
    void output() override
    {
        TextDrawBase::output();
        std::string s;
        for (const uint8_t *r = firstRun(); r != nullptr; r = nextRun(r))
            s.append(runText(r), runLength(r));
        // For a line of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the
        // whole string is erased.
        s.erase(s.find_last_not_of(' ') + 1);
        drawn.push_back(s);
    }
    std::vector<std::string> drawn;
};

TEST_F(VerifyTest, StatusLinesNameTheIndexTheShareDoneAndTheItem)
{
    IndexVerifyTask task;
    EXPECT_STREQ(task.title(), "Verify Index");
    EXPECT_EQ(task.question(), 190);
    ASSERT_EQ(task.run(nullptr, folder.c_str()), 0);
    // Set after the run, so it replaces whatever item was last visited; the status line keeps its
    // first 45 characters and ends at "forty-fiv".
    task.setItem("an item of a length well beyond the forty-five characters shown");
    Lines lines;
    lines.setWidth(120);
    task.getText(lines);
    EXPECT_EQ(lines.drawn, (std::vector<std::string>{
                               "Index:  Licences",
                               "100 percent done verifying index",
                               "Checking: \"an item of a length well beyond the forty-fiv\"",
                           }));
}

} // namespace
