// The registry as the built-in registration leaves it: every record in
// its order and with its recognition, one document per record chosen
// through ImportFile (and by importdump), the records that only a file type
// entry chooses, and ties between the built-in records and a test record.
// The engine's services here are a stand-in whose search-report step
// registers the report signature with a plain-text test importer.
#include "api/searchreportviewer.h"
#include "import/builtin/builtinviewers.h"
#include "import/html/cryptfilereader.h"
#include "import/engineservices.h"
#include "import/filetypetable.h"
#include "import/importfile.h"
#include "import/typecodes.h"
#include "import/viewertable.h"
#include "importtesthelpers.h"
#include "memorydocument.h"
#include "objects/messages/debuglog.h"
#include "officestreams.h"
#include "plaintextsetup.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <regex>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Takes the place of the engine: the text field table comes from the default services, and hyphens
// and suppressed fields keep their defaults. The search-report step and the binary-files option
// are its own.
class StandInServices : public ImportEngineServices {
public:
    TextFieldTable &getTextFieldTable() override { return defaultImportServices().getTextFieldTable(); }
    // The leading :: reaches the free function; without it the name would find this member, which
    // takes no argument, and the call would not compile.
    void registerSearchReportViewer() override { ::registerSearchReportViewer(&importtest::makePlainTestImporter); }
    int16_t hyphens() const override { return kDefaultHyphens; }
    uint8_t suppressFields() const override { return kDefaultSuppressFields; }
    int16_t binaryFiles() const override { return binaryFiles_; }

    int16_t binaryFiles_ = kDefaultBinaryFiles;
};

StandInServices &services()
{
    // Built on first use and kept until the process ends, so the pointer handed to
    // setImportServices stays valid for each test.
    static StandInServices instance;
    return instance;
}

const IoTestDir &scratch()
{
    static IoTestDir dir;
    return dir;
}

// The debug log of the first registration.
std::string &firstLog()
{
    static std::string log;
    return log;
}

// The engine's set-up with the stand-in services, once per process; the
// debug log is on while it runs.
void setUp()
{
    // The initialiser of a local static runs once, so a test can call setUp first without caring
    // which test ran before it, also when it is run alone. The lambda returns true just to give
    // the static a value.
    static const bool done = [] {
        // The services must be in place before registration, since the Search Report record comes
        // from their registerSearchReportViewer.
        setImportServices(&services());
        const std::string log = scratch().file("registration.log");
        debugLogOpen(log.c_str(), 0);
        registerPlainTextViewers();
        // Logging ends before the file is read back, so firstLog holds the first registration and
        // nothing of a later one.
        debugLogStop();
        firstLog() = scratch().read("registration.log");
        return true;
    }();
    (void)done;
}

// The length is given because signatures contain zero bytes, where a plain conversion from the
// literal would stop: \xFE\xFF\x00\x00 would shrink from 4 bytes to 2.
std::string bytes(const char *text, size_t length) { return std::string(text, length); }

// A block size of 0 is registered as 2048.
struct Row {
    const char *name;
    int32_t type;
    uint32_t flags;
    std::string signature;
    uint32_t offset;
    bool upper;
    bool wild;
    // Compared only for records with a signature, so the 0 in the other rows is not checked.
    int16_t signatureConfidence;
    const char *patterns;
    // Compared only where patterns is not empty. The last-resort Ansi has * at 10, low enough for
    // other matches to beat it.
    int32_t patternConfidence;
    // Says whether the record has a recognize function. Records with the same signature depend on
    // it: WordPerfect 5.x and 6.x share one, and so do Microsoft Write and Word for DOS.
    bool recognizer;
    uint32_t blockSize;
};

// The registry's records from its head (the last registration) to its
// tail (the first).
std::vector<Row> expectedRows()
{
    const std::string none;
    const std::string wp = bytes("\xFF" "WPC", 4);
    const std::string word = bytes("\x31\xBE\x00\x00\x00\xAB", 6);
    return {
        {"Microsoft Excel 97", 229, 0x0004, bytes("\x09\x08\x10\x00\x00\x06", 6), 0, false, false, 100, "", 0, false, 32000},
        {"Microsoft Excel", 225, 0x0004, bytes("\x09\x08\x08\x00\x00\x05", 6), 0, false, false, 100, "", 0, false, 32000},
        {"XHTML", 226, 0x0012, "TRVXHTML", 0, false, false, 100, "", 0, false, 32000},
        {"Properties", 224, 0x0010, bytes("\xFE\xFF\x00\x00", 4), 0, false, false, 100, "*summary*", 100, false, 2048},
        {"OLE 2.0 Compound Doc", 205, 0x0400, bytes("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8), 0, false, false, 100, "", 0,
         false, 2048},
        {"Ansi", 202, 0x0400, none, 0, false, false, 0, "*", 10, false, 2048},
        {"Search Report", 101, 0x2400, bytes(kSearchReportSignature, 23), 0, false, false, 100, "", 0, false, 2048},
        {"WordStar 2000", 213, 0x0400, bytes("\x7F" " WS2000\xFF", 9), 0, false, false, 100, "", 0, false, 2048},
        {"WordStar (older)", 221, 0x0400, none, 0, false, false, 0, "", 0, false, 2048},
        {"WordStar 5 or later", 214, 0x0400, bytes("\x1D\x7D\x00\x00", 4), 0, false, false, 100, "", 0, false, 2048},
        {"Microsoft Works", 210, 0x0400, bytes("\x04\xFE\x0D", 3), 0, false, false, 100, "", 0, false, 2048},
        {"Microsoft Works", 210, 0x0400, bytes("\x04\xFE\x01", 3), 0, false, false, 100, "", 0, false, 2048},
        {"Microsoft Works", 210, 0x0400, bytes("\x06\xFE\x01", 3), 0, false, false, 100, "", 0, false, 2048},
        {"Microsoft Works", 210, 0x0400, bytes("\x01\xFE\x01", 3), 0, false, false, 100, "", 0, false, 2048},
        {"Microsoft Write", 215, 0x0400, word, 0, false, false, 100, "", 0, true, 2048},
        {"Microsoft Word for DOS", 209, 0x0400, word, 0, false, false, 100, "", 0, true, 2048},
        {"Textrova Hypertext", 208, 0x0010, "TEXTROVA HYPERTEXT", 0, true, false, 100, "", 0, false, 32000},
        {"Multimate", 211, 0x0400, "\?\?/\?\?/\?\?\?\?/\?\?/\?\?", 404, false, true, 100, "", 0, false, 2048},
        {"Ami Pro", 201, 0x0400, "[ver]\r\n\t", 0, false, false, 100, "", 0, false, 2048},
        {"Binary (skipped)", 204, 0x0C00, none, 0, false, false, 0, "*", 0, true, 2048},
        {"Binary (Filtered)", 207, 0x0C00, none, 0, false, false, 0, "*", 0, true, 2048},
        {"Ascii", 203, 0x0400, none, 0, false, false, 0, "", 0, false, 2048},
        {"Ansi", 202, 0x0400, none, 0, false, false, 0, "", 0, false, 2048},
        {"WordPerfect 4.2", 218, 0x0400, none, 0, false, false, 0, "", 0, false, 2048},
        {"WordPerfect 6.x", 220, 0x0400, wp, 0, false, false, 100, "", 0, true, 2048},
        {"WordPerfect 5.x", 219, 0x0400, wp, 0, false, false, 100, "", 0, true, 2048},
        {"Microsoft RTF", 212, 0x0400, "{\\RTF", 0, true, false, 100, "", 0, false, 2048},
        {"Microsoft Word 97", 228, 0x0004, bytes("\xEC\xA5", 2), 0, false, false, 100, "", 0, false, 32000},
        {"Microsoft Word 6.x", 217, 0x0004, bytes("\xDC\xA5", 2), 0, false, false, 100, "", 0, false, 32000},
        {"Microsoft Word 2.x", 216, 0x0004, bytes("\xDB\xA5", 2), 0, false, false, 100, "", 0, false, 32000},
        {"Microsoft Word 1.x", 216, 0x0004, bytes("\x9B\xA5", 2), 0, false, false, 100, "", 0, false, 32000},
        {"Microsoft PowerPoint", 230, 0x0004, none, 0, false, false, 0, "PowerPoint?Document", 100, false, 32000},
        {"HTML", 226, 0x0012, none, 0, false, false, 0, "", 0, true, 32000},
    };
}

TEST(BuiltinRegistrationTest, TheTableHoldsEveryRecordInItsOrder)
{
    setUp();
    const std::vector<Row> rows = expectedRows();
    ASSERT_EQ(rows.size(), 33u);
    ASSERT_EQ(ViewerTable::global().count(), 33);
    const ViewerNode *node = ViewerTable::global().first();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NE(node, nullptr);
        // The record is packed: its fields are compared by value.
        const trvViewerInfo &info = node->info;
        EXPECT_STREQ(info.name, row.name);
        // EXPECT_EQ takes its arguments by reference, which cannot bind to a packed field, so the
        // braces make a copy first; they also refuse a narrowing conversion.
        EXPECT_EQ(uint32_t{info.typeId}, static_cast<uint32_t>(row.type));
        EXPECT_EQ(uint32_t{info.flags}, row.flags);
        EXPECT_NE(info.version[0], '\0');
        EXPECT_EQ(int32_t{info.sig.signatureLength}, static_cast<int32_t>(row.signature.size()));
        if (info.sig.signatureLength > 0 && info.sig.signature != nullptr) {
            // Built with the stored length, so zero bytes inside a signature are compared too.
            EXPECT_EQ(std::string(info.sig.signature, static_cast<size_t>(info.sig.signatureLength)), row.signature);
        }
        EXPECT_EQ(uint32_t{info.sig.signatureOffset}, row.offset);
        EXPECT_EQ(info.sig.signatureUpper != 0, row.upper);
        EXPECT_EQ(info.sig.signatureWild != 0, row.wild);
        if (!row.signature.empty()) {
            EXPECT_EQ(int32_t{info.sig.signatureConfidence}, int32_t{row.signatureConfidence});
        }
        EXPECT_STREQ(node->patternText.c_str(), row.patterns);
        if (*row.patterns != '\0') {
            EXPECT_EQ(int32_t{info.patternConfidence}, row.patternConfidence);
        }
        EXPECT_EQ(info.recognize != nullptr, row.recognizer);
        EXPECT_EQ(uint32_t{info.blockSize}, row.blockSize);
        // A built-in importer is built by its factory, a viewer through
        // its functions.
        if ((row.flags & trvViewerBuiltIn) != 0) {
            EXPECT_TRUE(info.makeImport != nullptr);
        } else {
            EXPECT_TRUE(info.makeViewer != nullptr);
        }
        node = node->next;
    }
    EXPECT_EQ(node, nullptr);
}

TEST(BuiltinRegistrationTest, RegisteringAgainAddsNothingAndTheTimeIsLogged)
{
    setUp();
    // The label, then the stopwatch's text: "  0:00:00.00".
    const std::string label = "Register viewers complete -- time = ";
    const size_t at = firstLog().find(label);
    ASSERT_NE(at, std::string::npos) << firstLog();
    // Cuts out the text between the label and the carriage return. With the label, 36 characters
    // long, at 0 and the return at 48, that is 48 - 0 - 36 = 12 characters, such as "
    // 0:00:00.00".
    const std::string time = firstLog().substr(at + label.size(), firstLog().find('\r', at) - at - label.size());
    // The match must cover the whole text, so anything before or after the time makes it fail;
    // leading spaces are allowed and the hours may have more than one digit.
    EXPECT_TRUE(std::regex_match(time, std::regex(" *[0-9]+:[0-9][0-9]:[0-9][0-9]\\.[0-9][0-9]"))) << time;
    registerViewers();
    EXPECT_EQ(ViewerTable::global().count(), 33);
    EXPECT_STREQ(ViewerTable::global().first()->name(), "Microsoft Excel 97");
}

// The documents of the fixtures, each to its own record.
struct Fixture {
    const char *file;
    const char *name;
    int32_t type;
};

// Used twice, by the test that opens the files in this process and by the one that runs
// importdump. Word 1.x and 2.x share a type code, so there the name tells the records apart.
const Fixture kFixtures[] = {
    {"handmade-html4.html", "HTML", TypeCode::kHtml},
    {"lo-export.html", "HTML", TypeCode::kHtml},
    {"winword1.doc", "Microsoft Word 1.x", TypeCode::kWordForWindows2},
    {"winword2-fast.doc", "Microsoft Word 2.x", TypeCode::kWordForWindows2},
    {"lo-features.rtf", "Microsoft RTF", TypeCode::kRtf},
    {"abiword-rtf-named.doc", "Microsoft RTF", TypeCode::kRtf},
    {"wp5-notes.wp", "WordPerfect 5.x", TypeCode::kWordPerfect5},
    {"wp6-features.wp", "WordPerfect 6.x", TypeCode::kWordPerfect6},
    {"amipro.sam", "Ami Pro", TypeCode::kAmiPro},
    {"multimate.dox", "Multimate", TypeCode::kMultimate},
    {"hypertext.htx", "Textrova Hypertext", TypeCode::kHypertext},
    {"msdos.doc", "Microsoft Word for DOS", TypeCode::kWord},
    {"mswrite.wri", "Microsoft Write", TypeCode::kWrite},
    {"msworks-dos.wps", "Microsoft Works", TypeCode::kWorks},
    {"msworks-win.wps", "Microsoft Works", TypeCode::kWorks},
    {"wordstar5.ws", "WordStar 5 or later", TypeCode::kWordStar5},
    {"ws2000.ws2", "WordStar 2000", TypeCode::kWordStar2000},
    {"text-cp1252-crlf.txt", "Ansi", TypeCode::kAnsi},
    // A compound file of no office program (its directory loops).
    {"cf-dirloop.cfb", "OLE 2.0 Compound Doc", TypeCode::kCompoundDocument},
    // Office documents are compound files typed by their main stream.
    {"lo-slides.ppt", "Microsoft PowerPoint", TypeCode::kPresentation},
    {"winword6-fast.doc", "Microsoft Word 6.x", TypeCode::kWordForWindows6},
    {"word97-features.doc", "Microsoft Word 97", TypeCode::kWordProcessor},
    {"gnumeric-biff7.xls", "Microsoft Excel", TypeCode::kSpreadsheet},
    {"lo-biff8.xls", "Microsoft Excel 97", TypeCode::kSpreadsheet2},
};

TEST(BuiltinRegistrationTest, EachFixtureOpensThroughItsRecord)
{
    setUp();
    for (const Fixture &f : kFixtures) {
        ImportFile file;
        ASSERT_EQ(file.openFile(testData(f.file).c_str()), 0) << f.file;
        EXPECT_STREQ(file.getTypeName(), f.name) << f.file;
        EXPECT_EQ(file.getTypeCode(), f.type) << f.file;
    }
}

// What the registry makes of bytes handed over under a name.
struct Opened {
    // Declared first because memory points into it: members are built in this order and destroyed
    // in reverse, so the text outlives both memory and the file that reads from it.
    std::string bytes;
    memorydoc::Memory memory;
    ImportFile file;
    int result;
    Opened(const std::string &content, const char *name)
        : bytes(content), memory{reinterpret_cast<const uint8_t *>(bytes.data()), static_cast<int32_t>(bytes.size()), 0}
    {
        result = file.openInputSource(memorydoc::sourceOver(memory, name));
    }
};

TEST(BuiltinRegistrationTest, StreamsAndMadeDocumentsOpenThroughTheirRecords)
{
    setUp();
    const std::string ppt = officetest::readFile(testData("lo-slides.ppt"));
    const std::string xls5 = officetest::readFile(testData("gnumeric-biff7.xls"));
    const std::string xls8 = officetest::readFile(testData("lo-biff8.xls"));
    // A Word 97 text stream is read only beside its table stream, so only
    // through its compound file (the fixtures above).
    const std::string doc97 = officetest::readFile(testData("word97-features.doc"));
    const std::string doc6 = officetest::readFile(testData("winword6-fast.doc"));
    const std::string works = officetest::readFile(testData("msworks-dos.wps"));
    std::string works4 = works;
    // A first byte of 04 leads to the two Works signatures that begin with it, 04 FE 01 and 04 FE
    // 0D; the second copy sets the third byte to reach the latter.
    works4[0] = '\x04';
    std::string works4d = works4;
    works4d[2] = '\x0D';
    const std::string html = officetest::readFile(testData("handmade-html4.html"));
    std::string body(html);
    shiftScramble(reinterpret_cast<unsigned char *>(&body[0]), reinterpret_cast<const unsigned char *>(html.data()),
                  static_cast<int32_t>(html.size()), kXhtmlKey, ScrambleDirection::kScramble);
    // The key goes in front unscrambled, because the XHTML record is found by a signature at
    // offset 0 and has no pattern.
    const std::string xhtml = std::string(kXhtmlKey, kXhtmlKeyLength) + body;
    const std::string report = bytes(kSearchReportSignature, kSearchReportSignatureLength) + "\r\nsaved hits\r\n";
    const struct {
        std::string content;
        // Handed over as the document's name. The PowerPoint record has no signature and is chosen
        // by its pattern PowerPoint?Document, so the name decides there.
        const char *stream;
        const char *name;
        int32_t type;
    } cases[] = {
        {officetest::streamOf(ppt, "PowerPoint Document"), "PowerPoint Document", "Microsoft PowerPoint",
         TypeCode::kPresentation},
        {officetest::streamOf(doc6, "WordDocument"), "WordDocument", "Microsoft Word 6.x", TypeCode::kWordForWindows6},
        {officetest::streamOf(doc97, "\x05SummaryInformation"), "\x05SummaryInformation", "Properties",
         TypeCode::kProperties},
        {officetest::streamOf(xls5, "Book"), "Book", "Microsoft Excel", TypeCode::kSpreadsheet},
        {officetest::streamOf(xls8, "Workbook"), "Workbook", "Microsoft Excel 97", TypeCode::kSpreadsheet2},
        {works4, "works4.wps", "Microsoft Works", TypeCode::kWorks},
        {works4d, "works4d.wps", "Microsoft Works", TypeCode::kWorks},
        {xhtml, "scrambled.htm", "XHTML", TypeCode::kHtml},
        {report, "saved.rpt", "Search Report", TypeCode::kSearchReport},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.content.empty());
        Opened opened(c.content, c.stream);
        ASSERT_EQ(opened.result, 0) << opened.file.errorText().c_str();
        EXPECT_STREQ(opened.file.getTypeName(), c.name);
        EXPECT_EQ(opened.file.getTypeCode(), c.type);
    }
}

// A file type entry for the duration of a test.
class TypeEntry {
public:
    TypeEntry(const char *name, const char *patterns) { EXPECT_EQ(table_.add(name, patterns), 0) << name; }
    // Files opened later must not see the entry, so it goes when the scope ends, also after a
    // failed ASSERT.
    ~TypeEntry() { table_.clearAll(); }

private:
    FileTypeTable table_;
};

// Opens the file afresh on each call, so the answer reflects the records, entries and options in
// force at that moment. A file that does not open gives a text no record has as its name, which
// shows up in the comparison. The name is copied into a string because the ImportFile is gone on
// return.
std::string typeNameOf(const std::string &path)
{
    ImportFile file;
    if (file.openFile(path.c_str()) != 0)
        return "(not opened)";
    return file.getTypeName();
}

TEST(BuiltinRegistrationTest, RecordsWithoutRecognitionAreChosenOnlyByFileTypeEntries)
{
    setUp();
    const struct {
        const char *file;
        const char *name;
        const char *patterns;
    } cases[] = {
        {"wp42-notes.wp", "WordPerfect 4.2", "*.wp"},
        {"wordstar-old.ws", "WordStar (older)", "*.ws"},
        {"text-dos-cp437.txt", "Ascii", "*cp437*"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        // Checked without an entry first: the * of the last-resort record takes the file at 10.
        // The entry made next lives to the end of this pass, so it cannot affect the next file.
        EXPECT_EQ(typeNameOf(testData(c.file)), "Ansi");
        TypeEntry entry(c.name, c.patterns);
        EXPECT_EQ(typeNameOf(testData(c.file)), c.name);
    }
    // The entry's patterns at confidence 50 beat the last-resort "Ansi" but
    // not a signature at 100.
    TypeEntry entry("WordPerfect 4.2", "*.wp");
    EXPECT_EQ(typeNameOf(testData("wp5-notes.wp")), "WordPerfect 5.x");
}

// Test records registered under an owner of their own, removed when done.
class TestRecords {
public:
    TestRecords() : scope_(this) {}
    // Runs before scope_ is destroyed and takes out the records registered under this object,
    // leaving the built-in ones.
    ~TestRecords() { ViewerTable::global().removeOwner(this); }

private:
    ViewerOwnerScope scope_;
};

TEST(BuiltinRegistrationTest, TiesBetweenBuiltInAndTestRecords)
{
    setUp();
    const std::string text = scratch().write("notes.tie", "Plain words for the tie.\r\n");
    // A record below the first "Ansi"'s file type confidence takes the
    // file from the last-resort one, and loses it to the entry.
    {
        TestRecords records;
        // 40 lies between the 10 of the last-resort Ansi and the 50 of a file type entry.
        importtest::registerPlainTestImporter("Tie 40", "*.tie", 40);
        EXPECT_EQ(typeNameOf(text), "Tie 40");
        TypeEntry entry("Ansi", "*.tie");
        EXPECT_EQ(typeNameOf(text), "Ansi");
    }
    // At the last-resort confidence the later registration wins the tie.
    {
        TestRecords records;
        // The test record was registered last and stands nearer the head, so it is examined before
        // Ansi, and the equal 10 does not displace it.
        importtest::registerPlainTestImporter("Tie 10", "*.tie", 10);
        EXPECT_EQ(typeNameOf(text), "Tie 10");
    }
    // At 100 the record examined first, the later one, is taken at once,
    // even over a signature of a built-in reader.
    const std::string ami = scratch().write("amipro.tie", officetest::readFile(testData("amipro.sam")));
    EXPECT_EQ(typeNameOf(ami), "Ami Pro");
    {
        TestRecords records;
        importtest::registerPlainTestImporter("Tie 100", "*.tie", 100);
        EXPECT_EQ(typeNameOf(ami), "Tie 100");
        EXPECT_EQ(typeNameOf(text), "Tie 100");
    }
    // Below 100, a signature at 100 of an earlier record still wins.
    {
        TestRecords records;
        // A 99 does not end the search, so the Ami Pro signature is still reached; the plain text
        // has no such signature, and 99 beats 10 there.
        importtest::registerPlainTestImporter("Tie 99", "*.tie", 99);
        EXPECT_EQ(typeNameOf(ami), "Ami Pro");
        EXPECT_EQ(typeNameOf(text), "Tie 99");
    }
    EXPECT_EQ(ViewerTable::global().count(), 33);
    EXPECT_EQ(typeNameOf(text), "Ansi");
}

// The tools are built next to the test programs.
std::string importdump(const std::string &arguments)
{
    // readlink adds no terminator, so the path is built from the length it returns.
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string tool = "importdump";
    if (n > 0) {
        const std::string path(self, static_cast<size_t>(n));
        // Keeps the directory with its slash: /out/tests/prog gives /out/tests/importdump.
        tool = path.substr(0, path.rfind('/') + 1) + "importdump";
    }
    // The quotes hold a path with spaces together, and 2>&1 puts error messages into the text that
    // a failing test prints.
    const std::string command = "'" + tool + "' " + arguments + " 2>&1";
    std::string out;
    if (FILE *pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t got;
        while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, got);
        pclose(pipe);
    }
    return out;
}

// The tool is a process of its own: the registry, entries and options set here do not reach it, so
// what a case needs goes on its command line.
TEST(BuiltinRegistrationTest, ImportDumpNamesTheSameImporters)
{
    setUp();
    for (const Fixture &f : kFixtures) {
        const std::string out = importdump("'" + testData(f.file) + "'");
        // The line break after the name matters: without it Microsoft Excel would also match
        // Microsoft Excel 97. The one after the code ends the number in the same way.
        EXPECT_NE(out.find(std::string("importer: ") + f.name + "\ntype code: " + std::to_string(f.type) + "\n"),
                  std::string::npos)
            << f.file << "\n"
            << out.substr(0, 300);
    }
    const struct {
        // Names contain spaces and parentheses, and patterns a *, so the values are quoted for the
        // shell.
        const char *arguments;
        const char *file;
        const char *name;
    } cases[] = {
        {"--type='WordPerfect 4.2=*.wp'", "wp42-notes.wp", "WordPerfect 4.2"},
        {"--type='WordStar (older)=*.ws'", "wordstar-old.ws", "WordStar (older)"},
        {"--type='Ascii=*cp437*'", "text-dos-cp437.txt", "Ascii"},
        {"--binary-files=1", "sample.mo", "Binary (Filtered)"},
        {"--binary-files=3", "sample.mo", "Binary (skipped)"},
    };
    for (const auto &c : cases) {
        const std::string out = importdump(std::string(c.arguments) + " '" + testData(c.file) + "'");
        EXPECT_NE(out.find(std::string("importer: ") + c.name + "\n"), std::string::npos) << c.file << "\n" << out;
    }
}

TEST(BuiltinRegistrationTest, BinaryFilesGoWhereTheOptionSays)
{
    setUp();
    const std::string mo = testData("sample.mo");
    // The records were registered once, so a change takes effect because the option is read again
    // when a file is opened.
    services().binaryFiles_ = BinaryFilesOption::kFiltered;
    EXPECT_EQ(typeNameOf(mo), "Binary (Filtered)");
    services().binaryFiles_ = BinaryFilesOption::kSkipped;
    EXPECT_EQ(typeNameOf(mo), "Binary (skipped)");
    services().binaryFiles_ = BinaryFilesOption::kIgnored;
    // With this setting neither binary record may take the file; which record does is left open.
    EXPECT_NE(typeNameOf(mo), "Binary (skipped)");
    EXPECT_NE(typeNameOf(mo), "Binary (Filtered)");
}

}  // namespace
