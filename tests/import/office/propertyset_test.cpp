// Property sets of the corpus documents against what gsf (libgsf-bin)
// reported for them (the .properties.txt files), and a table of made-up
// sets for the checks and code pages that real writers rarely show.
#include "import/office/propertyset.h"

#include "import/office/compoundfile.h"
#include "import/office/inputfromcf.h"

#include "import/damagedcopies.h"
#include "import/propertysetbytes.h"
#include "import/rtfmaker.h"
#include "import/rtftestsource.h"
#include "tests/import/wordrecall.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string dataPath(const std::string &name) { return std::string(TRV_TEST_DATA_DIR) + "/import/" + name; }

// Collects the visited items as "name=text".
class Collector : public PropertyVisitor {
public:
    // The list keeps the order of the visits and any repeats, while the map keeps the last text
    // for a name. Tests that care about stored order compare items; those that gather several
    // streams compare byName.
    void visit(const char *name, int32_t, const char *text) override
    {
        items.push_back(std::string(name) + "=" + text);
        byName[name] = text;
    }
    std::vector<std::string> items;
    std::map<std::string, std::string> byName;
};

// A missing entry, a failed open and an empty stream all give an empty string, so callers must
// check for it before they parse.
std::string streamBytes(CompoundFile &file, const char *name)
{
    const int32_t entry = file.findEntry(name);
    InputFromCF stream;
    if (entry < 0 || stream.openEntry(file, entry) != 0)
        return "";
    std::string bytes(static_cast<size_t>(stream.getLength()), '\0');
    if (!bytes.empty())
        stream.read(&bytes[0], static_cast<int32_t>(bytes.size()));
    return bytes;
}

// The text properties gsf names, by the names this reader gives them:
// the built-in summary names, the user-defined names as stored.
std::map<std::string, std::string> expectedProperties(const std::string &path)
{
    // The keys are the names in the listing and the values are the names the reader gives to the
    // same properties. Anything in this table is expected even if its prefix would be dropped
    // further down.
    static const std::map<std::string, std::string> builtIn = {
        {"dc:title", "Title"},          {"dc:subject", "Subject"},
        {"dc:creator", "Author"},       {"dc:keywords", "Keywords"},
        {"dc:description", "Comments"}, {"gsf:last-saved-by", "Last saved by"},
        {"meta:editing-cycles", "Revision number"}, {"meta:generator", "Application"},
    };
    std::map<std::string, std::string> expected;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        // Only quoted values are texts. A match here also means the line is not empty, so looking
        // at its last character is valid.
        const size_t eq = line.find(" = \"");
        if (eq == std::string::npos || line.back() != '"')
            continue;   // dates, numbers
        const std::string key = line.substr(0, eq);
        if (key.find('[') != std::string::npos)
            continue;   // vectors of keywords
        // The start skips the four characters of the separator, and the length leaves out those
        // and the closing quote. For a line reading dc:title = "Abc", eq is 8 and the size 16, so
        // three characters are taken from position 12.
        const std::string value = line.substr(eq + 4, line.size() - eq - 5);
        const auto b = builtIn.find(key);
        // The table is asked first because some of its keys start with "gsf:", which the next test
        // rejects. What passes that test is taken as a user-defined name and kept as it stands.
        if (b != builtIn.end())
            expected[b->second] = wordrecall::toWindows1252(value);
        else if (key.find("msole:") != 0 && key.find("gsf:") != 0 && key != "dc:date")
            expected[key] = wordrecall::toWindows1252(value);
    }
    return expected;
}

TEST(PropertySet, CorpusTextPropertiesEqualWhatGsfReads)
{
    const char *files[] = {"word97-features.doc", "word97-long.doc", "word97-properties.doc", "word97-template.dot",
                           "gnumeric-biff7.xls",  "gnumeric-dual.xls", "lo-biff8.xls",        "lo-slides.ppt"};
    for (const char *name : files) {
        SCOPED_TRACE(name);
        CompoundFile file;
        ASSERT_EQ(file.open(dataPath(name).c_str()), 0);
        Collector got;
        // The second literal is split after the escape because "D" is a hexadecimal digit and
        // would be read as part of it. "S" is not, so the first needs no split.
        for (const char *stream : {"\x05SummaryInformation", "\x05" "DocumentSummaryInformation"}) {
            const std::string bytes = streamBytes(file, stream);
            ASSERT_FALSE(bytes.empty()) << stream;
            PropertySet set(bytes.data(), static_cast<int32_t>(bytes.size()));
            ASSERT_TRUE(set.isValid()) << stream;
            // One collector takes both streams of a document, since the listing it is compared
            // with covers both together.
            set.visitTextFields(got);
            // Damaged copies give a set that is invalid or read within its bytes.
            for (const damagedcopies::Copy &copy : damagedcopies::of(bytes, 3, 20)) {
                PropertySet damaged(copy.bytes.data(), static_cast<int32_t>(copy.bytes.size()));
                // Texts from damaged copies go to a collector of their own and must not reach got.
                // Their content is not checked; the only demand is that an invalid set visits
                // nothing.
                Collector ignored;
                damaged.visitTextFields(ignored);
                if (!damaged.isValid()) {
                    EXPECT_TRUE(ignored.items.empty()) << copy.what;
                }
            }
        }
        const std::string base = std::string(name).substr(0, std::string(name).rfind('.'));
        const std::map<std::string, std::string> expected = expectedProperties(dataPath(base + ".properties.txt"));
        ASSERT_FALSE(expected.empty());
        // The whole maps are compared, so a property the reader adds fails the test just as a
        // missing one does.
        EXPECT_EQ(got.byName, expected);
    }
    // LibreOffice stores UTF-8 (code page 65001): decoded, not taken byte by byte.
    CompoundFile file;
    ASSERT_EQ(file.open(dataPath("word97-properties.doc").c_str()), 0);
    const std::string bytes = streamBytes(file, "\x05SummaryInformation");
    PropertySet set(bytes.data(), static_cast<int32_t>(bytes.size()));
    Collector got;
    set.visitTextFields(got);
    // The stored pairs C3 89 and C3 B8 must come out as the single bytes C9 and F8 of the ANSI
    // page. Taken byte by byte, each letter would show as two characters.
    EXPECT_EQ(got.byName["Author"], "\xC9mile S\xF8rensen");
}

// ---- made-up property sets ------------------------------------------------------

using namespace propsetbytes;

TEST(PropertySet, MadeUpSetsFollowTheChecksAndCodePages)
{
    const std::string summary = section({codePage(1252), text(2, "Wisdom"), text(4, "\xC9mile")});
    // A section starts with 8 bytes, followed by pairs of a 4-byte id and a 4-byte offset. The
    // offsets of pairs 1 and 2 are therefore at 20 and 28. Exchanging them leaves ids, values and
    // size alone, so only the order of the offsets can make the set invalid.
    std::string descending = summary;
    // Swap the offsets of the last two pairs.
    std::swap_ranges(descending.begin() + 8 + 8 * 1 + 4, descending.begin() + 8 + 8 * 1 + 8,
                     descending.begin() + 8 + 8 * 2 + 4);
    // The section count is at 0x18 and the list of sections starts at 0x1C, with 20 bytes an
    // entry: a 16-byte format id and an offset. The loop adds 1023 copies to the one present, so
    // the list is as long as the count claims.
    std::string manySections = propertySet({{kSummaryId, summary}});
    manySections.replace(0x18, 4, u32(1024));
    for (int i = 1; i < 1024; ++i)
        manySections.insert(0x1C, manySections.substr(0x1C, 20));
    const std::string blob(300000, 'x');
    struct Case {
        const char *what;
        std::string bytes;
        bool valid;
        std::vector<std::string> items;
    };
    // The broken dictionary claims three names. The second gives length 9 for the four bytes of
    // "Bad", so reading stops there, and properties 3 and 4 have no name and are not visited. In
    // the UTF-8 and UTF-16 cases the code page is stored after the dictionary, yet the names are
    // decoded with it, so it has to be known before they are loaded. In the UTF-16 case a name's
    // length counts characters, 4 with the terminator, while a value's length counts bytes, 4 for
    // "x" and its terminator.
    const Case cases[] = {
        {"title and author in stored order", propertySet({{kSummaryId, summary}}), true,
         {"Title=Wisdom", "Author=\xC9mile"}},
        {"1024 sections", manySections, false, {}},
        {"byte order FEFF", propertySet({{kSummaryId, summary}}, 0xFEFF), false, {}},
        {"version 1", propertySet({{kSummaryId, summary}}, 0xFFFE, 1), false, {}},
        {"offsets not ascending", propertySet({{kSummaryId, descending}}), false, {}},
        {"no properties", propertySet({{kSummaryId, section({})}}), false, {}},
        {"cut in a section", propertySet({{kSummaryId, summary}}).substr(0, 60), false, {}},
        {"wide text skipped, blank and unnamed skipped",
         propertySet({{kSummaryId, section({text(2, "a"), {3, u32(0x1F) + u32(3) + utf16(u"ab")}, text(4, "  "),
                                            text(40, "unnamed"), text(6, "c", 8)})}}),
         true, {"Title=a", "Comments=c"}},
        {"user-defined names from the dictionary",
         propertySet({{kSummaryId, summary},
                      {kUserId, section({dictionary({{2, "Client"}, {3, "Reviewed by"}}), codePage(1252),
                                         text(2, "Acme"), text(3, "Zo\xEB")})}}),
         true, {"Title=Wisdom", "Author=\xC9mile", "Client=Acme", "Reviewed by=Zo\xEB"}},
        {"a dictionary entry of the wrong length ends it",
         propertySet({{kUserId, section({{0, pad4(u32(3) + u32(2) + u32(7) + std::string("Client", 7) + u32(3) + u32(9) +
                                                   std::string("Bad", 4) + u32(4) + u32(5) + std::string("Late", 5))},
                                         text(2, "Acme"), text(3, "b"), text(4, "c")})}}),
         true, {"Client=Acme"}},
        {"UTF-8 (65001)",
         propertySet({{kUserId, section({dictionary({{2, "R\xC3\xA9sum\xC3\xA9"}}), codePage(65001),
                                         text(2, "\xC3\x89mile S\xC3\xB8rensen \xE2\x80\x93 \xE2\x82\xAC")})}}),
         true, {"R\xE9sum\xE9=\xC9mile S\xF8rensen \x96 \x80"}},
        {"UTF-16 (1200), names padded",
         propertySet({{kUserId, section({{0, u32(2) + u32(2) + u32(4) + pad4(utf16(u"Cl\u00e9")) + u32(3) + u32(3) +
                                                 pad4(utf16(u"Ab"))},
                                         codePage(1200), {2, u32(0x1E) + u32(10) + pad4(utf16(u"Zo\u00eb \u2013"))},
                                         {3, u32(0x1E) + u32(4) + utf16(u"x")}})}}),
         true, {"Cl\xE9=Zo\xEB \x96", "Ab=x"}},
        {"a text longer than its section stops there",
         propertySet({{kSummaryId, section({{2, u32(0x1E) + u32(1000) + "abcd"}})}}), true, {"Title=abcd"}},
        {"a length below the text cuts it",
         propertySet({{kSummaryId, section({{2, u32(0x1E) + u32(3) + std::string("abcdef\0\0", 8)}})}}), true, {"Title=abc"}},
        {"a preview of 300 KB before the title",
         propertySet({{kSummaryId, section({codePage(1252), {17, u32(0x47) + u32(300000) + blob}, text(18, "Writer")})}}),
         true, {"Application=Writer"}},
    };
    // Every case is run even if an earlier one fails, and its description identifies it in the
    // output.
    for (const Case &c : cases) {
        PropertySet set(c.bytes.data(), static_cast<int32_t>(c.bytes.size()));
        EXPECT_EQ(set.isValid(), c.valid) << c.what;
        Collector got;
        // The returned count covers only the items handed to the visitor, so skipped texts, such
        // as blank, wide or unnamed ones, must not be counted.
        EXPECT_EQ(set.visitTextFields(got), static_cast<int32_t>(c.items.size())) << c.what;
        // The lists are compared in order, because items have to arrive as they are stored,
        // section after section.
        EXPECT_EQ(got.items, c.items) << c.what;
    }
}

TEST(PropertySet, SectionsAnswerForTheirProperties)
{
    // Three properties with ids 1, 2 and 12 sit at indexes 0, 1 and 2. The last one is not a text,
    // so the calls below can show how each of them treats such a property.
    const std::string bytes =
        propertySet({{kSummaryId, section({codePage(1252), text(2, "Wisdom"), {12, u32(0x40) + u32(1) + u32(2)}})}});
    PropertySet set(bytes.data(), static_cast<int32_t>(bytes.size()));
    ASSERT_TRUE(set.isValid());
    EXPECT_EQ(set.getSectionCount(), 1);
    FormatId id;
    ASSERT_EQ(set.getSectionFormatId(0, id), 0);
    EXPECT_TRUE(id == FormatId::kSummaryInformation);
    EXPECT_EQ(set.getSectionFormatId(1, id), -1);
    PropertySection s;
    // The set has one section, so index 1 is already out of range. The same object is then filled
    // by the valid call that follows.
    EXPECT_EQ(set.getSection(1, s), -1);
    ASSERT_EQ(set.getSection(0, s), 0);
    EXPECT_EQ(s.getCount(), 3);
    // findProperty takes an id and answers with an index, while the other calls take the index: id
    // 12 is found at 2, and 2 is what getPropertyType is given.
    EXPECT_EQ(s.findProperty(12), 2);
    EXPECT_EQ(s.findProperty(99), -1);
    EXPECT_EQ(s.getPropertyType(2), 0x40u);
    EXPECT_FALSE(s.isText(2));
    EXPECT_TRUE(s.isText(1));
    // An index beyond the count is answered with -1 or a null pointer, so callers can probe
    // without checking the count first.
    EXPECT_EQ(s.getPropertyId(5), -1);
    EXPECT_EQ(s.getPropertyData(5), nullptr);
    EXPECT_EQ(s.getCodePage(), 1252);
    XString out;
    EXPECT_EQ(s.getString(1, out), 0);
    EXPECT_STREQ(out.c_str(), "Wisdom");
    // Index 2 exists but holds no text, and index 7 does not exist; both fail with the same -1.
    EXPECT_EQ(s.getString(2, out), -1);
    EXPECT_EQ(s.getString(7, out), -1);

    PropSetDictionary names;
    names.loadSummaryNames();
    // 19 is the last of the built-in names, so 20 checks the upper end of the table.
    EXPECT_STREQ(names.lookup(19), "Security");
    EXPECT_EQ(names.lookup(20), nullptr);
    // The reset drops the built-in names, so the lookup of 7 can only find the name added after
    // it.
    names.reset();
    names.add(7, "Client");
    EXPECT_STREQ(names.lookup(7), "Client");
    // Null data of length 0 is accepted and gives an invalid set without sections.
    PropertySet empty(nullptr, 0);
    EXPECT_FALSE(empty.isValid());
    EXPECT_EQ(empty.getSectionCount(), 0);
}

TEST(PropertySet, WriteFieldsLabelsEachNamedTextAndReadsBack)
{
    // Of the texts stored here, the blank one and the wide one of type 0x1F are left out, which
    // leaves the three fields counted below. The second section names no code page, and its text
    // still comes through unchanged.
    const std::string bytes = propertySet(
        {{kSummaryId, section({codePage(1252), text(2, "Wisdom {and} days"), text(3, "   "), text(4, "\xC9mile"),
                               text(5, "wide", 0x1F)})},
         {kUserId, section({dictionary({{2, "Reviewed by"}}), text(2, "Zo\xEB")})}});
    PropertySet set(bytes.data(), static_cast<int32_t>(bytes.size()));
    ASSERT_TRUE(set.isValid());
    RtfMaker rtf;
    rtf.begin();
    EXPECT_EQ(set.writeFields(rtf), 3);
    // writeFields leaves the group opened by begin unclosed, so that more could be added; the
    // caller closes it before the text is read as RTF.
    rtf.append("}");
    // The expected text is built with the same writer, so this comparison checks which fields are
    // written and in what order. That the RTF itself can be read, braces included, is checked by
    // reading it back.
    RtfMaker expected;
    expected.begin();
    expected.putLabeledField("Title", "Wisdom {and} days");
    expected.putLabeledField("Author", "\xC9mile");
    expected.putLabeledField("Reviewed by", "Zo\xEB");
    expected.append("}");
    EXPECT_STREQ(rtf.c_str(), expected.c_str());

    // The RTF reader gives back each label and value as lines.
    rtftest::RtfText reader(std::string(rtf.c_str(), static_cast<size_t>(rtf.length())));
    // Each line is followed by a bar, so a search with a bar at both ends finds only a whole line,
    // and only one that has another line before it.
    std::string lines;
    for (const rtftest::Line &line : rtftest::readLines(reader.importer()))
        lines += line.text + "|";
    EXPECT_NE(lines.find("|Title:  Wisdom {and} days|"), std::string::npos) << lines;
    EXPECT_NE(lines.find("|Author:  \xC9mile|"), std::string::npos) << lines;
    EXPECT_NE(lines.find("|Reviewed by:  Zo\xEB|"), std::string::npos) << lines;

    // A set that is not valid leaves nothing of what the writer held.
    const std::string broken = propertySet({{kSummaryId, section({text(2, "x")})}}, 0xFFFE, 1);
    PropertySet invalid(broken.data(), static_cast<int32_t>(broken.size()));
    // The writer still holds the three fields from above, so a length of 0 shows that the call
    // emptied it and did not merely add nothing.
    EXPECT_EQ(invalid.writeFields(rtf), 0);
    EXPECT_EQ(rtf.length(), 0);
}

}  // namespace
