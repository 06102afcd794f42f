// Index compression: rebuilds an index without its cancelled documents.
// The surviving documents are renumbered densely in their old order (index/
// compressdocidtable.h); their records, their name keys, the folder keys
// and every word's reference list are copied under the new ids into a
// temporary index, whose files then replace the index's own (index/
// indexbackup.h). The index job runs it as its last action when its
// compress action is set; the script runner's COMPRESS command calls
// compressIndex as well.
//
// The index stays locked exclusively from the start until its files are
// replaced and its new information is written, so no writer adds to it and
// no reader opens it half replaced. A kill during the replacement is
// repaired at the next writer's lock (the undo record names the backups).
#ifndef INDEX_INDEXCOMPRESSOR_H
#define INDEX_INDEXCOMPRESSOR_H

#include "index/compressdocidtable.h"
#include "index/textdb.h"
#include "objects/containers/bitvector.h"
#include "objects/strings/xfilename.h"

#include <cstdint>
#include <memory>

class IndexerJob;
class RefReader;
class RefWriter;

// Compresses the index of the job's record (indexName, indexPath and
// tempFileDir; a blank tempFileDir means the folder "TMP" in the index
// folder), reporting 3013 with step 7 and compressPercent through the job
// and stopping when its cancel flag is set. 0 when the index was compressed
// or holds no documents at all; -1 when it was left as it was (a refusal, a
// stop, a failure; the job's cancel flag is then set to 1 unless the host
// or the job had set it). A stop or failure leaves no temporary index.
// REQUIRES: no other TextDB of this process holds the index open.
int compressIndex(IndexerJob &job);

// For the crash tests: called with 0 once the undo record is written, 1 to
// 4 after each file was set aside, 5 to 8 after each new file was moved in,
// 9 after the new information was written and 10 after the backups went.
// Null (the default) calls nothing.
using ReplaceStepHook = void (*)(int32_t step);
void setReplaceStepHook(ReplaceStepHook hook);

class IndexCompressor {
public:
    static constexpr int32_t kBatch = 21;          // documents and name keys between reports
    static constexpr int32_t kMaxWordBatch = 50;
    static constexpr int32_t kMinCacheSize = 40000;
    static constexpr int32_t kSplitPercent = 90;   // keys arrive in key order

    // Checks the temporary folder and the free space, locks the index and
    // makes the temporary index and the id table; isReady() tells whether
    // all of that went through.
    IndexCompressor(const char *indexName, const char *indexPath, IndexerJob &job);
    // Closes both indexes (a temporary index left is deleted) and sets the
    // key files' split percentage back to 50.
    ~IndexCompressor();
    IndexCompressor(const IndexCompressor &) = delete;
    IndexCompressor &operator=(const IndexCompressor &) = delete;

    bool isReady() const { return ready_; }
    // Copies and replaces. 0 or -1 (see compressIndex).
    int compress();

    int32_t newId(int32_t oldId) const { return table_ != nullptr ? table_->newId(oldId) : 0; }
    int32_t getNewDocCount() const { return newDocCount_; }
    int32_t getOldDocCount() const { return oldDocCount_; }
    // The progress of a stage (1 documents, 2 name keys, 3 words) into
    // compressPercent, step 7, report 3013.
    void reportProgress(int32_t stage, int32_t done, int32_t total);
    // The percent a stage gives (0 for an unknown stage).
    static int32_t stagePercent(int32_t stage, int32_t done, int32_t total);

    // Whether a folder may hold the temporary index of the index in
    // indexFolder: not the index folder, not a folder above it, and not a
    // folder that holds an index of its own (a temporary one left by an
    // earlier compression excepted).
    static bool isTempFolderAllowed(const char *tempFolder, const char *indexFolder);

private:
    int makeTempIndex();
    int buildIdTable();
    int copyDocs();
    int copyKeys();
    int compressRefs();
    // One list, old ids to new ones. hits and docs receive the totals.
    int CopyRefs(RefReader &reader, RefWriter &writer, const char *word, int64_t &hits, int64_t &docs);
    int replaceIndex();
    void deleteTempIndex();
    // The compressor's own stop: cancel flag 1 unless one is set.
    void stop();
    bool cancelled() const;
    // The job's stop test after a batch: true when the job stops.
    bool stopTest();

    IndexerJob &job_;
    XFilename tempDir_;
    XFilename indexDir_;
    TextDB source_;
    TextDB temp_;
    bool tempMade_ = false;
    int32_t oldDocCount_ = 0;
    int32_t newDocCount_ = 0;
    int32_t wordsWritten_ = 0;
    BitVector cancelled_;
    std::unique_ptr<CompressDocIdTable> table_;
    bool ready_ = false;
};

#endif
