/*
 * Opens a compound file and serves its sectors, mini sectors and directory entries to the classes
 * that read streams. readHeader() checks the header, derives the sizes from it and opens the
 * directory, the MiniFAT and the mini stream as CfMember objects, which in turn call back into
 * readSector(). scanMembers() then walks the directory, records the entry names and picks the
 * streams offered as members. The directory and the mini stream each have a cache of one block,
 * and header_ stays in memory for the getters.
 */
#include "import/office/compoundfile.h"

#include "import/office/inputfromcf.h"
#include "io/inputbuffer.h"
#include "io/iofile.h"
#include "objects/memory/enginealloc.h"
#include "platform/byteorder.h"
#include "platform/codepage.h"
#include "platform/codepagetables.h"

#include <cstring>

namespace {

const uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr int32_t kNameUnits = 32;        // UTF-16 code units of an entry name
constexpr int32_t kMaxNameBytes = 64;
constexpr uint8_t kMaxObjectType = 5;
constexpr uint8_t kStreamType = 2;
// Sequential reads of a whole file go through a source buffer this large,
// so that a sector read is a copy more often than a system call.
constexpr int32_t kSourceBufferSize = 64 * 1024;

// The bytes index the table as unsigned, since a character above 0x7F could otherwise give a
// negative index. A text shorter than the prefix does not match.
bool startsWithNoCase(const char *text, const char *prefix)
{
    for (; *prefix != '\0'; ++text, ++prefix) {
        if (*text == '\0' || codepage::kAnsiLower[static_cast<unsigned char>(*text)] !=
                                   codepage::kAnsiLower[static_cast<unsigned char>(*prefix)])
            return false;
    }
    return true;
}

}  // namespace

CompoundFileError::CompoundFileError(const char *message)
{
    // strncpy() adds no terminator when the message fills the space, so the last byte is set
    // separately.
    std::strncpy(message_, message != nullptr ? message : "", kMessageSize - 1);
    message_[kMessageSize - 1] = '\0';
}

void cfEntryName(const uint8_t *entry, XString &out)
{
    out.clear();
    if (entry == nullptr)
        return;
    int32_t units = 0;
    // A name ends at the first unit with both bytes zero, or after 32 units; one zero byte is not
    // enough, as 'A' is stored as 0x41 0x00. The length field of the entry is not used here.
    while (units < kNameUnits && (entry[2 * units] != 0 || entry[2 * units + 1] != 0))
        ++units;
    char name[kNameUnits];
    const size_t n = utf16ToAnsi(entry, static_cast<size_t>(units), name, sizeof name);
    out.append(name, static_cast<int32_t>(n));
}

// ---- CompoundFile ---------------------------------------------------------

CompoundFile::CompoundFile() : names_(512)
{
    // init() clears ownsSource_, so the flag has to be set after it.
    init();
    ownsSource_ = true;
}

CompoundFile::CompoundFile(InputBuffer &source) : names_(8000)
{
    init();
    // ownsSource_ stays false: the caller's source is never deleted here, though close() does
    // close it.
    source_ = &source;
    // readHeader() frees what it built before an error leaves it.
    if (source.getMode() != 0)
        ok_ = readHeader() == 0;
}

void CompoundFile::init()
{
    source_ = nullptr;
    isOpen_ = false;
    ownsSource_ = false;
    sectorSize_ = 0;
    miniSectorSize_ = 0;
    sectorCount_ = 0;
    // -1 stands for an empty cache, because 0 is a valid block number.
    dirCachedBlock_ = -1;
    dirCache_ = nullptr;
    entriesPerBlock_ = 0;
    miniCachedBlock_ = -1;
    miniCache_ = nullptr;
    memberCount_ = 0;
    memberEntries_ = nullptr;
    memberSizes_ = nullptr;
    ok_ = false;
    std::memset(header_, 0, sizeof header_);
}

CompoundFile::~CompoundFile()
{
    // close() returns at once when no file is open, for instance after a rejected header, so an
    // owned source is closed and deleted separately below.
    close();
    if (ownsSource_ && source_ != nullptr) {
        source_->close();
        delete source_;
    }
    source_ = nullptr;
}

int CompoundFile::open(const char *path)
{
    if (path == nullptr)
        return -1;
    // The new file is opened before the old one is given up, so a path that cannot be opened
    // leaves the current file in use.
    IOFile *file = new (std::nothrow) IOFile(kSourceBufferSize);
    if (file == nullptr)
        return -1;
    if (file->open(path, kOpenMode) != 0) {
        delete file;
        return -1;
    }
    // close() still uses source_, so it has to run before the old source is deleted.
    close();
    if (ownsSource_ && source_ != nullptr) {
        source_->close();
        delete source_;
    }
    source_ = file;
    ownsSource_ = true;
    return readHeader();
}

int CompoundFile::close()
{
    if (!isOpen_)
        return 0;
    directory_.close();
    miniFat_.close();
    miniStream_.close();
    engineFree(dirCache_);
    dirCache_ = nullptr;
    dirCachedBlock_ = -1;
    engineFree(miniCache_);
    miniCache_ = nullptr;
    miniCachedBlock_ = -1;
    engineFree(memberEntries_);
    engineFree(memberSizes_);
    memberEntries_ = nullptr;
    memberSizes_ = nullptr;
    memberCount_ = 0;
    names_.clear();
    isOpen_ = false;
    // The source object itself is kept; if it is owned, the destructor or the next open() deletes
    // it.
    if (source_ != nullptr)
        source_->close();
    return 0;
}

int CompoundFile::readHeader()
{
    if (source_ == nullptr)
        return -1;
    if (isOpen_) {
        // A header read over an open file starts it afresh.
        directory_.close();
        miniFat_.close();
        miniStream_.close();
        engineFree(dirCache_);
        engineFree(miniCache_);
        engineFree(memberEntries_);
        engineFree(memberSizes_);
        dirCache_ = miniCache_ = nullptr;
        memberEntries_ = memberSizes_ = nullptr;
        memberCount_ = 0;
        names_.clear();
        isOpen_ = false;
    }
    // The count is tested first, so the signature is compared only when a whole header was read.
    if (source_->read(header_, kHeaderSize) != kHeaderSize || std::memcmp(header_, kSignature, 8) != 0) {
        source_->close();
        return -1;
    }
    const uint8_t *end = header_ + kHeaderSize;
    const uint16_t major = getU16(header_ + 0x1A, end);
    const uint16_t shift = getU16(header_ + 0x1E, end);
    const uint16_t miniShift = getU16(header_ + 0x20, end);
    // A mini sector larger than a sector could not be copied into a block.
    if (shift < 7 || shift > 20 || miniShift < 4 || miniShift > shift || major < 2 || major > 10)
        return -1;
    // The header stores powers of two: a shift of 9 gives 512-byte sectors, a mini shift of 6
    // gives 64-byte mini sectors. The lower limit of 7 gives 128 bytes, just one directory entry,
    // so entriesPerBlock_ is at least 1 and can be divided by.
    sectorSize_ = 1 << shift;
    miniSectorSize_ = 1 << miniShift;
    entriesPerBlock_ = sectorSize_ / CfMember::kEntrySize;
    const int64_t length = source_->getLength();
    const int64_t data = length - firstSectorOffset();
    // A last sector that is only partly there counts too: 1300 bytes of data in 512-byte sectors
    // make (1300 + 511) / 512 = 3.
    sectorCount_ = data > 0 ? static_cast<int32_t>((data + sectorSize_ - 1) / sectorSize_) : 0;
    dirCache_ = static_cast<uint8_t *>(engineAlloc(static_cast<size_t>(sectorSize_), "import\\CFILE", __LINE__));
    miniCache_ = static_cast<uint8_t *>(engineAlloc(static_cast<size_t>(sectorSize_), "import\\CFILE", __LINE__));
    dirCachedBlock_ = miniCachedBlock_ = -1;
    // Set before the streams are opened, because readSector() and readEntry() refuse to work on a
    // closed file. close() also depends on it: without the flag it would return without freeing
    // the caches.
    isOpen_ = true;
    // The order of the tests below matters. Missing caches stop the work before anything is read
    // into them, and opening the mini stream reads entry 0 through the directory, which must be
    // open by then.
    try {
        // The MiniFAT and the mini stream come before the member scan: the
        // scan reads small embedded-object streams, which live there.
        if (dirCache_ == nullptr || miniCache_ == nullptr || directory_.open(*this, CfMember::kDirectoryEntry) != 0 ||
            miniFat_.open(*this, CfMember::kMiniFatEntry) != 0 || miniStream_.open(*this, 0) != 0 ||
            scanMembers() != 0) {
            close();
            return -1;
        }
    } catch (const CompoundFileError &) {
        // When the constructor made the call, no destructor runs after the throw, so everything
        // built so far is freed here.
        close();
        throw;
    }
    return 0;
}

// Sector s begins at this offset plus s sector sizes: with 512-byte sectors, sector 2 is at 512 +
// 1024 = 1536.
int64_t CompoundFile::firstSectorOffset() const
{
    // The header fills the first sector; sectors smaller than the header
    // begin behind it.
    return sectorSize_ > kHeaderSize ? sectorSize_ : kHeaderSize;
}

// Sector numbers are read as signed, so that the end-of-chain mark 0xFFFFFFFE becomes -2 and
// callers need only test for a negative number. The cutoff and the counts are unsigned.
uint32_t CompoundFile::getMiniCutoff() const { return getU32(header_ + 0x38, header_ + kHeaderSize); }
int32_t CompoundFile::getFirstDirectorySector() const { return getI32(header_ + 0x30, header_ + kHeaderSize); }
int32_t CompoundFile::getFirstMiniFatSector() const { return getI32(header_ + 0x3C, header_ + kHeaderSize); }
uint32_t CompoundFile::getMiniFatSectorCount() const { return getU32(header_ + 0x40, header_ + kHeaderSize); }
int32_t CompoundFile::getFirstDifatSector() const { return getI32(header_ + 0x44, header_ + kHeaderSize); }
uint32_t CompoundFile::getDifatSectorCount() const { return getU32(header_ + 0x48, header_ + kHeaderSize); }

int32_t CompoundFile::getHeaderDifat(int32_t k) const
{
    if (k < 0 || k >= kHeaderDifatEntries)
        return -1;
    // Entry 108, the last, is at 76 + 432 = 508 and takes the final four bytes of a 512-byte
    // header.
    return getI32(header_ + 0x4C + 4 * k, header_ + kHeaderSize);
}

int CompoundFile::readEntry(int32_t entry, uint8_t *out)
{
    if (!isOpen_ || entry < 0 || out == nullptr)
        return -1;
    // With 512-byte sectors a block holds 4 entries, so entry 6 is in block 1 at byte 256.
    const int32_t block = entry / entriesPerBlock_;
    if (block != dirCachedBlock_) {
        const int64_t offset = static_cast<int64_t>(block) * sectorSize_;
        // A failed read overwrites the cache with zeros or throws, so the block number is stored
        // again only after success.
        dirCachedBlock_ = -1;
        if (offset > INT32_MAX || directory_.readBlock(static_cast<int32_t>(offset), dirCache_) != 0)
            return -1;
        dirCachedBlock_ = block;
    }
    const uint8_t *e = dirCache_ + (entry % entriesPerBlock_) * CfMember::kEntrySize;
    std::memcpy(out, e, CfMember::kEntrySize);
    const uint8_t *end = out + CfMember::kEntrySize;
    // The entry has been copied by now, so out is changed even when the entry is refused.
    if (getU16(out + 0x40, end) > kMaxNameBytes || out[0x42] > kMaxObjectType)
        return -1;
    return 0;
}

// Counting stops at the first entry that readEntry() refuses, so entries behind one with an
// excessive name length or object type are left out. An unused entry of zeros passes and is
// counted.
int32_t CompoundFile::countEntries()
{
    uint8_t entry[CfMember::kEntrySize];
    int32_t n = 0;
    // The directory chain ends (at the latest) after the file's sectors.
    while (n < INT32_MAX && readEntry(n, entry) == 0)
        ++n;
    return n;
}

void CompoundFile::readSector(int32_t sector, uint8_t *buffer)
{
    if (!isOpen_ || source_ == nullptr)
        throw CompoundFileError("");
    if (sector < 0)
        throw CompoundFileError("Negative SECT");
    // Computed in 64 bits, as a large sector number times the sector size does not fit in 32.
    const int64_t position = firstSectorOffset() + static_cast<int64_t>(sector) * sectorSize_;
    if (position >= source_->getLength())
        throw CompoundFileError("SECT past EOF");
    if (source_->seek(static_cast<int32_t>(position)) != 0) {
        std::memset(buffer, 0, static_cast<size_t>(sectorSize_));
        return;
    }
    source_->read(buffer, sectorSize_);
}

bool CompoundFile::readMiniSector(int32_t m, uint8_t *out)
{
    if (!isOpen_ || m < 0)
        return false;
    // With 512-byte sectors and 64-byte mini sectors, m = 9 gives offset 576: block 1, byte 64. In
    // a mini stream of 640 bytes it is the last one that fits; m = 10 is refused.
    const int64_t offset = static_cast<int64_t>(m) * miniSectorSize_;
    if (offset + miniSectorSize_ > miniStream_.getSize())
        return false;
    const int32_t block = static_cast<int32_t>(offset / sectorSize_);
    if (block != miniCachedBlock_) {
        miniCachedBlock_ = -1;
        if (miniStream_.readBlock(block * sectorSize_, miniCache_) != 0)
            return false;
        miniCachedBlock_ = block;
    }
    // Both sizes are powers of two and the mini sector is not the larger, so it lies within one
    // block and the copy cannot run past the cache.
    std::memcpy(out, miniCache_ + offset % sectorSize_, static_cast<size_t>(miniSectorSize_));
    return true;
}

bool CompoundFile::isOle10NativeBitmap(int32_t entry)
{
    InputFromCF stream;
    if (stream.openEntry(*this, entry) != 0)
        return false;
    uint8_t head[6];
    // The bitmap's "BM" is looked for behind the first four bytes; a stream shorter than six bytes
    // is not taken for a bitmap.
    const bool bitmap = stream.read(head, 6) == 6 && head[4] == 'B' && head[5] == 'M';
    stream.close();
    return bitmap;
}

int CompoundFile::scanMembers()
{
    const int32_t n = countEntries();
    engineFree(memberEntries_);
    engineFree(memberSizes_);
    memberCount_ = 0;
    // Room for at least one entry is requested, so a directory with no readable entry does not
    // lead to a request for zero bytes.
    const size_t bytes = static_cast<size_t>(n > 0 ? n : 1) * sizeof(int32_t);
    memberEntries_ = static_cast<int32_t *>(engineAlloc(bytes, "import\\CFILE", __LINE__));
    memberSizes_ = static_cast<int32_t *>(engineAlloc(bytes, "import\\CFILE", __LINE__));
    if (memberEntries_ == nullptr || memberSizes_ == nullptr)
        return -1;
    names_.clear();
    uint8_t entry[CfMember::kEntrySize];
    XString name;
    const int64_t fileLength = source_->getLength();
    // Entry 0 is the root, whose stream is the mini stream, so members start at entry 1.
    for (int32_t i = 1; i < n; ++i) {
        if (readEntry(i, entry) != 0)
            return -1;
        cfEntryName(entry, name);
        // The name is added before any entry is passed over, since findEntry() derives the entry
        // number from the position in this list. An entry without a name gets blanks to hold its
        // place.
        names_.append(name.length() == 0 ? "  " : name.c_str());
        const uint8_t *end = entry + CfMember::kEntrySize;
        const int32_t start = getI32(entry + 0x74, end);
        if (entry[0x42] != kStreamType || start < 0)
            continue;
        const char *text = name.c_str();
        // As signed values, control characters, bytes from 0x80 up and the end of an empty name
        // are all below 26, so such names are not candidates at first.
        bool candidate = static_cast<signed char>(text[0]) >= 26;
        // The comparison starts at the second character, because the name normally begins with a
        // control byte. This overrides the test above: the stream is a member unless it holds a
        // bitmap.
        if (text[0] != '\0' && startsWithNoCase(text + 1, "Ole10Native"))
            candidate = !isOle10NativeBitmap(i);
        // These are prefix tests, so a longer name such as "Database" is left out as well.
        if (startsWithNoCase(text, "1Table") || startsWithNoCase(text, "0Table") || startsWithNoCase(text, "Data"))
            candidate = false;
        // This test comes last and so outweighs the others: a summary stream whose name starts
        // with a control byte is still a member. Unlike the prefix tests, it is case-sensitive.
        if (std::strstr(text, "Summary") != nullptr)
            candidate = true;
        if (!candidate)
            continue;
        const uint32_t size = getU32(entry + 0x78, end);
        memberEntries_[memberCount_] = i;
        // A stored size beyond the file's length is cut to that length.
        memberSizes_[memberCount_] = static_cast<int32_t>(size < fileLength ? size : fileLength);
        ++memberCount_;
    }
    return 0;
}

int32_t CompoundFile::getMemberEntry(int32_t member) const
{
    // Member numbers count only the streams picked by the scan: if entries 2 and 5 were picked,
    // member 1 is entry 5.
    return member >= 0 && member < memberCount_ ? memberEntries_[member] : -1;
}

int32_t CompoundFile::getMemberSize(int32_t member) const
{
    return member >= 0 && member < memberCount_ ? memberSizes_[member] : 0;
}

int CompoundFile::readMemberEntry(int32_t member, uint8_t *entry)
{
    const int32_t e = getMemberEntry(member);
    return e < 0 ? -1 : readEntry(e, entry);
}

int32_t CompoundFile::findEntry(const char *name) const
{
    if (name == nullptr || !isOpen_)
        return -1;
    const int32_t i = names_.find(name);
    // The list begins with entry 1, so position 3 means entry 4; the root is not found by name.
    return i < 0 ? -1 : i + 1;
}

void CompoundFile::removeMemberByName(const char *name)
{
    const int32_t e = findEntry(name);
    if (e < 0)
        return;
    for (int32_t m = 0; m < memberCount_; ++m) {
        if (memberEntries_[m] != e)
            continue;
        // Later members move down by one, so member numbers obtained earlier may no longer fit.
        // The name list is left alone, and findEntry() still finds the stream.
        for (int32_t k = m + 1; k < memberCount_; ++k) {
            memberEntries_[k - 1] = memberEntries_[k];
            memberSizes_[k - 1] = memberSizes_[k];
        }
        --memberCount_;
        // The scan adds an entry at most once, so the search can end here.
        return;
    }
}
