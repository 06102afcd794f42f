// CompoundFile: a read-only reader of the compound file format (OLE2
// structured storage) that Word, Excel and PowerPoint documents and
// documents with embedded objects are stored in. It checks the header,
// reads the directory as a flat numbered list of 128-byte entries and keeps
// the list of streams the importers want (its members). CfMember
// (import/office/cfmember.h) reads one stream block by block; InputFromCF
// (import/office/inputfromcf.h) turns one into an ordinary input source.
//
// Layout used (little-endian; offsets in the 512-byte header):
//   0x00  8 bytes  signature D0 CF 11 E0 A1 B1 1A E1
//   0x1A  u16      major version, 2..10
//   0x1E  u16      sector shift, 7..20 (sectors of 128 bytes to 1 MiB)
//   0x20  u16      mini sector shift, 4..20 and at most the sector shift
//   0x30  u32      first directory sector
//   0x38  u32      mini stream cutoff: smaller streams live in the mini stream
//   0x3C  u32      first MiniFAT sector      0x40  u32  MiniFAT sectors
//   0x44  u32      first DIFAT sector        0x48  u32  DIFAT sectors
//   0x4C  109 x u32  the first FAT sectors
// Sector n begins at byte (n + 1) x sector size: the header fills sector
// -1 (512 + n x 512 for the common 512-byte sectors; version-4 files have
// 4096-byte sectors and a header padded to one sector). Sectors smaller
// than the header begin behind it, at 512 + n x sector size. A sector number is signed: a negative one
// ends a chain. A directory entry (128 bytes): 0x00 the UTF-16 name (32
// code units), 0x40 u16 its length in bytes (at most 64), 0x42 u8 the object
// type (0..5; 2 a stream), 0x74 i32 the starting sector, 0x78 u32 the size.
// The mini stream is the stream of entry 0 (the root).
//
// Damage that a read cannot get past (a sector outside the file, a broken
// DIFAT or MiniFAT) throws CompoundFileError from open() and from every
// read; the compound-document importer catches it. Every chain (directory,
// FAT, MiniFAT, DIFAT) ends at a sector it has already passed and never
// runs longer than the file has sectors, so no damaged file hangs a read.
#ifndef IMPORT_COMPOUNDFILE_H
#define IMPORT_COMPOUNDFILE_H

#include "import/office/cfmember.h"
#include "objects/containers/stringset.h"
#include "objects/memory/safenew.h"
#include "objects/strings/xstring.h"

#include <cstdint>
#include <exception>

class InputBuffer;

// A member stream that is itself a compound file is read as one down to
// this depth (the outer file is level 1); deeper ones are read as data.
constexpr int32_t kCompoundNestingLimit = 4;

// The damage found by the reader's checks; the message is at most 127
// characters ("SECT past EOF", "Negative SECT", "DIF error #1", ...).
class CompoundFileError : public std::exception {
public:
    static constexpr int kMessageSize = 128;
    explicit CompoundFileError(const char *message);
    const char *what() const noexcept override { return message_; }
    const char *getMessage() const { return message_; }

private:
    char message_[kMessageSize];
};

// The entry's name as Windows-1252 (up to its terminating zero, at most 32
// code units; characters the page lacks become their unaccented letter or
// '?'). `entry` holds 128 bytes.
void cfEntryName(const uint8_t *entry, XString &out);

class CompoundFile : public SafeObject {
public:
    static constexpr int32_t kHeaderSize = 512;
    static constexpr int32_t kHeaderDifatEntries = 109;
    static constexpr int32_t kOpenMode = 0x81;   // read access, others may read

    // Not open; open() will create and own its source.
    CompoundFile();
    // Over the caller's source (not owned; it must outlive this). When the
    // source is open (getMode() non-zero) the header is read at once from
    // its current position and isOk() tells whether that worked. Throws
    // CompoundFileError for a damaged directory.
    explicit CompoundFile(InputBuffer &source);
    ~CompoundFile();                             // close(); deletes an owned source
    CompoundFile(const CompoundFile &) = delete;
    CompoundFile &operator=(const CompoundFile &) = delete;

    // Opens the file (mode 0x81) and reads its header and directory. 0, or
    // -1 when it cannot be opened or is not a sound compound file. Throws
    // CompoundFileError for a damaged directory (the file is then closed).
    int open(const char *path);
    // Reads the header from the source's position and builds the member
    // list: 0 or -1, throws as open().
    int readHeader();
    // Frees the member list and the directory; closes the source. Every
    // CfMember of this file must be closed first.
    int close();
    bool isOpen() const { return isOpen_; }
    bool isOk() const { return ok_; }            // the header read in the constructor worked

    // ---- members: the streams the importers read -------------------------
    int32_t getMemberCount() const { return memberCount_; }
    int32_t getMemberEntry(int32_t member) const;    // directory entry; -1 out of range
    int32_t getMemberSize(int32_t member) const;     // stream size; 0 out of range
    // A copy of the member's 128-byte directory entry; -1 out of range or
    // when it cannot be read.
    int readMemberEntry(int32_t member, uint8_t *entry);
    // The first entry (from 1) named exactly `name`; -1 when none.
    int32_t findEntry(const char *name) const;
    // Drops that entry from the member list (later members move up).
    void removeMemberByName(const char *name);
    // The names of entries 1, 2, 3... in entry order (a blank name is "  ").
    const StringSet &getNames() const { return names_; }

    // ---- the directory and sectors ------------------------------------
    // Entry n (128 bytes) through the one-block directory cache: 0, or -1
    // when its block cannot be read or the entry is not valid.
    int readEntry(int32_t entry, uint8_t *out);
    // Entries readable from entry 0 on before the first that is not.
    int32_t countEntries();
    // Reads one sector into buffer (getSectorSize() bytes; zero-filled
    // past the end of the file). Throws CompoundFileError: "" when the
    // file is not open, "Negative SECT", "SECT past EOF".
    void readSector(int32_t sector, uint8_t *buffer);
    // Copies mini sector m of the mini stream into out (mini sector size
    // bytes); false when the mini stream ends before it.
    bool readMiniSector(int32_t m, uint8_t *out);

    int32_t getSectorSize() const { return sectorSize_; }
    int32_t getMiniSectorSize() const { return miniSectorSize_; }
    // Sectors the file holds after the header (a partial last one counts).
    int32_t getSectorCount() const { return sectorCount_; }
    int32_t getMiniStreamSize() const { return miniStream_.getSize(); }
    int64_t firstSectorOffset() const;                // where sector 0 begins
    uint32_t getMiniCutoff() const;
    int32_t getFirstDirectorySector() const;
    int32_t getFirstMiniFatSector() const;
    uint32_t getMiniFatSectorCount() const;
    int32_t getFirstDifatSector() const;
    uint32_t getDifatSectorCount() const;
    int32_t getHeaderDifat(int32_t k) const;          // REQUIRES: 0 <= k < 109
    CfMember &miniFatStream() { return miniFat_; }
    InputBuffer *source() { return source_; }

private:
    void init();
    int scanMembers();
    bool isOle10NativeBitmap(int32_t entry);

    InputBuffer *source_;
    bool isOpen_;
    bool ownsSource_;
    int32_t sectorSize_;
    int32_t miniSectorSize_;
    int32_t sectorCount_;
    CfMember directory_;     // entry -1
    CfMember miniFat_;       // entry -2
    CfMember miniStream_;    // entry 0
    int32_t dirCachedBlock_; // directory block in dirCache_; -1 none
    uint8_t *dirCache_;      // one sector
    int32_t entriesPerBlock_;
    int32_t miniCachedBlock_;  // block of the mini stream in miniCache_; -1 none
    uint8_t *miniCache_;       // one sector
    int32_t memberCount_;
    int32_t *memberEntries_;
    int32_t *memberSizes_;
    StringSet names_;
    bool ok_;
    uint8_t header_[kHeaderSize];
};

#endif
