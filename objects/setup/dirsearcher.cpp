/*
 * Walks a folder, and its subfolders when asked, and writes the files that pass the filters as
 * list lines. The walk keeps one open finder per level instead of recursing: depth_ picks the
 * finder, and state_ is 0 while that finder stands on an entry still to be looked at. start resets
 * everything and finds the first file, and findNext resumes from there; both leave the file found
 * in path_, date_ and size_. The list methods drive this pair, so they replace any search under
 * way on the same object.
 */
#include "objects/setup/dirsearcher.h"

#include "objects/status/abortcheck.h"
#include "objects/strings/casetable.h"
#include "objects/messages/debuglog.h"
#include "objects/strings/dstring.h"
#include "platform/pathsep.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <istream>
#include <ostream>
#include <string>
#include <sys/stat.h>

namespace {

constexpr int32_t kFilterTextSize = 512;
constexpr int32_t kFolderLineSize = 512;

// The path with control characters shown as '?', for the log.
std::string printable(const char *path)
{
    std::string text(path);
    for (char &c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    }
    return text;
}

void logUnlistable(const char *what, const char *path)
{
    const std::string shown = printable(path);
    debugLog(what, shown.c_str());
}

}  // namespace

DirSearcher::DirSearcher(AbortCheck *abortCheck)
    : recursive_(0), state_(-1), depth_(0),
      include_(FilterGroup::kDefaultPatterns, kFilterTextSize),
      exclude_(FilterGroup::kDefaultPatterns, kFilterTextSize), size_(0), abortCheck_(abortCheck)
{
}

void DirSearcher::resetFilters()
{
    include_.reset();
    exclude_.reset();
}

int32_t DirSearcher::getSize() const
{
    return size_ > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(size_);
}

// A list holds one path per line, so a line break in a name would split its entry. A blank at the
// end is refused because listFolderList trims line ends when it reads.
bool DirSearcher::fitsListLine(const char *path)
{
    if (path == nullptr || *path == '\0')
        return false;
    for (const char *p = path; *p != '\0'; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c < 0x20 || c == 0x7F)
            return false;
    }
    const char last = path[std::strlen(path) - 1];
    return last != ' ';
}

void DirSearcher::addClamped(int32_t &total, int64_t value)
{
    // Summed in 64 bits so that the limit is tested on the real total: 2147483000 + 1000 becomes
    // 2147483647 instead of wrapping negative.
    int64_t sum = static_cast<int64_t>(total) + value;
    if (sum > 0x7FFFFFFF)
        sum = 0x7FFFFFFF;
    if (sum < -0x7FFFFFFF - 1)
        sum = -0x7FFFFFFF - 1;
    total = static_cast<int32_t>(sum);
}

// Identifies a folder by device and inode, not by path. As stat follows links, a link back to a
// folder already entered is recognised, which keeps the walk from going round in circles. The call
// itself records the folder, so make it only when about to enter.
bool DirSearcher::firstVisit(const char *folder)
{
    struct stat st;
    if (::stat(folder, &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    return visited_.emplace(static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)).second;
}

// Opens the finder at depth_, which must already be the new level, and moves to the first entry
// that is not a dot entry. A nonzero state_ means that there is nothing to read at this level.
int DirSearcher::openLevel(const char *folder)
{
    XFilename pattern(folder);
    if (pattern.isEmpty() || pattern.append("*.*") != 0) {
        state_ = -1;
        return state_;
    }
    FileFinder &finder = finders_[depth_];
    state_ = finder.findFirstAll(pattern.c_str());
    while (state_ == 0 && finder.isDotEntry())
        state_ = finder.findNext();
    return state_;
}

void DirSearcher::advance()
{
    FileFinder &finder = finders_[depth_];
    state_ = finder.findNext();
    while (state_ == 0 && finder.isDotEntry())
        state_ = finder.findNext();
}

// Splits off the recursion marker: "/home/me <+>" gives "/home/me" with recursive set. The marker
// counts only after position 0, since a folder has to precede it, and whatever follows it is
// dropped.
int DirSearcher::folderOf(const char *folder, XFilename &out, bool &recursive)
{
    recursive = false;
    if (folder == nullptr)
        return -1;
    XString text(folder);
    text.trimRight();
    int32_t at = text.find("<+>");
    if (at <= 0)
        at = text.find("\"+\"");
    if (at > 0) {
        text.truncate(at);
        text.trimRight();
        recursive = true;
    }
    if (text.isBlank())
        return -1;
    out = text;
    return out.makeFullPath();
}

int DirSearcher::start(const char *folder)
{
    // An earlier search may have been left halfway with finders open at several levels.
    for (int32_t level = 0; level < kMaxLevels; ++level)
        finders_[level].close();
    visited_.clear();
    depth_ = 0;
    state_ = -1;
    recursive_ = 0;
    path_.clear();
    date_.clear();
    size_ = 0;
    XFilename top;
    bool recursive = false;
    if (folderOf(folder, top, recursive) != 0)
        return -1;
    recursive_ = recursive ? 1 : 0;
    // Records the top folder too, so a link further down that leads back to it is not entered.
    if (!firstVisit(top.c_str()))
        return -1;
    if (openLevel(top.c_str()) != 0)
        return -1;
    return findNext();
}

bool DirSearcher::testFile(const FindFileInfo &entry)
{
    const char *path = entry.path.c_str();
    if (!fitsListLine(path)) {
        logUnlistable("File left out: its name cannot be written as a list line: ", path);
        return false;
    }
    XString name(entry.name.c_str());
    XString full(path);
    name.toLower();
    full.toLower();
    // A name without a dot is tested with one added, "readme" as "readme.", so that patterns
    // containing a dot can match it. Only the copies change; path_ gets the real name.
    if (name.find('.') < 0) {
        name << '.';
        full << '.';
    }
    // An include pattern may match either the bare name or the full path, and an exclude pattern
    // matching either one overrides it.
    const bool accepted = (include_.matches(name.c_str()) || include_.matches(full.c_str())) &&
                          !exclude_.matches(name.c_str()) && !exclude_.matches(full.c_str());
    if (!accepted)
        return false;
    // Asked only after the filters, to spare the call for rejected names. Broken links, pipes and
    // devices drop out here.
    struct stat st;
    if (::stat(path, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    path_ = entry.path;
    date_.assign(entry.modified);
    size_ = static_cast<int64_t>(st.st_size);
    return true;
}

int DirSearcher::findNext()
{
    for (;;) {
        // This level is used up or could not be opened. At depth 0 the search is over, and state_
        // stays nonzero, so further calls return -1 again.
        if (state_ != 0) {
            if (depth_ == 0)
                return -1;
            finders_[depth_].close();
            --depth_;
            // The parent's finder still stands on the folder just left; without this step the same
            // entry would be looked at again.
            advance();
            continue;
        }
        const FindFileInfo &entry = finders_[depth_].current();
        if (!entry.folder) {
            // Tested before advancing, because entry refers to the finder's current record.
            // Advancing before the return lets the next call begin at the following entry.
            const bool accepted = testFile(entry);
            advance();
            if (accepted)
                return 0;
            continue;
        }
        // On the deepest level folders are passed over, as finders_ has no slot for another.
        if (recursive_ == 0 || depth_ >= kMaxLevels - 1) {
            advance();
            continue;
        }
        if (!fitsListLine(entry.path.c_str())) {
            logUnlistable("Folder left out: its name cannot be written as a list line: ", entry.path.c_str());
            advance();
            continue;
        }
        if (!firstVisit(entry.path.c_str())) {
            advance();
            continue;
        }
        const XFilename folder(entry.path);
        ++depth_;
        // The result needs no test here: a failure is left in state_, and the next turn of the
        // loop steps back up.
        openLevel(folder.c_str());
    }
}

void DirSearcher::writeListLine(std::ostream &out, int32_t flags, const DateTime &date, int64_t size,
                                const char *path)
{
    char head[64] = "";
    int n = 0;
    if ((flags & kListWithDate) != 0)
        n += std::snprintf(head + n, sizeof head - static_cast<size_t>(n), "%2.2d/%2.2d/%4.4d %2.2d:%2.2d:%2.2d ",
                           date.month, date.day, date.year, date.hour, date.minute, date.second);
    if ((flags & kListWithSize) != 0)
        std::snprintf(head + n, sizeof head - static_cast<size_t>(n), "%lld ", static_cast<long long>(size));
    out << head << path << '\n';
}

void DirSearcher::listFolder(std::ostream &out, const char *folder, int32_t flags, int32_t &count, int32_t &bytes)
{
    if (!out || isBlank(folder))
        return;
    int32_t running = 0;
    for (int found = start(folder); found == 0; found = findNext()) {
        // Checked before writing, so the file just found is neither listed nor counted after an
        // abort. Those already written still go into count below.
        if (abortCheck_ != nullptr && abortCheck_->check() != 0)
            break;
        writeListLine(out, flags, date_, size_, path_.c_str());
        addClamped(bytes, size_);
        ++running;
        // Reports the number within this folder, which begins again at 1 for the next one, while
        // count and bytes keep adding up over calls.
        callback_.call(running);
    }
    addClamped(count, running);
}

void DirSearcher::listFolderList(std::ostream &out, std::istream &in, int32_t flags, int32_t &count, int32_t &bytes)
{
    std::string line;
    while (std::getline(in, line)) {
        // The check in listFolder ends only that folder's listing; this one keeps the next line
        // from being started.
        if (abortCheck_ != nullptr && abortCheck_->check() != 0)
            break;
        if (line.size() > static_cast<size_t>(kFolderLineSize - 1))
            line.resize(static_cast<size_t>(kFolderLineSize - 1));
        // Also removes the carriage return of a CR LF line end, which getline leaves in place.
        while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
            line.pop_back();
        if (!line.empty())
            listFolder(out, line.c_str(), flags, count, bytes);
    }
}
