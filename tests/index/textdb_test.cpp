/*
 * Opens, changes and closes index folders through TextDB, and checks both the object's state and
 * the files left on disk. The tests start from a ready-made index folder, often alter one of its
 * files, and then call openIndex() with a mode and a mask in which each bit stands for a file.
 * Mode 7 locks the folder for writing and raises its update count, while mode 1 reads. Where files
 * are compared or a folder is opened again, the earlier TextDB is closed or out of scope first,
 * since closing is what saves the record and lets go of the lock. Messages are caught by a
 * FakeHost made before the call that shows them.
 */
#include "index/textdb.h"

#include "fakehost.h"
#include "include/trvdll.h"
#include "index/indexfixture.h"
#include "index/indexlibrary.h"
#include "objects/containers/stringset.h"
#include "platform/sharedfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <cstring>
#include <new>
#include <random>
#include <string>
#include <vector>

namespace {

// ---- names, bad input ------------------------------------------------------------

TEST_F(IndexFolderTest, FileNamesAndKeyFileVersions)
{
    XFilename path;
    const struct {
        uint32_t bit;
        const char *name;
    } names[] = {{0x10, "INDEX_K.IX"}, {0x20, "INDEX_R.IX"},  {0x40, "INDEX_I.IX"},
                 {0x80, "INDEX_D.IX"}, {0x100, "INDEX_U.IX"}, {0x400, "INDEX_DI.IX"},
                 {0x8000, "INDEX_O.IX"}, {0x100000, "CNCL.TMP"}, {0x800000, "FILELIST.TMP"}};
    // The same path object is used throughout, so each call must replace the name before it.
    for (const auto &n : names) {
        ASSERT_EQ(indexFileName(path, "/ix", n.bit), 0);
        EXPECT_EQ(std::string(path.c_str()), std::string("/ix/") + n.name);
    }
    FakeHost host;
    // 0x10000, shown as 65536 in the message, stands for no file. The path still holds the last
    // name of the loop and must come back empty, so that a caller who overlooks the -1 has no
    // wrong file in hand.
    EXPECT_EQ(indexFileName(path, "/ix", 0x10000), -1);
    EXPECT_TRUE(path.isEmpty());
    EXPECT_TRUE(shownText(host, "ERROR Illegal index file type: 65536"));
    // Version 0 of the key file has the plain name; version 3 carries its number, as IXK3.IX.
    keyFileName(path, "/ix", 0);
    EXPECT_STREQ(path.c_str(), "/ix/INDEX_K.IX");
    keyFileName(path, "/ix", 3);
    EXPECT_STREQ(path.c_str(), "/ix/IXK3.IX");
}

TEST_F(IndexFolderTest, BadInputOpensAndWritesNothing)
{
    FakeHost host;
    // Both files are kept as they were and compared after the inner block, so that anything
    // written by the destructor would be noticed too.
    const std::string before = dir.read("INDEX_I.IX");
    const std::string lockBefore = dir.read("INDEX_U.IX");
    {
        TextDB db;
        EXPECT_EQ(db.openIndex(nullptr, 7, 0xF0), -1);
        EXPECT_EQ(db.openIndex("   ", 7, 0xF0), -1);
        // The mask 0x8 lies below 16, the lowest file bit, and is refused with a message before
        // the folder is locked.
        EXPECT_EQ(db.openIndex(folder.c_str(), 7, 0x8), -1);
        EXPECT_TRUE(shownText(host, "ERROR TextDB::open(flags < 16)"));
        EXPECT_FALSE(db.isLocked());
        EXPECT_EQ(db.openFiles, 0u);
    }
    EXPECT_EQ(dir.read("INDEX_I.IX"), before);
    EXPECT_EQ(dir.read("INDEX_U.IX"), lockBefore);

    // A bit without an open action: locked, the rest open, -1.
    TextDB db;
    EXPECT_EQ(db.openIndex(folder.c_str(), 1, 0x40C0 | 0x10), -1);
    // The mask adds up to 0x40D0. Without 0x4000, which has no open action, 0xD0 is left: the
    // files of bits 0x10, 0x40 and 0x80. The failure does not close them again.
    EXPECT_EQ(db.openFiles, 0xD0u);
    EXPECT_EQ(db.openFile(1, 0x80), 0x80u);    // already open: its bit again
    EXPECT_TRUE(hasLine(host, "    already open"));
}

TEST_F(IndexFolderTest, OpeningAnotherFolderReleasesTheFirst)
{
    IoTestDir other;
    writeTestIndex(other.path());
    TextDB db;
    ASSERT_EQ(db.openIndex(folder.c_str(), 7, 0xF0), 0);
    // The writer holds the first folder, so others are denied access to it until the same object
    // opens the second.
    EXPECT_TRUE(isIndexAccessDenied(folder.c_str()));
    ASSERT_EQ(db.openIndex(other.path().c_str(), 1, 0x40), 0);
    EXPECT_FALSE(isIndexAccessDenied(folder.c_str()));
    // The four files of the first folder, 0xF0, are no longer counted; just the one opened in the
    // second is.
    EXPECT_EQ(db.openFiles, 0x40u);
    EXPECT_STREQ(db.indexDir.c_str(), other.path().c_str());
}

TEST_F(IndexFolderTest, SafeCastKnowsOnlyLiveOpenedIndexes)
{
    FakeHost host;
    EXPECT_EQ(TextDB::safeCast(nullptr), nullptr);
    // A block as large as a TextDB but all zeros: safeCast() can look at the whole of it and must
    // still refuse it, with a message.
    std::vector<char> zeros(sizeof(TextDB), 0);
    EXPECT_EQ(TextDB::safeCast(zeros.data()), nullptr);
    EXPECT_TRUE(hasLine(host, "TextDB::safeCast -- invalid pointer "));

    // Static storage outlives the object built in it, so the last safeCast() below looks at memory
    // the program still owns after the destructor has run.
    alignas(TextDB) static unsigned char place[sizeof(TextDB)];
    TextDB *db = new (place) TextDB;
    // Construction alone is not enough; the pointer is accepted once an index has been opened.
    EXPECT_EQ(TextDB::safeCast(db), nullptr);    // nothing read yet
    ASSERT_EQ(db->openIndex(folder.c_str(), 1, 0x40), 0);
    EXPECT_EQ(TextDB::safeCast(db), db);
    // Compared with the count just before the destructor, so other live objects do not matter.
    const int32_t live = TextDB::liveCount();
    db->~TextDB();
    EXPECT_EQ(TextDB::liveCount(), live - 1);
    EXPECT_EQ(TextDB::safeCast(place), nullptr);
}

// ---- information -----------------------------------------------------------------

TEST_F(IndexFolderTest, VersionsAndOlderRecords)
{
    // Versions from 400 to 599 are accepted. Both ends are tried together with the number just
    // outside them, and the message must appear exactly when the open fails.
    const struct {
        int16_t version;
        bool accepted;
    } versions[] = {{399, false}, {400, true}, {450, true}, {599, true}, {600, false}};
    for (const auto &v : versions) {
        IoTestDir other;
        writeTestIndex(other.path(), 1, v.version);
        FakeHost host;
        TextDB db;
        EXPECT_EQ(db.openIndex(other.path().c_str(), 1, 0x40) == 0, v.accepted) << v.version;
        EXPECT_EQ(shownText(host, "incompatible format"), !v.accepted) << v.version;
    }

    IndexInfo info;
    info.read(dir.file("INDEX_I.IX").c_str());
    // With flagsValid at 0 the three flags of the record do not count: they are stored as 0 here
    // and must come out as 1 after opening.
    info.flagsValid = 0;
    info.foldCase = 0;
    info.stripAccents = 0;
    info.relativePaths = 0;
    info.write(dir.file("INDEX_I.IX").c_str());
    TextDB db;
    ASSERT_EQ(db.openIndex(folder.c_str(), 1, 0x40), 0);
    EXPECT_EQ(db.info.foldCase, 1);
    EXPECT_EQ(db.info.stripAccents, 1);
    EXPECT_EQ(db.info.relativePaths, 1);
}

TEST_F(IndexFolderTest, OptionsSectionOverridesTheRecord)
{
    // With the slash put before it the root is 601 characters long. It must be ignored as a whole
    // and not cut, so the path base stays the index folder.
    const std::string longRoot(600, 'r');
    const struct {
        const char *section;
        uint8_t foldCase;
        uint8_t stripAccents;
        const char *name;
        // The section speaks of sensitivity and the record of folding, so the sense turns round:
        // "CaseSensitive = Yes" gives foldCase 0. Values left out of the section keep what the
        // record says, and without a DocRoot the path base is the folder itself.
        std::string pathBase;
    } cases[] = {
        {"", 1, 1, "Fixture", folder},
        {"Textrova Index Options\r\nCaseSensitive = Yes\r\n", 0, 1, "Fixture", folder},
        {"Textrova Index Options\nAccentSensitive = yes\nName = Other\n", 1, 0, "Other", folder},
        {"Textrova Index Options\r\nDocRoot = /srv/docs\r\n", 1, 1, "Fixture", "/srv/docs"},
        {nullptr, 1, 1, "Fixture", folder},    // a root over 511 characters
        {"Another Section\r\nCaseSensitive = Yes\r\n", 1, 1, "Fixture", folder},
    };
    for (const auto &c : cases) {
        // A null section marks the row whose text has to be built from the long root.
        const std::string text = c.section != nullptr
                                     ? std::string(c.section)
                                     : "Textrova Index Options\r\nDocRoot = /" + longRoot + "\r\n";
        dir.write("INDEX_O.IX", text);
        TextDB db;
        ASSERT_EQ(db.openIndex(folder.c_str(), 1, 0x40), 0) << text;
        EXPECT_EQ(db.info.foldCase, c.foldCase) << text;
        EXPECT_EQ(db.info.stripAccents, c.stripAccents) << text;
        EXPECT_STREQ(db.info.name, c.name) << text;
        EXPECT_EQ(std::string(db.pathBase.c_str()), c.pathBase) << text;
    }
}

TEST_F(IndexFolderTest, WriterSavesRecordAndSectionAtUnlock)
{
    dir.write("INDEX_O.IX", "Textrova Index Options\r\nDocRoot = /srv/docs\r\n");
    {
        TextDB db;
        ASSERT_EQ(db.openIndex(folder.c_str(), 7, 0x40), 0);
        // Opening for writing has already raised the count, before any change is made or saved.
        EXPECT_EQ(db.info.updateCount, 2);
        db.info.docCount = 5;
        // The mask names more files than are open; the result holds just 0x40, the one that was
        // closed. The document count set above is saved here.
        EXPECT_EQ(db.close(0xB8F0), 0x40);
    }
    // The section is written out whole: DocRoot survives from the old text, and the lines it
    // lacked are filled in from the record.
    EXPECT_EQ(dir.read("INDEX_O.IX"), "Textrova Index Options\r\nName = Fixture\r\nDocRoot = /srv/docs\r\n"
                                      "RelativePaths = Yes\r\nCaseSensitive = No\r\nAccentSensitive = No\r\n");
    TextDB db;
    ASSERT_EQ(db.openIndex(folder.c_str(), 7, 0x40), 0);
    EXPECT_EQ(db.info.docCount, 5);
    EXPECT_EQ(db.info.updateCount, 3);    // two locks for writing, two raises
    // A record that cannot be written is not reported as saved.
    std::filesystem::remove(dir.file("INDEX_I.IX"));
    // A folder in the record's place makes writing the file fail. close() must then return -1 but
    // still give up the lock, or the index would stay closed to others.
    std::filesystem::create_directory(dir.file("INDEX_I.IX"));
    EXPECT_EQ(db.close(0xB8F0), -1);
    EXPECT_FALSE(db.isLocked());
}

TEST_F(IndexFolderTest, DamagedOptionsSectionsGiveSoundValues)
{
    const std::string good = "Textrova Index Options\r\nName = Reports\r\nDocRoot = /srv/docs\r\n"
                             "RelativePaths = No\r\nCaseSensitive = Yes\r\nAccentSensitive = No\r\n";
    std::mt19937 random(5);
    for (int round = 0; round < 200; ++round) {
        std::string bytes = good;
        // Three kinds of damage take turns: a cut at any length from nothing to the whole text,
        // six random bit flips, and values far longer than their fields, the last one without a
        // line end.
        if (round % 3 == 0)
            bytes.resize(random() % (bytes.size() + 1));
        else if (round % 3 == 1)
            for (int flips = 0; flips < 6; ++flips)
                bytes[random() % bytes.size()] ^= static_cast<char>(1 << (random() % 8));
        else
            bytes = "Textrova Index Options\r\nName = " + std::string(3000, 'n') + "\r\nDocRoot = " +
                    std::string(random() % 3000, static_cast<char>('a' + round % 26));
        dir.write("INDEX_O.IX", bytes);
        TextDB db;
        ASSERT_EQ(db.openIndex(folder.c_str(), 1, 0x40), 0);
        // Whatever the section holds, the open succeeds, texts end within their fields, flags stay
        // 0 or 1 and a path base is set.
        EXPECT_LT(std::strlen(db.info.name), sizeof db.info.name);
        EXPECT_LT(std::strlen(db.info.docRoot), sizeof db.info.docRoot);
        EXPECT_LE(db.info.foldCase, 1);
        EXPECT_LE(db.info.relativePaths, 1);
        EXPECT_FALSE(db.pathBase.isEmpty());
    }
}

TEST_F(IndexFolderTest, FillIndexInfoDump)
{
    IndexInfo info;
    info.read(dir.file("INDEX_I.IX").c_str());
    // Of 10 documents 3 are obsolete, so the public record must show 7 at byte 4 and the 3 by
    // itself at byte 20.
    info.docCount = 10;
    info.obsoleteCount = 3;
    info.dirCount = 4;
    info.wordCount = 99;
    info.fragmentCount = 0;    // a new index: fragmentation 0, not -1
    info.foldCase = 0;
    info.stripAccents = 1;
    info.created = 0;
    // 31 characters and their terminator. In the public record they run from byte 92 to 122, with
    // the zero at 123.
    std::strcpy(info.indexTag, "0123456789012345678901234567890");
    info.write(dir.file("INDEX_I.IX").c_str());

    TextDB db;
    ASSERT_EQ(db.openIndex(folder.c_str(), 1, 0x40), 0);
    ::trvIndexInfo out;
    // Filled with 0xEE first, so that bytes fillIndexInfo() leaves alone can be told from those it
    // sets to 0.
    std::memset(static_cast<void *>(&out), 0xEE, sizeof out);
    db.fillIndexInfo(out);
    static_assert(sizeof(::trvIndexInfo) == 192, "the public record is 192 bytes");
    unsigned char bytes[192];
    // The offsets are checked on raw bytes, because callers depend on the layout of the record and
    // not just on its field names.
    std::memcpy(bytes, &out, sizeof bytes);
    // Puts four bytes together, lowest first. The top byte is made unsigned before the shift, as
    // 0xEE shifted by 24 does not fit a signed int.
    auto u32 = [&](int at) {
        return static_cast<uint32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                     static_cast<uint32_t>(bytes[at + 3]) << 24);
    };
    EXPECT_EQ(u32(0), 0xEEEEEEEEu);             // the size field is the caller's
    EXPECT_EQ(u32(4), 7u);
    EXPECT_EQ(u32(8), 99u);
    EXPECT_EQ(u32(12), 4u);
    EXPECT_EQ(u32(16), 0u);
    EXPECT_EQ(u32(20), 3u);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(bytes + 24)), "Fixture");
    for (int i = 64; i < 85; ++i)
        EXPECT_EQ(bytes[i], 0xEE) << "dates untouched while 0, byte " << i;
    // The public flags say the opposite of the record's: stripAccents 1 becomes 0 here, and
    // foldCase 0 becomes 1 in the next byte.
    EXPECT_EQ(bytes[85], 0);     // accent-sensitive: no
    EXPECT_EQ(bytes[86], 1);     // case-sensitive
    EXPECT_EQ(bytes[87], 1);
    EXPECT_EQ(static_cast<int64_t>(u32(88)), TextDB::indexSize(folder.c_str(), 0xB8F0));
    EXPECT_EQ(std::string(reinterpret_cast<char *>(bytes + 92)), "0123456789012345678901234567890");
    EXPECT_EQ(bytes[123], 0);
    for (int i = 124; i < 192; ++i)
        EXPECT_EQ(bytes[i], 0xEE) << i;
}

TEST_F(IndexFolderTest, IndexSizeCountsTheSelectedFiles)
{
    // None of these three files may add to the first sum. INDEX_O.IX is left out although its bit
    // 0x8000 is in the mask 0xB8F0, while INDEX_DI.IX is counted although its bit 0x400 is not.
    dir.write("INDEX_O.IX", std::string(1000, 'o'));
    dir.write("INDEX_T.IX", std::string(10, 't'));
    dir.write("IXK3.IX", std::string(77, 'k'));
    const int64_t whole = TextDB::indexSize(folder.c_str(), 0xB8F0);
    int64_t expected = 0;
    for (const char *name : {"INDEX_I.IX", "INDEX_K.IX", "INDEX_R.IX", "INDEX_D.IX", "INDEX_DI.IX"})
        expected += static_cast<int64_t>(dir.read(name).size());
    EXPECT_EQ(whole, expected);
    // 0x4000 selects INDEX_T.IX alone, which has the ten bytes written above.
    EXPECT_EQ(TextDB::indexSize(folder.c_str(), 0x4000), 10);
}

TEST_F(IndexFolderTest, ReaderOfAnOlderVersionRetriesWithTheCurrentOne)
{
    IndexInfo info;
    info.read(dir.file("INDEX_I.IX").c_str());
    info.keyFileVersion = 3;
    info.write(dir.file("INDEX_I.IX").c_str());
    // The record now names version 3, and the key file exists under that name alone, so an open
    // that tried just INDEX_K.IX would fail.
    std::filesystem::rename(dir.file("INDEX_K.IX"), dir.file("IXK3.IX"));
    TextDB db;
    ASSERT_EQ(db.openIndex(folder.c_str(), 1, 0xF0), 0);
    EXPECT_STREQ(db.keyFile.fileName().c_str(), dir.file("IXK3.IX").c_str());
    XFilename k;
    // The name made from the bit does not follow the version; the file really open is known from
    // keyFile.
    db.indexFileName(k, 0x10);
    EXPECT_STREQ(k.c_str(), dir.file("INDEX_K.IX").c_str());
}

TEST_F(IndexFolderTest, JobFilesReadBack)
{
    // Blanks do not separate entries here, so "my file.txt" stays one entry. It has to be quoted
    // in the job file, where blanks do separate them.
    StringSet include("*.txt,*.doc;my file.txt", ",;");
    StringSet exclude;
    exclude.append("old*");
    ASSERT_EQ(TextDB::writeJobFiles(folder.c_str(), include, exclude, "/docs/reports"), 0);
    EXPECT_EQ(dir.read("INDEX_S.IX"), "I *.txt *.doc \"my file.txt\"\r\nE old*\r\n");
    // Written by hand in a looser form: small key letters, commas and semicolons between entries,
    // and a line with an unknown key that must be passed over.
    dir.write("INDEX_S.IX", "i  a.txt, \"b c.txt\";d.txt\r\nx ignored\r\ne z*\r\n");
    ::trvIndexInfo out;
    StringSet in;
    StringSet ex;
    XString list;
    ASSERT_EQ(TextDB::trvIndexInfo(folder.c_str(), out, in, ex, list), 0);
    ASSERT_EQ(in.count(), 3);
    EXPECT_STREQ(in.getString(1), "b c.txt");
    EXPECT_STREQ(ex.getString(0), "z*");
    // Just INDEX_S.IX was replaced, so the list still comes from what writeJobFiles() stored.
    EXPECT_STREQ(list.c_str(), "/docs/reports");
    EXPECT_STREQ(out.name, "Fixture");
}

} // namespace
