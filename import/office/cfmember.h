// CfMember: one stream of a compound file read block by block. A regular
// stream is a chain of sectors; a stream below the mini-stream cutoff is a
// chain of mini sectors inside the mini stream. Either way a block is one
// regular sector's worth of bytes, so InputFromCF (import/office/inputfromcf.h)
// reads both with a buffer of the file's sector size.
//
// Reading forward costs one table look-up per block; reading backwards
// restarts the chain. A chain that loops ends where it meets a sector it
// has already passed, so no stream is longer than the file can hold.
#ifndef IMPORT_CFMEMBER_H
#define IMPORT_CFMEMBER_H

#include "objects/containers/bitvector.h"
#include "objects/memory/safenew.h"

#include <cstdint>

class CompoundFile;
class CfFatReaderBase;

class CfMember : public SafeObject {
public:
    static constexpr int32_t kDirectoryEntry = -1;   // the directory stream
    static constexpr int32_t kMiniFatEntry = -2;     // the MiniFAT stream
    static constexpr int32_t kEntrySize = 128;       // bytes of a directory entry

    CfMember();
    ~CfMember();                                     // close()
    CfMember(const CfMember &) = delete;
    CfMember &operator=(const CfMember &) = delete;

    // Opens directory entry `entry` of the file (kDirectoryEntry,
    // kMiniFatEntry, 0 for the mini stream, else a stream entry). 0, or -1
    // when the entry cannot be read or no memory is left. REQUIRES: the
    // file is open and outlives the member (close the member first).
    int open(CompoundFile &file, int32_t entry);
    void close();                                    // forgets the file

    int32_t getSize() const { return size_; }         // bytes; -1 before open
    int32_t getBlockSize() const { return sectorSize_; }
    int32_t getEntry() const { return entry_; }
    bool isMini() const { return isMini_; }
    const uint8_t *entryBytes() const { return entryBytes_; }  // the 128-byte entry

    // Reads the block holding byte `offset` into buffer (one sector).
    // 0, or -1 when the chain ends before it (the buffer is zero-filled).
    // Throws CompoundFileError for sectors outside the file and a broken
    // DIFAT or MiniFAT.
    int readBlock(int32_t offset, uint8_t *buffer);

private:
    void restart();
    // Steps to the next unit of the chain; false at its end (or at a unit
    // already passed).
    bool step();

    int32_t entry_;
    uint8_t entryBytes_[kEntrySize];
    CompoundFile *file_;
    bool isMini_;
    int32_t size_;
    int32_t index_;          // index in the chain of the current unit
    int32_t current_;        // the current sector (mini sector); negative at the end
    int32_t start_;          // the starting sector
    int32_t sectorSize_;
    int32_t miniSectorSize_;
    int32_t unitLimit_;      // units the file (or the mini stream) can hold
    BitVector passed_;       // units of the chain passed since the last restart
    CfFatReaderBase *fat_;   // owned
};

#endif
