// IndexLibrary: the engine's list of known indexes, up to 100 entries of a
// display name and an index folder's path, so that every job can name an
// index by its name; and the user's selection of indexes. The process-wide
// library (indexLibrary()) is built when the engine library is loaded; the
// engine set-up loads it from the library file, index creation and deletion
// change it, and the index, search, script and merge jobs turn names into
// paths and back through it.
//
// The library file ("IXLIB.ILB" by default), Windows text with CR LF lines:
//   line 1     "Textrova Index Library" (read ignoring case and trailing blanks)
//   line 2     the number of entries that follow, in decimal (at most 100 read)
//   line 3...  one entry a line, in library order: "name", "path"
//              (a double quote, the name, a double quote, a comma, a blank,
//              and the path in double quotes)
// Only entries kept in the file (kind 0) are written. A save writes a new
// file beside the library file and renames it over it, so a failed save
// leaves the old file whole. A line whose name or path is missing, or whose
// path is longer than 511 characters, is skipped: no path is cut into
// another one.
//
// The selection file "SRCHIX.DAT" (work folder, the home folder's copy as
// the fallback): the selected entries' names, one a line, in library order.
//
// Entries are kept sorted by name, ignoring ASCII case, after every change;
// names are unique ignoring case and surrounding blanks. Paths are stored
// relative to the library file's folder while relativePaths() is on (the
// option "relativePaths"), and compared exactly: this file system tells
// case apart. Null or blank names and paths make every operation refuse
// (-1, null or -1 position) and leave the library unchanged.
//
// The library is unguarded: one thread at a time (the caller's thread of
// the running job).
#ifndef INDEX_INDEXLIBRARY_H
#define INDEX_INDEXLIBRARY_H

#include "objects/strings/xfilename.h"
#include "objects/strings/xstring.h"

#include <cstdint>

class InputBuffer;
class IOFile;

#pragma pack(push, 1)
struct IndexLibraryEntry {
    static constexpr int32_t kNameSize = 40;     // at most 39 characters
    static constexpr int32_t kPathSize = 512;    // at most 511 characters

    const char *origin;     // "Textrova" when added by addIndex; null when read from the file
    int32_t kind;           // IndexLibrary::kKept or kTemporary
    uint8_t selected;       // mirrored in "SRCHIX.DAT"
    char name[kNameSize];
    char path[kPathSize];   // as stored: relative to the library folder or as given
};
#pragma pack(pop)
static_assert(sizeof(IndexLibraryEntry) == 8 + 4 + 1 + 40 + 512, "entry is byte-packed");

class IndexLibrary {
public:
    static constexpr int32_t kMaxEntries = 100;
    static constexpr int32_t kKept = 0;          // written to the library file
    static constexpr int32_t kTemporary = 1;     // never written
    static constexpr const char *kTitle = "Textrova Index Library";
    static constexpr const char *kDefaultFile = "IXLIB.ILB";
    static constexpr const char *kOrigin = "Textrova";

    // Empty: no entries, no file name. The entry array is allocated here,
    // once; without memory the library stays full (nothing can be added).
    IndexLibrary();
    ~IndexLibrary();
    IndexLibrary(const IndexLibrary &) = delete;
    IndexLibrary &operator=(const IndexLibrary &) = delete;

    // Whether paths are stored relative to the library folder: the index
    // defaults' copy of the option "relativePaths", which the options write
    // when they are applied (the option is on by default).
    static void setRelativePaths(bool on);
    static bool relativePaths();

    // ---- lookups: positions are 0-based; out of range gives null/0/false --
    int32_t count() const { return count_; }
    bool isValid(int32_t position) const { return position >= 0 && position < count_; }
    bool isFull() const { return count_ >= kMaxEntries || entries_ == nullptr; }
    // The position of the entry of that name (trimmed, cut to 39
    // characters, compared ignoring ASCII case), or -1.
    int32_t findName(const char *name) const;
    // The first entry whose stored path, or that path resolved against the
    // library folder, equals the argument exactly; -1 when none.
    int32_t findPath(const char *path) const;
    const char *getName(int32_t position) const;
    const char *getOrigin(int32_t position) const;
    int32_t getKind(int32_t position) const;
    // The stored path resolved against the library folder, in a scratch
    // text valid until the next getPath, pathForName, relativePath or
    // absolutePath; null out of range or when the result would not fit.
    const char *getPath(int32_t position);
    const char *nameForPath(const char *path) const;
    const char *pathForName(const char *name);
    // The path relative to the library folder when relativePaths() is on
    // and that form fits, else the path as it is (same scratch text; null
    // for a null path).
    const char *relativePath(const char *path);
    // The path resolved against the library folder (a path with a root
    // stays as it is); null when it does not fit (same scratch text).
    const char *absolutePath(const char *path);
    // Replaces every stored path by its resolved form (paths that would
    // not fit stay as they are).
    void makePathsAbsolute();
    int32_t current() const { return current_; }
    void setCurrent(int32_t position);           // 0 when out of range
    void setCurrentByName(const char *name);     // 0 when unknown
    bool isDirty() const { return dirty_ != 0; }
    void setDirty(bool on) { dirty_ = on ? 1 : 0; }

    // ---- changes: 0, or -1 when refused -----------------------------------
    // Adds a kept entry: refused for a known name, a full library, a path of
    // more than 511 characters and a name or path holding a double quote or
    // a control character (neither could be read back). The name is trimmed
    // and cut to 39 characters, the path made relative (relativePath); the
    // first entry of a library with nothing selected is selected. Saves at
    // once: when that fails, message 152 is shown, the entry stays in
    // memory (dirty) and the result is -1.
    int addIndex(const char *name, const char *path);
    // Adds an entry of kind kTemporary with the name (cut to 39 characters)
    // and the path as given; `origin` must outlive the entry. Refused when
    // full, for a known name or a path of more than 511 characters. Not
    // written to the file.
    int addTemporaryIndex(const char *name, const char *path, const char *origin);
    // Renames an entry. An unknown old name shows message 157; a new name
    // that another entry holds (ignoring case) shows message 118; both give
    // -1. Saves (message 152 and -1 when that fails, the new name kept in
    // memory), then writes the selection file.
    int renameIndex(const char *oldName, const char *newName);
    // Removes an entry (unknown: -1, no message). Saves (message 152 and -1
    // when that fails, the removal kept in memory). The selection file is
    // not written.
    int removeIndex(const char *name);
    // Sorts the entries by name; the current entry keeps being current.
    void sortByName();

    // ---- files ---------------------------------------------------------------
    // Empties the library and takes `fileName` (setFile), then reads the
    // file named by the argument as it stands. 0; -1 when it cannot be
    // opened or its title line is wrong (the library stays empty, with the
    // new file name and folder).
    int load(const char *fileName);
    // Writes the kept entries to makeFileName(file name) through a new file
    // beside it renamed over it. 0, or -1 with the old file and no new one
    // left (also when another open holds the file); dirty is cleared on
    // success only.
    int save();
    // File name = makeFileName(name); library folder = its folder.
    void setFile(const char *name);
    // File name = the argument as it stands; the folder is kept.
    void setFileName(const char *name);
    const char *fileName() const { return fileName_.c_str(); }
    const char *folder() const { return folder_.c_str(); }
    // The name in the work folder (a name with a folder keeps it), its
    // extension replaced by or extended with "ILB" unless it is "ILB" in
    // some letter case already.
    static void makeFileName(XFilename &out, const char *name);
    // Switches to another library file: saves first when dirty (message 152
    // on failure; the switch goes on), then loads the file. Message 154 and
    // -1 (this library unchanged) when it cannot be loaded; else message 213.
    int open(const char *fileName);
    // Makes a new, empty library file and switches to it. When the file it
    // writes (makeFileName of the name) already holds a library, question
    // 174 is asked (also when quiet) and a no gives -1. The old file is
    // replaced only by a save that succeeded. Messages 152 (a failed save of
    // the current library), 153 (the new file cannot be written: -1) and
    // 214 (done) unless quiet.
    int create(const char *fileName, bool quiet);
    // Makes the library usable at all costs (used on indexLibrary()): loads
    // makeFileName of the name (null or blank: "IXLIB.ILB"), else creates
    // it quietly, else loads the work folder's "IXLIB.ILB", else creates
    // that. -1 with message 153 when all four fail.
    int openOrCreate(const char *fileName);
    // Count 0, entries zeroed, dirty and current 0, file name and folder
    // cleared.
    void clear();
    // Everything of the other library: entries, flags, file name, folder.
    void copyFrom(const IndexLibrary &other);

    // ---- selection -------------------------------------------------------------
    bool isSelected(int32_t position) const;
    void setSelectedAt(int32_t position, bool on);
    void setSelected(const char *name, bool on); // unknown names are ignored
    void clearSelection();
    // The next selected position after `after` (first: after -1), or -1.
    // Copies out the name into `name` (null, or room for kNameSize bytes)
    // and the resolved path into `path` (null, or kPathSize bytes; empty
    // when it does not fit).
    int32_t firstSelected(char *name, char *path);
    int32_t nextSelected(int32_t after, char *name, char *path);
    // The resolved paths of the selected entries joined by ',' into buffer
    // (size bytes, always terminated); stops before the first path that
    // does not fit with its comma and the terminator.
    void getSelectedPaths(char *buffer, int32_t size);
    // Clears every flag, then selects the entries named by the lines, up to
    // the end or the first empty line; lines of more than 79 characters
    // name nothing.
    void readSelection(InputBuffer &in);
    // The selected names, one a line, in library order: into a new file at
    // path (0 or -1), or from the start of an open file, cut after them.
    int writeSelection(const char *path) const;
    int writeSelectionTo(IOFile &out) const;
    // Reads the selection from the file; a file that cannot be opened
    // clears it. 0, or -1 for a file that cannot be opened.
    int loadSelectionFrom(const char *path);
    // From "SRCHIX.DAT" in the work folder; when that is missing or empty,
    // from the home folder's copy, which is then saved to the work folder.
    int loadSelection();
    // To "SRCHIX.DAT" in the work folder; 0 or -1.
    int saveSelection() const;

private:
    int saveAfterChange();

    int16_t count_ = 0;
    XFilename fileName_;          // the path that saving writes
    XFilename folder_;            // relative stored paths are relative to it
    XFilename scratch_;           // the last path handed out
    IndexLibraryEntry *entries_;  // kMaxEntries, allocated once
    uint8_t dirty_ = 0;
    int32_t current_ = 0;
};

// The process-wide library, built on first use (the library state builds it
// when the engine library is loaded) and kept until the process ends.
IndexLibrary &indexLibrary();

#endif
