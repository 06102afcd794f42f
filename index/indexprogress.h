// IndexProgress: the progress of one index job as the host sees it (the
// public record trvIndexProgressInfo) with the sorter's figures beside it,
// and the texts its pointers show. The pointers are bound to the object's
// own texts when it is built and stay bound, so a host that keeps the
// record's address during a report reads the current texts. The index job
// owns one; the indexer, the word sorter and the merge fill it.
#ifndef INDEX_INDEXPROGRESS_H
#define INDEX_INDEXPROGRESS_H

#include "include/trvdll.h"
#include "index/sortjob.h"
#include "objects/strings/xstring.h"

#include <cstdint>
#include <ctime>

// The public record and the sorter's four figures (index/sortjob.h).
struct IndexProgressInfo : public trvIndexProgressInfo, public SortFigures {
    IndexProgressInfo() = default;
};

class IndexProgress : public IndexProgressInfo {
public:
    // The free-space figure shown for a drive with more than 2,000,000 KB.
    static constexpr uint32_t kLargeFreeBytes = 0x70000000u;
    static constexpr int32_t kLargeFreeKB = 2000000;
    // Byte counters stop here instead of wrapping.
    static constexpr int64_t kMaxBytes = 0x7fffffff;

    IndexProgress();
    IndexProgress(const IndexProgress &) = delete;
    IndexProgress &operator=(const IndexProgress &) = delete;

    // percentDone: reading a byte counts 70 %, merging it 30 %.
    void computePercent();
    // freeDiskKB and freeDiskBytes of indexRoot (the folder itself when it
    // has no root); an unknown figure reads as 0.
    void refreshDiskSpace();
    void startClock();
    int32_t secondsSinceStart() const;
    void beginMerge();
    void endMerge();
    // Step 0, every counter 0, every text empty; the pointers stay bound.
    void clear();
    // The index name, folder and the folder's root; then the disk space.
    void setIndex(const char *name, const char *folder);

    // The current document's texts (a null text empties).
    void setFileName(const char *text) { set(fileNameText, text); }
    void setFileLocation(const char *text) { set(fileLocationText, text); }
    void setFileType(const char *text) { set(fileTypeText, text); }
    void setFileInfoText(const char *text) { set(fileInfoTextText, text); }
    const XString &fileNameString() const { return fileNameText; }
    const XString &indexPathString() const { return indexPathText; }
    const XString &indexRootString() const { return indexRootText; }

    // Adds to bytesToIndex / bytesDone, holding them at 2^31 - 1.
    void addBytesToIndex(int64_t bytes) { addSaturated(bytesToIndex, bytes); }
    void addBytesDone(int64_t bytes) { addSaturated(bytesDone, bytes); }
    static void addSaturated(uint32_t &field, int64_t bytes);
    // A byte count held to 0 .. 2^31 - 1 (the record's 32-bit fields).
    static uint32_t saturated(int64_t bytes);

    std::time_t startTime = 0;   // seconds, from startClock
    int32_t savedStep = 0;       // the step a merge interrupted

private:
    void bindTexts();
    static void set(XString &out, const char *text);

    XString fileNameText;
    XString fileTypeText;
    XString fileInfoTextText;
    XString fileLocationText;
    XString indexPathText;
    XString indexNameText;
    XString indexRootText;
};

#endif
