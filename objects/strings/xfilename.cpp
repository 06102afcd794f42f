/*
 * Takes paths apart at their last separator and last dot, and resolves or relates them component
 * by component. The file-local helpers do the second kind of work: splitPath and joinPath convert
 * between text and components, fullPathOf applies the current folder, and store delivers a result
 * whole or not at all. Edits such as append and setExtension build the new path in a separate
 * string, check it against the capacity and only then assign it. The check has to come first,
 * because assigning a text that is too long clears the path.
 */
#include "objects/strings/xfilename.h"

#include "objects/strings/casetable.h"
#include "objects/strings/dstring.h"
#include "platform/pathsep.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t kMaxPathText = 511;

// A path split into components. The first component of an absolute path
// is its root: "" for "/", "//server/share" for a network share.
using Components = std::vector<std::string>;

// "/a//b" gives "", "a", "b", and "//srv/share/x" gives "//srv/share", "x". Repeated and trailing
// separators leave no component.
Components splitPath(const std::string &path)
{
    Components parts;
    std::size_t at = 0;
    if (path.size() >= 2 && isPathSeparator(path[0]) && isPathSeparator(path[1])) {
        const std::size_t server = path.find(kPathSeparator, 2);
        if (server != std::string::npos && server > 2) {
            const std::size_t share = path.find(kPathSeparator, server + 1);
            const std::size_t end = share == std::string::npos ? path.size() : share;
            if (end > server + 1) {
                parts.push_back(path.substr(0, end));
                at = end;
            }
        }
    } else if (!path.empty() && isPathSeparator(path[0])) {
        parts.emplace_back();
    }
    while (at < path.size()) {
        std::size_t next = path.find(kPathSeparator, at);
        if (next == std::string::npos)
            next = path.size();
        if (next > at)
            parts.push_back(path.substr(at, next - at));
        at = next + 1;
    }
    return parts;
}

// Only a root can be empty or hold separators, since the splitting loop drops empty pieces and
// cuts at each separator.
bool isRootComponent(const std::string &part)
{
    return part.empty() || (part.size() > 2 && isPathSeparator(part[0]) && isPathSeparator(part[1]));
}

// Joins components with the separator; "." components are left out.
std::string joinPath(const Components &parts)
{
    std::string out;
    bool first = true;
    for (const std::string &part : parts) {
        if (part == ".")
            continue;
        // The empty root writes nothing itself; the separator put before the next component
        // becomes the leading one, so "", "a", "b" gives "/a/b". A root standing alone has to be
        // written here.
        if (!first || (parts.size() == 1 && part.empty()))
            out += kPathSeparator;
        out += part;
        first = false;
    }
    // Covers a root followed only by "." components, which would otherwise give an empty text.
    if (!parts.empty() && parts[0].empty() && out.empty())
        out = kPathSeparatorText;
    return out;
}

// The full path of a text: the current folder applied, "." and ".."
// resolved by name. False when the current folder cannot be had.
bool fullPathOf(const char *path, std::string &out)
{
    std::string text = path == nullptr ? std::string() : std::string(path);
    // A null or empty path also comes here and yields the current folder.
    if (text.empty() || !isPathSeparator(text[0])) {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd) == nullptr)
            return false;
        std::string prefix(cwd);
        if (!prefix.empty() && !isPathSeparator(prefix.back()))
            prefix += kPathSeparator;
        text = prefix + text;
    }
    const Components parts = splitPath(text);
    Components resolved;
    for (const std::string &part : parts) {
        if (part == ".")
            continue;
        if (part == "..") {
            // The root is never removed, so ".." at the top has no effect: "/a/../../b" becomes
            // "/b".
            if (resolved.size() > 1 || (resolved.size() == 1 && !isRootComponent(resolved[0])))
                resolved.pop_back();
            continue;
        }
        resolved.push_back(part);
    }
    out = joinPath(resolved);
    return true;
}

// REQUIRES: out is not null and size is at least 1. The terminator needs a byte too, so a size of
// 8 takes at most 7 characters; a longer result leaves out empty and gives -1.
int store(char *out, int32_t size, const std::string &result)
{
    if (result.size() >= static_cast<std::size_t>(size)) {
        out[0] = '\0';
        return -1;
    }
    std::memcpy(out, result.c_str(), result.size() + 1);
    return 0;
}

}  // namespace

// ---- C-string functions ---------------------------------------------------

bool isUNCPath(const char *path)
{
    // The second character is read only when the first is a separator, so an empty text is not
    // read past its NUL.
    return path != nullptr && isPathSeparator(path[0]) && isPathSeparator(path[1]);
}

bool hasRoot(const char *path)
{
    return path != nullptr && isPathSeparator(path[0]);
}

int makeAbsolutePath(char *out, int32_t size, const char *base, const char *path)
{
    if (out == nullptr || size < 1)
        return -1;
    // Every later failure leaves this empty text. As it is written before base and path are read,
    // neither may lie in out.
    out[0] = '\0';
    const std::string pathText = path == nullptr ? std::string() : std::string(path);
    // A rooted path, or any path with a blank base, is copied as it stands, without resolving "."
    // or "..".
    if (hasRoot(path) || isBlank(base))
        return store(out, size, pathText);
    if (pathText.size() > kMaxPathText || std::strlen(base) > kMaxPathText)
        return -1;
    std::string baseFull;
    if (!fullPathOf(base, baseFull) || baseFull.size() > kMaxPathText)
        return -1;
    Components baseParts = splitPath(baseFull);
    const Components pathParts = splitPath(pathText);
    std::size_t first = 0;
    // Each leading ".." takes one folder off the base, but never its first component: base "/a/b"
    // with "../c" gives "/a/c". A ".." further inside is kept as text, so base "/a" with "x/../c"
    // gives "/a/x/../c".
    while (first < pathParts.size() && pathParts[first] == "..") {
        if (baseParts.size() > 1)
            baseParts.pop_back();
        ++first;
    }
    baseParts.insert(baseParts.end(), pathParts.begin() + static_cast<std::ptrdiff_t>(first),
                     pathParts.end());
    return store(out, size, joinPath(baseParts));
}

int makeRelativePath(char *out, int32_t size, const char *base, const char *target)
{
    if (out == nullptr || size < 1)
        return -1;
    out[0] = '\0';
    if ((base != nullptr && std::strlen(base) > kMaxPathText) ||
        (target != nullptr && std::strlen(target) > kMaxPathText))
        return -1;
    std::string baseFull, targetFull;
    if (!fullPathOf(base, baseFull) || !fullPathOf(target, targetFull))
        return -1;
    if (baseFull.size() > kMaxPathText || targetFull.size() > kMaxPathText)
        return -1;
    // When either side is a network path, the full target is returned instead of a relative one.
    if (isUNCPath(baseFull.c_str()) || isUNCPath(targetFull.c_str()))
        return store(out, size, targetFull);
    const Components baseParts = splitPath(baseFull);
    const Components targetParts = splitPath(targetFull);
    // Components are compared exactly, including case. For base "/a/b/c" and target "/a/d" the
    // root and "a" are common, so two ".." and then "d" give "../../d".
    std::size_t common = 0;
    while (common < baseParts.size() && common < targetParts.size() &&
           baseParts[common] == targetParts[common])
        ++common;
    Components relative;
    for (std::size_t i = common; i < baseParts.size(); ++i)
        relative.emplace_back("..");
    relative.insert(relative.end(), targetParts.begin() + static_cast<std::ptrdiff_t>(common),
                    targetParts.end());
    // Base and target are the same folder; joining no components would give an empty text.
    if (relative.empty())
        return store(out, size, ".");
    return store(out, size, joinPath(relative));
}

int comparePathsNoCase(const char *a, const char *b)
{
    if (a == nullptr)
        a = "";
    if (b == nullptr)
        b = "";
    // Only the first 511 characters count, and texts equal that far compare as equal. Bytes are
    // ordered as unsigned, after lower-casing.
    for (std::size_t i = 0; i < kMaxPathText; ++i) {
        const unsigned char ca = static_cast<unsigned char>(CaseTable::lower(a[i]));
        const unsigned char cb = static_cast<unsigned char>(CaseTable::lower(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (ca == '\0')
            return 0;
    }
    return 0;
}

// ---- XFilename ------------------------------------------------------------

XFilename::XFilename() : XString(inlineBytes_, kCapacity) {}

XFilename::XFilename(const char *text) : XString(inlineBytes_, kCapacity)
{
    *this = text;
}

XFilename::XFilename(char *buffer, int32_t size) : XString(buffer, size) {}

XFilename::XFilename(const XString &text) : XString(inlineBytes_, kCapacity)
{
    copyWhole(text);
}

XFilename::XFilename(const XFilename &other) : XString(inlineBytes_, kCapacity)
{
    copyWhole(other);
}

void XFilename::copyWhole(const XString &text)
{
    // A longer text moves the path to a buffer of its own, so that it is
    // kept whole; a path of that length is refused by every later edit.
    if (text.length() + 1 > kCapacity && reserve(text.length() + 1) != 0)
        return;
    assign(text);
}

XFilename &XFilename::operator=(const char *text)
{
    // The text may be this path's own (or part of it): it is measured and
    // moved before anything is cleared. A path that does not fit is
    // refused, never cut.
    if (text != nullptr && std::strlen(text) < static_cast<std::size_t>(capacity()))
        XString::operator=(text);
    else
        clear();
    return *this;
}

XFilename &XFilename::operator=(const XString &text)
{
    // Goes through the C string, so the text ends at its first NUL, and one that does not fit
    // clears the path. The copy constructors use copyWhole instead and keep a long text.
    return *this = text.c_str();
}

XFilename &XFilename::operator=(const XFilename &other)
{
    if (this != &other)
        *this = other.c_str();
    return *this;
}

void XFilename::getName(XString &out) const
{
    const int32_t slash = findLast(kPathSeparator);
    // Without a separator slash is -1, so the copy starts at 0 and the whole text is the name.
    out = c_str() + slash + 1;
}

void XFilename::getDirectory(XString &out) const
{
    const int32_t slash = findLast(kPathSeparator);
    out.clear();
    // A name directly under the root, such as "/a", gives an empty directory, not "/".
    if (slash > 0)
        substring(out, 0, slash);
}

void XFilename::split(XString &directory, XString &name) const
{
    getDirectory(directory);
    getName(name);
}

void XFilename::getExtension(XString &out) const
{
    if (isEmpty()) {
        out.clear();
        return;
    }
    const int32_t slash = findLast(kPathSeparator);
    const int32_t dot = findLast('.');
    // A dot before the last separator belongs to a folder, so "/a.d/file" has no extension.
    if (dot > slash)
        out = c_str() + dot + 1;
}

void XFilename::removeName()
{
    const int32_t slash = findLast(kPathSeparator);
    // The separator goes too: "/a/b" becomes "/a", and "/a" becomes empty.
    if (slash >= 0)
        truncate(slash);
}

void XFilename::removeDirectory()
{
    const int32_t slash = findLast(kPathSeparator);
    if (slash >= 0) {
        const std::string name(c_str() + slash + 1);
        *this = name.c_str();
    }
}

int XFilename::setDirectory(const char *directory)
{
    // The new path is put together in its own string, so directory may point into this path. A
    // null or empty directory places the name directly under the root.
    std::string text = directory == nullptr ? std::string() : std::string(directory);
    if (text.empty() || !isPathSeparator(text.back()))
        text += kPathSeparator;
    const int32_t slash = findLast(kPathSeparator);
    // Only the name of the old path is kept: "/a/b.c" with directory "/x" becomes "/x/b.c".
    text += c_str() + slash + 1;
    if (text.size() >= static_cast<std::size_t>(capacity()))
        return -1;
    *this = text.c_str();
    return 0;
}

int XFilename::append(const char *component)
{
    std::string text(c_str());
    // An empty path gets the separator as well, so appending "a" to it gives "/a". A null
    // component adds no more than this separator.
    if (text.empty() || !isPathSeparator(text.back()))
        text += kPathSeparator;
    if (component != nullptr)
        text += component;
    if (text.size() >= static_cast<std::size_t>(capacity()))
        return -1;
    *this = text.c_str();
    return 0;
}

int XFilename::setExtension(const char *extension)
{
    if (isEmpty())
        return 0;
    const char *ext = extension == nullptr ? "" : extension;
    std::string text(c_str());
    const int32_t slash = findLast(kPathSeparator);
    const int32_t dot = findLast('.');
    // The old dot is kept and one leading dot of the new extension is skipped, so "a.txt" with
    // either "bak" or ".bak" becomes "a.bak". An empty extension leaves "a.".
    if (dot > slash) {
        if (*ext == '.')
            ++ext;
        text.resize(static_cast<std::size_t>(dot) + 1);
    } else if (*ext != '.') {
        text += '.';
    }
    text += ext;
    if (text.size() >= static_cast<std::size_t>(capacity()))
        return -1;
    *this = text.c_str();
    return 0;
}

bool XFilename::hasExtension(const char *extension) const
{
    const char *ext = extension == nullptr ? "" : extension;
    // "*.txt", ".txt" and "txt" all mean the same extension. If nothing is left, a path without an
    // extension, or one ending in a dot, matches.
    if (*ext == '*')
        ++ext;
    if (*ext == '.')
        ++ext;
    const int32_t slash = findLast(kPathSeparator);
    const int32_t dot = findLast('.');
    const char *own = dot > slash ? c_str() + dot + 1 : "";
    return comparePathsNoCase(own, ext) == 0;
}

void XFilename::removeExtension()
{
    const int32_t slash = findLast(kPathSeparator);
    const int32_t dot = findLast('.');
    // The test for dot > 0 keeps a path such as ".profile" from being cut to nothing.
    if (dot > slash && dot > 0)
        truncate(dot);
}

bool XFilename::isUNC() const { return isUNCPath(c_str()); }

bool XFilename::isRoot() const
{
    const std::string text(c_str());
    if (text == kPathSeparatorText)
        return true;
    if (!isUNC())
        return false;
    const Components parts = splitPath(text);
    if (parts.size() != 1 || !isRootComponent(parts[0]))
        return false;
    // Splitting ignores trailing separators, so the text is compared as well: one separator behind
    // the share is accepted, two are not.
    return text == parts[0] || text == parts[0] + kPathSeparator;
}

void XFilename::getRoot(XString &out) const
{
    out.clear();
    if (!hasRoot(c_str()))
        return;
    const Components parts = splitPath(c_str());
    if (isUNC() && !parts.empty() && !parts[0].empty())
        out = parts[0].c_str();
    else if (!isUNC())
        out = kPathSeparatorText;
}

int XFilename::makeFullPath()
{
    std::string full;
    // The path is left unchanged when the current folder cannot be had or the result does not fit.
    if (!fullPathOf(c_str(), full) || full.size() >= static_cast<std::size_t>(capacity()))
        return -1;
    *this = full.c_str();
    return 0;
}

int XFilename::makeShortPath() { return 0; }

int XFilename::makeAbsolute(const char *base, const char *path)
{
    // Building in a local buffer lets base and path point into this path. The size passed is the
    // smaller of the two capacities, so the result always fits when it is assigned.
    char buffer[kCapacity];
    if (makeAbsolutePath(buffer, capacity() < kCapacity ? capacity() : kCapacity, base, path) != 0)
        return -1;
    *this = buffer;
    return 0;
}

int XFilename::makeRelative(const char *base, const char *target)
{
    char buffer[kCapacity];
    if (makeRelativePath(buffer, capacity() < kCapacity ? capacity() : kCapacity, base, target) != 0)
        return -1;
    *this = buffer;
    return 0;
}

void XFilename::lowerUnlessMixedCase()
{
    if (!hasMixedCase())
        toLower();
}

// Gives the name a counter and keeps the part before its first dot within 8 characters:
// "report.txt" becomes "report#1.txt", then "report#2.txt". The result always has a dot, so "a"
// becomes "a#1.".
void XFilename::bumpUniqueCounter()
{
    const int32_t slash = findLast(kPathSeparator);
    std::string name(c_str() + slash + 1);
    if (name.size() > 254)
        name.resize(254);
    std::string base = name;
    std::string extension;
    // The first dot divides the name, so "a.b.c" has the extension "b.c", of which at most 19
    // characters are kept.
    const std::size_t dot = name.find('.');
    if (dot != std::string::npos) {
        base = name.substr(0, dot);
        extension = name.substr(dot + 1, 19);
    }
    const std::size_t hash = base.rfind('#');
    if (hash != std::string::npos) {
        // A '#' with no digits behind it reads as 0 and so becomes "#1".
        const long value = std::strtol(base.c_str() + hash + 1, nullptr, 10);
        char counter[24];
        std::snprintf(counter, sizeof counter, "#%ld", value + 1);
        std::string stem = base.substr(0, hash);
        const std::size_t counterLength = std::strlen(counter);
        // The stem gives way to the counter: "report#9" needs "#10", which leaves 5 characters and
        // gives "repor#10". A counter of 8 or more characters leaves no stem.
        if (stem.size() + counterLength > 8)
            stem.resize(counterLength >= 8 ? 0 : 8 - counterLength);
        base = stem + counter;
    } else {
        // Six characters leave room for "#1" within the eight.
        if (base.size() > 6)
            base.resize(6);
        base += "#1";
    }
    const std::string newName = base + "." + extension;
    std::string text = slash >= 0 ? std::string(c_str(), static_cast<std::size_t>(slash) + 1) : std::string();
    text += newName;
    // A result that does not fit leaves the path unchanged, and the caller is not told.
    if (text.size() < static_cast<std::size_t>(capacity()))
        *this = text.c_str();
}
