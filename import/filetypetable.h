// FileTypeTable: the user's file types. For formats that cannot be
// recognised from their contents (such as "WordPerfect 4.2" or "WordStar
// (older)", which register no signature) a user names up to nine pairs of
// viewer name and file-name patterns; applying the table gives each named
// viewer those patterns at confidence 50. It is saved as a settings block
// in "FILETYPE.DAT":
//   Textrova File Type Table
//   Count = n
//   [0]  Type = <viewer name>  Pattern = <patterns joined by blanks>
//   [1]  ...
//
// Applying an entry never takes away what the registry had before: a
// viewer's own registered patterns stay (the user's are added to them), and
// of two viewers of one name the one without patterns of its own receives
// the entry, so the last-resort "Ansi" viewer (pattern "*") stays in place
// and text files of any name still open. Removing or clearing an entry
// gives the viewer back its registered patterns and confidence.
//
// One process-wide table (global()), loaded and applied by the engine's
// set-up; not synchronised.
#ifndef IMPORT_FILETYPETABLE_H
#define IMPORT_FILETYPETABLE_H

#include "objects/setup/globalsetupobject.h"
#include "objects/containers/stringset.h"

#include <cstdint>
#include <iosfwd>

class ViewerNode;
class XString;

struct FileTypeTableEntry {
    static constexpr int32_t kNameSize = 40;

    FileTypeTableEntry();
    char typeName[kNameSize];   // the viewer name as registered
    StringSet patterns;
};

class FileTypeTable : public GlobalSetupObject {
public:
    static constexpr int32_t kSlots = 10;
    static constexpr int32_t kMaxAdded = 9;
    static constexpr int32_t kPatternTextSize = 80;
    static constexpr int32_t kConfidence = 50;
    static constexpr const char *kTitle = "Textrova File Type Table";

    FileTypeTable();
    FileTypeTable(const FileTypeTable &other);
    FileTypeTable &operator=(const FileTypeTable &other);
    ~FileTypeTable() override;

    static FileTypeTable &global();

    // The stored form (text): readText gives -1 when the block is not
    // there, else 0; at most 10 entries are read whatever the stored count.
    void writeText(std::ostream &out) override;
    int readText(std::istream &in) override;

    int32_t count() const { return count_; }
    const char *getTypeName(int32_t i) const;
    // -1 when 9 entries are in use; else the entry (name cut to 39
    // characters, patterns split at blanks, commas and semicolons) is added
    // and applied.
    int add(const char *typeName, const char *patternText);
    // Replaces entry i and applies it; add for an index not in use.
    int set(int32_t i, const char *typeName, const char *patternText);
    // The viewer of entry i goes back to its registered patterns; entry i,
    // when in use, is removed.
    void remove(int32_t i);
    // Entry i's patterns joined by blanks (cut to size - 1).
    void getPatterns(int32_t i, char *buffer, int32_t size) const;
    void apply();
    // Every entry's viewer back to its registered patterns, in order; stops
    // at the first entry whose viewer is not registered.
    void clearAll();
    bool operator==(const FileTypeTable &other) const;

private:
    void fill(FileTypeTableEntry &entry, const char *typeName, const char *patternText);
    // False when no viewer of that name is registered.
    bool applyEntry(const FileTypeTableEntry &entry);
    bool restoreViewer(const char *typeName);

    int16_t count_;
    FileTypeTableEntry entries_[kSlots];
};

// 1 when the file is a document type or program the engine must not
// overwrite (a word-processor, compound, database or search-report
// document, or a name ending in .EXE, .COM, .OVL or .OBJ), else 0; a file
// that cannot be opened is not protected. Unless quiet, a protected file is
// reported to the user ("Cannot overwrite protected file type").
int32_t isProtectedFile(const char *name, int32_t quiet);

#endif
