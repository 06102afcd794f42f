// The developer tool tools/importdump, run as a program: the importer it
// reports and the words it prints for the three kinds of plain document,
// for RTF and for compound documents.
#include "plaintextsetup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>

#include <climits>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

// The tools are built next to the test programs.
std::string toolPath()
{
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return "importdump";
    std::string path(self, static_cast<size_t>(n));
    return path.substr(0, path.rfind('/') + 1) + "importdump";
}

std::string run(const std::string &arguments)
{
    const std::string command = "'" + toolPath() + "' " + arguments + " 2>&1";
    std::string out;
    if (FILE *pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

bool has(const std::string &out, const std::string &text)
{
    return out.find(text) != std::string::npos;
}

// A compound file too damaged to read ends the dump with its error and
// exit status 1, not an abort.
TEST(ImportDumpTest, ADamagedDocumentEndsWithItsError)
{
    const std::string command = "'" + toolPath() + "' '" + testData("cf-pastend.cfb") + "' >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_TRUE(has(run("'" + testData("cf-pastend.cfb") + "'"), "appears to be damaged: SECT past EOF"));
}

TEST(ImportDumpTest, WindowsTextIsReadAsAnsi)
{
    const std::string out = run("'" + testData("text-cp1252-crlf.txt") + "'");
    ASSERT_TRUE(has(out, "importer: Ansi\ntype code: 202\n")) << out;
    EXPECT_TRUE(has(out, "    1 |Joseph and His Dreams |\n"));
    EXPECT_TRUE(has(out, "      1 JOSEPH\n      2 AND\n      3 HIS\n      4 DREAMS\n"));
    // Windows-1252 letters are letters; its quotes and dashes are not.
    EXPECT_TRUE(has(out, " CAF<c9>\n"));
    EXPECT_TRUE(has(out, " Z<dc>RICH\n"));
    EXPECT_TRUE(has(out, " DOUBLE\n"));
    EXPECT_TRUE(has(out, "|<93>Double<94> and <91>single<92> quotes"));
}

TEST(ImportDumpTest, DosTextRegisteredByTypeIsReadAsAscii)
{
    const std::string file = "'" + testData("text-dos-cp437.txt") + "'";
    EXPECT_TRUE(has(run(file), "importer: Ansi\n"));
    const std::string out = run("--type='Ascii=*cp437*' " + file);
    ASSERT_TRUE(has(out, "importer: Ascii\ntype code: 203\n")) << out;
    // 0x82, 0x81, 0xA4 of code page 437 are é, ü, ñ of Windows-1252.
    EXPECT_TRUE(has(out, " CAF<c9>\n"));
    EXPECT_TRUE(has(out, " Z<dc>RICH\n"));
    EXPECT_TRUE(has(out, " SE<d1>OR\n"));
    EXPECT_TRUE(has(out, " VOYAGE\n"));
    // The DOS end-of-file mark is shown as a literal, not taken as the end.
    EXPECT_TRUE(has(out, "|<04><1a>|\n"));
}

TEST(ImportDumpTest, BinaryFilesFollowTheBinaryFilesSetting)
{
    const std::string file = "'" + testData("sample.mo") + "'";
    const std::string filtered = run("--binary-files=1 " + file);
    ASSERT_TRUE(has(filtered, "importer: Binary (Filtered)\ntype code: 207\n")) << filtered;
    EXPECT_TRUE(has(filtered, "      1 OPENING\n      2 THE\n      3 DOCUMENT\n"));
    EXPECT_TRUE(has(filtered, "     25 DURCHSUCHT\nword count: 25\n"));

    const std::string neither = run("--binary-files=2 " + file);
    ASSERT_TRUE(has(neither, "importer: Ansi\ntype code: 202\n")) << neither;
    EXPECT_TRUE(has(neither, "      6 OPENING\n"));
    EXPECT_TRUE(has(neither, "word count: 30\n"));

    const std::string skipped = run("--binary-files=3 " + file);
    ASSERT_TRUE(has(skipped, "importer: Binary (skipped)\ntype code: 204\n")) << skipped;
    EXPECT_TRUE(has(skipped, "word count: 30\n"));
}

// RTF is chosen by its signature whatever the file's name, and the fields a
// document opens itself show without a field table.
TEST(ImportDumpTest, RtfIsReadByTheRtfReaderWithItsOwnFields)
{
    const std::string named = run("'" + testData("abiword-rtf-named.doc") + "'");
    ASSERT_TRUE(has(named, "importer: Microsoft RTF\ntype code: 212\n")) << named;
    EXPECT_TRUE(has(named, " PHILEMON\n"));
    IoTestDir dir;
    const std::string path = dir.write("fields.rtf", "{\\rtf1\\ansi \\par\\li1152\\fi0\\b Author:  \\plain "
                                                     "{\\TextrovaField Author}Ann\\par {\\TextrovaField }body\\par}");
    const std::string out = run("'" + path + "'");
    EXPECT_TRUE(has(out, "      1 AUTHOR\n      2 ANN<04>1\n      3 BODY\n")) << out;
}

TEST(ImportDumpTest, FieldsHyphensAndErrors)
{
    IoTestDir dir;
    const std::string path = dir.write("mail.txt", "Subject: the data-\nbase\n");
    const std::string out = run("--hyphens=4 --fields='" + testData("FIELDS.DAT") + "' '" + path + "'");
    EXPECT_TRUE(has(out, "      1 SUBJECT<04>1\n")) << out;
    EXPECT_TRUE(has(out, "      3 DATABASE\n"));
    EXPECT_TRUE(has(out, "      4 DATA-BASE\n"));
    EXPECT_TRUE(has(out, "stored fields:\n  Subject = Subject: the data-\n"));
    EXPECT_TRUE(has(run("'" + dir.file("missing.txt") + "'"), "importdump: "));
    EXPECT_TRUE(has(run("--no-such-option x"), "usage: importdump"));
}

TEST(ImportDumpTest, CompoundDocumentsAreTypedByTheirReadersAndListTheirProperties)
{
    const struct {
        const char *file;
        const char *type;
    } cases[] = {
        {"word97-properties.doc", "importer: Microsoft Word 97\ntype code: 228\n"},
        {"lo-slides.ppt", "importer: Microsoft PowerPoint\ntype code: 230\n"},
        {"gnumeric-dual.xls", "importer: Microsoft Excel\ntype code: 225\n"},
    };
    for (const auto &c : cases) {
        const std::string out = run("'" + testData(c.file) + "'");
        EXPECT_TRUE(has(out, c.type)) << out;
        EXPECT_TRUE(has(out, "|<07>Document Properties<0f>|\n")) << out;
    }
    const std::string doc = run("'" + testData("word97-properties.doc") + "'");
    EXPECT_TRUE(has(doc, "|<07>Title:  <0f>Wisdom and Length of Days|\n")) << doc;
    EXPECT_TRUE(has(doc, " WISDOM<04>1\n")) << doc;
}

} // namespace
