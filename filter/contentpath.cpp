#include "filter/contentpath.h"

#include "filter/urltext.h"

#include <cstdlib>
#include <memory>
#include <sys/stat.h>

namespace {

// Extensions the desktop would run rather than show.
constexpr const char *kProgramExtensions[] = {
    "exe", "dll", "com", "bat", "cmd", "pif", "scr", "msi", "vbs", "vbe", "js", "jse",
    "wsf", "wsh", "hta", "cpl", "jar", "sh", "bash", "csh", "ksh", "zsh", "run", "bin",
    "appimage", "desktop", "py", "pl", "rb", "so", "elf", "deb", "rpm", "lnk", "url",
};

bool HasParentSegment(const std::string &path)
{
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = path.size();
        if (path.compare(start, end - start, "..") == 0)
            return true;
        start = end + 1;
    }
    return false;
}

bool HasDriveOrSharePrefix(const std::string &path)
{
    const bool separatorPair =
        path.size() >= 2 && (path[0] == '/' || path[0] == '\\') && (path[1] == '/' || path[1] == '\\');
    const bool drive = path.size() >= 2 && path[1] == ':' &&
                       ((path[0] >= 'a' && path[0] <= 'z') || (path[0] >= 'A' && path[0] <= 'Z'));
    return separatorPair || drive;
}

// The resolved form of an existing path; empty when it cannot be resolved.
std::string RealPath(const std::string &path)
{
    std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : std::string();
}

bool LiesInside(const std::string &path, const std::string &folder)
{
    if (folder == "/")
        return !path.empty() && path[0] == '/';
    return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                              path[folder.size()] == '/');
}

}  // namespace

bool ResolveContentPath(const std::string &root, const std::string &part, bool mustExist,
                        std::string &resolved)
{
    if (root.empty() || root[0] != '/')
        return false;
    const std::string decoded = PercentDecode(part);
    if (decoded.find('\0') != std::string::npos || part.find('\0') != std::string::npos ||
        HasParentSegment(decoded) || HasDriveOrSharePrefix(decoded))
        return false;
    std::string joined = root + part;
    for (char &c : joined) {
        if (c == '\\')
            c = '/';
    }
    const std::string realRoot = RealPath(root);
    if (realRoot.empty())
        return false;
    const std::string real = RealPath(joined);
    if (real.empty()) {
        if (mustExist)
            return false;
        // The deepest folder that exists must lie inside as well, so that a
        // link on the way cannot lead out.
        std::string ancestor = joined;
        std::string realAncestor;
        while (realAncestor.empty()) {
            const size_t slash = ancestor.find_last_of('/');
            if (slash == std::string::npos || slash == 0)
                return false;
            ancestor.erase(slash);
            realAncestor = RealPath(ancestor);
        }
        if (!LiesInside(realAncestor, realRoot))
            return false;
        resolved = joined;
        return true;
    }
    if (!LiesInside(real, realRoot))
        return false;
    resolved = real;
    return true;
}

bool IsPlainName(const std::string &part)
{
    return part.find_first_of(std::string("/\\\0", 3)) == std::string::npos && part != "..";
}

bool IsOpenableDocument(const std::string &resolvedPath)
{
    struct stat info {};
    if (stat(resolvedPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    if ((info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0)
        return false;
    const std::string extension = ExtensionOf(resolvedPath);
    for (const char *program : kProgramExtensions) {
        if (EqualsNoCase(extension, program))
            return false;
    }
    return true;
}
