/*
 * Checks the two text forms of a DocAddInfo entry: the listed line of date, size and name that
 * readListed takes, and the full line with a path id that write produces and readFull takes back.
 * entry() builds a value and written() turns it into a line, which string streams feed to the
 * readers. The checks run from exact bytes over round trips and relative names to malformed, cut
 * and bit-flipped lists. ListedNamesAreMadeFull changes the current folder of the whole process
 * and sets it back at its end.
 */
#include "index/docaddinfo.h"

#include "import/docinfo.h"
#include "io/iotestdir.h"
#include "objects/setup/dirsearcher.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <unistd.h>

namespace {

DocAddInfo entry(const char *name, int32_t size, int32_t pathId, const char *date)
{
    DocAddInfo e;
    e.FileName = name;
    e.FileSize = size;
    e.PathId = pathId;
    e.ModDate.parse(date);
    return e;
}

// EXPECT is used here because the ASSERT macros return without a value and so cannot stand in a
// function that returns a string.
std::string written(const DocAddInfo &e)
{
    std::ostringstream out;
    EXPECT_EQ(e.write(out), 0);
    return out.str();
}

TEST(DocAddInfoTest, GoldenLinesOfBothLists)
{
    // Derived by hand from the two layouts: a 24-hour time, one blank
    // before the size, two before the path id, the name right after it.
    const DocAddInfo e = entry("/docs/a b.txt", 1234, 3, "03/07/2024 14:05:09");
    EXPECT_EQ(written(e), "03/07/2024 14:05:09 1234  3/docs/a b.txt\n");

    // The file listing writes "FILELIST.TMP"; the reader takes its lines.
    std::ostringstream listed;
    // The two flags select the columns that readListed expects. This form has no path id, so one
    // blank stands between size and name, and the id reads back as 0.
    DirSearcher::writeListLine(listed, kListWithDate | kListWithSize, e.ModDate, 1234,
                               "/docs/a b.txt");
    EXPECT_EQ(listed.str(), "03/07/2024 14:05:09 1234 /docs/a b.txt\n");
    std::istringstream in(listed.str());
    DocAddInfo back;
    ASSERT_EQ(back.readListed(in), 0);
    EXPECT_STREQ(back.FileName.c_str(), "/docs/a b.txt");
    EXPECT_EQ(back.FileSize, 1234);
    EXPECT_EQ(back.PathId, 0);
    EXPECT_EQ(back.ModDate, e.ModDate);
    // The end of the list must also reset the entry: FileSize turns from 1234 to -1, so the values
    // of the last line cannot pass for another entry.
    EXPECT_EQ(back.readListed(in), -1);
    EXPECT_EQ(back.FileSize, -1);

    DocInfo d;
    e.copyTo(d);
    EXPECT_STREQ(d.FileName.c_str(), "/docs/a b.txt");
    EXPECT_EQ(d.FileSize, 1234);
    EXPECT_EQ(d.PathId, 3);
    EXPECT_EQ(d.ModDate, e.ModDate);
}

TEST(DocAddInfoTest, RoundTrips)
{
    // One slash and 510 letters make 511 characters, the longest name the readers accept; the test
    // of malformed lines shows 512 refused.
    const std::string longName = "/" + std::string(510, 'x');   // 511 characters
    struct Case {
        std::string name;
        int32_t size;
        int32_t pathId;
        // The times cover noon, midnight and afternoon, which a 12-hour form could confuse. The
        // names cover outer and double blanks, and digits near the path id: id 77 and "/2024/12
        // notes.txt" are written as "77/2024/12 notes.txt", where the slash ends the number.
        const char *date;
    } cases[] = {
        {"/d/afternoon.txt", 10, 1, "12/31/1999 23:59:59"},
        {"/d/noon.txt", 0, 0, "06/15/2010 12:00:00"},
        {"/d/midnight.txt", 7, 65535, "01/01/1980 00:00:00"},
        {"/d/ lead and trail .txt ", 99, 12, "02/29/2024 13:01:02"},
        {"/d/two  blanks/x", 2147483647, 2147483647, "10/10/2037 17:30:00"},
        {"/2024/12 notes.txt", 5, 77, "07/04/2001 16:16:16"},
        {longName, 1, 2, "05/05/2005 05:05:05"},
    };
    for (const Case &c : cases) {
        const DocAddInfo e = entry(c.name.c_str(), c.size, c.pathId, c.date);
        // Checked before writing, so that a name shortened on assignment is not taken for a fault
        // of the writer or reader.
        ASSERT_STREQ(e.FileName.c_str(), c.name.c_str());
        const std::string line = written(e);
        std::istringstream in(line);
        DocAddInfo back;
        ASSERT_EQ(back.readFull(in), 0) << line;
        EXPECT_STREQ(back.FileName.c_str(), c.name.c_str()) << line;
        EXPECT_EQ(back.FileSize, c.size) << line;
        EXPECT_EQ(back.PathId, c.pathId) << line;
        EXPECT_EQ(back.ModDate, e.ModDate) << line;
        EXPECT_EQ(back.ModDate.hour, e.ModDate.hour) << line;

        // The same values go through the listed form. PathId is not compared, since that line does
        // not carry it.
        std::ostringstream listed;
        DirSearcher::writeListLine(listed, kListWithDate | kListWithSize, e.ModDate,
                                   c.size, c.name.c_str());
        std::istringstream lin(listed.str());
        ASSERT_EQ(back.readListed(lin), 0) << listed.str();
        EXPECT_STREQ(back.FileName.c_str(), c.name.c_str());
        EXPECT_EQ(back.ModDate, e.ModDate);
    }
}

TEST(DocAddInfoTest, ListedNamesAreMadeFull)
{
    // A file list may name files relative to the current folder; one that
    // begins with digits must not run into the path id of "TOINDEX.TMP".
    IoTestDir dir;
    char saved[4096];
    ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    std::istringstream in("01/02/2020 10:00:00 5 2020 report.txt\n"
                          "01/02/2020 10:00:00 6 sub/../x.txt\n");
    DocAddInfo e;
    ASSERT_EQ(e.readListed(in), 0);
    // The buffer serves twice: its start keeps the folder to return to, and from offset 2048 it
    // takes the test folder as getcwd spells it, which can differ from dir.path() when a symbolic
    // link lies on the way.
    const std::string real = std::string(getcwd(saved + 2048, 2048));
    EXPECT_EQ(std::string(e.FileName.c_str()), real + "/2020 report.txt");
    // With a relative name the line would hold "422020 report.txt", and the path id would read as
    // 422020 instead of 42.
    e.PathId = 42;
    std::istringstream full(written(e));
    DocAddInfo back;
    ASSERT_EQ(back.readFull(full), 0);
    EXPECT_EQ(back.PathId, 42);
    EXPECT_EQ(std::string(back.FileName.c_str()), real + "/2020 report.txt");
    // The test creates neither sub nor x.txt, so the name must be made full and its ".." resolved
    // without them being there.
    ASSERT_EQ(e.readListed(in), 0);
    EXPECT_EQ(std::string(e.FileName.c_str()), real + "/x.txt");
    ASSERT_EQ(chdir(saved), 0);
}

TEST(DocAddInfoTest, MalformedLinesArePassedOver)
{
    const std::string longName = "/" + std::string(511, 'y');   // 512 characters
    const char *full[] = {
        "",
        "garbage",
        "03/07/2024 14:05:09",
        "03/07/2024 14:05:09 12",
        "03/07/2024 14:05:09 -12  3/a",
        "03/07/2024 14:05:09 12 3/a",          // one blank: no path id
        "03/07/2024 14:05:09 12  /a",          // no path id
        "03/07/2024 14:05:09 12  3a",          // the name is not full
        "03/07/2024 14:05:09 12  3",
        "13/07/2024 14:05:09 12  3/a",
        "03/32/2024 14:05:09 12  3/a",
        "03/07/2024 24:05:09 12  3/a",
        "03/07/2024 14:60:09 12  3/a",
        "03/07/2024 14:05:60 12  3/a",
        "03/07/20245 14:05:09 12  3/a",
        "03-07-2024 14:05:09 12  3/a",
        "03/07/2024 2:05 12  3/a",
    };
    for (const char *line : full) {
        // A good line follows each bad one. The first read must pass over the bad line and give
        // "/ok", and the second must find the end, so exactly one entry comes out.
        std::istringstream in(std::string(line) + "\n03/07/2024 14:05:09 12  3/ok\n");
        DocAddInfo e;
        ASSERT_EQ(e.readFull(in), 0) << line;
        EXPECT_STREQ(e.FileName.c_str(), "/ok") << line;
        EXPECT_EQ(e.readFull(in), -1) << line;
    }
    std::istringstream tooLong("03/07/2024 14:05:09 12  3" + longName + "\n");
    DocAddInfo e;
    EXPECT_EQ(e.readFull(tooLong), -1);
    std::istringstream tooLongListed("03/07/2024 14:05:09 12 " + longName + "\n");
    EXPECT_EQ(e.readListed(tooLongListed), -1);

    // A size beyond 32 bits is held at 2^31 - 1; CR LF lines are read.
    std::istringstream big("03/07/2024 14:05:09 5000000000 /big\r\n");
    ASSERT_EQ(e.readListed(big), 0);
    EXPECT_EQ(e.FileSize, 2147483647);
    EXPECT_STREQ(e.FileName.c_str(), "/big");

    // What cannot be written is refused.
    std::ostringstream out;
    EXPECT_EQ(entry("relative", 1, 0, "01/01/2000 00:00:00").write(out), -1);
    EXPECT_EQ(entry("/a\nb", 1, 0, "01/01/2000 00:00:00").write(out), -1);
    EXPECT_EQ(entry("/a", -1, 0, "01/01/2000 00:00:00").write(out), -1);
    // All three refusals share one stream, so its emptiness shows that nothing of a refused entry
    // was written, not even its date.
    EXPECT_EQ(out.str(), "");
}

// Every entry read from a damaged list is sound, and reading ends.
void readAllSound(const std::string &bytes)
{
    for (int kind = 0; kind < 2; ++kind) {
        std::istringstream in(bytes);
        DocAddInfo e;
        int32_t n = 0;
        while ((kind == 0 ? e.readListed(in) : e.readFull(in)) == 0) {
            ASSERT_EQ(e.FileName.c_str()[0], '/');
            ASSERT_GE(e.FileSize, 0);
            ASSERT_GE(e.PathId, 0);
            ASSERT_TRUE(e.ModDate.month >= 1 && e.ModDate.month <= 12);
            // An entry takes at least one byte of input, so more entries than bytes would mean a
            // reader that no longer advances. The assertion then leaves the function, which ends
            // the loop.
            ASSERT_LE(++n, static_cast<int32_t>(bytes.size()));
        }
    }
}

TEST(DocAddInfoTest, DamagedListsEndInSoundEntries)
{
    const std::string list = "03/07/2024 14:05:09 1234  3/docs/a b.txt\n"
                             "12/31/1999 23:59:59 0  0/d/2020 x\n"
                             "01/01/1980 00:00:00 7  65535/m.zip>1|a.txt\n";
    // The cut runs from the empty list to the whole one, both included.
    for (size_t cut = 0; cut <= list.size(); ++cut)
        readAllSound(list.substr(0, cut));
    for (size_t i = 0; i < list.size(); ++i)
        for (int bit = 0; bit < 8; ++bit) {
            std::string flipped = list;
            flipped[i] = static_cast<char>(flipped[i] ^ (1 << bit));
            readAllSound(flipped);
        }
    // The seed is fixed, so a failing round repeats exactly. Bits 16 to 19 pick one of the 16
    // characters, because the low bits of such a generator repeat after short periods. Lengths go
    // from 1 to 1394.
    uint32_t seed = 12345;
    for (int round = 0; round < 200; ++round) {
        std::string random(1 + round * 7, '\0');
        for (char &c : random) {
            seed = seed * 1103515245u + 12345u;
            c = static_cast<char>("0123456789/: \n-x"[(seed >> 16) % 16]);
        }
        readAllSound(random);
    }
}

} // namespace
