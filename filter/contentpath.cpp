/*
 * Checks paths in two stages: first by their text alone, then in ResolveContentPath against the
 * file system, comparing real paths after links are followed. The text stage also covers paths
 * that do not exist yet. The document tests at the end judge a file by its resolved name, so a
 * link called "a.txt" does not lend its extension to its target.
 */
#include "filter/contentpath.h"

#include "filter/contentfile.h"
#include "filter/mimetype.h"
#include "filter/urltext.h"

#include <cstdlib>
#include <memory>

namespace {

bool HasParentSegment(const std::string &path)
{
    // Only a whole segment counts: "a/../b" is caught at offset 2, while "a..b" and "..." pass.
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

bool LiesInside(const std::string &path, const std::string &folder)
{
    // The general test below would fail for "/", because in "/etc" the character after the
    // folder's length is 'e', not a separator.
    if (folder == "/")
        return !path.empty() && path[0] == '/';
    // The separator after the prefix is what keeps "/srv/docs2" out of "/srv/docs".
    return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                              path[folder.size()] == '/');
}

}  // namespace

std::string RealPath(const std::string &path)
{
    // Given a null buffer, realpath allocates the result with malloc, so it must be released with
    // free, even if building the string throws.
    std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : std::string();
}

bool IsContentPart(const std::string &part)
{
    const std::string decoded = PercentDecode(part);
    // The raw text is searched for NUL too, because it is what gets joined and passed on as a C
    // string, which a NUL would cut short.
    return decoded.find('\0') == std::string::npos && part.find('\0') == std::string::npos &&
           !HasParentSegment(decoded) && !HasDriveOrSharePrefix(decoded);
}

bool ResolveContentPath(const std::string &root, const std::string &part, bool mustExist,
                        std::string &resolved)
{
    if (root.empty() || root[0] != '/' || !IsContentPart(part))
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
        // With "/srv/docs/a/b.htm" and no folder "a", this tries "/srv/docs/a", then stops at
        // "/srv/docs". Reaching the slash at offset 0 fails, so a missing name directly under "/"
        // is refused.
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
    // The explicit length 3 keeps the NUL in the set; built from the literal alone, the string
    // would end before it.
    return part.find_first_of(std::string("/\\\0", 3)) == std::string::npos && part != "..";
}

bool IsDocumentName(const std::string &name)
{
    // The empty test must stay first, as back() needs at least one character.
    if (name.empty() || name.back() == ' ' || name.back() == '\t' || name.back() == '.')
        return false;
    return IsDocumentExtension(ExtensionOf(name));
}

std::string OpenableDocumentPath(const ContentFile &file)
{
    if (!file.IsOpen() || file.IsExecutable())
        return std::string();
    const std::string path = file.ResolvedPath();
    // Without a slash, rfind gives npos, and npos + 1 wraps to 0, which takes the whole path as
    // the name.
    if (path.empty() || !IsDocumentName(path.substr(path.rfind('/') + 1)))
        return std::string();
    return path;
}
