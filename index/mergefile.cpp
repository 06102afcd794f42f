/*
 * Collects sorted runs of word records, called tracks, in a work file and merges them into the
 * target's key file and reference file. A track is written with startTrack, putWord and the
 * positions of each document, and endTrack. merge then gives every track its own reader, keeps the
 * tracks in a heap ordered by their next word, and joins the references of equal words into one
 * list. writeFailed_ and damaged_ stick until reset and make the merge fail. reset also rewinds
 * the file, so the object can take new tracks afterwards.
 */
#include "index/mergefile.h"

#include "index/sortjob.h"
#include "index/trackwriter.h"
#include "index/tuningvalues.h"
#include "io/fileops.h"
#include "io/openmode.h"
#include "objects/containers/hugebuffer.h"
#include "objects/messages/debuglog.h"
#include "objects/setup/workfilename.h"
#include "objects/memory/enginealloc.h"
#include "objects/strings/cstrings.h"
#include "objects/strings/xstring.h"
#include "trie/bitio.h"
#include "trie/keyfile.h"

#include <cstdlib>
#include <cstring>
#include <new>

// The bit stream that checks a word's references where the track reader
// stands. Where the reader's block holds the whole references (and the
// eight bytes a load may touch behind them) they are read in place with
// 64-bit loads and the reader does not move; elsewhere field by field
// through the stream, after which the reader is put back. Either way no
// field is read past the references' end.
class MergeCheckBits : public BitIO {
public:
    // Over the references of `bytes` bytes at the reader's position, where
    // dataLeft bytes of the track data remain.
    void start(IOFile &in, int32_t bytes, int64_t dataLeft)
    {
        attach(static_cast<InputBuffer *>(&in));
        bitsLeft_ = static_cast<int64_t>(bytes) * 8;
        // In-place reading is chosen only when the whole reference block fits below the span's
        // limit, so take needs no further bounds test.
        inPlace_ = openSpan(span_, dataLeft) && span_.bit + bitsLeft_ <= span_.limit;
    }
    bool inPlace() const { return inPlace_; }

    // Refuses a field wider than the bits left and then consumes nothing. The allowance is kept in
    // the same way for both reading modes, so a damaged record gets the same verdict wherever it
    // lies in the reader's block.
    bool read(int32_t n, uint32_t &value)
    {
        if (n > bitsLeft_)
            return false;
        bitsLeft_ -= n;
        value = inPlace_ ? take(span_, n) : readBits(n);
        return true;
    }
    // Takes a 64-bit count because a document's positions are skipped in one step, as their number
    // times their width.
    bool skip(int64_t n)
    {
        if (n > bitsLeft_)
            return false;
        bitsLeft_ -= n;
        if (inPlace_) {
            span_.bit += n;
            return true;
        }
        return skipBits(n) == 0;
    }
    int64_t bitsLeft() const { return bitsLeft_; }

private:
    Span span_ = {};
    int64_t bitsLeft_ = 0;
    bool inPlace_ = false;
};

namespace {

constexpr const char kModule[] = "index/mergefile.cpp";
// Four zero bytes, twelve characters and a closing zero make 17. readWord compares all of them to
// tell a finished track from a broken one.
constexpr int32_t kTrackEndSize = 17;
constexpr char kTrackEnd[kTrackEndSize] = {0, 0, 0, 0, '*', ' ', 'E', 'n', 'd', 'T', 'r', 'a', 'c', 'k', ' ', '*', 0};
constexpr int32_t kEndOfFileSize = 42;
constexpr const char kEndOfFileText[] = " *** End of Merge File *** ";   // 27 characters
constexpr int32_t kTrailingZeros = 1024;
constexpr int32_t kProgressInterval = 501;
constexpr const char kTestWord[] = "zzz_test_merge_logging";

// A reader of one track, with its own small buffer on the merge file.
class TrackReader : public IOFile, public SafeObject {
public:
    TrackReader() : IOFile(MergeFile::kReaderBufferSize) {}
    TrackReader(int32_t size, void *buffer) : IOFile(size, buffer) {}
};

// Counts of two lists can together pass the 32-bit range; they stop at its limit instead of
// turning negative. INT32_MAX plus 1 gives INT32_MAX.
int32_t clampSum(int64_t a, int64_t b)
{
    const int64_t sum = a + b;
    return sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : static_cast<int32_t>(sum);
}

// Builds the value byte by byte, low byte first, so the address needs no alignment and the host's
// byte order does not matter.
uint32_t loadU16(const uint8_t *p) { return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8); }

uint32_t loadU32(const uint8_t *p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// The counterpart of loadU32: 0x01020304 is stored as 04 03 02 01.
void putU32(uint8_t *p, int32_t value)
{
    const uint32_t v = static_cast<uint32_t>(value);
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

// Runs the reporting with the debug log on: when it is off, it is opened
// for the time of the report on `name` in the work folder (the temporary
// folder without one) and switched off again afterwards.
class ReportLog {
public:
    // When the log is already on, opened_ stays false and the destructor leaves the running log
    // alone.
    explicit ReportLog(const char *name)
    {
        if (debugLogIsOn())
            return;
        XFilename path;
        if (hasWorkFolder()) {
            path = WorkFilename(name);
        } else {
            const char *tmp = std::getenv("TMPDIR");
            path = (tmp != nullptr && *tmp != '\0') ? tmp : "/tmp";
            path.append(name);
        }
        opened_ = !path.isEmpty() && debugLogOpen(path.c_str(), kLogKeepFile) == 0 && debugLogIsOn();
    }
    ~ReportLog()
    {
        if (opened_)
            debugLogStop();
    }
    ReportLog(const ReportLog &) = delete;
    ReportLog &operator=(const ReportLog &) = delete;

private:
    bool opened_ = false;
};

// Writes the value in decimal and then in hexadecimal, so 26 is followed by 1A in brackets.
void logLabelValue(const char *label, int32_t value)
{
    XString line;
    line << label << value << " (";
    line.setHex();
    line << value << ")";
    logEvent(line.c_str());
}

// True when the references of a word record, at the reader's position,
// are one sound run (ids falling, each with a cite block of at least one
// position) holding exactly the record's documents and positions and
// filling exactly its refLen bytes. Its first and last ids are kept in the
// record. The reader is put back where it was.
bool referencesSound(IOFile &in, MergeWord &mw, MergeCheckBits &bits, int64_t dataLeft)
{
    const int32_t start = in.position();
    bits.start(in, mw.refLen, dataLeft);
    uint32_t width = 0;
    // A run opens with five bits giving the width of its ids. A width of 0 is refused, since no id
    // could be read with it.
    bool sound = bits.read(5, width) && width >= 1 && width <= 31;
    // Ids have at most 31 bits, so the first one is always below this start value.
    uint32_t previous = UINT32_MAX;
    int64_t docs = 0;
    int64_t cites = 0;
    while (sound) {
        uint32_t id = 0;
        if (!bits.read(static_cast<int32_t>(width), id)) {
            sound = false;
            break;
        }
        if (id == 0)
            break;
        uint32_t citeWidth = 0;
        uint32_t count = 0;
        if (docs == 0)
            mw.firstId = id;
        mw.lastId = id;
        // The order of these tests matters: each read supplies the value the next one needs, and
        // the first failure stops the chain. Both totals are held against the record's counts as
        // they grow, so a wrong count ends the loop before its positions are skipped.
        sound = id < previous && ++docs <= mw.docIdCount && bits.read(5, citeWidth) && citeWidth >= 1 &&
                citeWidth <= 31 && bits.read(static_cast<int32_t>(citeWidth), count) && count >= 1 &&
                (cites += count) <= mw.citeCount && bits.skip(static_cast<int64_t>(count) * citeWidth);
        previous = id;
    }
    uint32_t fill = 0;
    // Less than a byte may remain, and its bits must be zero. One id of width 3 with two positions
    // of width 4 takes 5+3+5+4+8 bits, and the closing zero id takes 3 more, 28 in all. Four bytes
    // leave 4 fill bits and pass; a fifth byte would leave 12 and fail.
    sound = sound && docs == mw.docIdCount && cites == mw.citeCount && bits.bitsLeft() < 8 &&
            (bits.bitsLeft() == 0 || (bits.read(static_cast<int32_t>(bits.bitsLeft()), fill) && fill == 0));
    // Only the stream mode moved the reader. It has to stand at the references again, because
    // merge copies them from there.
    if (!bits.inPlace())
        in.seek(start);
    bits.detach();
    return sound;
}

} // namespace

MergeFile::MergeFile(MergeTarget &target, SortJob *job) : target_(target), job_(job)
{
    heap_.init(heapItems_, kTrackSlots, &MergeFile::compareTracks, this);
    SafeNew::setCaller(kModule, __LINE__);
    // A failed allocation leaves a null pointer here, which merge tests before it uses the array.
    mergeWords_ = new (std::nothrow) MergeWord[kTrackSlots];
    setName(kFileName);
    if (debugLogIsOn())
        readTuningValues();   // the merge switches are held at 0; this logs those that were set
}

// Closes the file first, then frees each array by the counterpart of its allocator: delete[] for
// the words, engineFree for the positions.
MergeFile::~MergeFile()
{
    close();
    delete[] mergeWords_;
    SafeNew::setCaller(kModule, __LINE__);
    engineFree(positions_);
}

// Keeps an absolute path and places any other name in the work folder. If no work name results,
// the given path itself is used. The name is made full before it is stored, so opening and
// deleting refer to the same file.
int MergeFile::setName(const char *path)
{
    if (path == nullptr || *path == '\0')
        return -1;
    XFilename name = path[0] == '/' ? XFilename(path) : WorkFilename(path);
    if (name.isEmpty())
        name = path;
    if (name.isEmpty())
        return -1;
    name.makeFullPath();
    fileName_ = name;
    return 0;
}

int32_t MergeFile::setMaxTracks()
{
    maxTracks_ = kDefaultMaxTracks;
    return maxTracks_;
}

// Covers finished tracks only; the one being written is not counted before endTrack and gives -1.
int32_t MergeFile::trackStart(int32_t track) const
{
    return track >= 0 && track < trackCount_ ? trackStart_[track] : -1;
}

// Creates the merge file and fixes maxLen_, the size that getSpaceLeft measures against. Half of
// the free space is allowed, up to the job's limit or the default one. In like units, 600 free and
// a limit of 200 give 200, while 300 free give 150.
int MergeFile::openFileBuffer()
{
    debugAssert(out_ == nullptr, kModule, __LINE__, "!out");
    if (out_ != nullptr)
        return -1;
    if (fileName_.makeFullPath() != 0 && fileName_.isEmpty())
        return -1;
    // -1 stands for an allowance not yet known and is replaced by the limit further down; UNC
    // paths keep it because their disk is not asked.
    int64_t allowance = -1;
    if (!fileName_.isUNC()) {
        XString folder;
        fileName_.getDirectory(folder);
        const int32_t free = freeDiskSpace(folder.isEmpty() ? "/" : folder.c_str());
        // Unknown free space leaves the allowance to the limit below.
        if (free >= 0) {
            allowance = free / 2;
            if (allowance < kMinFreeBytes) {
                debugLog("MergeFile::openFileBuffer() -- Not enough space on drive ", fileName_.c_str());
                return -1;
            }
        }
    } else {
        debugLog("MergeFile::openFileBuffer() -- Suppressing disk space check for UNC drive ", fileName_.c_str());
    }
    const int32_t limit = job_ != nullptr && job_->maxMergeFileSize() != 0 ? job_->maxMergeFileSize() : kDefaultMaxLen;
    if (allowance < 0 || allowance > limit)
        allowance = limit;
    maxLen_ = static_cast<int32_t>(allowance);
    XString line;
    line << "MergeFile: maxLen = " << maxLen_;
    logEvent(line.c_str());

    SafeNew::setCaller(kModule, __LINE__);
    out_ = new (std::nothrow) TrackWriter;
    if (out_ == nullptr)
        return -1;
    if (out_->open(fileName_.c_str(), kModeCreateTruncate) != 0) {
        // The error number is read from the writer, so the text has to be made before the writer
        // is deleted.
        XString errno_;
        errno_ << "Errno = " << out_->getFileError();
        delete out_;
        out_ = nullptr;
        debugLog("Error opening merge file ", fileName_.c_str(), errno_.c_str());
        return -1;
    }
    trackCount_ = 0;
    isOpen_ = 1;
    return 0;
}

// Takes over an existing merge file whose track starts the caller knows, in place of writing
// tracks. wordsToMerge_ stays 0 because the number of words is not known, and progress during the
// merge is therefore reported as 0 percent.
int MergeFile::adoptFile(const char *path, const int32_t *trackStarts, int32_t count)
{
    if (out_ != nullptr || path == nullptr || count < 0 || count >= kTrackSlots || (count > 0 && trackStarts == nullptr))
        return -1;
    if (setName(path) != 0)
        return -1;
    SafeNew::setCaller(kModule, __LINE__);
    out_ = new (std::nothrow) TrackWriter;
    if (out_ == nullptr)
        return -1;
    if (out_->open(fileName_.c_str(), kModeReadWrite) != 0) {
        delete out_;
        out_ = nullptr;
        return -1;
    }
    const int32_t length = out_->getLength();
    for (int32_t i = 0; i < count; ++i) {
        // A start outside the file rejects the whole adoption. The writer is removed, so out_ is
        // null again and another open can be tried.
        if (trackStarts[i] < 0 || trackStarts[i] >= length) {
            out_->close();
            delete out_;
            out_ = nullptr;
            return -1;
        }
        trackStart_[i] = trackStarts[i];
    }
    maxLen_ = kDefaultMaxLen;
    trackCount_ = count;
    wordsToMerge_ = 0;
    isOpen_ = 1;
    // merge takes the writer's position as the end of the track data, so it must stand behind the
    // last track.
    out_->seek(length);
    return 0;
}

// ---- writing ---------------------------------------------------------------

int MergeFile::fail()
{
    // The flag outlives the call that failed: startTrack and endTrack return -1 from then on, and
    // merge starts out as failed, until reset clears it.
    writeFailed_ = true;
    return -1;
}

// Notes where the track begins in the slot after the finished ones. The slot counts only once
// endTrack raises trackCount_, and one slot of the array stays unused.
int MergeFile::startTrack()
{
    if (out_ == nullptr || trackCount_ >= kTrackSlots - 1)
        return -1;
    currentWord_[0] = '\0';
    trackStart_[trackCount_] = out_->position();
    pendingDocId_ = 0;
    inWord_ = false;
    return writeFailed_ ? -1 : 0;
}

// Finishes the word before it and begins a new record in memory. The word needs no final NUL,
// since its length is given. Words must arrive in strictly rising order within a track; this is
// not tested here, but readWord reports a track that breaks it as damaged.
int MergeFile::putWord(const char *word, int16_t length)
{
    if (out_ == nullptr || word == nullptr || length < 1 || length > MergeWord::kMaxWordLength)
        return -1;
    if (inWord_ && finishWord() != 0)
        return -1;
    // The length, the word and room for the three counts.
    record_[0] = static_cast<uint8_t>(length);
    record_[1] = static_cast<uint8_t>(static_cast<uint16_t>(length) >> 8);
    std::memcpy(record_ + 2, word, static_cast<size_t>(length));
    // For a word of 5 characters the counts begin at byte 7 and the references at byte 19. The
    // counts stay zero until finishWord knows them.
    countsAt_ = 2 + length;
    std::memset(record_ + countsAt_, 0, 12);
    recordUsed_ = countsAt_ + 12;
    recordSpilled_ = 0;
    // A position in the file, although the record is still in memory: the writer stands where the
    // record will begin.
    refStart_ = out_->position() + recordUsed_;
    bits_ = 0;
    bitCount_ = 0;
    runWidth_ = 0;
    previousId_ = 0;
    pendingDocId_ = 0;
    citeCount_ = 0;
    docIdCount_ = 0;
    ++wordsToMerge_;
    std::memcpy(currentWord_, word, static_cast<size_t>(length));
    currentWord_[length] = '\0';
    inWord_ = true;
    return 0;
}

// Adds a position to the pending document, growing the array when it is full. Without a pending
// document the position is refused.
int MergeFile::putPositionInNewRoom(int32_t position)
{
    if (pendingDocId_ == 0)
        return -1;
    if (positionCount_ == positionRoom_) {
        const int32_t room = positionRoom_ == 0 ? kFirstPositions : positionRoom_ * 2;
        // The array doubles, and this limit keeps the byte size of the new one within INT32_MAX:
        // at most INT32_MAX / 8 times 2 entries of 4 bytes.
        if (positionRoom_ > INT32_MAX / 8)
            return fail();
        SafeNew::setCaller(kModule, __LINE__);
        int32_t *grown = static_cast<int32_t *>(engineAlloc(static_cast<size_t>(room) * sizeof(int32_t), kModule, __LINE__));
        if (grown == nullptr)
            return fail();
        // The old array is freed only after its positions have been copied, so a failed allocation
        // above leaves it usable.
        if (positionCount_ > 0)
            std::memcpy(grown, positions_, static_cast<size_t>(positionCount_) * sizeof(int32_t));
        SafeNew::setCaller(kModule, __LINE__);
        engineFree(positions_);
        positions_ = grown;
        positionRoom_ = room;
    }
    // The first position of a document sets the maximum outright, which drops the value left from
    // the document before.
    if (positionCount_ == 0 || position > largestPosition_)
        largestPosition_ = position;
    positions_[positionCount_++] = position;
    ++citeCount_;
    return 0;
}

// Writes a document id into the word's run. Ids must be at least 1 and fall strictly, so the first
// is the largest and its width holds those after it; a refused id writes nothing.
int MergeFile::putId(int32_t id)
{
    const uint32_t value = static_cast<uint32_t>(id);
    if (id < 1 || (previousId_ != 0 && value >= previousId_))
        return RefWriter::refuseId(id, previousId_);
    if (runWidth_ == 0) {
        // The run's first id sets its width.
        runWidth_ = log2(id);
        putBits(static_cast<uint32_t>(runWidth_), 5);
    }
    putBits(value, runWidth_);
    previousId_ = value;
    return 0;
}

// The positions as a cite block, with the width CiteTable gives them.
void MergeFile::writeCites()
{
    const int32_t count = positionCount_;
    int32_t width = 1;
    // The count is written with the same width as the positions, so the width is chosen from the
    // larger of the two.
    if (count > 0)
        width = CiteTable::widthFor(largestPosition_ > count ? largestPosition_ : count, positions_[0]);
    putBits(static_cast<uint32_t>(width), 5);
    putBits(static_cast<uint32_t>(count), width);
    // putBits for each position, with the bit buffer and the record's fill
    // kept in locals: the byte stores into record_ would otherwise make the
    // compiler reload the members at every position.
    uint64_t bits = bits_;
    int32_t bitCount = bitCount_;
    int32_t used = recordUsed_;
    const uint64_t mask = (uint64_t{1} << width) - 1u;
    const int32_t *positions = positions_;
    for (int32_t i = 0; i < count; ++i) {
        // Fewer than 32 bits are pending before each step and a position adds at most 31, so 64
        // bits suffice. With 30 pending and a width of 7 there are 37: the upper 32 go out and 5
        // stay. Bits already written may remain above them, since only the lowest bitCount bits
        // are used.
        bits = (bits << width) | (static_cast<uint32_t>(positions[i]) & mask);
        bitCount += width;
        if (bitCount >= 32) {
            bitCount -= 32;
            const uint32_t word = static_cast<uint32_t>(bits >> bitCount);
            if (used > kRecordBytes - 4) {
                // spillRecord works on the member, so the local fill is stored first and read back
                // after it. A failed write is remembered in writeFailed_, which is why its result
                // is not tested here.
                recordUsed_ = used;
                spillRecord();
                used = recordUsed_;
            }
            uint8_t *at = record_ + used;
            at[0] = static_cast<uint8_t>(word >> 24);
            at[1] = static_cast<uint8_t>(word >> 16);
            at[2] = static_cast<uint8_t>(word >> 8);
            at[3] = static_cast<uint8_t>(word);
            used += 4;
        }
    }
    bits_ = bits;
    bitCount_ = bitCount;
    recordUsed_ = used;
}

// Ends the run with an id of zero in the run's own width, the mark on which referencesSound stops.
// A run without ids has no width and gets no mark.
void MergeFile::endRun()
{
    if (runWidth_ != 0)
        putBits(0, runWidth_);
    alignRecord();
    previousId_ = 0;
    runWidth_ = 0;
}

// Moves the pending bits out as bytes and fills the last one with zeros on the right. Of 11 bits,
// 8 make the first byte and the other 3 are shifted up by 5, which leaves the zero fill that
// referencesSound asks for.
void MergeFile::alignRecord()
{
    while (bitCount_ > 0) {
        uint8_t byte;
        if (bitCount_ >= 8) {
            bitCount_ -= 8;
            byte = static_cast<uint8_t>(bits_ >> bitCount_);
        } else {
            byte = static_cast<uint8_t>(bits_ << (8 - bitCount_));
            bitCount_ = 0;
        }
        if (recordUsed_ == kRecordBytes)
            spillRecord();
        record_[recordUsed_++] = byte;
    }
    bits_ = 0;
}

// Passes the record's bytes to the writer and empties the buffer, even when the write fails.
// recordSpilled_ tells finishWord whether the start of the record has already left memory.
int MergeFile::spillRecord()
{
    const int32_t n = recordUsed_;
    recordSpilled_ += n;
    recordUsed_ = 0;
    if (n > 0 && out_->write(record_, n) != 0)
        return fail();
    return 0;
}

// The cite block is written only if the id was accepted, as positions without an id would make the
// run unreadable. The pending document is cleared in both cases.
int MergeFile::finishDoc()
{
    const int r = putId(pendingDocId_);
    if (r == 0)
        writeCites();
    positionCount_ = 0;
    pendingDocId_ = 0;
    return r;
}

// Closes the word's run and fills in the three counts that putWord left open. A record that begins
// at 1000 with a word of 5 characters has refStart_ 1019; with 4 bytes of references still in
// memory, refLen is 1000 + 23 - 1019 = 4.
int MergeFile::finishWord()
{
    inWord_ = false;
    if (pendingDocId_ != 0) {
        finishDoc();
        endRun();
    } else {
        alignRecord();
    }
    const int64_t refLen = static_cast<int64_t>(out_->position()) + recordUsed_ - refStart_;
    // Must be noted before the last spillRecord below, which raises recordSpilled_ for every word.
    const bool spilled = recordSpilled_ > 0;
    if (docIdCount_ == 0 || refLen < 1) {
        // A word without documents would be a damaged record: it is taken
        // back, and what follows overwrites it.
        --wordsToMerge_;
        spillRecord();
        // Steps back over the counts, the word and its length to the record's first byte: 1019 -
        // 12 - 5 - 2 = 1000.
        out_->seek(refStart_ - 12 - static_cast<int32_t>(std::strlen(currentWord_)) - 2);
        return out_->writeFailed() ? fail() : 0;
    }
    if (citeCount_ < docIdCount_) {
        ReportLog log("textrova.log");
        logEvent("Error writing merge track -- docIdCount < citeCount");
        debugLog("   word = ", currentWord_);
        logLabelValue("   citeCount = ", citeCount_);
        logLabelValue("   docIdCount = ", docIdCount_);
        debugAssert(docIdCount_ <= citeCount_, kModule, __LINE__, "docIdCount <= citeCount");
    }
    uint8_t counts[12];
    putU32(counts, static_cast<int32_t>(refLen));
    putU32(counts + 4, citeCount_);
    putU32(counts + 8, docIdCount_);
    // While the record is still whole in memory the counts are put in before it is written. Once
    // part of it has gone out, they are written over the zeros in the file.
    if (!spilled)
        std::memcpy(record_ + countsAt_, counts, 12);
    if (spillRecord() != 0)
        return -1;
    if ((spilled && out_->writeAt(refStart_ - 12, counts, 12) != 0) || out_->writeFailed())
        return fail();
    return 0;
}

// Closes the last word, pads the file and adds the end mark. An error from finishWord is not
// tested at the call, but a failed write stays in writeFailed_ and shows in the result.
int MergeFile::endTrack()
{
    if (out_ == nullptr)
        return -1;
    if (inWord_)
        finishWord();
    static const uint8_t zeros[16] = {};
    // Gives 1 to 16 bytes: position 40 gets 8 and position 48 gets 16. Together with the zeros
    // that begin the end mark, at least two zero bytes follow the last word, so its reader finds a
    // length of 0 there.
    const int32_t pad = 16 - out_->position() % 16;
    if (out_->write(zeros, pad) != 0 || out_->write(kTrackEnd, kTrackEndSize) != 0 || out_->writeFailed())
        return fail();
    ++trackCount_;
    full_ = trackCount_ + 1 >= maxTracks_ ? 1 : 0;
    return writeFailed_ ? -1 : 0;
}

// Counts what has reached the writer; the record still in memory is not included. The result can
// be negative once the file has passed maxLen_.
int64_t MergeFile::getSpaceLeft() const
{
    return static_cast<int64_t>(maxLen_) - (out_ != nullptr ? out_->position() : 0);
}

// ---- reading -----------------------------------------------------------------

int MergeFile::compareTracks(void *self, uint16_t a, uint16_t b)
{
    // The heap keeps its greatest entry on top, so the smaller word is made to compare as the
    // greater one.
    const MergeFile *m = static_cast<const MergeFile *>(self);
    const int c = m->mergeWords_[a].compare(m->mergeWords_[b]);
    if (c != 0)
        return c < 0 ? 1 : -1;
    // For equal words the later track comes first. It holds the higher document ids, and copying
    // it first keeps the ids of the joined list falling.
    return a > b ? 1 : a < b ? -1 : 0;
}

// Puts a track into the heap with its first word. A track that is empty or damaged is not pushed.
int MergeFile::getWord(int32_t track)
{
    if (readWord(track) != 0)
        return -1;
    heap_.push(static_cast<uint16_t>(track));
    return 0;
}

// Reads and checks the next record of a track and leaves the reader at its references. Both the
// proper end of a track and damage give -1; damaged_ tells them apart. In either case the track is
// marked empty and must not be read again.
int MergeFile::readWord(int32_t track)
{
    debugAssert(!trackEmpty_[track], kModule, __LINE__, "!trackEmpty[track]");
    if (trackEmpty_[track])
        return -1;
    IOFile &in = *trackReader_[track];
    MergeWord &mw = mergeWords_[track];
    // Held in 64 bits so that the bounds tests below cannot overflow near the end of a large file.
    const int64_t offset = in.position();
    if (offset + 2 > dataEnd_) {
        reportDamage(track, offset, "the track runs past the data");
        return -1;
    }
    int16_t len = 0;
    // The common case takes the bytes straight from the reader's block; the other branch reads
    // across its edge.
    if (in.unreadCount() >= 2) {
        len = static_cast<int16_t>(loadU16(in.unreadBytes()));
        in.consumeUnread(2);
    } else {
        len = in.readShort();
    }
    if (len == 0) {
        // The padding and the track end must follow.
        const int32_t pad = static_cast<int32_t>(16 - offset % 16);
        uint8_t tail[16 + kTrackEndSize];
        const int32_t n = pad + kTrackEndSize;
        bool sound = offset + n <= dataEnd_;
        if (sound) {
            // The length just read is part of the padding, so the reader goes back and takes
            // padding and end mark together. The padding is computed from the same position as in
            // endTrack and therefore has the same size.
            in.seek(static_cast<int32_t>(offset));
            sound = in.read(tail, n) == n;
            for (int32_t i = 0; sound && i < pad; ++i)
                sound = tail[i] == 0;
            sound = sound && std::memcmp(tail + pad, kTrackEnd, kTrackEndSize) == 0;
        }
        if (!sound) {
            reportDamage(track, offset, "the track has no end");
            return -1;
        }
        trackEmpty_[track] = 1;
        return -1;
    }
    char word[MergeWord::kMaxWordLength + 1];
    mw.len = len;
    if (len < 0 || len > MergeWord::kMaxWordLength) {
        reportDamage(track, offset, "word length out of bounds");
        return -1;
    }
    if (offset + 2 + len + 12 > dataEnd_) {
        reportDamage(track, offset, "the record runs past the data");
        return -1;
    }
    if (in.unreadCount() >= len + 12) {
        // The word and its counts lie in the reader's block.
        const uint8_t *at = in.unreadBytes();
        std::memcpy(word, at, static_cast<size_t>(len));
        mw.refLen = static_cast<int32_t>(loadU32(at + len));
        mw.citeCount = static_cast<int32_t>(loadU32(at + len + 4));
        mw.docIdCount = static_cast<int32_t>(loadU32(at + len + 8));
        in.consumeUnread(len + 12);
    } else {
        if (in.read(word, len) != len) {
            reportDamage(track, offset, "the record runs past the data");
            return -1;
        }
        mw.refLen = in.readLong();
        mw.citeCount = in.readLong();
        mw.docIdCount = in.readLong();
    }
    word[len] = '\0';
    const char *why = nullptr;
    // Each document has at least one position, so a position count below the document count shows
    // a damaged record.
    if (mw.refLen < 1 || mw.refLen > kMaxRefLen || mw.citeCount < 1 || mw.docIdCount < 1 ||
        mw.citeCount < mw.docIdCount)
        why = "count out of bounds";
    else if (static_cast<int64_t>(in.position()) + mw.refLen > dataEnd_)
        why = "the references run past the data";
    else if (std::strlen(word) != static_cast<size_t>(len))
        why = "a zero byte inside the word";
    else if (std::strcmp(word, mw.word) <= 0)
        why = "the word is not above the track's previous word";
    // Follows the comparison with the previous word, which it overwrites, and runs for a bad
    // record too, so that the report can show the word.
    std::memcpy(mw.word, word, static_cast<size_t>(len) + 1);
    mw.prefix = MergeWord::prefixOf(word, len);
    if (why == nullptr && !referencesSound(in, mw, *checkBits_, dataEnd_ - static_cast<int64_t>(in.position())))
        why = "damaged references";
    if (why != nullptr) {
        reportDamage(track, offset, why);
        return -1;
    }
    // With the debug log on, this one word is reported without a reason, which logs the record but
    // does not mark it as damaged.
    if (debugLogIsOn() && std::strcmp(mw.word, kTestWord) == 0)
        reportDamage(track, offset, nullptr);
    ++wordsMerged_;
    if (++progressCounter_ % kProgressInterval == 0)
        progressAfterWords();
    return 0;
}

// Brings the job's counters up to date, reports them and checks the disk space. It runs once in
// kProgressInterval words, which keeps the cost off the single word.
void MergeFile::progressAfterWords()
{
    const int32_t percent = wordsToMerge_ > 0 ? percentage(wordsMerged_, wordsToMerge_) : 0;
    if (job_ != nullptr) {
        trvIndexProgressInfo &p = job_->progress();
        p.wordsInIndex = target_.keyFile().getCount(0);
        p.mergePercent = percent;
        job_->computePercent();
        job_->report(kReportMergeProgress);
        job_->checkDiskSpace();
    }
    if (debugLogIsOn()) {
        XString line;
        line << "Merging word: " << currentWord_ << " Merged: " << wordsMerged_ << " To Merge: " << wordsToMerge_
             << " Percent Done: " << percent;
        logEvent(line.c_str());
        memCheck(kModule, __LINE__, "Merge::getWord");
    }
}

// Logs a record with dumps of the bytes around it. With a reason, it also sets damaged_ and
// retires the track, which ends the merge after the current word; without one it only logs.
void MergeFile::reportDamage(int32_t track, int64_t offset, const char *why)
{
    if (why != nullptr) {
        damaged_ = true;
        trackEmpty_[track] = 1;
    }
    IOFile &in = *trackReader_[track];
    const MergeWord &mw = mergeWords_[track];
    // The dumps move the reader. It is put back at the end, because a record logged without a
    // reason is still to be merged.
    const int32_t resume = in.position();
    ReportLog log("mergeerr.log");
    logEvent("Problem detected in merge file -- Merge track information:");
    if (why != nullptr)
        debugLog("   Problem =              ", why);
    logLabelValue("   Track =                ", track);
    logLabelValue("   TrackCount =           ", trackCount_);
    logLabelValue("   Position in file =     ", static_cast<int32_t>(offset));
    logLabelValue("   MergeWord.len =        ", mw.len);
    debugLog("   MergeWord.word =       ", mw.word);
    logLabelValue("   MergeWord.refLen =     ", mw.refLen);
    logLabelValue("   MergeWord.citeCount =  ", mw.citeCount);
    logLabelValue("   MergeWord.docIdCount = ", mw.docIdCount);

    int64_t start = offset - kTrackEndSize;
    if (start < 0)
        start = offset - 2;
    // Begins a little before the record, on a multiple of 16. For offset 1000 that is 1000 - 17 =
    // 983, rounded down to 976; the second pass then dumps from 0, as 976 - 1024 is negative.
    start = start < 0 ? 0 : start - start % 16;
    const int32_t length = in.getLength();
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1)
            start = start - 1024 < 0 ? 0 : start - 1024;
        uint8_t bytes[1024];
        int32_t n = 0;
        if (start < length && in.seek(static_cast<int32_t>(start)) == 0) {
            const int64_t avail = length - start;
            n = in.read(bytes, static_cast<int32_t>(avail < 1024 ? avail : 1024));
        }
        XString dump(8192);
        dump << (pass == 0 ? "Hex dump of track data starting at: " : "\nHex dump of track data starting at: ")
             << static_cast<int32_t>(start) << "\n";
        dump.appendHexDump(bytes, n < 0 ? 0 : n);
        logEvent(dump.c_str());
    }
    const int32_t l = mw.len;
    debugAssert(mw.refLen > 0, kModule, __LINE__, "mw.refLen > 0");
    debugAssert(mw.refLen < 1000000, kModule, __LINE__, "mw.refLen < 1000000L");
    debugAssert(mw.citeCount > 0, kModule, __LINE__, "mw.citeCount > 0");
    debugAssert(mw.citeCount < 1000000, kModule, __LINE__, "mw.citeCount < 1000000L");
    debugAssert(mw.docIdCount > 0, kModule, __LINE__, "mw.docIdCount > 0");
    debugAssert(mw.citeCount >= mw.docIdCount, kModule, __LINE__, "mw.citeCount >= mw.docIdCount");
    debugAssert(l > 0 && l <= MergeWord::kMaxWordLength, kModule, __LINE__, "(l > 0) && (l <= maxIndexWordLen)");
    debugAssert(l < static_cast<int32_t>(sizeof mw.word), kModule, __LINE__, "l < sizeof mergeWord[track].word");
    in.seek(resume);
}

// ---- merging -------------------------------------------------------------------

uint32_t MergeFile::firstIdAt(IOFile &lists, int32_t offset)
{
    // Reads the head of a stored list: five bits of width, then one id. The result is 0 when the
    // width is impossible or the file ended during the read, and addKey then treats the document
    // as not shared.
    BitIO bits;
    bits.attach(static_cast<InputBuffer *>(&lists));
    uint32_t id = 0;
    if (bits.seekForRead(offset) == 0) {
        const uint32_t width = bits.readBits(5);
        if (width >= 1 && width <= 31)
            id = bits.readBits(static_cast<int32_t>(width));
    }
    const bool read = !lists.atEnd();
    bits.detach();
    return read ? id : 0;
}

// Enters a word with its new list, or adds to the counts of a key that exists. The result is the
// position of the older list, to which merge links the new one; 0 means there is none and -1 that
// the key file failed.
int32_t MergeFile::addKey(const char *word, int32_t refOffset, int32_t cites, int32_t docs, uint32_t lastId,
                          IOFile &oldLists)
{
    debugAssert(word[0] != '\0', kModule, __LINE__, "word[0]");
    KeyFile &keys = target_.keyFile();
    const int32_t values[3] = {refOffset, cites, docs};
    int32_t previous[3] = {0, 0, 0};
    if (keys.insert(0, word, values, previous) != 0)
        return -1;
    if (keys.keyExisted() && previous[0] >= 1) {
        // A merge in the middle of a document leaves it at the end of the
        // new list and at the start of the old one: it is counted there.
        // Only the lowest document of the tracks can have been cut so.
        int32_t allDocs = clampSum(docs, previous[2]);
        // The cheap tests stand first, since firstIdAt may have to read from the reference file.
        // With 3 new and 5 old documents of which one is shared, the key gets 7. The hit counts
        // are added in full, for the two parts hold different positions.
        if (lastId != 0 && (lowestDocId_ == 0 || lastId == lowestDocId_) && allDocs > 1 &&
            firstIdAt(oldLists, previous[0]) == lastId)
            --allDocs;
        const int32_t sums[3] = {refOffset, clampSum(cites, previous[1]), allDocs};
        if (keys.setValues(sums) != 0)
            return -1;
        return previous[0];
    }
    return 0;
}

void MergeFile::closeReaders()
{
    for (int32_t i = 0; i < kTrackSlots; ++i) {
        if (trackReader_[i] != nullptr) {
            // The readers work on the file that belongs to out_, so each lets go of it before it
            // is deleted.
            trackReader_[i]->detach();
            delete static_cast<TrackReader *>(trackReader_[i]);
            trackReader_[i] = nullptr;
        }
    }
}

// Merges the finished tracks into the target and empties the object, whether or not it succeeds.
// The pool, when given, supplies the readers' buffers and is reset before and after the merge, so
// it must hold nothing else the caller still needs.
int MergeFile::merge(HugeBuffer *pool)
{
    logEvent("Merge...");
    memCheck(kModule, __LINE__, "Start of Merge");
    if (out_ == nullptr || mergeWords_ == nullptr) {
        reset();
        return -1;
    }
    bool failed = writeFailed_;
    if (inWord_ || pendingDocId_ != 0)
        failed = true;   // a track was left open: its last record is unfinished
    // Taken before the end text is written, so the bounds tests in readWord cover the track data
    // alone.
    dataEnd_ = out_->position();
    {
        uint8_t end[kEndOfFileSize] = {};
        std::memcpy(end + 8, kEndOfFileText, 27);
        static const uint8_t zeros[kTrailingZeros] = {};
        // The readers fetch from the file through buffers of their own, so everything the writer
        // still holds has to be written out first.
        if (out_->write(end, kEndOfFileSize) != 0 || out_->write(zeros, kTrailingZeros) != 0 || out_->flush() != 0)
            failed = true;
    }

    int32_t savedStep = 0;
    if (job_ != nullptr) {
        trvIndexProgressInfo &p = job_->progress();
        p.mergePercent = 0;
        savedStep = p.step;
        p.step = kStepMerging;
        job_->computePercent();
        job_->report(kReportMergeProgress);
    }

    IOFile &refs = target_.referenceFile();
    KeyFile &keys = target_.keyFile();
    MergeCheckBits checkBits;
    checkBits_ = &checkBits;
    damaged_ = false;
    wordsMerged_ = 0;
    if (pool != nullptr)
        pool->reset();
    for (int32_t t = 0; t < trackCount_ && !failed; ++t) {
        // Clears the word of an earlier merge, against which the first word of this track would
        // otherwise be compared.
        mergeWords_[t] = MergeWord();
        trackEmpty_[t] = 0;
        void *room = pool != nullptr ? pool->alloc(kPoolReaderBufferSize) : nullptr;
        SafeNew::setCaller(kModule, __LINE__);
        TrackReader *reader = room != nullptr ? new (std::nothrow) TrackReader(kPoolReaderBufferSize, room)
                                              : new (std::nothrow) TrackReader;
        if (reader == nullptr || reader->attach(out_->file()) != 0) {
            delete reader;
            failed = true;
            break;
        }
        trackReader_[t] = reader;
        reader->seek(trackStart_[t]);
        // The result is not needed: an empty track is simply missing from the heap, and a damaged
        // one has set damaged_, which keeps the loop below from starting.
        getWord(t);
    }
    logEvent("Merge... 2");

    // New lists are appended; the lists already in the reference file stay where they are.
    if (!failed && refs.seek(refs.getLength()) != 0)
        failed = true;
    // Reads the first ids of the lists earlier merges left, which this
    // merge's lists link to; those lie in what the reference file has
    // written out.
    TrackReader oldLists;
    if (!failed && oldLists.attach(refs.file()) != 0)
        failed = true;
    char word[MergeWord::kMaxWordLength + 1];
    RefWriter ends;   // the end of each word's list
    while (!failed && !damaged_ && !heap_.isEmpty() && (job_ == nullptr || job_->cancelFlag() != kCancelImmediate)) {
        int32_t t = heap_.top();
        debugAssert(t >= 0 && t <= trackCount_, kModule, __LINE__, "(top >= 0) && (top <= trackCount)");
        // Copied because readWord replaces the track's word while its equals in other tracks are
        // still being joined.
        std::memcpy(word, mergeWords_[t].word, sizeof word);
        const uint64_t wordPrefix = mergeWords_[t].prefix;
        const int32_t refOffset = refs.position();
        int64_t cites = 0;
        int64_t docs = 0;
        uint32_t lastId = 0;
        for (;;) {
            const MergeWord &mw = mergeWords_[t];
            cites += mw.citeCount;
            docs += mw.docIdCount;
            // A document whose words went into two runs ends the later
            // track's references and begins the earlier one's: its
            // positions go on there, and it is one document.
            if (lastId != 0 && mw.firstId == lastId)
                --docs;
            lastId = mw.lastId;
            debugAssert(trackReader_[t] != nullptr, kModule, __LINE__, "trackFile[track] != NULL");
            // Copying leaves the reader behind the references, where the track's next record
            // begins.
            if (refs.copyBlock(*trackReader_[t], mw.refLen, false, word) != 0 || refs.writeFailed()) {
                failed = true;
                break;
            }
            // The track's next word takes its place in the heap.
            if (readWord(t) == 0)
                heap_.topChanged();
            else
                heap_.pop();
            if (heap_.isEmpty())
                break;
            t = heap_.top();
            const MergeWord &next = mergeWords_[t];
            // Different prefixes settle it at once. Equal prefixes with a zero last byte belong to
            // words shorter than 8 characters, which are then equal. For longer words the rest
            // decides: "indexing" and "indexings" share the prefix and differ from byte 8 on.
            if (next.prefix != wordPrefix || ((wordPrefix & 0xFF) != 0 && std::strcmp(next.word + 8, word + 8) != 0))
                break;
        }
        if (failed)
            break;
        std::memcpy(currentWord_, word, sizeof word);
        // Called once for a word, after its last track, when the sums are complete. lastId is the
        // lowest id of the new list, the one an older list may share.
        const int32_t link = addKey(word, refOffset, clampSum(cites, 0), clampSum(docs, 0), lastId, oldLists);
        if (link < 0) {
            failed = true;
            break;
        }
        ends.attach(&refs);
        ends.open(refs.position());
        // The older list holds the lower ids, so it is linked behind the new one and the ids go on
        // falling across the link.
        ends.endList(link);
        // The pending bits must be in the reference file before the plain byte is put behind them.
        ends.flush();
        if (refs.putc('*') != 0 || refs.writeFailed())
            failed = true;
    }
    currentWord_[0] = '\0';

    oldLists.detach();
    checkBits_ = nullptr;
    logEvent("Merge: Saving output files...");
    // Both output files are finished even after a failure or a cancel; an error here turns the
    // merge into a failed one.
    if (refs.flush() != 0 || refs.save() != 0 || refs.writeFailed())
        failed = true;
    if (keys.getError() != 0 || keys.reopen() != 0)
        failed = true;
    logEvent("Merge: closing...");
    // The readers' buffers may lie in the pool, so the readers go before the pool is reset.
    closeReaders();
    trackCount_ = 0;
    if (pool != nullptr)
        pool->reset();

    // The outcome is settled before reset, which clears damaged_ and writeFailed_.
    const bool cancelled = job_ != nullptr && job_->cancelFlag() == kCancelImmediate;
    const bool bad = failed || damaged_;
    if (!cancelled && !bad && job_ != nullptr) {
        trvIndexProgressInfo &p = job_->progress();
        p.wordsInIndex = keys.getCount(0);
        p.mergePercent = 100;
        p.step = savedStep;
        job_->computePercent();
        job_->report(kReportMergeProgress);
    } else if (job_ != nullptr) {
        job_->progress().step = savedStep;
    }
    reset();
    if (cancelled || bad) {
        if (bad)
            logEvent("Merge... failed");
        return -1;
    }
    logEvent("Merge... Done");
    memCheck(kModule, __LINE__, "End of Merge");
    return 0;
}

// Returns the object to the state before its first track but keeps the file open.
void MergeFile::reset()
{
    currentWord_[0] = '\0';
    citeCount_ = 0;
    docIdCount_ = 0;
    refStart_ = 0;
    trackCount_ = 0;
    closeReaders();
    std::memset(trackStart_, 0, sizeof trackStart_);
    std::memset(trackEmpty_, 0, sizeof trackEmpty_);
    heap_.init(heapItems_, kTrackSlots, &MergeFile::compareTracks, this);
    wordsToMerge_ = 0;
    wordsMerged_ = 0;
    pendingDocId_ = 0;
    lowestDocId_ = 0;
    positionCount_ = 0;
    recordUsed_ = 0;
    recordSpilled_ = 0;
    bitCount_ = 0;
    full_ = 0;
    inWord_ = false;
    writeFailed_ = false;
    damaged_ = false;
    // The next track is written from the start of the file again, over the merged data.
    if (out_ != nullptr)
        out_->seek(0);
}

// Releases the readers before the file they share. A second call finds out_ null and does nothing.
void MergeFile::close()
{
    if (out_ == nullptr)
        return;
    closeReaders();
    out_->close();
    delete out_;
    out_ = nullptr;
    // With the debug log on, the merge file is kept so that it can be examined.
    if (!debugLogIsOn())
        deleteFile(fileName_.c_str());
    isOpen_ = 0;
}
