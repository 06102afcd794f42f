// TextDB: one open index. It knows the index folder, turns file-type bits
// into names (index/indexfiles.h), takes the index lock, opens and closes
// the files selected by a mask of type bits, keeps the in-memory copy of the
// index information (index/indexinfo.h) and owns the objects through which
// the files are read and written. The indexer, the compressor, the merger,
// the verifier, the inspector, index creation, the searcher and the
// document-information interface all reach an index through a TextDB.
//
// Locking: the lock is an open handle on "INDEX_U.IX" held with the share
// rules of the access mode (io/filelock.h): any number of readers, readers
// beside one shared writer, or one exclusive writer alone. A reader tries 7
// times 250 ms apart, a writer once. Every lock reads the index information
// afresh; a holder of write access writes it back when it unlocks, so the
// record on disk is the state of the last finished update.
//
// Key-file versions: a shared writer works on a copy "IXK<n+1>.IX" of the
// current key file, which becomes current when it saves the information at
// its unlock; readers keep the file they opened. CKF later makes the current
// copy "INDEX_K.IX" again and removes copies nobody holds.
//
// One caller at a time uses a TextDB. Copying is deleted.
#ifndef INDEX_TEXTDB_H
#define INDEX_TEXTDB_H

#include "index/indexfiles.h"
#include "index/indexinfo.h"
#include "index/noisetable.h"
#include "index/sortjob.h"
#include "io/filelock.h"
#include "io/fileops.h"
#include "io/iofile.h"
#include "io/vlrfile.h"
#include "objects/memory/safenew.h"
#include "objects/strings/xfilename.h"
#include "objects/strings/xstring.h"
#include "objects/text/alphabet.h"
#include "trie/keyfile.h"

#include <cstdint>
#include <vector>

class DocInfo;
class StringSet;
struct trvIndexInfo;

class TextDB;

// The merge's view of an open index (index/sortjob.h): its key file, its
// reference file and its fragment count (info.fragmentCount). A TextDB
// holds one; it lives as long as the TextDB.
class TextDBMergeTarget : public MergeTarget {
public:
    explicit TextDBMergeTarget(TextDB &index) : index_(index) {}
    KeyFile &keyFile() override;
    IOFile &referenceFile() override;
    void addFragment() override;

private:
    TextDB &index_;
};

class TextDB : public SafeObject {
public:
    static constexpr int32_t kSignature = IndexInfo::kSignature;
    static constexpr int32_t kLastErrorSize = 256;
    static constexpr int32_t kReaderAttempts = 7;
    static constexpr int32_t kReaderRetryMs = 250;
    // Blocks a reader keeps of what it read by a jump (File::keepReads): of
    // the reference file, and of the document table and its record index.
    // The reference file keeps whole pages: the pieces of the lists of
    // neighbouring keys lie side by side there, and a search of many keys
    // (a prefix) reads each page of them once. 2 MiB at most.
    static constexpr int32_t kKeptListBlocks = 128;
    static constexpr int32_t kKeptListPageSize = 16384;
    static constexpr int32_t kKeptRecordBlocks = 64;
    // The marker words every noise table holds, in the folded form in which
    // the indexer writes them.
    static constexpr const char *kMarkerWords[4] = {"xfirstword", "xlastword", "xname", "xdate"};

    TextDB();     // logs "TextDB::TextDB count = " and the live count
    ~TextDB();    // closes everything (a writer saves), clears the signature
    TextDB(const TextDB &) = delete;
    TextDB &operator=(const TextDB &) = delete;

    // The pointer when it is readable and points to a TextDB whose
    // information has been read (signature 411); else null, logged as
    // "TextDB::safeCast -- invalid pointer " with the value.
    static TextDB *safeCast(void *pointer);
    static int32_t liveCount();

    // ---- names -----------------------------------------------------------
    // The file of this index folder (index/indexfiles.h): 0 or -1.
    int indexFileName(XFilename &out, uint32_t typeBit) const;
    // The same into a caller's buffer of size bytes (emptied on -1).
    int indexFileName(char *buffer, int32_t size, uint32_t typeBit) const;

    // ---- opening and closing -----------------------------------------------
    // Closes everything first when files are open in another folder; sets
    // indexDir and opens. 0 or -1 (a null or blank folder is refused).
    int openIndex(const char *folder, int32_t mode, uint32_t mask);
    // Locks when the lock is not held (reading the information), then opens
    // D, K, R and N as the mask asks. 0 when every bit of the mask opened;
    // -1 for a mask below 0x10 (nothing locked), a failed lock (nothing
    // open), or a file that did not open (what opened stays open: close it).
    int open(int32_t mode, uint32_t mask);
    // One file: the bit, or 0 when it did not open. I re-reads the
    // information; N always opens (a missing list leaves only the markers).
    uint32_t openFile(int32_t mode, uint32_t typeBit);
    // The key file of the current version; a shared writer opens a fresh
    // copy of the next version instead. 0 or -1.
    int openKeyFile(int32_t mode);
    // Closes the open files of the mask (I last: the unlock, where a writer
    // saves the information). The bits closed, or -1 when the information
    // could not be saved (the bits are closed and the lock released all the
    // same).
    int32_t close(uint32_t mask);
    bool isLocked() const { return lock.isLocked(); }
    // A reader between two uses (a searcher a host keeps between jobs):
    // the lock is released and every file let go, so that nothing stops a
    // writer, while the files' state stays (the descriptors stay open
    // holding nothing, File::park, and are taken again where their names
    // still lead to the same files). The next open
    // locks and reads the information again; when its update count,
    // key-file version or document count moved, the files held are closed
    // and opened afresh, else they take their descriptors again as they
    // are used. A writer closes everything instead.
    void suspend();

    // ---- locking -------------------------------------------------------------
    // "INDEX_I.IX" must exist; then lockIndex2, which a reader repeats up to
    // 7 times 250 ms apart and a writer tries once. 0 or -1 (lastError).
    int lockIndex(int32_t mode);
    // One attempt: the lock file, the undo check, the information read, and
    // for a writer updateCount raised by 1. 0, or -1 with lastError set and
    // the lock released.
    int lockIndex2(int32_t mode);
    // Inside the lock, the information just read: when it names a key-file
    // copy that is gone while "INDEX_K.IX" exists (the copy was renamed and
    // the version not yet recorded), version 0 is used, and a writer saves
    // it to infoPath at once.
    void adoptRenamedKeyFile(bool writer, const char *infoPath);
    // A holder of write access saves the information, then the lock is
    // released. 0, or -1 when the save failed (the lock is released anyway).
    // With keepHandle a reader keeps the lock file's descriptor for its
    // next lock (FileLock::park).
    int unlockIndex(bool keepHandle = false);
    // Index creation takes the exclusive lock on a folder that holds no
    // index yet (no information is read, updateCount is left alone). 0 or -1.
    int lockForCreation();
    // After creation wrote the record: the lock now counts as an I open and
    // updateCount is raised as a writer's lock raises it.
    void completeCreationLock();

    // ---- information -----------------------------------------------------
    // Reads the record (the mode is not used), checks the version (message
    // 5 for one outside 400..599), applies the options section, sets up the
    // alphabet, path base and name. 0 or -1.
    int GetIndexInfo(const char *path, int32_t mode);
    // For a holder of write access: the record and the options section.
    // 0 (also without write access), or -1 when the record was not written.
    int putIndexInfo();
    // The record into the public record's fields (index/textdb.cpp lists
    // them); the other fields are left as they are.
    void fillIndexInfo(trvIndexInfo &out);

    // ---- whole folders ---------------------------------------------------
    // Bytes of the selected files that exist (D counts with DI; O and the
    // temporary files never count).
    static int64_t indexSize(const char *folder, uint32_t mask);
    int64_t indexSize() const { return indexSize(indexDir.c_str(), kIndexWhole); }
    // Shows lastError (or message 1 with the folder); always -1.
    int logIndexDirectory();
    // Removes key-file copies that are neither current nor newer than the
    // current version nor held by anyone, and makes a current copy
    // "INDEX_K.IX" (version 0) again once nobody holds the index.
    static void CKF(const char *folder);

    // ---- the index job editor's files ------------------------------------
    // Writes "INDEX_S.IX" ("I " and the include patterns, "E " and the
    // exclude patterns, joined by blanks, a pattern with a blank quoted) and
    // "INDEX_L.IX" (the one line given). 0, or -1 when a file could not be
    // written.
    static int writeJobFiles(const char *folder, const StringSet &include,
                             const StringSet &exclude, const char *listLine);
    // Opens the folder's index for reading (I only), fills the public
    // record, and reads the patterns back (separated by blanks, commas or
    // semicolons, double quotes grouping) and the list's first line. 0, or
    // -1 when the index does not open (nothing filled, lists emptied).
    static int trvIndexInfo(const char *folder, ::trvIndexInfo &out, StringSet &include,
                            StringSet &exclude, XString &listLine);

    // ---- document table (index/textdbdocs.cpp) ----------------------------
    // Record id into d, its cancelled flag set for this reader; an id
    // outside 1..docCount (or a table not open) gives -1 and a cleared d.
    int getDocInfo(int32_t id, DocInfo &d, bool makeAbsolute);
    // d becomes record id (DocId = id); 0 or -1.
    int putDocInfo(int32_t id, DocInfo &d, bool makeRelative);
    // 0 found and live; -1 not found, cancelled (d filled) or not open.
    int getDocInfoByName(DocInfo &d, const char *fileName);
    // Folder id of the name's folder (0 for none); a writer creates it.
    // -1 for an unknown folder of a reader or a failure.
    int32_t getPathId(const char *fileName);
    // The document's name key with its DocId. 0 or -1.
    int putNameKey(DocInfo &d);
    // A new file name for a document; the old name no longer finds it.
    // 0, or -1 ("Not in index", or a new name that another live document
    // holds: the document keeps its name).
    int renameFile(const char *oldName, const char *newName);
    void makeRelative(XFilename &path) const;
    void makeAbsolute(XFilename &path) const;
    // The highest id a walk over the documents reads: docCount, or less
    // when a damaged information record claims more records than the
    // table holds (0 when the table is not open).
    int32_t lastDocId() const;
    int64_t totalDocSize();
    // Record id gets CancelVer = version in place: the record keeps its
    // place, its position map and every other field (the undo repair cuts
    // the table back by record count, so nothing may move behind it). 1
    // when the record was live and is now cancelled; 0 when it already
    // carried a CancelVer (left unchanged); -1 for an id outside
    // 1..docCount, a table not open for writing or a record that could not
    // be read or written.
    int cancelRecord(int32_t id, int32_t version);
    // Whether record id counts as cancelled for this reader, from the
    // record's CancelVer alone (no names, no position map): 1 cancelled, 0
    // live, -1 where getDocInfo gives -1 (an id outside 1..docCount, a table
    // not open, a record that cannot be read). Each answer is remembered, so
    // a search that asks again reads nothing; the memory is dropped when the
    // table opens or closes, the information is read again or its update
    // count or document count moves, and a record is written through this
    // TextDB.
    int docCancelled(int32_t id);
    // Whether the information claims no more documents than the open table
    // holds records: a damaged record may claim any number, and nothing may
    // be sized by such a claim.
    bool docCountFitsTable() const;

    // ---- merging ---------------------------------------------------------
    // What the word sorter's merge fills (key file, reference file).
    MergeTarget &mergeTarget() { return mergeTarget_; }

    // ---- members -----------------------------------------------------------
    IndexInfo info;
    vlrFile docTable;
    KeyFile keyFile;
    IOFile refFile;
    NoiseTable noiseTable;
    XFilename indexDir;
    // Where relative document paths are resolved: the options' document
    // root, else the index folder. Kept whole (a path is never cut).
    XFilename pathBase;
    DocInfo *docInfo;            // owned, optional
    int32_t newKeyFileVersion;   // the writer's copy, 0 otherwise
    // An exclusive writer that works on a copy as a shared one does (the
    // indexer, so that a broken update can be undone); creation and
    // compression write in place.
    uint8_t copyKeyFile = 0;
    FileLock lock;
    XString lastError;
    int32_t accessMode;          // every mode given to open, OR-ed
    uint32_t openFiles;          // the I bit: locked with the information read
    uint8_t keepName;            // the library does not rename the index
    Alphabet alphabet;           // the engine's, with this index's case and accents

private:
    TextDBMergeTarget mergeTarget_{*this};
    // The counts the files held were suspended under, and the versions of
    // the information and options files that the information was read from.
    bool suspended_ = false;
    FileIdentity infoRead_;
    FileIdentity optionsRead_;
    int32_t suspendedUpdateCount_ = 0;
    int32_t suspendedKeyFileVersion_ = 0;
    int32_t suspendedDocCount_ = 0;
    // After the lock of an open that follows suspend: the files held are
    // dropped when the index changed meanwhile.
    void resumeSuspended();
    // What docCancelled has learnt, by id: 0 not yet read, kDocLive,
    // kDocCancelled; valid for the update and document counts it was
    // learnt under.
    static constexpr uint8_t kDocLive = 1;
    static constexpr uint8_t kDocCancelled = 2;
    std::vector<uint8_t> docStates_;
    int32_t docStatesUpdate_ = 0;
    int32_t docStatesCount_ = 0;
    int32_t cancelField_ = -1;
    void dropDocStates();
    // The memory of the current counts, emptied when they moved.
    void checkDocStates();
    void noteDocState(int32_t id, bool cancelled);
    // A record's CancelVer cancels it once the update that wrote it has
    // been saved (0: never cancelled).
    bool cancelledBy(int32_t cancelVersion) const
    {
        return cancelVersion != 0 && cancelVersion <= info.updateCount;
    }
    void logSummary() const;
    void applyOptionsSection();
    void setUpAlphabet();
    void setPathBase();
    bool hasWriteAccess() const { return (accessMode & kIndexAccessWrite) != 0; }
    // Folder key text of a file name (empty for no folder).
    void folderKeyOf(const char *fileName, XString &out) const;
};

// Whether the folder's lock file refuses an exclusive update because the
// user may not write it (5) or because another holder has the index open
// (32). False for a folder that does not exist. An open that succeeds
// creates or rewrites the lock file as any exclusive writer does.
bool isIndexAccessDenied(const char *folder);

#endif
