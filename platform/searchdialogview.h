// SearchDialogView: the window of the desktop search dialog as its logic
// (api/lssearchdialog.h) sees it: the request's edit control, three check
// boxes, the fuzziness field with its up-down range, and the buttons the
// user presses. There is no window system here: ScriptedSearchDialogView is
// the window-less view whose user is a script of steps.
#ifndef PLATFORM_SEARCHDIALOGVIEW_H
#define PLATFORM_SEARCHDIALOGVIEW_H

#include "platform/editcontrol.h"

#include <cstdint>
#include <deque>
#include <functional>

class SearchDialogView {
public:
    enum class Button : int32_t {
        kOk,
        kCancel,   // also a window closed without OK
        kAnd,
        kOr,
        kWithin5,
        kWithin25,
        kNot,
        kNotWithin5,
        kNotWithin25,
    };
    // The check boxes, in the dialog's order.
    static constexpr int32_t kFuzzyBox = 0;
    static constexpr int32_t kStemmingBox = 1;
    static constexpr int32_t kPhonicBox = 2;
    static constexpr int32_t kBoxes = 3;
    static constexpr int32_t kMinFuzziness = 0;
    static constexpr int32_t kMaxFuzziness = 10;

    virtual ~SearchDialogView() = default;
    virtual EditControl &edit() = 0;
    virtual void setCheck(int32_t box, bool on) = 0;
    virtual bool check(int32_t box) const = 0;
    // The field as the user left it; the up-down control keeps it within
    // 0 to 10, a typed value may lie outside.
    virtual void setFuzziness(int32_t value) = 0;
    virtual int32_t fuzziness() const = 0;
    // Waits for the next button; a window closed by other means is kCancel.
    virtual Button nextButton() = 0;
};

class ScriptedSearchDialogView : public SearchDialogView {
public:
    struct Step {
        std::function<void(ScriptedSearchDialogView &)> before;   // what the user does first (may be empty)
        Button button;
    };

    EditControl &edit() override { return edit_; }
    void setCheck(int32_t box, bool on) override
    {
        if (box >= 0 && box < kBoxes)
            checks_[box] = on;
    }
    bool check(int32_t box) const override { return box >= 0 && box < kBoxes && checks_[box]; }
    void setFuzziness(int32_t value) override { fuzziness_ = value; }
    int32_t fuzziness() const override { return fuzziness_; }
    // The next step's action, then its button; kCancel once the script ends.
    Button nextButton() override
    {
        if (steps.empty())
            return Button::kCancel;
        Step step = steps.front();
        steps.pop_front();
        if (step.before)
            step.before(*this);
        return step.button;
    }

    std::deque<Step> steps;
    TextEditControl &textEdit() { return edit_; }

private:
    TextEditControl edit_;
    bool checks_[kBoxes] = {false, false, false};
    int32_t fuzziness_ = 0;
};

#endif
