/*
 * Writes small record files, sorts them with vlrSorter and compares the resulting order with one
 * worked out by hand or by the test's own code. The sorter hands back frame offsets, so the
 * fixture notes each record's offset while writing and turns sorted offsets back into record
 * numbers. Higher keys come first, a reversed key turns that round, and equal keys keep record
 * order. The random tests rebuild the key texts or compare the plain values; the closing tests
 * cover the size limits, damaged data and index files, and a closed file.
 */
#include "io/vlrsorter.h"

#include "io/iotestdir.h"
#include "io/openmode.h"
#include "io/vlrfile.h"
#include "objects/messages/datetime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// Has one field of each kind that the sorter must turn into a key, plus a bytes field that adds
// nothing to a key. The entry with type 0 ends the list. The order is tied to the enum below and
// to TestRecord::fields.
const vlrField kLayout[] = {
    {'T', {}, "Name"}, {'L', {}, "Score"}, {'S', {}, "Flags"}, {'D', {}, "Date"},
    {'B', {}, "Bytes"}, {0, {}, ""},
};
// Field numbers for the set calls, equal to the positions in kLayout. A field moved there must
// move here too, and in store(), which takes the fields in this order.
enum { kName, kScore, kFlags, kDate, kBytes };

// The fields of a results file's document records, in their order.
const vlrField kResultLayout[] = {
    {'t', {}, "FileName"},  {'t', {}, "DisplayName"}, {'t', {}, "ShortName"},
    {'t', {}, "Title"},     {'d', {}, "ModDate"},     {'l', {}, "FileSize"},
    {'l', {}, "WordCount"}, {'l', {}, "DocId"},       {'l', {}, "PathId"},
    {'l', {}, "MapPtr"},    {'l', {}, "SubDocCt"},    {'l', {}, "CancelVer"},
    {'b', {}, "UserFields"}, {'l', {}, "HitPtr"},     {'l', {}, "HitCount"},
    {'l', {}, "Score"},     {0, {}, ""},
};

using SortKeys = std::vector<std::pair<const char *, int>>;   // field name, reverse

// Narrows each part to the width DateTime keeps and checks no range, so callers must pass a real
// calendar date.
DateTime makeDate(int year, int month, int day, int hour, int minute, int second)
{
    DateTime d;
    d.year = static_cast<int16_t>(year);
    d.month = static_cast<int8_t>(month);
    d.day = static_cast<int8_t>(day);
    d.hour = static_cast<int8_t>(hour);
    d.minute = static_cast<int8_t>(minute);
    d.second = static_cast<int8_t>(second);
    return d;
}

// Ties a written file to its sorted order. write() replaces offsets_, and sortOpen() reads it, so
// a file must be sorted before another one is written; otherwise its offsets are looked up among
// those of the wrong file.
class VlrSorterTest : public ::testing::Test {
protected:
    using Fill = std::function<void(vlrFile &, int)>;

    // The starting result of -2 is neither the 0 of a good sort nor the -1 of a failed one, so a
    // result that was never set cannot pass for either.
    struct Sorted {
        int result = -2;
        std::vector<int> order;   // record numbers in sorted order
    };

    std::string path(const char *name) const { return dir_.file(name); }

    // Writes `count` records, each filled by `fill`, and keeps their frame
    // offsets in offsets_ (by record number).
    void write(const std::string &name, const vlrField *layout, int count, const Fill &fill,
               bool useIndex = false, const char *typeName = "TestRecords")
    {
        // Several tests call write() in a loop. Offsets left from the file before would shift the
        // record numbers of this one.
        offsets_.clear();
        vlrFile f;
        // A failed ASSERT leaves this function but not the test that called it, which then goes on
        // to sort whatever was written so far.
        ASSERT_EQ(f.open(name.c_str(), kModeCreateExclusive, useIndex), 0);
        ASSERT_EQ(f.defineFields(layout), 0);
        f.setTypeName(typeName);
        for (int i = 0; i < count; ++i) {
            // Clearing first keeps values of the record before from showing up in fields that
            // `fill` does not set. AbsentFieldsSortAsZeroAndEmpty depends on this for its record
            // without fields.
            f.clearRecord();
            fill(f, i);
            ASSERT_EQ(f.appendRecord(), 0);
            // The offset has to be taken right after the append, while the file still stands at
            // the record just written.
            offsets_.push_back(f.getRecordOffset());
        }
        ASSERT_EQ(f.close(), 0);
    }

    // Sorts the open file by the keys; the order as record numbers.
    Sorted sortOpen(vlrFile &f, const SortKeys &keys)
    {
        // Looks up the record number by frame offset, the reverse of offsets_.
        std::map<int32_t, int> numberAt;
        for (size_t i = 0; i < offsets_.size(); ++i)
            numberAt[offsets_[i]] = static_cast<int>(i);
        Sorted sorted;
        vlrSorter sorter(f);
        for (const auto &key : keys)
            EXPECT_EQ(sorter.addSortKey(key.first, key.second), 0) << key.first;
        sorted.result = sorter.sort();
        // After a failed sort the count is 0, so the order stays empty and getOffsets(), which is
        // then null, is not touched.
        for (int32_t i = 0; i < sorter.getCount(); ++i) {
            const auto found = numberAt.find(sorter.getOffsets()[i]);
            // An offset that belongs to no written record becomes -1. No expected order holds -1,
            // so the comparison fails and shows the place.
            sorted.order.push_back(found == numberAt.end() ? -1 : found->second);
        }
        return sorted;
    }

    // Opens the file anew for reading, so the sort works on what was stored. It uses EXPECT
    // because ASSERT cannot stand in a function that returns a value. `useIndex` should be the
    // same as when the file was written.
    Sorted sortFile(const std::string &name, const SortKeys &keys, bool useIndex = false)
    {
        vlrFile f;
        EXPECT_EQ(f.open(name.c_str(), kModeRead, useIndex), 0);
        Sorted sorted = sortOpen(f, keys);
        f.close();
        return sorted;
    }

    IoTestDir dir_;
    // ResultsRecordsAreCopiedInSortedOrder fills this itself, since it puts other objects between
    // its records and cannot use write().
    std::vector<int32_t> offsets_;
};

// ---------------------------------------------------------------- keys ---

TEST_F(VlrSorterTest, NumbersComeOutDescendingAndReversedAscending)
{
    struct Case {
        const char *what;
        int field;
        std::vector<int32_t> values;
        int reverse;
        std::vector<int> expected;
    };
    // The expected lists hold record numbers, highest value first. 5, 17, 3 have the digits
    // 00000005, 00000011, 00000003, so 17 (record 1) leads, then 5 (record 0), then 3 (record 2).
    // The shorts -1, 5, 0, 32767 become ffff, 0005, 0000, 7fff and give 0, 3, 1, 2.
    const Case cases[] = {
        {"long", kScore, {5, 17, 3}, 0, {1, 0, 2}},
        {"long reversed", kScore, {5, 17, 3}, 1, {2, 0, 1}},
        // Two's complement hex: a negative value ranks above the others.
        {"long negative", kScore, {-1, 0x7FFFFFFF, 0}, 0, {0, 1, 2}},
        {"short", kFlags, {-1, 5, 0, 32767}, 0, {0, 3, 1, 2}},
        {"short reversed", kFlags, {-1, 5, 0, 32767}, 1, {2, 1, 3, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = path("NUMBERS.DAT");
        // Each case reuses the name, and write() creates the file with kModeCreateExclusive, so
        // the file of the case before has to go first.
        std::remove(name.c_str());
        write(name, kLayout, static_cast<int>(c.values.size()), [&](vlrFile &f, int i) {
            if (c.field == kScore)
                f.setLong(kScore, c.values[i]);
            else
                f.setShort(kFlags, static_cast<int16_t>(c.values[i]));
        });
        const Sorted sorted = sortFile(name, {{kLayout[c.field].name, c.reverse}});
        EXPECT_EQ(sorted.result, 0);
        EXPECT_EQ(sorted.order, c.expected);
    }
}

// The packed DOS form holds the year in its highest bits, then month, day, hour, minute and
// second, so comparing it as one number compares the dates. Seconds are kept in steps of two:
// records 1 and 3 lie two seconds apart, the least difference that can still decide, and all
// seconds here are even.
TEST_F(VlrSorterTest, DatesSortByTheirPackedValue)
{
    const DateTime dates[] = {
        makeDate(1999, 12, 31, 23, 59, 58), makeDate(2024, 2, 29, 8, 0, 0),
        makeDate(1985, 1, 1, 0, 0, 0), makeDate(2024, 2, 29, 7, 59, 58),
    };
    const std::string name = path("DATES.DAT");
    write(name, kLayout, 4, [&](vlrFile &f, int i) { f.setDateTime(kDate, dates[i]); });
    EXPECT_EQ(sortFile(name, {{"Date", 0}}).order, (std::vector<int>{1, 3, 0, 2}));
    EXPECT_EQ(sortFile(name, {{"Date", 1}}).order, (std::vector<int>{2, 0, 3, 1}));
}

TEST_F(VlrSorterTest, TextsSortAsTextsInEitherDirection)
{
    struct Case {
        const char *what;
        std::vector<std::string> texts;
        int reverse;
        std::vector<int> expected;
    };
    // Exactly as long as the part of a text that counts. The letter added in the last case is the
    // 80th character and drops out, which leaves three equal keys in record order.
    const std::string longText(79, 'q');
    // By the rules in keyOf() a text ends with a zero byte, and reversing takes every byte from
    // 255, that zero included. "a" becomes 9E FF, "a\xFF" becomes 9E 00 FF and "a\xFF\x01" becomes
    // 9E 00 FE FF. Highest first, this gives records 1, 0, 2. Unreversed, the closing zero is what
    // puts "Smith" below "Smithson".
    const Case cases[] = {
        // Reversed, 'abc' becomes 0x9E 0x9D 0x9C and sorts ascending.
        {"reversed", {"abd", "abc", "abb"}, 1, {2, 1, 0}},
        {"descending", {"abb", "abd", "abc"}, 0, {1, 2, 0}},
        // A text ranks below the longer ones it begins.
        {"prefix", {"Smith", "Smithson", "Smit"}, 0, {1, 0, 2}},
        {"prefix reversed", {"Smith", "Smithson", "Smit"}, 1, {2, 0, 1}},
        // A 0xFF byte reversed is 0: it ends no key.
        {"0xFF reversed", {std::string("a\xFF"), "a", std::string("a\xFF\x01")}, 1, {1, 0, 2}},
        {"empty text", {"", "b", ""}, 0, {1, 0, 2}},
        // Only 79 characters count: these two are equal keys.
        {"cut at 79", {longText + "a", longText + "z", longText}, 0, {0, 1, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = path("TEXTS.DAT");
        std::remove(name.c_str());
        write(name, kLayout, static_cast<int>(c.texts.size()), [&](vlrFile &f, int i) {
            // The length is passed along, so the bytes go in by count and the 80-character texts
            // reach the file uncut by the test.
            f.setBytes(kName, c.texts[i].data(), static_cast<int32_t>(c.texts[i].size()));
            f.setLong(kScore, 1);
        });
        const Sorted sorted = sortFile(name, {{"Name", c.reverse}});
        EXPECT_EQ(sorted.result, 0);
        EXPECT_EQ(sorted.order, c.expected);
    }
}

TEST_F(VlrSorterTest, LaterPartsDecideWhereEarlierOnesAreEqual)
{
    struct Row {
        std::string name;
        int32_t score;
        int16_t flags;
    };
    // Text then number: "a" followed by a score's digits must not rank as
    // a longer text; a reversed 0xFF must not hide the score behind it.
    const std::vector<Row> rows = {
        {"a", 0x7FFFFFFF, 0}, {"a7", 0, 0}, {std::string("x\xFF"), 1, 0},
        {std::string("x\xFF"), 2, 0},
    };
    const std::string name = path("PARTS.DAT");
    write(name, kLayout, 4, [&](vlrFile &f, int i) {
        f.setBytes(kName, rows[i].name.data(), static_cast<int32_t>(rows[i].name.size()));
        f.setLong(kScore, rows[i].score);
    });
    // The zero after "a" is below the '7' of "a7", so record 1 ranks above record 0. Without it
    // the keys would begin "a7f" and "a70", and the score of record 0 would lift it over record 1.
    // The two equal names at the front are decided by score, 2 before 1.
    EXPECT_EQ(sortFile(name, {{"Name", 0}, {"Score", 0}}).order, (std::vector<int>{3, 2, 1, 0}));
    // Reversed, the names begin 9E FF, 9E C8 and 87 00, so "a" leads, then "a7". The two names
    // holding 0xFF still tie, and the score, which is not reversed, puts record 3 before record 2.
    EXPECT_EQ(sortFile(name, {{"Name", 1}, {"Score", 0}}).order, (std::vector<int>{0, 1, 3, 2}));

    // A short then a long: the short's four digits keep the long in place.
    const std::string shorts = path("SHORTS.DAT");
    // The keys begin ffff, 0005, ffff, 0005, fffe. Record 4 has by far the largest score but stays
    // behind both records with ffff, as the score counts only between equal flags: 2 before 1 for
    // records 2 and 0, 9 before 3 for records 1 and 3.
    const int16_t flags[] = {-1, 5, -1, 5, -2};
    const int32_t scores[] = {1, 9, 2, 3, 0x10000};
    write(shorts, kLayout, 5, [&](vlrFile &f, int i) {
        f.setShort(kFlags, flags[i]);
        f.setLong(kScore, scores[i]);
    });
    EXPECT_EQ(sortFile(shorts, {{"Flags", 0}, {"Score", 0}}).order,
              (std::vector<int>{2, 0, 4, 1, 3}));
}

TEST_F(VlrSorterTest, EqualKeysKeepRecordOrder)
{
    const std::string name = path("TIES.DAT");
    write(name, kLayout, 60, [](vlrFile &f, int i) { f.setLong(kScore, i % 3); });
    // Twenty records share each score. The scores run downward while the records within one score
    // run upward: 2, 5, 8 and so on to 59, then 1, 4, 7, then 0, 3, 6. Turning an ascending order
    // round would get the ties wrong.
    std::vector<int> expected;
    for (int v = 2; v >= 0; --v)
        for (int i = 0; i < 60; ++i)
            if (i % 3 == v)
                expected.push_back(i);
    EXPECT_EQ(sortFile(name, {{"Score", 0}}).order, expected);
    // No key, or only a key that adds nothing: record order.
    std::vector<int> all(60);
    for (int i = 0; i < 60; ++i)
        all[i] = i;
    EXPECT_EQ(sortFile(name, {}).order, all);
    // A bytes field is accepted as a key, since sortOpen() expects 0 from addSortKey(), yet leaves
    // all keys equal.
    EXPECT_EQ(sortFile(name, {{"Bytes", 0}}).order, all);
}

TEST_F(VlrSorterTest, SortKeysNameFieldsOfTheFile)
{
    const std::string name = path("KEYS.DAT");
    write(name, kLayout, 3, [](vlrFile &f, int i) {
        f.setLong(kScore, i);
        f.setShort(kFlags, static_cast<int16_t>(-i));
    });
    vlrFile f;
    ASSERT_EQ(f.open(name.c_str(), kModeRead), 0);
    vlrSorter sorter(f);
    EXPECT_EQ(sorter.addSortKey("Nope", 0), -1);
    EXPECT_EQ(sorter.addSortKey("score", 0), -1);    // names match exactly
    EXPECT_EQ(sorter.addSortKey(nullptr, 0), -1);
    // There is no result to point at before the first sort.
    EXPECT_EQ(sorter.getOffsets(), nullptr);
    // The three refused keys above must not have used up places, as all ten still have to fit. The
    // same field may be named more than once.
    for (int k = 0; k < vlrSorter::kMaxSortKeys; ++k)
        EXPECT_EQ(sorter.addSortKey("Score", 0), 0);
    EXPECT_EQ(sorter.addSortKey("Flags", 1), -1);     // an eleventh key
    // A refused eleventh key does not spoil the ten already taken. The scores are 0, 1, 2, so
    // record 2 comes first and record 0 last.
    ASSERT_EQ(sorter.sort(), 0);
    ASSERT_EQ(sorter.getCount(), 3);
    EXPECT_EQ(sorter.getOffsets()[0], offsets_[2]);
    EXPECT_EQ(sorter.getOffsets()[2], offsets_[0]);
    // A second sort gives the same result.
    ASSERT_EQ(sorter.sort(), 0);
    ASSERT_EQ(sorter.getCount(), 3);
    EXPECT_EQ(sorter.getOffsets()[0], offsets_[2]);
}

TEST_F(VlrSorterTest, AFileBeingWrittenIsSortedAsItStands)
{
    vlrFile f;
    ASSERT_EQ(f.open(path("OPEN.DAT").c_str(), kModeCreateExclusive, true), 0);
    ASSERT_EQ(f.defineFields(kLayout), 0);
    std::vector<int32_t> offsets;
    for (int32_t score : {4, 9, 1}) {
        f.clearRecord();
        f.setLong(kScore, score);
        ASSERT_EQ(f.appendRecord(), 0);
        offsets.push_back(f.getRecordOffset());
    }
    vlrSorter sorter(f);
    ASSERT_EQ(sorter.addSortKey("Score", 0), 0);
    // The file has not been closed yet, so the sorter has to find the appended records, and their
    // count, through the open vlrFile.
    ASSERT_EQ(sorter.sort(), 0);
    ASSERT_EQ(sorter.getCount(), 3);
    EXPECT_EQ(std::vector<int32_t>(sorter.getOffsets(), sorter.getOffsets() + 3),
              (std::vector<int32_t>{offsets[1], offsets[0], offsets[2]}));
    // The file goes on as before.
    f.clearRecord();
    f.setLong(kScore, 5);
    // The append after a sort shows that reading the records did not disturb the place where the
    // next one is written.
    ASSERT_EQ(f.appendRecord(), 0);
    ASSERT_EQ(sorter.sort(), 0);
    EXPECT_EQ(sorter.getCount(), 4);
    // The scores are now 4, 9, 1, 5, so the new record takes the second place, after 9. The
    // comparison also needs sort() to leave the file's record offset at the record appended last.
    EXPECT_EQ(sorter.getOffsets()[1], f.getRecordOffset());
    EXPECT_EQ(f.close(), 0);
}

TEST_F(VlrSorterTest, AbsentFieldsSortAsZeroAndEmpty)
{
    const std::string name = path("ABSENT.DAT");
    write(name, kLayout, 4, [](vlrFile &f, int i) {
        if (i == 1)
            return;                           // a record without fields
        f.setString(kName, "n");
        f.setLong(kScore, i);
        if (i == 3)
            f.setDateTime(kDate, makeDate(2001, 1, 1, 0, 0, 0));
    });
    // Record 1 has no score and gets the digits 00000000, the same as the real zero of record 0.
    // The two tie, and record order puts 0 before 1.
    EXPECT_EQ(sortFile(name, {{"Score", 0}}).order, (std::vector<int>{3, 2, 0, 1}));
    // An absent name is an empty text and ranks below "n". The three equal names keep record
    // order.
    EXPECT_EQ(sortFile(name, {{"Name", 0}}).order, (std::vector<int>{0, 2, 3, 1}));
    // Record 3 alone has a date; the others count as zero and follow in record order.
    EXPECT_EQ(sortFile(name, {{"Date", 0}}).order, (std::vector<int>{3, 0, 1, 2}));
}

TEST_F(VlrSorterTest, EmptyFileGivesAnEmptyResult)
{
    const std::string name = path("EMPTY.DAT");
    write(name, kLayout, 0, [](vlrFile &, int) {});
    // An empty order also follows from a failed sort, so the result has to be checked as well: no
    // records is a success.
    const Sorted sorted = sortFile(name, {{"Score", 0}});
    EXPECT_EQ(sorted.result, 0);
    EXPECT_TRUE(sorted.order.empty());
}

// ------------------------------------------------- random against keys ---

// The key text of the test's own record by the sorter's rules.
struct TestRecord {
    int fields = 0;             // fields stored: the rest are absent
    std::string name;
    int32_t score = 0;
    int16_t flags = 0;
    DateTime date;              // as stored (1980-2030, even seconds)
};

// Pads with zeros to a fixed width, so that comparing the digits byte by byte compares the values:
// 9 and 16 become 00000009 and 00000010, where plain "9" would rank above "10". The lower-case
// letters lie above the digits in ASCII, as this needs. `digits` must stay below 16 for the
// buffer.
std::string hexDigits(uint32_t value, int digits)
{
    char text[16];
    std::snprintf(text, sizeof text, "%0*x", digits, value);
    return text;
}

// Builds the text by which a record is ranked: one part for each key, in key order, joined without
// separators. The joining works because numbers have a fixed width and a text carries its own end,
// so a later part has a say only where the earlier ones are equal.
std::string keyOf(const TestRecord &r, const std::vector<std::pair<int, int>> &keys)
{
    std::string key;
    for (const auto &k : keys) {
        // Fields are stored from the front, so a count of 2 means name and score are there and
        // flags, date and bytes are absent.
        const bool present = k.first < r.fields;
        std::string part;
        switch (k.first) {
        case kName:
            // An absent name still adds the closing zero, just as an empty one does. The cut at 79
            // comes before the zero, so a text part has at most 80 bytes.
            part = (present ? r.name.substr(0, 79) : std::string()) + '\0';
            break;
        case kScore:
            part = hexDigits(present ? static_cast<uint32_t>(r.score) : 0, 8);
            break;
        case kFlags:
            // The cast to 16 bits keeps -1 at ffff. Widened with its sign it would print eight
            // digits and push the following parts out of place.
            part = hexDigits(present ? static_cast<uint16_t>(r.flags) : 0, 4);
            break;
        case kDate:
            part = hexDigits(present ? r.date.toDosDateTime() : 0, 8);
            break;
        default:
            break;                  // bytes add nothing
        }
        // Taking each byte from 255 turns the order of the part round while the whole key is still
        // sorted highest first: 'a', 'b' (61, 62) become 9E, 9D. The closing zero turns into FF,
        // so a shorter text then ranks above the longer ones it begins. Going through unsigned
        // char keeps bytes from 0x80 up from counting as negative.
        if (k.second != 0)
            for (char &c : part)
                c = static_cast<char>(255 - static_cast<unsigned char>(c));
        key += part;
    }
    return key;
}

// Where char is signed, a plain comparison would place 0xFF below 'a'. Zero bytes are compared
// like any other, and a text that begins a longer one counts as less.
bool unsignedLess(const std::string &a, const std::string &b)
{
    return std::lexicographical_compare(
        a.begin(), a.end(), b.begin(), b.end(),
        [](char x, char y) { return static_cast<unsigned char>(x) < static_cast<unsigned char>(y); });
}

TestRecord randomRecord(std::mt19937 &rng)
{
    // Few distinct values, so that ties and shared beginnings are common.
    static const char kChars[] = {'a', 'b', '\xFF', '\x00', '\x01', '\x7F', '\x80'};
    // 78 to 90 lie on both sides of the cut at 79 characters.
    static const int kLengths[] = {0, 1, 2, 3, 5, 78, 79, 80, 90};
    TestRecord r;
    // About one record in ten stores just its first 0 to 4 fields; the others store all five.
    r.fields = static_cast<int>(rng() % 10) == 0 ? static_cast<int>(rng() % 5) : 5;
    const int length = kLengths[rng() % 9];
    const char fill = kChars[rng() % 7];
    // Mostly repeats one character, so long names often agree up to or past the cut.
    for (int i = 0; i < length; ++i)
        r.name += rng() % 4 == 0 ? kChars[rng() % 7] : fill;
    static const int32_t kScores[] = {0, 1, -1, 0x7FFFFFFF, INT32_MIN, 255, 256, 1000};
    r.score = rng() % 2 == 0 ? kScores[rng() % 8] : static_cast<int32_t>(rng());
    // This table hides the enum constant of the same name within this function.
    static const int16_t kFlags[] = {0, 1, -1, 32767, -32768, 0x00FF};
    r.flags = rng() % 2 == 0 ? kFlags[rng() % 6] : static_cast<int16_t>(rng());
    // Days stop at 28 so that each month has them, and seconds are doubled because the packed form
    // would lose an odd one. The years run from 1980, the first that a DOS date can hold, to 2030.
    r.date = makeDate(1980 + static_cast<int>(rng() % 51), 1 + static_cast<int>(rng() % 12),
                      1 + static_cast<int>(rng() % 28), static_cast<int>(rng() % 24),
                      static_cast<int>(rng() % 60), 2 * static_cast<int>(rng() % 30));
    // About a third of the records share one date, so that a date key often ties and passes the
    // decision on.
    if (rng() % 3 == 0)
        r.date = makeDate(2000, 6, 15, 12, 0, 0);
    return r;
}

// Stores the first r.fields fields and leaves the rest unset, in step with what keyOf() takes as
// present. It counts on the record having been cleared before, as write() does.
void store(vlrFile &f, const TestRecord &r)
{
    if (r.fields > kName)
        f.setBytes(kName, r.name.data(), static_cast<int32_t>(r.name.size()));
    if (r.fields > kScore)
        f.setLong(kScore, r.score);
    if (r.fields > kFlags)
        f.setShort(kFlags, r.flags);
    if (r.fields > kDate)
        f.setDateTime(kDate, r.date);
    if (r.fields > kBytes)
        f.setBytes(kBytes, "\x05\x06", 2);
}

TEST_F(VlrSorterTest, RandomRecordsFollowTheKeyTexts)
{
    // The seed is fixed, so a failing round comes back on the next run.
    std::mt19937 rng(20261226);
    for (int round = 0; round < 24; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Odd rounds write and read with an index, even ones without; the order must not depend on
        // it.
        const bool useIndex = round % 2 == 1;
        const int count = 1 + static_cast<int>(rng() % 400);
        std::vector<TestRecord> records;
        for (int i = 0; i < count; ++i)
            records.push_back(randomRecord(rng));
        const std::string name = path(("RANDOM" + std::to_string(round) + ".DAT").c_str());
        write(name, kLayout, count, [&](vlrFile &f, int i) { store(f, records[i]); }, useIndex);

        std::vector<std::pair<int, int>> keys;
        SortKeys named;
        const int keyCount = 1 + static_cast<int>(rng() % vlrSorter::kMaxSortKeys);
        for (int k = 0; k < keyCount; ++k) {
            // The same field may come up several times, in either direction. A repeat can no
            // longer change the order but makes the key longer.
            const int field = static_cast<int>(rng() % 5);
            const int reverse = static_cast<int>(rng() % 2);
            keys.emplace_back(field, reverse);
            named.emplace_back(kLayout[field].name, reverse);
        }
        std::vector<std::string> texts;
        for (const TestRecord &r : records)
            texts.push_back(keyOf(r, keys));
        std::vector<int> expected(count);
        for (int i = 0; i < count; ++i)
            expected[i] = i;
        // The arguments are swapped to put the higher text first. stable_sort then still leaves
        // equal texts in record order, which the sorter must do too.
        std::stable_sort(expected.begin(), expected.end(),
                         [&](int a, int b) { return unsignedLess(texts[b], texts[a]); });

        const Sorted sorted = sortFile(name, named, useIndex);
        EXPECT_EQ(sorted.result, 0);
        EXPECT_EQ(sorted.order, expected);
    }
}

TEST_F(VlrSorterTest, RandomNamesAndScoresSortAsTheirValues)
{
    // Independent of any key text: by name (either direction) as unsigned
    // bytes, the first 79 counting, then by score's 32-bit pattern.
    std::mt19937 rng(7);
    for (int round = 0; round < 8; ++round) {
        // Eight rounds go through the four pairs of directions twice: round 1 reverses the name,
        // round 2 the score, round 3 both.
        const int nameReverse = round % 2;
        const int scoreReverse = (round / 2) % 2;
        std::vector<TestRecord> records;
        for (int i = 0; i < 300; ++i)
            records.push_back(randomRecord(rng));
        // A zero byte inside a name would stand for the end of the name.
        for (TestRecord &r : records) {
            // All fields are stored here, as the comparison below knows no absent values.
            r.fields = 5;
            std::replace(r.name.begin(), r.name.end(), '\0', 'c');
        }
        const std::string name = path(("VALUES" + std::to_string(round) + ".DAT").c_str());
        write(name, kLayout, 300, [&](vlrFile &f, int i) { store(f, records[i]); });
        std::vector<int> expected(300);
        for (int i = 0; i < 300; ++i)
            expected[i] = i;
        std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
            const std::string na = records[a].name.substr(0, 79);
            const std::string nb = records[b].name.substr(0, 79);
            if (na != nb)
                return nameReverse ? unsignedLess(na, nb) : unsignedLess(nb, na);
            // Compared as unsigned, so -1 is 0xFFFFFFFF and the highest score.
            const uint32_t sa = static_cast<uint32_t>(records[a].score);
            const uint32_t sb = static_cast<uint32_t>(records[b].score);
            return scoreReverse ? sa < sb : sa > sb;
        });
        EXPECT_EQ(sortFile(name, {{"Name", nameReverse}, {"Score", scoreReverse}}).order, expected)
            << "round " << round;
    }
}

// -------------------------------------------------------- results files ---

TEST_F(VlrSorterTest, ResultsRecordsAreCopiedInSortedOrder)
{
    struct Doc {
        std::string file;
        std::string title;
        DateTime date;
        int32_t size;
        int32_t score;
    };
    std::vector<Doc> docs;
    const char *titles[] = {"Budget", "annual report", "Annual report", "Budget 2026", "", "Zebra"};
    // Titles repeat every 6 records and scores every 11, so both keys meet ties. Records 0 and 11
    // both score 0, with the years 2000 and 2004, which leaves the date to decide between them.
    for (int i = 0; i < 30; ++i)
        docs.push_back({"/docs/d" + std::to_string(i) + ".txt", titles[i % 6],
                        makeDate(2000 + i % 7, 1 + i % 12, 1 + i % 28, 10, 0, 0), 1000 * i,
                        (i * 37) % 11});
    for (bool useIndex : {false, true}) {
        SCOPED_TRACE(useIndex ? "with index" : "without index");
        const std::string name = path(useIndex ? "RESI.SRS" : "RES.SRS");
        const std::string copyName = path(useIndex ? "SORTEDI.SRS" : "SORTED.SRS");
        // Named objects between the records, as the position maps stand.
        offsets_.clear();
        {
            vlrFile f;
            ASSERT_EQ(f.open(name.c_str(), kModeCreateExclusive, useIndex), 0);
            ASSERT_EQ(f.defineFields(kResultLayout), 0);
            f.setTypeName("SearchResults");
            for (size_t i = 0; i < docs.size(); ++i) {
                int32_t mapPtr = 0;
                // The object takes up room ahead of each record, so the frames do not follow one
                // another directly and the sorter has to find its way past what is not a record.
                IOFile *out = f.beginWriteObject(4, "Map", mapPtr);
                ASSERT_NE(out, nullptr);
                out->write("IMAP", 4);
                ASSERT_EQ(f.endWriteObject(), 0);
                f.clearRecord();
                f.setString(0, docs[i].file.c_str());
                f.setString(1, docs[i].file.c_str());
                // Skips the six characters of "/docs/" and leaves the bare file name.
                f.setString(2, docs[i].file.c_str() + 6);
                f.setString(3, docs[i].title.c_str());
                f.setDateTime(4, docs[i].date);
                f.setLong(5, docs[i].size);
                f.setLong(6, 40);
                f.setLong(7, static_cast<int32_t>(i));
                f.setLong(9, mapPtr);
                f.setBytes(12, "\x01\x02\x03", 3);
                f.setLong(15, docs[i].score);
                ASSERT_EQ(f.appendRecord(), 0);
                offsets_.push_back(f.getRecordOffset());
            }
            ASSERT_EQ(f.close(), 0);
        }
        std::vector<int> byScore(docs.size());
        for (size_t i = 0; i < docs.size(); ++i)
            byScore[i] = static_cast<int>(i);
        // Gives the order of the keys Score and reversed ModDate: higher scores first, then
        // earlier dates.
        std::stable_sort(byScore.begin(), byScore.end(), [&](int a, int b) {
            if (docs[a].score != docs[b].score)
                return docs[a].score > docs[b].score;
            return docs[a].date.toDosDateTime() < docs[b].date.toDosDateTime();
        });
        std::vector<int> byTitle(docs.size());
        for (size_t i = 0; i < docs.size(); ++i)
            byTitle[i] = static_cast<int>(i);
        // A reversed text key sorts ascending by byte value, so capitals come before small
        // letters: the empty title, "Annual report", "Budget", "Budget 2026", "Zebra", "annual
        // report". Equal titles keep record order here as well.
        std::stable_sort(byTitle.begin(), byTitle.end(), [&](int a, int b) {
            return unsignedLess(docs[a].title, docs[b].title);
        });
        EXPECT_EQ(sortFile(name, {{"Title", 1}}, useIndex).order, byTitle);

        // By score, the oldest first among equal scores; the records go into
        // a new results file in that order, as the search copies them.
        vlrFile in;
        ASSERT_EQ(in.open(name.c_str(), kModeRead, useIndex), 0);
        vlrSorter sorter(in);
        ASSERT_EQ(sorter.addSortKey("Score", 0), 0);
        ASSERT_EQ(sorter.addSortKey("ModDate", 1), 0);
        ASSERT_EQ(sorter.sort(), 0);
        ASSERT_EQ(sorter.getCount(), static_cast<int32_t>(docs.size()));
        {
            vlrFile out;
            ASSERT_EQ(out.open(copyName.c_str(), kModeCreateExclusive, useIndex), 0);
            ASSERT_EQ(out.defineFields(kResultLayout), 0);
            out.setTypeName("SearchResults");
            for (int32_t i = 0; i < sorter.getCount(); ++i) {
                // The offset picks the record, while `i` is its place in the sorted order and not
                // the number it was written under. `in` has to stay open until the last record is
                // copied.
                ASSERT_EQ(in.readRecordAt(i, sorter.getOffsets()[i]), 0);
                out.clearRecord();
                for (int32_t field = 0; field < 16; ++field) {
                    // Each field is copied as raw bytes with its length, whatever its type, so
                    // texts, numbers and dates need no separate handling.
                    uint8_t bytes[vlrMaxRecordLen];
                    int32_t length = 0;
                    in.getBytes(field, bytes, static_cast<int32_t>(sizeof bytes), length);
                    out.setBytes(field, bytes, length);
                }
                ASSERT_EQ(out.appendRecord(), 0);
            }
            ASSERT_EQ(out.close(), 0);
        }
        in.close();
        vlrFile back;
        ASSERT_EQ(back.open(copyName.c_str(), kModeRead, useIndex), 0);
        EXPECT_STREQ(back.getHeader().typeName, "SearchResults");
        ASSERT_EQ(back.getRecordCount(), static_cast<int32_t>(docs.size()));
        for (size_t i = 0; i < docs.size(); ++i) {
            ASSERT_EQ(back.gotoRecord(static_cast<int32_t>(i)), 0);
            const Doc &d = docs[byScore[i]];
            XString file, title;
            DateTime date;
            int32_t size = -1, score = -1, docId = -1;
            back.getString(0, file);
            back.getString(3, title);
            back.getDateTime(4, date);
            back.getLong(5, size);
            back.getLong(7, docId);
            back.getLong(15, score);
            // DocId was set to the record's number in the first file, so it shows directly which
            // record landed here.
            EXPECT_EQ(docId, byScore[i]);
            EXPECT_EQ(std::string(file.c_str()), d.file);
            EXPECT_EQ(std::string(title.c_str()), d.title);
            EXPECT_EQ(date, d.date);
            EXPECT_EQ(size, d.size);
            EXPECT_EQ(score, d.score);
            // The bytes field must keep its length through the copy.
            EXPECT_EQ(back.fieldLength(12), 3);
        }
        back.close();
    }
}

// --------------------------------------------------------------- limits ---

TEST_F(VlrSorterTest, TheKeysOfTheLargestFileFit)
{
    // 32000 records of 79-character names, sorted by ten keys on the name:
    // every key is as long as a key can be.
    const int count = vlrSorter::kMaxRecords;
    const std::string name = path("LARGE.DAT");
    // Spreads the ranks over the file: record 0 gets 0, record 1 gets 7919, record 5 gets 39595 -
    // 32000 = 7595. The names are therefore far from sorted as written.
    auto rank = [](int i) { return static_cast<int>((static_cast<int64_t>(i) * 7919) % 32000); };
    write(name, kLayout, count, [&](vlrFile &f, int i) {
        char text[80];
        std::snprintf(text, sizeof text, "%05d", rank(i));
        // Five digits with leading zeros make the order of the names that of the ranks. The
        // filling of 'x' is the same in every name and just brings it to 79 characters.
        std::string s(text);
        s.resize(79, 'x');
        f.setString(kName, s.c_str());
    });
    vlrFile f;
    ASSERT_EQ(f.open(name.c_str(), kModeRead), 0);
    vlrSorter sorter(f);
    // The first key is not reversed and no two names are equal, so it settles the order alone. The
    // other nine add length: by keyOf()'s rules ten parts of 80 bytes make 800 for each record.
    for (int k = 0; k < vlrSorter::kMaxSortKeys; ++k)
        ASSERT_EQ(sorter.addSortKey("Name", k % 2), 0);
    ASSERT_EQ(sorter.sort(), 0);
    ASSERT_EQ(sorter.getCount(), count);
    // 7919 is prime to 32000: the ranks are 0..31999 once each, highest first.
    std::vector<int> recordOfRank(count);
    for (int i = 0; i < count; ++i)
        recordOfRank[rank(i)] = i;
    // Looks at every 997th place, 33 in all, to keep the check short. Place j must hold rank 31999
    // - j. The last place is not among them and is checked on its own below.
    for (int j = 0; j < count; j += 997)
        EXPECT_EQ(sorter.getOffsets()[j], offsets_[recordOfRank[count - 1 - j]]) << j;
    EXPECT_EQ(sorter.getOffsets()[count - 1], offsets_[recordOfRank[0]]);
}

TEST_F(VlrSorterTest, MoreThan32000RecordsAreRefused)
{
    const std::string name = path("TOOMANY.DAT");
    write(name, kLayout, vlrSorter::kMaxRecords + 1,
          [](vlrFile &f, int i) { f.setLong(kScore, i); });
    // Writing and opening such a file works, and so does adding the key; the refusal comes from
    // sort(), which gives no partial order.
    const Sorted sorted = sortFile(name, {{"Score", 0}});
    EXPECT_EQ(sorted.result, -1);
    EXPECT_TRUE(sorted.order.empty());
}

// -------------------------------------------------------------- damage ---

TEST_F(VlrSorterTest, DamagedFilesGiveMinusOne)
{
    const std::string name = path("DAMAGED.DAT");
    write(name, kLayout, 5, [](vlrFile &f, int i) {
        f.setString(kName, "record");
        f.setLong(kScore, i);
    });
    std::string bytes = dir_.read("DAMAGED.DAT");
    // Pins the size of the last frame, since the changes below go by fixed positions. If the
    // record layout changes, the test stops here instead of damaging other bytes than intended.
    ASSERT_EQ(bytes.size(), static_cast<size_t>(offsets_[4] + 10 + 4 + 4 + 6 + 4));

    struct Case {
        const char *what;
        std::string bytes;
    };
    std::string badTrailer = bytes;
    badTrailer[static_cast<size_t>(offsets_[2] - 5)] = 'X';      // record 1's trailer
    std::string moreCounted = bytes;
    moreCounted[44] = 9;                                          // count 9, five there
    std::string cut = bytes.substr(0, static_cast<size_t>(offsets_[3] + 7));
    std::string claimsMany = bytes;
    // The bytes 00 7D 00 00 are 0x7D00, low byte first. That is 32000, the largest count the
    // sorter takes, so the limit on records is not what refuses it. The length 4 is needed because
    // the text holds zeros.
    claimsMany.replace(44, 4, std::string("\x00\x7D\0\0", 4));     // 32000 records
    std::string hugeBody = bytes;
    hugeBody[static_cast<size_t>(offsets_[1] + 4)] = 0x7F;        // stored size 0x7F.....
    const Case cases[] = {
        {"bad trailer", badTrailer},
        {"count beyond the records", moreCounted},
        {"cut inside a record", cut},
        {"frame size beyond the file", hugeBody},
        {"more records than the file can hold", claimsMany},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Writes the whole file again for each case, so no damage carries over to the next.
        dir_.write("DAMAGED.DAT", c.bytes);
        vlrFile f;
        // Opening has to succeed despite the damage; it is sort() that must find it.
        ASSERT_EQ(f.open(name.c_str(), kModeRead), 0);
        vlrSorter sorter(f);
        ASSERT_EQ(sorter.addSortKey("Name", 0), 0);
        ASSERT_EQ(sorter.addSortKey("Score", 0), 0);
        EXPECT_EQ(sorter.sort(), -1);
        EXPECT_EQ(sorter.getCount(), 0);
        EXPECT_EQ(sorter.getOffsets(), nullptr);
    }
}

TEST_F(VlrSorterTest, ADamagedIndexGivesMinusOne)
{
    const std::string name = path("DAMAGEDI.DAT");
    write(name, kLayout, 4, [](vlrFile &f, int i) { f.setLong(kScore, i); }, true);
    XFilename indexName;
    vlrFile::indexNameFor(indexName, name.c_str());
    // indexNameFor() gives a full path, while dir_ takes names inside its directory, so the
    // directory and the slash after it are cut off.
    const std::string indexFile = std::string(indexName.c_str()).substr(dir_.path().size() + 1);
    const std::string sound = dir_.read(indexFile);
    // A header of 256 bytes and four entries of 4 bytes, one for each record. The entry of record
    // n is thus at 256 + 4 * n, which the changes below rely on.
    ASSERT_EQ(sound.size(), 256u + 16u);
    std::string index = sound;
    index.replace(256 + 4 * 2, 4, std::string("\x03\0\0\0", 4));   // into the header
    dir_.write(indexFile, index);
    EXPECT_EQ(sortFile(name, {{"Score", 0}}, true).result, -1);
    // The cut also removes the entry changed above, so the two that remain are sound and the
    // missing ones are the sole damage.
    dir_.write(indexFile, index.substr(0, 256 + 8));   // entries of two records only
    EXPECT_EQ(sortFile(name, {{"Score", 0}}, true).result, -1);
    std::string twice = sound;
    // Each offset now points at a sound frame, yet record 3 would come out twice and record 2 not
    // at all. Checking the frames one by one does not show this; the sorter has to notice the
    // repeated offset.
    twice.replace(256 + 4 * 2, 4, sound.substr(256 + 4 * 3, 4));   // records 2 and 3 in one frame
    dir_.write(indexFile, twice);
    EXPECT_EQ(sortFile(name, {{"Score", 0}}, true).result, -1);
}

TEST_F(VlrSorterTest, AClosedFileIsNotSorted)
{
    const std::string name = path("CLOSED.DAT");
    write(name, kLayout, 3, [](vlrFile &f, int i) { f.setLong(kScore, i); });
    vlrFile f;
    ASSERT_EQ(f.open(name.c_str(), kModeRead), 0);
    vlrSorter sorter(f);
    ASSERT_EQ(sorter.addSortKey("Score", 0), 0);
    ASSERT_EQ(sorter.sort(), 0);
    // The sorter outlives the open file. Sorting again must fail, and the count of 3 from the
    // first sort must not remain.
    f.close();
    EXPECT_EQ(sorter.sort(), -1);
    EXPECT_EQ(sorter.getCount(), 0);
}

}  // namespace
