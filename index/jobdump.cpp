/*
 * Turns file selections, index jobs and search jobs into labelled text lines, appended to a string
 * the caller owns. The job dumps write their own fields and call dumpFileSpec for the selection
 * inside them, but only when the matching action is set. Two kinds of text reach the helpers:
 * fixed-size character fields, which may fill their array without a NUL, and double-NUL lists.
 * checkResultsTable stands apart as a plain test, which the search dump uses before it prints a
 * table's size.
 */
#include "index/jobdump.h"

#include "objects/containers/stringset.h"
#include "objects/memory/paramcheck.h"

#include <cstring>
#include <fstream>
#include <string>

namespace {

const char kIndent[] = "    ";

// A double-NUL list joined by blanks, entries with a blank quoted.
void appendList(XString &out, const char *list)
{
    // An absent or empty list adds nothing, so the caller's label stays with no text behind it.
    if (list == nullptr || *list == '\0')
        return;
    StringSet set(list);
    // The joined text is built in a string of 4096 characters; a longer list is cut there, before
    // it reaches the output.
    XString joined(4096);
    set.toDelimitedString(joined, ' ');
    out << joined;
}

// A fixed text field of the record: up to its first NUL, never past it.
void appendField(XString &out, const char *field, std::size_t size)
{
    // The search for the NUL stays inside the field. In a field of four bytes, "ab" followed by a
    // NUL gives two characters, while "abcd" without a NUL gives all four.
    const void *end = std::memchr(field, '\0', size);
    const std::size_t n = end == nullptr ? size : static_cast<std::size_t>(static_cast<const char *>(end) - field);
    out.append(field, static_cast<int32_t>(n));
}

// Only blanks and tabs up to the first NUL count as blank, so whatever lies behind the NUL has no
// influence.
bool blank(const char *field, std::size_t size)
{
    for (std::size_t i = 0; i < size && field[i] != '\0'; ++i)
        if (field[i] != ' ' && field[i] != '\t')
            return false;
    return true;
}

} // namespace

// Directory and list-name lines appear only when their fields hold text. The Include and Exclude
// lines are written for every selection, even with empty filters.
XString &dumpFileSpec(XString &out, const trvFileSpec *spec)
{
    if (spec == nullptr)
        return out;
    if (spec->dirs != nullptr && *spec->dirs != '\0') {
        out << kIndent << kIndent << "Directories: ";
        appendList(out, spec->dirs);
        out << "\n";
    }
    if (!blank(spec->dir, sizeof spec->dir)) {
        out << kIndent << kIndent << "Directory:  \"";
        appendField(out, spec->dir, sizeof spec->dir);
        out << "\"\n";
    }
    if (!blank(spec->dirListName, sizeof spec->dirListName)) {
        out << kIndent << kIndent << "Directories in ";
        // The field may lack a final NUL, so it is copied into a string that can be handed to the
        // stream as a C string.
        XString name;
        appendField(name, spec->dirListName, sizeof spec->dirListName);
        out << name;
        std::ifstream in(name.c_str());
        std::string line;
        // If the file did not open, the first getline fails and the loop body does not run.
        while (std::getline(in, line)) {
            // getline removes the line feed only; the carriage return of a CRLF file would
            // otherwise end up inside the quotes.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.find_first_not_of(" \t") == std::string::npos)
                continue;
            out << " \"" << line.c_str() << "\"";
        }
    }
    if (!blank(spec->fileListName, sizeof spec->fileListName)) {
        out << kIndent << kIndent << "FileListName: ";
        appendField(out, spec->fileListName, sizeof spec->fileListName);
        out << "\n";
    }
    out << kIndent << kIndent << "Include:    ";
    appendList(out, spec->includeFilters);
    out << "\n";
    out << kIndent << kIndent << "Exclude:    ";
    appendList(out, spec->excludeFilters);
    out << "\n";
    return out;
}

// Writes the actions on one line, then paths and options. The library, accent, case and
// relative-path settings are shown inside "Create(...)" and are therefore left out when the job
// creates no index.
XString &dumpIndexJob(XString &out, const trvIndexJob *job)
{
    if (job == nullptr)
        return out;
    out << kIndent << "Actions:           ";
    if (job->action.create != 0) {
        out << "Create(";
        if (job->addToLibrary != 0)
            out << "addToLibrary ";
        if (job->accentSensitive != 0)
            out << "accentSensitive ";
        if (job->caseSensitive != 0)
            out << "caseSensitive ";
        if (job->relativePaths != 0)
            out << "relativePaths ";
        out << ") ";
    }
    if (job->action.add != 0)
        out << "Add ";
    if (job->action.removeDeleted != 0)
        out << "RemoveDeleted ";
    if (job->action.remove != 0)
        out << "Remove ";
    if (job->action.compress != 0)
        out << "Compress ";
    out << "\n";
    out << kIndent << "IndexPath:         ";
    appendField(out, job->indexPath, sizeof job->indexPath);
    out << "\n" << kIndent << "IndexName:         ";
    appendField(out, job->indexName, sizeof job->indexName);
    out << "\n";
    if (!blank(job->toRemoveListName, sizeof job->toRemoveListName)) {
        out << kIndent << "ToRemoveList:     ";
        appendField(out, job->toRemoveListName, sizeof job->toRemoveListName);
        out << "\n";
    }
    // Only the address is printed, as a number; the object behind it is not read.
    if (job->dataSource != nullptr)
        out << kIndent << "dataSource:       " << static_cast<unsigned long>(reinterpret_cast<uintptr_t>(job->dataSource))
            << "\n";
    out << kIndent << "Options:           "
        << (job->allowConcurrentAccess != 0 ? "allowConcurrentAccess=yes " : "allowConcurrentAccess=no ");
    if ((job->indexingFlags & trvAlwaysAdd) != 0)
        out << "trvAlwaysAdd ";
    out << "\n";
    // toAdd is dumped only for an adding job; other jobs get no file section.
    if (job->action.add != 0) {
        out << kIndent << "Files to Index:   \n";
        dumpFileSpec(out, &job->toAdd);
        out << "\n";
    }
    return out;
}

// The null tests come first, so a missing table or array ends the check before the counts matter.
// With maxCount 100, a count of 0 or 100 passes, while 101 or -1 fails.
bool checkResultsTable(const trvRetrievedFileTable *table)
{
    return table != nullptr && table->fileTable != nullptr && table->sortOrder != nullptr && table->maxCount >= 1 &&
           table->count >= 0 && table->count <= table->maxCount;
}

XString &dumpSearchJob(XString &out, const trvSearchJob *job)
{
    // Set before the null test, so the caller's string changes its radix even when there is no job
    // to dump. A maxFilesToRetrieve of 100 is then written as hexadecimal 64.
    out.setHex();
    if (job == nullptr)
        return out;
    out << "SearchJob:\n";
    out << kIndent << "request:              ";
    appendField(out, job->request, sizeof job->request);
    out << "\n";
    // The pointer is tested before its text is appended; text that fails the test leaves the line
    // out.
    if (job->request2 != nullptr && isGoodText(job->request2, 8192))
        out << kIndent << "request2: " << job->request2 << "\n";
    out << kIndent << "output.listingName:   ";
    appendField(out, job->output.listingName, sizeof job->output.listingName);
    out << "\n" << kIndent << "output.resultsName:   ";
    appendField(out, job->output.resultsName, sizeof job->output.resultsName);
    out << "\n" << kIndent << "output.listingFlags:  " << job->output.listingFlags << "\n";
    // The memory is probed before checkResultsTable reads the fields, and this order matters
    // because the second test dereferences the pointer. The size printed is the capacity,
    // maxCount, not the number of results held.
    if (job->resultsBuffer != nullptr) {
        out << kIndent << "job.resultsBuffer:    Present";
        // Checked only when the listing goes to it: else it may dangle.
        if (isBadReadPtr(job->resultsBuffer, sizeof *job->resultsBuffer) || !checkResultsTable(job->resultsBuffer))
            out << " but invalid\n";
        else
            out << ", size = " << job->resultsBuffer->maxCount << "\n";
    }
    out << kIndent << "maxFilesToRetrieve:   " << job->maxFilesToRetrieve << "\n";
    out << kIndent << "searchFlags:          " << job->searchFlags << "\n";
    out << kIndent << "fuzziness:            " << job->fuzziness << "\n";
    out << kIndent << "fileConditions:       ";
    appendField(out, job->fileConditions, sizeof job->fileConditions);
    out << "\n" << kIndent << "getSortType:          " << job->sortFlags << "\n";
    out << kIndent << "pReportCallBack:      "
        << static_cast<unsigned long>(reinterpret_cast<uintptr_t>(job->pReportCallBack)) << "\n";
    out << kIndent << "pReportData:          " << static_cast<unsigned long>(reinterpret_cast<uintptr_t>(job->pReportData))
        << "\n";
    out << kIndent << "searchHandle:         " << static_cast<unsigned long>(reinterpret_cast<uintptr_t>(job->searchHandle))
        << "\n";
    out << kIndent << "action.searchFiles:   " << (job->action.searchFiles != 0 ? "Yes" : "No") << "\n";
    out << kIndent << "action.searchIndexes: " << (job->action.searchIndexes != 0 ? "Yes" : "No") << "\n";
    // The selection is dumped only when files are searched; the list of indexes after it is
    // written for every job.
    if (job->action.searchFiles != 0) {
        out << kIndent << "Files to Search\n";
        dumpFileSpec(out, &job->filesToSearch);
        out << "\n";
    }
    out << kIndent << "indexesToSearch:      ";
    appendList(out, job->indexesToSearch);
    out << "\n" << "End\n";
    return out;
}
