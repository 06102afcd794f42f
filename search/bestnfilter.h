// Best-N filters: of all documents a search finds, keep the N that score
// highest, at one heap operation per document. The heap's top is the
// lowest score kept; a document gets in only when it scores strictly above
// it, so among equal scores the documents found first stay. Two stores:
// DiskBestNFilter keeps the documents in a temporary results file and
// copies the kept ones, best first, into the final results file;
// MemBestNFilter keeps them in the caller's results table and names them,
// best first, in its sortOrder.
#ifndef SEARCH_BESTNFILTER_H
#define SEARCH_BESTNFILTER_H

#include "h/heapasvector.h"
#include "h/stackasarray.h"
#include "objects/memory/safenew.h"
#include "objects/strings/xfilename.h"
#include "search/searchresultsfile.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class RetrDocInfo;
struct trvRetrievedFileTable;

// A kept document: where the filter stored it and its score. The empty
// element {-1, -1} is what a pop of an empty heap gives.
struct FileScoreAndPtr {
    int32_t handle;
    int32_t score;
};

// Heap order: the empty element first, then the lower score; equal scores
// are equal (which element of a tie is on top follows from the heap's
// sifting: of equal lowest scores the one pushed last).
struct FileScoreRank {
    int operator()(const FileScoreAndPtr &a, const FileScoreAndPtr &b) const
    {
        if (a.score == -1)
            return 1;
        if (b.score == -1)
            return -1;
        return a.score < b.score ? 1 : a.score > b.score ? -1 : 0;
    }
};

// Copies of found documents that no filter holds any more, kept for the
// next filter (search/searcher.h keeps one for its searches).
using SpareRecords = std::vector<std::unique_ptr<RetrDocInfo>>;

class BestNFilter : public SafeObject {
public:
    // The heap holds 32767 elements and the filter needs N + 2 of them.
    static constexpr int32_t kMaxKept = HeapAsVector<FileScoreAndPtr, FileScoreRank>::kMaxCapacity - 2;

    // N is clamped to 1..kMaxKept.
    explicit BestNFilter(int32_t n);
    virtual ~BestNFilter();
    BestNFilter(const BestNFilter &) = delete;
    BestNFilter &operator=(const BestNFilter &) = delete;

    // Keeps the document when it is among the best N so far (a document the
    // store cannot take is dropped). With recordLater the document comes
    // without its record (its id, hits, count and score are all it holds):
    // the store takes it as it is and a copy waits for fillRecords, so
    // that only the records of the documents still kept at the end are
    // read. Which documents are kept, and where, is the same either way.
    void add(RetrDocInfo &doc, bool recordLater = false);
    // Every document still kept that came without its record: readRecord
    // fills its record part (false: it cannot, and the document stays as it
    // came), and the store takes it again in its place. Called while the
    // documents' index is still open, before finish.
    void fillRecords(const std::function<bool(RetrDocInfo &)> &readRecord);
    // Whether add would try to keep a document of this score: a document
    // it would not is passed over without anything of it being read.
    bool wouldKeep(int32_t score) const;
    bool isOk() const { return ok_ != 0; }
    // The copies of the documents that wait for their records come from
    // the pool when the filter has none spare, and go back to it, up to
    // kPooledRecords, when the filter goes (the pool outlives it).
    static constexpr size_t kPooledRecords = 64;
    void useSpareRecords(SpareRecords *pool) { pool_ = pool; }
    int32_t maxCount() const { return maxCount_; }
    int32_t keptCount() const { return heap_.count(); }
    // Whether N documents are kept: a document now kept may yet be pushed
    // out by a better one.
    bool isFull() const { return heap_.count() >= maxCount_; }

    // Stores the document; its handle, or -1 when it cannot be stored.
    virtual int32_t store(RetrDocInfo &doc) = 0;
    // Hands the kept documents on, best first; the heap is empty after it.
    virtual void finish() = 0;
    // The document of the handle is no longer kept.
    virtual void release(int32_t handle) = 0;

protected:
    // The kept document of the handle, now complete, stored again; the
    // handle stays the one it is kept under.
    virtual void restore(int32_t handle, RetrDocInfo &doc) = 0;

    HeapAsVector<FileScoreAndPtr, FileScoreRank> heap_;
    int32_t maxCount_;
    int32_t minScore_ = -1;
    int32_t ok_ = 0;

private:
    // The documents kept without their records, by handle, and copies
    // no longer used, taken again before a new one is made.
    std::map<int32_t, std::unique_ptr<RetrDocInfo>> waiting_;
    SpareRecords spare_;
    SpareRecords *pool_ = nullptr;
};

class DiskBestNFilter : public BestNFilter {
public:
    static constexpr const char *kTempName = "~TXRFL.TMP";

    // Creates the temporary file (in the work folder, else beside the final
    // file) under a fresh name; not ok when it cannot be created. `final`
    // is not owned and must outlive the filter.
    DiskBestNFilter(int32_t n, SearchResultsFile *final);
    // Closes and deletes the temporary file.
    ~DiskBestNFilter() override;

    int32_t store(RetrDocInfo &doc) override;
    // Appends the kept records, best first, to the final file.
    void finish() override;
    void release(int32_t handle) override;
    const XFilename &tempName() const { return tempName_; }

protected:
    // Appends the complete record; finish copies it instead of the first.
    void restore(int32_t handle, RetrDocInfo &doc) override;

private:
    // Handles of the records stored again, to where they are now.
    std::map<int32_t, int32_t> moved_;
    SearchResultsFile temp_;
    SearchResultsFile *final_;
    XFilename tempName_;
    bool created_ = false;
};

class MemBestNFilter : public BestNFilter {
public:
    // Over the caller's table (not owned), N its maxCount. Not ok for a
    // table without both arrays or with maxCount below 1.
    explicit MemBestNFilter(trvRetrievedFileTable *table);

    int32_t store(RetrDocInfo &doc) override;
    // Sets the table's count and sortOrder, best first.
    void finish() override;
    void release(int32_t handle) override;

    // True for a table the filter can fill.
    static bool isUsable(const trvRetrievedFileTable *table);

protected:
    void restore(int32_t handle, RetrDocInfo &doc) override;

private:
    StackAsArray<int32_t> freeSlots_;
    trvRetrievedFileTable *table_;
};

#endif
