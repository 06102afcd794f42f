// LSSearchDialog: the logic of the desktop search dialog over a search job
// (include/trvdll.h trvSearchJob) and a view of its window
// (platform/searchdialogview.h). It fills the view from the job: the
// request, the check boxes fuzzy, stemming and phonic from the search
// flags 1, 4 and 2, and the fuzziness. The connector buttons edit the
// request through a SearchRequestEditor. OK writes back the request (cut
// to the job's 255 characters; request2 is cleared, so that the request
// edited here is the one searched), exactly the three flags of the boxes (every
// other search flag cleared) and the fuzziness brought into 0 to 10, and
// gives 0; Cancel leaves the job as it was and gives -1.
//
// While a dialog runs, current() names it. One dialog at a time, on the
// caller's thread.
#ifndef API_LSSEARCHDIALOG_H
#define API_LSSEARCHDIALOG_H

#include "api/searchrequesteditor.h"
#include "include/trvdll.h"

#include <cstdint>

class SearchDialogView;

class LSSearchDialog {
public:
    LSSearchDialog() = default;
    LSSearchDialog(const LSSearchDialog &) = delete;
    LSSearchDialog &operator=(const LSSearchDialog &) = delete;

    // Runs the dialog modally: 0 after OK (the job written), -1 after
    // Cancel or when another dialog is open (the job untouched).
    int16_t run(trvSearchJob &job, SearchDialogView &view);

    // The dialog that runs now, or null.
    static LSSearchDialog *current();

    // The job's copy as the dialog keeps it while it runs.
    const trvSearchJob &copy() const { return copy_; }

private:
    void fill();
    void writeBack();

    trvSearchJob *job_ = nullptr;   // the caller's
    trvSearchJob copy_;
    SearchRequestEditor editor_;
    SearchDialogView *view_ = nullptr;
    int16_t result_ = -1;
};

#endif
