// IndexVerifyTask: reads an index from end to end and checks that its key
// file, document table and reference lists agree, without writing anything.
// The script runner's VERIFY commands call verifyIndex; the index
// inspector's ".V" runs the task on the index it has open.
//
// What a run checks, stage by stage (each announced in the debug log as
// "Verifying index (begin)", "(paths)", "(docs)", "(words)", "(done)"):
//   paths  the folder keys are walked; nothing is checked
//   docs   every document-name key: its id is not above docCount, the
//          record of that id carries the id, the key's folder id and the
//          key's name (letter case ignored). A key a rename retired (value
//          -1) is no entry of the key walk, so it is never examined.
//   words  the word keys rise strictly (byte order); every list of a key
//          with a list position above 0 names ids not above docCount in
//          falling order (an id may repeat), each with hit positions that
//          do not fall, and reads to its end undamaged.
// A key file page that cannot be read ends a walk early; that is reported
// as corruption too, the last item's text followed by " Key file damaged".
// The first failure ends the run: its text goes to the debug log as an
// event, message 162 "$E Index is corrupted." is shown, then the text
// itself (an error on the user channel). A sound index shows 165 "$I Index
// is OK!". A stop asked through the status viewer (question 190, answered
// yes) skips the remaining stages and shows nothing more.
#ifndef INDEX_INDEXVERIFYTASK_H
#define INDEX_INDEXVERIFYTASK_H

#include "index/textdb.h"
#include "objects/status/taskcontrol.h"
#include "objects/strings/xfilename.h"
#include "objects/strings/xstring.h"
#include "trie/citetable.h"
#include "trie/refreader.h"

#include <cstdint>

class TextDrawBase;

class IndexVerifyTask : public TaskControl {
public:
    // Characters of the current item the status lines show.
    static constexpr int32_t kItemShown = 45;

    // Title 253 "Verify Index", stop question 190 "$Q Halt verify?".
    IndexVerifyTask();
    // Closes the index when a run opened it.
    ~IndexVerifyTask() override;

    // Verifies the index of the library name (null: none) or of the folder
    // (null: the library's path of the name; a given folder replaces it).
    // 0 when the index was found sound or the user stopped the check; -1
    // when it could not be opened (message 1 with the folder) or is
    // corrupted (messages as above). One run per task.
    int run(const char *indexName, const char *indexPath);

    // "Index:  " and the name, the percentage of items visited (text 255)
    // and the current item cut to 45 characters (text 254), one line each.
    void getText(TextDrawBase &target) override;

    // The current item becomes text and counts as visited; the viewer is
    // refreshed and asked whether to stop (nothing without a viewer).
    void setItem(const char *text);

    // For tests and viewers: the state of the run.
    int32_t itemsVisited() const { return visited_; }
    int32_t itemTotal() const { return total_; }
    const XString &currentItem() const { return item_; }
    const XString &failureText() const { return failure_; }

private:
    int open(const char *indexName, const char *indexPath);
    void walkPaths();
    int checkDocs();
    int checkDocKey(const char *key, int32_t id);
    int checkWords();
    int checkRefs(const XString &word, int32_t position);
    // Reports the key file's sticky error after a walk: -1 when there was
    // one (the last item's text and " Key file damaged").
    int keyFileDamaged();
    int reportCorrupt();
    bool stopped() const { return aborted() != 0; }

    TextDB index_;
    bool opened_ = false;
    XString name_;           // the library name, else the index's own name
    XFilename path_;         // kept whole: a deep folder is verified as any other
    CiteTable cites_;        // reused for every document of every list
    RefReader refs_;
    int32_t total_ = 0;      // docCount + dirCount + wordCount - obsoleteCount
    int32_t visited_ = 0;
    XString item_;
    XString failure_{1024};
};

// Runs an IndexVerifyTask under a status handler (which does not own it) on
// the folder: 0 sound or stopped, -1 not opened or corrupted. The messages
// go to the user channel. Safe to call from the script runner for any
// folder text; a null or blank folder fails with message 1.
int verifyIndex(const char *indexPath);

#endif
