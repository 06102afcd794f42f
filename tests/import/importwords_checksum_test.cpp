// What every importer hands on, summed up in one checksum a document: the
// numbered words the indexer receives (text, number, field, with the
// fields of FIELDS.DAT in force), the position and progress it would store
// after each line of words, the word count and the title; and the lines a
// reader is shown (their stored bytes, word tables, counters, indent and
// width). The sums were taken from the code as it was before the import
// path was made faster, so any change to a byte of that output shows here
// with the document it came from.
//
// The documents are this tree's fixtures of every format and the Debian
// licence texts; a licence text is compared only while its bytes are the
// ones the sums were taken from.
#include "import/fieldmarker.h"
#include "import/importfile.h"
#include "import/importfileexception.h"
#include "import/importposition.h"
#include "import/indexfieldtable.h"
#include "import/textfieldtable.h"
#include "import/textline.h"
#include "import/wordreader.h"
#include "objects/strings/xstring.h"
#include "plaintextsetup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

class Fnv {
public:
    void bytes(const void *data, size_t n)
    {
        const auto *p = static_cast<const uint8_t *>(data);
        for (size_t i = 0; i < n; ++i) {
            value_ ^= p[i];
            value_ *= 0x100000001b3ULL;
        }
    }
    void number(int64_t v) { bytes(&v, sizeof v); }
    void text(const char *s, size_t n)
    {
        number(static_cast<int64_t>(n));
        bytes(s, n);
    }
    void text(const std::string &s) { text(s.data(), s.size()); }
    uint64_t value() const { return value_; }

private:
    uint64_t value_ = 0xcbf29ce484222325ULL;
};

// A message or title with the document's path in it is summed with the
// path taken out, so that the sums hold wherever the tree lies.
std::string withoutPath(std::string text, const std::string &path)
{
    for (size_t at; !path.empty() && (at = text.find(path)) != std::string::npos;)
        text.replace(at, path.size(), "<document>");
    return text;
}

void addPosition(Fnv &sum, ImportFile &file)
{
    ImportPosition position;
    sum.number(file.getPosition(position));
    sum.number(position.wordCount);
    sum.number(position.pointer);
    sum.number(position.lineCount);
    sum.number(position.line);
    sum.number(position.page);
    uint8_t packed[8];
    position.format.toBytes(packed);
    sum.bytes(packed, sizeof packed);
    sum.number(file.progress());
}

// The words as the indexer reads them.
uint64_t wordsSum(const std::string &path)
{
    Fnv sum;
    ImportFile file;
    try {
        if (file.openFile(path.c_str()) != 0) {
            sum.text(withoutPath(file.errorText().c_str(), path));
            return sum.value();
        }
        sum.number(file.getTypeCode());
        sum.text(std::string(file.getTypeName()));
        sum.number(file.isBinary());
        TextFieldTable definitions;
        if (definitions.load(testData("FIELDS.DAT").c_str()) != 0)
            return 0;
        definitions.selectForFile(path.c_str());
        IndexFieldTable ids;
        FieldMarker marker(ids, definitions);
        WordReader reader(&file, &marker, Alphabet::global());
        file.control(ImportControl::kFixedWidth, 0, 0);
        while (WordBuffer *words = reader.readWords()) {
            sum.number(words->getCount());
            for (int32_t i = 0; i < words->getCount(); ++i) {
                const InputWord &word = words->at(i);
                sum.text(word.text, static_cast<size_t>(word.length));
                sum.number(word.position);
                sum.number(word.field);
            }
            addPosition(sum, file);
        }
        sum.number(reader.getTotalWords());
        XString title;
        file.getTitle(title);
        sum.text(withoutPath(std::string(title.c_str(), static_cast<size_t>(title.length())), path));
    } catch (const ImportFileException &e) {
        sum.text(withoutPath(std::string("exception ") + e.message(), path));
    }
    return sum.value();
}

// The lines as a reader is shown them.
uint64_t linesSum(const std::string &path)
{
    Fnv sum;
    ImportFile file;
    try {
        if (file.openFile(path.c_str()) != 0)
            return sum.value();
        TextLine line;
        for (int end = 0; end == 0;) {
            end = file.getLine(line);
            sum.number(end);
            sum.bytes(line.text, static_cast<size_t>(line.length));
            sum.number(line.length);
            sum.number(line.indent);
            sum.number(line.displayWidth);
            sum.number(line.endState);
            sum.number(line.firstWord);
            sum.number(line.wordCount);
            for (int32_t i = 0; i < line.wordCount && i < TextLine::kMaxWords; ++i) {
                sum.number(line.wordStart[i]);
                sum.number(line.wordLength[i]);
            }
            sum.number(line.page);
            sum.number(line.lineInPage);
            sum.number(line.lineNumber);
            sum.number(line.flags);
        }
    } catch (const ImportFileException &e) {
        sum.text(withoutPath(std::string("exception ") + e.message(), path));
    }
    return sum.value();
}

uint64_t contentSum(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Fnv sum;
    sum.text(bytes);
    return sum.value();
}

std::vector<std::string> filesUnder(const std::string &folder)
{
    std::vector<std::string> files;
    std::error_code error;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(folder, error))
        if (entry.is_regular_file() && !entry.is_symlink())
            files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

struct Expected {
    const char *name;      // below tests/data, or a licence text's name
    uint64_t content;      // the bytes' sum (licence texts only)
    uint64_t words;
    uint64_t lines;
};

// Taken from the code as it was before the import path's speed work.
const Expected kFixtures[] = {
#include "importwords_checksums.inc"
};

const Expected kLicences[] = {
#include "importwords_licencesums.inc"
};

// Named "text" and the seed of generatedText.
const Expected kGenerated[] = {
#include "importwords_generatedsums.inc"
};

std::string row(const std::string &name, uint64_t content, uint64_t words, uint64_t lines)
{
    char text[512];
    std::snprintf(text, sizeof text, "    {\"%s\", 0x%016" PRIx64 "ULL, 0x%016" PRIx64 "ULL, 0x%016" PRIx64 "ULL},",
                  name.c_str(), content, words, lines);
    return text;
}

class ImportWordsChecksum : public ::testing::Test {
protected:
    void SetUp() override { registerPlainTextViewers(); }
};

TEST_F(ImportWordsChecksum, EveryFixtureGivesTheWordsAndLinesItGaveBefore)
{
    const std::string root = std::string(TRV_TEST_DATA_DIR) + "/";
    std::map<std::string, const Expected *> expected;
    for (const Expected &e : kFixtures)
        expected[e.name] = &e;
    size_t compared = 0;
    for (const char *folder : {"import", "search"}) {
        for (const std::string &path : filesUnder(root + folder)) {
            const std::string name = path.substr(root.size());
            const auto found = expected.find(name);
            const uint64_t words = wordsSum(path);
            const uint64_t lines = linesSum(path);
            if (found == expected.end()) {
                ADD_FAILURE() << "no sums for this fixture:\n" << row(name, 0, words, lines);
                continue;
            }
            EXPECT_EQ(words, found->second->words) << name << "\n" << row(name, 0, words, lines);
            EXPECT_EQ(lines, found->second->lines) << name << "\n" << row(name, 0, words, lines);
            ++compared;
        }
    }
    EXPECT_EQ(compared, std::size(kFixtures));
}

// Plain texts made to stress the formatter's byte handling: every control
// byte among the words (literals, stray codes, page breaks), hyphens alone
// and in runs, bytes above 127, words longer than a line, tabs and long
// lines. Made from the raw output of a seeded Mersenne twister, which is the
// same on every platform.
std::string generatedText(uint32_t seed)
{
    static const char *const kWords[] = {"the", "Program", "copyright", "licence", "free", "software", "GNU",
                                         "data-base", "e-mail", "x", "A", "distribute", "modify", "2007",
                                         "version", "\xe9t\xe9", "na\xefve", "ABC_def", "it's", "end."};
    std::mt19937 random(seed);
    std::string out;
    const uint32_t words = 50 + random() % 1500;
    for (uint32_t i = 0; i < words; ++i) {
        const uint32_t r = random() % 100;
        if (r < 65)
            out += kWords[random() % std::size(kWords)];
        else if (r < 71)
            out += static_cast<char>(1 + random() % 27);
        else if (r < 79)
            out.append(1 + random() % 3, '-');
        else if (r < 81)
            out += static_cast<char>(128 + random() % 128);
        else if (r < 83)
            out.append(100 + random() % 300, 'x');
        else if (r < 85)
            out += "a\x04" "b";
        if (random() % 100 < 60)
            out += ' ';
        if (random() % 100 < 15)
            out += '\n';
        if (random() % 1000 < 10)
            out += "\r\n\x0c";
        if (random() % 1000 < 5)
            out.append(1 + random() % 40, '\t');
    }
    if (random() % 10 < 3)
        out += '\x04';
    return out;
}

TEST_F(ImportWordsChecksum, GeneratedTextsGiveTheWordsAndLinesTheyGaveBefore)
{
    IoTestDir dir;
    ASSERT_TRUE(dir.ok());
    for (const Expected &e : kGenerated) {
        const uint32_t seed = static_cast<uint32_t>(std::stoul(e.name + 4));
        const std::string path = dir.write(std::string(e.name) + ".txt", generatedText(seed));
        const uint64_t words = wordsSum(path);
        const uint64_t lines = linesSum(path);
        EXPECT_EQ(words, e.words) << e.name << "\n" << row(e.name, 0, words, lines);
        EXPECT_EQ(lines, e.lines) << e.name << "\n" << row(e.name, 0, words, lines);
    }
}

TEST_F(ImportWordsChecksum, LicenceTextsGiveTheWordsAndLinesTheyGaveBefore)
{
    const std::string folder = "/usr/share/common-licenses/";
    size_t compared = 0;
    for (const Expected &e : kLicences) {
        const std::string path = folder + e.name;
        if (contentSum(path) != e.content)
            continue;  // another release of the text
        const uint64_t words = wordsSum(path);
        const uint64_t lines = linesSum(path);
        EXPECT_EQ(words, e.words) << e.name << "\n" << row(e.name, e.content, words, lines);
        EXPECT_EQ(lines, e.lines) << e.name << "\n" << row(e.name, e.content, words, lines);
        ++compared;
    }
    if (compared == 0) {
        std::string rows;
        for (const std::string &path : filesUnder(folder))
            rows += row(path.substr(folder.size()), contentSum(path), wordsSum(path), linesSum(path)) + "\n";
        GTEST_SKIP() << "none of the licence texts is the release the sums were taken from:\n" << rows;
    }
}

} // namespace
