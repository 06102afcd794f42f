// WindowStatusViewer: a status display over a ViewerWindow, the window
// stand-in of the platform layer. A host that wants its long tasks shown
// installs create() as the viewer factory (StatusHandler::setViewerHooks);
// the engine itself never does.
#ifndef OBJECTS_WINDOWSTATUSVIEWER_H
#define OBJECTS_WINDOWSTATUSVIEWER_H

#include "objects/status/statusviewer.h"
#include "platform/viewerwindow.h"

class StatusHandler;

class WindowStatusViewer : public StatusViewer {
public:
    WindowStatusViewer(TaskControl *task, const char *style);

    // Repaints the window with the task's status lines.
    void update() override;
    int cancelRequested() override { return window_.cancelPressed() ? 1 : 0; }
    void resume() override { window_.clearCancel(); }

    ViewerWindow &window() { return window_; }

    // A factory for StatusHandler::setViewerHooks: a window titled with the
    // task's title and the handler's style, painted once. Null when no
    // memory is left.
    static StatusViewer *create(StatusHandler &handler);

private:
    ViewerWindow window_;
};

#endif
