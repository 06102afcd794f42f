// ViewerWindow: the stand-in for a status window on the screen. Nothing is
// shown; the window keeps what was painted into it and a cancel button that
// a host or a test can press, so that status displays can be driven and
// checked without a window system.
#ifndef PLATFORM_VIEWERWINDOW_H
#define PLATFORM_VIEWERWINDOW_H

#include <cstdint>

class ViewerWindow {
public:
    static constexpr int32_t kMaxLines = 8;
    static constexpr int32_t kLineSize = 256;
    static constexpr int32_t kNameSize = 80;

    // title and style are copied (cut to 79 characters; null gives "").
    ViewerWindow(const char *title, const char *style);

    // A repaint: beginPaint clears the lines, paintLine sets one (indexes
    // outside 0 to 7 are dropped, text cut to 255 characters), endPaint
    // counts the repaint.
    void beginPaint();
    void paintLine(int32_t index, const char *text, int32_t length);
    void endPaint() { ++paintCount_; }

    // The cancel button.
    void pressCancel() { cancelPressed_ = true; }
    void clearCancel() { cancelPressed_ = false; }
    bool cancelPressed() const { return cancelPressed_; }

    const char *title() const { return title_; }
    const char *style() const { return style_; }
    const char *line(int32_t index) const;   // "" outside 0 to 7
    int32_t linesPainted() const { return linesPainted_; }
    int32_t paintCount() const { return paintCount_; }

private:
    char title_[kNameSize];
    char style_[kNameSize];
    char lines_[kMaxLines][kLineSize];
    int32_t linesPainted_;   // highest painted index + 1 in the last repaint
    int32_t paintCount_;
    bool cancelPressed_;
};

#endif
