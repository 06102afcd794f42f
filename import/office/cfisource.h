// CF_ISource: one member stream of a compound file handed to the viewer
// registry and to the importers as an ordinary trvInputSource record, so
// that any reader of records (a built-in importer or a viewer plug-in,
// which is C code) reads the stream. The compound-document importer
// (import/office/importcf.h) makes one per member; a reader that needs a sibling
// stream (the Word reader its table stream) opens one through the record's
// openStream callback and gives it back through release.
//
// The callbacks recognise their user data as a live CF_ISource holding the
// mark 0x22222222 (a registry of live sources; nothing behind an unknown
// address is read) and otherwise do nothing. A CompoundFileError never
// leaves them: the stream is marked damaged and its data ends there; the
// importer turns the mark into ImportFileException.
#ifndef IMPORT_CFISOURCE_H
#define IMPORT_CFISOURCE_H

#include "import/office/inputfromcf.h"
#include "import/liveregistry.h"
#include "objects/memory/safenew.h"
#include "trvdll.h"

#include <cstdint>

class CompoundFile;

class CF_ISource : public SafeObject {
public:
    static constexpr uint32_t kMark = 0x22222222;

    // No stream yet. `level` is the nesting level of the file (the outer
    // compound file is 1). REQUIRES: the file stays open while this source
    // or any record copied from it is in use.
    CF_ISource(CompoundFile &file, int32_t level);
    ~CF_ISource();
    CF_ISource(const CF_ISource &) = delete;
    CF_ISource &operator=(const CF_ISource &) = delete;

    // Opens member `member` (or directory entry `entry`) of the file as
    // this source's stream and fills the record: 0, or -1 when it has no
    // such stream. Throws CompoundFileError for a damaged directory.
    int openMember(int32_t member);
    int openEntry(int32_t entry);

    // The record: the stream's entry name (valid while this lives) and
    // size, this source as user data, the four callbacks.
    trvInputSource &record() { return record_; }
    InputFromCF &stream() { return stream_; }
    int32_t level() const { return level_; }
    bool isDamaged() const { return stream_.isDamaged(); }

    // The live source behind a record's user data, or null.
    static CF_ISource *fromUserData(const void *userData);
    LiveRegistry<CF_ISource>::Links &liveLinks() { return liveLinks_; }

private:
    void fillRecord();

    static int32_t seekCallback(void *userData, int32_t position);
    static int32_t readCallback(void *userData, void *buffer, int32_t count);
    static void releaseCallback(void *userData);
    static int32_t openStreamCallback(void *userData, const char *name, trvInputSource *target);

    trvInputSource record_;
    CompoundFile *file_;         // not owned
    InputFromCF stream_;
    uint32_t mark_;
    int32_t level_;
    LiveRegistry<CF_ISource>::Links liveLinks_;
};

#endif
