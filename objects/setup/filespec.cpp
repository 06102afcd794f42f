/*
 * Gathers the files of a selection from up to four sources and writes them as list lines. The
 * record's pointers refer to the object's own sets, so each method that changes a set ends with
 * pointAtOwnCopies, or calls it right after the change. listFiles hands the patterns to one
 * DirSearcher, which walks the folder sources, while lines of the file list are checked with stat
 * here. The abort state is looked at between sources, so that a stop in one keeps the later ones
 * from starting.
 */
#include "objects/setup/filespec.h"

#include "io/fileops.h"
#include "objects/status/abortcheck.h"
#include "objects/messages/debuglog.h"
#include "objects/setup/dirsearcher.h"
#include "objects/strings/dstring.h"
#include "objects/strings/xfilename.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace {

constexpr int32_t kSetSize = 512;
constexpr int32_t kConditionsSize = 513;
constexpr int32_t kLineSize = 512;

void trimLine(std::string &line)
{
    // The cut comes before the trim, so white space that the cut leaves at the end is removed too.
    if (line.size() > static_cast<size_t>(kLineSize - 1))
        line.resize(static_cast<size_t>(kLineSize - 1));
    // getline takes off only the line feed; this also removes the carriage return of a list
    // written with CR LF ends.
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
        line.pop_back();
}

}  // namespace

FileSpec::FileSpec(AbortCheck *abortCheck)
    : include_(kSetSize), exclude_(kSetSize), folders_(kSetSize), conditions_(kConditionsSize),
      abortCheck_(abortCheck)
{
    clear();
}

FileSpec::FileSpec(AbortCheck *abortCheck, const trvFileSpec &spec) : FileSpec(abortCheck)
{
    assign(spec);
}

void FileSpec::clear()
{
    // The qualified name reaches the record's own clear; without it the method would call itself.
    trvFileSpec::clear();
    include_.clear();
    exclude_.clear();
    folders_.clear();
    conditions_.clear();
    pointAtOwnCopies();
}

void FileSpec::assign(const trvFileSpec &spec)
{
    // Source and target of the memcpy below must not overlap, and a record assigned to itself
    // needs no change.
    if (&spec == static_cast<const trvFileSpec *>(this))
        return;
    // The lists first: they may live in the record's own sets.
    StringSet include(spec.includeFilters);
    StringSet exclude(spec.excludeFilters);
    StringSet folders(spec.dirs);
    XString conditions(kConditionsSize);
    conditions = spec.fileConditions;
    // This also brings in the caller's pointers. They stay in the record only until
    // pointAtOwnCopies replaces them at the end.
    std::memcpy(static_cast<trvFileSpec *>(this), &spec, sizeof(trvFileSpec));
    // The fixed texts end inside their fields whatever the caller left.
    dir[sizeof dir - 1] = '\0';
    dirListName[sizeof dirListName - 1] = '\0';
    fileListName[sizeof fileListName - 1] = '\0';
    include_ = include;
    exclude_ = exclude;
    folders_ = folders;
    conditions_ = conditions;
    pointAtOwnCopies();
}

void FileSpec::pointAtOwnCopies()
{
    includeFilters = include_.getBuffer();
    excludeFilters = exclude_.getBuffer();
    dirs = folders_.getBuffer();
    fileConditions = conditions_.c_str();
}

bool FileSpec::hasNoIncludeFilters() const
{
    return include_.count() == 0 || (include_.count() == 1 && isBlank(include_.getString(0)));
}

void FileSpec::setIncludeFilter(const char *pattern)
{
    include_.clear();
    include_.append(pattern);
    pointAtOwnCopies();
}

// Reads the stored result and makes no new check; without an abort check the answer is false.
bool FileSpec::aborted() const { return abortCheck_ != nullptr && abortCheck_->lastResult != 0; }

bool FileSpec::missingFolder(XString &out) const
{
    // A blank text, or one that folderOf refuses, does not count as missing. The test uses the
    // path without its sub-folder mark, so "docs<+>" is looked up as the full path of docs.
    const auto missing = [](const char *text) {
        XFilename folder;
        bool recursive = false;
        return !isBlank(text) && DirSearcher::folderOf(text, folder, recursive) == 0 && !isDirectory(folder.c_str());
    };
    if (missing(dir)) {
        out = dir;
        return true;
    }
    for (int32_t i = 0; i < folders_.count(); ++i) {
        if (missing(folders_.getString(i))) {
            out = folders_.getString(i);
            return true;
        }
    }
    return false;
}

// The totals are added to, not set to zero, so the caller must initialise them.
void FileSpec::listFiles(std::ostream &out, bool withDate, bool withSize, int32_t &fileCount, int32_t &byteTotal)
{
    DirSearcher searcher(abortCheck_);
    searcher.setCallback(callback_);
    debugLog("FileSpec::listFiles... ");
    const int32_t flags = (withDate ? kListWithDate : 0) | (withSize ? kListWithSize : 0);

    // A FilterGroup without patterns matches nothing, so an empty include list would select no
    // file. The "*" stays in the record after the call.
    if (include_.count() == 0) {
        include_.append("*");
        pointAtOwnCopies();
    }
    for (int32_t i = 0; i < include_.count(); ++i)
        searcher.addInclude(include_.getString(i));
    for (int32_t i = 0; i < exclude_.count(); ++i)
        searcher.addExclude(exclude_.getString(i));

    if (!isBlank(dir))
        searcher.listFolder(out, dir, flags, fileCount, byteTotal);

    if (!aborted() && !isBlank(dirListName)) {
        debugLog("Listing files in directories listed in ", dirListName);
        std::ifstream list(dirListName);
        if (!list) {
            // Copied before the log call, since later library calls may change errno.
            const std::string code = std::to_string(errno);
            debugLog("--->> Unable to access directory list file <<---, errno = ", code.c_str());
        } else {
            searcher.listFolderList(out, list, flags, fileCount, byteTotal);
        }
    }

    for (int32_t i = 0; i < folders_.count() && !aborted(); ++i) {
        debugLog("Listing files in directory ", folders_.getString(i));
        searcher.listFolder(out, folders_.getString(i), flags, fileCount, byteTotal);
    }

    if (!aborted() && !isBlank(fileListName)) {
        debugLog("Listing files in file list ", fileListName);
        std::ifstream list(fileListName);
        if (!list) {
            debugLog("--->> Unable to access file list <<---");
            return;
        }
        std::string line;
        while (std::getline(list, line)) {
            // No searcher runs in this loop, so the abort check is polled here once a line.
            if (abortCheck_ != nullptr && abortCheck_->check() != 0)
                break;
            trimLine(line);
            if (line.empty())
                continue;
            struct stat st;
            // The path is tested before stat is asked. stat follows links, so a link to a regular
            // file passes, while folders and devices are refused.
            if (!DirSearcher::fitsListLine(line.c_str()) || ::stat(line.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
                debugLog("File not added to list because it does not exist: ", line.c_str());
                continue;
            }
            debugLog("   from file list: ", line.c_str());
            DateTime modified;
            modified.fromFileTime(st.st_mtim);
            DirSearcher::writeListLine(out, flags, modified, static_cast<int64_t>(st.st_size), line.c_str());
            // Both totals stop at their upper limit: a count of 2147483647 stays there instead of
            // turning negative.
            DirSearcher::addClamped(fileCount, 1);
            DirSearcher::addClamped(byteTotal, static_cast<int64_t>(st.st_size));
        }
    }
}
