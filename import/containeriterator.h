// ContainerIterator: visits every member of an open container, extracting
// each one and handing it to a callback as an open ImportFile, and descends
// into members that are containers themselves. The index uses it to index
// every member of a container as a document of its own.
//
// Members are named by container paths (import/containerfilename.h): a
// member whose name holds '>' cannot be named without naming another level,
// so it is logged and passed over; containers are descended at most
// ContainerFilename::kMaxLevels deep, and a container member at the last
// level goes to the callback as a document.
#ifndef IMPORT_CONTAINERITERATOR_H
#define IMPORT_CONTAINERITERATOR_H

#include "import/containerfilename.h"
#include "objects/status/abortcheck.h"
#include "trvdll.h"

#include <cstdint>

class ContainerReader;
class ImportFile;

class ContainerIterator {
public:
    // The member (open, valid only during the call; null for an encrypted
    // member, which cannot be read) and its item information, whose file
    // name holds the member's container path. The result is not used.
    using Callback = int32_t (*)(void *context, ImportFile *file, trvContainerItemInfo &item);

    // Over the caller's open ImportFile (not owned) and the container's own
    // path in internal form.
    ContainerIterator(ImportFile &file, const char *path);
    ~ContainerIterator();
    ContainerIterator(const ContainerIterator &) = delete;
    ContainerIterator &operator=(const ContainerIterator &) = delete;

    bool isContainer() const { return isContainer_ != 0; }
    int32_t count() const { return count_; }

    // Calls back for each member in turn (nothing when the file holds no
    // container). With recurse, the members of a member that is a
    // container are visited in its place. Members that cannot be extracted
    // or opened, and those marked not to be extracted, get no call. The
    // abort record is asked after every member, whatever its interval;
    // a non-zero answer stops the iteration, nested ones included.
    void forEach(Callback callback, void *context, bool recurse, AbortCheck &abort);

private:
    void init();
    // One member: extracted, opened, and handed on or descended into.
    void visit(Callback callback, void *context, bool recurse, AbortCheck &abort);

    int32_t isContainer_ = 0;
    ContainerFilename path_;
    ContainerReader *reader_ = nullptr; // the container importer's, not owned
    ImportFile *file_;
    int32_t ownsFile_ = 0;
    int32_t count_ = 0;
    trvContainerItemInfo item_;
    int32_t current_ = 0;
};

#endif
