// The script runner end to end: a script over an index of the licence
// texts that uses every command, its output held line by line against the
// texts of the runner (clock masked), and the runner's edge cases.
#include "scriptrunnertest.h"

#include "api/script/indexjobeditor.h"
#include "api/script/scriptparams.h"
#include "api/useroptions.h"
#include "commandoutput.h"
#include "import/textformatdef.h"
#include "search/searchjob.h"

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Copies a folder of documents into a scratch directory, asks a separate Python model where one
// word stands in them, then runs one long script and compares what it leaves behind. ScriptRun
// starts the engine and fixes the paths. The test then checks the output lines, the log, the files
// written to the work folder and the index folder, and last the process-wide settings. The
// script's commands share state: later lines read the index, results and listings that earlier
// ones made, so their order matters. The model's word positions are the numbers expected in the
// listings and tests.
const std::string kSource = TRV_SOURCE_DIR;

// Where the oracle of the search tests finds a word in a folder:
// "name:position,position;..." in path order.
std::string oraclePositions(const std::string &folder, const std::string &word)
{
    // The folder and the word go unescaped into Python single quotes inside a shell argument in
    // double quotes, so neither may hold a quote. The word becomes a bytes literal and must be
    // ASCII. Documents without the word are left out of the answer, and end='' drops the final
    // newline so that the result compares directly with a literal.
    return commandOutput("python3 -c \"import sys; sys.path.insert(0, '" + kSource +
                         "/tests/search'); import oracle; "
                         "docs = oracle.read_folder('" + folder + "', oracle.engine_tables('space')); "
                         "print(';'.join(d.path.split('/')[-1] + ':' + ','.join(map(str, d.positions[b'" + word +
                         "'])) for d in docs if b'" + word + "' in d.positions), end='')\"");
}

// Adds a private copy of the sample documents to the engine that the base fixture starts, so that
// a script can index and remove documents without touching the source tree.
class ScriptRun : public ScriptRunnerTest {
protected:
    void SetUp() override
    {
        // Has to come first: it checks the scratch directory and creates the work folder that the
        // engine gets as its private directory.
        ScriptRunnerTest::SetUp();
        docs = dir.file("docs");
        // Just a path at this point; the folder is left for the script's CREATE and ADD to fill.
        ix = dir.file("ix");
        work = dir.file("work");
        // The target does not exist yet, so the recursive copy creates it and puts the files
        // directly under docs, which is where the expected paths look for them.
        fs::copy(kSource + "/sample", docs, fs::copy_options::recursive);
    }
    std::string docs, ix, work;
};

// The oracle is asked first, and with ASSERT, because every later number rests on it: its four
// documents hold 1 + 1 + 1 + 2 = 5 positions, which is the "5 hits in 4 files" that both kinds of
// search must show.
TEST_F(ScriptRun, EveryCommandOverTheLicenceTexts)
{
    // "redistribution" as the search tests' oracle sees it: 4 documents,
    // 5 hits, BSD's at word 13.
    ASSERT_EQ(oraclePositions(docs, "redistribution"),
              "Apache-2.0:694;BSD:13;GPL-2:1831;LGPL-2.1:3391,4121");
    // The list for REMOVELISTED: one full path on a line, spelled as the index knows it.
    dir.write("remove.lst", docs + "/CC0-1.0\n");
    // Stemming is turned off before the searches so that they count the plain word, as the oracle
    // does. SEARCH comes before the TEST RESULTS and REPORT lines that read its files, and LIST
    // FILES runs before and after the removal to give two states to compare. SET TIME ON comes
    // late, so the earlier commands show no time stamps. The SEARCH after QUIT must leave no trace
    // in the output.
    const std::string script = "TEXTROVA SCRIPT\n"
                               "* the licence texts\n"
                               "SET INDEXNAME Licences\n"
                               "SET INDEXPATH = " + ix + "\n"
                               "SET DOCPATH " + docs + "\n"
                               "SET FILTER *\n"
                               "SET EXCLUDE *.bak \"a b\"\n"
                               "CREATE\n"
                               "ADD\n"
                               "OPTION SearchOptions.AutoStemming = No\n"
                               "SET INDEXES Licences\n"
                               "SET RESULTS results.srs\n"
                               "SET REQUEST \"redistribution\"\n"
                               "SET SORT NAME\n"
                               "SEARCH HITS > listing.txt\n"
                               "TEST RESULTS listing.txt BSD 13\n"
                               "TEST RESULTS listing.txt BSD 12\n"
                               "TEST RESULTS listing.txt ~CC0-1.0\n"
                               "UNINDEXEDSEARCH COUNT >> unindexed.txt\n"
                               "LIST FILES > files.txt\n"
                               "LIST INFO > info.txt\n"
                               "LIST WORDS DETAIL MATCH redistribution > words.txt\n"
                               "LIST TEXT " + docs + "/BSD > bsd.txt\n"
                               "LIST MEM > mem.txt\n"
                               "LIST NOTHING\n"
                               "VERIFY\n"
                               "TEST VERIFY " + ix + "\n"
                               "TEST VERIFY " + dir.file("nowhere") + "\n"
                               "TEST NOTHING\n"
                               "REPORT results.srs report.srp\n"
                               "REPORT results.srs report30.srp 30\n"
                               "REPORT results.srs report5.srp 5\n"
                               "REPORT missing.srs report.srp 10\n"
                               "TEST REPORT report.srp BSD \"*Redistribution and use\"\n"
                               "TEST REPORT report.srp ~CC0-1.0 Redistribution\n"
                               "TEST REPORT report.srp BSD \"no such text\"\n"
                               "REMOVELISTED " + dir.file("remove.lst") + "\n"
                               "SET TIME ON\n"
                               "COMPRESS\n"
                               "REMOVEDELETED\n"
                               "VERIFY\n"
                               "LIST FILES > after.txt\n"
                               "SYSTEM echo done > " + dir.file("echo.txt") + "\n"
                               "WINDOW MAX\n"
                               "NONSENSE words\n"
                               "SET ARCHIVE on\n"
                               "QUIT\n"
                               "SEARCH\n";
    // The -1 is the result of execute() itself; the fixture's helper gives -2 when the script
    // cannot be opened, so the two cases cannot be confused.
    EXPECT_EQ(run(script), -1);
    // Nineteen spaces, the width of "Creating index:    ", so that the index path stands under the
    // index name. The heading of REMOVEDELETED is 27 columns wide, which is why its path line
    // below is spelled out instead.
    const std::string pad = "                   ";
    // Each command is echoed behind ">> " with one space added at its end, and its own output
    // follows. A failing command shows its message and the script goes on with the next line. "T"
    // stands for a masked clock time and "D" for the masked date.
    const std::vector<std::string> expected = {
        "-----------------------------------------------------------",
        "Executing script file " + dir.file("test.scr") + "  ",
        "-----------------------------------------------------------",
        std::string("D T"),
        ">> * the licence texts ",
        ">> SET INDEXNAME Licences ",
        ">> SET INDEXPATH = " + ix + " ",
        ">> SET DOCPATH " + docs + " ",
        ">> SET FILTER * ",
        ">> SET EXCLUDE *.bak \"a b\" ",
        ">> CREATE ",
        "Creating index:    Licences",
        pad + ix,
        ">> ADD ",
        "Adding documents to index",
        "  Index:           Licences",
        pad + ix,
        ">> OPTION SearchOptions.AutoStemming = No ",
        ">> SET INDEXES Licences ",
        ">> SET RESULTS results.srs ",
        ">> SET REQUEST \"redistribution\" ",
        ">> SET SORT NAME ",
        ">> SEARCH HITS > listing.txt ",
        "Searching for: redistribution",
        "Retrieved: 5 hits in 4 files",
        ">> TEST RESULTS listing.txt BSD 13 ",
        "]]]  Test PASSED: TEST RESULTS listing.txt BSD 13 ",
        ">> TEST RESULTS listing.txt BSD 12 ",
        "]]]  Test >>> FAILED <<<: TEST RESULTS listing.txt BSD 12 ",
        "]]]       Hits mismatch: 13 != 12 in      {13 }",
        ">> TEST RESULTS listing.txt ~CC0-1.0 ",
        "]]]  Test PASSED: TEST RESULTS listing.txt ~CC0-1.0 ",
        ">> UNINDEXEDSEARCH COUNT >> unindexed.txt ",
        "Searching for: redistribution",
        "Retrieved: 5 hits in 4 files",
        ">> LIST FILES > files.txt ",
        ">> LIST INFO > info.txt ",
        ">> LIST WORDS DETAIL MATCH redistribution > words.txt ",
        ">> LIST TEXT " + docs + "/BSD > bsd.txt ",
        ">> LIST MEM > mem.txt ",
        ">> LIST NOTHING ",
        "Unknown LIST command",
        "*** Error executing command ***",
        ">> VERIFY ",
        "Verifying index:   Licences",
        pad + ix,
        "Index is OK!",
        "]]]  Test PASSED: VERIFY ",
        ">> TEST VERIFY " + ix + " ",
        "Index is OK!",
        "]]]  Test PASSED: TEST VERIFY " + ix + " ",
        ">> TEST VERIFY " + dir.file("nowhere") + " ",
        "Unable to access index in directory " + dir.file("nowhere") + ".",
        "]]]  Test >>> FAILED <<<: TEST VERIFY " + dir.file("nowhere") + " ",
        ">> TEST NOTHING ",
        "]]]  Test >>> FAILED <<<: TEST NOTHING ",
        "*** Unknown test type ***",
        ">> REPORT results.srs report.srp ",
        ">> REPORT results.srs report30.srp 30 ",
        ">> REPORT results.srs report5.srp 5 ",
        ">> REPORT missing.srs report.srp 10 ",
        "Unable to access input file \"missing.srs\".",
        "*** Error executing command ***",
        ">> TEST REPORT report.srp BSD \"*Redistribution and use\" ",
        "]]]  Test PASSED: TEST REPORT report.srp BSD \"*Redistribution and use\" ",
        ">> TEST REPORT report.srp ~CC0-1.0 Redistribution ",
        "]]]  Test PASSED: TEST REPORT report.srp ~CC0-1.0 Redistribution ",
        ">> TEST REPORT report.srp BSD \"no such text\" ",
        "]]]  Test >>> FAILED <<<: TEST REPORT report.srp BSD \"no such text\" ",
        "]]]       Text not found in report for BSD: \"no such text\"",
        ">> REMOVELISTED " + dir.file("remove.lst") + " ",
        "Remove listed:     Licences",
        pad + ix,
        "  Files to remove: " + dir.file("remove.lst"),
        ">> SET TIME ON ",
        ">> COMPRESS ",
        "Compressing index: Licences",
        pad + ix,
        "  ::::  T:  Begin compressing index",
        "  ::::  T:  Done compressing index",
        ">> REMOVEDELETED ",
        "Removing deleted files in: Licences",
        "                           " + ix,
        "  ::::  T:  Begin removing deleted files",
        "  ::::  T:  Done removing deleted files",
        ">> VERIFY ",
        "Verifying index:   Licences",
        pad + ix,
        "  ::::  T:  Begin verifying index",
        "Index is OK!",
        "]]]  Test PASSED: VERIFY ",
        "  ::::  T:  Done verifying index",
        ">> LIST FILES > after.txt ",
        ">> SYSTEM echo done > " + dir.file("echo.txt") + " ",
        "Executing command: \"echo done > " + dir.file("echo.txt") + "\"",
        ">> WINDOW MAX ",
        ">> NONSENSE words ",
        ">> SET ARCHIVE on ",
        "*** Unrecognized option: \"SET ARCHIVE on \"",
        ">> QUIT ",
        "Execution ended at: T",
    };
    // A copy, because one entry is still to be edited: shown() masks clock times but not dates.
    // Index 3 is the date line, after the rule, the heading and the second rule; its leading
    // digits and slashes become "D ", which gives "D T".
    std::vector<std::string> got = shown();
    // The heading's date.
    if (got.size() > 3)
        got[3] = std::regex_replace(got[3], std::regex("^[0-9]+/[0-9]+/[0-9]+ "), "D ");
    // Not an ASSERT, so that with a wrong count the loop below still runs and shows the first line
    // that differs.
    EXPECT_EQ(got.size(), expected.size());
    // Stops at the shorter of the two lists, as their sizes may differ when the check above has
    // failed.
    for (size_t i = 0; i < got.size() && i < expected.size(); ++i)
        EXPECT_EQ(got[i], expected[i]) << "line " << i;

    // The log holds the same lines, each ended by CR LF, and the searches
    // wrote their listings where the lines sent them.
    std::string log;
    // Built from the raw calls, not from shown(), because the log holds the real times. A call
    // that shows several lines, like the heading, already has its inner line breaks and gets one
    // more CR LF at its end.
    for (const std::string &line : lines)
        log += line + "\r\n";
    EXPECT_EQ(readFile(dir.file("test.log")), log);
    // The script names this file without a folder, and it is found in the work folder, the
    // engine's private directory.
    const std::string listing = readFile(work + "/listing.txt");
    EXPECT_NE(listing.find(docs + "/BSD"), std::string::npos) << listing;
    // HITS puts the positions on a line of their own under the document's path. The space before
    // the closing brace belongs to the format, and the hits mismatch message above shows the same
    // form.
    EXPECT_NE(listing.find(docs + "/BSD\n     {13 }\n"), std::string::npos) << listing;
    const std::string unindexed = readFile(work + "/unindexed.txt");
    EXPECT_NE(unindexed.find(docs + "/LGPL-2.1"), std::string::npos) << unindexed;
    // COUNT gives the number of hits instead of their positions: LGPL-2.1 has two, at 3391 and
    // 4121.
    EXPECT_NE(unindexed.find("    2 "), std::string::npos) << unindexed;
    EXPECT_TRUE(fs::exists(work + "/results.srs"));
    // The inspector's listings: every document, the summary, the word with
    // the documents and positions the oracle gives it; after REMOVELISTED
    // and COMPRESS the listed document is gone.
    std::string names;
    // The eight documents in path order, the order in which LIST FILES must show them, with a
    // plain LF after each.
    for (const char *name : {"Apache-2.0", "Artistic", "BSD", "CC0-1.0", "GFDL-1.3", "GPL-2", "LGPL-2.1", "MPL-2.0"})
        names += docs + "/" + name + "\n";
    EXPECT_EQ(readFile(work + "/files.txt"), names);
    std::string after = names;
    // The length is that of the folder plus nine characters: the slash, the seven of "CC0-1.0" and
    // the newline. The whole line goes and its neighbours stay joined correctly.
    after.erase(after.find(docs + "/CC0-1.0\n"), docs.size() + 9);
    EXPECT_EQ(readFile(work + "/after.txt"), after);
    const std::string info = readFile(work + "/info.txt");
    EXPECT_NE(info.find(" Directory:  " + ix), std::string::npos) << info;
    // Still eight, because LIST INFO runs before REMOVELISTED.
    EXPECT_NE(info.find("Documents:               8"), std::string::npos) << info;
    const std::string words = readFile(work + "/words.txt");
    // The 3 is the document's number in the index: BSD is third in path order, after Apache-2.0
    // and Artistic. Its count and position are the oracle's.
    EXPECT_NE(words.find("  3 = " + docs + "/BSD: \n      CiteTable count=1 {13 }\n"), std::string::npos) << words;
    EXPECT_NE(words.find(docs + "/LGPL-2.1: \n      CiteTable count=2 {3391 4121 }\n"), std::string::npos) << words;
    // A report without its fourth word has 30 words around each hit.
    const std::string report = readFile(work + "/report.srp");
    // readFile gives an empty string for a file that does not exist, so without this check two
    // missing reports would count as equal below.
    EXPECT_FALSE(report.empty());
    // The equality also shows that the REPORT from missing.srs, which names report.srp as its
    // target with 10 words, failed without changing the report already there.
    EXPECT_EQ(report, readFile(work + "/report30.srp"));
    // Proves that the fourth word has an effect; otherwise the equality above could hold for any
    // number.
    EXPECT_NE(report, readFile(work + "/report5.srp"));
    // The document's text, line by line.
    const std::string bsd = readFile(work + "/bsd.txt");
    EXPECT_EQ(bsd.substr(0, 10), "Copyright ");
    // Lines in the listing end with LF alone, unlike those of the log and of the index's own
    // lists.
    EXPECT_EQ(bsd.find('\r'), std::string::npos);
    EXPECT_NE(readFile(work + "/mem.txt").find("Used entries"), std::string::npos);
    EXPECT_EQ(readFile(dir.file("echo.txt")), "done \n");
    // ADD left the index's list and filters in its folder.
    EXPECT_EQ(readFile(ix + "/INDEX_L.IX"), docs + "\r\n");
    // The "I" line carries the value of SET FILTER and the "E" line that of SET EXCLUDE. The
    // quotes are kept, so "a b" stays one pattern with a space in it.
    EXPECT_EQ(readFile(ix + "/INDEX_S.IX"), "I *\r\nE *.bak \"a b\"\r\n");
    // No folder list of the unindexed search is left behind.
    for (const auto &entry : fs::directory_iterator(work))
        EXPECT_EQ(entry.path().filename().string().find("SRCHDIRS"), std::string::npos) << entry.path();
    // The run leaves the margin wide and LOG naming its log.
    EXPECT_GE(TextFormatDef::rightMarginSetting(), ScriptRunner::kRightMarginColumns);
    // An environment variable of the whole process, which therefore also outlives the runner.
    EXPECT_STREQ(std::getenv("LOG"), dir.file("test.log").c_str());
}

}  // namespace
