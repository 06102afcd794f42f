/*
 * Makes search reports and checks finished ones. makeSearchReport turns the chosen records into
 * offsets; makeReportFromItems then copies the results file to the report path, opens and closes
 * the copy as a report, and has a SearchReportMaker add the text. verifyReport goes the other way:
 * it reads a report back line by line as an imported document, tracks the heading it is under, and
 * looks for the wanted text only beneath headings that namesDocument accepts.
 */
#include "api/report/searchreport.h"

#include "api/report/searchreportfile.h"
#include "import/importfile.h"
#include "import/importfileexception.h"
#include "import/textline.h"
#include "import/typecodes.h"
#include "io/fileops.h"
#include "io/openmode.h"
#include "objects/containers/bitvector.h"
#include "objects/messages/debuglog.h"
#include "objects/messages/messagehandler.h"
#include "objects/messages/messagenumbers.h"
#include "objects/strings/xstring.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// True when both names reach the same file.
bool sameFile(const char *a, const char *b)
{
    struct stat first;
    struct stat second;
    // Device and inode together identify a file, so links and differently spelled paths are
    // caught. A path that does not exist yet gives false, which is the usual case for a new
    // report.
    return stat(a, &first) == 0 && stat(b, &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

int writeRefused(const char *path) { return messageHandler.showMsgf(msgUnableToWriteFile, path); }

int makeReportFromItems(SearchResultsFile &results, const char *reportPath, int32_t context,
                        const std::vector<int32_t> &items, uint32_t flags)
{
    const char *source = results.getFileName().c_str();
    // A report over its own results file would copy the file onto itself.
    if (sameFile(source, reportPath) || std::string(source) == reportPath)
        return writeRefused(reportPath);
    // Only what the caller wrote and did not flush yet: a results file open
    // for reading has nothing to write, and writing it would fail.
    if (results.getDataFile() != nullptr && results.getDataFile()->isModified())
        results.getDataFile()->flush();
    // The copy must come after the flush, or records still held in memory would be missing from
    // the report.
    if (copyFile(reportPath, source, nullptr, nullptr) != 0)
        return writeRefused(reportPath);
    {
        // The block closes this object before the maker opens the same path. The result of close
        // is checked too, because a failed write may show only there.
        SearchReportFile report;
        if (report.open(reportPath, kModeCreateExclusive) != 0)
            return writeRefused(reportPath);
        if (report.close() != 0)
            return writeRefused(reportPath);
    }
    SearchReportMaker maker(reportPath, context, msgGeneratingReport, flags);
    if (!maker.ok()) {
        messageHandler.show("SRF:MR -- Unable to create search report");
        return -1;
    }
    try {
        return maker.run(items);
    } catch (const ImportFileException &e) {
        debugLog("makeSearchReport: ", e.message(), e.fileName());
    }
    return -1;
}

std::string lower(std::string text)
{
    for (char &c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

void trimRight(std::string &text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
}

void trimLeft(std::string &text)
{
    std::size_t n = 0;
    while (n < text.size() && std::isspace(static_cast<unsigned char>(text[n])))
        ++n;
    text.erase(0, n);
}

// The document's name from a heading's name line: "NAME (modified) (12)".
std::string headingName(std::string line)
{
    // The count has to go first, since the marker is recognised only at the very end: "b (2).txt
    // (modified) (12)" becomes "b (2).txt (modified)", then "b (2).txt". Searching from the right
    // keeps the earlier parenthesis in the name.
    const std::size_t count = line.rfind(" (");
    if (count != std::string::npos && !line.empty() && line.back() == ')')
        line.erase(count);
    const std::string modified = " (modified)";
    if (line.size() >= modified.size() && line.compare(line.size() - modified.size(), modified.size(), modified) == 0)
        line.erase(line.size() - modified.size());
    return line;
}

// The wanted name (lower case) as the whole path or as its trailing whole
// components; container paths count their members as components.
bool namesDocument(std::string path, const std::string &name)
{
    path = lower(path);
    // The spaced arrow is replaced before the bare '>', which would otherwise turn it into " -/ ".
    // Both "x.zip -> a.txt" and "x.zip>a.txt" end up as "x.zip/a.txt".
    for (std::size_t at; (at = path.find(" -> ")) != std::string::npos;)
        path.replace(at, 4, "/");
    std::replace(path.begin(), path.end(), '>', '/');
    std::replace(path.begin(), path.end(), '\\', '/');
    if (name.empty())
        return false;
    if (path == name)
        return true;
    // The character before the match must be a separator. For "data.txt" and "a.txt" the tail
    // matches, but the character at 8 - 5 - 1 = 2 is 't', so the name is refused.
    return path.size() > name.size() && path.compare(path.size() - name.size(), name.size(), name) == 0 &&
           path[path.size() - name.size() - 1] == '/';
}

} // namespace

int makeSearchReport(SearchResultsFile &results, const char *reportPath, int32_t context, const BitVector *selection,
                     uint32_t flags)
{
    if (reportPath == nullptr || !results.isOpen())
        return writeRefused(reportPath != nullptr ? reportPath : "");
    const bool all = selection == nullptr || selection->count() == 0;
    std::vector<int32_t> items;
    int32_t index = 0;
    // index counts the records walked, not those chosen, so it lines up with the selection's bits.
    // Records beyond the end of a shorter selection are left out.
    for (int more = results.first(); more == 0; more = results.next(), ++index)
        if (all || (index < selection->size() && selection->test(index) != 0))
            items.push_back(results.getRecordOffset());
    return makeReportFromItems(results, reportPath, context, items, flags);
}

int verifyReport(const char *reportPath, const char *documentName, const char *text, XString &error)
{
    error.clear();
    const std::string path = reportPath != nullptr ? reportPath : "";
    ImportFile report;
    try {
        if (report.openFile(path.c_str()) != 0) {
            error << "Unable to open file " << path.c_str();
            return -1;
        }
    } catch (const ImportFileException &) {
        error << "Unable to open file " << path.c_str();
        return -1;
    }
    if (report.getTypeCode() != TypeCode::kSearchReport) {
        error << "File " << path.c_str() << " is not a Search Report";
        return -1;
    }
    std::string name = documentName != nullptr ? documentName : "";
    std::string wanted = text != nullptr ? text : "";
    bool negated = false;
    // A '~' on either argument sets the same flag, so one is enough to reverse the whole check.
    if (!name.empty() && name[0] == '~') {
        negated = true;
        name.erase(0, 1);
    }
    if (!wanted.empty() && wanted[0] == '~') {
        negated = true;
        wanted.erase(0, 1);
    }
    trimRight(wanted);
    bool hitLinesOnly = false;
    // Looked for only after '~' is gone, so the two combine in that order: "~* word" demands that
    // no hit line of the document contains "word".
    if (!wanted.empty() && wanted[0] == '*') {
        hitLinesOnly = true;
        wanted.erase(0, 1);
        trimLeft(wanted);
    }
    const std::string lowerName = lower(name);

    bool documentFound = false;
    bool textFound = false;
    bool inDocument = false;
    int32_t skip = 0;          // lines of the heading still to pass
    bool nameLineNext = false;
    TextLine line;
    XString plain(4 * TextLine::kTextSize);
    try {
        for (bool more = true; more;) {
            line.clear();
            // The flag only stops the next pass; the line delivered together with the end of the
            // report is still examined below.
            more = report.getLine(line) == 0 && !report.atEnd();
            line.getText(plain);
            std::string current = plain.c_str();
            trimRight(current);
            // A heading is a rule, the name line, the date and a closing rule. The name line sets
            // inDocument for all that follows, up to the next rule.
            if (nameLineNext) {
                nameLineNext = false;
                inDocument = namesDocument(headingName(current), lowerName);
                documentFound = documentFound || inDocument;
                skip = 2;
                continue;
            }
            // The date and the closing rule of a heading.
            if (skip > 0) {
                --skip;
                continue;
            }
            if (current.compare(0, 17, std::string(17, '=')) == 0) {
                nameLineNext = true;
                inDocument = false;
                continue;
            }
            if (!inDocument)
                continue;
            std::string trimmed = current;
            trimLeft(trimmed);
            if (hitLinesOnly && current.compare(0, 2, "* ") != 0)
                continue;
            // An empty wanted text is found in every line, so a document name alone is satisfied
            // by the first line after its heading, or by the first hit line when only '*' was
            // given.
            if (trimmed.find(wanted) == std::string::npos)
                continue;
            if (negated) {
                error << "Item should not be retrieved: " << name.c_str();
                return -1;
            }
            textFound = true;
        }
    } catch (const ImportFileException &) {
        error << "File " << path.c_str() << " is not a Search Report";
        return -1;
    }
    // A negated check that gets this far met no forbidden line, so it succeeds even when the
    // document is absent from the report. Otherwise documentFound only selects which message
    // explains the failure.
    if (negated || textFound)
        return 0;
    if (documentFound)
        error << "Text not found in report for " << name.c_str() << ": \"" << wanted.c_str() << "\"";
    else
        error << "Document not retrieved: " << name.c_str();
    return -1;
}
