// XFilename: the engine's path value, an XString of 512 bytes with the
// operations of paths: directory, name and extension parts, absolute and
// relative forms, numbered and unique names. Paths use the machine's '/'
// separator (platform/pathsep.h); an absolute path begins with it and a
// network-share path begins with two of them ("//server/share").
//
// A path that does not fit its field is refused, never cut into another
// path: text of 512 characters or more assigns an empty path, and an edit
// whose result would not fit leaves the path as it was and returns -1.
// The C-string functions below fill bounded buffers on the same rule.
#ifndef OBJECTS_XFILENAME_H
#define OBJECTS_XFILENAME_H

#include "objects/strings/inlinestring.h"
#include "objects/strings/xstring.h"

#include <cstdint>

// Paths are made and dropped on every file operation: the 512 bytes live in
// the object (as for InlineString), so a path costs no allocation unless it
// outgrows them.
class XFilename : private InlineStringBuffer, public XString {
public:
    static constexpr int32_t kCapacity = 512;

    XFilename();                                 // empty, 512 bytes
    XFilename(const char *text);                 // empty when 512+ characters
    XFilename(char *buffer, int32_t size);       // over a caller's buffer, emptied
    // Capacity 512, or the length + 1 when longer: the text is kept whole.
    XFilename(const XString &text);
    XFilename(const XFilename &other);

    // Clear, then the text up to its first NUL; a text that does not fit
    // the capacity leaves the path empty.
    XFilename &operator=(const char *text);
    XFilename &operator=(const XString &text);
    XFilename &operator=(const XFilename &other);

    // ---- parts: the directory is the text before the last separator, the
    // name the text after it, the extension the name's text after its last
    // '.'.
    void getName(XString &out) const;            // whole text without a separator
    void getDirectory(XString &out) const;       // "" without a separator
    void split(XString &directory, XString &name) const;
    // The extension; `out` is emptied for an empty path and left unchanged
    // when the name has no '.'.
    void getExtension(XString &out) const;
    void removeName();                           // cut at the last separator
    void removeDirectory();                      // keep only the name
    // Edits that give 0, or -1 (path unchanged) when the result does not fit.
    int setDirectory(const char *directory);
    int append(const char *component);          // separator added when missing
    // Replaces the extension after the name's '.', or adds '.' and it; a
    // leading '.' of the argument is dropped. Nothing on an empty path.
    int setExtension(const char *extension);
    // A leading '*' and then '.' of the argument are skipped; compares
    // without regard to case. A name without '.' has the empty extension.
    bool hasExtension(const char *extension) const;
    // Cut at the last '.' when it lies in the name and is not the first
    // character of the text.
    void removeExtension();

    // ---- roots ----------------------------------------------------------
    bool isUNC() const;                          // begins with "//"
    // The text is a root: "/", or "//server/share" with or without a final
    // separator.
    bool isRoot() const;
    // "/" for an absolute path, "//server/share" for a network-share path,
    // "" for a relative one.
    void getRoot(XString &out) const;

    // ---- whole-path conversions: 0, or -1 with the path unchanged ------
    // The full path against the current folder, with "." and ".." resolved
    // by name (the file need not exist).
    int makeFullPath();
    // There are no short names on this machine: the path stays as it is.
    int makeShortPath();
    // The text becomes makeAbsolutePath(base, path) / makeRelativePath(base,
    // target).
    int makeAbsolute(const char *base, const char *path);
    int makeRelative(const char *base, const char *target);
    // Lower case through the case table unless the text holds both cases.
    void lowerUnlessMixedCase();

    // These two ask the file system: they are defined with the finder, in
    // the file layer (io/filefinder.cpp).
    bool exists() const;                         // fileExists
    // While the file exists, bumpUniqueCounter. -1 when no free name was
    // found within 10000 steps.
    int makeUnique();
    // One step of the numbered-name scheme: "REPORT.TXT" -> "REPORT#1.TXT"
    // -> "REPORT#2.TXT"; "LONGFILENAME.DAT" -> "LONGFI#1.DAT";
    // "ABCDEF#9.X" -> "ABCDE#10.X".
    void bumpUniqueCounter();

private:
    // The text whole: the capacity grows past 512 for a longer one.
    void copyWhole(const XString &text);
};

static_assert(XFilename::kCapacity == sizeof(InlineStringBuffer::inlineBytes_), "a path's buffer is its own 512 bytes");

// True when path is not null and begins with two separators.
bool isUNCPath(const char *path);
// True when path is absolute (begins with a separator).
bool hasRoot(const char *path);

// The path resolved against the base folder into out (size bytes): a path
// with a root, or a blank base, is copied as it is; else the base's full
// path, less one component for each leading "..", then the path's other
// components ("." dropped). 0, or -1 with out emptied when an input is
// longer than 511 characters or the result does not fit in size - 1.
int makeAbsolutePath(char *out, int32_t size, const char *base, const char *path);
// The target expressed relative to the base folder: one ".." for every
// component of the base below the common part, then the target's rest; "."
// when both are the same folder. A network-share path on either side gives
// the target's full path. Components are compared exactly: this file
// system tells case apart. 0, or -1 with out emptied as above.
int makeRelativePath(char *out, int32_t size, const char *base, const char *target);
// Byte comparison of the two texts lowered through the case table (each
// first cut to 511 characters): negative, 0 or positive.
int comparePathsNoCase(const char *a, const char *b);

#endif
