// ScriptRunner: runs one script (api/script/scriptparser.h) from its first
// command to QUIT, its end or a cancel. SET lines choose the index, the
// documents, the search and the listing switches; every other command is
// one engine operation: index jobs, verification, searches over indexes or
// folders, listings, reports, options, the built-in system commands and
// self-tests whose results are PASSED or FAILED lines. trvsRunScript runs
// scripts through it (dllInterface::RunScript).
//
// Every output line goes to the output callback (kind 1) and, with a line
// break, to the end of the log file: the script's name with its extension
// replaced by "log". For the length of the run both message channels show
// their texts as output lines and questions are answered yes; the
// destructor gives the channels their callbacks back.
//
// A run changes process-wide settings that outlive it: the right margin of
// text formatting (at least 160 columns), the environment variables LOG
// and those SYSTEM SET sets, the user options OPTION sets (applied and
// kept in memory, not saved), and the index library SET LIB loads. Runs
// must not overlap each other or other engine calls.
#ifndef API_SCRIPT_SCRIPTRUNNER_H
#define API_SCRIPT_SCRIPTRUNNER_H

#include "objects/messages/messagehandler.h"
#include "objects/strings/xfilename.h"
#include "objects/strings/xstring.h"

#include <cstdint>
#include <memory>

class ImportFile;
class IndexJobEditor;
class IOFile;
class ScriptParams;
class ScriptParser;
class SearchJob;

class ScriptRunner {
public:
    using OutputFn = void (*)(void *data, int32_t kind, const char *text);
    // An output line is cut at kTextCapacity - 1 characters.
    static constexpr int32_t kTextCapacity = 30512;
    static constexpr int32_t kRightMarginColumns = 160;

    ScriptRunner();
    // Gives both message channels their callbacks back.
    ~ScriptRunner();
    ScriptRunner(const ScriptRunner &) = delete;
    ScriptRunner &operator=(const ScriptRunner &) = delete;

    // True when every owned object was made.
    bool isReady() const { return ready_; }
    // Where output lines go besides the log (null: the log alone).
    void setOutput(OutputFn fn, void *data)
    {
        outputFn_ = fn;
        outputData_ = data;
    }

    // Prepares the log (an old one is deleted), sets LOG, turns the message
    // channels to the output, writes the run's heading and opens the
    // script. 0, or -1 after message 117 (the script cannot be read, or
    // its log would be the script itself: nothing is deleted then) or
    // message 173 (its first line is not TEXTROVA SCRIPT).
    int open(const char *scriptName);
    // Runs the commands after the heading line. 0, or -1 when the script is
    // not open or any line failed (a failed line does not stop the run).
    int execute();
    // One command by its code: 0, or -1 (also for a code that is no
    // command). Failed tests and system commands are reported by their own
    // lines and make execute's result -1 without failing here.
    int executeCommand(int32_t code);

    // One output line: a numbered message text loses its 8-character head.
    void output(const char *text);

    const XFilename &logName() const { return logName_; }
    const XFilename &scriptName() const { return scriptName_; }
    IndexJobEditor &jobEditor() { return *jobEditor_; }
    SearchJob &searchJob() { return *searchJob_; }
    ScriptParams &params() { return *params_; }
    bool aborted() const { return aborted_ != 0; }

private:
    int doSet();
    int runIndexJob(int32_t code);
    int runVerify();
    int runSearch(bool indexed);
    int runList();
    int runTest();
    int runReport();
    int runSystem();
    void runWindow();
    int listDocumentText(const char *document, IOFile &out);

    // The output target of LIST and SEARCH; true when it is appended to.
    bool outputTarget(XFilename &target) const;
    // Opens the target at its end or emptied; false when it cannot be.
    static bool openTarget(IOFile &out, const char *target, bool append);
    void timeStamp(const char *label);
    void timeStamp(const char *label, const char *what);
    void testResult(bool passed);
    // The test's line, and for a failure the reason the check gave.
    void testResult(bool passed, const XString &why);
    // Prints a text and counts the line failed.
    void fail(const char *text);
    void printf1(const char *format, const char *value);
    // The selected index's name after the heading, and its folder on the
    // next line under the name.
    void printIndex(const char *heading);
    bool logIsScript() const;

    static void showText(void *data, const char *textList);
    static int32_t answerYes(void *data, const char *textList);
    static int32_t askAll(void *data, const char *textList);
    static ScriptRunner *checked(void *data);

    uint32_t mark_;
    XFilename logName_;
    std::unique_ptr<SearchJob> searchJob_;
    std::unique_ptr<IndexJobEditor> jobEditor_;
    std::unique_ptr<ImportFile> reader_;
    std::unique_ptr<ScriptParams> params_;
    XFilename scriptName_;
    MessageCallbacks savedMessages_;
    MessageCallbacks savedErrors_;
    std::unique_ptr<ScriptParser> parser_;
    int32_t aborted_ = 0;
    int32_t ready_ = 0;
    int32_t quit_ = 0;
    int32_t failed_ = 0;     // a line of this run failed
    bool channelsTurned_ = false;
    OutputFn outputFn_ = nullptr;
    void *outputData_ = nullptr;
};

#endif
