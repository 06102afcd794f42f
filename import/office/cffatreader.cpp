/*
 * Answers which sector follows a given one in a chain, by reading single entries of an allocation
 * table. next() works out the table block that holds the entry and has the derived class's
 * loadBlock() fill cache_ when another block is there. The FAT loader finds its sector through the
 * header's DIFAT or the chain of DIFAT sectors, and the MiniFAT loader reads through the file's
 * MiniFAT stream. The one buffer cache_ serves both for the finished table block and for the DIFAT
 * sectors read on the way to it.
 */
#include "import/office/cffatreader.h"

#include "import/office/cfmember.h"
#include "import/office/compoundfile.h"
#include "objects/containers/bitvector.h"
#include "objects/memory/enginealloc.h"
#include "platform/byteorder.h"

CfFatReaderBase::CfFatReaderBase(CompoundFile &file)
    : file_(file),
      cachedFirst_(-1),
      entriesPerBlock_(file.getSectorSize() / 4),
      cache_(static_cast<uint8_t *>(engineAlloc(static_cast<size_t>(file.getSectorSize()), "import\\CFFAT", __LINE__))),
      blockSize_(file.getSectorSize())
{
}

CfFatReaderBase::~CfFatReaderBase() { engineFree(cache_); }

int32_t CfFatReaderBase::next(int32_t sector)
{
    if (cache_ == nullptr || sector < 0)
        return -1;
    // With 512-byte sectors a block has 128 entries: sector 300 lies in block 2, cachedFirst_
    // becomes 256 and entry 44 of the block is read.
    if (cachedFirst_ < 0 || sector < cachedFirst_ || sector - cachedFirst_ >= entriesPerBlock_) {
        const int32_t k = sector / entriesPerBlock_;
        // loadBlock() overwrites the cache and may throw, so the cache counts as empty until the
        // load has succeeded.
        cachedFirst_ = -1;
        loadBlock(k);
        cachedFirst_ = k * entriesPerBlock_;
    }
    const uint8_t *entry = cache_ + 4 * (sector - cachedFirst_);
    return getI32(entry, cache_ + blockSize_);
}

CfFatReader::CfFatReader(CompoundFile &file)
    : CfFatReaderBase(file), difatChain_(nullptr), difatKnown_(0), difatCapacity_(0), difatNext_(-1)
{
}

CfFatReader::~CfFatReader() { engineFree(difatChain_); }

void CfFatReader::loadBlock(int32_t k)
{
    if (k < 0)
        throw CompoundFileError("Invalid record number");
    if (k < CompoundFile::kHeaderDifatEntries) {
        file_.readSector(file_.getHeaderDifat(k), cache_);
        return;
    }
    // Each DIFAT sector holds sector size / 4 - 1 FAT sector numbers and,
    // last, the number of the next DIFAT sector.
    const int32_t perSector = entriesPerBlock_ - 1;
    // With 512-byte sectors perSector is 127: FAT sector 300 is 191 past the header's entries, so
    // j is 1 and r is 64.
    const int32_t j = (k - CompoundFile::kHeaderDifatEntries) / perSector;
    const int32_t r = (k - CompoundFile::kHeaderDifatEntries) % perSector;
    if (static_cast<uint32_t>(j) >= file_.getDifatSectorCount() || j >= file_.getSectorCount())
        throw CompoundFileError("DIF error #1");
    if (j >= difatCapacity_) {
        int64_t capacity = difatCapacity_ > 0 ? 2 * static_cast<int64_t>(difatCapacity_) : 16;
        if (capacity <= j)
            capacity = static_cast<int64_t>(j) + 1;
        int32_t *chain = static_cast<int32_t *>(
            engineAlloc(static_cast<size_t>(capacity) * sizeof(int32_t), "import\\CFFAT", __LINE__));
        if (chain == nullptr)
            throw CompoundFileError("DIF error #2");
        for (int32_t i = 0; i < difatKnown_; ++i)
            chain[i] = difatChain_[i];
        engineFree(difatChain_);
        difatChain_ = chain;
        difatCapacity_ = static_cast<int32_t>(capacity);
    }
    if (difatPassed_.size() == 0)
        difatPassed_.resize(file_.getSectorCount());
    // The walk resumes where an earlier call stopped, with difatNext_ as the link to the first
    // DIFAT sector not yet met.
    while (difatKnown_ <= j) {
        const int32_t difat = difatKnown_ == 0 ? file_.getFirstDifatSector() : difatNext_;
        if (difat < 0 || difatPassed_.test(difat))
            throw CompoundFileError("DIF error #2");
        difatPassed_.set(difat);
        file_.readSector(difat, cache_);
        difatNext_ = getI32(cache_ + 4 * perSector, cache_ + blockSize_);
        difatChain_[difatKnown_++] = difat;
    }
    // The FAT sector's number is taken out of cache_ before the second read replaces the DIFAT
    // sector there.
    file_.readSector(difatChain_[j], cache_);
    file_.readSector(getI32(cache_ + 4 * r, cache_ + blockSize_), cache_);
}

void CfMiniFatReader::loadBlock(int32_t k)
{
    // The product is formed in 64 bits because readBlock() takes a 32-bit offset.
    const int64_t offset = static_cast<int64_t>(k) * blockSize_;
    if (k < 0 || offset > INT32_MAX || file_.miniFatStream().readBlock(static_cast<int32_t>(offset), cache_) != 0)
        throw CompoundFileError("FAT read sector failed");
}
