// Indexer: the adding part of one index job. It opens the index for update,
// lists the files of the job's selection into "FILELIST.TMP", compares each
// with the document table and writes the new and changed ones to
// "TOINDEX.TMP" (the old records of changed files go on the cancel list
// "CNCL.TMP"), removes documents whose files are gone or that the job's
// remove list names (onto the cancel list too), indexes listed files,
// container members and the host's data source as records and words, and
// at the end applies the cancel list. The index job drives it: setup, the
// removals, the listed files (indexListedFile for every entry of
// "TOINDEX.TMP"), the word sorter's merge, the data source, cancelDocs,
// then closes the index and deletes the three lists.
//
// The job (index/sortjob.h IndexerJob) must outlive the indexer. The
// indexer, the host's callbacks and everything that changes the index run
// on the job's thread; helper threads (the tuning value "ixthreads=") only
// read the next listed documents ahead (index/docprefetcher.h).
#ifndef INDEX_INDEXER_H
#define INDEX_INDEXER_H

#include "import/importfile.h"
#include "index/canceldocinfo.h"
#include "index/checkpointclock.h"
#include "index/textdb.h"
#include "objects/status/reportreceiver.h"
#include "objects/strings/xfilename.h"

#include <cstdint>
#include <fstream>
#include <iosfwd>
#include <memory>
#include <string>
#include <unordered_map>

class DocInfo;
class DocPrefetcher;
class DocumentWords;
class ImportRecording;
class IndexerJob;
class IndexProgress;
class XWordSorter;
struct InputWord;
struct trvContainerItemInfo;
struct trvInputSource;

// Progress reports of the indexer.
enum IndexerReport : int32_t {
    kReportChecking = 3004,
    kReportDocBegins = 3007,
    kReportDocReading = 3008,
    kReportDocDone = 3009,
    kReportDocFailed = 3010,
    kReportBinarySkipped = 3011,
    kReportEncryptedSkipped = 3014,
};

constexpr int32_t kStepCheckingFiles = 3;
constexpr int32_t kStepIndexingFiles = 4;

class Indexer {
public:
    static constexpr int32_t kWordsPerCheckpoint = CheckpointClock::kWordsPerCheckpoint;

    // The job must outlive the indexer. Sets the job's cancel flag and last
    // abort answer to 0.
    explicit Indexer(IndexerJob &job);
    // Deletes the sorter and closes the cancel list; the index closes with
    // its TextDB.
    ~Indexer();
    Indexer(const Indexer &) = delete;
    Indexer &operator=(const Indexer &) = delete;

    // ---- the update ----------------------------------------------------------
    // The whole update of the job: setup, the removals, the listed files,
    // the merge, the data source, the cancellations, the close, CKF and the
    // deletion of the three lists. 0 when the update was saved; -1 when the
    // setup failed (nothing changed), the update was stopped at once (-2:
    // rolled back, the information is not saved) or its last save failed.
    // A stop with -1 keeps and saves what was done (0).
    int addDocs();

    // ---- selection -------------------------------------------------------
    // Opens the index (shared or exclusive update), the noise list, creates
    // the cancel list; for a job that adds, setupForAdd. 0 or -1.
    int setup();
    // Lists and checks the files, checks the space, makes the sorter. 0 or
    // -1 (cancelled, short of space, no sorter, lists not written).
    int setupForAdd();
    // The number of files to index, or -1.
    int32_t listFilesToIndex();
    // Writes "FILELIST.TMP": the number of files listed, or -1 (also, after
    // message 7, when a folder the job names does not exist).
    int32_t listFilesSelected();
    // Compares each listed file with the document table and writes the new
    // and changed ones to `toIndex`.
    void checkFilesSelected(std::ostream &toIndex);
    void updateCheckProgress();
    void logStep(const char *text);
    // The space an update of `bytes` needs in KB: the first 10 MB whole,
    // the rest by half, and 2 MB.
    static int64_t spaceEstimateK(int64_t bytes);
    // docCount + 1, stored back.
    int32_t newDocId();

    // ---- removal and cancellation ------------------------------------------
    // Puts every live document whose file no longer exists on the cancel
    // list (container members go with their container).
    void removeDeletedFiles();
    // Puts the documents the job's remove list names on the cancel list.
    // 0, or -1 when the list cannot be read (nothing removed).
    int RemoveListedFiles();
    // Closes the cancel list and cancels every entry, in order.
    void cancelDocs();
    // One record onto the cancel list: 0 or -1.
    int putOnCancelList(DocInfo &d);
    // The old record of a changed file listed under `name` goes onto the
    // cancel list, now that its new version is stored (indexListedFile
    // calls it); nothing for a new file.
    void cancelReplaced(const char *name);

    // ---- document indexing -------------------------------------------------
    // indexFile, with an import exception caught: the document is then
    // stored cancelled, without name key, words or markers. 0, -1 or 3011.
    int indexListedFile(DocInfo &d);
    // Opens the file and indexes it as one document or as a container;
    // raises ImportFileException when it cannot be opened. A document a
    // helper thread read ahead (takeRecording) is indexed from its
    // recording instead, with the same result.
    int indexFile(DocInfo &d);
    int indexContainer(DocInfo &d);
    // Member walk callback; context is a ContainerContext.
    static int32_t indexContainerItem(void *context, ImportFile *file, trvContainerItemInfo &item);
    // 0, -1 (cancelled, not indexed) or 3011 (binary, skipped).
    int indexDoc(DocInfo &d, ImportFile &file);
    int indexWords(DocInfo &d, ImportFile &file);
    // The same for a document read ahead.
    int indexDoc(DocInfo &d, ImportRecording &recorded);
    void addWord(const InputWord &w);
    void addNumber(const char *text, int32_t docId, int32_t position);
    void addAttributeWord(const char *text, int32_t position);
    void storeDoc(ImportFile *file, DocInfo &d);
    // Every item of the job's data source; merges at the end unless
    // cancelled at once.
    void indexDataSource();
    void indexDataSourceItem(const trvInputSource &s);

    // ---- members -----------------------------------------------------------
    int32_t allowConcurrentAccess;
    int32_t memCheck;             // "mem": heap checks at every step
    XFilename fileListName;       // "FILELIST.TMP"
    XFilename toIndexName;        // "TOINDEX.TMP"
    int32_t filesToIndex;
    int32_t bytesToIndex;         // held at 2^31 - 1
    int32_t filesListed;          // during removal: documents in the index
    int32_t filesChecked;
    TextDB index;
    ImportFile importFile;
    int32_t currentDocId;
    XWordSorter *sorter;          // owned; null until setupForAdd
    IndexerJob *job;
    int32_t alwaysAdd;            // trvAlwaysAdd
    int16_t maxWordLength;
    XFilename cancelListName;     // "CNCL.TMP"
    std::ofstream cancelList;
    IndexProgress *progress;      // the job's
    int32_t lastNumber;
    int32_t lastNumberDocId;
    int32_t lastNumberPosition;
    int32_t docsReadAhead = 0;    // listed files indexed from a helper's recording

    struct ContainerContext {
        Indexer *indexer;
        int32_t pathId;
    };

private:
    // The old records of the changed files listed, by their listed name,
    // until their new versions are stored.
    std::unordered_map<std::string, CancelDocInfo> replaced_;

    // Helpers reading the listed files ahead; null with one thread.
    std::unique_ptr<DocPrefetcher> prefetcher_;
    // The recording of the listed file about to be indexed, if any.
    std::unique_ptr<ImportRecording> recorded_;
    int32_t indexThreads_ = 1;   // "ixthreads="

    int32_t cancelFlag() const;
    // Starts the helpers over "TOINDEX.TMP" when the job may use them.
    void startPrefetch();
    int indexDocFrom(DocInfo &d, ImportFile *file, DocumentWords *recorded);
    int indexWordsFrom(DocInfo &d, ImportFile *file, DocumentWords *recorded);
    bool jobAdds() const;
    void cancelStoredFailure(DocInfo &d);
    void recordWord(const char *text, int32_t length, int32_t position);
    void noteFailure(const char *name, const char *text);
    // The progress record shows the document about to be read: its name,
    // folder and size, nothing read yet, its type not yet known.
    void showFileStarting(const DocInfo &d);
};

// SRReceiver: the file listing's count callback; every 100 files found it
// raises filesFound by 100 and reports 3004.
class SRReceiver : public ReportReceiver {
public:
    SRReceiver(Indexer &indexer, IndexProgress &progress) : indexer_(indexer), progress_(progress) {}
    void report(int32_t value) override;

    int32_t calls = 0;

private:
    Indexer &indexer_;
    IndexProgress &progress_;
};

#endif
