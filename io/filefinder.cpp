/*
 * Searches the file system by path or wildcard pattern, in the FindFirst/FindNext style of Windows
 * but on POSIX calls. A search first collects the matching names in a sorted list, then findNext
 * walks that list, reads each entry's attributes when its turn comes and passes over those the
 * include switches reject. A first search must succeed before findNext yields anything. The
 * existence test and the unique naming of XFilename rest on the same search, so they see folders
 * too.
 */
#include "io/filefinder.h"

#include "io/filelog.h"
#include "objects/strings/cstrings.h"
#include "platform/pathsep.h"
#include "platform/win32error.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace {

bool hasWildcard(const char *name)
{
    return std::strpbrk(name, "*?") != nullptr;
}

// "*.*" follows the Windows convention and also takes names without a dot, such as "Makefile", so
// it must be caught before wildcardMatch.
bool matchesPattern(const std::string &name, const char *pattern)
{
    if (std::strcmp(pattern, "*.*") == 0 || std::strcmp(pattern, "*") == 0)
        return true;
    return wildcardMatch(name.c_str(), pattern);
}

}  // namespace

FindFileInfo::FindFileInfo() { clear(); }

void FindFileInfo::clear()
{
    path.clear();
    name.clear();
    size = 0;
    modified.clear();
    created.clear();
    lastAccess.clear();
    folder = hidden = system = readOnly = archive = 0;
}

// The copy constructor and operator= both go through here, so a new field has to be added here as
// well as in clear().
void FindFileInfo::assign(const FindFileInfo &other)
{
    if (this == &other)
        return;
    path = other.path;
    name = other.name;
    size = other.size;
    modified.assign(other.modified);
    created.assign(other.created);
    lastAccess.assign(other.lastAccess);
    folder = other.folder;
    hidden = other.hidden;
    system = other.system;
    readOnly = other.readOnly;
    archive = other.archive;
}

FindFileInfo::FindFileInfo(const FindFileInfo &other) { assign(other); }

FindFileInfo &FindFileInfo::operator=(const FindFileInfo &other)
{
    assign(other);
    return *this;
}

FileFinder::FileFinder()
    : includeFolders_(0), includeHidden_(1), includeSystem_(1), searching_(false), next_(0)
{
}

FileFinder::~FileFinder() { close(); }

// current_ keeps the last entry; a findNext after this returns -1 and leaves the last error alone.
void FileFinder::close()
{
    searching_ = false;
    names_.clear();
    next_ = 0;
}

int FileFinder::findFirst(const char *pattern)
{
    includeFolders_ = 0;
    return start(pattern);
}

int FileFinder::findFirstAll(const char *pattern)
{
    includeFolders_ = 1;
    return start(pattern);
}

int FileFinder::start(const char *pattern)
{
    close();
    current_.clear();
    if (pattern == nullptr || *pattern == '\0')
        return -1;
    const char *slash = std::strrchr(pattern, kPathSeparator);
    const std::string folder = slash == nullptr ? std::string(".")
                               : slash == pattern ? std::string(kPathSeparatorText)
                                                  : std::string(pattern, static_cast<std::size_t>(slash - pattern));
    std::string prefix = slash == nullptr ? std::string() : std::string(pattern, static_cast<std::size_t>(slash - pattern) + 1);
    const char *namePattern = slash == nullptr ? pattern : slash + 1;
    if (prefix.size() >= static_cast<std::size_t>(XFilename::kCapacity)) {
        setLastWin32Error(kWin32FilenameTooLong);
        return -1;
    }
    prefix_ = prefix.c_str();

    if (!hasWildcard(namePattern)) {
        struct stat st;
        // stat fails on a symbolic link whose target is gone; lstat then still finds the link
        // itself.
        if (stat(pattern, &st) != 0 && lstat(pattern, &st) != 0) {
            setLastErrorFromErrno(errno);
            return -1;
        }
        names_.emplace_back(namePattern);
    } else {
        DIR *dir = opendir(folder.c_str());
        if (dir == nullptr) {
            setLastErrorFromErrno(errno);
            return -1;
        }
        while (const struct dirent *entry = readdir(dir)) {
            const std::string entryName(entry->d_name);
            if (matchesPattern(entryName, namePattern))
                names_.push_back(entryName);
        }
        closedir(dir);
        // readdir promises no order. Sorting by byte value makes the results repeatable, with "B"
        // before "a".
        std::sort(names_.begin(), names_.end());
    }
    searching_ = true;
    next_ = 0;
    return findNext();
}

// False makes findNext pass over the entry: its path is too long, or it has vanished since the
// names were collected.
bool FileFinder::fill(const std::string &entryName)
{
    current_.clear();
    const std::string path = std::string(prefix_.c_str()) + entryName;
    if (path.size() >= static_cast<std::size_t>(XFilename::kCapacity)) {
        fileLogf("FileFinder: skipping a path of %zu characters in %s", path.size(), prefix_.c_str());
        return false;
    }
    struct stat st;
    if (stat(path.empty() ? "." : path.c_str(), &st) != 0 &&
        lstat(path.empty() ? "." : path.c_str(), &st) != 0)
        return false;
    current_.path = path.c_str();
    current_.name = entryName.c_str();
    // Keeps the low 32 bits: 5 GiB shows as 1073741824.
    current_.size = static_cast<uint32_t>(static_cast<uint64_t>(st.st_size) & 0xFFFFFFFFu);
    current_.modified.fromFileTime(st.st_mtim);
    current_.created.fromFileTime(st.st_ctim);
    current_.lastAccess.fromFileTime(st.st_atim);
    current_.folder = S_ISDIR(st.st_mode) ? 1 : 0;
    // Dot files count as hidden, but "." and ".." do not, so leaving out hidden entries does not
    // drop them.
    current_.hidden = !entryName.empty() && entryName[0] == '.' && entryName != "." && entryName != "..";
    // Looks at the owner's write bit alone, not at whether this process may write.
    current_.readOnly = (st.st_mode & S_IWUSR) == 0;
    current_.archive = current_.folder ? 0 : 1;
    return true;
}

bool FileFinder::accepted() const
{
    if (current_.folder && !includeFolders_)
        return false;
    if (current_.hidden && !includeHidden_)
        return false;
    if (current_.system && !includeSystem_)
        return false;
    return true;
}

int FileFinder::findNext()
{
    if (!searching_)
        return -1;
    while (next_ < names_.size()) {
        // The index moves on before the tests, so a rejected entry is not tried again.
        const std::string &entryName = names_[next_++];
        if (fill(entryName) && accepted())
            return 0;
    }
    current_.clear();
    // Also reached on a first search when nothing passes, as when findFirst names an existing
    // folder.
    setLastWin32Error(18);  // no more files
    return -1;
}

bool FileFinder::isDotEntry() const
{
    return std::strcmp(current_.name.c_str(), ".") == 0 || std::strcmp(current_.name.c_str(), "..") == 0;
}

// With a wildcard this gives the first match in sorted order; on failure out is left untouched.
int FileFinder::getFileInfo(const char *path, FindFileInfo &out)
{
    FileFinder finder;
    if (finder.findFirstAll(path) != 0)
        return -1;
    out = finder.current();
    return 0;
}

bool fileExists(const char *path)
{
    FileFinder finder;
    return finder.findFirstAll(path) == 0;
}

// A file name asks the file system through the finder; the name itself lies
// below the file layer.
bool XFilename::exists() const { return fileExists(c_str()); }

// Tests the current name first and changes it only if taken. Nothing is created, so the name is
// free only as of the test; -1 after 10000 taken names leaves it altered.
int XFilename::makeUnique()
{
    for (int step = 0; step < 10000; ++step) {
        if (!exists())
            return 0;
        bumpUniqueCounter();
    }
    return -1;
}
