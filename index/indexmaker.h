// IndexMaker: creates an empty index in a folder. It checks the name and the
// folder against the index library, deletes whatever index files the folder
// held, creates the folder, writes the information record, the empty
// document table, key file and reference file, copies the engine's noise
// list into the index, records the index in the library and releases the
// lock. The index job, compression (a temporary index) and merging create
// indexes through it. The same module deletes an index's files
// (deleteIndexFiles) and recognises, renames and copies whole indexes.
//
// From before its first write until it is done, make() holds the folder's
// lock file exclusively: nobody opens a half-built index. A component file
// or noise list that cannot be written makes it give -1 and remove what it
// made; the library is then left alone.
#ifndef INDEX_INDEXMAKER_H
#define INDEX_INDEXMAKER_H

#include "objects/strings/xfilename.h"
#include "objects/strings/xstring.h"

#include <cstdint>

class TextDB;

class IndexMaker {
public:
    static constexpr int32_t kLowSpaceK = 200;   // asks below this much free space
    static constexpr char kTemporaryMark = '\1';

    IndexMaker();     // an empty TextDB of its own; the defaults below
    ~IndexMaker();    // deletes the TextDB
    IndexMaker(const IndexMaker &) = delete;
    IndexMaker &operator=(const IndexMaker &) = delete;

    // Creates the index. 0 when it was created; -1 (or the answer of a
    // refusing message) otherwise, with nothing of the folder's old index
    // touched when the refusal came before the deletion.
    int make();

    TextDB &index() { return *index_; }

    XString name;
    XFilename path;
    uint8_t caseSensitive = 0;
    uint8_t accentSensitive = 0;
    uint8_t relativePaths = 1;
    uint8_t addToLibrary = 1;
    uint8_t quiet = 1;
    uint8_t temporary = 0;

private:
    int validate();
    int checkLibrary();
    int writeNoiseList();
    void undoCreation(bool madeFolder);

    TextDB *index_;   // owned
};

// One empty component file (I, K, R or D) of the index's folder: 0 or -1.
int createIndexFile(TextDB &index, uint32_t typeBit);
// Deletes double quotes, backslashes, '<', '>', '|', '?' and '*'; trims.
void cleanIndexName(XString &name);
// Creates the folder level by level; message 140 on failure (-1).
int makeIndexFolder(const char *folder);
// The folder in the work folder that a new index of that name gets: its
// first 8 letters and digits (else "INDEX"), numbered while it exists.
void defaultIndexFolder(const char *name, XFilename &out);
// Deletes the index files of the folder (with keepJobFiles the job editor's
// L and S and the folder stay). Message 177 and nothing deleted when
// another holder has the index open or the user may not write it. 0, or -1
// when refused.
int deleteIndexFiles(const char *folder, bool keepJobFiles);
// Adds an existing index (its folder, or a file in it) to the library. 0 or -1.
int recognizeIndex(const char *folderOrFile);
// Renames an index of the library. 0 or -1.
int renameIndex(const char *oldName, const char *newName);
// Copies an index into a target folder (blank: the default folder of the
// name) and adds it to the library under the name. 0 or -1.
int copyIndex(const char *target, const char *source, const char *name);

#endif
