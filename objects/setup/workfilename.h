// The engine's two folders and its table of file names. The home folder
// holds the library and its shipped settings files; the work folder is the
// host's private folder for settings, temporary files and logs. Every data
// or temporary file is addressed by a numeric file type that this table
// turns into a name; WorkFilename and HomeFilename place such a name (or a
// plain one) into either folder, and NumberedFilename cycles through
// numbered names such as results files.
//
// The folders and the table are process-wide, set at initialisation
// (SetupBase) and only read afterwards.
#ifndef OBJECTS_WORKFILENAME_H
#define OBJECTS_WORKFILENAME_H

#include "objects/strings/xfilename.h"

#include <cstdint>

// File types of the table.
enum FileType : int32_t {
    kFileInUseLock = 1,          // "~TXINUSE.TMP"
    kFileDesktop = 2,            // "DESKTOP.DAT"
    kFileRetrievedTemp = 4,      // "~TXSRT.TMP"
    kFileWapTemp = 5,            // "~TRVWAP.TMP"
    kFileSearchDirsTemp = 11,    // "~TRVRCHD.TMP"
    kFileSearchIndexesTemp = 12, // "~TRVRCHI.TMP"
    kFileNumberedData = 13,      // "~X%d.DAT"
    kFileSearchHistory = 14,     // "SHISTORY.DAT"
    kFileListTemp = 15,          // "~TXFLIST.TMP"
    kFileRetrievedListTemp = 16, // "~TRVRTLS.TMP"
    kFileSearchResults = 17,     // "SRCH%d.SRS"
    kFileHitsTemp = 18,          // "~TXHITS.TMP"
    kFileViewTemp = 19,          // "~TXV%4.4x.TMP"
    kFileTempPage = 21,          // "~TXP%4.4x.TMP"
    kFileReport = 22,            // "RPT%d.SRP"
    kFileNoiseWords = 23,        // "TEXTROVA.NOI"
    kFileDiskTree = 24,          // "DISKTREE.DAT"
    kFileSettings = 25,          // "TEXTROVA.SET"
    kFileHelp = 27,              // "TEXTROVA.HLP"
    kFileDirTemp = 29,           // "~TXDIR%d.TMP"
    kFileIndexLibrary = 30,      // "IXLIB.ILB"
    kFileWPChars = 31,           // "WPCHARS.DAT"
    kFileClipTemp = 32,          // "~TXCLIP.TMP"
    kFileKeywordTemp = 33,       // "~TXKW%d.TMP"
    kFileToIndexTemp = 34,       // "~TXTOIX.TMP"
    kFileAlphabet = 35,          // "ENGLISH.ABC"
    kFileIndexLog = 36,          // "INDEXLOG.DAT"
    kFileSearchTemp = 37,        // "~TRVRCH.TMP"
    kFileMessages = 39,          // "TEXTROVA.MSG"
    kFileWinHelp = 45,           // "TRVWIN.HLP"
    kFileMenu = 46,              // "TEXTROVA.MNU"
    kFileWinMenu = 47,           // "TRVWIN.MNU"
    kFileCursors = 48,           // "TEXTROVA.CRS"
    kFileMacros = 49,            // "MACROS.DAT"
    kFileFileTypes = 50,         // "FILETYPE.DAT"
    kFileApps = 51,              // "APPS.DAT"
    kFileOptions = 52,           // "OPTIONS.DAT"
    kFileSearchDirs = 53,        // "SRCHDIRS.DAT"
    kFileSearchIndexes = 54,     // "SRCHIX.DAT"
};

// ---- the file-name table -------------------------------------------------

// The table's name for the type into out; a name holding '%' is a format
// that receives the number (placeholders as XStringf fills them). A type
// missing from the table shows "Unable to find name for type <type>" on the
// error channel and leaves out unchanged; the result is then -1, else 0.
int nameForType(int32_t type, XString &out, int32_t number = 0);
// Replaces the name of every entry of the type by a copy of `name` (at most
// 255 characters; null or longer names are refused with -1). -1 also when
// the type is not in the table.
int setNameForType(int32_t type, const char *name);

// ---- the folders -----------------------------------------------------------

// Stores both folders (null stands for none). A folder of 512 characters or
// more is refused (-1, nothing stored). The debug log's folder listings are
// pointed at these folders.
int setFolders(const char *home, const char *work);
const char *homeFolder();
const char *workFolder();
bool hasWorkFolder();                           // the work folder is not blank

// A name in the work folder: an absolute name stays as it is. Empty when
// there is no work folder and the name holds no separator (a relative name
// with a separator is kept as it is then).
class WorkFilename : public XFilename {
public:
    explicit WorkFilename(const char *name);
    // The type's name (with the number) in the work folder; empty when there
    // is no work folder or the type is unknown.
    explicit WorkFilename(int32_t type, int32_t number = 0);
};

// A name in the home folder; with no home folder the name as it is.
class HomeFilename : public XFilename {
public:
    explicit HomeFilename(const char *name);
    explicit HomeFilename(int32_t type, int32_t number = 0);
};

// The next name of a cycle of `count` numbered names in the work folder:
// the counter steps (modulo count) to the next number whose file is missing
// or could be deleted (the old file is given up and its name reused). When
// none of the count names can be had, the name with number count + 1 made
// unique. Only files inside the work folder are ever deleted: a name that
// resolves outside it counts as one that cannot be deleted. Empty when there
// is no work folder. `counter` is updated.
class NumberedFilename : public XFilename {
public:
    NumberedFilename(int32_t type, int32_t &counter, int32_t count);
    // The pattern (a name holding a '%' placeholder) formatted with the
    // number, trailing white space trimmed, in the work folder.
    NumberedFilename(const char *pattern, int32_t &counter, int32_t count);

private:
    void choose(const char *pattern, int32_t type, int32_t &counter, int32_t count);
};

// True when path names an entry below the work folder (not the folder
// itself), after "." and ".." are resolved.
bool isInsideWorkFolder(const char *path);

#endif
