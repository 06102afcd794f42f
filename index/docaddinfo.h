// DocAddInfo: one entry of the indexer's file lists in the index folder.
//
// "FILELIST.TMP", written by the file listing (FileSpec::listFiles with
// date and size), one file a line:
//     mm/dd/yyyy hh:mm:ss <size> <name>
// "TOINDEX.TMP", written by DocAddInfo::write, one file to index a line:
//     mm/dd/yyyy hh:mm:ss <size>  <path id><full name>
// (two blanks before the path id; the name follows the digits at once,
// which is sound because a full name begins with '/'). Times are in 24-hour
// form. Lines end with LF; a CR before it is dropped.
//
// Readers trust nothing of the file: a line without a sound date, time,
// size, path id or name, or with a name of 512 or more characters, is
// logged and passed over. Names of "FILELIST.TMP" are made full against
// the current folder, as the file listing gave them relative to it.
#ifndef INDEX_DOCADDINFO_H
#define INDEX_DOCADDINFO_H

#include "objects/messages/datetime.h"
#include "objects/strings/xfilename.h"

#include <cstdint>
#include <iosfwd>

class DocInfo;

class DocAddInfo {
public:
    DocAddInfo() { clear(); }

    // No name, an empty date, size -1 (no entry read), path id 0.
    void clear();

    // The next sound entry of "FILELIST.TMP" (path id 0): 0, or -1 at the
    // end of the stream (the entry is then cleared).
    int readListed(std::istream &in);
    // The next sound entry of "TOINDEX.TMP": 0, or -1 at the end.
    int readFull(std::istream &in);
    // One line of "TOINDEX.TMP": 0, or -1 (nothing written) for an entry
    // without a full name, with a line break in its name or a size below 0,
    // or a stream that failed.
    int write(std::ostream &out) const;
    // The record takes PathId, FileName, FileSize and ModDate.
    void copyTo(DocInfo &d) const;

    // Reads one line's entry; false for a malformed line (entry cleared).
    bool parseListed(const char *line);
    bool parseFull(const char *line);

    XFilename FileName;
    DateTime ModDate;
    int32_t FileSize;   // -1: no entry read
    int32_t PathId;     // the document table's folder id

private:
    // Date, time and size at the start of the line; the position after
    // them, or null.
    const char *parseHead(const char *line);
    bool takeName(const char *text, bool makeFull);
};

#endif
