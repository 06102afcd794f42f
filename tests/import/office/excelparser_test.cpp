// The Excel viewer over BIFF5 and BIFF8 workbook streams: records built
// here for each rule, generated streams for the mended faults, the corpus
// workbooks against an independent extraction, and damaged copies.
#include "import/office/excelparser.h"

#include "tests/import/damagedcopies.h"
#include "import/inputfromisource.h"
#include "import/viewertable.h"
#include "tests/import/officestreams.h"
#include "tests/import/wordrecall.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

namespace {

std::string dataPath(const std::string &name) { return std::string(TRV_TEST_DATA_DIR) + "/import/" + name; }

// Writes the low byte first whatever the host's order, so u16(0x0809) is the bytes 09 08. The
// other builders rest on this for record types, lengths and cell positions.
std::string u16(uint16_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
std::string u32(uint32_t v) { return u16(static_cast<uint16_t>(v)) + u16(static_cast<uint16_t>(v >> 16)); }
// Copies the double as the host holds it, which matches the low-byte-first fields around it on a
// little-endian host.
std::string f64(double d)
{
    std::string s(8, '\0');
    std::memcpy(&s[0], &d, 8);
    return s;
}
// A record is its type, a 16-bit length and the data. The length is taken from the data, so it
// agrees with it only below 65,536 bytes; a test that wants a record cut short trims the finished
// string instead.
std::string rec(uint16_t type, const std::string &data) { return u16(type) + u16(static_cast<uint16_t>(data.size())) + data; }
// The six bytes that label5, number, rk and formula all start with. A MULRK covers a run of
// columns, so its test lays out the row and columns by hand.
std::string cell(uint16_t row, uint16_t col) { return u16(row) + u16(col) + u16(15); }
// The body is 8 bytes for BIFF5 and 16 from version 0x0600 on, which gives the header bytes 09 08
// 08 00 00 05 and 09 08 10 00 00 06 that the registration test looks for as signatures.
std::string bof(uint16_t version) { return rec(0x0809, u16(version) + u16(5) + u32(0) + (version >= 0x600 ? std::string(8, '\0') : "")); }
// BIFF5 layout: the byte count is followed directly by the characters. A BIFF8 label has an option
// byte between them, so those cases are built by hand.
std::string label5(uint16_t row, uint16_t col, const std::string &t) { return rec(0x0204, cell(row, col) + u16(static_cast<uint16_t>(t.size())) + t); }
std::string number(uint16_t row, uint16_t col, double v) { return rec(0x0203, cell(row, col) + f64(v)); }
// The low two bits of v choose the reading: bit 1 marks an integer held in the upper 30 bits, bit
// 0 a value to be divided by 100. So 10 is 2 and 11 is 0.02, while 0x3FF80000 has both bits clear
// and is the top half of the double 1.5.
std::string rk(uint16_t row, uint16_t col, uint32_t v) { return rec(0x027E, cell(row, col) + u32(v)); }
// The result is always 8 bytes: a double, or, when the last two are FF FF, a kind in the first
// byte (0 string, 1 boolean, 2 error) with the boolean or error code in the third. The closing
// pair of zeros is an empty token list, given with its length because a plain literal would end at
// the first zero.
std::string formula(uint16_t type, uint16_t row, uint16_t col, const std::string &result)
{
    return rec(type, cell(row, col) + result + u16(0) + u32(0) + std::string("\x00\x00", 2));
}
const std::string kEof = rec(0x000A, "");

std::string textOf(const std::string &stream) { return officetest::deliver(&makeExcelParser, stream).text; }

// The text starts with a newline wherever a row is expected, since the viewer puts the line break
// before a row and not after it.
struct Case {
    const char *what;
    std::string stream;
    std::string text;
};

TEST(ExcelParser, RecordsBecomeRowsOfCells)
{
    const std::string b5 = bof(0x0500);
    const std::string b8 = bof(0x0600);
    // Row 1, first column 0, three pairs of a format index and an RK value, then last column 2.
    // The values are 6, 1003 and 14, which decode to 1, 250 / 100 = 2.5 and 3. The expected text
    // keeps the tab that follows the last value.
    const std::string mulrk = rec(0x00BD, u16(1) + u16(0) + u16(15) + u32((1 << 2) | 2) + u16(15) + u32((250u << 2) | 3)
                                              + u16(15) + u32((3 << 2) | 2) + u16(2));
    // Expected text is Windows-1252: U+20AC comes out as \x80 and U+4E00, which has no place
    // there, as a question mark. The "\x03" "End" literal is split because E is a hex digit and
    // would join the escape. The oversize record begins with a well-formed label, so "nope" would
    // show up if its data were read as records. The truncated label keeps 12 of its 17 bytes: the
    // 4-byte header and 8 of the 13 data bytes it announces.
    const std::vector<Case> cases = {
        {"number and label in row 3", b5 + number(3, 0, 7) + label5(3, 1, "ab") + kEof, "\n7\tab"},
        {"a MULRK of 1, 2.5 and 3", b5 + mulrk + kEof, "\n1\t2.50\t3\t"},
        {"RK 10 is the integer 2, RK 11 a hundredth of it", b5 + rk(0, 0, 10) + rk(0, 1, 11) + kEof, "\n2\t0.02"},
        {"RK of a double", b5 + rk(0, 0, 0x3FF80000) + kEof, "\n1.50"},
        {"two decimals, cut at .00", b5 + number(0, 0, 12) + number(0, 1, 12.5) + number(0, 2, 0.004) + number(0, 3, -3) + kEof,
         "\n12\t12.50\t0\t-3"},
        {"a new row starts a new line", b5 + number(0, 0, 1) + number(1, 0, 2) + number(1, 1, 3) + kEof, "\n1\n2\t3"},
        {"BIFF5 and BIFF8 formulas (0x0006) and 0x0406", b5 + formula(0x0006, 0, 0, f64(65)) + formula(0x0406, 0, 1, f64(2.5)) + kEof,
         "\n65\t2.50"},
        {"BIFF8 formula", b8 + formula(0x0006, 0, 0, f64(65)) + kEof, "\n65"},
        {"TRUE, FALSE and an error", b5 + formula(0x0006, 0, 0, std::string("\x01\x00\x01\x00\x00\x00\xFF\xFF", 8))
                                         + formula(0x0006, 0, 1, std::string("\x01\x00\x00\x00\x00\x00\xFF\xFF", 8))
                                         + formula(0x0006, 0, 2, std::string("\x02\x00\x07\x00\x00\x00\xFF\xFF", 8)) + kEof,
         "\nT\tF\tERR"},
        {"a string result takes its STRING record's text",
         b5 + formula(0x0006, 4, 0, std::string("\x00\x00\x00\x00\x00\x00\xFF\xFF", 8)) + rec(0x0207, u16(2) + "ok")
             + number(4, 1, 1) + kEof,
         "\nok\t1"},
        {"a string result without STRING keeps the next record",
         b5 + formula(0x0006, 4, 0, std::string("\x00\x00\x00\x00\x00\x00\xFF\xFF", 8)) + number(4, 1, 1) + kEof, "\n1"},
        {"BIFF5 header and footer", b5 + rec(0x0014, "\x03Top") + rec(0x0015, "\x03" "End") + rec(0x0014, "") + kEof,
         "\n[Header: Top]\n[Footer: End]"},
        {"BIFF8 header in UTF-16", b8 + rec(0x0014, u16(2) + "\x01" + std::string("\xE9\x00\xAC\x20", 4)) + kEof,
         "\n[Header: \xE9\x80]"},
        {"BIFF8 label, compressed and UTF-16",
         b8 + rec(0x0204, cell(0, 0) + u16(3) + std::string("\x00", 1) + "a\xE9z")
             + rec(0x0204, cell(0, 1) + u16(2) + "\x01" + std::string("\x00\x4E\xAC\x20", 4)) + kEof,
         "\na\xE9z\t?\x80"},
        {"BIFF5 note", b5 + rec(0x001C, u16(2) + u16(1) + u16(4) + "note") + kEof, "\nnote"},
        {"BIFF8 note has no text", b8 + rec(0x001C, u16(2) + u16(1) + u16(0) + u16(1) + u16(4) + "note") + kEof, ""},
        {"BIFF5 text object", b5 + rec(0x005D, u16(0) + u16(0) + u16(6) + std::string(20, '\0') + u16(2) + std::string(16, '\0')
                                                  + u16(5) + std::string(24, '\0') + "..hello")
                                  + kEof,
         "\nhello"},
        {"a shared-string index outside the list", b8 + rec(0x00FC, u32(1) + u32(1) + u16(1) + std::string("\x00", 1) + "s")
                                                       + rec(0x00FD, cell(0, 0) + u32(0)) + rec(0x00FD, cell(0, 1) + u32(7)) + kEof,
         "\ns"},
        {"an SST count beyond its data", b8 + rec(0x00FC, u32(9) + u32(0x7FFFFFFF) + u16(1) + std::string("\x00", 1) + "s")
                                             + rec(0x00FD, cell(0, 0) + u32(0)) + kEof,
         "\ns"},
        {"an oversize record's data is skipped", b5 + rec(0x00EC, std::string(9000, 'x').replace(0, 14, label5(0, 0, "nope")))
                                                     + number(1, 0, 4) + kEof,
         "\n4"},
        {"encrypted before the SST", b8 + rec(0x002F, std::string(6, '\0')) + rec(0x00FC, u32(1) + u32(1) + u16(1) + std::string("\x00", 1) + "s")
                                         + rec(0x00FD, cell(0, 0) + u32(0)) + kEof,
         "[spreadsheet is encrypted]"},
        {"a truncated record ends the stream", b5 + number(0, 0, 5) + rec(0x0204, cell(1, 0) + u16(50) + "short").substr(0, 12), "\n5"},
        {"no BOF: the records are still read", number(0, 0, 5), "\n5"},
        {"empty stream", "", ""},
    };
    // EXPECT lets the remaining cases run after a mismatch, and the description tells which one
    // failed.
    for (const Case &c : cases)
        EXPECT_EQ(c.text, textOf(c.stream)) << c.what;
}

TEST(ExcelParser, NumbersUseADotWhateverTheLocale)
{
    const char *locales[] = {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE", "C.UTF-8"};
    // Copied into a string because a later setlocale call may overwrite the buffer the returned
    // pointer refers to.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    for (const char *name : locales) {
        // Locales that are not installed are passed over, so how much is checked depends on the
        // machine. The German and French ones use a decimal comma, which is what could leak into
        // the output.
        if (std::setlocale(LC_NUMERIC, name) == nullptr)
            continue;
        // appendNumber adds to what is there, so each locale needs a fresh string.
        XString out;
        biff::appendNumber(out, 1234.5);
        EXPECT_STREQ("1234.50", out.c_str()) << name;
    }
    // The locale belongs to the whole process, and std::stod in expectedCells obeys it too. The
    // check above is an EXPECT, so a failure still reaches this line.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(ExcelParser, GeneratedStreamsShowTheMendedFaults)
{
    // SST over two CONTINUEs (run count, extension, an option byte only
    // where characters are split), a BIFF8 UTF-16 label, formulas stored as
    // 0x0006, an oversize record passed over.
    EXPECT_EQ("\nAlpha\tBeta\xE9Gamma\tDelta\tEpsilon\nCaf\xE9 \x80 ?x\n65\tT\tResult\n3.25",
              textOf(officetest::readFile(dataPath("biff8-mends.biff"))));
    EXPECT_EQ("\n[Header: Top &P]\nCaf\xE9 \x80\t0.02\n1\t2.50\t3\t\n12.50\t7",
              textOf(officetest::readFile(dataPath("biff5-cells.biff"))));
    EXPECT_EQ("[spreadsheet is encrypted]", textOf(officetest::readFile(dataPath("biff8-encrypted.biff"))));
}

TEST(ExcelParser, TextOverSeveralBlocksEndsWithAnEmptyOne)
{
    std::string stream = bof(0x0500);
    // The row numbers fit the 16-bit row field, and the text comes to 40,890 characters counting
    // one newline a row, enough to need more than one block.
    for (int row = 0; row < 3000; ++row)
        stream += label5(static_cast<uint16_t>(row), 0, "row text " + std::to_string(row));
    stream += kEof;
    // Starts false, so the check below passes only if deliver has set it through the pointer.
    bool again = false;
    const officetest::Delivery d = officetest::deliver(&makeExcelParser, stream, GenericViewer::kBlockSize, &again);
    EXPECT_TRUE(d.ended);
    EXPECT_GT(d.blocks, 1);
    EXPECT_TRUE(again);
    // No newline is asked for after row 2999 because nothing follows the last row; the search for
    // row 0 does ask for one, which shows that another row comes after it.
    EXPECT_NE(std::string::npos, d.text.find("\nrow text 2999"));
    EXPECT_NE(std::string::npos, d.text.find("\nrow text 0\n"));
}

// xls2csv's text with each number written the way the viewer writes it.
std::string expectedCells(const std::string &csv)
{
    // Matches only a field that is a number from quote to quote, so digits inside longer text stay
    // as they are. Static, so the pattern is compiled once.
    static const std::regex numberField("\"(-?[0-9]+(\\.[0-9]+)?([eE][-+]?[0-9]+)?)\"");
    std::string out;
    size_t last = 0;
    // Copies the text between matches unchanged and puts the formatted number in place of the
    // whole match, quotes included: "1.5","ab" becomes 1.50,"ab". The variable last holds the end
    // of the previous match, and the return adds what follows the final one.
    for (auto it = std::sregex_iterator(csv.begin(), csv.end(), numberField); it != std::sregex_iterator(); ++it) {
        out += csv.substr(last, static_cast<size_t>(it->position()) - last);
        XString formatted;
        // Going through the viewer's own appendNumber keeps its rounding and its cut of .00 out of
        // the comparison. This test therefore does not check number formatting; the cases with
        // literal text do.
        biff::appendNumber(formatted, std::stod((*it)[1].str()));
        out += formatted.c_str();
        last = static_cast<size_t>(it->position() + it->length());
    }
    return out + csv.substr(last);
}

TEST(ExcelParser, CorpusWorkbooksGiveTheirCells)
{
    struct Book {
        const char *file;
        std::vector<const char *> streams; // in the order xls2csv prints them
    };
    // The dual workbook holds the same kind of data under two stream names. Their texts are joined
    // in the listed order, which the in-order comparison depends on.
    const std::vector<Book> books = {
        {"lo-biff8", {"Workbook"}},
        {"gnumeric-biff7", {"Book"}},
        {"gnumeric-dual", {"Workbook", "Book"}},
    };
    for (const Book &book : books) {
        const std::string compound = officetest::readFile(dataPath(std::string(book.file) + ".xls"));
        std::string text;
        for (const char *name : book.streams) {
            const std::string stream = officetest::streamOf(compound, name);
            ASSERT_FALSE(stream.empty()) << book.file << " " << name;
            text += textOf(stream);
        }
        const std::string expected = officetest::readFile(dataPath(std::string(book.file) + ".expected.txt"));
        // Without this an empty expectation would leave no words to look for.
        ASSERT_FALSE(expected.empty()) << book.file;
        // Numbers are rewritten first, then the text is brought to Windows-1252, the encoding the
        // viewer delivers, and only then split into words.
        const std::vector<std::string> want = wordrecall::wordsOf(wordrecall::toWindows1252(expectedCells(expected)));
        const std::vector<std::string> got = wordrecall::wordsOf(text);
        EXPECT_GE(wordrecall::bagRecall(want, got), 0.99) << book.file;
        EXPECT_GE(wordrecall::inOrderRecall(want, got), 0.99) << book.file << "\n" << text;
    }
}

TEST(ExcelParser, DamagedStreamsEndWithAResult)
{
    std::vector<std::string> originals = {officetest::readFile(dataPath("biff8-mends.biff")),
                                          officetest::readFile(dataPath("biff5-cells.biff")),
                                          officetest::readFile(dataPath("biff8-encrypted.biff"))};
    // The workbook streams are taken out of their compound files before being damaged, so the
    // damage falls on the records and not on the container around them.
    originals.push_back(officetest::streamOf(officetest::readFile(dataPath("lo-biff8.xls")), "Workbook"));
    originals.push_back(officetest::streamOf(officetest::readFile(dataPath("gnumeric-biff7.xls")), "Book"));
    for (const std::string &original : originals) {
        // Stops a data file that could not be read from passing as a stream with nothing to
        // damage.
        ASSERT_FALSE(original.empty());
        for (const damagedcopies::Copy &copy : damagedcopies::of(original, original.size() > 4000 ? 13 : 3, 20)) {
            const officetest::Delivery d = officetest::deliver(&makeExcelParser, copy.bytes, 2048 + biff::kMaxData * 2);
            // Only that a parser was made and the delivery ended is asked for; damaged bytes have
            // no known right text to compare with.
            EXPECT_TRUE(d.made && d.ended) << copy.what;
        }
    }
}

TEST(ExcelParser, RegistersBothGenerations)
{
    // The table is global, so it is emptied first to make sure the entries found below come from
    // this registration, and emptied again at the end for the tests that follow.
    ViewerTable::global().clear();
    registerExcelViewers();
    struct Want {
        const char *name;
        uint16_t type;
        const char *signature;
    };
    // Each signature is the start of a BOF record: type 0x0809, length 8 or 16, then version
    // 0x0500 or 0x0600.
    const Want wants[] = {{"Microsoft Excel", 225, "\x09\x08\x08\x00\x00\x05"},
                          {"Microsoft Excel 97", 229, "\x09\x08\x10\x00\x00\x06"}};
    for (const Want &w : wants) {
        ViewerNode *node = ViewerTable::global().findByName(w.name);
        ASSERT_NE(nullptr, node) << w.name;
        EXPECT_EQ(w.type, node->info.typeId);
        EXPECT_EQ(trvViewerAnsi, node->info.flags);
        EXPECT_EQ(GenericViewer::kBlockSize, node->info.blockSize);
        EXPECT_EQ(6, node->info.sig.signatureLength);
        EXPECT_EQ(100, node->info.sig.signatureConfidence);
        // Compared by length because the signature has a zero as its fourth byte, where a string
        // comparison would stop.
        EXPECT_EQ(0, std::memcmp(node->info.sig.signature, w.signature, 6));
        // Both entries share one factory, so the parser has to tell BIFF5 from BIFF8 by the stream
        // itself.
        EXPECT_EQ(&makeExcelParser, node->info.makeViewer);
        // The signature plus ten zeros gives 16 bytes, enough to be recognised though not a whole
        // workbook. The string is a named local because the memory source below is given a raw
        // pointer into it.
        const std::string bytes = std::string(w.signature, 6) + std::string(10, '\0');
        memorydoc::Memory memory{reinterpret_cast<const uint8_t *>(bytes.data()), static_cast<int32_t>(bytes.size()), 0};
        trvInputSource source = memorydoc::sourceOver(memory, "Workbook");
        trvInputSourceReader reader(source);
        InputFromISource probe(source);
        EXPECT_EQ(100, ViewerTable::global().confidence(*node, reader, probe)) << w.name;
    }
    ViewerTable::global().clear();
}

} // namespace
