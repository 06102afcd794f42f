// The debug console driven by a script: every letter of its menu, the word
// and text dumps over corpus documents (compared with the documents'
// independently extracted text), the inspector and back, and the hex dump.
#include "api/debugconsole.h"

#include "fakehost.h"
#include "import/builtin/builtinviewers.h"
#include "io/iotestdir.h"
#include "objects/setup/workfilename.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

// Real documents of the shared corpus that the import tests keep a copy of.
const std::string kCorpus = TRV_TEST_DATA_DIR "/import";

std::string readAll(const std::string &path)
{
    // A file that can't be opened reads as an empty string, so a missing file shows up as a failed
    // comparison in the caller, not as an error here. Binary mode keeps CR LF pairs as they are.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs of ASCII letters and digits of a text, in order.
std::vector<std::string> asciiWords(const std::string &text)
{
    std::vector<std::string> out;
    const std::regex word("[A-Za-z0-9]+");
    // A default-constructed iterator marks the end. Any byte outside the class splits a word, so
    // "don't" gives "don" and "t".
    for (auto i = std::sregex_iterator(text.begin(), text.end(), word); i != std::sregex_iterator(); ++i)
        out.push_back(i->str());
    return out;
}

// Fixture for console scripts. A fatal failure in SetUp keeps the test body from running, so the
// tests can rely on the folders and viewers being there.
class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.ok());
        std::filesystem::create_directories(dir.file("home"));
        std::filesystem::create_directories(dir.file("work"));
        ASSERT_EQ(setFolders(dir.file("home").c_str(), dir.file("work").c_str()), 0);
        registerViewers();
    }
    // The folder settings live outside the fixture, so they are reset here; otherwise the next
    // test would start with paths into this test's directory.
    void TearDown() override { setFolders(nullptr, nullptr); }
    // Runs one console from its first menu to its end and returns all it wrote. The input is not
    // echoed, so expected texts hold prompts and answers but not the typed lines.
    std::string session(const std::string &input)
    {
        std::istringstream in(input);
        std::ostringstream out;
        DebugConsole console(in, out);
        console.run();
        return out.str();
    }
    // What the console prints each time it waits for a choice. Exact comparisons are built by
    // joining this with the answers between two choices.
    const std::string menu = std::string("\n") + DebugConsole::menuText() + "Enter choice: ";
    FakeHost host;
    IoTestDir dir;
};

TEST_F(ConsoleTest, EveryLetterOfTheMenu)
{
    // The first four choices are refused as unsupported, in either case; "q" and the blank line
    // are invalid. That makes six answers and a seventh menu, the one that S replies to.
    const std::string out = session("t\n2\nC\no\nq\n\nS\nH\nI\n.Q\nX\nW\n");
    std::string expected = menu + "Not supported\n" + menu + "Not supported\n" + menu + "Not supported\n" + menu +
                           "Not supported\n" + menu + "Invalid menu option\n" + menu + "Invalid menu option\n" + menu;
    // This has to be an ASSERT: once it holds, the output is at least as long as the expected
    // text, and the substr after it cannot throw.
    ASSERT_EQ(out.substr(0, expected.size()), expected);
    std::string rest = out.substr(expected.size());
    // S and H give the heap summary, I the inspector until its ".Q".
    EXPECT_NE(rest.find("Heap"), std::string::npos) << rest;
    const std::string inspector = "\nIndex Inspector\nEnter a word or dot command.  .? for help --> ";
    // The heap summaries have no fixed text, so the search skips over them to the menu that is
    // directly followed by the inspector's prompt.
    const std::size_t at = rest.find(menu + inspector);
    ASSERT_NE(at, std::string::npos);
    // X leaves: the W after it is never read.
    EXPECT_EQ(rest.substr(at), menu + inspector + menu);
    // The menu's first and last lines are the ones the users know.
    EXPECT_EQ(std::string(DebugConsole::menuText()).rfind("W  Dump words in file\n", 0), 0u);
    EXPECT_NE(std::string(DebugConsole::menuText()).find("\nX  Exit\n"), std::string::npos);
    // The end of the input leaves too.
    EXPECT_EQ(session(""), menu);
}

TEST_F(ConsoleTest, WordDumpOfAPlainTextDocument)
{
    const std::string doc = kCorpus + "/text-cp1252-crlf.txt";
    // The missing name makes the console ask for a file again instead of going back to the menu.
    // The blank line after the second name chooses the screen.
    const std::string out = session("W\n" + dir.file("missing.txt") + "\n" + doc + "\n\nX\n");
    const std::string asked = menu + "Enter name of file to dump\nUnable to read " + dir.file("missing.txt") +
                              "\nEnter name of file to dump\nFile to create: (blank = screen) ";
    ASSERT_EQ(out.substr(0, asked.size()), asked);
    std::istringstream lines(out.substr(asked.size()));
    std::string line;
    std::vector<std::string> dumped;
    // Starting at 0 demands a first number of at least 1. Later numbers have to rise but may leave
    // gaps, since they are compared with the previous one and not with a count.
    int32_t last = 0;
    std::smatch m;
    const std::regex numbered(" *([0-9]+) (.*)");
    const std::regex total("([0-9]+) words\\.  Time = .*");
    // Stays -1 if no total line turns up, so the comparison with the number of dumped words fails
    // even when nothing was dumped.
    int32_t count = -1;
    while (std::getline(lines, line)) {
        // The total has to be tried first: "12 words.  Time = ..." also fits the pattern of a
        // numbered word, with 12 as the number and the remainder as the word.
        if (std::regex_match(line, m, total)) {
            count = std::stoi(m[1]);
            break;
        }
        ASSERT_TRUE(std::regex_match(line, m, numbered)) << line;
        EXPECT_GT(std::stoi(m[1]), last);
        last = std::stoi(m[1]);
        // The match points into line, so the word is copied out before the next getline overwrites
        // it.
        dumped.push_back(m[2]);
    }
    EXPECT_EQ(count, static_cast<int32_t>(dumped.size()));
    // The words of plain ASCII are those of the extracted text, in order.
    const std::vector<std::string> expected = asciiWords(readAll(kCorpus + "/text-cp1252-crlf.source.txt"));
    ASSERT_GE(dumped.size(), 20u);
    std::vector<std::string> asciiDumped;
    // Keeps a word if its single ASCII run is the whole word. "don't" gives two runs and "café"
    // gives "caf", so both are dropped.
    for (const std::string &w : dumped)
        if (asciiWords(w).size() == 1 && asciiWords(w)[0] == w)
            asciiDumped.push_back(w);
    const std::vector<std::string> head(expected.begin(), expected.begin() + 20);
    const std::vector<std::string> got(asciiDumped.begin(), asciiDumped.begin() + 20);
    EXPECT_EQ(got, head);
}

TEST_F(ConsoleTest, WordDumpIntoAFile)
{
    const std::string doc = kCorpus + "/text-cp1252-crlf.txt";
    const std::string target = dir.file("words.txt");
    const std::string out = session("w\n" + doc + "\n" + target + "\nx\n");
    // With a file named, the total line goes into that file and must be absent from the screen.
    EXPECT_EQ(out.find(" words.  Time = "), std::string::npos);
    const std::string written = readAll(target);
    EXPECT_NE(written.find(" words.  Time = "), std::string::npos);
}

TEST_F(ConsoleTest, TextDumpOfACorpusDocumentHoldsItsExtractedText)
{
    const std::string doc = kCorpus + "/word97-long.doc";
    const std::string out = session("F\n" + doc + "\n\nX\n");
    // The extracted text's first hundred words appear in the dump in order.
    const std::vector<std::string> words = asciiWords(readAll(kCorpus + "/word97-long.expected.txt"));
    ASSERT_GE(words.size(), 100u);
    std::size_t at = 0;
    // Each search starts where the last word was found, so the words must come in order, while
    // line breaks or other text between them do not matter.
    for (std::size_t i = 0; i < 100; ++i) {
        at = out.find(words[i], at);
        ASSERT_NE(at, std::string::npos) << words[i];
    }
}

TEST_F(ConsoleTest, APageBreakIsALineOfDashesNamingTheNewPage)
{
    const std::string doc = dir.file("pages.txt");
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // console opens it.
    std::ofstream(doc, std::ios::binary) << "first page\r\n\fsecond page\r\n";
    const std::string out = session("F\n" + doc + "\n\nX\n");
    // The line is 28 dashes, the 8 characters of " Page 2 " and 29 dashes, 65 in all.
    const std::string dashes(28, '-');
    EXPECT_NE(out.find("first page \n\n" + dashes + " Page 2 " + std::string(29, '-') + "\nsecond page \n"),
              std::string::npos)
        << out;
}

TEST_F(ConsoleTest, VerifyAsksForAFolderAndShowsTheVerdict)
{
    const std::string out = session("v\n" + dir.file("nowhere") + "\nx\n");
    EXPECT_NE(out.find("Index directory: Verification failed\n"), std::string::npos);
    ASSERT_FALSE(host.messages().empty());
    EXPECT_EQ(host.last().text(), "$E 0001 Unable to access index in directory " + dir.file("nowhere") + ".");
}

TEST(HexDump, SixteenBytesALineWithTheirPrintableCharacters)
{
    // The literal is split after \x02 because a hex escape takes every hex digit that follows;
    // joined, it would swallow the letters A to F.
    std::string bytes = "Menu file\x01\x02" + std::string("ABCDEFGHIJKLMNOP");
    // Added on its own because building a string from a literal stops at the first NUL. The total
    // is 9 + 2 + 16 + 1 = 28 bytes, one full line and one of 12.
    bytes.push_back('\0');
    std::ostringstream out;
    hexDump(bytes.data(), static_cast<int32_t>(bytes.size()), out);
    // The short second line is padded by three spaces for each of its 4 absent bytes, which keeps
    // both character columns aligned.
    EXPECT_EQ(out.str(), "00000000: 4d 65 6e 75 20 66 69 6c 65 01 02 41 42 43 44 45    Menu file..ABCDE\n"
                         "00000010: 46 47 48 49 4a 4b 4c 4d 4e 4f 50 00                FGHIJKLMNOP.\n");
}

} // namespace
