/*
 * Writes small record files into a scratch folder and checks them through vlrFile's own calls and,
 * where the layout matters, byte by byte. The usual path is to open a file, define its fields,
 * fill the current record with the setters and store it with appendRecord or putRecord, then
 * close, reopen, and read back through gotoRecord and the getters. Several tests repeat the same
 * steps with and without the index file, since the index changes what is possible, such as growing
 * a record in the middle. Damaged and foreign files come last and must give errors, not crashes.
 */
#include "io/vlrfile.h"

#include "io/iotestdir.h"
#include "io/openmode.h"
#include "objects/messages/datetime.h"
#include "objects/containers/stringset.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// The entry of type 0 ends the list and is no field itself. The five before it are fields 0 to 4,
// the numbers that the getters and setters take. The lower-case 't' comes back from the header as
// 'T'.
const vlrField kLayout[] = {
    {'t', {}, "Name"}, {'L', {}, "Size"}, {'S', {}, "Flags"}, {'D', {}, "Date"},
    {'B', {}, "Bytes"}, {0, {}, ""},
};

// Takes ints so that a value such as 0xFF needs no cast in the list, and appends byte by byte so
// that zeros stay in the string.
std::string bytesOf(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s += static_cast<char>(v);
    return s;
}

// GoogleTest builds a new fixture for each test, so every test has its own folder: file names may
// repeat between tests, and kModeCreateExclusive finds no earlier file in the way.
class VlrFileTest : public ::testing::Test {
protected:
    std::string path(const char *name) const { return dir_.file(name); }

    // Records "record <i>" with size i * 7, with a named object after
    // record 2 when asked.
    void writeRecords(const std::string &name, bool useIndex, int count, bool object)
    {
        // A failed ASSERT leaves only this helper: the failure is recorded, but the calling test
        // goes on.
        vlrFile f;
        ASSERT_EQ(f.open(name.c_str(), kModeCreateExclusive, useIndex), 0);
        ASSERT_EQ(f.defineFields(kLayout), 0);
        f.setTypeName("TestRecords");
        for (int i = 0; i < count; ++i) {
            f.clearRecord();
            f.setString(0, ("record " + std::to_string(i)).c_str());
            f.setLong(1, i * 7);
            f.setShort(2, static_cast<int16_t>(-i));
            ASSERT_EQ(f.appendRecord(), 0);
            if (object && i == 2) {
                int32_t offset = 0;
                // The size is given before any bytes are written, and endWriteObject finishes the
                // object. It lies between two records, so steps in file order must pass over it,
                // and it must not be counted as a record.
                IOFile *out = f.beginWriteObject(5, "blob", offset);
                ASSERT_NE(out, nullptr);
                out->write("hello", 5);
                ASSERT_EQ(f.endWriteObject(), 0);
            }
        }
        ASSERT_EQ(f.close(), 0);
    }

    void expectRecord(vlrFile &f, int i)
    {
        XString name;
        // With i from 0 up, the right size is never -1 and the right flags are never 1, so a
        // getter that leaves its argument untouched is caught.
        int32_t size = -1;
        int16_t flags = 1;
        f.getString(0, name);
        f.getLong(1, size);
        f.getShort(2, flags);
        EXPECT_EQ(std::string(name.c_str()), "record " + std::to_string(i));
        EXPECT_EQ(size, i * 7);
        EXPECT_EQ(flags, -i);
        EXPECT_EQ(f.getRecordNumber(), i);
    }

    IoTestDir dir_;
};

// Pins the file format to the byte. The round-trip tests would still pass if writer and reader
// changed together; this one would not.
TEST_F(VlrFileTest, GoldenRecordFrame)
{
    const vlrField layout[] = {{'T', {}, "Text"}, {'l', {}, "Number"}, {0, {}, ""}};
    vlrFile f;
    ASSERT_EQ(f.open(path("GOLD.DAT").c_str(), kModeCreateExclusive), 0);
    ASSERT_EQ(f.defineFields(layout), 0);
    f.setTypeName("Golden");
    f.setString(0, "ab");
    f.setLong(1, 7);
    ASSERT_EQ(f.appendRecord(), 0);
    ASSERT_EQ(f.close(), 0);

    const std::string file = dir_.read("GOLD.DAT");
    // 54 header bytes, two field entries of 32 bytes and 1024 more put the first record at 1142.
    // Its frame takes 24 bytes, so the file ends at 1166.
    const size_t first = 54 + 2 * 32 + 1024;
    ASSERT_EQ(file.size(), first + 24);
    EXPECT_EQ(file.substr(0, 10), bytesOf({0xFF, 'Q', 'M', 'Z', '-', 'V', 'L', 'R', 'D', 0}));
    EXPECT_EQ(file.substr(10, 7), std::string("Golden\0", 7));
    // Numbers are stored low byte first: the 1 at offset 44 agrees with the one record written,
    // the 2 at offset 52 with the two fields.
    EXPECT_EQ(file.substr(42, 12), bytesOf({0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2, 0}));
    EXPECT_EQ(file.substr(54, 9), std::string("T\0\0\0Text\0", 9));
    EXPECT_EQ(file.substr(86, 11), std::string("L\0\0\0Number\0", 11));
    // The frame opens and closes with the same five bytes, 'R' and a length, so it can be
    // recognised from either end. Between them lie 14 bytes: 2 fields, 6 data bytes, the field
    // lengths 2 and 4, then "ab" and the number 7. The stored length is 15, one more than those
    // 14.
    EXPECT_EQ(file.substr(first),
              bytesOf({'R', 0x0F, 0, 0, 0, 0x02, 0x00, 0x06, 0x00, 0x02, 0x00, 0x04, 0x00, 'a',
                       'b', 0x07, 0x00, 0x00, 0x00, 'R', 0x0F, 0, 0, 0}));
}

// Goes by the length, because field text is kept without a closing zero.
std::string fieldText(const vlrRecord &r, int i)
{
    int32_t length = 0;
    const uint8_t *bytes = r.field(i, length);
    return std::string(reinterpret_cast<const char *>(bytes), length);
}

TEST(VlrRecord, FieldEdits)
{
    vlrRecord r;
    // Setting field 3 of an empty record also brings fields 0 to 2 into being, each with length 0,
    // hence a count of 4.
    ASSERT_EQ(r.setField(3, "x", 1), 0);
    EXPECT_EQ(r.fieldCount, 4);
    int32_t length = -1;
    for (int i = 0; i < 3; ++i) {
        r.field(i, length);
        EXPECT_EQ(length, 0);
    }
    EXPECT_EQ(*r.field(3, length), 'x');
    EXPECT_EQ(length, 1);

    vlrRecord m;
    m.setField(0, "aaaa", 4);
    m.setField(1, "bbbbbb", 6);
    m.setField(2, "cc", 2);
    // The data is packed without gaps, so the fields behind must move with each change. 4 + 6 + 2
    // bytes become 4 + 1 + 2 = 7, with "cc" now at offset 5; growing the middle field to 9 gives 4
    // + 9 + 2 = 15.
    m.setField(1, "B", 1);  // shrink the middle one
    EXPECT_EQ(m.dataLength, 7);
    EXPECT_EQ(fieldText(m, 2), "cc");
    EXPECT_EQ(m.offsets[2], 5);
    m.setField(1, "BBBBBBBBB", 9);  // and grow it
    EXPECT_EQ(fieldText(m, 2), "cc");
    EXPECT_EQ(fieldText(m, 0), "aaaa");
    EXPECT_EQ(m.dataLength, 15);
    m.setField(1, "zz", 0);  // n 0: unchanged
    m.field(1, length);
    EXPECT_EQ(length, 9);

    const std::string big(vlrMaxRecordLen, 'q');
    vlrRecord limit;
    // The data must stay below vlrMaxRecordLen: that many bytes are refused, one fewer fits, and
    // then not even a single byte more. Refused calls leave the field count at 1.
    EXPECT_EQ(limit.setField(0, big.data(), vlrMaxRecordLen), -1);
    EXPECT_EQ(limit.setField(0, big.data(), vlrMaxRecordLen - 1), 0);
    EXPECT_EQ(limit.setField(1, "x", 1), -1);
    EXPECT_EQ(limit.setField(vlrMaxFields, "x", 1), -1);
    EXPECT_EQ(limit.setField(-1, "x", 1), -1);
    EXPECT_EQ(limit.fieldCount, 1);
}

TEST_F(VlrFileTest, AppendAndReachRecordsWithAndWithoutIndex)
{
    for (const bool useIndex : {true, false}) {
        const std::string name = path(useIndex ? "WITH.DAT" : "WITHOUT.DAT");
        writeRecords(name, useIndex, 40, true);
        vlrFile f;
        ASSERT_EQ(f.open(name.c_str(), kModeRead, useIndex), 0);
        EXPECT_EQ(f.getRecordCount(), 40);
        EXPECT_STREQ(f.getHeader().typeName, "TestRecords");
        EXPECT_EQ(f.findField("Size"), 1);
        EXPECT_EQ(f.findField("size"), -1);
        EXPECT_EQ(f.getHeader().fields[0].type, 'T');
        // Made anew in each pass with a fixed seed, so both passes, and every run, make the same
        // 200 jumps forwards and backwards.
        std::mt19937 random(5);
        for (int step = 0; step < 200; ++step) {
            const int n = static_cast<int>(random() % 40);
            ASSERT_EQ(f.gotoRecord(n), 0);
            expectRecord(f, n);
        }
        // Backward over the named object between records 2 and 3.
        ASSERT_EQ(f.gotoRecord(3), 0);
        ASSERT_EQ(f.gotoRecord(2), 0);
        expectRecord(f, 2);
        // rewind loads record 0 itself; no gotoRecord is needed before the getters.
        ASSERT_EQ(f.rewind(), 0);
        expectRecord(f, 0);
        // Not below the count: nothing changes.
        EXPECT_EQ(f.gotoRecord(40), 0);
        expectRecord(f, 0);
    }
    EXPECT_EQ(dir_.read("WITHI.DAT").substr(0, 10),
              bytesOf({0xFF, 'Q', 'M', 'Z', '-', 'V', 'L', 'R', 'I', 0}));
    // A 256-byte header and 4 bytes for each of the 40 records, 416 in all; the named object gets
    // no entry.
    EXPECT_EQ(dir_.read("WITHI.DAT").size(), 256u + 4 * 40);
}

TEST_F(VlrFileTest, ChangesInPlaceAndGrown)
{
    for (const bool useIndex : {true, false}) {
        const std::string name = path(useIndex ? "CHI.DAT" : "CHN.DAT");
        writeRecords(name, useIndex, 6, false);
        vlrFile f;
        ASSERT_EQ(f.open(name.c_str(), kModeReadWrite, useIndex), 0);
        ASSERT_EQ(f.gotoRecord(2), 0);
        f.setString(0, "short");        // smaller body: in place
        ASSERT_EQ(f.putRecord(2), 0);
        ASSERT_EQ(f.gotoRecord(4), 0);
        ASSERT_EQ(f.gotoRecord(1), 0);  // walk around, then change another
        f.setLong(1, 99);
        ASSERT_EQ(f.putRecord(1), 0);
        // A grown record: appended with the index, refused without.
        ASSERT_EQ(f.gotoRecord(3), 0);
        f.setString(0, "a much longer name than before");
        // With the index, the entry can point to the new place at the end. Without it, a record's
        // number is its place in the file, so a record in the middle cannot move, and the refused
        // change must leave "record 3" to be read below.
        EXPECT_EQ(f.putRecord(3), useIndex ? 0 : -1);
        // The last record may grow in place.
        ASSERT_EQ(f.gotoRecord(5), 0);
        f.setString(0, "the last one, longer");
        ASSERT_EQ(f.putRecord(5), 0);
        EXPECT_EQ(f.getRecordCount(), 6);
        ASSERT_EQ(f.close(), 0);

        ASSERT_EQ(f.open(name.c_str(), kModeRead, useIndex), 0);
        EXPECT_EQ(f.getRecordCount(), 6);
        XString text;
        int32_t size = 0;
        // Descending order makes the pass without an index go against the order of the file,
        // across the records that were changed.
        for (int n : {5, 4, 3, 2, 1, 0}) {
            ASSERT_EQ(f.gotoRecord(n), 0) << n;
            f.getString(0, text);
            f.getLong(1, size);
            const std::string expected =
                n == 2 ? "short" : n == 5 ? "the last one, longer"
                : n == 3 && useIndex ? "a much longer name than before"
                : "record " + std::to_string(n);
            EXPECT_EQ(std::string(text.c_str()), expected) << n << (useIndex ? " index" : "");
            EXPECT_EQ(size, n == 1 ? 99 : n * 7) << n;
        }
    }
}

// Records are numbered without gaps: the next free number is taken, a
// number beyond it is refused and leaves both files as they were.
TEST_F(VlrFileTest, PutRecordBeyondTheNextFreeIsRefused)
{
    for (const bool useIndex : {true, false}) {
        const std::string data = useIndex ? "GAPX.DAT" : "GAPN.DAT";
        const std::string index = useIndex ? "GAPXI.DAT" : "";
        writeRecords(path(data.c_str()), useIndex, 3, false);
        vlrFile f;
        ASSERT_EQ(f.open(path(data.c_str()).c_str(), kModeReadWrite, useIndex), 0);
        const std::string dataBefore = dir_.read(data);
        // Three records exist, so 3 is the next free number and 4 is the first one refused.
        // INT32_MAX is there to catch arithmetic on the number that would overflow.
        for (const int32_t n : {4, 5, 100000, INT32_MAX}) {
            f.clearRecord();
            f.setString(0, "far away");
            EXPECT_EQ(f.putRecord(n), -1) << n;
            EXPECT_EQ(f.getRecordCount(), 3) << n;
        }
        EXPECT_EQ(dir_.read(data), dataBefore);
        f.clearRecord();
        f.setString(0, "record 3");
        f.setLong(1, 21);
        f.setShort(2, -3);
        ASSERT_EQ(f.putRecord(3), 0);
        EXPECT_EQ(f.getRecordCount(), 4);
        ASSERT_EQ(f.close(), 0);

        ASSERT_EQ(f.open(path(data.c_str()).c_str(), kModeRead, useIndex), 0);
        EXPECT_EQ(f.getRecordCount(), 4);
        for (int i = 3; i >= 0; --i) {
            ASSERT_EQ(f.gotoRecord(i), 0);
            expectRecord(f, i);
        }
        ASSERT_EQ(f.close(), 0);
        if (useIndex) {
            // Four entries, 272 bytes: the refused numbers left no entries behind.
            EXPECT_EQ(dir_.read(index).size(), 256u + 4 * 4);
        }
    }
}

TEST_F(VlrFileTest, LongTextIsCutToTheString)
{
    vlrFile f;
    ASSERT_EQ(f.open(path("LONG.DAT").c_str(), kModeCreateExclusive), 0);
    ASSERT_EQ(f.defineFields(kLayout), 0);
    const std::string text(600, 'k');
    f.setString(0, text.c_str());
    // A default XString holds 511 characters here, and one made with 10 holds 9, so the 600
    // letters are cut to fit each.
    XString out;
    f.getString(0, out);
    EXPECT_EQ(out.length(), 511);
    XString small(10);
    f.getString(0, small);
    EXPECT_STREQ(small.c_str(), "kkkkkkkkk");
    f.getString(3, out);     // absent
    EXPECT_TRUE(out.isEmpty());
    char buffer[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    int32_t length = -1;
    // An absent field gives length 0 and a cleared buffer, not the caller's old bytes. A field
    // longer than the buffer is cut to the 8 bytes asked for.
    f.getBytes(4, buffer, 8, length);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(buffer[7], 0);
    f.getBytes(0, buffer, 8, length);
    EXPECT_EQ(length, 8);
    int32_t value = 0x11223344;
    // Field 9 is not in the record, and the value becomes 0. That differs from the short field
    // below, where only the low half 0x3344 is replaced and the upper half 0x1122 stays, so a
    // caller should set the variable first.
    f.getLong(9, value);
    EXPECT_EQ(value, 0);
    f.setShort(1, 0x5566);   // a 2-byte field read as a long changes 2 bytes
    value = 0x11223344;
    f.getLong(1, value);
    EXPECT_EQ(value, 0x11225566);
}

TEST_F(VlrFileTest, DatesAndStringSets)
{
    vlrFile f;
    ASSERT_EQ(f.open(path("DATES.DAT").c_str(), kModeCreateExclusive), 0);
    ASSERT_EQ(f.defineFields(kLayout), 0);
    // Each case gives the date put in, then the date expected back. MS-DOS time keeps seconds
    // halved, so 17 is stored as 8 and returns as 16. A date too late for the field becomes the
    // latest one it holds, not an error.
    struct Case { int year, month, day, hour, minute, second; int ey, emo, ed, eh, emi, es; } cases[] = {
        {1990, 5, 17, 8, 30, 15, 1990, 5, 17, 8, 30, 15},
        {2037, 1, 1, 0, 0, 1, 2037, 1, 1, 0, 0, 1},
        {2040, 2, 29, 13, 14, 16, 2040, 2, 29, 13, 14, 16},   // past 2037: MS-DOS form
        {2040, 2, 29, 13, 14, 17, 2040, 2, 29, 13, 14, 16},   // two-second steps there
        {2070, 6, 1, 12, 0, 0, 2043, 12, 31, 23, 59, 58},     // beyond what the field holds
    };
    for (const Case &c : cases) {
        DateTime in;
        in.year = static_cast<int16_t>(c.year);
        in.month = static_cast<int8_t>(c.month);
        in.day = static_cast<int8_t>(c.day);
        in.hour = static_cast<int8_t>(c.hour);
        in.minute = static_cast<int8_t>(c.minute);
        in.second = static_cast<int8_t>(c.second);
        ASSERT_EQ(f.setDateTime(3, in), 0);
        DateTime out;
        f.getDateTime(3, out);
        EXPECT_EQ(out.year, c.ey) << c.year;
        EXPECT_EQ(out.month, c.emo) << c.year;
        EXPECT_EQ(out.day, c.ed) << c.year;
        EXPECT_EQ(out.hour, c.eh) << c.year;
        EXPECT_EQ(out.minute, c.emi) << c.year;
        EXPECT_EQ(out.second, c.es) << c.year;
    }
    StringSet set;
    set.append("alpha");
    set.append("beta");
    ASSERT_EQ(f.setStringSet(4, set), 0);
    StringSet back;
    f.getStringSet(4, back);
    EXPECT_TRUE(back == set);
    // The set is stored as its own bytes and nothing more.
    EXPECT_EQ(f.fieldLength(4), set.bytesUsed());
    f.setBytes(4, "xyz", 3);  // no terminators: still read safely
    f.getStringSet(4, back);
    EXPECT_STREQ(back.getString(0), "xyz");
}

TEST_F(VlrFileTest, NamedObjectsAndUserArea)
{
    vlrFile f;
    ASSERT_EQ(f.open(path("OBJ.DAT").c_str(), kModeCreateExclusive, true), 0);
    ASSERT_EQ(f.defineFields(kLayout), 0);
    int32_t offset = 0;
    // Ten bytes are reserved and four written; endWriteObject has to fill the other six with
    // zeros, which the read below checks.
    IOFile *out = f.beginWriteObject(10, "map", offset);
    ASSERT_NE(out, nullptr);
    out->write("1234", 4);         // the rest is padded
    ASSERT_EQ(f.endWriteObject(), 0);
    // A name of 128 characters is too long. The null result means no object was begun, so no
    // endWriteObject follows.
    EXPECT_EQ(f.beginWriteObject(1, std::string(128, 'n').c_str(), offset), nullptr);
    f.setUserArea("user data", 9);
    ASSERT_EQ(f.close(), 0);

    ASSERT_EQ(f.open(path("OBJ.DAT").c_str(), kModeRead, true), 0);
    char area[9] = {};
    f.getUserArea(area, 9);
    EXPECT_EQ(std::string(area, 9), "user data");
    XString name;
    // No record was added, so the object starts straight after the header: 54 + 5 * 32 + 1024 =
    // 1238.
    const int32_t first = 54 + 5 * 32 + 1024;
    IOFile *in = f.beginReadObject(first, name);
    ASSERT_NE(in, nullptr);
    EXPECT_STREQ(name.c_str(), "map");
    char data[10];
    ASSERT_EQ(in->read(data, 10), 10);
    EXPECT_EQ(std::string(data, 10), std::string("1234\0\0\0\0\0\0", 10));
    f.endReadObject();
    // An offset is checked before it is used: a negative one, one far past the end and one a
    // single byte into a real object all give null.
    EXPECT_EQ(f.beginReadObject(-1, name), nullptr);
    EXPECT_EQ(f.beginReadObject(1 << 30, name), nullptr);
    EXPECT_EQ(f.beginReadObject(first + 1, name), nullptr);
}

TEST_F(VlrFileTest, TruncateAfter)
{
    writeRecords(path("CUT.DAT"), true, 10, false);
    vlrFile f;
    ASSERT_EQ(f.open(path("CUT.DAT").c_str(), kModeReadWrite, true), 0);
    // The number given is the last record kept, so 0 to 3 remain and the next append becomes
    // record 4.
    ASSERT_EQ(f.truncateAfter(3), 0);
    EXPECT_EQ(f.getRecordCount(), 4);
    f.clearRecord();
    // The same values that writeRecords gives record 4, because expectRecord works them out from
    // the number.
    f.setString(0, "record 4");
    f.setLong(1, 28);
    f.setShort(2, -4);
    ASSERT_EQ(f.appendRecord(), 0);
    ASSERT_EQ(f.close(), 0);
    // Opened without the index, so the count and record 4 come from the data file alone. The index
    // is checked by size: 256 + 4 * 5 = 276 bytes, with nothing left of the entries that were cut
    // off.
    ASSERT_EQ(f.open(path("CUT.DAT").c_str(), kModeRead, false), 0);
    EXPECT_EQ(f.getRecordCount(), 5);
    ASSERT_EQ(f.gotoRecord(4), 0);
    expectRecord(f, 4);
    EXPECT_EQ(dir_.read("CUTI.DAT").size(), 256u + 4 * 5);
}

TEST(VlrFileNames, IndexFileNames)
{
    struct Case { const char *data, *index; } cases[] = {
        {"RESULTS.DAT", "RESULTSI.DAT"}, {"DOCS", "DOCSI."}, {"/x.y/DOCS", "/x.y/DOCSI."},
        {"/a/b.c.d", "/a/bI.c.d"},
    };
    for (const Case &c : cases) {
        XFilename out;
        vlrFile::indexNameFor(out, c.data);
        EXPECT_STREQ(out.c_str(), c.index);
    }
}

TEST_F(VlrFileTest, OpenFailures)
{
    vlrFile f;
    // The same object is used throughout: a failed open leaves it closed and ready for the next
    // try. A name of blanks only is refused like an empty one.
    EXPECT_EQ(f.open("", kModeRead), -1);
    EXPECT_EQ(f.open("   ", kModeRead), -1);
    EXPECT_EQ(f.open(path("MISSING.DAT").c_str(), kModeRead), -1);
    const std::string foreign = dir_.write("FOREIGN.DAT", "not a record file at all");
    EXPECT_EQ(f.open(foreign.c_str(), kModeRead), -1);
    EXPECT_EQ(f.open(foreign.c_str(), kModeCreateExclusive), -1);  // never overwritten
    EXPECT_EQ(dir_.read("FOREIGN.DAT"), "not a record file at all");
    EXPECT_FALSE(f.isOpen());
    // A data file whose index is missing cannot be opened for reading with it.
    writeRecords(path("NOIDX.DAT"), false, 2, false);
    EXPECT_EQ(f.open(path("NOIDX.DAT").c_str(), kModeRead, true), -1);
    EXPECT_EQ(f.open(path("NOIDX.DAT").c_str(), kModeRead, false), 0);
    f.close();
    // Nor is a foreign file taken for its index and written over.
    dir_.write("NOIDXI.DAT", "some other file");
    EXPECT_EQ(f.open(path("NOIDX.DAT").c_str(), kModeReadWrite, true), -1);
    EXPECT_EQ(dir_.read("NOIDXI.DAT"), "some other file");
}

TEST_F(VlrFileTest, AttachReadsTheHeaderOfAnOpenFile)
{
    writeRecords(path("ATT.DAT"), false, 3, false);
    // Declared before f, so it is destroyed after it and stays in place for as long as f may use
    // it.
    IOFile file;
    ASSERT_EQ(file.open(path("ATT.DAT").c_str(), kModeRead), 0);
    vlrFile f;
    ASSERT_EQ(f.attach(&file), 0);
    EXPECT_EQ(f.getRecordCount(), 3);
    ASSERT_EQ(f.gotoRecord(2), 0);
    expectRecord(f, 2);
    f.close();
}

TEST_F(VlrFileTest, DamagedFilesGiveErrorsNotCrashes)
{
    writeRecords(path("GOOD.DAT"), true, 8, true);
    const std::string data = dir_.read("GOOD.DAT");
    const std::string index = dir_.read("GOODI.DAT");

    // A frame length beyond the file.
    std::string bad = data;
    const size_t first = 54 + 5 * 32 + 1024;
    // The frame length sits low byte first in the four bytes after 'R'. Setting its lowest byte to
    // 0x7F and its highest to 0x10 claims over 268 million bytes.
    bad[first + 1] = '\x7F';
    bad[first + 4] = '\x10';
    dir_.write("BIG.DAT", bad);
    dir_.write("BIGI.DAT", index);
    vlrFile f;
    ASSERT_EQ(f.open(path("BIG.DAT").c_str(), kModeRead, false), 0);
    EXPECT_EQ(f.gotoRecord(0), -1);
    // After the failed read the record counts as empty, so field calls stay harmless.
    EXPECT_EQ(f.fieldLength(0), 0);
    f.close();
    // An index entry past the end of the index file.
    dir_.write("SHORT.DAT", data);
    // Only entries 0 to 2 remain. The file still opens, record 2 is reached, and the error comes
    // only when the missing entry 5 is needed.
    dir_.write("SHORTI.DAT", index.substr(0, 256 + 4 * 3));
    ASSERT_EQ(f.open(path("SHORT.DAT").c_str(), kModeRead, true), 0);
    EXPECT_EQ(f.gotoRecord(2), 0);
    EXPECT_EQ(f.gotoRecord(5), -1);
    f.close();
    // An index entry pointing outside the data file.
    std::string wild = index;
    // The highest byte of entry 1, at 256 + 4 + 3 = 263; 0x40 there points about a gigabyte into
    // the file.
    wild[256 + 4 * 1 + 3] = '\x40';
    dir_.write("WILD.DAT", data);
    dir_.write("WILDI.DAT", wild);
    ASSERT_EQ(f.open(path("WILD.DAT").c_str(), kModeRead, true), 0);
    EXPECT_EQ(f.gotoRecord(1), -1);
    EXPECT_EQ(f.readRecordAt(1, 5), -1);  // inside the header
    f.close();

    // Truncated and randomly changed copies: read as far as they are sound.
    std::mt19937 random(9);
    // Rounds 0 to 99 keep that percentage of the file, starting with an empty one. Later rounds
    // keep the full length and overwrite 1 to 8 bytes. Every third round also changes one byte of
    // the index.
    for (int round = 0; round < 300; ++round) {
        std::string copy = data.substr(0, round < 100 ? data.size() * round / 100 : data.size());
        if (round >= 100)
            for (int k = 0; k < 1 + round % 8; ++k)
                copy[random() % copy.size()] = static_cast<char>(random());
        std::string indexCopy = index;
        if (round % 3 == 0)
            indexCopy[random() % indexCopy.size()] = static_cast<char>(random());
        dir_.write("FUZZ.DAT", copy);
        dir_.write("FUZZI.DAT", indexCopy);
        for (const bool useIndex : {true, false}) {
            vlrFile g;
            if (g.open(path("FUZZ.DAT").c_str(), kModeRead, useIndex) != 0)
                continue;
            // A damaged header may claim any count, so at most 20 records are tried; a negative
            // count skips both loops. Results are ignored, since an error is as good an answer
            // here as a record.
            const int32_t count = g.getRecordCount() < 20 ? g.getRecordCount() : 20;
            for (int32_t n = count - 1; n >= 0; --n)
                g.gotoRecord(n);
            for (int32_t n = 0; n < count; ++n)
                g.gotoRecord(n);
            XString name;
            // The remainder needs a copy that is not empty. Round 0 has an empty one and relies on
            // open refusing it, so that the continue above is taken.
            g.beginReadObject(static_cast<int32_t>(random() % copy.size()), name);
            g.close();
        }
    }
}

}  // namespace
