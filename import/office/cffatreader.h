// CfFatReaderBase: follows the sector chains of a compound file through its
// allocation tables, one table block cached at a time. CfFatReader reads
// the file allocation table (FAT), whose sectors the header's DIFAT and the
// DIFAT sectors name; CfMiniFatReader reads the MiniFAT, itself a stream of
// the file. CfMember (import/office/cfmember.h) owns one of them per open stream.
//
// A table block holds sector size / 4 entries: entry s names the sector
// after sector s in its chain (negative: the chain ends). Damage that the
// chain cannot survive (a DIFAT that ends or loops too early, a MiniFAT
// block that cannot be read) throws CompoundFileError.
#ifndef IMPORT_CFFATREADER_H
#define IMPORT_CFFATREADER_H

#include "objects/containers/bitvector.h"
#include "objects/memory/safenew.h"

#include <cstdint>

class CompoundFile;
class CfMember;

class CfFatReaderBase : public SafeObject {
public:
    // REQUIRES: the file is open and outlives the reader.
    explicit CfFatReaderBase(CompoundFile &file);
    virtual ~CfFatReaderBase();
    CfFatReaderBase(const CfFatReaderBase &) = delete;
    CfFatReaderBase &operator=(const CfFatReaderBase &) = delete;

    // The sector after `sector` in its chain (negative at the end of the
    // chain). REQUIRES: sector >= 0. Throws CompoundFileError when the
    // table block cannot be loaded.
    int32_t next(int32_t sector);
    bool isGood() const { return cache_ != nullptr; }   // false: no cache memory

protected:
    // Reads table block k into cache_. Throws CompoundFileError.
    virtual void loadBlock(int32_t k) = 0;

    CompoundFile &file_;
    int32_t cachedFirst_;      // first table entry held in the cache; -1 none
    int32_t entriesPerBlock_;  // sector size / 4
    uint8_t *cache_;           // one sector
    int32_t blockSize_;        // bytes in a block (the sector size)
};

class CfFatReader : public CfFatReaderBase {
public:
    explicit CfFatReader(CompoundFile &file);
    ~CfFatReader() override;

protected:
    // FAT sector k is DIFAT entry k of the header for k below 109; beyond,
    // entry (k - 109) mod (entries per sector - 1) of DIFAT sector
    // (k - 109) / (entries per sector - 1), the last entry of each DIFAT
    // sector naming the next one. Errors: "Invalid record number" (k
    // negative), "DIF error #1" (beyond the header's DIFAT sector count),
    // "DIF error #2" (the DIFAT chain ends or loops before it).
    void loadBlock(int32_t k) override;

private:
    // The DIFAT sectors met so far, in chain order; the chain is followed
    // once, however many FAT sectors are loaded.
    int32_t *difatChain_;
    int32_t difatKnown_;       // entries of difatChain_ filled
    int32_t difatCapacity_;
    int32_t difatNext_;        // the link read from the last DIFAT sector met
    BitVector difatPassed_;    // DIFAT sectors met, for loops
};

class CfMiniFatReader : public CfFatReaderBase {
public:
    explicit CfMiniFatReader(CompoundFile &file) : CfFatReaderBase(file) {}

protected:
    // Block k is the k-th sector of the MiniFAT stream; "FAT read sector
    // failed" when that stream ends before it.
    void loadBlock(int32_t k) override;
};

#endif
