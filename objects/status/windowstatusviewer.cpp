/*
 * Draws a task's status lines into a window. Each update opens a paint, has the task write its
 * text through a WindowLine, and closes the paint. WindowLine joins the runs of a line and passes
 * them to the window in one call.
 */
#include "objects/status/windowstatusviewer.h"

#include <new>

#include "objects/status/statushandler.h"
#include "objects/status/taskcontrol.h"
#include "objects/status/textdrawbase.h"

namespace {

// Paints every finished line into the window at its line index.
class WindowLine : public TextDrawBase {
public:
    explicit WindowLine(ViewerWindow &window) : window_(window) {}

    void output() override {
        TextDrawBase::output();
        char text[ViewerWindow::kLineSize];
        int32_t length = 0;
        for (const uint8_t *run = firstRun(); run != nullptr; run = nextRun(run)) {
            // The limit of kLineSize - 1 characters counts over all runs together; no terminator
            // is added, so paintLine gets the length.
            for (int32_t i = 0; i < runLength(run) && length < ViewerWindow::kLineSize - 1; ++i)
                text[length++] = runText(run)[i];
        }
        window_.paintLine(lineIndex(), text, length);
    }

private:
    ViewerWindow &window_;
};

}  // namespace

WindowStatusViewer::WindowStatusViewer(TaskControl *task, const char *style)
    : StatusViewer(task), window_(task != nullptr ? task->title() : "", style) {}

void WindowStatusViewer::update() {
    // Without a task the paint still opens and closes, with no lines drawn.
    window_.beginPaint();
    if (task() != nullptr) {
        WindowLine line(window_);
        task()->getText(line);
    }
    window_.endPaint();
}

StatusViewer *WindowStatusViewer::create(StatusHandler &handler) {
    SafeNew::setCaller("objects\\WINDOWSTATUSVIEWER", __LINE__);
    WindowStatusViewer *viewer = new (std::nothrow) WindowStatusViewer(handler.task(), handler.style());
    if (viewer != nullptr) viewer->update();
    return viewer;
}
