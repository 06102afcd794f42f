/*
 * Walks one chain of sectors or mini sectors and delivers its data in blocks of a sector's size.
 * open() takes the start from the header or from the directory entry and chooses the table that
 * links the units. readBlock() then moves along the chain with step() until index_ is the unit
 * wanted, and reads the unit current_ names. index_, current_ and passed_ describe one position
 * and are changed together by restart() and step().
 */
#include "import/office/cfmember.h"

#include "import/office/cffatreader.h"
#include "import/office/compoundfile.h"
#include "platform/byteorder.h"

#include <cstring>

CfMember::CfMember()
    : entry_(0), file_(nullptr), isMini_(false), size_(-1), index_(0), current_(-1), start_(-1),
      sectorSize_(0), miniSectorSize_(0), unitLimit_(0), fat_(nullptr)
{
    std::memset(entryBytes_, 0, sizeof entryBytes_);
}

CfMember::~CfMember() { close(); }

void CfMember::close()
{
    // sectorSize_ keeps its value: readBlock() uses it to zero the buffer even when the member is
    // closed.
    delete fat_;
    fat_ = nullptr;
    file_ = nullptr;
    size_ = -1;
    current_ = -1;
    passed_.release();
}

int CfMember::open(CompoundFile &file, int32_t entry)
{
    close();
    entry_ = entry;
    std::memset(entryBytes_, 0, sizeof entryBytes_);
    int64_t size = 0;
    if (entry == kMiniFatEntry) {
        start_ = file.getFirstMiniFatSector();
        size = static_cast<int64_t>(file.getMiniFatSectorCount()) * file.getSectorSize();
    } else if (entry == kDirectoryEntry) {
        // The size stays 0 here; readBlock() does not look at size_, so the directory is read
        // until its chain ends.
        start_ = file.getFirstDirectorySector();
    } else {
        if (file.readEntry(entry, entryBytes_) != 0)
            return -1;
        start_ = getI32(entryBytes_ + 0x74, entryBytes_ + kEntrySize);
        size = getU32(entryBytes_ + 0x78, entryBytes_ + kEntrySize);
    }
    sectorSize_ = file.getSectorSize();
    miniSectorSize_ = file.getMiniSectorSize();
    // The mini stream (entry 0) and the two internal streams lie in regular sectors whatever their
    // size. For other entries a cutoff of 4096 makes a stream of 4095 bytes mini and one of 4096
    // regular.
    isMini_ = entry >= 1 && static_cast<uint64_t>(size) < file.getMiniCutoff();
    unitLimit_ = isMini_ ? file.getMiniStreamSize() / miniSectorSize_ : file.getSectorCount();
    // No stream holds more than its units can: a larger stored size is cut.
    const int64_t most = static_cast<int64_t>(unitLimit_) * (isMini_ ? miniSectorSize_ : sectorSize_);
    // A mini stream of 640 bytes with units of 64 gives a limit of 10, so a stored size of 1000
    // becomes 640.
    size_ = static_cast<int32_t>(size < most ? size : most);
    if (isMini_)
        fat_ = new (std::nothrow) CfMiniFatReader(file);
    else
        fat_ = new (std::nothrow) CfFatReader(file);
    if (fat_ == nullptr || !fat_->isGood()) {
        close();
        return -1;
    }
    passed_.resize(unitLimit_);
    // Set only now, because readBlock() takes a non-null file_ to mean that the table reader and
    // the sizes are ready.
    file_ = &file;
    restart();
    return 0;
}

void CfMember::restart()
{
    index_ = 0;
    current_ = start_;
    if (passed_.isGood()) {
        passed_.clearAll();
        passed_.set(current_);
    }
}

bool CfMember::step()
{
    // A chain without repeats has at most unitLimit_ units, so the walk stops there in any case.
    if (current_ < 0 || index_ + 1 >= unitLimit_)
        return false;
    const int32_t next = fat_->next(current_);
    if (next < 0)
        return false;
    // A regular chain that leaves the file is an error, while a mini chain that leaves the mini
    // stream just ends.
    if (next >= unitLimit_) {
        if (!isMini_)
            throw CompoundFileError("SECT past EOF");
        return false;
    }
    if (passed_.test(next))
        return false;
    passed_.set(next);
    current_ = next;
    ++index_;
    return true;
}

int CfMember::readBlock(int32_t offset, uint8_t *buffer)
{
    if (file_ == nullptr || offset < 0 || buffer == nullptr) {
        if (buffer != nullptr && sectorSize_ > 0)
            std::memset(buffer, 0, static_cast<size_t>(sectorSize_));
        return -1;
    }
    const int32_t unit = isMini_ ? miniSectorSize_ : sectorSize_;
    const int32_t target = offset / unit;
    // The table links lead forward only, so an earlier unit is reached from the start of the
    // chain.
    if (target < index_)
        restart();
    while (index_ < target) {
        if (!step()) {
            std::memset(buffer, 0, static_cast<size_t>(sectorSize_));
            return -1;
        }
    }
    if (current_ < 0) {
        std::memset(buffer, 0, static_cast<size_t>(sectorSize_));
        return -1;
    }
    if (!isMini_) {
        file_->readSector(current_, buffer);
        return 0;
    }
    // A block of a mini stream is the run of mini sectors that fills one
    // sector; a chain that ends inside it leaves the rest zero.
    const int32_t perBlock = sectorSize_ / miniSectorSize_;
    int32_t filled = 0;
    for (int32_t i = 0; i < perBlock; ++i) {
        // The first unit is already current, so a step comes before each later one. With 512-byte
        // sectors and 64-byte mini sectors, reading offset 0 leaves index_ at 7; offset 512 is
        // unit 8, one step on, while offset 0 again needs a restart.
        if ((i > 0 && !step()) || !file_->readMiniSector(current_, buffer + static_cast<size_t>(i) * miniSectorSize_))
            break;
        filled = i + 1;
    }
    std::memset(buffer + static_cast<size_t>(filled) * miniSectorSize_, 0,
                static_cast<size_t>(sectorSize_ - filled * miniSectorSize_));
    return 0;
}
