/*
 * Runs the Word for DOS, Write and Works importers over small files built in memory and over
 * fixture files, and checks the characters, headers and positions they give. dosFile and worksFile
 * place a text behind a header that holds its end offset, and the two reader classes put an
 * importer over those bytes. Such a reader must have passed checkHeader before its lines are read.
 * The MSWordFiles tests go through ImportFile instead, so there the registered viewers have to
 * pick the importer; one test compares the words with those of wps2text where that program is
 * installed.
 */
#include "import/dos/importmsword.h"
#include "import/dos/importmsworks.h"

#include "import/importfile.h"
#include "import/importposition.h"
#include "import/typecodes.h"
#include "objects/strings/casetable.h"
#include "objects/text/alphabet.h"
#include "tests/import/damagedcopies.h"
#include "tests/import/importtesthelpers.h"
#include "tests/import/memorydocument.h"
#include "tests/import/plaintextsetup.h"
#include "tests/import/wordrecall.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Serves for Word for DOS and for Write, since one importer reads both and tells them apart by the
// header.
class DosReader : public importtest::MemoryDocument<ImportMSWord> {
public:
    explicit DosReader(std::string bytes) : MemoryDocument(std::move(bytes), makeImportMSWord) {}
};

class WorksReader : public importtest::MemoryDocument<ImportMSWorks> {
public:
    explicit WorksReader(std::string bytes) : MemoryDocument(std::move(bytes), makeImportMSWorks) {}
};

// Gives the four bytes lowest first, as the headers store their offsets: 300 (0x12C) becomes 2C 01
// 00 00.
std::string u32(uint32_t n)
{
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[static_cast<size_t>(i)] = static_cast<char>((n >> (8 * i)) & 0xff);
    return s;
}

// A Word for DOS (write false) or Write file around the text: the header,
// the text, and the end offset; no formatting pages (the reader reads none).
std::string dosFile(const std::string &text, bool write, int32_t endDelta = 0)
{
    std::string header(128, '\0');
    // The length is given because the signature holds zero bytes, at which a plain literal would
    // end.
    header.replace(0, 6, std::string("\x31\xbe\x00\x00\x00\xab", 6));
    // The end offset counts from the start of the file: 128 + 4 = 132 for "text". An endDelta of 1
    // makes it 133, one past the last byte.
    header.replace(14, 4, u32(static_cast<uint32_t>(128 + static_cast<int32_t>(text.size()) + endDelta)));
    // This byte is the sole difference between the two kinds of file built here, so the choice of
    // character set and both recognizers depend on it.
    if (write)
        header[96] = 3;
    return header + text;
}

std::string worksFile(const std::string &text, bool windows, uint32_t start = 256, int32_t endDelta = 0)
{
    // The header is as long as the text start, but at least 42 bytes, because the two offsets
    // written below occupy bytes 34 to 41.
    std::string header(start < 42 ? 42 : start, '\0');
    // The first byte selects the DOS or the Windows variant, and with it whether characters are
    // translated from OEM or kept as they are.
    header[0] = windows ? 6 : 1;
    header[1] = '\xfe';
    header[2] = 1;
    header.replace(34, 4, u32(start));
    // The sum is made signed before endDelta is added, so a negative delta works: 256 + 4 - 5
    // gives 255, an end before the start.
    header.replace(38, 4, u32(static_cast<uint32_t>(static_cast<int32_t>(start + text.size()) + endDelta)));
    return header + text;
}

// The expected character comes from CaseTable itself, so the cases using it show that the importer
// translates, not that the table is right.
std::string oem(uint8_t c) { return std::string(1, CaseTable::oemToAnsi(static_cast<char>(c))); }

// In a field, 0x13 begins the instruction, 0x14 separates it from the result and 0x15 ends it. The
// field disappears with its result, except for a form text field, whose result stays in the text.
TEST(ImportMSWordTest, CharactersAndFields)
{
    // 300 bytes put the field end beyond the 256 that the case below names. The begin byte is then
    // dropped, and what follows, the end byte included, is read as text.
    const std::string longField = "\x13" + std::string(300, 'x') + "\x15" + "after";
    const std::string strayText = std::string(300, 'y');
    // Literals in the table are split after some hex escapes, as in "\x0c" "c": the escape would
    // otherwise take the following letter as another hex digit. The works flag selects the reader
    // class.
    struct Case {
        const char *what;
        std::string bytes;
        bool works;
        std::string lines;
    } cases[] = {
        {"paragraphs, LF ignored", dosFile("one\r\ntwo\r\n", false), false, "onetwo"},
        {"tab and page break", dosFile("a\tb\x0c" "c", false), false, "a   b<P>c"},
        {"new line stays in the line", dosFile("a\x0b" "b", false), false, "a\nb"},
        {"cell end and optional hyphen", dosFile("a\x07" "b\x1f" "c", false), false, "a b-c"},
        {"DOS: OEM letters, box line", dosFile("caf\x82 \xc4", false), false, "caf" + oem(0x82) + " -"},
        {"Write: identity, apostrophe", dosFile("caf\xe9 it\x92s \xc4", true), false, "caf\xe9 it's -"},
        {"field dropped", dosFile("a\x13 PAGE \x14" "7\x15" "b", false), false, "ab"},
        {"nested field dropped", dosFile("a\x13 IF \x13 PAGE \x15 \x14 x\x15" "b", false), false, "ab"},
        {"form field keeps its result",
         dosFile("a \x13 formtexto \x14kept\x15 b", false), false, "a kept b"},
        {"field end beyond 256 read as text", dosFile(longField, false), false,
         std::string(300, 'x') + "\x15" "after"},
        {"stray field begin read as text", dosFile("a\x13" + strayText, false), false, "a" + strayText},
        {"text ends at the end offset", dosFile("kept", false) + "dropped", false, "kept"},
        {"Works DOS: OEM", worksFile("caf\x82", false), true, "caf" + oem(0x82)},
        {"Works Windows: identity", worksFile("caf\xe9\r" "b", true), true, "caf\xe9" "b"},
    };
    for (const Case &c : cases) {
        std::string lines;
        if (c.works) {
            WorksReader reader(c.bytes);
            ASSERT_EQ(reader->checkHeader(), 0) << c.what;
            lines = reader.lines();
        } else {
            DosReader reader(c.bytes);
            ASSERT_EQ(reader->checkHeader(), 0) << c.what;
            lines = reader.lines();
        }
        // Line ends (the formatter wraps long lines) are left out; the
        // characters are what counts here.
        std::string flat;
        // No case has a '|' in its text, so dropping that character removes line ends alone.
        for (char ch : lines)
            if (ch != '|')
                flat += ch;
        EXPECT_EQ(flat, c.lines) << c.what;
    }
}

// Each case spoils one condition. A text start of 64 is refused although the offsets agree with
// the file, and an empty DOS text is refused because its end offset of 128 is where the header
// ends.
TEST(ImportMSWordTest, HeadersThatDoNotHold)
{
    struct Case {
        const char *what;
        std::string bytes;
        bool works;
    } cases[] = {
        {"DOS end beyond the file", dosFile("text", false, 1), false},
        {"DOS end at the header", dosFile("", false), false},
        {"DOS wrong tool bytes", "\x31\xbe\x00\x00\x00\xac" + dosFile("text", false).substr(6), false},
        {"DOS short file", std::string("\x31\xbe\x00\x00\x00\xab", 6), false},
        {"Works end beyond the file", worksFile("text", false, 256, 1), true},
        {"Works start in the header", worksFile("text", false, 64), true},
        {"Works start after end", worksFile("text", false, 256, -5), true},
        {"Works short file", std::string("\x01\xfe\x01", 3), true},
    };
    for (const Case &c : cases) {
        if (c.works) {
            WorksReader reader(c.bytes);
            EXPECT_EQ(reader->checkHeader(), -1) << c.what;
        } else {
            DosReader reader(c.bytes);
            EXPECT_EQ(reader->checkHeader(), -1) << c.what;
        }
    }
}

// A recognizer answers 100 for its own format and 0 otherwise. The third case is one byte longer
// than offset 96, so it contains the deciding byte and must still be refused for its length.
TEST(ImportMSWordTest, RecognizersTellDosFromWrite)
{
    struct Case {
        const char *what;
        std::string bytes;
        int32_t dos;
        int32_t write;
    } cases[] = {
        {"Word for DOS", dosFile("text", false), 100, 0},
        {"Write", dosFile("text", true), 0, 100},
        {"shorter than the header part read", dosFile("", false).substr(0, 97), 0, 0},
    };
    for (const Case &c : cases) {
        const int32_t size = static_cast<int32_t>(c.bytes.size());
        // The source reads straight from the bytes of the case, which have to outlive it.
        memorydoc::Memory memory{reinterpret_cast<const uint8_t *>(c.bytes.data()), size, 0};
        trvInputSource source = memorydoc::sourceOver(memory);
        // Both recognizers get the same source in turn, so the second answer must not depend on
        // where the first left off.
        EXPECT_EQ(recognizeWordForDos(&source), c.dos) << c.what;
        EXPECT_EQ(recognizeWrite(&source), c.write) << c.what;
    }
    EXPECT_EQ(recognizeWordForDos(nullptr), 0);
    EXPECT_EQ(recognizeWrite(nullptr), 0);
}

// A line that ends inside a form field's result leaves the rest of it
// waiting: no position is handed out there.
TEST(ImportMSWordTest, NoPositionInsideAFormResult)
{
    // The first line, "a one", ends at the CR inside the result. The second, "two b", ends after
    // the field has closed, so a position is available again.
    DosReader reader(dosFile("a \x13 FORMTEXTO \x14one\rtwo\x15 b\r\nc", false));
    ASSERT_EQ(reader->checkHeader(), 0);
    ImportPosition position;
    ASSERT_EQ(reader->readLine(), 0);
    EXPECT_EQ(reader->getPosition(position), -1);
    ASSERT_EQ(reader->readLine(), 0);
    EXPECT_EQ(reader->getPosition(position), 0);
    // Two lines have been consumed by now; rewinding must also forget the field state for the full
    // text to come back.
    reader->rewind();
    EXPECT_EQ(reader.lines(), "a one|two b|c||");
}

TEST(ImportMSWordTest, RewindReadsTheSameText)
{
    DosReader reader(importtest::readWholeFile(testData("msdos.doc")));
    ASSERT_EQ(reader->checkHeader(), 0);
    const std::string first = reader.lines();
    reader->rewind();
    EXPECT_EQ(reader.lines(), first);
    // The DOS fixture holds OEM characters, so the importer must not report its text as ANSI.
    EXPECT_FALSE(reader->isAnsi());
}

// The damage test chooses the Works importer by finding "works" in the name, so a new fixture has
// to follow that naming.
std::vector<std::string> fixtures()
{
    return {"msdos.doc", "mswrite.wri", "msworks-dos.wps", "msworks-win.wps"};
}

TEST(ImportMSWordTest, DamagedCopiesEnd)
{
    for (const std::string &name : fixtures()) {
        const std::string original = importtest::readWholeFile(testData(name));
        // A fixture that is nearly empty would leave too little to damage for the test to mean
        // anything.
        ASSERT_GT(original.size(), 300u) << name;
        for (const damagedcopies::Copy &copy : damagedcopies::of(original, 5)) {
            const bool works = name.find("works") != std::string::npos;
            void *(*make)(trvInputSource *) = works ? makeImportMSWorks : makeImportMSWord;
            // Damage may lead to any outcome but a runaway, which means reading did not end within
            // the given limit.
            EXPECT_NE(memorydoc::readToEnd(make, copy.bytes, 100000), memorydoc::Outcome::kRunaway)
                << name << ": " << copy.what;
        }
    }
}

class MSWordFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        registerPlainTextViewers();
        // The static makes these registrations happen once per process, even when the suite is set
        // up again in a repeated run.
        static const bool done = [] {
            registerMSWordViewers();
            registerMSWorksViewer();
            return true;
        }();
        (void)done;
    }
};

// Word for DOS and Write share their signature, so here the recognizers must decide between them.
// The two Works variants are expected under one name and one code.
TEST_F(MSWordFiles, ChosenBySignatureAndRecognizer)
{
    struct Case {
        const char *file;
        const char *type;
        int32_t code;
    } cases[] = {
        {"msdos.doc", "Microsoft Word for DOS", TypeCode::kWord},
        {"mswrite.wri", "Microsoft Write", TypeCode::kWrite},
        {"msworks-dos.wps", "Microsoft Works", TypeCode::kWorks},
        {"msworks-win.wps", "Microsoft Works", TypeCode::kWorks},
    };
    for (const Case &c : cases) {
        ImportFile file;
        ASSERT_EQ(file.openFile(testData(c.file).c_str()), 0) << c.file << file.errorText().c_str();
        EXPECT_STREQ(file.getTypeName(), c.type) << c.file;
        EXPECT_EQ(file.getTypeCode(), c.code) << c.file;
    }
}

// The words the engine reads from a fixture.
std::vector<std::string> engineWordsOf(const std::string &name)
{
    const Alphabet alphabet;
    ImportFile file;
    // A file that does not open gives an empty list, which contains none of the words the callers
    // look for.
    if (file.openFile(testData(name).c_str()) != 0)
        return {};
    return wordrecall::engineWords(file, alphabet);
}

TEST_F(MSWordFiles, FieldsAndCharactersOfTheFixtures)
{
    for (const std::string &name : fixtures()) {
        const std::vector<std::string> words = engineWordsOf(name);
        // These words stand around the fields and in the form result, in this order. The
        // instruction words checked below must not appear.
        const std::vector<std::string> expected =
            wordrecall::wordsOf("before after name kept result stray begin stays");
        EXPECT_EQ(wordrecall::inOrderRecall(expected, words), 1.0) << name;
        for (const std::string &w : words) {
            EXPECT_NE(w, "page") << name;
            EXPECT_NE(w, "formtexto") << name;
        }
    }
}

// wps2text (libwps) reads Write and Word for DOS files; every word it reads
// before the fields must come from the engine in the same order. The
// replacements of the character table (0xC4 as a hyphen) are the engine's
// own, so the words holding it are left out; the engine's words are split
// again where they hold a literal new line or a hyphen.
TEST_F(MSWordFiles, WpsToTextAgrees)
{
    if (std::system("command -v wps2text >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "wps2text (libwps-tools) is not installed";
    for (const char *name : {"msdos.doc", "mswrite.wri"}) {
        const std::string command = "wps2text '" + testData(name) + "' 2>/dev/null";
        FILE *pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string utf8;
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            utf8.append(buffer, n);
        pclose(pipe);
        // If "Before" is not found, find returns npos and the whole text is kept.
        utf8 = utf8.substr(0, utf8.find("Before"));
        std::vector<std::string> oracle;
        // In Windows-1252, 0xE4 is the lower case of 0xC4, the character the engine replaces, so
        // words with it cannot match.
        for (const std::string &w : wordrecall::wordsOf(wordrecall::toWindows1252(utf8)))
            if (w.find('\xe4') == std::string::npos && w != "dash" && w != "box")
                oracle.push_back(w);
        // If wps2text failed quietly there would be no words to miss, and the comparison would
        // pass without testing anything.
        ASSERT_GT(oracle.size(), 8u) << name;
        std::string engine;
        for (const std::string &w : engineWordsOf(name))
            engine += w + " ";
        // Recall is one-sided: the engine may give additional words, such as those after the
        // fields, but may not lose or reorder a word of wps2text.
        EXPECT_EQ(wordrecall::inOrderRecall(oracle, wordrecall::wordsOf(engine)), 1.0) << name;
    }
}

} // namespace
