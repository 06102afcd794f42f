// Merging indexes: the documents and words of source indexes are appended
// to a target index, so that one index answers for all of them. The entry
// is the export trvsMergeIndexes (include/trvdll.h), which runs
// mergeIndexes on the caller's thread.
//
// Documents are appended behind the target's under new ids, sources in
// list order; a newer version of a document the target holds replaces it
// (the old one is cancelled at the end), an older or equal one is skipped.
// Every word's references from all sources become one new list at the end
// of the target's reference file, linked to the list the target had. The
// target is locked for writing throughout under an undo record: a merge
// that stops or fails is undone at the target's next lock for writing.
#ifndef INDEX_INDEXMERGER_H
#define INDEX_INDEXMERGER_H

#include "include/trvdll.h"
#include "index/indextomerge.h"
#include "index/textdb.h"
#include "objects/strings/xfilename.h"

#include <cstdint>
#include <fstream>
#include <memory>
#include <vector>

class RefWriter;

// Runs a merge job and sets its mergeResult (0 committed, else -1).
void mergeIndexes(trvIndexMergeJob &job);

class IndexMerger {
public:
    // Reads the list: the entry at iTargetIndex is the target, the others
    // the sources in list order. Logs the job's fields.
    explicit IndexMerger(trvIndexMergeJob &job);
    ~IndexMerger();
    IndexMerger(const IndexMerger &) = delete;
    IndexMerger &operator=(const IndexMerger &) = delete;

    // The whole merge: 0 when committed, else -1 (also written into the
    // job's mergeResult).
    int execute();
    // Calls the job's callback (when it has one) with message code 0 and
    // the progress record; a non-zero answer stops the merge (cancel flag 1,
    // "Merge cancelled" in the debug log).
    void report();
    // The document stage's report for one source document.
    void reportDocument(const char *fileName);
    bool isCancelled() const { return job_.cancelFlag != 0; }

    trvMergeProgressInfo progress;

private:
    // Refuses, before anything is opened for writing, a list without a
    // target or sources, and one that names a folder twice. 0 or -1.
    int checkList();
    int createTarget();
    int openIndexes();
    int mergeWords();
    int storeWord(const char *word, int32_t listStart, int64_t hits, int64_t docs, int32_t &link);
    int applyCancels();
    void close();

    trvIndexMergeJob &job_;
    std::vector<std::unique_ptr<IndexToMerge>> sources_;
    std::vector<XFilename> sourcePaths_;
    XString currentWord_{1024};
    TextDB target_;
    XFilename targetPath_;
    std::ofstream cancelList_;
    XFilename cancelPath_;
};

#endif
