/*
 * Runs the search dialog as a loop over button presses on a view it does not own. run copies the
 * caller's job, fill shows that copy, the connector buttons edit the text through the bound
 * editor, and writeBack alone changes the job, so leaving by Cancel needs no undo. A file-level
 * pointer marks the running dialog and keeps a second one from starting.
 */
#include "api/lssearchdialog.h"

#include "objects/strings/cstrings.h"
#include "platform/searchdialogview.h"
#include "search/searchflags.h"

#include <algorithm>
#include <cstring>

namespace {

LSSearchDialog *openDialog = nullptr;

// The flag of each check box, in the view's order.
const uint16_t kBoxFlags[SearchDialogView::kBoxes] = {searchFuzzy, searchStemming, searchPhonic};

int32_t fuzzinessInRange(int32_t value)
{
    // Applied in both directions: a job holding 12 is shown as 10, and a value read from the view
    // is bounded before it is narrowed to 16 bits.
    return std::clamp(value, SearchDialogView::kMinFuzziness, SearchDialogView::kMaxFuzziness);
}

} // namespace

LSSearchDialog *LSSearchDialog::current() { return openDialog; }

void LSSearchDialog::fill()
{
    editor_.bind(&view_->edit());
    char request[sizeof copy_.request + 1];
    strCopy(request, copy_.request, sizeof request);
    editor_.setText(request);
    for (int32_t box = 0; box < SearchDialogView::kBoxes; ++box)
        view_->setCheck(box, (copy_.searchFlags & kBoxFlags[box]) != 0);
    view_->setFuzziness(fuzzinessInRange(copy_.fuzziness));
}

void LSSearchDialog::writeBack()
{
    XString request(SearchRequestEditor::kTextSize);
    editor_.getText(request);
    strCopy(job_->request, request.c_str(), sizeof job_->request);
    // A longer request the caller gave would be searched in place of the
    // one edited here; the caller keeps its text.
    job_->request2 = nullptr;
    // Built from zero, so flags without a box are dropped: fuzzy and phonic checked give 1 + 2 =
    // 3, whatever the job held.
    uint16_t flags = 0;
    for (int32_t box = 0; box < SearchDialogView::kBoxes; ++box)
        if (view_->check(box))
            flags |= kBoxFlags[box];
    job_->searchFlags = flags;
    job_->fuzziness = static_cast<int16_t>(fuzzinessInRange(view_->fuzziness()));
}

int16_t LSSearchDialog::run(trvSearchJob &job, SearchDialogView &view)
{
    // Tested before any member is written, so a refused call cannot disturb the running dialog,
    // even when made on the same object.
    if (openDialog != nullptr)
        return -1;
    openDialog = this;
    job_ = &job;
    std::memcpy(static_cast<void *>(&copy_), &job, sizeof copy_);
    view_ = &view;
    fill();
    result_ = -1;
    for (bool open = true; open;) {
        using Button = SearchDialogView::Button;
        switch (view.nextButton()) {
        case Button::kOk:
            writeBack();
            result_ = 0;
            open = false;
            break;
        case Button::kCancel: open = false; break;
        case Button::kAnd: editor_.addConnector("and"); break;
        case Button::kOr: editor_.addConnector("or"); break;
        case Button::kWithin5: editor_.addConnector("w/5"); break;
        case Button::kWithin25: editor_.addConnector("w/25"); break;
        case Button::kNot: editor_.addNot(); break;
        case Button::kNotWithin5: editor_.addConnector("not w/5"); break;
        case Button::kNotWithin25: editor_.addConnector("not w/25"); break;
        }
    }
    editor_.bind(nullptr);
    view_ = nullptr;
    job_ = nullptr;
    openDialog = nullptr;
    return result_;
}
