// InputFromCF: one stream of a compound file (import/office/compoundfile.h) as an
// ordinary sequential input source, so that the Office readers and the
// readers of embedded objects read a stream with InputBuffer's operations
// (read, seek, getPrev, rewind, lines). Its buffer is one sector of the
// file and its length the stream's size.
//
// Reading past the end, or into a chain that ends early, sets the end flag
// and makes refill() return -1. CompoundFileError from the compound-file
// reader (a sector outside the file, a broken DIFAT or MiniFAT) passes
// through to the caller, which must catch it before it could reach a
// viewer plug-in's code.
#ifndef IMPORT_INPUTFROMCF_H
#define IMPORT_INPUTFROMCF_H

#include "import/office/cfmember.h"
#include "io/inputbuffer.h"
#include "objects/memory/safenew.h"

#include <cstdint>

class CompoundFile;

class InputFromCF : public InputBuffer, public SafeObject {
public:
    static constexpr int32_t kNameSize = 512;

    InputFromCF();                                   // no stream, not open
    ~InputFromCF() override;                         // close()

    // Opens the stream of member `member` of the file's member list: 0, or
    // -1 when the index has no entry or the stream cannot be opened (the
    // source then stays unopened). REQUIRES: the file stays open while
    // this source is open.
    int openMember(CompoundFile &file, int32_t member);
    // Opens the stream of directory entry `entry`, as openMember().
    int openEntry(CompoundFile &file, int32_t entry);
    // True when the last block read found its chain broken before the
    // stream's size.
    bool chainBroken() const { return chainBroken_; }

    // For callers that must not let CompoundFileError out (the callbacks a
    // viewer plug-in, C code, reads a member through): read() and seek()
    // that catch it, mark the stream damaged and end its data there.
    // readSafely gives the bytes read before the damage (the rest of
    // buffer zero-filled), seekSafely -1.
    int32_t readSafely(void *buffer, int32_t count);
    int seekSafely(int32_t position);
    bool isDamaged() const { return damaged_[0] != '\0'; }
    const char *damage() const { return damaged_; }   // the error's message; "" when none

    int32_t refill() override;
    int open(const char *path, int32_t mode) override;   // not supported: -1
    void getDateTime(DateTime &out) override;            // the compound file's date
    const char *getName() override;                      // the stream's entry name
    int close() override;                                // closes the stream
    void setLength(int32_t length) override;
    // 0, or -1 beyond the stream's end (end flag set) or when the block
    // cannot be read. A position at the very end is sound.
    int seek(int32_t position) override;
    // Loads the first block: 0, or -1 when it cannot be read.
    int rewind() override;

private:
    CfMember member_;
    DateTime date_;
    char name_[kNameSize];
    void markDamaged(const char *message);

    int32_t loaded_;         // valid bytes in the buffer
    bool chainBroken_;
    char damaged_[128];      // the CompoundFileError met by a safe call
};

#endif
