// EditControl: a single-line edit window as the desktop search dialog uses
// it: its text and its caret. There is no window system here; TextEditControl
// is the window-less control that tests (and any console front end) drive.
#ifndef PLATFORM_EDITCONTROL_H
#define PLATFORM_EDITCONTROL_H

#include <cstdint>
#include <string>

class EditControl {
public:
    virtual ~EditControl() = default;
    // Replaces the whole text; the caret goes behind it.
    virtual void setText(const char *text) = 0;
    virtual std::string text() const = 0;
    // The caret as a character offset, 0 to the text's length.
    virtual int32_t caret() const = 0;
    // Moves the caret; offsets outside the text are brought inside it.
    virtual void setCaret(int32_t offset) = 0;
};

class TextEditControl : public EditControl {
public:
    void setText(const char *text) override
    {
        text_ = text != nullptr ? text : "";
        caret_ = static_cast<int32_t>(text_.size());
    }
    std::string text() const override { return text_; }
    int32_t caret() const override { return caret_; }
    void setCaret(int32_t offset) override
    {
        const int32_t length = static_cast<int32_t>(text_.size());
        caret_ = offset < 0 ? 0 : offset > length ? length : offset;
    }

private:
    std::string text_;
    int32_t caret_ = 0;
};

#endif
