/*
 * Tests the WordPerfect 5 importer, directly and through ImportFile, on hand-built bytes, fixtures
 * and, where installed, example files checked against an independent converter. header5 and
 * function5 make the pieces of a document, Document puts an importer over the joined bytes, and
 * textOf returns its lines, each ended by '|'. Damage in the text is not thrown here: the last
 * line carries the state kDamaged, the importer stays damaged, and a numbered entry goes to the
 * debug log, where LogCapture picks it up.
 */
#include "import/wordperfect/importwordperfect.h"

#include "import/engineservices.h"
#include "import/importfile.h"
#include "import/importposition.h"
#include "import/wordperfect/importwordperfect6.h"
#include "import/textline.h"
#include "import/typecodes.h"
#include "tests/import/damagedcopies.h"
#include "tests/import/memorydocument.h"
#include "objects/messages/debuglog.h"
#include "tests/import/plaintextsetup.h"
#include "tests/import/wordrecall.h"
#include "tests/import/wpdoracle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using memorydoc::Memory;

void registerViewers()
{
    // WordPerfect 6 and the plain text viewers are registered as well, so a type name checked here
    // results from a choice between formats.
    static const bool done = [] {
        registerWordPerfect5Viewer();
        registerWordPerfect6Viewer();
        registerPlainTextViewers();
        return true;
    }();
    (void)done;
}

std::string readAll(ImportFile &file)
{
    std::string text;
    TextLine line;
    for (int i = 0; i < 100000; ++i) {
        const int r = file.getLine(line);
        // The line is kept before r is looked at, because the last line comes with a nonzero
        // result.
        text += std::string(line.getTextPointer(), static_cast<size_t>(line.length)) + "\n";
        if (r != 0)
            break;
    }
    return text;
}

TEST(ImportWordPerfectTest, ExamplesAgainstTheOracle)
{
    if (!wpdoracle::haveExamples() || !wpdoracle::haveOracle())
        GTEST_SKIP() << "wp2latex's examples or wpd2raw are not installed (packages wp2latex, libwpd-tools)";
    registerViewers();
    const Alphabet alphabet;
    for (const char *name : {"test5.wp", "chars5.wp", "equation5.wp", "prn_test5.wp", "texchars.wp", "images5.wp"}) {
        ImportFile file;
        ASSERT_EQ(file.openFile(wpdoracle::example(name).c_str()), 0) << name;
        EXPECT_STREQ(file.getTypeName(), "WordPerfect 5.x") << name;
        EXPECT_EQ(file.getTypeCode(), TypeCode::kWordPerfect5) << name;
        // For this file only opening and recognition are checked here; its boxes have a test of
        // their own below.
        if (std::string(name) == "images5.wp")
            continue;
        const std::vector<std::string> engine = wpdoracle::resplit(wordrecall::engineWords(file, alphabet));
        const std::vector<std::string> oracle =
            wordrecall::wordsOf(wpdoracle::text(wpdoracle::raw(wpdoracle::example(name)), true));
        // Keeps a conversion that gave next to nothing from passing. The share of 0.99 below then
        // tolerates one lost word in a hundred.
        ASSERT_GT(oracle.size(), 10u) << name;
        const double share = wordrecall::inOrderRecall(oracle, engine);
        EXPECT_GE(share, 0.99) << name;
        std::printf("%s: %.4f of %zu\n", name, share, oracle.size());
    }
}


// Keeps the bytes alive while the importer reads them: memory points into bytes, and the importer
// gets the address of source. Destruction runs in reverse, so a member that the importer reads
// from belongs above it.
struct Document {
    explicit Document(const std::string &text, const char *name = "memory.wp") : bytes(text)
    {
        memory = {reinterpret_cast<const uint8_t *>(bytes.data()), static_cast<int32_t>(bytes.size()), 0};
        source = memorydoc::sourceOver(memory, name);
        importer.reset(static_cast<ImportWordPerfect *>(static_cast<ImportBase *>(makeWordPerfect5Import(&source))));
    }
    std::string bytes;
    Memory memory{};
    trvInputSource source;
    std::unique_ptr<ImportWordPerfect> importer;
};

std::string u16(uint32_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
std::string u32(uint32_t v) { return u16(v & 0xFFFF) + u16(v >> 16); }

// The header is 16 bytes long, so header5(16) means text right behind it. The major version at
// offset 10 is 0 for this format; the documents with prefix blocks below pass 1 as the minor
// version.
std::string header5(uint32_t textAt, uint8_t minor = 0)
{
    return "\xffWPC" + u32(textAt) + std::string{1, 10, 0, static_cast<char>(minor)} + u16(0) + u16(0);
}

// A variable-length function: code, subcode, L, data, L, subcode, code.
std::string function5(uint8_t code, uint8_t sub, const std::string &data)
{
    // L counts the bytes that follow it: the data and 4 closing bytes, which are L again, the
    // subcode and the code. Data "xx" gives 6, and an intact function cannot have less than 4.
    const uint32_t length = static_cast<uint32_t>(data.size() + 4);
    return std::string{static_cast<char>(code), static_cast<char>(sub)} + u16(length) + data + u16(length) +
           std::string{static_cast<char>(sub), static_cast<char>(code)};
}

std::string textOf(const std::string &bytes)
{
    Document doc(bytes);
    EXPECT_EQ(doc.importer->checkHeader(), 0);
    return memorydoc::joined(memorydoc::linesOf(*doc.importer, 10000));
}

// The entries of the debug log while an object lives.
class LogCapture {
public:
    LogCapture() { setLogCallback(&LogCapture::entry, this); }
    // Without this the callback would keep the address of a dead object. It clears the callback
    // whoever set it, so two captures must not overlap.
    ~LogCapture() { setLogCallback(nullptr, nullptr); }
    std::vector<std::string> entries;

private:
    static void entry(void *data, int32_t, const char *text) { static_cast<LogCapture *>(data)->entries.push_back(text); }
};

TEST(ImportWordPerfectTest, TextFunctionsAndNotes)
{
    const std::string h = header5(16);
    // The zero bytes in front of the note texts fill a fixed part that does not show in the lines:
    // 12 after the number in a footnote, 4 in an endnote, and 3 before the text of a comment.
    struct Case {
        const char *what;
        std::string text;
        std::string lines;
    } cases[] = {
        {"0x0D reads as a blank, 0x0A starts a new line", "one\x0dtwo\x0athree", "one two|three|"},
        {"a 0 byte ends the document", std::string("ab\0cd", 5), "ab|"},
        {"footnote 3 with flags 0",
         "a" + function5(0xD6, 0, std::string(1, '\0') + u16(3) + std::string(12, '\0') + "note") + "b",
         "a|[Footnote 3: note]|b|"},
        {"a footnote numbered by marks: flags 0x82, number 1 gives two 'A's",
         "a" + function5(0xD6, 0, std::string(1, '\x82') + u16(1) + std::string(12, '\0') + "n") + "b",
         "a|[Footnote AA: n]|b|"},
        {"endnote", "a" + function5(0xD6, 1, std::string(1, '\0') + u16(7) + std::string(4, '\0') + "end") + "b",
         "a|[Endnote 7: end]|b|"},
        {"comment", "a" + function5(0xD9, 2, std::string(3, '\0') + "remark") + "b", "a|[Comment: remark]|b|"},
        {"an unknown function is skipped whole", "a" + function5(0xD3, 9, "hidden text") + "b", "ab|"},
        {"a page break", "a" + function5(0xD4, 0, "xx") + "b", "a||b|"},
        {"an extended character; (2, 10) is unmapped",
         std::string("\xc0\x29\x01\xc0") + "\xc0\x0a\x02\xc0", "\xe9?|"},
        {"0x98 is '#', 0xA9 '-', 0xB0 a blank", "a\x98" "b\xa9" "c\xb0" "d", "a#b-c d|"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(textOf(h + c.text), c.lines) << c.what;

    // The hand-made fixture: summary, notes, a comment, an extended
    // character, bold and a page break.
    const std::string text = textOf(wpdoracle::fileBytes(testData("wp5-notes.wp")));
    EXPECT_EQ(text.substr(0, 30), "WordPerfect Document Summary:|");
    EXPECT_NE(text.find("Author:        Ann Author|"), std::string::npos) << text;
    EXPECT_NE(text.find("Keywords:      alpha beta|End Document Summary|"), std::string::npos) << text;
    // Bold stays in the line as the codes 0x07 and 0x0F around the word, and the page break before
    // "Last." gives an empty line.
    EXPECT_NE(text.find("Body text|[Footnote 3: the foot note]| continues.|Then|[Endnote 1: an end note]| and|"
                        "[Comment: a comment]||caf\xe9 \x07" "bold\x0f soft||Last.|"),
              std::string::npos)
        << text;

    // The switch leaves the summary out.
    importSwitches().ignoreSummaries = 1;
    const std::string without = textOf(wpdoracle::fileBytes(testData("wp5-notes.wp")));
    // The switch is global, so it has to go back to 0 or later tests would read without summaries.
    // textOf uses EXPECT and returns even after a failure, so this line is still reached.
    importSwitches().ignoreSummaries = 0;
    EXPECT_EQ(without.find("Summary"), std::string::npos);
    EXPECT_EQ(without.substr(0, 9), "Body text");
}

TEST(ImportWordPerfectTest, DamageCodesAreLogged)
{
    for (const int code : {624, 628, 648}) {
        const std::string name = "wp5-damage" + std::to_string(code) + ".wp";
        LogCapture log;
        Document doc(wpdoracle::fileBytes(testData(name)), "damaged.wp");
        ASSERT_EQ(doc.importer->checkHeader(), 0);
        const std::vector<memorydoc::Line> lines = memorydoc::linesOf(*doc.importer, 100);
        ASSERT_FALSE(lines.empty());
        // Damage ends the document with a state on its last line, and the text in front of it is
        // still delivered.
        EXPECT_EQ(lines.back().endState, LineEnd::kDamaged) << code;
        EXPECT_EQ(lines.front().raw.substr(0, 9), "Good text") << code;
        EXPECT_TRUE(doc.importer->isDamaged());
        const std::string expected = "Damaged WordPerfect file detected (code = " + std::to_string(code) + " file = damaged.wp at ";
        EXPECT_TRUE(std::any_of(log.entries.begin(), log.entries.end(),
                                [&](const std::string &e) { return e.find(expected) != std::string::npos; }))
            << code;
        // Every later line keeps the damaged state.
        TextLine line;
        EXPECT_EQ(doc.importer->readLine(), -1);
        doc.importer->getLine(line);
        EXPECT_EQ(line.endState, LineEnd::kDamaged);
    }
    // L of 0, 1 and 3 are damage 628 too.
    for (const uint32_t length : {0u, 1u, 3u}) {
        LogCapture log;
        // Eight more bytes follow, so the damage comes from L itself, which is too small for the 4
        // closing bytes, and not from the end of the data.
        Document doc(header5(16) + "ok\xd4\x01" + u16(length) + std::string(8, 'x'));
        ASSERT_EQ(doc.importer->checkHeader(), 0);
        memorydoc::linesOf(*doc.importer, 100);
        EXPECT_TRUE(doc.importer->isDamaged()) << length;
        EXPECT_TRUE(std::any_of(log.entries.begin(), log.entries.end(),
                                [](const std::string &e) { return e.find("(code = 628") != std::string::npos; }))
            << length;
    }
}

TEST(ImportWordPerfectTest, HeaderChecksAndRecognition)
{
    const std::string good = header5(16) + "text";
    Memory memory{reinterpret_cast<const uint8_t *>(good.data()), static_cast<int32_t>(good.size()), 0};
    trvInputSource source = memorydoc::sourceOver(memory);
    EXPECT_EQ(recognizeWordPerfect5(&source), 100);
    // Each case changes one byte of a good header, and recognition and checkHeader must agree in
    // refusing it. Offset 13 is the high byte of the encryption word, so testing its low byte
    // alone would not be enough.
    struct Case {
        const char *what;
        size_t offset;
        char value;
    } refused[] = {{"major version 2", 10, 2}, {"product type 2", 8, 2}, {"file type 0x2C", 9, 0x2C},
                   {"encrypted", 13, 1},       {"signature", 0, 'X'}};
    for (const Case &c : refused) {
        std::string bytes = good;
        bytes[c.offset] = c.value;
        Memory m{reinterpret_cast<const uint8_t *>(bytes.data()), static_cast<int32_t>(bytes.size()), 0};
        trvInputSource s = memorydoc::sourceOver(m);
        EXPECT_EQ(recognizeWordPerfect5(&s), 0) << c.what;
        EXPECT_EQ(Document(bytes).importer->checkHeader(), -1) << c.what;
    }
    // The document is 16 bytes long, so text at 20 would start beyond its end.
    EXPECT_EQ(Document(header5(20)).importer->checkHeader(), -1) << "text position past the end";
    EXPECT_EQ(Document(good.substr(0, 12)).importer->checkHeader(), -1) << "a short header";

    // A plain return and not a skip, because the checks above have already run and count.
    if (!wpdoracle::haveExamples())
        return;
    registerViewers();
    for (const char *name : {"crypt5.wp", "FormTab5FE.wp", "RTassays2.wp", "algeria3.wp", "crypt3.wp"}) {
        ImportFile file;
        ASSERT_EQ(file.openFile(wpdoracle::example(name).c_str()), 0) << name;
        EXPECT_STRNE(file.getTypeName(), "WordPerfect 5.x") << name;
        EXPECT_STRNE(file.getTypeName(), "WordPerfect 6.x") << name;
    }
}

// images5.wp's three graphics boxes become image links naming the
// document, of type WPG-5, at the offset and length of the image data that
// the independent reader decodes.
TEST(ImportWordPerfectTest, GraphicsBoxesBecomeImageLinks)
{
    if (!wpdoracle::haveExamples() || !wpdoracle::haveOracle())
        GTEST_SKIP() << "wp2latex's examples or wpd2raw are not installed (packages wp2latex, libwpd-tools)";
    registerViewers();
    const std::string path = wpdoracle::example("images5.wp");
    ImportFile file;
    ASSERT_EQ(file.openFile(path.c_str()), 0);
    const std::string text = readAll(file);
    std::vector<std::vector<std::string>> links;
    // A link runs from "*G" to the next kHidden code, with its fields parted by 0x1F: document,
    // offset, length and type. The search resumes 2 characters further on, so the same mark is not
    // found again.
    for (size_t at = text.find("*G"); at != std::string::npos; at = text.find("*G", at + 2)) {
        const size_t end = text.find(static_cast<char>(TextCode::kHidden), at);
        ASSERT_NE(end, std::string::npos);
        std::vector<std::string> parts;
        std::string field = text.substr(at + 2, end - at - 2);
        // Each pass takes the field in front of the first 0x1F and erases both; what is left after
        // the last separator is the final field.
        for (size_t p; (p = field.find('\x1f')) != std::string::npos; field.erase(0, p + 1))
            parts.push_back(field.substr(0, p));
        parts.push_back(field);
        links.push_back(parts);
    }
    ASSERT_EQ(links.size(), 3u);

    // The oracle's images, base64 in its output.
    const std::string raw = wpdoracle::raw(path);
    const std::string bytes = wpdoracle::fileBytes(path);
    std::vector<std::string> images;
    const std::string key = "office:binary-data: ";
    for (size_t at = raw.find(key); at != std::string::npos; at = raw.find(key, at + 1)) {
        const size_t start = at + key.size();
        size_t end = start;
        // Base64 contains neither ',' nor ')', so the first of them ends the image data.
        while (end < raw.size() && raw[end] != ',' && raw[end] != ')')
            ++end;
        images.push_back(wpdoracle::base64(raw.substr(start, end - start)));
    }
    ASSERT_EQ(images.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_EQ(links[i].size(), 4u);
        EXPECT_EQ(links[i][0], path) << i;
        EXPECT_EQ(links[i][3], "WPG-5 ") << i;
        // Offset and length are written in hex without a prefix, so "2a" is 42.
        const size_t offset = std::stoul(links[i][1], nullptr, 16);
        const size_t length = std::stoul(links[i][2], nullptr, 16);
        EXPECT_EQ(length, images[i].size()) << i;
        EXPECT_EQ(bytes.substr(offset, length), images[i]) << i;
    }
}

// Damaged copies, a self-linked prefix block, a box count of 65535 and
// offsets past the end each end in a result.
TEST(ImportWordPerfectTest, DamagedDocumentsEndInAResult)
{
    std::vector<std::string> originals;
    for (const char *name : {"wp5-notes.wp", "wp5-damage624.wp", "wp5-damage628.wp", "wp5-damage648.wp"})
        originals.push_back(wpdoracle::fileBytes(testData(name)));
    if (wpdoracle::haveExamples())
        for (const char *name : {"test5.wp", "chars5.wp", "equation5.wp", "prn_test5.wp", "texchars.wp", "images5.wp"})
            originals.push_back(wpdoracle::fileBytes(wpdoracle::example(name)));
    // A block linking to itself, a packet past the end, a box count of
    // 65535, a box count of 1000 with a short packet.
    const std::string self = u16(0xFFFB) + u16(3) + u16(30) + u32(16) + u16(8) + u32(0x7FFFFFF0) + u32(40) +
                             u16(8) + u32(6) + u32(46);
    const std::string boxFunction = function5(0xDA, 0, std::string(48, '\0') + "\x99" "a.\x1f*b" + std::string(64, '\0') + u16(0) + std::string(8, '\0'));
    // The block at 16 is 30 bytes long, a head of 10 and two entries of 10. The 6-byte packet
    // follows at 46, so the text begins at 52. If a piece changes size, these offsets must be
    // worked out again.
    originals.push_back(header5(52, 1) + self + u16(65535) + u32(4) + "text" + boxFunction + "end");
    originals.push_back(header5(52, 1) + self + u16(1000) + u32(4) + "text" + boxFunction + "end");
    for (const std::string &original : originals) {
        ASSERT_FALSE(original.empty());
        // Above 4000 bytes the step grows with the size, to 50 for 5000 bytes, so that large
        // originals do not need proportionally more copies.
        const size_t step = original.size() > 4000 ? original.size() / 100 : 3;
        for (const damagedcopies::Copy &copy : damagedcopies::of(original, step, 30)) {
            // There is no try block, because this importer reports damage through the line's
            // state; an exception would fail the test. The limit scales with the copy, to 3000 for
            // 500 bytes.
            const memorydoc::Outcome outcome = memorydoc::readToEnd(makeWordPerfect5Import, copy.bytes,
                                                                    4 * static_cast<int32_t>(copy.bytes.size()) + 1000);
            EXPECT_NE(outcome, memorydoc::Outcome::kRunaway) << copy.what;
        }
    }
}

// A box whose type is not a known one takes up to three letters or digits
// after the name's '.', read only inside its 119 bytes.
TEST(ImportWordPerfectTest, BoxTypeTextIsLettersAndDigits)
{
    // The count of 2 includes the head, so there is one entry, and 10 + 10 = 20 bytes from 16 lead
    // to the packet at 36. Its own 10 bytes put the text at 46.
    const std::string self = u16(0xFFFB) + u16(2) + u16(20) + u32(0) + u16(8) + u32(10) + u32(36);
    // Packet 8 at 36: one box of 4 bytes, its data at 42.
    const std::string packet = u16(1) + u32(4) + "DATA";
    // Of the bytes after the '.', 0x1F and '*' are dropped and "b" is kept. A 0x1F let through
    // would read as a field separator in the link.
    const std::string name = "pic.\x1f*b";
    std::string data = std::string(48, '\0') + "\x99" + name;
    // Fills up to offset 109, so that with the 2 + 8 bytes added next the data has exactly 119
    // bytes.
    data.resize(109, '\0');
    data += u16(0) + std::string(8, '\0');
    const std::string doc = header5(46, 1) + self + packet + "a" + function5(0xDA, 0, data) + "b";
    Document d(doc, "doc.wp");
    ASSERT_EQ(d.importer->checkHeader(), 0);
    const std::string text = memorydoc::joined(memorydoc::linesOf(*d.importer));
    const size_t at = text.find("*G");
    ASSERT_NE(at, std::string::npos) << text;
    // The box data lies at 42, which is 0x2A, and is 4 bytes long. A blank closes the type, as in
    // "WPG-5 ".
    EXPECT_NE(text.find("*Gdoc.wp\x1f" "2a\x1f" "4\x1f" "b "), std::string::npos) << text;
}

// A position taken between lines resumes the reading there: the lines read
// after it come again, the same.
TEST(ImportWordPerfectTest, PositionsResumeTheReading)
{
    Document doc(wpdoracle::fileBytes(testData("wp5-notes.wp")));
    ASSERT_EQ(doc.importer->checkHeader(), 0);
    ImportPosition saved;
    bool have = false;
    std::vector<std::string> after;
    TextLine line;
    for (int i = 0; i < 1000; ++i) {
        ImportPosition here;
        // The start of the document would be a trivial place to resume from, so the first pass and
        // a zero pointer are passed over. From this pass on, each line goes into after.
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
    // Set on the same importer after it has read to the end, so nothing left over from the rest of
    // the document may affect the second reading.
    doc.importer->setPosition(saved);
    std::vector<std::string> again;
    // With after.size() turns alone, a second reading that is too long would be cut to the right
    // length and pass; the 5 extra turns expose it.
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
