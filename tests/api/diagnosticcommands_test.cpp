// The named diagnostic commands: each file command writes its file in the
// work folder and gives its path; "dirs", "meminfo" and the lists show
// their texts; anything else is no command.
#include "api/diagnosticcommands.h"

#include "fakehost.h"
#include "import/builtin/builtinviewers.h"
#include "io/iotestdir.h"
#include "objects/setup/workfilename.h"
#include "objects/strings/xstring.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::string readAll(const std::string &path)
{
    // A file that was not written reads as an empty string, so the search for its expected text
    // fails.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Gives each test its own home and work folder. The host records the messages, which lets a test
// tell a command that shows text from one that writes a file.
class DiagnosticTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.ok());
        std::filesystem::create_directories(dir.file("home"));
        std::filesystem::create_directories(dir.file("work"));
        ASSERT_EQ(setFolders(dir.file("home").c_str(), dir.file("work").c_str()), 0);
        registerViewers();
    }
    // Clears the process-wide folders so that no later test writes into this test's directory.
    void TearDown() override { setFolders(nullptr, nullptr); }
    FakeHost host;
    IoTestDir dir;
};

TEST_F(DiagnosticTest, FileCommandsWriteIntoTheWorkFolder)
{
    struct Case {
        const char *text;
        const char *file;
        const char *holds;
    };
    // A folder in front of the "!" is ignored and the name's case does not matter, while the file
    // name is fixed for each command. "eap" leaves out the first letter so that its case does not
    // count.
    const Case cases[] = {
        {"!mem", "MEMDUMP.TMP", "Live blocks: "},
        {"/any/folder/!HEAP", "HEAPDUMP.TMP", "eap"},
        {"!Viewers", "VIEWERS.TMP", "Ascii"},
        {"x/!alpha", "ALPHA.TMP", "Textrova Alphabet File"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        XString path;
        EXPECT_EQ(runDiagnosticCommand(c.text, path), DiagnosticResult::kFile);
        EXPECT_EQ(std::string(path.c_str()), dir.file("work") + "/" + c.file);
        EXPECT_NE(readAll(path.c_str()).find(c.holds), std::string::npos) << readAll(path.c_str()).substr(0, 300);
    }
    // File commands report through the result and the path alone; none of the four sends the host
    // a message.
    EXPECT_TRUE(host.messages().empty());
}

TEST_F(DiagnosticTest, DirsShowsTheTwoFolders)
{
    // Starts out filled to show that a command without a file empties the path rather than leaving
    // it untouched.
    XString path("left over");
    EXPECT_EQ(runDiagnosticCommand("!dirs", path), DiagnosticResult::kShown);
    EXPECT_TRUE(path.isEmpty());
    ASSERT_EQ(host.messages().size(), 1u);
    EXPECT_EQ(host.last().text(), "$I Home: " + dir.file("home") + "\nWork: " + dir.file("work"));
}

TEST_F(DiagnosticTest, ListsAndTheMemoryReportAreShown)
{
    XString path;
    // All three names show a list of the commands, recognised here by its "!viewers" entry.
    for (const char *text : {"!list", "!HELP", "!debug"}) {
        EXPECT_EQ(runDiagnosticCommand(text, path), DiagnosticResult::kShown) << text;
        EXPECT_NE(host.last().text().find("!viewers"), std::string::npos);
    }
    EXPECT_EQ(runDiagnosticCommand("!meminfo", path), DiagnosticResult::kShown);
    EXPECT_EQ(host.last().text().rfind("$I ", 0), 0u);
}

TEST_F(DiagnosticTest, OtherTextsAreNoCommands)
{
    XString path;
    // These lack the "!", carry extra letters, have the "!" in a folder instead of the last part,
    // or have nothing after it.
    for (const char *text : {"mem", "!memx", "!mem/x.txt", "", "/docs/!", "!"}) {
        EXPECT_FALSE(isDiagnosticCommand(text)) << text;
        EXPECT_EQ(runDiagnosticCommand(text, path), DiagnosticResult::kNone) << text;
    }
    EXPECT_FALSE(isDiagnosticCommand(nullptr));
    EXPECT_TRUE(host.messages().empty());
    EXPECT_TRUE(isDiagnosticCommand("/a/b/!Alpha"));
}

TEST_F(DiagnosticTest, WithoutAWorkFolderNoFileIsWritten)
{
    // An empty work folder leaves the command known but unable to write, hence kFailed and not
    // kNone.
    setFolders(dir.file("home").c_str(), "");
    XString path;
    EXPECT_EQ(runDiagnosticCommand("!mem", path), DiagnosticResult::kFailed);
    EXPECT_TRUE(path.isEmpty());
}

} // namespace
