/*
 * Drives a script line by line. open sets up the log and the message callbacks and consumes the
 * heading line; execute then reads the remaining lines and dispatches each by its command code.
 * SET lines do no engine work beyond the library: they store values in params_ and searchJob_,
 * which later commands read, so a command depends on the SET lines before it. Handlers take their
 * words by position from the one parser_, which holds the current line. Engine messages come back
 * through static callbacks carrying the runner's pointer and join the same output path. Failures
 * gather in failed_, while quit_ and aborted_ end the loop.
 */
#include "api/script/scriptrunner.h"

#include "api/report/searchreport.h"
#include "api/script/indexjobeditor.h"
#include "api/script/scriptparams.h"
#include "api/script/scriptparser.h"
#include "api/script/scriptservices.h"
#include "api/useroptions.h"
#include "import/importfile.h"
#include "import/textformatdef.h"
#include "import/textline.h"
#include "index/indexlibrary.h"
#include "index/indexverifytask.h"
#include "io/filefinder.h"
#include "io/fileops.h"
#include "io/iofile.h"
#include "io/openmode.h"
#include "objects/memory/paramcheck.h"
#include "objects/memory/safenew.h"
#include "objects/messages/datetime.h"
#include "objects/messages/debuglog.h"
#include "objects/setup/sysservices.h"
#include "objects/setup/workfilename.h"
#include "objects/strings/cstrings.h"
#include "objects/strings/dstring.h"
#include "objects/strings/xstringf.h"
#include "search/listingflags.h"
#include "search/searchflags.h"
#include "search/searchjob.h"
#include "search/searchresultsfile.h"
#include "trvdll.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <strings.h>

namespace {

// The mark of a live runner, checked before output reaches it.
constexpr uint32_t kRunnerMark = 0x52554e53;
// Cuts the heap text of TEST MEM and the system text of LIST ENV; the heap text of LIST MEM is not
// cut by it.
constexpr int32_t kInfoTextLimit = 2047;
constexpr const char *kAborted = "Script aborted by user request";
constexpr const char *kRule = "-----------------------------------------------------------";
// Selects the work file name under which an unindexed search stores its folder list.
constexpr int32_t kSrchDirsFileType = 53;

// "h:mm:ss" of now, two digits each.
void currentTime(XString &out)
{
    DateTime now;
    now.setNow();
    char buffer[32];
    now.formatTime(buffer, sizeof buffer);
    out << buffer;
}

// A plain name is taken in the work folder.
void inWorkFolder(XFilename &name)
{
    // A name with any slash is left as given: "hits.txt" moves to the work folder, "/tmp/hits.txt"
    // and "sub/hits.txt" do not. The name also stays unchanged when no work name can be formed.
    if (name.isEmpty() || name.find('/') >= 0)
        return;
    WorkFilename work(name.c_str());
    if (!work.isEmpty())
        name = work;
}

// Fills a fixed character field of a job structure. Callers pass sizeof of the field, so the field
// must be a real array where it is called; for a pointer, sizeof would give the pointer's own
// size.
void copyLimited(char *field, std::size_t size, const char *text)
{
    strCopy(field, text, static_cast<int32_t>(size));
}

}  // namespace

// A failed allocation leaves a null pointer here instead of throwing. ready_ then stays 0, and
// open and execute return -1 before they touch any of the owned objects.
ScriptRunner::ScriptRunner() : mark_(kRunnerMark)
{
    searchJob_.reset(new (std::nothrow) SearchJob(SearchJob::kSearchIndexes));
    jobEditor_.reset(new (std::nothrow) IndexJobEditor);
    reader_.reset(new (std::nothrow) ImportFile);
    params_.reset(new (std::nothrow) ScriptParams);
    // The parser gets a plain pointer to the reader, which must therefore be created first and
    // outlive it.
    parser_.reset(new (std::nothrow) ScriptParser(reader_.get()));
    // The callbacks are saved at construction, not in open, so the destructor restores those in
    // force when the runner was made.
    messageHandler.getCallbacks(savedMessages_);
    errorHandler.getCallbacks(savedErrors_);
    ready_ = searchJob_ && jobEditor_ && reader_ && params_ && parser_ ? 1 : 0;
    // The same value that SET SORT HITS gives: key 0x10 with direction 0.
    if (searchJob_)
        searchJob_->sortFlags = 0x10;
}

ScriptRunner::~ScriptRunner()
{
    // Cleared first: the channels still point here during the teardown below, and checked refuses
    // a message that arrives without the mark.
    mark_ = 0;
    // The parser goes before the reader it points to.
    parser_.reset();
    reader_.reset();
    // A runner whose open never reached the switch leaves the channels as they are.
    if (channelsTurned_) {
        messageHandler.setCallbacks(savedMessages_);
        errorHandler.setCallbacks(savedErrors_);
    }
}

// ---- output ---------------------------------------------------------------------

void ScriptRunner::output(const char *text)
{
    if (text == nullptr)
        return;
    // A numbered text's head: kind mark, blank, four digits, blank.
    if (text[0] == '$' && std::strlen(text) >= 8)
        text += 8;
    // The callback comes before the log, so a line still reaches the host when the log has no name
    // or cannot be opened.
    if (outputFn_ != nullptr)
        outputFn_(outputData_, 1, text);
    if (logName_.isEmpty())
        return;
    // The log is opened, extended at its end and closed again for each line. Commands that write
    // their listing into the same file between two lines can therefore append to it, and the next
    // line lands after their text.
    IOFile log;
    if (log.open(logName_.c_str(), kModeCreateShared) != 0)
        return;
    log.seek(log.getLength());
    log.writeString(text);
    log.writeString("\r\n");
    log.close();
}

void ScriptRunner::printf1(const char *format, const char *value)
{
    XStringf line;
    line.reserve(kTextCapacity);
    line.setFormat(format);
    line << value;
    output(line.c_str());
}

// Reads the editor's name and path, so setIndex must have run before. The fill is as long as the
// heading: "Creating index:    " has 19 characters, so the path starts after 19 blanks, right
// under the name.
void ScriptRunner::printIndex(const char *heading)
{
    XString line(kTextCapacity);
    line << heading << jobEditor_->indexName;
    output(line.c_str());
    line.clear();
    line.appendFill(' ', static_cast<int32_t>(std::strlen(heading))) << jobEditor_->indexPath;
    output(line.c_str());
}

void ScriptRunner::fail(const char *text)
{
    output(text);
    failed_ = 1;
}

// Prints nothing until SET TIME ON. A line looks like "  ::::  09:15:02:  Begin search".
void ScriptRunner::timeStamp(const char *label)
{
    if (params_->timeStamps == 0)
        return;
    XString now;
    currentTime(now);
    XString line(kTextCapacity);
    line << "  ::::  " << now << ":  " << label;
    output(line.c_str());
}

void ScriptRunner::timeStamp(const char *label, const char *what)
{
    XString text(kTextCapacity);
    text << label << what;
    timeStamp(text.c_str());
}

// Quotes the script line under test and records a failure in failed_. Handlers can then return 0,
// which keeps execute from adding its own error line to the test's line.
void ScriptRunner::testResult(bool passed)
{
    XString line(kTextCapacity);
    line << "]]]  " << (passed ? "Test PASSED: " : "Test >>> FAILED <<<: ") << parser_->line();
    output(line.c_str());
    if (!passed)
        failed_ = 1;
}

void ScriptRunner::testResult(bool passed, const XString &why)
{
    testResult(passed);
    if (passed)
        return;
    XString line(kTextCapacity);
    line << "]]]       " << why;
    output(line.c_str());
}

ScriptRunner *ScriptRunner::checked(void *data)
{
    ScriptRunner *runner = static_cast<ScriptRunner *>(data);
    // The order matters: null and unwritable memory are ruled out before mark_ is read through the
    // pointer. Callers treat a null result as no runner and print nothing.
    if (runner == nullptr || isBadWritePtr(runner, sizeof *runner) || runner->mark_ != kRunnerMark)
        return nullptr;
    return runner;
}

void ScriptRunner::showText(void *data, const char *textList)
{
    if (ScriptRunner *runner = checked(data))
        runner->output(textList);
}

// Puts the question and the answer into the output so the log shows what was agreed to. The answer
// is 1 even when no runner is recognized.
int32_t ScriptRunner::answerYes(void *data, const char *textList)
{
    if (ScriptRunner *runner = checked(data)) {
        runner->output(textList);
        runner->output("    (Answer: Yes)");
    }
    return 1;
}

int32_t ScriptRunner::askAll(void *data, const char *textList)
{
    // The host's own question, with the host's own data.
    ScriptRunner *runner = checked(data);
    // Without a host callback the question is printed and answered yes like the others. With one,
    // it goes to the host and is not printed here.
    if (runner == nullptr || runner->savedMessages_.askYesNoAll == nullptr)
        return answerYes(data, textList);
    return runner->savedMessages_.askYesNoAll(runner->savedMessages_.callbackData, textList);
}

// ---- open and execute -------------------------------------------------------------

bool ScriptRunner::logIsScript() const
{
    // The same name, or another name of the same file (a link).
    return logName_ == scriptName_ || isSameFile(scriptName_.c_str(), logName_.c_str());
}

// The steps build on each other: names first, then the channels, then the check that the log is
// not the script, and then the deletion of the old log. From there on messages and output land in
// the new log.
int ScriptRunner::open(const char *scriptName)
{
    if (!ready_)
        return -1;
    scriptName_ = scriptName;
    logName_ = scriptName_;
    // "nightly.scr" gets "nightly.log". A script that itself ends in "log" gets its own name,
    // which the test below catches.
    logName_.setExtension("log");

    // Starting from the saved message callbacks keeps the host's entry for every callback not
    // replaced below. The error channel receives this same set, not a changed copy of its own.
    MessageCallbacks turned = savedMessages_;
    turned.beep = nullptr;
    turned.showInfo = showText;
    turned.showError = showText;
    turned.askYesNo = answerYes;
    turned.askYesNoAll = askAll;
    turned.callbackData = this;
    messageHandler.setCallbacks(turned);
    errorHandler.setCallbacks(turned);
    // Set before the first failing return after the switch, so the destructor restores the
    // channels after an unsuccessful open too.
    channelsTurned_ = true;

    // This must stay ahead of the deletion below, which would otherwise remove the script itself.
    // The message still reaches the output callback, since an empty log name stops the log part of
    // output alone.
    if (scriptName_.isEmpty() || logIsScript()) {
        // Nothing may be written to the log: it would be the script.
        logName_.clear();
        messageHandler.showMsgf(117, scriptName != nullptr ? scriptName : "");
        return -1;
    }
    // output appends to whatever the file holds, so an old log has to go before the first line is
    // written.
    if (fileExists(logName_.c_str()))
        deleteFile(logName_.c_str());
    // The environment keeps its own copy: LOG takes no room of the store
    // that bounds SYSTEM SET, so every run of a process names its own log.
    setenv("LOG", logName_.c_str(), 1);

    XString heading(kTextCapacity);
    heading << kRule << "\r\nExecuting script file " << scriptName_ << "  \r\n" << kRule;
    output(heading.c_str());
    DateTime now;
    now.setNow();
    XString date;
    now.toString(date);
    output(date.c_str());

    if (reader_->openFile(scriptName_.c_str()) != 0) {
        messageHandler.showMsgf(117, scriptName_.c_str());
        return -1;
    }
    CharWidthTable widths;
    // The column count is set before the first line is read, so the heading is read with the same
    // width as the lines after it.
    widths.setLineWidth(ScriptParser::kReaderColumns);
    reader_->setCharWidths(widths);
    // The codes are examined after a successful read only. This read uses up the heading, so
    // execute starts at the second line. Closing the reader on a mismatch makes a later execute
    // return -1.
    if (parser_->readLine() != 0 || parser_->code(0) != ScriptCode::kTextrova ||
        parser_->code(1) != ScriptCode::kScript) {
        reader_->close();
        messageHandler.showMsgf(173, scriptName_.c_str());
        return -1;
    }
    return 0;
}

// One call per open: the reader is closed at the end, so a second call returns -1. A cancel leaves
// failed_ alone, so a cancelled run can return 0 and the caller learns of the cancel from
// aborted().
int ScriptRunner::execute()
{
    if (!ready_ || !reader_->isOpen())
        return -1;
    TextFormatDef::raiseRightMarginSetting(kRightMarginColumns);
    quit_ = 0;
    aborted_ = 0;
    failed_ = 0;
    // The flags are tested before readLine, so nothing is read after QUIT or a cancel.
    while (quit_ == 0 && aborted_ == 0 && parser_->readLine() == 0) {
        // The line is echoed before it runs, so a command's own output follows the line that
        // caused it.
        XString echo(kTextCapacity);
        echo << ">> " << parser_->line();
        output(echo.c_str());
        const int32_t code = parser_->command();
        switch (code) {
        case ScriptCode::kComment:
        case ScriptCode::kNone:
            break;
        case ScriptCode::kSet:
            if (doSet() != 0) {
                XString line(kTextCapacity);
                line << "*** Unrecognized option: \"" << parser_->line() << "\"";
                fail(line.c_str());
            }
            break;
        case ScriptCode::kQuit:
            quit_ = 1;
            break;
        // A code that is no command also arrives here, and executeCommand answers it with -1.
        default:
            if (executeCommand(code) != 0)
                fail("*** Error executing command ***");
            break;
        }
    }
    reader_->close();
    XString now;
    currentTime(now);
    printf1("Execution ended at: %s", now.c_str());
    return failed_ != 0 ? -1 : 0;
}

// ---- settings ---------------------------------------------------------------------

int ScriptRunner::doSet()
{
    ScriptParser &p = *parser_;
    ScriptParams &params = *params_;
    SearchJob &job = *searchJob_;
    // Words 0 and 1 are SET and the option's name, so the value begins at word 2. Single values
    // use the whole rest of the line without its quotes, which lets them contain blanks; list
    // options take the words one by one.
    XString value(ScriptParser::kLineCapacity);
    value << p.restOfLine(2);
    value.stripQuotes();
    // Anything other than ON as the third word, or no word at all, switches the option off.
    const bool on = p.code(2) == ScriptCode::kOn;
    // Each such line replaces the earlier list instead of adding to it; without words it leaves
    // the list empty.
    const auto wordsFrom2 = [&p](StringSet &set) {
        set.clear();
        for (int32_t i = 2; i < p.count(); ++i)
            set.append(p.word(i));
    };
    switch (p.subcommand()) {
    case ScriptCode::kIndexName:
        params.indexName = value.c_str();
        return 0;
    case ScriptCode::kIndexPath:
        params.indexPath = value.c_str();
        // Resolved now, so a later change of the current folder does not move the index.
        params.indexPath.makeFullPath();
        return 0;
    case ScriptCode::kDocPath:
        wordsFrom2(params.docPaths);
        return 0;
    case ScriptCode::kInclude:
        wordsFrom2(params.includeFilters);
        return 0;
    case ScriptCode::kExclude:
        wordsFrom2(params.excludeFilters);
        return 0;
    // Loading is tried first, and a new library is created under the name only when that fails.
    case ScriptCode::kLib:
        // A library that cannot be created has shown why (message 153).
        if (indexLibrary().load(p.word(2)) != 0 && indexLibrary().create(p.word(2), false) != 0)
            return -1;
        return 0;
    case ScriptCode::kRequest:
        // The request is kept twice: requestText holds the longer text, which runSearch prints,
        // and request is a fixed field that takes what fits.
        job.requestText.reserve(SearchJob::kRequestSize);
        job.requestText = value.c_str();
        copyLimited(job.request, sizeof job.request, value.c_str());
        return 0;
    case ScriptCode::kResults:
    case ScriptCode::kListing: {
        XFilename name(p.word(2));
        inWorkFolder(name);
        if (p.subcommand() == ScriptCode::kResults)
            copyLimited(job.output.resultsName, sizeof job.output.resultsName, name.c_str());
        else
            copyLimited(job.output.listingName, sizeof job.output.listingName, name.c_str());
        return 0;
    }
    case ScriptCode::kSort: {
        // The order of these tests decides, not the order of the words. Among the keys DATE beats
        // NAME and NAME beats HITS; DESCENDING beats ASCENDING. NAME alone gives 4 + 2 = 6, NAME
        // DESCENDING gives 4 + 0 = 4, and DATE ASCENDING gives 8 + 2 = 10. With none of these
        // words the flags are 0.
        int16_t key = 0;
        int16_t direction = 0;
        if (p.has(ScriptCode::kHits))
            key = 0x10;
        if (p.has(ScriptCode::kName)) {
            key = 4;
            direction = 2;
        }
        if (p.has(ScriptCode::kDate))
            key = 8;
        if (p.has(ScriptCode::kAscending))
            direction = 2;
        if (p.has(ScriptCode::kDescending))
            direction = 0;
        job.sortFlags = static_cast<int16_t>(key + direction);
        return 0;
    }
    case ScriptCode::kIndexes:
        // The two lists run in parallel: entry n of one is the folder for the name at entry n of
        // the other, so both are cleared and extended together. A word the library does not know
        // is taken as the folder itself.
        job.indexFolders.clear();
        job.selectedIndexes.clear();
        for (int32_t i = 2; i < p.count(); ++i) {
            const char *path = indexLibrary().pathForName(p.word(i));
            job.indexFolders.append(path != nullptr ? path : p.word(i));
            job.selectedIndexes.append(p.word(i));
        }
        job.action.searchIndexes = 1;
        return 0;
    case ScriptCode::kDetail:
        params.detail = on ? 1 : 0;
        return 0;
    case ScriptCode::kAppend:
        params.append = on ? 1 : 0;
        return 0;
    case ScriptCode::kTime:
        params.timeStamps = on ? 1 : 0;
        return 0;
    case ScriptCode::kHeader:
        params.header = on ? 1 : 0;
        return 0;
    default:
        return -1;
    }
}

// ---- commands ---------------------------------------------------------------------

int ScriptRunner::executeCommand(int32_t code)
{
    // SET and QUIT are handled in execute and give -1 here. The handlers read their words from
    // parser_, so its current line must be the one that belongs to the code, even when this is
    // called directly.
    switch (code) {
    case ScriptCode::kUnindexedSearch:
        return runSearch(false);
    case ScriptCode::kAdd:
    case ScriptCode::kCompress:
    case ScriptCode::kCreate:
    case ScriptCode::kRemoveDeleted:
    case ScriptCode::kRemoveListed:
        return runIndexJob(code);
    case ScriptCode::kComment:
        return 0;
    case ScriptCode::kSearch:
        return runSearch(true);
    case ScriptCode::kSystem:
        return runSystem();
    case ScriptCode::kList:
        return runList();
    case ScriptCode::kTest:
        return runTest();
    case ScriptCode::kWindow:
        runWindow();
        return 0;
    case ScriptCode::kVerify:
        return runVerify();
    case ScriptCode::kOption:
        userOptions().setFromText(parser_->restOfLine(1));
        // Applying the options set the margin back into their range.
        TextFormatDef::raiseRightMarginSetting(kRightMarginColumns);
        return 0;
    case ScriptCode::kReport:
        return runReport();
    default:
        return -1;
    }
}

// Sets the index, raises one action flag and runs the job. The editor is shared by all index
// commands, so the actions are cleared before and after; a leftover flag would make the next job
// repeat an earlier action.
int ScriptRunner::runIndexJob(int32_t code)
{
    IndexJobEditor &editor = *jobEditor_;
    editor.setIndex(params_->indexName.c_str(), params_->indexPath.c_str());
    // CREATE and the removal of listed files go on without a folder; the others stop here. The
    // message depends on whether the script gave a name (284) or not even that (157).
    if (code != ScriptCode::kCreate && code != ScriptCode::kRemoveListed && isBlank(editor.indexPath)) {
        if (!params_->indexName.isBlank())
            messageHandler.showMsgf(284, params_->indexName.c_str());
        else
            messageHandler.showMsg(157);
        return -1;
    }
    editor.clearActions();
    const char *label = "";
    switch (code) {
    case ScriptCode::kCreate:
        // Case and accent sensitivity come from words on the CREATE line itself, while relative
        // paths follow the user options.
        editor.caseSensitive = parser_->has(ScriptCode::kCase) ? 1 : 0;
        editor.accentSensitive = parser_->has(ScriptCode::kAccent) ? 1 : 0;
        editor.relativePaths = userOptions().relativePaths != 0 ? 1 : 0;
        editor.addToLibrary = 1;
        editor.action.create = 1;
        printIndex("Creating index:    ");
        label = "creating index";
        break;
    case ScriptCode::kAdd: {
        editor.action.add = 1;
        output("Adding documents to index");
        XString lines(kTextCapacity);
        lines << "  Index:           " << editor.indexName << "\r\n                   " << editor.indexPath << "\r\n";
        output(lines.c_str());
        // The documents reach the job through a list file, so failing to write it ends the command
        // before the job starts. The add flag is still up on that return; the next index command
        // clears it.
        if (params_->docPaths.writeToFile(editor.listName().c_str()) != 0) {
            messageHandler.showMsgf(1, editor.indexPath);
            return -1;
        }
        XString include;
        IndexJobEditor::joinFilters(params_->includeFilters, include);
        editor.setIncludeFilters(include.c_str(), true);
        IndexJobEditor::joinFilters(params_->excludeFilters, include);
        editor.setExcludeFilters(include.c_str(), true);
        label = "adding documents";
        break;
    }
    case ScriptCode::kCompress:
        printIndex("Compressing index: ");
        editor.action.compress = 1;
        label = "compressing index";
        break;
    case ScriptCode::kRemoveDeleted:
        printIndex("Removing deleted files in: ");
        editor.action.removeDeleted = 1;
        label = "removing deleted files";
        break;
    // Takes every code not named above, which from executeCommand is the removal of listed files
    // alone. A new index command needs its own case, or it would remove files. The list's name is
    // word 1, used as written without the work folder.
    default:
        printIndex("Remove listed:     ");
        editor.action.remove = 1;
        copyLimited(editor.toRemoveListName, sizeof editor.toRemoveListName, parser_->word(1));
        printf1("  Files to remove: %s", editor.toRemoveListName);
        label = "removing listed files";
        break;
    }
    timeStamp("Begin ", label);
    // The editor lives for the whole run, so a cancel seen by an earlier job must be cleared or it
    // would end the script here.
    editor.cancelFlag = 0;
    // Starts as a failure, so a job that ends without storing a result is reported as failed.
    int16_t result = -1;
    trvsDoIndexJob(&editor, &result);
    timeStamp("Done ", label);
    editor.clearActions();
    if (editor.cancelFlag != 0) {
        // A cancel is the user's, not a failure of the command.
        output(kAborted);
        aborted_ = 1;
        return 0;
    }
    return result == 0 ? 0 : -1;
}

// Returns 0 for a damaged index as well; the outcome is the PASSED or FAILED line and failed_.
int ScriptRunner::runVerify()
{
    IndexJobEditor &editor = *jobEditor_;
    editor.setIndex(params_->indexName.c_str(), params_->indexPath.c_str());
    printIndex("Verifying index:   ");
    timeStamp("Begin verifying index");
    testResult(verifyIndex(editor.indexPath) == 0);
    timeStamp("Done verifying index");
    return 0;
}

// Looks for ">" or ">>" as words of their own. "> a.txt" gives a.txt in the work folder and false,
// ">> a.txt" gives the same file and true, and neither gives the log and true. With several marks
// the last name counts, but one ">" is enough to make the result false.
bool ScriptRunner::outputTarget(XFilename &target) const
{
    const ScriptParser &p = *parser_;
    target.clear();
    bool append = true;
    // The bound guarantees a word after the mark, so a mark at the end of the line is ignored.
    for (int32_t i = 0; i + 1 < p.count(); ++i) {
        if (std::strcmp(p.word(i), ">") == 0) {
            target = p.word(i + 1);
            append = false;
        } else if (std::strcmp(p.word(i), ">>") == 0) {
            target = p.word(i + 1);
        }
    }
    if (target.isEmpty())
        target = logName_;
    else
        inWorkFolder(target);
    // Naming the log after ">" must not empty it, or the lines of this run so far would be lost.
    if (target == logName_)
        append = true;
    return append;
}

bool ScriptRunner::openTarget(IOFile &out, const char *target, bool append)
{
    if (isBlank(target) || out.open(target, append ? kModeCreateShared : kModeCreateTruncate) != 0)
        return false;
    if (append)
        out.seek(out.getLength());
    return true;
}

// The request and the indexes come from earlier SET lines; the target and the listing switches
// come from the SEARCH line.
int ScriptRunner::runSearch(bool indexed)
{
    SearchJob &job = *searchJob_;
    const ScriptParser &p = *parser_;
    printf1("Searching for: %s", job.requestText.c_str());
    timeStamp("Begin search");

    // The flags are rebuilt from the user options for each search, so an OPTION line between two
    // searches changes the second one.
    const SearchOptions &options = userOptions().searchOptions;
    job.fuzziness = options.fuzziness;
    int16_t flags = 0;
    if (options.fuzzySearching != 0)
        flags |= searchFuzzy;
    if (options.phonicSearching != 0)
        flags |= searchPhonic;
    if (options.autoStemming != 0)
        flags |= searchStemming;
    if (options.synonymSearching != 0)
        flags |= searchSynonyms;
    if (options.userSynonyms != 0)
        flags |= searchUserSynonyms;
    if (options.wordNetSynonyms != 0)
        flags |= searchWordNet;
    if (options.wordNetRelated != 0)
        flags |= searchWordNetRelated;
    job.searchFlags = flags;

    XFilename target;
    const bool append = outputTarget(target);
    // Written for each search, so it replaces whatever name the field held, including one from SET
    // LISTING.
    copyLimited(job.output.listingName, sizeof job.output.listingName, target.c_str());
    uint32_t listing = 0;
    if (append)
        listing |= kListAppend;
    if (p.has(ScriptCode::kHeader))
        listing |= kListHeading;
    if (p.has(ScriptCode::kHits))
        listing |= kListHitPositions;
    if (p.has(ScriptCode::kDetail))
        listing |= kListCountAndPositions;
    if (p.has(ScriptCode::kCount))
        listing |= kListHitCount;
    job.output.listingFlags = listing;

    XFilename folderList;
    // A search without indexes gets its folders through a temporary list file and its filters as
    // copies of the SET values.
    if (!indexed) {
        job.includePatterns.copyFrom(params_->includeFilters);
        job.excludePatterns.copyFrom(params_->excludeFilters);
        folderList = WorkFilename(kSrchDirsFileType);
        // The extension is set first, because the name to be made unique is the final one.
        folderList.setExtension("TMP");
        folderList.makeUnique();
        params_->docPaths.writeToFile(folderList.c_str());
        copyLimited(job.filesToSearch.dirListName, sizeof job.filesToSearch.dirListName, folderList.c_str());
    }
    // Exactly one of the two actions is on, whatever SET INDEXES or an earlier search left in the
    // job.
    job.action.searchIndexes = indexed ? 1 : 0;
    job.action.searchFiles = indexed ? 0 : 1;
    job.cancelFlag = 0;
    job.execute();
    job.deleteSearcher();

    XString line(kTextCapacity);
    line << "Retrieved: " << job.hitCount << " hits in " << job.fileCount << " files";
    output(line.c_str());
    timeStamp("Done search");
    // A cancel does not return at once: the counts so far are printed and the temporary list below
    // is still removed.
    if (job.cancelFlag != 0) {
        output(kAborted);
        aborted_ = 1;
    }
    if (!indexed) {
        // The name is emptied along with the file, since the job is reused and would otherwise
        // still name a deleted list.
        deleteFile(folderList.c_str());
        job.filesToSearch.dirListName[0] = '\0';
    }
    return 0;
}

int ScriptRunner::listDocumentText(const char *document, IOFile &out)
{
    ImportFile file;
    if (file.openFile(document) != 0)
        return -1;
    TextLine line;
    XString text(4 * TextLine::kTextSize);
    // more is tested after the switch, so the line delivered together with the end of the document
    // is still written.
    for (int more = 0; more == 0;) {
        line.clear();
        more = file.getLine(line);
        switch (line.endState) {
        case LineEnd::kWrapped:
        case LineEnd::kParagraph:
            line.getText(text);
            out.writeString(text.c_str());
            out.writeString("\n");
            break;
        case LineEnd::kPageBreak: {
            // Draws 65 dashes and lays the page number over them from offset 29. Pages count from
            // 0, so page 2 prints "Page 3": 6 characters at offsets 29 to 34, with 30 dashes after
            // them. The copy leaves out the terminator, which would cut the rule short, and even
            // the longest number ends well inside the 65.
            XString rule;
            rule.appendFill('-', 65);
            XString page;
            page << "Page " << static_cast<int32_t>(line.page + 1);
            std::memcpy(rule.ptrAt(29), page.c_str(), static_cast<std::size_t>(page.length()));
            out.writeString(rule.c_str());
            out.writeString("\n");
            break;
        }
        case LineEnd::kDamaged:
            out.writeString("[File may be corrupted]\n");
            break;
        case LineEnd::kEndOfDocument:
            break;
        default: {
            XString other;
            other << "[Line type " << line.endState << "]\n";
            out.writeString(other.c_str());
            break;
        }
        }
    }
    file.close();
    return 0;
}

int ScriptRunner::runList()
{
    const ScriptParser &p = *parser_;
    XFilename target;
    const bool append = outputTarget(target);
    const int32_t kind = p.subcommand();
    switch (kind) {
    case ScriptCode::kInfo:
    case ScriptCode::kFiles:
    case ScriptCode::kWord: {
        IndexJobEditor &editor = *jobEditor_;
        editor.setIndex(params_->indexName.c_str(), params_->indexPath.c_str());
        IOFile out;
        if (!openTarget(out, target.c_str(), append))
            return 0;
        // Begins with the switches from SET lines; words on the LIST line can add flags but not
        // take any away.
        uint32_t flags = params_->listFlags();
        if (p.has(ScriptCode::kDetail))
            flags |= 0x20;
        if (p.has(ScriptCode::kCancelled))
            flags |= 0x100;
        if (p.has(ScriptCode::kCount))
            flags |= 1;
        if (p.has(ScriptCode::kDate))
            flags |= 0x200;
        // The pattern is the word after MATCH. It is null when MATCH is absent or is the last
        // word.
        const int32_t match = p.find(ScriptCode::kMatch);
        const char *pattern = match >= 0 && match + 1 < p.count() ? p.word(match + 1) : nullptr;
        const ScriptService::Listing listing = kind == ScriptCode::kInfo    ? ScriptService::Listing::kInfo
                                               : kind == ScriptCode::kFiles ? ScriptService::Listing::kFiles
                                                                            : ScriptService::Listing::kWords;
        const int result = ScriptService::listIndex(listing, editor.indexPath, flags, pattern, out);
        out.close();
        return result == 0 ? 0 : -1;
    }
    case ScriptCode::kMem: {
        if (!(target == logName_)) {
            writeHeapReport(target.c_str());
            return 0;
        }
        // Into the log the report is appended: replacing the log would
        // lose the run's lines.
        XString report(4096);
        heapStatusText(report);
        output(report.c_str());
        return 0;
    }
    case ScriptCode::kText: {
        IOFile out;
        if (!openTarget(out, target.c_str(), append))
            return 0;
        const int result = listDocumentText(p.word(2), out);
        out.close();
        return result;
    }
    case ScriptCode::kEnv: {
        XString info(4096);
        systemInfoText(info);
        info.truncate(kInfoTextLimit);
        output(info.c_str());
        return 0;
    }
    default:
        output("Unknown LIST command");
        return -1;
    }
}

// Returns 0 in every case. A failed test, or an unknown test type, is recorded by testResult, so
// execute does not print a second error for the line.
int ScriptRunner::runTest()
{
    const ScriptParser &p = *parser_;
    switch (p.subcommand()) {
    case ScriptCode::kVerify:
        // The index folder is word 2 of this line, not the one chosen by SET.
        testResult(verifyIndex(p.word(2)) != -1);
        return 0;
    case ScriptCode::kReport: {
        XString error(kTextCapacity);
        XFilename report(p.word(2));
        inWorkFolder(report);
        // error appears twice in this call, which works because both uses are references:
        // testResult reads the text after verifyReport has written it. Taken by value, the reason
        // could be copied before the check ran.
        testResult(verifyReport(report.c_str(), p.word(3), p.word(4), error) != -1, error);
        return 0;
    }
    case ScriptCode::kResults: {
        // The positions from the fifth word on, ended by 0.
        int32_t expected[ScriptParser::kMaxWords + 1];
        int32_t n = 0;
        for (int32_t i = 4; i < p.count(); ++i) {
            // A word that is no number also converts to 0 and so ends the list. For the words 3 17
            // the array becomes 3, 17, 0.
            const int32_t position = static_cast<int32_t>(std::strtol(p.word(i), nullptr, 10));
            if (position == 0)
                break;
            expected[n++] = position;
        }
        // The loop starts at word 4, so with at most kMaxWords words on a line the closing 0 has
        // room.
        expected[n] = 0;
        XString error(kTextCapacity);
        XFilename listing(p.word(2));
        inWorkFolder(listing);
        testResult(SearchResultsFile::compareListing(listing.c_str(), p.word(3), expected, error) != -1, error);
        return 0;
    }
    case ScriptCode::kMem: {
        memCheck(__FILE__, __LINE__, "script TEST MEM");
        XString report(4096);
        heapStatusText(report);
        report.truncate(kInfoTextLimit);
        output(report.c_str());
        return 0;
    }
    default:
        testResult(false);
        output("*** Unknown test type ***");
        return 0;
    }
}

int ScriptRunner::runReport()
{
    const ScriptParser &p = *parser_;
    // A missing, non-numeric, zero or negative fourth word all lead to the default of 30; "12"
    // gives 12.
    int32_t context = p.count() > 3 ? static_cast<int32_t>(std::strtol(p.word(3), nullptr, 10)) : 0;
    if (context <= 0)
        context = 30;
    // Plain names in the work folder, as SET RESULTS takes them.
    XFilename resultsName(p.word(1));
    XFilename reportName(p.word(2));
    inWorkFolder(resultsName);
    inWorkFolder(reportName);
    SearchResultsFile results;
    if (results.open(resultsName.c_str(), kModeRead) != 0) {
        messageHandler.showMsgf(139, p.word(1));
        return -1;
    }
    // The results file stays owned here: it is open for the length of the report and closed before
    // the result is judged, on success and failure alike.
    const int result = makeSearchReport(results, reportName.c_str(), context, nullptr, 0);
    results.close();
    return result == 0 ? 0 : -1;
}

int ScriptRunner::runSystem()
{
    XString command(ScriptParser::kLineCapacity);
    command << parser_->restOfLine(1);
    command.trimRight();
    // The text of a SET command must be kept before it runs. When there is no room for it the
    // command is emptied, so the variable is not set, and the steps below go on with an empty
    // text.
    if (strncasecmp(command.c_str(), "SET", 3) == 0 && !keepScriptEnvironmentText(command.c_str())) {
        output("No more memory for environment variables.");
        command.clear();
    }
    XString line(kTextCapacity);
    line << "Executing command: \"" << command << "\"";
    output(line.c_str());
    // Reset so that the number printed with an error does not stem from an earlier call.
    errno = 0;
    // The engine's own command set: no shell, no program.
    const char *error = runCommand(command.c_str());
    if (error != nullptr) {
        line.clear();
        line << "Execution error: " << error << " (" << static_cast<int32_t>(errno) << ")\n";
        fail(line.c_str());
    }
    // An error was already printed and counted by fail; returning -1 would make execute report it
    // again.
    return 0;
}

void ScriptRunner::runWindow()
{
    switch (parser_->subcommand()) {
    case ScriptCode::kMax:
        maximizeHostWindow();
        break;
    case ScriptCode::kMin:
        minimizeHostWindow();
        break;
    case ScriptCode::kHide:
        hideHostWindow();
        break;
    // Any other word, or none, shows the window.
    default:
        showHostWindow();
        break;
    }
}
