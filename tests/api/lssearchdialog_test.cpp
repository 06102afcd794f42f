// The search dialog's logic over a scripted window: what it fills in, what
// OK writes into the job and what Cancel leaves alone.
#include "api/lssearchdialog.h"

#include "platform/searchdialogview.h"
#include "search/searchflags.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using Button = SearchDialogView::Button;
using View = ScriptedSearchDialogView;

// The tests run LSSearchDialog over a ScriptedSearchDialogView, whose steps each pair an optional
// callback on the view with the button pressed after it. The jobs start with values that differ
// from what the dialog would write, such as 0xFF for the flags, so a change or its absence can be
// seen. A run returns 0 after OK, and -1 after Cancel, at the end of a script without a button, or
// when another dialog is already running.
trvSearchJob jobWithEveryFlag()
{
    trvSearchJob job;
    std::strcpy(job.request, "apple");
    job.searchFlags = 0xFF;
    job.fuzziness = 3;
    job.maxFilesToRetrieve = 7;
    return job;
}

TEST(LSSearchDialog, FillsTheViewFromTheJob)
{
    trvSearchJob job = jobWithEveryFlag();
    // With one flag set instead of all, the three box checks can tell a box filled from its flag
    // from one that is simply on.
    job.searchFlags = searchStemming;
    job.fuzziness = 42;
    View view;
    bool seen = false;
    view.steps.push_back({[&](View &v) {
                              seen = true;
                              EXPECT_EQ(v.textEdit().text(), "apple");
                              EXPECT_FALSE(v.check(SearchDialogView::kFuzzyBox));
                              EXPECT_TRUE(v.check(SearchDialogView::kStemmingBox));
                              EXPECT_FALSE(v.check(SearchDialogView::kPhonicBox));
                              // The job's 42 reaches the view as 10, so an outsized value is
                              // limited on the way in; the OK test below sees 12 limited to 10 on
                              // the way out.
                              EXPECT_EQ(v.fuzziness(), 10);
                              EXPECT_NE(LSSearchDialog::current(), nullptr);
                          },
                          Button::kCancel});
    LSSearchDialog dialog;
    EXPECT_EQ(dialog.run(job, view), -1);
    // The expectations inside the callback count only if the step ran, which this flag proves.
    EXPECT_TRUE(seen);
    EXPECT_EQ(LSSearchDialog::current(), nullptr);
}

TEST(LSSearchDialog, OkWritesTheRequestExactlyTheThreeFlagsAndTheFuzziness)
{
    trvSearchJob job = jobWithEveryFlag();
    const char longer[] = "a longer request of the caller's";
    // The longer request is set so that OK can be seen to clear it; otherwise the job would still
    // carry the old text beside the edited one.
    job.request2 = longer;
    View view;
    // Each operator is added with a blank after it, and the next callback appends a word: "apple"
    // becomes "apple and ", then "apple and pear AND NOT ", then "apple and pear AND NOT plum w/5
    // ", and last "fig" is added before OK.
    view.steps.push_back({nullptr, Button::kAnd});
    view.steps.push_back({[](View &v) {
                              v.textEdit().setText((v.textEdit().text() + "pear").c_str());
                          },
                          Button::kNot});
    view.steps.push_back({[](View &v) { v.textEdit().setText((v.textEdit().text() + "plum").c_str()); }, Button::kWithin5});
    view.steps.push_back({[](View &v) {
                              v.textEdit().setText((v.textEdit().text() + "fig").c_str());
                              v.setCheck(SearchDialogView::kPhonicBox, false);
                              v.setFuzziness(12);
                          },
                          Button::kOk});
    LSSearchDialog dialog;
    EXPECT_EQ(dialog.run(job, view), 0);
    EXPECT_STREQ(job.request, "apple and pear AND NOT plum w/5 fig");
    // The job came in with 0xFF. The phonic box was cleared in the last step and the bits that
    // have no box are dropped, which leaves two flags.
    EXPECT_EQ(job.searchFlags, searchFuzzy | searchStemming);
    EXPECT_EQ(job.fuzziness, 10);
    // The record is packed: its pointer is copied, not bound.
    const char *request2 = job.request2;
    EXPECT_EQ(request2, nullptr);
    EXPECT_EQ(job.maxFilesToRetrieve, 7);
}

TEST(LSSearchDialog, EveryButtonReachesTheEditor)
{
    const struct {
        Button button;
        const char *request;
    } cases[] = {
        {Button::kAnd, "apple and"},       {Button::kOr, "apple or"},
        {Button::kWithin5, "apple w/5"},   {Button::kWithin25, "apple w/25"},
        {Button::kNot, "apple AND NOT"},   {Button::kNotWithin5, "apple not w/5"},
        {Button::kNotWithin25, "apple not w/25"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.request);
        trvSearchJob job = jobWithEveryFlag();
        View view;
        view.steps.push_back({nullptr, c.button});
        view.steps.push_back({nullptr, Button::kOk});
        LSSearchDialog dialog;
        EXPECT_EQ(dialog.run(job, view), 0);
        // The blank added here is the one the button leaves after its operator, ready for the next
        // word.
        EXPECT_EQ(std::string(job.request), std::string(c.request) + " ");
    }
}

TEST(LSSearchDialog, CancelLeavesTheJobAsItWas)
{
    trvSearchJob job = jobWithEveryFlag();
    trvSearchJob before = job;
    View view;
    // The view is edited and an operator button pressed before Cancel, so the test shows that
    // changes stay in the view until OK.
    view.steps.push_back({[](View &v) { v.setCheck(0, false); v.setFuzziness(1); }, Button::kOr});
    view.steps.push_back({nullptr, Button::kCancel});
    LSSearchDialog dialog;
    EXPECT_EQ(dialog.run(job, view), -1);
    // A byte comparison covers each field at once; it works because the record is packed and has
    // no padding with stray values.
    EXPECT_EQ(std::memcmp(&job, &before, sizeof job), 0);
    // A window closed without a button is a Cancel as well.
    View closed;
    // The script is empty. The same dialog object is run a second time, so a run must leave it fit
    // for another.
    EXPECT_EQ(dialog.run(job, closed), -1);
    EXPECT_EQ(std::memcmp(&job, &before, sizeof job), 0);
}

TEST(LSSearchDialog, OneDialogAtATime)
{
    trvSearchJob job = jobWithEveryFlag();
    trvSearchJob inner = jobWithEveryFlag();
    View view;
    int16_t nested = 0;
    // The second dialog runs while the first is still inside its own run. Its script ends in OK,
    // so the -1 must come from the refusal and not from a Cancel.
    view.steps.push_back({[&](View &) {
                              View other;
                              other.steps.push_back({nullptr, Button::kOk});
                              LSSearchDialog second;
                              nested = second.run(inner, other);
                          },
                          Button::kOk});
    LSSearchDialog dialog;
    EXPECT_EQ(dialog.run(job, view), 0);
    EXPECT_EQ(nested, -1);
    // An accepted OK would have cut the flags to those with a box, so 0xFF shows that the refused
    // dialog did not write its job.
    EXPECT_EQ(inner.searchFlags, 0xFF);
}

} // namespace
