/*
 * Tests how plain-text and binary documents are told apart and how their importers deliver them.
 * Strings in memory are wrapped as a trvInputSource through two callbacks and given to the sample
 * check, the recognizers or an importer factory, while files from the test data go through
 * ImportFile and the registry. The binaryFiles setting is shared by the whole process and steers
 * the recognizers, so tests change it only through OptionsScope. The other tests compare lines,
 * saved positions and recalled words with what was put in.
 */
#include "import/text/plaintextviewers.h"

#include "import/engineservices.h"
#include "import/text/importascii.h"
#include "import/text/importfiltered.h"
#include "import/importposition.h"
#include "import/textline.h"
#include "tests/import/plaintextsetup.h"
#include "tests/import/wordrecall.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Owns its bytes, unlike the source made over it, which only points here.
struct Memory {
    std::string bytes;
    int32_t position = 0;
};

int32_t memSeek(void *data, int32_t position)
{
    static_cast<Memory *>(data)->position = position;
    return 0;
}

int32_t memRead(void *data, void *buffer, int32_t count)
{
    Memory &m = *static_cast<Memory *>(data);
    const int32_t left = static_cast<int32_t>(m.bytes.size()) - m.position;
    // At or past the end the rest is zero or negative and the read gives 0. The position must not
    // be negative, as only the upper end is checked.
    const int32_t n = count < left ? count : (left > 0 ? left : 0);
    std::memcpy(buffer, m.bytes.data() + m.position, static_cast<size_t>(n));
    m.position += n;
    return n;
}

// The source keeps a pointer to the memory, which must therefore outlive it and stay in place. The
// size is taken now, so bytes added later would not be seen.
trvInputSource sourceOver(Memory &memory, const char *name = "memory.bin")
{
    trvInputSource source;
    source.name = name;
    source.size = static_cast<int32_t>(memory.bytes.size());
    source.userData = &memory;
    source.seek = memSeek;
    source.read = memRead;
    return source;
}

// Sets binaryFiles for one block and puts it back even when a failed ASSERT leaves the test early.
// It goes back to the default, not to the value found, so scopes should not be nested.
class OptionsScope {
public:
    explicit OptionsScope(int16_t binaryFiles) { defaultImportServices().setBinaryFiles(binaryFiles); }
    ~OptionsScope() { defaultImportServices().setBinaryFiles(ImportEngineServices::kDefaultBinaryFiles); }
};

// `count` little-endian UTF-16 units of the ASCII character `c`.
std::string repeated(char c, int count)
{
    // The braces make a string of two characters; with parentheses the first argument would be a
    // repeat count.
    std::string out;
    for (int i = 0; i < count; ++i)
        out += std::string{c, '\0'};
    return out;
}

// A sample is binary when its control characters number more than its size divided by 32, in whole
// numbers. A full sample of 1024 bytes allows 32 and turns binary at 33, while below 32 bytes the
// quotient is 0 and a single control is enough. With a UTF-16 mark the same rule counts units:
// among the 32 after the mark, one control passes and two do not.
TEST(PlainTextViewersTest, BinarySamples)
{
    struct Case {
        std::string bytes;
        bool binary;
    } cases[] = {
        {std::string(1, '\0'), true},
        {std::string(1024 - 32, 'a') + std::string(32, '\x01'), false},
        {std::string(1024 - 33, 'a') + std::string(33, '\x1f'), true},
        {std::string(19, 'a') + "\x02", true},      // 20 / 32 = 0
        {std::string(19, 'a') + "\t", false},       // white space is no control
        {"plain text\r\n\f\v", false},
        // Only the first 1024 bytes count.
        {std::string(1024, 'a') + std::string(1, '\0'), false},
        {"", false},
        // Text with a UTF-16 mark is judged by its 16-bit units.
        {std::string("\xFF\xFE" "a\0b\0\t\0", 8), false},
        {std::string("\xFE\xFF" "\0a\0\0", 6), true},
        {"\xFF\xFE" + repeated('a', 30) + std::string("\x01\0\x01\0", 4), true},   // 2 > 32 / 32
        {"\xFF\xFE" + repeated('a', 31) + std::string("\x01\0", 2), false},
    };
    for (Case &c : cases) {
        Memory memory{c.bytes};
        const trvInputSource source = sourceOver(memory);
        // A failure names the case by its size, since the bytes themselves may be unprintable.
        EXPECT_EQ(isBinarySample(source), c.binary) << c.bytes.size();
    }
}

TEST(PlainTextViewersTest, RecognizersFollowTheOption)
{
    // Six of the ten bytes are control characters, and 10 / 32 allows none, so this sample counts
    // as binary.
    Memory binary{std::string("\x7f" "ELF\x02\x01\x01\0\0\0", 10)};
    Memory text{"just text\n"};
    trvInputSource b = sourceOver(binary);
    trvInputSource t = sourceOver(text);
    // Only 1 makes the filtering recognizer answer and only 3 the skipping one. Under 0, 2 and 4
    // neither claims the binary sample, and the text is claimed under no setting.
    for (int16_t option : {0, 1, 2, 3, 4}) {
        OptionsScope scope(option);
        EXPECT_EQ(recognizeBinaryFiltered(&b), option == 1 ? 30 : 0) << option;
        EXPECT_EQ(recognizeBinarySkipped(&b), option == 3 ? 30 : 0) << option;
        EXPECT_EQ(recognizeBinaryFiltered(&t), 0);
        EXPECT_EQ(recognizeBinarySkipped(&t), 0);
    }
    // A caller that hands over binary data for filtering asks for it.
    b.sourceFlags = trvSourceFilterBinary;
    // The last scope has ended, so the flag is tried under the default setting.
    EXPECT_EQ(recognizeBinaryFiltered(&b), 30);
    EXPECT_EQ(recognizeBinaryFiltered(nullptr), 0);
}

// The importer chosen for a document of the corpus or a Debian file, under
// each binaryFiles setting.
TEST(PlainTextViewersTest, RegistryChoosesByContentAndOption)
{
    // Must come before any file is opened, because the registry can only choose among importers
    // that have been registered.
    registerPlainTextViewers();
    struct Case {
        std::string file;
        int16_t option;
        const char *name;
        int32_t code;
    } cases[] = {
        {testData("text-cp1252-crlf.txt"), 2, "Ansi", TypeCode::kAnsi},
        {testData("text-cp1252-crlf.txt"), 1, "Ansi", TypeCode::kAnsi},
        {testData("sample.mo"), 1, "Binary (Filtered)", TypeCode::kBinaryFiltered},
        {testData("sample.mo"), 2, "Ansi", TypeCode::kAnsi},
        {testData("sample.mo"), 3, "Binary (skipped)", TypeCode::kBinary},
        {testData("sample.mo"), 0, "Ansi", TypeCode::kAnsi},
    };
    for (const Case &c : cases) {
        // The importer is chosen while the file is opened, so the setting has to be in place
        // first.
        OptionsScope scope(c.option);
        ImportFile file;
        ASSERT_EQ(file.openFile(c.file.c_str()), 0) << file.errorText().c_str();
        EXPECT_STREQ(file.getTypeName(), c.name) << c.file << " " << c.option;
        EXPECT_EQ(file.getTypeCode(), c.code);
        // Both the filtered and the skipped kind report themselves as binary; a binary file opened
        // as "Ansi" under 0 or 2 does not.
        EXPECT_EQ(file.isBinary(), c.code == TypeCode::kBinary || c.code == TypeCode::kBinaryFiltered ? 1 : 0);
    }
}

// Collects the lines up to and including the one that comes with a nonzero result, so a document's
// last line is kept and an empty one appears at the end. The guard stops a reader that never
// reports its end.
std::vector<std::string> linesOf(ImportBase &importer)
{
    std::vector<std::string> out;
    TextLine line;
    for (int guard = 0; guard < 10000; ++guard) {
        const int r = importer.readLine();
        importer.getLine(line);
        // The length is passed because a line can hold control codes, which the comparisons need
        // byte for byte.
        out.emplace_back(line.getTextPointer(), static_cast<size_t>(line.length));
        if (r != 0)
            break;
    }
    return out;
}

TEST(PlainTextViewersTest, BytesReachTheFormatterAsTheirKind)
{
    // The length of 16 keeps the zero byte at index 1 inside the string; without it the text would
    // end after "a".
    Memory memory{std::string("a\x00" "b\rc\x1a" "d\x1b" "e\x82\n\fnext", 16)};
    trvInputSource source = sourceOver(memory);
    ImportBase *ansi = static_cast<ImportBase *>(makeAnsiImport(&source));
    ASSERT_NE(ansi, nullptr);
    // In the expected lines the byte 0x04 stands before each control character kept as a literal,
    // so Ctrl-Z takes two bytes there.
    const std::vector<std::string> lines = linesOf(*ansi);
    ASSERT_GE(lines.size(), 2u);
    // A NUL and a CR read as blanks, Ctrl-Z stays a visible literal and
    // does not end the document, the escape is dropped, 0x82 stays.
    EXPECT_EQ(lines[0], std::string("a b c\x04\x1a" "de\x82", 10));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], "");      // the form feed's page break
    EXPECT_EQ(lines[2], "next");
    EXPECT_EQ(lines[3], "");      // the end of the document
    delete ansi;

    // Both importers read the same Memory, so the position goes back to the start before the
    // second one is made.
    memory.position = 0;
    ImportBase *ascii = static_cast<ImportBase *>(makeAsciiImport(&source));
    const std::vector<std::string> dos = linesOf(*ascii);
    // The DOS character 0x82 is the ANSI 0xE9; the escape is a literal.
    EXPECT_EQ(dos[0], std::string("a b c\x04\x1a" "d\x04\x1b" "e\xe9", 12));
    ascii->rewind();
    // After a rewind every line must come out the same, so no state from the first pass may
    // remain.
    EXPECT_EQ(linesOf(*ascii), dos);
    delete ascii;

    Memory empty{""};
    trvInputSource none = sourceOver(empty);
    ImportBase *nothing = static_cast<ImportBase *>(makeAnsiImport(&none));
    // An empty document reports its end on the very first read.
    EXPECT_EQ(nothing->readLine(), -1);
    delete nothing;
}

TEST(PlainTextViewersTest, FilteredImporterResumesAtItsOwnPositions)
{
    // "line" has too few letters to start a run after the binary bytes.
    std::string bytes;
    // Each record is three control bytes and a line of text. As the run only starts at the next
    // word, record 0 reads "number 0 of text".
    for (int i = 0; i < 200; ++i)
        bytes += std::string("\x01\x02\x03", 3) + "line number " + std::to_string(i) + " of text\n";
    Memory memory{bytes};
    trvInputSource source = sourceOver(memory);
    ImportBase *filtered = static_cast<ImportBase *>(makeFilteredImport(&source));
    ASSERT_NE(filtered, nullptr);
    TextLine line;
    ImportPosition saved;
    std::string afterSave;
    // The position is saved after the read at 50, and the line read at 51 is kept as the one that
    // must follow it. Reading then goes on, so that restoring has to move back a long way.
    for (int i = 0; i < 300; ++i) {
        const int r = filtered->readLine();
        if (i == 50)
            filtered->getPosition(saved);
        if (i == 51) {
            filtered->getLine(line);
            afterSave.assign(line.getTextPointer(), static_cast<size_t>(line.length));
        }
        if (r != 0)
            break;
    }
    // A position of zero would make the resumed read start over, and one beyond the input could
    // not be a place in the source.
    EXPECT_NE(saved.pointer, 0u);
    EXPECT_LE(saved.pointer, bytes.size());
    // The next line must equal the one seen after saving, which fails if bytes read ahead at that
    // moment are lost or delivered twice.
    filtered->setPosition(saved);
    filtered->readLine();
    filtered->getLine(line);
    EXPECT_EQ(std::string(line.getTextPointer(), static_cast<size_t>(line.length)), afterSave);
    filtered->rewind();
    filtered->readLine();
    filtered->getLine(line);
    // Finding record 0 shows that rewind returns to the start of the source and not to the
    // restored position.
    EXPECT_NE(std::string(line.getTextPointer(), static_cast<size_t>(line.length)).find("number 0 of text"),
              std::string::npos);
    delete filtered;
}

} // namespace

// A Windows text of the corpus gives back every word of the text that was
// put into it, in order. (The DOS text is read as DOS only when a file type
// entry asks for it.)
TEST(PlainTextViewersTest, CorpusTextRecallsEverySourceWord)
{
    // Registered here as well, because this test may run without the one that does it above.
    registerPlainTextViewers();
    const Alphabet alphabet;
    for (const char *name : {"text-cp1252-crlf"}) {
        ImportFile file;
        ASSERT_EQ(file.openFile(testData(std::string(name) + ".txt").c_str()), 0) << name;
        const std::vector<std::string> source = wordrecall::sourceWords(testData(std::string(name) + ".source.txt"));
        // A missing or nearly empty source list would leave nothing to miss and let the recall
        // pass, so a minimum number of words is required first.
        ASSERT_GT(source.size(), 100u) << name;
        const wordrecall::Recall r = wordrecall::recall(source, wordrecall::engineWords(file, alphabet));
        EXPECT_TRUE(r.complete()) << name << ": " << r.found << " of " << r.total << ", first missing "
                                  << r.firstMissing;
    }
}
