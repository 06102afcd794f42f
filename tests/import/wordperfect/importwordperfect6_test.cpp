/*
 * Tests the WordPerfect 6 importer on documents assembled byte by byte, on fixtures and on an
 * example compared with an independent converter. A Wp6Builder collects packets and text, bytes()
 * lays them out with computed offsets, and a Document wraps the result in an input source and an
 * importer. Expected strings show the lines read, each ended by '|'. Damage inside the text
 * surfaces as an ImportFileException while lines are read, whereas a bad header already fails
 * checkHeader.
 */
#include "import/wordperfect/importwordperfect6.h"

#include "import/importfile.h"
#include "import/importposition.h"
#include "import/importfileexception.h"
#include "import/textline.h"
#include "import/typecodes.h"
#include "import/wordperfect/wp6file.h"
#include "tests/import/damagedcopies.h"
#include "tests/import/memorydocument.h"
#include "tests/import/plaintextsetup.h"
#include "tests/import/wordrecall.h"
#include "tests/import/wpdoracle.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using memorydoc::Memory;

void registerViewers()
{
    // The static's initializer runs once per process, so the tests that call this can run alone or
    // in any order without registering a viewer twice.
    static const bool done = [] {
        registerWordPerfect6Viewer();
        registerPlainTextViewers();
        return true;
    }();
    (void)done;
}

// Low byte first, whatever the host's byte order: u16(300) gives the bytes 0x2C 0x01, and u32 puts
// the low half first.
std::string u16(uint32_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
std::string u32(uint32_t v) { return u16(v & 0xFFFF) + u16(v >> 16); }

// A WordPerfect 6 document built in memory: the header, the index of
// packets and the text, laid out as in import/wordperfect/wp6file.h.
class Wp6Builder {
public:
    // Packet ID n is entry n; returns it.
    int32_t packet(uint8_t flags, uint8_t type, const std::string &data)
    {
        packets_.push_back({flags, type, data});
        return static_cast<int32_t>(packets_.size());
    }
    std::string &text() { return text_; }
    // The bytes; `packetBase` is where the packets start, filled in.
    std::string bytes(uint8_t major = 2) const
    {
        // One entry more than there are packets: entry 0 describes the index itself, which is why
        // packet IDs start at 1.
        const uint32_t entries = static_cast<uint32_t>(packets_.size()) + 1;
        // Packet data starts behind the 16 header bytes and the 14-byte entries. With one packet
        // that is 16 + 14 * 2 = 44.
        uint32_t at = 16 + 14 * entries;
        // In entry 0 the use field carries the number of entries, so a test can overwrite bytes 18
        // and 19 of the document to claim a different count.
        std::string index = entry(2, 0, entries, 14 * entries, 16);
        std::string data;
        for (const Packet &p : packets_) {
            index += entry(p.flags, p.type, 1, static_cast<uint32_t>(p.data.size()), at + static_cast<uint32_t>(data.size()));
            data += p.data;
        }
        const uint32_t textAt = at + static_cast<uint32_t>(data.size());
        // These 16 bytes put the product type at offset 8, the file type at 9, the major version
        // at 10 and the encryption word at 12, the offsets that the recognition test patches.
        std::string header = "\xffWPC" + u32(textAt) + std::string{1, 10, static_cast<char>(major), 0} + u16(0) + u16(0);
        return header + index + data + text_;
    }
    // Where packet n's data will lie.
    uint32_t packetPosition(int32_t id) const
    {
        uint32_t at = 16 + 14 * (static_cast<uint32_t>(packets_.size()) + 1);
        for (int32_t i = 1; i < id; ++i)
            at += static_cast<uint32_t>(packets_[static_cast<size_t>(i - 1)].data.size());
        return at;
    }

    // The result is 14 bytes long, 1 + 1 + 2 + 2 + 4 + 4, and the offset arithmetic in bytes()
    // relies on that size.
    static std::string entry(uint8_t flags, uint8_t type, uint32_t use, uint32_t length, uint32_t position)
    {
        return std::string{static_cast<char>(flags), static_cast<char>(type)} + u16(use) + u16(0) + u32(length) +
               u32(position);
    }

private:
    struct Packet {
        uint8_t flags;
        uint8_t type;
        std::string data;
    };
    std::vector<Packet> packets_;
    std::string text_;
};

// A variable-length function: code, subfunction, L, flags (0x80 with
// prefix IDs, at data offsets 2, 6 ...), data, L, code.
std::string function(uint8_t code, uint8_t sub, const std::string &data, std::vector<uint16_t> ids = {})
{
    std::string body;
    if (!ids.empty()) {
        body += static_cast<char>(0x80);
        body += static_cast<char>(ids.size());
        for (uint16_t id : ids)
            body += u16(id) + u16(0);
    } else {
        body += '\0';
    }
    body += data;
    // L covers the whole function: the 7 fixed bytes are the code twice, the subfunction and both
    // copies of L. Data "abc" without IDs gives a body of 4 and L = 11.
    const uint32_t length = static_cast<uint32_t>(7 + body.size());
    return std::string{static_cast<char>(code), static_cast<char>(sub)} + u16(length) + body + u16(length) +
           static_cast<char>(code);
}

// A sub-document packet's data: count 1, the text's offset, its length,
// then the text.
std::string subDocument(const std::string &text) { return u16(1) + u32(10) + u32(static_cast<uint32_t>(text.size())) + text; }

std::string chars(const std::string &text)
{
    std::string out;
    for (char c : text)
        out += std::string{c, '\0'};
    return out + std::string(2, '\0');
}

// Holds what a reading needs. memory points into bytes, and the importer is made from the address
// of source, so the declaration order matters: members are destroyed in reverse, the importer
// first and the bytes last.
struct Document {
    explicit Document(const std::string &text, const char *name = "memory.wp") : bytes(text)
    {
        memory = {reinterpret_cast<const uint8_t *>(bytes.data()), static_cast<int32_t>(bytes.size()), 0};
        source = memorydoc::sourceOver(memory, name);
        importer.reset(static_cast<ImportWordPerfect6 *>(static_cast<ImportBase *>(makeWordPerfect6Import(&source))));
    }
    std::string bytes;
    Memory memory{};
    trvInputSource source;
    std::unique_ptr<ImportWordPerfect6> importer;
};

std::string readText(const std::string &bytes)
{
    Document doc(bytes);
    EXPECT_EQ(doc.importer->checkHeader(), 0);
    return memorydoc::joined(memorydoc::linesOf(*doc.importer, 10000));
}

std::string textOf(const std::string &text)
{
    Wp6Builder b;
    b.text() = text;
    return readText(b.bytes());
}

TEST(ImportWordPerfect6Test, TextBytesAndFunctions)
{
    // Literals are split where a hex digit follows an escape, as between \x20 and b, because the
    // escape would otherwise take in the b. Strings with zero bytes get an explicit length, since
    // the constructor would stop at the first zero.
    struct Case {
        const char *what;
        std::string text;
        std::string lines;
    } cases[] = {
        {"0x80 is a blank, 0xCC a new line", "one\x80two\xcc" "three", "one two|three|"},
        {"byte 0x20 is extended character 32, not a blank", "a\x20" "b", "a\xdf" "b|"},
        {"byte 0x01 is extended character 1 (set 1, 35)", "a\x01", "a\xe5|"},
        {"0xF100 hides the text to 0xF101",
         "a" + std::string("\xf1\x00\x00\x00\xf1", 5) + "hidden" + std::string("\xf1\x01\x00\x00\xf1", 5) + "b", "ab|"},
        {"0xF0 carries (number, set)", std::string("x\xf0\x29\x01\xf0", 5) + "y", "x\xe9y|"},
        {"an unmapped extended character is '?'", std::string("x\xf0\x0a\x02\xf0", 5), "x?|"},
        {"0xD0 subfunction 4 is a new line", function(0xD0, 4, "").insert(0, "a") + "b", "a|b|"},
        {"a page break", "a\xc7" "b", "a||b|"},
        {"0x84 is '-', 0x8D '[' and 0x8E ']'", "a\x84" "b\x8d" "c\x8e", "a-b[c]|"},
        {"a 0 byte ends the document", std::string("ab\0cd", 5), "ab|"},
        {"an unknown function is skipped", function(0xD9, 3, "data") + "z", "z|"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(textOf(c.text), c.lines) << c.what;
}

TEST(ImportWordPerfect6Test, NotesHeadersSummaryAndCharacters)
{
    Wp6Builder b;
    // A summary field is its length, a tag, two more bytes, an empty string and the value. The
    // length counts the 6 leading bytes too: 6 + 2 + 8 = 16 for "Ann". Tag 5 is read as the author
    // and tag 14 as the creation date.
    const std::string author = u16(static_cast<uint32_t>(6 + chars("").size() + chars("Ann").size())) + u16(5) +
                               std::string(2, '\0') + chars("") + chars("Ann");
    // The year takes 16 bits, then month, day, hour, minute and second take one byte each, which
    // print as 3/14/1995 10:30:05 AM.
    std::string date = chars("") + u16(1995) + std::string{3, 14, 10, 30, 5, 0, 0, 0};
    date = u16(static_cast<uint32_t>(6 + date.size())) + u16(14) + std::string{4, 0} + date;
    b.packet(0, 18, author + date);
    const int32_t foot = b.packet(2, 8, subDocument("note\x80text"));
    const int32_t head = b.packet(2, 8, subDocument("head"));
    // A note or header gets a line of its own, so it parts "see" from "after" and "x" from "y"
    // although the text has no line break there.
    b.text() = "see" + function(0xD7, 0, "", {static_cast<uint16_t>(foot)}) + "after\xcc" + "x" +
               function(0xD6, 0, "", {static_cast<uint16_t>(head)}) + "y";
    const std::string text = readText(b.bytes());
    EXPECT_EQ(text, "Author:             Ann|Creation Date:      3/14/1995 10:30:05 AM|see|[Footnote:  note text]|after|x|"
                    "[Header A:  head]|y|");

    // A packet 6 replaces default characters: bytes 2 and 3 become (1, 41)
    // and (4, 3).
    Wp6Builder c;
    c.packet(0, 6, u16(0) + u16(0) + u16(7) + u16(0) + u16(2) + u16(3) + u16(0) + u16(4) + std::string{1, 41, 4, 3});
    // Bytes 1 and 4 are not replaced and keep their default characters: 0xE5 is what byte 1 gives
    // in the first test. 0xE9 is (1, 41), reached there through 0xF0.
    c.text() = std::string("\x01\x02\x03\x04", 4);
    EXPECT_EQ(readText(c.bytes()), "\xe5\xe9\x95\xc6|");
}

TEST(ImportWordPerfect6Test, DamageAndCitingPackets)
{
    // A trailing length that differs from the leading one, and lengths
    // below 4, throw the damage exception.
    std::string bad = function(0xD4, 1, "abc");
    // The last three bytes are the trailing L and the code, so this flips the low bit of L: 11
    // becomes 10 while the leading copy stays 11.
    bad[bad.size() - 3] ^= 1;
    // 0x7FFF passes the minimum length but reaches far past the end of the document, where no
    // trailing copy can match.
    for (const std::string &text : {bad, std::string("\xd4\x01\x00\x00", 4), std::string("\xd4\x01\x03\x00", 4),
                                    std::string("\xd4\x01\xff\x7f", 4) + "short"}) {
        Wp6Builder b;
        b.text() = "ok" + text;
        Document doc(b.bytes(), "damaged.wp");
        ASSERT_EQ(doc.importer->checkHeader(), 0);
        try {
            memorydoc::linesOf(*doc.importer, 100);
            ADD_FAILURE() << "no exception";
        } catch (const ImportFileException &e) {
            EXPECT_STREQ(e.message(), "WordPerfect file is damaged (RV)");
            EXPECT_STREQ(e.fileName(), "damaged.wp");
        }
    }

    // A footnote packet citing itself, and ten packets each citing the next
    // twice: each packet's text is read once.
    Wp6Builder self;
    // The first packet gets ID 1, so it cites itself. The inner citation leaves just the blank
    // after "loop".
    const uint32_t id = 1;
    self.packet(2, 8, subDocument("loop" + function(0xD7, 0, "", {static_cast<uint16_t>(id)})));
    self.text() = "a" + function(0xD7, 0, "", {static_cast<uint16_t>(id)}) + "b";
    EXPECT_EQ(readText(self.bytes()), "a|[Footnote:  loop ]|b|");

    Wp6Builder chain;
    // If each citation were followed, the readings would double from packet to packet, 1 + 2 + ...
    // + 512 = 1023 in all, and give far more than 2000 characters. Packet 10 cites ID 11, which
    // the index does not have.
    for (uint16_t i = 1; i <= 10; ++i) {
        const uint16_t next = static_cast<uint16_t>(i + 1);
        chain.packet(2, 8, subDocument("n" + function(0xD7, 0, "", {next}) + function(0xD7, 0, "", {next})));
    }
    chain.text() = "x" + function(0xD7, 0, "", {1}) + "y";
    Document doc(chain.bytes());
    const std::string text = memorydoc::joined(memorydoc::linesOf(*doc.importer, 10000));
    EXPECT_LT(text.size(), 2000u);
    EXPECT_NE(text.find("y|"), std::string::npos);

    // IDs outside the index are ignored.
    EXPECT_EQ(textOf("a" + function(0xD7, 0, "", {500, 0, 65535}) + "b"), "ab|");
}

TEST(ImportWordPerfect6Test, SummaryFieldsThatDoNotFitEndTheSummary)
{
    // Lengths 0 and 3 are smaller than the 6 leading bytes they have to count, and 400 reaches
    // past the packet. The field is stored twice, so another one follows the misfit; neither may
    // show, and the body text must still be read.
    for (const std::string &field : {u16(0) + u16(5) + std::string(2, '\0'), u16(3) + u16(5) + std::string(2, '\0'),
                                     u16(400) + u16(5) + std::string(2, '\0') + chars("") + chars("x")}) {
        Wp6Builder b;
        b.packet(0, 18, field + field);
        b.text() = "text";
        EXPECT_EQ(readText(b.bytes()), "text|");
    }
}

TEST(ImportWordPerfect6Test, HeaderAndRecognition)
{
    Wp6Builder b;
    b.text() = "x";
    const std::string good = b.bytes();
    Memory memory{reinterpret_cast<const uint8_t *>(good.data()), static_cast<int32_t>(good.size()), 0};
    trvInputSource source = memorydoc::sourceOver(memory);
    EXPECT_EQ(recognizeWordPerfect6(&source), 100);
    struct Case {
        const char *what;
        size_t offset;
        char value;
    } refused[] = {{"major version 0", 10, 0}, {"product type 2", 8, 2}, {"file type 11", 9, 11},
                   {"encrypted", 12, 1},       {"signature", 1, 'X'}};
    for (const Case &c : refused) {
        // Starting from the intact bytes each time makes the one changed byte the sole cause of
        // the refusal.
        std::string bytes = good;
        bytes[c.offset] = c.value;
        Memory m{reinterpret_cast<const uint8_t *>(bytes.data()), static_cast<int32_t>(bytes.size()), 0};
        trvInputSource s = memorydoc::sourceOver(m);
        EXPECT_EQ(recognizeWordPerfect6(&s), 0) << c.what;
    }
    std::string v5 = good;
    v5[10] = 0;
    EXPECT_EQ(Document(v5).importer->checkHeader(), -1);
    EXPECT_EQ(Document(good.substr(0, 10)).importer->checkHeader(), -1);
}

TEST(ImportWordPerfect6Test, FixturesThroughImportFile)
{
    registerViewers();
    ImportFile file;
    ASSERT_EQ(file.openFile(testData("wp6-features.wp").c_str()), 0);
    EXPECT_STREQ(file.getTypeName(), "WordPerfect 6.x");
    std::string text;
    TextLine line;
    for (int i = 0; i < 1000; ++i) {
        const int r = file.getLine(line);
        // A nonzero result comes together with the last line, so the text is added before the loop
        // ends.
        text += std::string(line.getTextPointer(), static_cast<size_t>(line.length)) + "|";
        if (r != 0)
            break;
    }
    EXPECT_NE(text.find("Author:             Ann Author"), std::string::npos) << text;
    EXPECT_NE(text.find("Start caf\xe9 \x95 x\xdfy see"), std::string::npos) << text;
    EXPECT_NE(text.find("[Footnote:  Note body]"), std::string::npos) << text;
    EXPECT_NE(text.find("[Header A:  Running head]"), std::string::npos) << text;
    EXPECT_EQ(text.find("secret"), std::string::npos) << text;
    EXPECT_NE(text.find("shown"), std::string::npos) << text;

    ImportFile damaged;
    // The damage lies in the text, so the file still opens and the exception comes out of getLine.
    ASSERT_EQ(damaged.openFile(testData("wp6-damaged.wp").c_str()), 0);
    bool thrown = false;
    try {
        for (int i = 0; i < 1000; ++i)
            if (damaged.getLine(line) != 0)
                break;
    } catch (const ImportFileException &e) {
        thrown = true;
        EXPECT_STREQ(e.message(), "WordPerfect file is damaged (RV)");
    }
    EXPECT_TRUE(thrown);
}

TEST(ImportWordPerfect6Test, ExamplesAgainstTheOracle)
{
    if (!wpdoracle::haveExamples() || !wpdoracle::haveOracle())
        GTEST_SKIP() << "wp2latex's examples or wpd2raw are not installed (packages wp2latex, libwpd-tools)";
    registerViewers();
    ImportFile file;
    ASSERT_EQ(file.openFile(wpdoracle::example("chars6.wp").c_str()), 0);
    EXPECT_STREQ(file.getTypeName(), "WordPerfect 6.x");
    EXPECT_EQ(file.getTypeCode(), TypeCode::kWordPerfect6);
    const Alphabet alphabet;
    const std::vector<std::string> engine = wpdoracle::resplit(wordrecall::engineWords(file, alphabet));
    const std::vector<std::string> oracle =
        wordrecall::wordsOf(wpdoracle::text(wpdoracle::raw(wpdoracle::example("chars6.wp")), false));
    // Guards the share below: with few or no oracle words it would prove nothing.
    ASSERT_GT(oracle.size(), 100u);
    EXPECT_GE(wordrecall::inOrderRecall(oracle, engine), 0.99);

    // Not this format: other file types, encryption, major version 0.
    for (const char *name : {"crypt5.wp", "FormTab5FE.wp", "RTassays2.wp", "algeria3.wp", "crypt3.wp", "test5.wp"}) {
        ImportFile other;
        if (other.openFile(wpdoracle::example(name).c_str()) == 0)
            EXPECT_STRNE(other.getTypeName(), "WordPerfect 6.x") << name;
    }
}

TEST(ImportWordPerfect6Test, DamagedDocumentsEndInAResult)
{
    std::vector<std::string> originals = {wpdoracle::fileBytes(testData("wp6-features.wp"))};
    if (wpdoracle::haveExamples())
        originals.push_back(wpdoracle::fileBytes(wpdoracle::example("chars6.wp")));
    // A box of odd numbers: a huge index count, offsets past the end.
    Wp6Builder b;
    // The packet claims 50 texts but is 10 bytes long, and its offset of 0xFFFFFFF0 plus the
    // length would overflow 32 bits.
    b.packet(2, 8, u16(50) + u32(0xFFFFFFF0u) + u32(0x7FFFFFFF));
    b.packet(1, 8, u16(65535) + u16(1));
    b.packet(0, 18, u16(65535));
    b.text() = "a" + function(0xD7, 0, "", {1, 2, 3});
    std::string huge = b.bytes();
    huge.replace(18, 2, u16(65535));
    originals.push_back(huge);
    for (const std::string &original : originals) {
        ASSERT_FALSE(original.empty());
        for (const damagedcopies::Copy &copy : damagedcopies::of(original, original.size() > 4000 ? original.size() / 100 : 3, 30)) {
            try {
                // The limit grows with the copy, to 3000 for 500 bytes. Either a normal end or the
                // damage exception will do; running into the limit fails.
                const memorydoc::Outcome outcome = memorydoc::readToEnd(
                    makeWordPerfect6Import, copy.bytes, 4 * static_cast<int32_t>(copy.bytes.size()) + 1000);
                EXPECT_NE(outcome, memorydoc::Outcome::kRunaway) << copy.what;
            } catch (const ImportFileException &e) {
                EXPECT_STREQ(e.message(), "WordPerfect file is damaged (RV)");
            }
        }
    }
}

// A position taken between lines resumes the reading there: the lines read
// after it come again, the same.
TEST(ImportWordPerfect6Test, PositionsResumeTheReading)
{
    Document doc(wpdoracle::fileBytes(testData("wp6-features.wp")));
    ASSERT_EQ(doc.importer->checkHeader(), 0);
    ImportPosition saved;
    bool have = false;
    std::vector<std::string> after;
    TextLine line;
    for (int i = 0; i < 1000; ++i) {
        ImportPosition here;
        // The position is asked for before the line is read, so the next line read is the first
        // one in after. Skipping the first pass and a zero pointer makes the saved position lie
        // past the start.
        if (!have && i > 0 && doc.importer->getPosition(here) == 0 && here.pointer != 0) {
            saved = here;
            have = true;
        }
        const int r = doc.importer->readLine();
        doc.importer->getLine(line);
        if (have)
            after.push_back(std::string(line.getTextPointer(), static_cast<size_t>(line.length)));
        if (r != 0)
            break;
    }
    ASSERT_TRUE(have);
    doc.importer->setPosition(saved);
    std::vector<std::string> again;
    // Five turns more than needed: a resumed reading that runs on too long then gives extra lines
    // and fails the comparison, instead of being cut off at the right length.
    for (size_t i = 0; i < after.size() + 5; ++i) {
        const int r = doc.importer->readLine();
        doc.importer->getLine(line);
        again.push_back(std::string(line.getTextPointer(), static_cast<size_t>(line.length)));
        if (r != 0)
            break;
    }
    EXPECT_EQ(again, after);
}

} // namespace
