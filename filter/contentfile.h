// Files of the viewer's content root as the filter sends them or hands them
// to the desktop: a file is opened beneath the root without following any
// link out of it, and checked on its open descriptor, so that what goes out
// is exactly the file that was checked, whatever someone who can write inside
// the root swaps in meanwhile.
#ifndef FILTER_CONTENTFILE_H
#define FILTER_CONTENTFILE_H

#include <cstdint>
#include <string>

// Names one file whatever path leads to it.
struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;

    bool operator==(const FileIdentity &other) const
    {
        return device == other.device && inode == other.inode;
    }
};

// How a path is followed beneath the root's descriptor.
enum class BeneathWalk {
    kernel,      // openat2 with RESOLVE_BENEATH, else the walk of our own
    components,  // the walk of our own only: one component at a time, O_NOFOLLOW
};

// Opens `relative` beneath the folder `rootFd` with `flags` (an O_RDONLY
// kind of open; O_NOFOLLOW and O_CLOEXEC are added). A symbolic link on the
// way is followed only where it stays beneath the root: a relative link
// through its own folder, an absolute one when it names a place inside
// `realRoot` (the root's resolved path, without trailing '/'). ".." may not
// climb above the root. Leading separators of `relative` are ignored.
// Returns the new descriptor (the caller closes it), or -1 with errno set
// (EXDEV for a way out of the root).
int OpenBeneath(int rootFd, const std::string &realRoot, const std::string &relative, int flags,
                BeneathWalk walk = BeneathWalk::kernel);

// True when the absolute `path` still names `identity` as a regular file
// without execute permission, reached from "/" without meeting any symbolic
// link: what the desktop will open is the file that was checked. False for a
// relative path or one with a ".." component.
bool PathStillNames(const std::string &path, const FileIdentity &identity);

// One open regular file beneath the content root.
class ContentFile {
public:
    ContentFile() = default;
    ContentFile(const ContentFile &) = delete;
    ContentFile &operator=(const ContentFile &) = delete;
    ~ContentFile();

    // Opens root + `part` (text from a request or the catalogue; '\' counts
    // as '/') for reading, closing what was open before. Refused (false,
    // nothing open) when `part` breaks the rules of IsContentPart, the root
    // is empty, relative or missing, the way leaves the root, or the file is
    // not a regular file. A pipe or device is never waited for.
    bool Open(const std::string &root, const std::string &part, BeneathWalk walk = BeneathWalk::kernel);

    bool IsOpen() const { return fd_ >= 0; }
    // REQUIRES: IsOpen().
    int Descriptor() const { return fd_; }
    uint64_t Size() const { return size_; }
    FileIdentity Identity() const { return identity_; }
    // Anyone may execute it.
    bool IsExecutable() const { return executable_; }

    // The open file's fully resolved path, as the system names it now; empty
    // when it has none or it no longer lies inside the root.
    std::string ResolvedPath() const;

private:
    int fd_ = -1;
    uint64_t size_ = 0;
    FileIdentity identity_;
    bool executable_ = false;
    std::string realRoot_;  // without trailing '/'
};

#endif
