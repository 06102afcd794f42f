#include "filter/contentfile.h"

#include "filter/contentpath.h"

#include <cerrno>
#include <climits>
#include <deque>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace {

// As many links as the kernel itself follows in one path.
constexpr int kMaxLinks = 40;

// Closes a descriptor when it goes out of scope.
class OwnedDescriptor {
public:
    explicit OwnedDescriptor(int fd = -1) : fd_(fd) {}
    OwnedDescriptor(const OwnedDescriptor &) = delete;
    OwnedDescriptor &operator=(const OwnedDescriptor &) = delete;
    OwnedDescriptor(OwnedDescriptor &&other) noexcept : fd_(other.release()) {}
    OwnedDescriptor &operator=(OwnedDescriptor &&other) noexcept
    {
        reset(other.release());
        return *this;
    }
    ~OwnedDescriptor() { reset(); }

    int get() const { return fd_; }
    int release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset(int fd = -1)
    {
        if (fd_ >= 0)
            close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

// The non-empty components of `path`; "." is dropped, ".." kept.
std::deque<std::string> Components(const std::string &path)
{
    std::deque<std::string> components;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        if (end > start && path.compare(start, end - start, ".") != 0)
            components.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return components;
}

// The target of the link `name` in the folder `folderFd`; false when it is
// not a link.
bool ReadLink(int folderFd, const std::string &name, std::string &target)
{
    std::vector<char> buffer(PATH_MAX + 1);
    const ssize_t length = readlinkat(folderFd, name.c_str(), buffer.data(), buffer.size());
    if (length < 0 || static_cast<size_t>(length) >= buffer.size())
        return false;
    target.assign(buffer.data(), static_cast<size_t>(length));
    return true;
}

// `path` (absolute) lies at or below `folder` (resolved, without trailing
// '/'; empty for "/"); `rest` receives what follows the folder.
bool SplitBelow(const std::string &path, const std::string &folder, std::string &rest)
{
    if (path.compare(0, folder.size(), folder) != 0 ||
        (path.size() > folder.size() && path[folder.size()] != '/'))
        return false;
    rest = path.substr(folder.size());
    return true;
}

int WalkBeneath(int rootFd, const std::string &realRoot, const std::string &relative, int flags)
{
    // The folders from the root down to where the walk stands, each held
    // open, so that nothing renamed meanwhile changes where ".." leads.
    std::vector<OwnedDescriptor> folders;
    folders.emplace_back(fcntl(rootFd, F_DUPFD_CLOEXEC, 0));
    if (folders.back().get() < 0)
        return -1;
    std::deque<std::string> pending = Components(relative);
    int links = 0;
    while (!pending.empty()) {
        const std::string name = pending.front();
        pending.pop_front();
        if (name == "..") {
            if (folders.size() == 1) {
                errno = EXDEV;
                return -1;
            }
            folders.pop_back();
            continue;
        }
        const bool last = pending.empty();
        const int at = folders.back().get();
        const int fd = last ? openat(at, name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC)
                            : openat(at, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            if (last)
                return fd;
            folders.emplace_back(fd);
            continue;
        }
        const int failure = errno;
        std::string target;
        if ((failure != ELOOP && failure != ENOTDIR) || !ReadLink(at, name, target)) {
            errno = failure;
            return -1;
        }
        if (++links > kMaxLinks) {
            errno = ELOOP;
            return -1;
        }
        if (!target.empty() && target[0] == '/') {
            std::string rest;
            if (!SplitBelow(target, realRoot, rest)) {
                errno = EXDEV;
                return -1;
            }
            folders.resize(1);
            target = rest;
        }
        std::deque<std::string> expanded = Components(target);
        pending.insert(pending.begin(), expanded.begin(), expanded.end());
    }
    // Nothing left to walk: the path names the folder the walk stands in.
    return openat(folders.back().get(), ".", flags | O_CLOEXEC);
}

// -1 with errno ENOSYS where the kernel or its filters lack openat2.
int KernelBeneath(int rootFd, const std::string &relative, int flags)
{
#ifdef SYS_openat2
    struct open_how how {};
    how.flags = static_cast<uint64_t>(flags | O_CLOEXEC);
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    const std::string path = relative.empty() ? "." : relative;
    return static_cast<int>(syscall(SYS_openat2, rootFd, path.c_str(), &how, sizeof how));
#else
    (void)rootFd;
    (void)relative;
    (void)flags;
    errno = ENOSYS;
    return -1;
#endif
}

// Failures of openat2 that the walk of our own would meet as well.
bool IsFinalFailure(int error)
{
    return error == ENOENT || error == ENOTDIR || error == EACCES || error == ELOOP ||
           error == ENAMETOOLONG || error == ENXIO || error == ENODEV;
}

bool IsExecutableMode(mode_t mode)
{
    return (mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
}

FileIdentity IdentityOf(const struct stat &info)
{
    FileIdentity identity;
    identity.device = static_cast<uint64_t>(info.st_dev);
    identity.inode = static_cast<uint64_t>(info.st_ino);
    return identity;
}

}  // namespace

int OpenBeneath(int rootFd, const std::string &realRoot, const std::string &relative, int flags,
                BeneathWalk walk)
{
    size_t skip = 0;
    while (skip < relative.size() && relative[skip] == '/')
        ++skip;
    const std::string path = relative.substr(skip);
    if (walk == BeneathWalk::kernel) {
        const int fd = KernelBeneath(rootFd, path, flags);
        if (fd >= 0 || IsFinalFailure(errno))
            return fd;
        // Not there (ENOSYS, EPERM from a system-call filter), or a link the
        // kernel refuses that may still lead inside (an absolute one), or a
        // rename during the walk (EAGAIN): our own walk decides.
    }
    return WalkBeneath(rootFd, realRoot, path, flags);
}

bool PathStillNames(const std::string &path, const FileIdentity &identity)
{
    if (path.empty() || path[0] != '/')
        return false;
    std::deque<std::string> components = Components(path);
    if (components.empty())
        return false;
    for (const std::string &component : components) {
        if (component == "..")
            return false;
    }
    OwnedDescriptor folder(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    while (folder.get() >= 0 && components.size() > 1) {
        folder.reset(openat(folder.get(), components.front().c_str(),
                            O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        components.pop_front();
    }
    if (folder.get() < 0)
        return false;
    // O_PATH with O_NOFOLLOW opens a link itself, which is no regular file.
    const OwnedDescriptor file(openat(folder.get(), components.front().c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    return file.get() >= 0 && fstat(file.get(), &info) == 0 && S_ISREG(info.st_mode) &&
           !IsExecutableMode(info.st_mode) && IdentityOf(info) == identity;
}

ContentFile::~ContentFile()
{
    if (fd_ >= 0)
        close(fd_);
}

bool ContentFile::Open(const std::string &root, const std::string &part, BeneathWalk walk)
{
    if (fd_ >= 0)
        close(fd_);
    fd_ = -1;
    if (root.empty() || root[0] != '/' || !IsContentPart(part))
        return false;
    std::string realRoot = RealPath(root);
    if (realRoot.empty())
        return false;
    if (realRoot == "/")
        realRoot.clear();
    const OwnedDescriptor rootFd(open(realRoot.empty() ? "/" : realRoot.c_str(),
                                      O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (rootFd.get() < 0)
        return false;
    std::string relative = part;
    for (char &c : relative) {
        if (c == '\\')
            c = '/';
    }
    // Non-blocking, so that a pipe or device put in the content folder
    // cannot hold the server thread.
    OwnedDescriptor file(OpenBeneath(rootFd.get(), realRoot, relative, O_RDONLY | O_NOCTTY | O_NONBLOCK, walk));
    struct stat info {};
    if (file.get() < 0 || fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    fd_ = file.release();
    size_ = static_cast<uint64_t>(info.st_size);
    identity_ = IdentityOf(info);
    executable_ = IsExecutableMode(info.st_mode);
    realRoot_ = std::move(realRoot);
    return true;
}

std::string ContentFile::ResolvedPath() const
{
    if (fd_ < 0)
        return std::string();
    std::string path;
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    std::vector<char> buffer(PATH_MAX + 1);
    const ssize_t length = readlink(self.c_str(), buffer.data(), buffer.size());
    if (length <= 0 || static_cast<size_t>(length) >= buffer.size())
        return std::string();
    path.assign(buffer.data(), static_cast<size_t>(length));
    std::string rest;
    if (path[0] != '/' || !SplitBelow(path, realRoot_, rest) || rest.size() < 2)
        return std::string();
    return path;
}
