// MergeFile: the merge file "MERGE.TMP" in the index folder, which holds the
// sorted runs (tracks) of the word sorter until they are merged into the
// index: for each distinct word, the references of all tracks are appended
// to the reference file and the word is recorded in the key file with the
// offset of those references and the word's totals; a word the key file
// already holds gets the new totals added and its new references end with
// a link to the old ones. MergeFile writes the tracks and reads them back.
// A document cut between two runs (the pool filled, or a merge was asked
// for, in the middle of it) ends the later run's references of a word and
// begins the earlier one's (or the old list's): the list gives it once with
// all its positions, and the key counts it once.
//
// File layout (little-endian), a sequence of tracks:
//   per distinct word of the run, in ascending unsigned byte order:
//     0        2  length, 1 to 512
//     2   length  the word, no terminator
//     +0       4  refLen: reference bytes after the counts, 1 to 3,999,999
//     +4       4  citeCount: positions in the references, at least 1
//     +8       4  docIdCount: documents in the references, 1 to citeCount
//     +12 refLen  one RefWriter list: per document (highest id first) its
//                 id and the cite block of its positions (highest first),
//                 then the end of the run
//   1 to 16 zero bytes up to the next multiple of 16
//   track end (17 bytes): 4 zero bytes, "* EndTrack *", a zero byte
// Before a merge: the end of file (42 bytes: 8 zero bytes, " *** End of
// Merge File *** ", 7 zero bytes), then 1,024 zero bytes.
// Where each track starts is known only to the MergeFile that wrote it.
//
// The file is hostile input when it is read back: a length or count out of
// those bounds, a word not above the track's previous word, references
// beyond the data or a track cut short are reported as a damaged track
// (into the debug log; when it is off, into "mergeerr.log" in the work
// folder), and the merge then ends before the next word with -1. Nothing
// of a damaged record reaches the key file or the reference file.
//
// One thread at a time.
#ifndef INDEX_MERGEFILE_H
#define INDEX_MERGEFILE_H

#include "index/mergeword.h"
#include "objects/containers/intheap.h"
#include "objects/memory/safenew.h"
#include "objects/strings/xfilename.h"
#include "trie/citetable.h"
#include "trie/refwriter.h"

#include <cstdint>

class HugeBuffer;
class IOFile;
class KeyFile;
class MergeCheckBits;
class MergeTarget;
class SortJob;
class TrackWriter;

class MergeFile : public SafeObject {
public:
    static constexpr int32_t kTrackSlots = 100;
    static constexpr int32_t kDefaultMaxTracks = 98;   // full after 97 tracks
    static constexpr int32_t kMaxRefLen = 3999999;
    static constexpr int32_t kMinFreeBytes = 524288;   // smallest allowance from the disk check
    static constexpr int32_t kDefaultMaxLen = 10485760;
    // A track reader's buffer: taken from the sorter's pool, which a merge
    // leaves idle, or of the reader's own when the pool has no room.
    static constexpr int32_t kPoolReaderBufferSize = 4096;
    static constexpr int32_t kReaderBufferSize = 512;
    static constexpr const char *kFileName = "MERGE.TMP";

    // Empty and closed, named "MERGE.TMP" in the work folder. The target
    // and the job (which may be null: no reports, no disk checks, never
    // cancelled) must outlive the merge file.
    MergeFile(MergeTarget &target, SortJob *job);
    ~MergeFile();   // close()
    MergeFile(const MergeFile &) = delete;
    MergeFile &operator=(const MergeFile &) = delete;

    // The full path of the name (a relative one in the work folder). -1
    // when the path does not fit.
    int setName(const char *path);
    const char *fileName() const { return fileName_.c_str(); }
    // maxTracks = 98; returns it.
    int32_t setMaxTracks();

    // Checks the disk space, sets the allowance, creates (truncating) and
    // opens the file. 0, or -1 with the reason logged.
    int openFileBuffer();

    // Writing a track, in this order: startTrack, then per word putWord,
    // per document (highest id first) putDoc, per position (highest first)
    // putPosition, and endTrack. Each returns 0, or -1 once a write of the
    // file failed (writeFailed() then stays true until reset).
    int startTrack();
    int putWord(const char *word, int16_t length);
    int putDoc(int32_t docId)
    {
        if (!inWord_)
            return -1;
        if (pendingDocId_ != 0 && finishDoc() != 0)
            return -1;
        pendingDocId_ = docId;
        ++docIdCount_;
        if (lowestDocId_ == 0 || static_cast<uint32_t>(docId) < lowestDocId_)
            lowestDocId_ = static_cast<uint32_t>(docId);
        return 0;
    }
    int putPosition(int32_t position)
    {
        if (pendingDocId_ == 0 || positionCount_ == positionRoom_)
            return putPositionInNewRoom(position);
        if (positionCount_ == 0 || position > largestPosition_)
            largestPosition_ = position;
        positions_[positionCount_++] = position;
        ++citeCount_;
        return 0;
    }
    int endTrack();

    // The allowance minus the bytes written since the last reset (the
    // write position: a reset does not cut the file); negative beyond it.
    int64_t getSpaceLeft() const;

    // Merges every track into the target (see the file comment) and
    // resets. The pool (which may be null) is emptied first and lends the
    // track readers their buffers, and is emptied again at the end: the
    // caller holds nothing in it. 0, or -1 when cancelled at
    // once, when a track was damaged, or when a write or the key file
    // failed.
    int merge(HugeBuffer *pool);

    // Forgets all tracks and counts; the writer goes back to offset 0.
    void reset();
    // Closes the file; removes it unless the debug log is on.
    void close();

    // Takes an existing file as the merge file, holding tracks that start
    // at the given offsets (at most 99), for merging what another writer
    // left: tools and the damaged-file tests. 0, or -1 when it cannot be
    // opened or the offsets lie outside it.
    int adoptFile(const char *path, const int32_t *trackStarts, int32_t count);

    bool isOpen() const { return isOpen_ != 0; }
    bool isFull() const { return full_ != 0; }
    bool writeFailed() const { return writeFailed_; }
    int32_t trackCount() const { return trackCount_; }
    int32_t maxLen() const { return maxLen_; }
    int32_t maxTracks() const { return maxTracks_; }
    int32_t wordsToMerge() const { return wordsToMerge_; }
    int32_t trackStart(int32_t track) const;

private:
    static int compareTracks(void *self, uint16_t a, uint16_t b);
    int putPositionInNewRoom(int32_t position);
    int finishDoc();
    int finishWord();
    // The word record is built in record_ and reaches the file whole when
    // it ends (or in pieces when it outgrows record_); its references are
    // packed there as RefWriter would write them.
    void putBits(uint32_t value, int32_t n)
    {
        bits_ = (bits_ << n) | (value & ((uint64_t{1} << n) - 1u));
        bitCount_ += n;
        if (bitCount_ >= 32) {
            bitCount_ -= 32;
            const uint32_t word = static_cast<uint32_t>(bits_ >> bitCount_);
            if (recordUsed_ > kRecordBytes - 4)
                spillRecord();
            record_[recordUsed_] = static_cast<uint8_t>(word >> 24);
            record_[recordUsed_ + 1] = static_cast<uint8_t>(word >> 16);
            record_[recordUsed_ + 2] = static_cast<uint8_t>(word >> 8);
            record_[recordUsed_ + 3] = static_cast<uint8_t>(word);
            recordUsed_ += 4;
        }
    }
    int putId(int32_t id);
    void writeCites();
    void endRun();
    // The pending bits with zero bits up to the byte boundary.
    void alignRecord();
    // Writes what record_ holds to the file.
    int spillRecord();
    // Reads the track's next word into its MergeWord; getWord also puts
    // the track on the heap. 0, or -1 at the track's end or for a damaged
    // record.
    int getWord(int32_t track);
    int readWord(int32_t track);
    void reportDamage(int32_t track, int64_t offset, const char *why);
    int copyReferences(int32_t track);
    // Records the word's key (adding to one an earlier merge left, whose
    // list the new one links to); the old list's offset, 0 for a new key,
    // or -1 when the key file failed. lastId is the new list's last id.
    int32_t addKey(const char *word, int32_t refOffset, int32_t cites, int32_t docs, uint32_t lastId,
                   IOFile &oldLists);
    // The first id of the list at the offset, 0 when it cannot be read.
    static uint32_t firstIdAt(IOFile &lists, int32_t offset);
    void closeReaders();
    int fail();
    void progressAfterWords();

    int32_t full_ = 0;
    int32_t isOpen_ = 0;
    char currentWord_[MergeWord::kMaxWordLength + 1] = {};
    int32_t refStart_ = 0;        // offset just after the current word's counts
    int32_t citeCount_ = 0;       // positions written for the current word
    int32_t docIdCount_ = 0;      // documents written for the current word
    int32_t trackStart_[kTrackSlots] = {};
    int32_t trackCount_ = 0;
    IOFile *trackReader_[kTrackSlots] = {};
    int32_t trackEmpty_[kTrackSlots] = {};
    TrackWriter *out_ = nullptr;
    int32_t maxLen_ = 0;
    IntHeap heap_;
    uint16_t heapItems_[kTrackSlots + 2] = {};
    int32_t pendingDocId_ = 0;
    uint32_t lowestDocId_ = 0;    // lowest id written since the reset; 0 when tracks were adopted
    MergeWord *mergeWords_ = nullptr;   // kTrackSlots records
    MergeCheckBits *checkBits_ = nullptr;   // checks the references a track reader reads, during a merge
    MergeTarget &target_;
    SortJob *job_;
    int32_t wordsToMerge_ = 0;
    int32_t wordsMerged_ = 0;
    XFilename fileName_;
    int32_t maxTracks_ = kDefaultMaxTracks;

    bool inWord_ = false;         // a word record is being written
    bool writeFailed_ = false;
    bool damaged_ = false;        // a track reader met a damaged record
    int32_t dataEnd_ = 0;         // end of the tracks' data during a merge
    int32_t progressCounter_ = 0; // words read by this merge file's merges, for the progress interval

    static constexpr int32_t kRecordBytes = 16384;
    static constexpr int32_t kFirstPositions = 511;
    uint8_t record_[kRecordBytes] = {};   // the word record from its length on, or what is left of it
    int32_t recordUsed_ = 0;
    int32_t recordSpilled_ = 0;   // bytes of the record already written to the file
    int32_t countsAt_ = 0;        // where in record_ the three counts lie, while none was spilled
    uint64_t bits_ = 0;           // the low bitCount_ bits are still to go to record_
    int32_t bitCount_ = 0;
    int32_t runWidth_ = 0;        // width of the record's run; 0 before its first id
    uint32_t previousId_ = 0;     // the run's last id
    int32_t *positions_ = nullptr;   // positions of the pending document, as given
    int32_t positionCount_ = 0;
    int32_t positionRoom_ = 0;
    int32_t largestPosition_ = 0;
};

#endif
