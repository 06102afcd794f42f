// Posting a command to the viewer's main window. The viewer's window is found
// by its class name; when there is none, nothing is posted.
#ifndef FILTER_WINDOWNOTIFIER_H
#define FILTER_WINDOWNOTIFIER_H

#include <cstdint>

constexpr const char *kViewerWindowClass = "Nubix_Viewer";
constexpr uint32_t WM_COMMAND = 0x0111;
constexpr uint32_t kShowOptionsCommand = 0xE140;  // the viewer shows its options

class WindowNotifier {
public:
    // Posts `message` with `wParam` and `lParam` to the top-level window of
    // class `windowClass` (any title); false when no such window exists.
    virtual bool PostToWindow(const char *windowClass, uint32_t message, uintptr_t wParam,
                              intptr_t lParam) = 0;

    // The notifier of this system. Linux has no shared window registry with
    // class names, so it never finds the viewer's window.
    static WindowNotifier &system();

protected:
    ~WindowNotifier() = default;
};

#endif
