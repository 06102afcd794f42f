// ViewIndexInfo: the summary of one index that the inspector and the
// verifier print: its name, folder, type line, version, counts and times,
// as seven lines of text.
#ifndef INDEX_VIEWINDEXINFO_H
#define INDEX_VIEWINDEXINFO_H

#include <cstdint>

class TextDB;
class XString;

struct ViewIndexInfo {
    char name[25];
    char path[80];
    char type[78];
    uint8_t valid;
    char created[40];
    char updated[40];
    char compressed[30];
    int32_t versionMajor;
    int32_t versionMinor;
    int32_t docs;
    int32_t obsolete;
    int32_t total;
    int32_t words;
    // The index's files in bytes when filled, measured at its whole folder
    // (path keeps 79 characters for the summary's line only).
    int64_t bytes;

    ViewIndexInfo() { clear(); }
    void clear();
    // The index of the library name (null: none) or of the folder (which
    // replaces the library's path; opened whole, however long): 0, or -1
    // when the name is unknown or the index does not open (then only name,
    // path and "[Unable to access index]").
    int read(const char *indexName, const char *folder);
    // The summary of an open index.
    void fill(TextDB &index);
    // Line n (1 to 7) into out; "???????" for another n of a valid summary.
    void getLine(int32_t n, XString &out) const;
};

#endif
