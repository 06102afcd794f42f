// The script runner's edge cases, each a small script: the end of a run,
// lines that are passed over or fail, the sort settings, where LIST output
// goes, environment references set by SYSTEM, cancelled jobs, scripts that
// cannot run, the output of numbered texts, and scripts stored as RTF and
// as Word documents.
#include "scriptrunnertest.h"

#include "api/script/indexjobeditor.h"
#include "api/script/scriptparams.h"
#include "api/script/scriptservices.h"
#include "import/rtfmaker.h"
#include "objects/messages/messagehandler.h"
#include "search/searchjob.h"

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The root of the source tree, passed in by the build; the sample documents for the index jobs are
// copied from below it.
const std::string kSource = TRV_SOURCE_DIR;

using Lines = std::vector<std::string>;

// The lines after the heading's four and before "Execution ended at".
Lines body(const Lines &shown)
{
    Lines out;
    // Output of four lines or fewer gives an empty body, as the loop then never starts.
    for (size_t i = 4; i < shown.size(); ++i) {
        // rfind with position 0 matches only at the start of the line, so an echoed line that
        // merely contains these words does not end the body.
        if (shown[i].rfind("Execution ended at: ", 0) == 0)
            break;
        out.push_back(shown[i]);
    }
    return out;
}

// A run gives 0 when no line failed and -1 when one did, but a failure does not stop it: "* still
// here" is echoed after four failing lines. Lines whose first word has code 0 are echoed and
// passed over without an error, whereas SCRIPT, a keyword that is no command, fails. After QUIT
// nothing more is read, so SET ARCHIVE is not echoed.
TEST_F(ScriptRunnerTest, HowARunEnds)
{
    const struct {
        const char *name;
        std::string script;
        int result;
        Lines body;
    } cases[] = {
        {"only QUIT", "TEXTROVA SCRIPT\nQUIT\nSET ARCHIVE\n", 0, {">> QUIT "}},
        {"the end of the script", "TEXTROVA SCRIPT\n* one\n", 0, {">> * one "}},
        {"words that are no command are passed over",
         "TEXTROVA SCRIPT\n*remark\nnothing here\nNONE at all\n= =\n", 0,
         {">> *remark ", ">> nothing here ", ">> NONE at all ", ">> = = "}},
        {"a failing setting and a failing command go on",
         "TEXTROVA SCRIPT\nSET CASE on\nSET\nLIST\nSCRIPT\n* still here\n", -1,
         {">> SET CASE on ", "*** Unrecognized option: \"SET CASE on \"", ">> SET ", "*** Unrecognized option: \"SET \"",
          ">> LIST ", "Unknown LIST command", "*** Error executing command ***", ">> SCRIPT ",
          "*** Error executing command ***", ">> * still here "}},
        {"a missing index", "TEXTROVA SCRIPT\nADD\nSET INDEXNAME nowhere\nCOMPRESS\n", -1,
         {">> ADD ", "No index selected.", "*** Error executing command ***", ">> SET INDEXNAME nowhere ",
          ">> COMPRESS ", "Index \"nowhere\" not found.", "*** Error executing command ***"}},
        {"a failing system command", "TEXTROVA SCRIPT\nSYSTEM start something\n", -1,
         {">> SYSTEM start something ", "Executing command: \"start something\"", "Execution error: Unknown command (0)"}},
        {"a line joined by a backslash", "TEXTROVA SCRIPT\n* one \\\n two\n", 0, {">> * one  two "}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(c.script), c.result);
        EXPECT_EQ(body(shown()), c.body);
        // back() on an empty vector is undefined, so the test stops here if the run wrote nothing.
        ASSERT_FALSE(shown().empty());
        EXPECT_EQ(shown().back(), "Execution ended at: T");
    }
}

// The table shows how the flags add up: 2 for ascending, 4 for name, 8 for date, 0x10 for hits.
// NAME alone is ascending (4 + 2 = 6), and DESCENDING takes the 2 away. DATE wins over HITS and
// over NAME, so "DATE NAME ascending" is 8 + 2 = 10. A bare SET SORT clears the flags to 0.
TEST_F(ScriptRunnerTest, SortSettings)
{
    const struct {
        const char *line;
        int16_t flags;
    } cases[] = {
        {"SET SORT ASCENDING", 2}, {"SET SORT NAME", 6},       {"SET SORT NAME DESCENDING", 4},
        {"SET SORT HITS DATE", 8}, {"SET SORT", 0},            {"SET SORT HITS", 0x10},
        {"SET SORT DATE NAME ascending", 10},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        int16_t flags = -1;
        before = nullptr;
        ScriptRunner runner;
        // Set before open, because opening a script already writes lines.
        runner.setOutput(collect, this);
        ASSERT_EQ(runner.open(dir.write("sort.scr", std::string("TEXTROVA SCRIPT\n") + c.line + "\n").c_str()), 0);
        // The value a freshly opened runner starts with, sort by hits. Opening reads no setting
        // beyond the first line; the flags change in execute.
        EXPECT_EQ(runner.searchJob().sortFlags, 0x10);
        EXPECT_EQ(runner.execute(), 0);
        flags = runner.searchJob().sortFlags;
        EXPECT_EQ(flags, c.flags);
    }
}

// Settings reach the parameters with or without an equals sign and in either letter case. Each
// word after DOCPATH, INCLUDE or EXCLUDE becomes an entry of its own, and a quoted word stays one
// entry, so "/my docs" and /other make two paths.
TEST_F(ScriptRunnerTest, SettingsFillTheParams)
{
    ScriptRunner runner;
    runner.setOutput(collect, this);
    const std::string script = "TEXTROVA SCRIPT\n"
                               "set indexname = \"My index\"\n"
                               "SET DOCPATH \"/my docs\" /other\n"
                               "SET INCLUDE *.txt *.doc\n"
                               "SET EXCLUDE ~*\n"
                               "SET DETAIL YES\nSET APPEND on\nSET HEADER off\nSET TIME no\n"
                               "SET REQUEST = \"a b\" AND \"c\"\n"
                               "SET LISTING out.lst\n";
    ASSERT_EQ(runner.open(dir.write("set.scr", script).c_str()), 0);
    EXPECT_EQ(runner.execute(), 0);
    ScriptParams &params = runner.params();
    EXPECT_STREQ(params.indexName.c_str(), "My index");
    EXPECT_EQ(params.docPaths.count(), 2);
    EXPECT_STREQ(params.docPaths.getString(0), "/my docs");
    EXPECT_STREQ(params.includeFilters.getString(1), "*.doc");
    EXPECT_STREQ(params.excludeFilters.getString(0), "~*");
    EXPECT_EQ(params.listFlags(), 0x820u);
    EXPECT_EQ(params.timeStamps, 0);
    // The rest of the line keeps its inner quotes; the outer ones go.
    EXPECT_STREQ(runner.searchJob().requestText.c_str(), "a b\" AND \"c");
    // A listing name without a folder is placed in the work folder.
    EXPECT_EQ(std::string(runner.searchJob().output.listingName), dir.file("work") + "/out.lst");
}

TEST_F(ScriptRunnerTest, SetLibLoadsOrCreatesTheIndexLibrary)
{
    const std::string library = dir.file("mine.ilb");
    const std::string ix = dir.file("ix");
    const std::string docs = dir.file("docs");
    fs::create_directories(docs);
    dir.write("docs/a.txt", "alpha beta\n");
    // A new library, the index created into it, then the library loaded
    // again by a second run names the index.
    EXPECT_EQ(run("TEXTROVA SCRIPT\nSET LIB " + library + "\nSET INDEXNAME Mine\nSET INDEXPATH " + ix +
                  "\nSET DOCPATH " + docs + "\nCREATE\nADD\n"),
              0);
    EXPECT_TRUE(fs::exists(library));
    // Empties the process-wide library, so the second run can know "Mine" only from the file that
    // the first run wrote.
    indexLibrary().clear();
    // No INDEXPATH is set this time. The index folder has to come out of the loaded library, and
    // the output is checked for it below.
    EXPECT_EQ(run("TEXTROVA SCRIPT\nSET LIB " + library + "\nSET INDEXNAME Mine\nSET INDEXES Mine\n"
                  "SET REQUEST beta\nSEARCH\nVERIFY\n"),
              0);
    EXPECT_TRUE(shows("Retrieved: 1 hits in 1 files"));
    EXPECT_TRUE(shows("                   " + ix));
    EXPECT_STREQ(indexLibrary().fileName(), library.c_str());
    // A library that can be neither read nor made fails the line.
    EXPECT_EQ(run("TEXTROVA SCRIPT\nSET LIB " + dir.file("no/such/folder/x.ilb") + "\n"), -1);
    EXPECT_TRUE(shows("*** Unrecognized option: \"SET LIB " + dir.file("no/such/folder/x.ilb") + " \""));
}

// LIST TEXT shows where LIST output goes: the log, a file replaced, a file
// appended to, and the log again when it is named.
TEST_F(ScriptRunnerTest, WhereListOutputGoes)
{
    const std::string doc = dir.write("doc.txt", "First line.\n\nSecond paragraph.\n");
    const std::string out = dir.file("out.txt");
    // Old content that the first ">" has to remove.
    dir.write("out.txt", "old\n");
    // The log takes the script's path with the extension replaced, so list.scr writes list.log
    // beside itself.
    const std::string log = dir.file("list.log");
    const std::string script = "TEXTROVA SCRIPT\n"
                               "LIST TEXT " + doc + "\n"
                               "LIST TEXT " + doc + " > " + out + "\n"
                               "LIST TEXT " + doc + " >> " + out + "\n"
                               "LIST TEXT " + doc + " > " + log + "\n"
                               "LIST TEXT " + dir.file("missing.txt") + " > " + out + "\n";
    // The result is -1 because of the last line alone, whose document does not exist; the lines
    // before it still do their work.
    EXPECT_EQ(run(script, "list.scr"), -1);
    const std::string text = "First line.\n\nSecond paragraph.\n";
    // The document's lines went twice into the log, between its lines.
    const std::string logText = readFile(log);
    size_t first = logText.find(text);
    ASSERT_NE(first, std::string::npos) << logText;
    // The second copy comes from the line that names the log as its target. Opening the log anew
    // for that line would have wiped the first copy and the echoes before it.
    EXPECT_NE(logText.find(text, first + 1), std::string::npos) << logText;
    EXPECT_LT(logText.find(">> LIST TEXT " + doc + " "), first);
    // A missing document leaves the target it replaced empty.
    EXPECT_EQ(readFile(out), "");
    EXPECT_TRUE(shows("*** Error executing command ***"));

    // Without the missing document: replaced, then appended to.
    const std::string script2 = "TEXTROVA SCRIPT\n"
                                "LIST TEXT " + doc + " > " + out + "\n"
                                "LIST TEXT " + doc + " >> " + out + "\n";
    EXPECT_EQ(run(script2, "list.scr"), 0);
    // One copy from ">" and one from ">>"; a second line that replaced the file would leave a
    // single copy.
    EXPECT_EQ(readFile(out), text + text);
}

// LIST MEM without a target writes into the log while the run is using it. The report has to land
// between the two echoed remarks, which shows that earlier lines survive and later ones follow it.
TEST_F(ScriptRunnerTest, TheHeapReportJoinsTheLogInsteadOfReplacingIt)
{
    EXPECT_EQ(run("TEXTROVA SCRIPT\n* before\nLIST MEM\n* after\nLIST MEM > mem.txt\n", "mem.scr"), 0);
    const std::string log = readFile(dir.file("mem.log"));
    const size_t before = log.find(">> * before ");
    const size_t report = log.find("Used entries");
    ASSERT_NE(before, std::string::npos) << log;
    ASSERT_NE(report, std::string::npos) << log;
    EXPECT_LT(before, report);
    EXPECT_LT(report, log.find(">> * after "));
    // With a target the report goes to that file, and a plain name again means the work folder.
    EXPECT_NE(readFile(dir.file("work/mem.txt")).find("Used entries"), std::string::npos);
}

TEST_F(ScriptRunnerTest, PageBreaksAndAPlainNameInTheWorkFolder)
{
    // A WordStar document with a page break (its dot command): a rule with
    // the next page's number.
    const std::string doc = std::string(TRV_TEST_DATA_DIR) + "/import/wordstar5.ws";
    EXPECT_EQ(run("TEXTROVA SCRIPT\nLIST TEXT " + doc + " > paged.txt\n"), 0);
    // The rule is 65 characters wide: 29 dashes, the 6 characters of "Page 2" put over the next
    // ones, and 30 dashes.
    std::string rule(65, '-');
    rule.replace(29, 6, "Page 2");
    const std::string text = readFile(dir.file("work/paged.txt"));
    EXPECT_NE(text.find("\n" + rule + "\n"), std::string::npos) << text;
    // The document has a single page break, so no rule for a third page may appear.
    EXPECT_EQ(text.find("Page 3"), std::string::npos);
}

TEST_F(ScriptRunnerTest, SystemSetMakesAVariableForLaterLines)
{
    // Removed first so that a value inherited from the environment cannot make the test pass.
    unsetenv("TRVSCRIPTNUMBER");
    dir.write("12345.txt", "found\n");
    const std::string out = dir.file("var.txt");
    // The reference is expanded when its line is read, and that must happen after the SYSTEM line
    // has run; reading the whole script ahead would find no variable. SET stores the name in upper
    // case, and the mixed-case reference still finds it.
    EXPECT_EQ(run("TEXTROVA SCRIPT\nSYSTEM set TrvScriptNumber=12345\nLIST TEXT " + dir.path() +
                  "/%TrvScriptNumber%.txt > " + out + "\n"),
              0);
    ASSERT_NE(std::getenv("TRVSCRIPTNUMBER"), nullptr);
    EXPECT_STREQ(std::getenv("TRVSCRIPTNUMBER"), "12345");
    // The echo shows the line after expansion, with 12345 in place of the reference.
    EXPECT_TRUE(shows(">> LIST TEXT " + dir.path() + "/12345.txt > " + out + " "));
    EXPECT_EQ(readFile(out), "found\n");
    unsetenv("TRVSCRIPTNUMBER");
}

TEST_F(ScriptRunnerTest, TheEnvironmentStoreRunsFull)
{
    // The store is shared by the whole process, so texts kept by earlier tests would change the
    // point at which it is full.
    resetScriptEnvironmentTexts();
    std::string script = "TEXTROVA SCRIPT\n";
    // Each entry is 109 or 110 characters long, name and equals sign included, 4,390 in all, which
    // is more than the store takes.
    for (int i = 0; i < 40; ++i)
        script += "SYSTEM SET TRVFILL" + std::to_string(i) + "=" + std::string(100, 'x') + "\n";
    EXPECT_EQ(run(script, "fill.scr"), -1);
    EXPECT_TRUE(shows("No more memory for environment variables."));
    // A SET that finds no room is reported with an empty command text and counts as a failed
    // command, hence the -1 above.
    EXPECT_TRUE(shows("Executing command: \"\""));
    EXPECT_TRUE(shows("Execution error: Unknown command (0)"));
    // Some of the 40 names were refused and do not exist; unsetenv accepts that.
    for (int i = 0; i < 40; ++i)
        unsetenv(("TRVFILL" + std::to_string(i)).c_str());
    resetScriptEnvironmentTexts();
}

TEST_F(ScriptRunnerTest, EveryRunNamesItsOwnLog)
{
    // A host runs many scripts in one process: LOG must follow each run,
    // and the runs must leave SYSTEM SET its room.
    resetScriptEnvironmentTexts();
    // Sixty log paths of more than 150 characters add up to over 9,000, about twice what overflows
    // the store in the test before. The runs succeed only if the room for LOG is used again.
    const std::string name = std::string(150, 'n');
    for (int i = 0; i < 60; ++i) {
        const std::string script = name + std::to_string(i) + ".scr";
        ASSERT_EQ(run("TEXTROVA SCRIPT\n", script), 0) << i;
        ASSERT_NE(std::getenv("LOG"), nullptr);
        ASSERT_EQ(std::string(std::getenv("LOG")), dir.file(name + std::to_string(i) + ".log")) << i;
    }
    // With the store still usable, an ordinary SET succeeds. The value is put into upper case as
    // well as the name, so "yes" is read back as "YES".
    EXPECT_EQ(run("TEXTROVA SCRIPT\nSYSTEM SET TRVAFTERRUNS=yes\n", "after.scr"), 0);
    EXPECT_STREQ(std::getenv("TRVAFTERRUNS"), "YES");
    unsetenv("TRVAFTERRUNS");
    resetScriptEnvironmentTexts();
}

// Report callback for index jobs. data must be the job's own editor, because the cancel flag is
// set through it. Messages other than code 1001 return 0 and let the job go on.
int32_t cancelIndexJob(void *data, void *record)
{
    // The record arrives as an untyped pointer; copying its bytes into a local message needs no
    // assumption about its alignment.
    trvMessage message;
    std::memcpy(&message, record, sizeof message);
    if (message.code != 1001)
        return 0;
    // The host stops the job through its record, as a host does.
    static_cast<IndexJobEditor *>(data)->cancelFlag = -1;
    return -1;
}

// Stops a search by its return value alone. It ignores data, so the test can register it with a
// null pointer.
int32_t cancelSearch(void *, void *record)
{
    trvMessage message;
    std::memcpy(&message, record, sizeof message);
    return message.code == 1001 ? -1 : 0;
}

// Cancelling is not an error: the run returns 0, but its last body line tells of the abort and the
// lines after the job are not executed. This is checked once for an index job and once for a
// search.
TEST_F(ScriptRunnerTest, ACancelledJobEndsTheRun)
{
    const std::string docs = dir.file("docs");
    fs::copy(kSource + "/sample", docs, fs::copy_options::recursive);
    const std::string ix = dir.file("ix");
    const std::string head = "TEXTROVA SCRIPT\nSET INDEXNAME Cancelled\nSET INDEXPATH " + ix + "\nSET DOCPATH " + docs + "\n";

    // The hook gets the runner so that the callback can be put in before the script's commands
    // run. The editor is both the job and the callback's data.
    before = [](ScriptRunner &runner) {
        runner.jobEditor().pReportCallBack = cancelIndexJob;
        runner.jobEditor().pReportData = &runner.jobEditor();
    };
    EXPECT_EQ(run(head + "CREATE\n* not reached\n"), 0);
    Lines got = body(shown());
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back(), "Script aborted by user request");
    EXPECT_FALSE(shows(">> * not reached "));

    // Without this the next CREATE would be cancelled too. The run that follows builds the index
    // the search needs, in the same folder the cancelled job was given.
    before = nullptr;
    EXPECT_EQ(run(head + "CREATE\nADD\n"), 0);
    before = [](ScriptRunner &runner) {
        runner.searchJob().pReportCallBack = cancelSearch;
        runner.searchJob().pReportData = nullptr;
    };
    EXPECT_EQ(run(head + "SET INDEXES " + ix + "\nSET REQUEST license\nSEARCH\n* not reached\n"), 0);
    got = body(shown());
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back(), "Script aborted by user request");
    EXPECT_FALSE(shows(">> * not reached "));
}

// Result -2 means that no command was executed, in contrast to -1 for a run in which lines failed.
TEST_F(ScriptRunnerTest, ScriptsThatCannotRun)
{
    // Missing: message 117, the heading before it in the log.
    EXPECT_EQ(runFile(dir.file("missing.scr")), -2);
    EXPECT_EQ(lines.back(), "File \"" + dir.file("missing.scr") + "\" not found.");
    EXPECT_NE(readFile(dir.file("missing.log")).find("Executing script file"), std::string::npos);

    // A wrong first line: message 173.
    EXPECT_EQ(run("SCRIPT TEXTROVA\nQUIT\n", "wrong.scr"), -2);
    EXPECT_EQ(lines.back(), "File \"" + dir.file("wrong.scr") + "\" is not a script file.");
    EXPECT_EQ(run("TEXTROVA\n", "wrong.scr"), -2);
    EXPECT_EQ(run("", "empty.scr"), -2);

    // A script whose log would be itself is refused and left alone.
    const std::string self = "TEXTROVA SCRIPT\nQUIT\n";
    // Replacing the extension of self.log by .log gives the script itself, and opening that as a
    // log would wipe it.
    EXPECT_EQ(run(self, "self.log"), -2);
    EXPECT_EQ(lines.back(), "File \"" + dir.file("self.log") + "\" not found.");
    EXPECT_EQ(readFile(dir.file("self.log")), self);
    // Nor through another name of the same file.
    fs::create_symlink(dir.file("self.log"), dir.file("link.log"));
    ASSERT_EQ(fs::create_directory(dir.file("sub")), true);
    // The script and its log now have different names but both lead to self.log, so comparing the
    // two paths as text is not enough to notice it.
    fs::create_symlink(dir.file("self.log"), dir.file("sub/linked.scr"));
    fs::create_symlink(dir.file("self.log"), dir.file("sub/linked.log"));
    EXPECT_EQ(runFile(dir.file("sub/linked.scr")), -2);
    EXPECT_EQ(readFile(dir.file("self.log")), self);
    // Upper-case LOG is another file here: the log is "x.log".
    EXPECT_EQ(run(self, "UPPER.LOG"), 0);
    EXPECT_EQ(readFile(dir.file("UPPER.LOG")), self);
    EXPECT_NE(readFile(dir.file("UPPER.log")).find(">> QUIT "), std::string::npos);

    // An old log is replaced.
    dir.write("fresh.log", "old lines\n");
    EXPECT_EQ(run(self, "fresh.scr"), 0);
    EXPECT_EQ(readFile(dir.file("fresh.log")).find("old lines"), std::string::npos);
}

// The head is a dollar sign, a letter, a blank, four digits and a blank, 8 characters. "$I 0001 "
// consists of nothing else and becomes empty, while "$E 01" and "$" are too short to hold a head
// and stay as they are.
TEST_F(ScriptRunnerTest, NumberedTextsLoseTheirHeadShortOnesStayWhole)
{
    ScriptRunner runner;
    runner.setOutput(collect, this);
    ASSERT_EQ(runner.open(dir.write("out.scr", "TEXTROVA SCRIPT\n").c_str()), 0);
    // Drops what open has written, so that only the five texts are compared.
    lines.clear();
    const char *texts[] = {"$E 0117 File missing", "$I 0001 ", "$E 01", "$", "plain"};
    for (const char *text : texts)
        runner.output(text);
    EXPECT_EQ(lines, (Lines{"File missing", "", "$E 01", "$", "plain"}));
    // Messages shown meanwhile are output; questions are answered yes.
    lines.clear();
    // While the runner exists, the process-wide message handler writes through it. No user is
    // there to answer, so a question returns 1 and leaves both its text and the answer in the
    // output.
    EXPECT_EQ(messageHandler.showMsgf(1, "/x"), -1);
    EXPECT_EQ(messageHandler.ask("$Q 0000 Go on?"), 1);
    EXPECT_EQ(lines, (Lines{"Unable to access index in directory /x.", "Go on?", "    (Answer: Yes)"}));
}

TEST_F(ScriptRunnerTest, TheChannelsComeBackAfterARun)
{
    // Static because a lambda without captures can reach no local variable of automatic storage.
    // It outlives the test, so it is cleared in case the test is repeated in one process.
    static Lines hostShown;
    hostShown.clear();
    MessageCallbacks host;
    messageHandler.getCallbacks(host);
    MessageCallbacks mine = host;
    // Starts from the callbacks in force and exchanges just this one, leaving the others as they
    // were.
    mine.showError = [](void *, const char *text) { hostShown.emplace_back(text); };
    messageHandler.setCallbacks(mine);
    errorHandler.setCallbacks(mine);
    EXPECT_EQ(run("TEXTROVA SCRIPT\nADD\n"), -1);
    // The message about the missing index belongs to the run's output and must not reach the host.
    // The message sent after the run must, exactly once.
    EXPECT_TRUE(hostShown.empty());
    messageHandler.showMsg(157);
    ASSERT_EQ(hostShown.size(), 1u);
    // Both handlers outlive the test, so the earlier callbacks are put back for the tests that
    // follow.
    messageHandler.setCallbacks(host);
    errorHandler.setCallbacks(host);
}

// The same script as plain text, RTF and a Word document: the same run.
TEST_F(ScriptRunnerTest, ScriptsInOtherDocumentForms)
{
    const std::string doc = dir.write("doc.txt", "Some text.\n");
    const Lines script = {"TEXTROVA SCRIPT", "* a remark", "SET SORT NAME",
                          "LIST TEXT " + doc + " > " + dir.file("out.txt"), "QUIT"};
    std::string plain;
    for (const std::string &line : script)
        plain += line + "\n";
    ASSERT_EQ(run(plain, "plain.scr"), 0);
    const Lines expected = body(shown());
    // Four of the five script lines are echoed; the header line is not. The text of the document
    // goes to out.txt and adds nothing here.
    ASSERT_EQ(expected.size(), 4u);

    RtfMaker rtf;
    rtf.begin();
    for (const std::string &line : script) {
        rtf.putText(line.c_str());
        // Ends the paragraph, so that each script line is read as a line of its own.
        rtf.putPar();
    }
    // Closes the group that encloses an RTF document.
    rtf.append("}");
    ASSERT_EQ(run(rtf.c_str(), "rtf.scr"), 0);
    EXPECT_EQ(body(shown()), expected);

    // A Word for Windows 1 document: the 512-byte header (identifier, the
    // text's start and end) and the text with CR paragraph ends.
    std::string text;
    for (const std::string &line : script)
        text += line + "\r";
    std::string word(512, '\0');
    // Offsets from the start of the file: the text begins right behind the header, and end lies
    // one past its last character.
    const uint32_t start = 512, end = 512 + static_cast<uint32_t>(text.size());
    word[0] = static_cast<char>(0x9B);
    word[1] = static_cast<char>(0xA5);
    // Stores both offsets with the lowest byte first, whatever the byte order of the machine: 512
    // is 0x200 and becomes 00 02 00 00.
    for (int i = 0; i < 4; ++i) {
        word[0x18 + i] = static_cast<char>(start >> (8 * i));
        word[0x1C + i] = static_cast<char>(end >> (8 * i));
    }
    ASSERT_EQ(run(word + text, "word.doc"), 0);
    EXPECT_EQ(body(shown()), expected);
}

}  // namespace
