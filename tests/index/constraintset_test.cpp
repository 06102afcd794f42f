// File constraint sets: one table of XFILTER items and filter settings with
// the set they build, its request form, the set read back from that form
// and the documents of a small fixture that satisfy it; a document's own
// values; and the MS-DOS dates of files that Info-ZIP zip stored, as
// Python's zipfile reads them.
#include "index/constraintset.h"

#include "import/docinfo.h"
#include "index/fileconstraint.h"
#include "index/searchfilter.h"
#include "objects/containers/stringset.h"
#include "objects/messages/datetime.h"
#include "objects/strings/cstrings.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Builds a date from plain numbers so that the tables stay short. Each int is cast down to the
// field's own narrow type, so values must already be in calendar range; nothing here checks them.
// A call that names only the day means midnight, which makes at(2000, 1, 1) the first moment of
// that day.
DateTime at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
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

// Fills just the four fields that the constraints in these tests look at; everything else stays as
// DocInfo's constructor leaves it. The caller owns the result.
std::unique_ptr<DocInfo> document(const char *name, int32_t size, const DateTime &modified,
                                  const DateTime &created)
{
    auto doc = std::make_unique<DocInfo>();
    doc->FileName = name;
    doc->FileSize = size;
    doc->ModDate = modified;
    doc->CreateDate = created;
    return doc;
}

// Six documents, each named by a letter in the table.
struct Fixture {
    // The map keeps its letters sorted, so the order of insertion has no effect on the strings
    // that matching() returns.
    std::map<char, std::unique_ptr<DocInfo>> docs;
    // The values sit on the edges the table probes: sizes 500 and 501 around a limit of 500, a
    // folder /docs2 that merely begins like /docs, a date late on the last day of 1999, and dates
    // before 1980 and after 2043. Changing one of them changes the expected letters of several
    // cases.
    Fixture()
    {
        docs['a'] = document("/docs/a.txt", 100, at(1999, 6, 15, 10), at(1998, 1, 1, 8));
        docs['b'] = document("/docs/a.bak", 500, at(1999, 12, 31, 18, 30), at(1999, 2, 2));
        docs['c'] = document("/docs2/x.txt", 501, at(2000, 1, 1), at(2000, 1, 1));
        docs['d'] = document("/docs/sub/Report.DOC", 2000, at(1999, 1, 1, 13, 14, 16),
                             at(1999, 1, 1));
        docs['e'] = document("/mail/box.zip>3|note.txt", 4096, at(2050, 6, 1, 8), at(2050, 6, 1));
        docs['f'] = document("/docs/~C#&Notes.txt", 0, at(1975, 6, 1, 10), DateTime());
    }
    // Asks the set about each document in turn and collects the letters of those that give exactly
    // 1. The result is in alphabetical order, so a case must list its letters that way: "abf", not
    // "fab".
    std::string matching(const ConstraintSet &set) const
    {
        std::string letters;
        for (const auto &entry : docs)
            if (set.matches(*entry.second) == 1)
                letters += entry.first;
        return letters;
    }
};

// Copies the entries out in their stored order as std::string, so that EXPECT_EQ compares text and
// order and prints both lists when they differ.
std::vector<std::string> strings(const StringSet &set)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < set.count(); ++i)
        out.emplace_back(set.getString(i));
    return out;
}

// The keyword and quoted value pairs of an XFILTER expression, as the
// search tree hands them over, added to a set.
void readBack(const std::string &expression, ConstraintSet &set)
{
    const std::string head = "xfilter (";
    // A failed ASSERT leaves only this helper, not the test that called it; the caller then goes
    // on with a partly filled set. An empty expression stops here too, before back() is called on
    // it.
    ASSERT_EQ(expression.compare(0, head.size(), head), 0) << expression;
    ASSERT_EQ(expression.back(), ')') << expression;
    size_t p = head.size();
    // The closing bracket is not part of any item. For xfilter (size "4096" ) the text has 22
    // characters, so end is 21 and p starts at 9.
    const size_t end = expression.size() - 1;
    while (true) {
        // The form puts two blanks after some items and one after others, so any number of them is
        // skipped.
        while (p < end && expression[p] == ' ')
            ++p;
        // The way out of the loop: nothing but blanks was left before the bracket. For "xfilter
        // ()" p and end are both 9 at once, and the set stays empty.
        if (p >= end)
            break;
        const size_t blank = expression.find(' ', p);
        ASSERT_NE(blank, std::string::npos);
        const std::string keyword = expression.substr(p, blank - p);
        ASSERT_EQ(expression[blank + 1], '"') << expression;
        // The search starts behind the opening quote. In xfilter (size "4096" ) the blank is at
        // 13, the opening quote at 14 and the closing one at 19, so the value is the 4 characters
        // from 15. A value that itself held a double quote would be cut at that quote.
        const size_t close = expression.find('"', blank + 2);
        ASSERT_NE(close, std::string::npos);
        const std::string value = expression.substr(blank + 2, close - blank - 2);
        // A keyword that format() writes must be one that parseItem accepts, so a negative number
        // is a failure here, although the table expects it for some items.
        EXPECT_GE(set.parseItem(keyword.c_str(), value.c_str()), 0) << keyword;
        p = close + 1;
    }
}

// One call of parseItem. In the table an accepted item gives a number that depends on its keyword:
// 0 for path, 1 for name, 2 for excl, 3 for date, 4 for creation and 5 for size. A refused one
// gives -1 and leaves no entry in the set.
struct Item {
    const char *keyword;
    const char *value;
    int32_t number;   // what parseItem returns
};

// The filter settings as text, in the order the initialisers below rely on. An empty string leaves
// that setting unused.
struct Filter {
    const char *nameMatch;
    const char *nameNotMatch;
    const char *sizeGreaterThan;
    const char *sizeLessThan;
    const char *dateAfter;
    const char *dateBefore;
};

// One row of the table. The same row drives the set built from its items and filter and the set
// read back from its request form, so both must agree with stored and matching.
struct Case {
    const char *what;
    std::vector<Item> items;
    const Filter *filter;   // fromFilter after the items, when set
    // The entries in their stored order: an operator ('|' for an include, '~' for an exclusion,
    // '&' for any other condition), then '!', a letter for the kind, and the value in lower case.
    // Sizes and dates are eight hexadecimal digits, so 500 is 000001f4.
    std::vector<const char *> stored;
    // The whole text is compared, blanks included. It may differ from what was typed: "~~500"
    // comes back as "0~~500", and an open upper size as 2147483647.
    const char *request;
    const char *matching;   // letters of the fixture's documents
};

// The limit itself is included: the range ends at 000001f4, which is 500, and the 500-byte
// document b matches while c with 501 bytes does not.
const Filter kLessThan500 = {"", "", "", "500", "", ""};
// Mixes ';' and ', ' between patterns, each of which must become an include of its own. Only d
// passes: a and b fall to "a.*", c is dated 2000, e 2050, and f has size 0.
const Filter kEverything = {"*.txt;*.doc, *.bak", "a.*", "1", "", "1/1/1999", "12/31/1999"};
// Here '~' is the first character of a file name and not the mark of an exclusion; the exclusion
// comes from the field it stands in.
const Filter kTemporary = {"", "~*", "", "", "", ""};

}  // namespace

// Each case goes through the same steps: items, then the filter if there is one, the stored
// entries, the request form, a second set read from that form, and last the documents that both
// sets match. A new case needs only a new row.
TEST(ConstraintSetTable, ItemsFiltersFormsAndMatches)
{
    const Case cases[] = {
        {"names include, an exclusion excludes",
         {{"name", "*.txt", 1}, {"name", "*.doc", 1}, {"excl", "*.bak", 2}},
         nullptr,
         {"|!n*.txt", "|!n*.doc", "~!n*.bak"},
         "xfilter (name \"*.txt\"  name \"*.doc\"  excl \"*.bak\"  )",
         "acdef"},
        {"an exclusion alone", {{"excl", "*.bak", 2}}, nullptr, {"~!n*.bak"},
         "xfilter (excl \"*.bak\"  )", "acdef"},
        {"includes stand in front of everything else",
         {{"path", "/docs", 0}, {"name", "*.txt", 1}},
         nullptr,
         {"|!n*.txt", "&!p/docs"},
         "xfilter (name \"*.txt\"  path \"/docs\"  )",
         "af"},
        // Not /docs2/x.txt.
        {"a path holds what lies below its folder", {{"path", "/docs", 0}}, nullptr,
         {"&!p/docs"}, "xfilter (path \"/docs\"  )", "abdf"},
        {"a path with its separator", {{"path", "/DOCS/", 0}}, nullptr, {"&!p/docs/"},
         "xfilter (path \"/docs/\"  )", "abdf"},
        {"sizes from 100", {{"size", "100~~", 5}}, nullptr, {"&!s00000064~~!s7fffffff"},
         "xfilter (size \"100~~2147483647\" )", "abcde"},
        // The leading '~' opens the range: not an exclusion.
        {"sizes up to 500", {{"size", "~~500", 5}}, nullptr, {"&!s00000000~~!s000001f4"},
         "xfilter (size \"0~~500\" )", "abf"},
        {"sizes up to 500 excluded", {{"size", "~~~500", 5}}, nullptr, {"~!s00000000~~!s000001f4"},
         "xfilter (size \"~0~~500\" )", "cde"},
        {"one size", {{"size", "4096", 5}}, nullptr, {"&!s00001000"}, "xfilter (size \"4096\" )",
         "e"},
        // The high day is included to its end: 31 December at 18:30.
        {"a year of modification dates", {{"date", "M01/D01/Y1999~~M12/D31/Y1999", 3}}, nullptr,
         {"&!d26210000~~!d279fbf7d"}, "xfilter (date \"M01/D01/Y1999~~M12/D31/Y1999\" )", "abd"},
        {"one day", {{"date", "M01/D01/Y1999", 3}}, nullptr, {"&!d26210000~~!d2621bf7d"},
         "xfilter (date \"M01/D01/Y1999~~M01/D01/Y1999\" )", "d"},
        // 1975 is held at the first moment of 1980.
        {"dates up to a day", {{"date", "~~M12/D31/Y1999", 3}}, nullptr,
         {"&!d00210000~~!d279fbf7d"}, "xfilter (date \"M01/D01/Y1980~~M12/D31/Y1999\" )", "abdf"},
        {"a year excluded", {{"date", "~M01/D01/Y1999~~M12/D31/Y1999", 3}}, nullptr,
         {"~!d26210000~~!d279fbf7d"}, "xfilter (date \"~M01/D01/Y1999~~M12/D31/Y1999\" )", "cef"},
        // 2050 is held at the end of 2043, inside the open range.
        {"dates from 2040 on", {{"date", "M01/D01/Y2040~~", 3}}, nullptr,
         {"&!d78210000~~!d7fffffff"}, "xfilter (date \"M01/D01/Y2040~~\" )", "e"},
        {"a creation day", {{"CREA", "M01/D01/Y1998", 4}}, nullptr, {"&!c24210000~~!c2421bf7d"},
         "xfilter (created \"M01/D01/Y1998~~M01/D01/Y1998\" )", "a"},
        {"keywords by their first four letters in any case",
         {{"Names", "*.BAK", 1}, {"pat", "/docs", -1}, {"(", "", -1}, {"sizes", "~~1000", 5},
          {"xfilter", "", -1}},
         nullptr,
         {"|!n*.bak", "&!s00000000~~!s000003e8"},
         "xfilter (name \"*.bak\"  size \"0~~1000\" )",
         "b"},
        // The search marks in a file name are its own characters.
        {"a name with search marks", {{"name", "/docs/~C#&Notes.txt", 1}}, nullptr,
         {"|!n/docs/~c#&notes.txt"}, "xfilter (name \"/docs/~c#&notes.txt\"  )", "f"},
        {"a container's name", {{"name", "box.zip", 1}}, nullptr, {"|!nbox.zip"},
         "xfilter (name \"box.zip\"  )", "e"},
        {"never the whole container path", {{"name", "/mail/box.zip>3|note.txt", 1}}, nullptr,
         {"|!n/mail/box.zip>3|note.txt"}, "xfilter (name \"/mail/box.zip>3|note.txt\"  )", ""},
        {"an empty set", {}, nullptr, {}, "xfilter ()", ""},
        {"filter: only the highest size", {}, &kLessThan500, {"&!s00000000~~!s000001f4"},
         "xfilter (size \"0~~500\" )", "abf"},
        {"filter: every setting",
         {},
         &kEverything,
         {"|!n*.txt", "|!n*.doc", "|!n*.bak", "~!na.*", "&!d26210000~~!d279fbf7d",
          "&!s00000001~~!s7fffffff"},
         "xfilter (name \"*.txt\"  name \"*.doc\"  name \"*.bak\"  excl \"a.*\"  "
         "date \"M01/D01/Y1999~~M12/D31/Y1999\" size \"1~~2147483647\" )",
         "d"},
        // Read back, "~*" must stay the names that begin with '~', not "*".
        {"filter: temporary files excluded", {}, &kTemporary, {"~!n~*"},
         "xfilter (excl \"~*\"  )", "abcde"},
        {"filter after items",
         {{"name", "*.txt", 1}},
         &kLessThan500,
         {"|!n*.txt", "&!s00000000~~!s000001f4"},
         "xfilter (name \"*.txt\"  size \"0~~500\" )",
         "af"},
    };
    // Shared by all cases and const, so no case can change the documents another one sees.
    const Fixture fixture;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh set for each case, since entries add up: the filter is applied on top of
        // whatever the items left.
        ConstraintSet set;
        for (const Item &item : c.items)
            EXPECT_EQ(set.parseItem(item.keyword, item.value), item.number) << item.keyword;
        if (c.filter != nullptr) {
            SearchFilter filter;
            // Each copy is bounded by the size of its field; the two name fields use kNameSize and
            // the four limits kLimitSize.
            strCopy(filter.nameMatch, c.filter->nameMatch, SearchFilter::kNameSize);
            strCopy(filter.nameNotMatch, c.filter->nameNotMatch, SearchFilter::kNameSize);
            strCopy(filter.sizeGreaterThan, c.filter->sizeGreaterThan, SearchFilter::kLimitSize);
            strCopy(filter.sizeLessThan, c.filter->sizeLessThan, SearchFilter::kLimitSize);
            strCopy(filter.dateAfter, c.filter->dateAfter, SearchFilter::kLimitSize);
            strCopy(filter.dateBefore, c.filter->dateBefore, SearchFilter::kLimitSize);
            set.fromFilter(filter);
        }
        const std::vector<std::string> expected(c.stored.begin(), c.stored.end());
        EXPECT_EQ(strings(set), expected);
        EXPECT_EQ(set.count(), static_cast<int32_t>(expected.size()));

        XString request(8192);
        set.format(request);
        EXPECT_STREQ(request.c_str(), c.request);
        // Must start empty, because readBack only adds. Equal strings afterwards show that the
        // written form loses nothing: one day, for example, is written as a range from that day to
        // itself and must give the same first and last moment again.
        ConstraintSet back;
        readBack(request.c_str(), back);
        EXPECT_EQ(strings(back), expected) << "read back";

        // Checked apart from the stored text, since right entries could still be matched wrongly.
        // The empty set is a case of its own: it matches no document.
        EXPECT_EQ(fixture.matching(set), c.matching);
        EXPECT_EQ(fixture.matching(back), c.matching) << "read back";
    }
}

// The constraints are added in an order that differs from the stored one, to show that includes
// move to the front but keep their own order, while the others follow in the order they were
// added.
TEST(ConstraintSetParts, GetConstraintSplitsOperatorAndText)
{
    ConstraintSet set;
    set.addAnd(SizeConstraint(1));
    set.addNot(NameConstraint("*.BAK"));
    set.addOr(NameConstraint("*.txt"));
    set.addOr(NameConstraint("*.doc"));
    XString text;
    // A value that no constraint has, so the first check would notice an operator that was never
    // written.
    char op = 'x';
    const struct {
        char op;
        const char *text;
    } expected[] = {{'|', "!n*.txt"}, {'|', "!n*.doc"}, {'&', "!s00000001"}, {'~', "!n*.bak"},
                    {0, ""}};
    // Runs one past the four constraints: index 4 must give operator 0 and an empty text, not what
    // the call before left in them.
    for (int32_t i = 0; i < 5; ++i) {
        set.getConstraint(i, text, op);
        EXPECT_EQ(op, expected[i].op) << i;
        EXPECT_STREQ(text.c_str(), expected[i].text) << i;
    }
    set.getConstraint(-1, text, op);
    EXPECT_EQ(op, 0);
    set.clear();
    EXPECT_EQ(set.count(), 0);
}

// Filter fields filled to their last byte, without a NUL.
TEST(ConstraintSetParts, FilterFieldsWithoutTerminator)
{
    // The fields are bounded by their size alone, so fromFilter has to stop at the last byte and
    // not run into the next field.
    SearchFilter filter;
    std::memset(filter.nameMatch, 'x', sizeof filter.nameMatch);
    std::memset(filter.nameNotMatch, 'y', sizeof filter.nameNotMatch);
    std::memset(filter.sizeGreaterThan, '1', sizeof filter.sizeGreaterThan);
    std::memset(filter.sizeLessThan, '2', sizeof filter.sizeLessThan);
    filter.dateDelta = 0x20202020;
    ConstraintSet set;
    set.fromFilter(filter);
    // One include, one exclusion and one size range. The value in dateDelta adds no date
    // constraint by itself.
    ASSERT_EQ(set.count(), 3);
    EXPECT_EQ(std::string(set.getString(0)), "|!n" + std::string(512, 'x'));
    EXPECT_EQ(std::string(set.getString(1)), "~!n" + std::string(512, 'y'));
    // Both numbers are far too long for 32 bits. They are held at the highest value, 7fffffff,
    // rather than wrapping round.
    EXPECT_STREQ(set.getString(2), "&!s7fffffff~~!s7fffffff");
}

// The names come first, then size, modification date and creation date. A plain path gives the
// whole path and the bare name, and a name without a folder just one entry. A document in a
// container gives the container's path, the container's name and its own innermost name;
// containers in between give nothing.
TEST(ConstraintSetValues, DocumentValuesInOrder)
{
    const struct {
        const char *name;
        std::vector<const char *> names;
    } cases[] = {
        {"/docs/A.txt", {"!n/docs/a.txt", "!na.txt"}},
        {"a.txt", {"!na.txt"}},
        {"/mail/Box.zip>3|Note.txt", {"!n/mail/box.zip", "!nbox.zip", "!nnote.txt"}},
        {"/mail/box.zip>0|inner.zip>1a|deep.txt", {"!n/mail/box.zip", "!nbox.zip", "!ndeep.txt"}},
        {"/mail/box.zip -> inner.zip -> deep.txt",
         {"!n/mail/box.zip", "!nbox.zip", "!ndeep.txt"}},
        {"/a.zip>|1>|2>|3>|4>|5>|6>|7>|8>|9>|10>|eleven.txt",
         {"!n/a.zip", "!na.zip", "!neleven.txt"}},
    };
    for (const auto &c : cases) {
        const auto doc = document(c.name, 4096, at(1999, 5, 1, 13, 59), at(1975, 1, 1));
        StringSet values(16);
        // An entry from earlier use, which must be gone afterwards: documentValues replaces the
        // contents and does not add to them.
        values.append("left over");
        ConstraintSet::documentValues(*doc, values);
        std::vector<std::string> expected(c.names.begin(), c.names.end());
        // 4096 is 00001000. The date 1 May 1999, 13:59 packs to 26a16f60: 26a1 is the day and 6f60
        // the time. The creation date in 1975 is held at the first moment of 1980, 00210000.
        expected.insert(expected.end(), {"!s00001000", "!d26a16f60", "!c00210000"});
        EXPECT_EQ(strings(values), expected) << c.name;
    }
}

// A name as long as a path may be, in a set of far more than 512 bytes:
// every value kept whole.
TEST(ConstraintSetValues, LongNamesAreKeptWhole)
{
    const std::string folder = "/" + std::string(250, 'F');
    const std::string name = std::string(255, 'N') + ".txt";
    const auto doc = document((folder + "/" + name).c_str(), 7, at(2001, 1, 1), at(2001, 1, 1));
    // 1 + 250 + 1 + 255 + 4 characters. The check makes sure that the name was not cut on its way
    // into the record, which would make the rest of the test meaningless.
    ASSERT_EQ(doc->FileName.length(), 511);
    StringSet values(ConstraintSet::kInitialSize / 4);
    ConstraintSet::documentValues(*doc, values);
    // Whole path, bare name, size and the two dates.
    ASSERT_EQ(values.count(), 5);
    EXPECT_EQ(std::string(values.getString(0)), "!n/" + std::string(250, 'f') + "/" +
                                                     std::string(255, 'n') + ".txt");
    EXPECT_EQ(std::string(values.getString(1)), "!n" + std::string(255, 'n') + ".txt");
    EXPECT_STREQ(values.getString(2), "!s00000007");

    ConstraintSet set;
    // Both constraints are nearly as long as the parts they are compared with, and differ from
    // them in case, so a match needs the full text on both sides.
    set.parseItem("path", folder.c_str());
    set.parseItem("name", ("*" + std::string(255, 'n') + ".TXT").c_str());
    EXPECT_EQ(set.matches(*doc), 1);
    ConstraintSet other;
    // Differs from the real folder only in its last character, where the document has the
    // separator. A comparison that stopped early would take it for a match.
    other.parseItem("path", (folder + "x").c_str());
    EXPECT_EQ(other.matches(*doc), 0);
}

namespace {

// The shell looks the program up, and its exit status is 0 when it is found. The name goes into
// the command unquoted, so it must be a plain word.
bool haveProgram(const char *name)
{
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// tzset makes the C library take up the new TZ value at once. The setting holds for the whole
// process from here on, not just for the calling test.
void useZone(const char *zone)
{
    setenv("TZ", zone, 1);
    tzset();
}

}  // namespace

// Files dated with touch are stored by Info-ZIP zip, whose MS-DOS dates
// Python's zipfile reads back. The dates fall on even seconds: zip rounds
// an odd second up, where the form's two-second unit is cut here, as the
// date fields of the record file are.
TEST(ConstraintSetValues, DosDatesAgreeWithZip)
{
    if (!haveProgram("zip") || !haveProgram("python3"))
        GTEST_SKIP() << "zip or python3 is not installed";
    // MS-DOS dates are local times without a zone. touch, zip and this process must therefore all
    // use the same one, or the fields would differ by the offset.
    useZone("UTC0");
    // mkdtemp writes the chosen name over the six X characters, so this must be a writable array
    // and not a pointer to a literal.
    char folder[] = "/tmp/trvconstraintsXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string dir = folder;
    // Includes both ends of the range a constraint can hold, a leap day, and dates on either side
    // of 1980 and of the turn from 2043 to 2044.
    const char *const dates[] = {"1980-01-01 00:00:00", "1999-12-31 23:59:58",
                                 "2024-02-29 12:34:56", "2037-06-15 06:07:08",
                                 "2043-12-31 23:59:58", "2044-01-01 00:00:00",
                                 "2050-06-01 08:00:00", "1975-06-01 10:00:00"};
    std::map<std::string, std::string> dateOf;
    for (size_t i = 0; i < sizeof dates / sizeof dates[0]; ++i) {
        const std::string name = "f" + std::to_string(i) + ".txt";
        { std::ofstream(dir + "/" + name) << "text " << i << "\n"; }
        // The stream that wrote the file was a temporary and is already closed, so no later write
        // can change the date set here. The folder and file names go unquoted into the command and
        // must not contain blanks.
        const std::string touch = "TZ=UTC0 touch -d '" + std::string(dates[i]) + "' " + dir + "/" + name;
        ASSERT_EQ(std::system(touch.c_str()), 0) << touch;
        dateOf[name] = dates[i];
    }
    ASSERT_EQ(std::system(("cd " + dir + " && TZ=UTC0 zip -q -X a.zip f*.txt").c_str()), 0);
    // Prints one line per member, such as "f1.txt 1999 12 31 23 59 58", which the loop below
    // splits at the blanks.
    const std::string script =
        "import sys, zipfile\n"
        "for i in zipfile.ZipFile(sys.argv[1]).infolist():\n"
        "    print(i.filename, *i.date_time)\n";
    { std::ofstream(dir + "/read.py") << script; }
    ASSERT_EQ(std::system(("python3 " + dir + "/read.py " + dir + "/a.zip > " + dir + "/dates.txt")
                              .c_str()),
              0);

    std::ifstream listing(dir + "/dates.txt");
    std::string line;
    size_t seen = 0;
    while (std::getline(listing, line)) {
        std::istringstream fields(line);
        std::string name;
        int y, mo, d, h, mi, s;
        ASSERT_TRUE(static_cast<bool>(fields >> name >> y >> mo >> d >> h >> mi >> s)) << line;
        SCOPED_TRACE(dateOf[name]);
        // Counted because an empty listing would skip the whole loop and let the test pass without
        // a single comparison.
        ++seen;
        // The form zip stored, composed from the fields zipfile decoded.
        const uint32_t stored = (static_cast<uint32_t>(y - 1980) << 25) |
                                (static_cast<uint32_t>(mo) << 21) | (static_cast<uint32_t>(d) << 16) |
                                (static_cast<uint32_t>(h) << 11) | (static_cast<uint32_t>(mi) << 5) |
                                static_cast<uint32_t>(s / 2);

        // The date is taken from the file itself, not from the table, so the conversion from file
        // time is tested along with the packing.
        struct stat st {};
        ASSERT_EQ(stat((dir + "/" + name).c_str(), &st), 0);
        auto doc = std::make_unique<DocInfo>();
        doc->FileName = (dir + "/" + name).c_str();
        doc->ModDate.fromFileTime(st.st_mtim);
        StringSet values(ConstraintSet::kInitialSize);
        ConstraintSet::documentValues(*doc, values);
        ASSERT_EQ(values.count(), 5);
        // Entry 3 is the modification date: the whole path and the bare name come first, then the
        // size.
        const std::string modified = values.getString(3);

        char expected[16];
        // 2043 is the last year whose packed form stays below bit 31: 2043 - 1980 is 63, and 63 <<
        // 25 is 7e000000, while 64 << 25 is 80000000. For 1999-12-31 23:59:58 both sides give
        // 279fbf7d.
        if (y <= 2043) {
            std::snprintf(expected, sizeof expected, "!d%08x", stored);
            EXPECT_EQ(modified, expected);
            DateTime low;
            DateTime high;
            // The way back: the packed date unpacks to the same fields, with no second lost, since
            // all the seconds used are even.
            ModDateConstraint(doc->ModDate).getDateRange(low, high);
            EXPECT_EQ(low, at(y, mo, d, h, mi, s));
        } else {
            // Past 2043 zip sets bit 31; the constraint holds the date at
            // the end of 2043, inside an open range.
            EXPECT_GE(stored, 0x80000000u);
            EXPECT_EQ(modified, "!d7f9fbf7d");
        }
        // Dates held at the end of 2043 must still count as later than 2040: 7f9fbf7d lies between
        // 78210000 and the open end 7fffffff. The file of 2037 and the older ones must not match.
        ConstraintSet later;
        later.parseItem("date", "M01/D01/Y2040~~");
        EXPECT_EQ(later.matches(*doc), y >= 2040 ? 1 : 0);
    }
    EXPECT_EQ(seen, sizeof dates / sizeof dates[0]);
    std::system(("rm -rf " + dir).c_str());
}
