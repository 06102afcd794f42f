/*
 * Copies open content files into a folder private to this process, under the names asked for, and
 * clears away folders left by processes that have ended. Make refuses a location inside the given
 * root, creates the process folder on first use, and gives each copy a subfolder of its own, so
 * equal names do not collide. The process id in the folder's name lets RemoveOld in a later
 * process recognise it as abandoned. The mutex guards folder_ and is held for a whole copy, so one
 * object makes its copies one at a time.
 */
#include "filter/privatecopies.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char *kPrefix = "tfcfe-copies-";
constexpr int kMaxTreeDepth = 2;  // the folder, a copy's folder, its file

// Empty when the path does not exist or cannot be resolved; otherwise absolute and free of links,
// which the prefix comparison in Make depends on.
std::string resolved(const std::string &path)
{
    char buffer[PATH_MAX];
    return realpath(path.c_str(), buffer) != nullptr ? std::string(buffer) : std::string();
}

// lstat makes a link fail the test; mode 0700 passes, 0750 does not.
bool isOwnPrivateFolder(const char *path)
{
    struct stat info {};
    return lstat(path, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
           (info.st_mode & 077) == 0;
}

std::string defaultBase()
{
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/' && isOwnPrivateFolder(runtime))
        return runtime;
    const char *tmp = std::getenv("TMPDIR");
    if (tmp != nullptr && tmp[0] == '/')
        return tmp;
    return "/tmp";
}

// Removes the entry `name` of the open folder `parent`, a folder's contents
// first, without following a link; deeper trees than the copies make are
// left.
void removeEntry(int parent, const char *name, int depth)
{
    // Linux reports EISDIR for a folder; other failures end the attempt.
    if (unlinkat(parent, name, 0) == 0 || errno != EISDIR)
        return;
    if (depth >= kMaxTreeDepth)
        return;
    const int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    // On success the stream owns fd and closedir closes it; on failure it must be closed here.
    DIR *folder = fdopendir(fd);
    if (folder == nullptr) {
        close(fd);
        return;
    }
    // Names are gathered first because removing entries during readdir may make it miss some.
    std::vector<std::string> names;
    while (dirent *entry = readdir(folder))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    for (const std::string &child : names)
        removeEntry(dirfd(folder), child.c_str(), depth + 1);
    closedir(folder);
    unlinkat(parent, name, AT_REMOVEDIR);
}

// The process id in "tfcfe-copies-<pid>-XXXXXX", or 0.
pid_t ownerOf(const char *name)
{
    if (std::strncmp(name, kPrefix, std::strlen(kPrefix)) != 0)
        return 0;
    char *end = nullptr;
    // "tfcfe-copies-4321-aB3xYz" gives 4321. Zero and negative ids are refused, since kill would
    // take them for process groups.
    const long pid = std::strtol(name + std::strlen(kPrefix), &end, 10);
    return end != nullptr && *end == '-' && pid > 0 && pid <= INT_MAX ? static_cast<pid_t>(pid) : 0;
}

// Signal 0 only tests for existence; EPERM means the process exists but may not be signalled by
// this user.
bool isRunning(pid_t pid) { return kill(pid, 0) == 0 || errno == EPERM; }

}  // namespace

PrivateCopies::PrivateCopies(std::string base) : base_(std::move(base)) {}

PrivateCopies &PrivateCopies::system()
{
    static PrivateCopies copies;
    return copies;
}

std::string PrivateCopies::Folder() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return folder_;
}

void PrivateCopies::RemoveOld()
{
    const std::string base = resolved(base_.empty() ? defaultBase() : base_);
    if (base.empty())
        return;
    const int fd = open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    DIR *folder = fdopendir(fd);
    if (folder == nullptr) {
        close(fd);
        return;
    }
    std::vector<std::string> stale;
    while (dirent *entry = readdir(folder)) {
        const pid_t owner = ownerOf(entry->d_name);
        if (owner == 0 || owner == getpid() || isRunning(owner))
            continue;
        struct stat info {};
        if (fstatat(dirfd(folder), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode) &&
            info.st_uid == geteuid())
            stale.emplace_back(entry->d_name);
    }
    for (const std::string &name : stale)
        removeEntry(dirfd(folder), name.c_str(), 0);
    closedir(folder);
}

// The caller holds mutex_. folder_ is set only on success, so a failed attempt is repeated by the
// next call.
bool PrivateCopies::makeFolder()
{
    if (!folder_.empty())
        return true;
    RemoveOld();
    const std::string base = resolved(base_.empty() ? defaultBase() : base_);
    if (base.empty())
        return false;
    std::string pattern = base + "/" + kPrefix + std::to_string(getpid()) + "-XXXXXX";
    // mkdtemp fills in the X's in place, so pattern becomes the real path; the folder gets mode
    // 0700.
    if (mkdtemp(pattern.data()) == nullptr)
        return false;
    folder_ = pattern;
    return true;
}

bool PrivateCopies::Make(const ContentFile &file, const std::string &name, const std::string &root, std::string &path,
                         FileIdentity &identity)
{
    if (!file.IsOpen() || name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        return false;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!root.empty()) {
        // Checked before anything is made there.
        std::string inside = resolved(root);
        const std::string where = folder_.empty() ? resolved(base_.empty() ? defaultBase() : base_) : folder_;
        if (inside.empty() || where.empty())
            return false;
        // The slash keeps siblings apart: with root /srv/content, /srv/content/tmp/ is refused but
        // /srv/content2/ is not.
        if (inside.back() != '/')
            inside += '/';
        if ((where + "/").compare(0, inside.size(), inside) == 0)
            return false;
    }
    if (!makeFolder())
        return false;
    std::string copyFolder = folder_ + "/XXXXXX";
    if (mkdtemp(copyFolder.data()) == nullptr)
        return false;
    const std::string target = copyFolder + "/" + name;
    const int out = open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    bool copied = out >= 0;
    char buffer[65536];
    for (off_t at = 0; copied;) {
        // Reading at an explicit offset leaves the descriptor's own file position unchanged.
        const ssize_t n = pread(file.Descriptor(), buffer, sizeof buffer, at);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            copied = false;
            break;
        }
        for (ssize_t done = 0; done < n && copied;) {
            const ssize_t w = write(out, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            // A write may take part of the block, so the loop goes on from there; zero bytes
            // counts as failure.
            copied = w > 0;
            done += w > 0 ? w : 0;
        }
        at += n;
    }
    struct stat info {};
    // Taken from the descriptor before it is closed, so the identity is that of the file just
    // written.
    copied = copied && fstat(out, &info) == 0;
    // close can report a delayed write error, so its failure discards the copy.
    if (out >= 0 && close(out) != 0)
        copied = false;
    if (!copied) {
        unlink(target.c_str());
        rmdir(copyFolder.c_str());
        return false;
    }
    path = target;
    identity.device = info.st_dev;
    identity.inode = info.st_ino;
    return true;
}
