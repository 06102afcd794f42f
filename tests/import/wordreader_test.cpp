/*
 * Checks the words that WordReader hands out, position and text together, in two ways: against a
 * second tokenizer written here, and against short lists given in full. readAll drives a reader
 * over an opened ImportFile, while asWindows1252 and tokenize take the raw bytes of the same file
 * along a separate path to the same kind of list. The fixture folds letters to upper case, so the
 * expected words are in upper case. Some tests change the shared import services, and TearDown
 * puts the defaults back.
 */
#include "import/wordreader.h"

#include "import/engineservices.h"
#include "import/fieldmarker.h"
#include "import/filetypetable.h"
#include "import/indexfieldtable.h"
#include "import/textfieldtable.h"
#include "import/textformat.h"
#include "objects/strings/casetable.h"
#include "plaintextsetup.h"
#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <dirent.h>
#include <iconv.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace {

using Words = std::vector<std::pair<int32_t, std::string>>;

// Makes one full pass. The rewind comes first, so the same ImportFile can be passed in again. When
// fields is given, it gets one entry per returned word in the same order; it is appended to, not
// cleared.
Words readAll(ImportFile &file, FieldMarker *marker, const Alphabet &alphabet, std::vector<int32_t> *fields = nullptr)
{
    Words out;
    WordReader reader(&file, marker, alphabet);
    reader.rewind();
    while (WordBuffer *words = reader.readWords()) {
        for (int32_t i = 0; i < words->getCount(); ++i) {
            const InputWord &w = words->at(i);
            out.emplace_back(w.position, std::string(w.text, static_cast<size_t>(w.length)));
            if (fields)
                fields->push_back(w.field);
        }
    }
    return out;
}

// An independent word breaker written from the alphabet's classes: a word
// begins with a letter, runs over letters and characters the alphabet
// ignores (and over control characters the importer shows as literals),
// takes one following hyphen when no second one follows it, and is then
// mapped through the index map. The bytes are those the importer hands on:
// a NUL is a blank, an escape is dropped (ANSI) or a literal (DOS).
Words tokenize(const std::string &raw, const Alphabet &alphabet, bool dos)
{
    std::string text;   // as the line holds it: literals as code 4 + byte
    for (unsigned char b : raw) {
        // The OEM byte is translated before any test on it, so the rest of the function sees one
        // code page only.
        if (dos)
            b = static_cast<unsigned char>(oemToAnsiChar(static_cast<char>(b)));
        if (b == 0) {
            text += ' ';
        } else if (b == 27 && !dos) {
            // A dropped escape leaves no gap: the bytes a, 27, b end up as the single word ab.
            continue;
        } else if (b < 28 && b != 9 && b != 10 && b != 12 && b != 13) {
            // Tab, line feed, form feed and carriage return stay as they are. Byte 1, for example,
            // becomes the pair 4, 1, and the loops below must step over such a pair as a unit.
            text += '\x04';
            text += static_cast<char>(b);
        } else {
            text += static_cast<char>(b);
        }
    }
    const uint16_t mode = Alphabet::getHyphenMode();
    // Reduces a character to L (letter), O (ignored), H (hyphen kept) or S (separator). The hyphen
    // has no class of its own until the current mode gives it one, so the mode is read once,
    // before the loop.
    auto cls = [&](unsigned char c) {
        const uint16_t type = alphabet.type(static_cast<char>(c));
        if (type & Alphabet::kLetter)
            return 'L';
        if (type == Alphabet::kSpace)
            return 'S';
        if (type == Alphabet::kHyphen)
            return mode == Alphabet::kHyphenKeep ? 'H' : mode == Alphabet::kHyphenLetter ? 'L'
                                                   : mode == Alphabet::kHyphenDrop ? 'O' : 'S';
        return 'O';
    };
    // Tells which characters carry a word on once it has begun. An O character may continue a word
    // but cannot begin one, because the start test below asks for L.
    auto material = [&](unsigned char c) {
        const char k = cls(c);
        return (k == 'L' || k == 'O') && c > 13 && c != 25 && c != 26;
    };
    Words out;
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        bool starts = cls(c) == 'L';
        // A literal pair begins a word only when its second byte is a letter. Otherwise both bytes
        // are skipped, so that the second is not looked at as a character by itself.
        if (c == 4) {
            starts = i + 1 < n && cls(static_cast<unsigned char>(text[i + 1])) == 'L';
            if (!starts) {
                i += 2;
                continue;
            }
        }
        if (!starts) {
            ++i;
            continue;
        }
        size_t j = c == 4 ? i + 2 : i + 1;
        while (j < n) {
            const unsigned char d = static_cast<unsigned char>(text[j]);
            // Inside a word a literal pair is passed over whatever its second byte is.
            if (d == 4) {
                j += 2;
                continue;
            }
            if (!material(d))
                break;
            ++j;
        }
        // A code 4 as the last byte would carry j one past the end.
        if (j > n)
            j = n;
        size_t len = j - i;
        // With H hyphens, "data- x" gives a length of 5, hyphen included, while "data--x" gives 4.
        if (j < n && cls(static_cast<unsigned char>(text[j])) == 'H' &&
            !(j + 1 < n && cls(static_cast<unsigned char>(text[j + 1])) == 'H'))
            ++len;
        // Only the length is cut. Since i moves on to j, a run of 300 letters gives one word of
        // 255 bytes and the other 45 are lost, not turned into a second word.
        if (len > 255)
            len = 255;
        std::string word;
        for (size_t k = i; k < i + len; ++k) {
            // A zero in the index map removes the character, so the stored word can be shorter
            // than len.
            const char m = alphabet.index(text[k]);
            if (m != 0)
                word += m;
        }
        out.emplace_back(static_cast<int32_t>(out.size() + 1), word);
        i = j;
    }
    return out;
}

std::string contents(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The text as the plain-text reader must see it: UTF-8 (after its mark, or
// unmarked when iconv reads it all and it holds non-ASCII bytes) decoded by
// iconv, each character through the engine's Unicode map (which its own
// tests hold against iconv and Unicode's data); other text as it is.
std::string asWindows1252(const std::string &bytes, bool dos)
{
    const bool marked = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
    bool nonAscii = false;
    for (unsigned char c : bytes)
        nonAscii = nonAscii || c >= 0x80;
    if (dos || (!marked && !nonAscii))
        return bytes;
    std::string in = marked ? bytes.substr(3) : bytes;
    // UTF-8 needs at least one byte per character and UTF-32 takes four, so four times the input
    // is enough. The extra four bytes keep the buffer from being empty.
    std::vector<char> units(in.size() * 4 + 4);
    char *ip = in.empty() ? nullptr : &in[0];
    char *op = units.data();
    size_t il = in.size();
    size_t ol = units.size();
    iconv_t cd = iconv_open("UTF-32LE", "UTF-8");
    const size_t rc = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    // One malformed sequence sends the whole text back undecoded, less its mark. A single
    // Windows-1252 accented letter between ASCII letters is such a case.
    if (rc == static_cast<size_t>(-1) || il != 0)
        return marked ? bytes.substr(3) : bytes;
    std::string out;
    for (const char *p = units.data(); p + 4 <= op; p += 4) {
        uint32_t cp = 0;
        std::memcpy(&cp, p, 4);
        out += static_cast<char>(unicodeToAnsi(cp));
    }
    return out;
}

class WordReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerPlainTextViewers();
        alphabet.setStripAccents(true);
        alphabet.setFoldUpper(true);
    }
    void TearDown() override
    {
        // The services object is shared by the tests in this program, so a hyphen or field setting
        // left behind would change the words the next test reads.
        defaultImportServices().setHyphens(ImportEngineServices::kDefaultHyphens);
        defaultImportServices().setSuppressFields(0);
    }
    std::string write(const std::string &name, const std::string &bytes) { return dir.write(name, bytes); }

    Alphabet alphabet;
    IoTestDir dir;
};

TEST_F(WordReaderTest, CorpusAndLicenceTextsMatchAnIndependentTokenizer)
{
    std::vector<std::pair<std::string, bool>> files = {
        {testData("text-cp1252-crlf.txt"), false},
        {testData("text-utf8-bom.txt"), false},
        {testData("text-dos-cp437.txt"), true},
    };
    const std::string licences = "/usr/share/common-licenses";
    DIR *folder = opendir(licences.c_str());
    ASSERT_NE(folder, nullptr) << "the Debian licence texts (base-files) are missing";
    while (dirent *entry = readdir(folder)) {
        const std::string path = licences + "/" + entry->d_name;
        struct stat st;
        // lstat does not follow links, so a licence name that is only a link to another text is
        // left out and no text is compared twice through it.
        if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            files.emplace_back(path, false);
    }
    closedir(folder);
    ASSERT_GT(files.size(), 10u);

    // The DOS text is chosen by its type, as a user's file type says.
    FileTypeTable &types = FileTypeTable::global();
    ASSERT_EQ(types.add("Ascii", "*cp437*"), 0);
    size_t total = 0;
    for (const auto &[path, dos] : files) {
        ImportFile file;
        ASSERT_EQ(file.openFile(path.c_str()), 0) << path;
        EXPECT_EQ(file.getTypeCode(), dos ? TypeCode::kAscii : TypeCode::kAnsi) << path;
        const Words got = readAll(file, nullptr, alphabet);
        const Words expected = tokenize(asWindows1252(contents(path), dos), alphabet, dos);
        EXPECT_EQ(got.size(), expected.size()) << path;
        // Stops at the first difference: after one missing or extra word the later positions
        // disagree too and would only add noise.
        for (size_t i = 0; i < got.size() && i < expected.size(); ++i) {
            if (got[i] != expected[i]) {
                ADD_FAILURE() << path << " word " << i << ": " << got[i].first << " '" << got[i].second
                              << "' against " << expected[i].first << " '" << expected[i].second << "'";
                break;
            }
        }
        total += got.size();
    }
    types.clearAll();
    types.remove(0);
    // Two empty lists would match as well, so the total shows that real text was read.
    EXPECT_GT(total, 20000u);
}

// With option 4 the joined forms stand at position 2 and again at position 3, so they are next to
// THE as well as to IS. With option 3 the line end splits the word and the hyphen stays on DATA-.
TEST_F(WordReaderTest, JoinsHyphenatedWordsWhenAsked)
{
    const std::string path = write("hyphen.txt", "the data-\nbase is\n");
    for (int16_t option : {3, 4}) {
        defaultImportServices().setHyphens(option);
        ImportFile file;
        ASSERT_EQ(file.openFile(path.c_str()), 0);
        const Words got = readAll(file, nullptr, alphabet);
        if (option == 4) {
            EXPECT_EQ(got, (Words{{1, "THE"}, {2, "DATA"}, {2, "DATA-BASE"}, {2, "DATABASE"},
                                  {3, "DATA-BASE"}, {3, "DATABASE"}, {3, "BASE"}, {4, "IS"}}));
        } else {
            EXPECT_EQ(got, (Words{{1, "THE"}, {2, "DATA-"}, {3, "BASE"}, {4, "IS"}}));
        }
    }
}

TEST_F(WordReaderTest, TagsFieldWordsUnlessSuppressed)
{
    const std::string path = write("mail.txt", "Subject: hello\nplain words\n");
    // The field number travels in one of two ways. With 0 it is part of the word text, as the tag
    // byte and the number in decimal, and the field member is 0; with 1 the text is bare and the
    // member holds it.
    for (uint8_t suppress : {0, 1}) {
        defaultImportServices().setSuppressFields(suppress);
        TextFieldTable definitions;
        ASSERT_EQ(definitions.load(testData("FIELDS.DAT").c_str()), 0);
        definitions.selectForFile(path.c_str());
        IndexFieldTable ids;
        FieldMarker marker(ids, definitions);
        const int32_t subject = ids.findField("Subject");
        ImportFile file;
        ASSERT_EQ(file.openFile(path.c_str()), 0);
        std::vector<int32_t> fields;
        const Words got = readAll(file, &marker, alphabet, &fields);
        const std::string tag = std::string(1, kFieldTagByte) + std::to_string(subject);
        if (suppress == 0) {
            EXPECT_EQ(got, (Words{{1, "SUBJECT" + tag}, {2, "HELLO" + tag}, {3, "PLAIN"}, {4, "WORDS"}}));
            EXPECT_EQ(fields, (std::vector<int32_t>{0, 0, 0, 0}));
        } else {
            EXPECT_EQ(got, (Words{{1, "SUBJECT"}, {2, "HELLO"}, {3, "PLAIN"}, {4, "WORDS"}}));
            EXPECT_EQ(fields, (std::vector<int32_t>{subject, subject, 0, 0}));
        }
        StringSet values(64);
        ids.getStoredValues(values);
        ASSERT_EQ(values.count(), 2);
        EXPECT_STREQ(values.getString(1), "Subject: hello");
    }
}

// An empty file gives null at the first readWords. In the second file the blank line takes up no
// position, so THREE is word 3, and a new reader over the same ImportFile must give the same list.
TEST_F(WordReaderTest, EmptyDocumentsAndSecondPasses)
{
    const std::string empty = write("empty.txt", "");
    ImportFile file;
    ASSERT_EQ(file.openFile(empty.c_str()), 0);
    WordReader reader(&file, nullptr, alphabet);
    reader.rewind();
    EXPECT_EQ(reader.readWords(), nullptr);
    EXPECT_EQ(reader.getTotalWords(), 0);

    const std::string text = write("two.txt", "one two\n\nthree\n");
    ImportFile again;
    ASSERT_EQ(again.openFile(text.c_str()), 0);
    const Words first = readAll(again, nullptr, alphabet);
    EXPECT_EQ(first, (Words{{1, "ONE"}, {2, "TWO"}, {3, "THREE"}}));
    EXPECT_EQ(readAll(again, nullptr, alphabet), first);
}

} // namespace
