// Every document of the shared corpus and of the readers' fixtures
// converts: a document its importer reads gives 0 and a page that
// xmllint's HTML parser takes without an error (an HTML copy: without an
// error the source does not have), and the page's text, tags removed and
// references decoded, holds the importer's words in order; a document too
// damaged to read gives -1 and a terminated buffer.
#include "api/convert/convertfile.h"
#include "commandoutput.h"
#include "converttesthelpers.h"
#include "import/formatterwords.h"
#include "import/importfile.h"
#include "import/importfileexception.h"
#include "import/plaintextsetup.h"
#include "import/textformat.h"
#include "import/wordreader.h"
#include "io/iotestdir.h"
#include "objects/strings/cstrings.h"
#include "objects/text/alphabet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

bool isDocument(const std::filesystem::path &path)
{
    const std::string name = path.filename().string();
    for (const char *skip : {".expected.txt", ".source.txt", ".properties.txt", ".htmlparser.txt", ".py", ".sh",
                             ".md", "README", "FIELDS.DAT"})
        if (name.find(skip) != std::string::npos)
            return false;
    return std::filesystem::is_regular_file(path);
}

std::vector<std::string> documents()
{
    std::vector<std::string> out;
    for (const std::string folder : {"/work/shared/corpus", TRV_TEST_DATA_DIR "/import"}) {
        std::error_code error;
        for (const auto &entry : std::filesystem::recursive_directory_iterator(folder, error))
            if (isDocument(entry.path()))
                out.push_back(entry.path().string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

using formatterwords::mapped;
using formatterwords::textWords;

// The importer's words, normalised, field tags dropped; false when the
// document cannot be read.
bool importedWords(const std::string &path, std::vector<std::string> &words, bool &compound)
{
    ImportFile document;
    try {
        if (document.openFile(path.c_str()) != 0)
            return false;
    } catch (const ImportFileException &) {
        return false;
    }
    compound = std::string(document.getTypeName()).find("Excel") != std::string::npos ||
               std::string(document.getTypeName()).find("Compound") != std::string::npos;
    try {
        WordReader reader(&document, nullptr, Alphabet::global());
        reader.rewind();
        while (WordBuffer *buffer = reader.readWords()) {
            for (int32_t i = 0; i < buffer->getCount(); ++i) {
                const InputWord &word = buffer->at(i);
                std::string text(word.text, static_cast<std::size_t>(word.length));
                text = text.substr(0, text.find(kFieldTagByte));
                // Control bytes a page cannot hold: written as the
                // replacement character, which the page's text leaves out.
                text.erase(std::remove_if(text.begin(), text.end(),
                                          [](char c) {
                                              const auto b = static_cast<unsigned char>(c);
                                              return (b < 32 && b != 9 && b != 10 && b != 13) || b == 127;
                                          }),
                           text.end());
                words.push_back(text);
            }
        }
    } catch (const ImportFileException &) {
        return false;
    }
    return true;
}

bool wildcardMatchName(const std::string &path) { return wildcardMatch(path.c_str(), "*.htm*"); }

int xmllintErrors(const std::string &file)
{
    const std::string out = commandOutput("xmllint --html --noout '" + file + "' 2>&1");
    return static_cast<int>(std::count(out.begin(), out.end(), '\n'));
}

class ConvertCorpusTest : public ::testing::Test {
protected:
    void SetUp() override { registerPlainTextViewers(); }
    IoTestDir dir_;
};

TEST_F(ConvertCorpusTest, EveryDocumentConvertsToSoundHtmlWithItsWords)
{
    int status = -1;
    commandOutput("xmllint --version 2>&1", &status);
    if (status != 0)
        GTEST_SKIP() << "xmllint (libxml2-utils) is not installed";
    const std::vector<std::string> docs = documents();
    ASSERT_GT(docs.size(), 40u);
    int converted = 0;
    for (const std::string &doc : docs) {
        SCOPED_TRACE(doc);
        std::vector<std::string> words;
        bool compound = false;
        const bool readable = importedWords(doc, words, compound);
        const auto out = converttest::convert(doc);
        if (!readable) {
            EXPECT_EQ(out.result, -1);
            continue;
        }
        ASSERT_EQ(out.result, 0);
        ++converted;
        const std::string page = dir_.write("page.html", out.html);
        const bool copy = wildcardMatchName(doc);
        if (copy) {
            EXPECT_LE(xmllintErrors(page), xmllintErrors(doc));
            continue;
        }
        EXPECT_EQ(xmllintErrors(page), 0) << commandOutput("xmllint --html --noout '" + page + "' 2>&1");
        // The document's lines lie between the page's <pre> and </pre>.
        const std::size_t start = out.html.find("<pre>\n");
        const std::size_t end = out.html.rfind("</pre>");
        ASSERT_TRUE(start != std::string::npos && end != std::string::npos && start < end);
        const std::vector<std::string> got =
            textWords(converttest::htmlText(out.html.substr(start + 6, end - start - 6)));
        // A word that holds a literal line break or blank (a break inside
        // a paragraph) is two on the page, where the break is one.
        std::vector<std::string> expected;
        for (const std::string &word : words) {
            const std::string m = mapped(word);
            std::size_t from = 0;
            for (std::size_t blank; (blank = m.find(' ', from)) != std::string::npos; from = blank + 1)
                if (blank > from)
                    expected.push_back(m.substr(from, blank - from));
            if (from < m.size())
                expected.push_back(m.substr(from));
        }
        if (compound) {
            // The compound-document importer repeats the last line of a
            // member in its lines (not in its words): the page holds the
            // words in order, with those repeats.
            std::size_t at = 0;
            for (const std::string &word : got)
                if (at < expected.size() && word == expected[at])
                    ++at;
            EXPECT_EQ(at, expected.size());
            continue;
        }
        std::size_t same = 0;
        while (same < got.size() && same < expected.size() && got[same] == expected[same])
            ++same;
        EXPECT_EQ(same, expected.size()) << "page has " << got.size() << " words, the importer "
                                         << expected.size() << "; first difference at " << same << ": "
                                         << (same < got.size() ? got[same] : "(end)") << " against "
                                         << (same < expected.size() ? expected[same] : "(end)");
        EXPECT_EQ(got.size(), expected.size());
    }
    EXPECT_GT(converted, 30);
}

} // namespace
