// wnFile: one open file of a WordNet database, a data file (one synset per
// line, addressed by byte offset) or an index file (one sorted line per
// lemma), read-only, with its line buffer and size. WordNet reads synsets
// through it and the text index binary-searches it.
//
// Files are named by part of speech: "noun", "verb", "adj", "adv" with
// ".dat" and ".idx" (the DOS names), or WordNet's own "data.noun",
// "index.noun" ... (the names of a Unix installation such as Debian's).
// Lines are read whole up to kLineCapacity - 1 bytes; a longer line is
// passed over and reported as cut, never parsed in part.
#ifndef SEARCH_WNFILE_H
#define SEARCH_WNFILE_H

#include "io/iofile.h"
#include "objects/memory/safenew.h"
#include "objects/strings/xfilename.h"

#include <cstdint>

class Synset;
class wnIndexEntry;

enum class wnFileNames { kDos, kUnix };

class wnFile : public SafeObject {
public:
    static constexpr int32_t kLineCapacity = 65536;

    wnFile();
    ~wnFile();
    wnFile(const wnFile &) = delete;
    wnFile &operator=(const wnFile &) = delete;

    // The file name for a part-of-speech letter ('n', 'v', 'a' or 's', 'r';
    // "Unknown" for any other) and an extension (".dat" or ".idx") under
    // the folder. -1 when the path does not fit.
    static int makeName(XFilename &out, const char *folder, char letter, const char *extension,
                        wnFileNames names);
    // Closes, then opens the file for reading. 0, or -1 when it cannot be
    // opened (the file then counts as missing).
    int open(const char *folder, char letter, const char *extension, wnFileNames names);
    void close();
    bool isOpen() const { return open_; }
    int32_t size() const { return size_; }

    // The synset whose line begins at offset: 0, or -1 when the offset is
    // negative or not below the size, the line is cut, does not parse, or
    // names another offset (a stale index).
    int readSynset(int32_t offset, Synset &out);
    // Binary search for the lemma's line: 0 with the entry parsed, -1 when
    // the file is closed, the word is absent or its line is cut.
    int findIndexEntry(const char *word, wnIndexEntry &entry);

    // Sequential reading for the fast-index builder.
    int rewind() { return seek(0); }
    // The next line (without its line end) into the line buffer: its
    // length, or -1 at the end of the file.
    int32_t readLine();
    const char *line() const { return line_; }
    int32_t lineLength() const { return length_; }
    bool lineCut() const { return cut_; }   // the last line passed the capacity
    int32_t position() const { return file_.position(); }
    const char *name() const { return name_.c_str(); }

private:
    int seek(int32_t position);

    IOFile file_;
    XFilename name_;
    char *line_;        // kLineCapacity bytes
    int32_t length_;
    bool cut_;
    bool open_;
    int32_t size_;
};

#endif
