// The compound-document importer over the corpus's Office files (their
// properties against what gsf reported), over files gsf writes (member
// choice, nesting) and over damaged copies of every fixture.
#include "import/office/importcf.h"

#include "import/office/cfisource.h"
#include "import/office/compoundfile.h"
#include "import/damagedcopies.h"
#include "import/importfile.h"
#include "import/importfileexception.h"
#include "import/importposition.h"
#include "import/memorydocument.h"
#include "import/plaintextsetup.h"
#include "import/text/plaintextviewers.h"
#include "import/propertylisting.h"
#include "import/typecodes.h"
#include "import/viewertable.h"
#include "import/builtinviewer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const char *const kCorpus[] = {"word97-features.doc", "word97-long.doc",   "word97-properties.doc",
                               "word97-template.dot", "gnumeric-biff7.xls", "gnumeric-dual.xls",
                               "lo-biff8.xls",        "lo-slides.ppt"};

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string shellQuote(const std::string &text)
{
    std::string q = "'";
    for (char c : text)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

bool haveGsf() { return std::system("command -v gsf >/dev/null 2>&1") == 0; }

// The type the stream names give, then the type a member's reader refines
// it to: a Word document (not a template) is "Microsoft Word 97"; a BIFF8
// workbook alone is "Microsoft Excel 97"; beside an older "Book" stream the
// file stays "Microsoft Excel".
void expectedType(const std::string &path, std::string &name, int32_t &code)
{
    CompoundFile file;
    ASSERT_EQ(file.open(path.c_str()), 0);
    name = "OLE 2.0 Compound Doc";
    code = TypeCode::kCompoundDocument;
    if (file.findEntry("PowerPoint Document") >= 0) {
        name = "Microsoft PowerPoint";
        code = TypeCode::kPresentation;
    }
    if (file.findEntry("Workbook") >= 0) {
        name = "Microsoft Excel 97";
        code = TypeCode::kSpreadsheet2;
    }
    if (file.findEntry("Book") >= 0) {
        name = "Microsoft Excel";
        code = TypeCode::kSpreadsheet;
    }
    if (file.findEntry("WordDocument") >= 0) {
        // The Word reader refuses templates, which keep the streams' type.
        const bool templateFile = path.size() > 4 && path.compare(path.size() - 4, 4, ".dot") == 0;
        name = templateFile ? "Microsoft Word" : "Microsoft Word 97";
        code = TypeCode::kWordProcessor;
    }
}

TEST(ImportCF, CorpusFilesShowTheirTypeAndEveryTextProperty)
{
    registerPlainTextViewers();
    for (const char *name : kCorpus) {
        SCOPED_TRACE(name);
        ImportFile document;
        ASSERT_EQ(document.openFile(testData(name).c_str()), 0) << document.errorText().c_str();
        std::string type;
        int32_t code = 0;
        expectedType(testData(name), type, code);
        EXPECT_STREQ(document.getTypeName(), type.c_str());
        EXPECT_EQ(document.getTypeCode(), code);
        const proplisting::Listing got = proplisting::listingOf(document);
        const std::string base = std::string(name).substr(0, std::string(name).rfind('.'));
        const auto expected = proplisting::expectedFields(testData(base + ".properties.txt"));
        ASSERT_FALSE(expected.empty());
        proplisting::expectProperties(got, expected);
        // Words are numbered on from one member to the next.
        for (size_t i = 0; i < got.numbers.size(); ++i)
            ASSERT_EQ(got.numbers[i], static_cast<int32_t>(i + 1)) << got.words[i];
        // No position map for compound documents.
        ImportPosition position;
        EXPECT_EQ(document.getPosition(position), -1);
        EXPECT_EQ(proplisting::listingOf(document).words, got.words);   // a rewind reads the same again
    }
}

// A stand-in for the Word reader: "WordDocument" streams read as plain text
// under the Word 97 type code.
class WordStandIn {
public:
    WordStandIn()
    {
        registerPlainTextViewers();
        ViewerOwnerScope scope(this);
        trvViewerInfo info;
        fillBuiltinRecord(info, "Word stand-in", TypeCode::kWordProcessor, trvViewerBuiltIn, makeAnsiImport);
        info.patterns = "WordDocument";
        info.patternConfidence = 100;
        _trvRegisterViewer(&info);
    }
    ~WordStandIn() { ViewerTable::global().removeOwner(this); }
};

TEST(ImportCF, TheFirstOfficeMemberRefinesTheTypeAndWordsRunOnAcrossMembers)
{
    WordStandIn standIn;
    for (const char *name : {"word97-properties.doc", "word97-features.doc"}) {
        SCOPED_TRACE(name);
        ImportFile document;
        ASSERT_EQ(document.openFile(testData(name).c_str()), 0);
        // The summary stream comes first in these files: the Word member
        // further on names the type.
        EXPECT_STREQ(document.getTypeName(), "Microsoft Word 97");
        EXPECT_EQ(document.getTypeCode(), TypeCode::kWordProcessor);
        const proplisting::Listing got = proplisting::listingOf(document);
        for (size_t i = 0; i < got.numbers.size(); ++i)
            ASSERT_EQ(got.numbers[i], static_cast<int32_t>(i + 1));
        // Both summary streams, and text after them from the other members.
        size_t headings = 0;
        for (const std::string &line : got.lines)
            headings += line.find("Document Properties") != std::string::npos;
        EXPECT_EQ(headings, 2u);
        document.rewind();
        EXPECT_STREQ(document.getTypeName(), "Microsoft Word 97");
    }
}

class GsfFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!haveGsf())
            GTEST_SKIP() << "gsf (libgsf-bin) is not installed";
        registerPlainTextViewers();
        ASSERT_TRUE(dir_.ok());
    }
    // gsf createole FILE over the named streams (written first).
    std::string make(const std::string &file, const std::vector<std::pair<std::string, std::string>> &streams)
    {
        std::string args;
        for (const auto &s : streams) {
            dir_.write(s.first, s.second);
            args += " " + shellQuote(s.first);
        }
        const std::string command = "cd " + shellQuote(dir_.path()) + " && gsf createole " + shellQuote(file) +
                                    args + " >/dev/null 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0);
        return dir_.file(file);
    }
    IoTestDir dir_;
};

TEST_F(GsfFiles, PowerPointTextContentStandsForTheDocumentAndCurrentUserIsNeverRead)
{
    const std::string path = make("slides.ppt", {{"PowerPoint Document", std::string("\x0f\x00binaryslides ", 14)},
                                                 {"Text_Content", "Visible slide text\n"},
                                                 {"Current User", "hiddenuser\n"}});
    ImportFile document;
    ASSERT_EQ(document.openFile(path.c_str()), 0);
    EXPECT_STREQ(document.getTypeName(), "Microsoft PowerPoint");
    EXPECT_EQ(document.getTypeCode(), TypeCode::kPresentation);
    const proplisting::Listing got = proplisting::listingOf(document);
    EXPECT_EQ(got.words, (std::vector<std::string>{"visible", "slide", "text"}));

    // Without Text_Content the document stream is read, the user still not.
    const std::string bare = make("bare.ppt", {{"PowerPoint Document", "slide words\n"}, {"Current User", "hiddenuser\n"}});
    ImportFile other;
    ASSERT_EQ(other.openFile(bare.c_str()), 0);
    EXPECT_EQ(proplisting::listingOf(other).words, (std::vector<std::string>{"slide", "words"}));
}

TEST_F(GsfFiles, NestedCompoundFilesAreReadAsSuchFourLevelsDeep)
{
    // The innermost file holds a note and a "Current User" stream, which a
    // compound reading drops and a plain reading of its bytes shows.
    std::string inner = readFile(make("level.ole", {{"Notes", "deepnote\n"}, {"Current User", "hiddenuser\n"}}));
    for (int levels = 2; levels <= 5; ++levels) {
        SCOPED_TRACE(levels);
        const std::string path = make("outer.ole", {{"Inner", inner}});
        ImportFile document;
        ASSERT_EQ(document.openFile(path.c_str()), 0);
        const proplisting::Listing got = proplisting::listingOf(document);
        const bool user = std::find(got.words.begin(), got.words.end(), "hiddenuser") != got.words.end();
        const bool note = std::find(got.words.begin(), got.words.end(), "deepnote") != got.words.end();
        EXPECT_TRUE(note);
        // Levels 1..4 are compound files; the fifth is data.
        EXPECT_EQ(user, levels > 4);
        inner = readFile(path);
    }
}

// What one damaged copy came to.
enum class Ending { kResult, kDamaged, kOther };

Ending readDamaged(const std::string &bytes, std::string &message)
{
    memorydoc::Memory memory{reinterpret_cast<const uint8_t *>(bytes.data()), static_cast<int32_t>(bytes.size()), 0};
    ImportFile document;
    bool opening = true;
    try {
        if (document.openInputSource(memorydoc::sourceOver(memory, "damaged.doc")) != 0)
            return Ending::kResult;
        opening = false;
        proplisting::listingOf(document, 20000);
        return Ending::kResult;
    } catch (const ImportFileException &e) {
        message = e.message();
        // Damage met while opening leaves the document closed.
        if (opening && document.isOpen())
            return Ending::kOther;
        const std::string text = message;
        const bool coded = text.rfind("[e1] ", 0) == 0 || text.rfind("[e2] ", 0) == 0 || text.rfind("[e3] ", 0) == 0;
        return coded && text.find(" Compound file \"damaged.doc\" appears to be damaged: ") == 4 &&
                       std::string(e.fileName()) == "damaged.doc"
                   ? Ending::kDamaged
                   : Ending::kOther;
    } catch (...) {
        message = "another exception";
        return Ending::kOther;
    }
}

TEST(ImportCF, DamagedCopiesEndWithImportFileExceptionOrAResult)
{
    registerPlainTextViewers();
    std::vector<std::string> files(std::begin(kCorpus), std::end(kCorpus));
    for (const char *made : {"cf-v4-4096.cfb", "cf-pastend.cfb", "cf-dirloop.cfb", "cf-difatloop.cfb"})
        files.push_back(made);
    int damaged = 0;
    for (const std::string &name : files) {
        SCOPED_TRACE(name);
        const std::string original = readFile(testData(name));
        ASSERT_FALSE(original.empty());
        const size_t step = original.size() / 150 + 1;
        for (const damagedcopies::Copy &copy : damagedcopies::of(original, step, 4)) {
            std::string message;
            const Ending ending = readDamaged(copy.bytes, message);
            ASSERT_NE(ending, Ending::kOther) << copy.what << ": " << message;
            damaged += ending == Ending::kDamaged;
        }
    }
    // Some copies meet damage the reader cannot get past.
    EXPECT_GT(damaged, 0);
}

TEST(ImportCF, ADamagedHeaderLeavesTheDocumentClosedAndItsSourceFreed)
{
    registerPlainTextViewers();
    // A directory whose chain leaves the file at once: [e3] while the
    // importer is built.
    std::string bytes = readFile(testData("word97-properties.doc"));
    ASSERT_GT(bytes.size(), 0x34u);
    bytes[0x30] = '\x00';
    bytes[0x31] = '\x00';
    bytes[0x32] = '\x00';
    bytes[0x33] = '\x40';   // first directory sector 0x40000000
    IoTestDir dir;
    const std::string path = dir.write("damaged.doc", bytes);
    ImportFile document;
    try {
        document.openFile(path.c_str());
        FAIL() << "no exception";
    } catch (const ImportFileException &e) {
        EXPECT_EQ(std::string(e.message()).rfind("[e3] Compound file \"", 0), 0u) << e.message();
    }
    EXPECT_FALSE(document.isOpen());
    // Opened as an item, the exception leaves nothing behind either.
    XString error;
    EXPECT_THROW(ImportFile::openItem(path.c_str(), nullptr, error), ImportFileException);
    // The object opens another document after it.
    EXPECT_EQ(document.openFile(testData("word97-properties.doc").c_str()), 0);
}

TEST(ImportCF, MemberSourcesAnswerOnlyForLiveRecords)
{
    CompoundFile file;
    ASSERT_EQ(file.open(testData("word97-properties.doc").c_str()), 0);
    auto *source = new CF_ISource(file, 1);
    const int32_t word = file.findEntry("WordDocument");
    ASSERT_GE(word, 0);
    ASSERT_EQ(source->openEntry(word), 0);
    trvInputSource record = source->record();
    EXPECT_STREQ(record.name, "WordDocument");
    EXPECT_EQ(record.size, 6205);
    char bytes[2] = {0, 0};
    ASSERT_EQ(record.seek(record.userData, 0), 0);
    EXPECT_EQ(record.read(record.userData, bytes, 2), 2);
    EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 0xECu);   // the Word 97 signature
    EXPECT_EQ(record.read(record.userData, bytes, 0), 0);

    // The table stream beside it, through the record.
    trvInputSource table;
    ASSERT_EQ(record.openStream(record.userData, "1Table", &table), 0);
    EXPECT_STREQ(table.name, "1Table");
    EXPECT_EQ(table.size, 2651);
    EXPECT_EQ(record.openStream(record.userData, "NoSuchStream", &table), -1);
    table.release(table.userData);

    // A record whose source is gone, or foreign user data, is not read.
    record.release(record.userData);
    EXPECT_EQ(record.read(record.userData, bytes, 2), 0);
    EXPECT_EQ(record.seek(record.userData, 0), -1);
    EXPECT_EQ(record.openStream(record.userData, "1Table", &table), -1);
    int foreign = 0x22222222;
    EXPECT_EQ(record.read(&foreign, bytes, 2), 0);
    record.release(&foreign);   // nothing happens
    EXPECT_EQ(CF_ISource::fromUserData(&foreign), nullptr);
}

TEST(ImportCF, ProgressRisesThroughTheMembers)
{
    registerPlainTextViewers();
    ImportFile document;
    ASSERT_EQ(document.openFile(testData("word97-long.doc").c_str()), 0);
    int32_t last = 0;
    TextLine line;
    while (document.getLine(line) == 0) {
        const int32_t now = document.progress();
        EXPECT_GE(now, 0);
        EXPECT_LE(now, 1000);
        last = now;
    }
    EXPECT_GT(last, 0);
}

}  // namespace
