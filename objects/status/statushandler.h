// StatusHandler: ties a task to a status display for the duration of one
// operation: built before it, checkAbort() between its steps, destroyed
// after it. Displays come from a process-wide factory hook; by default none
// is made, so the task's texts are kept but not shown and checkAbort()
// answers "go on".
#ifndef OBJECTS_STATUSHANDLER_H
#define OBJECTS_STATUSHANDLER_H

#include <cstdint>

#include "objects/memory/safenew.h"

class StatusViewer;
class TaskControl;

class StatusHandler : public SafeObject {
public:
    using CreateViewerFn = StatusViewer *(*)(StatusHandler &handler);
    using ReleaseViewerFn = void (*)(StatusHandler &handler);

    // Over an existing task, deleted with the handler when ownsTask is set.
    // style (such as "WB_SMALL") is kept for the viewer factory; it must
    // outlive the handler.
    StatusHandler(TaskControl *task, const char *style, bool ownsTask = false);
    // Builds and owns a GenericTask.
    StatusHandler(int32_t firstValue, int32_t lineCount, int32_t question, const char *title,
                  const char *style);
    // Releases and deletes the viewer, then deletes an owned task.
    virtual ~StatusHandler();
    StatusHandler(const StatusHandler &) = delete;
    StatusHandler &operator=(const StatusHandler &) = delete;

    // The task's checkAbort(): nonzero when the user cancelled. 0 without a
    // task.
    int checkAbort();

    TaskControl *task() const { return task_; }
    StatusViewer *viewer() const { return viewer_; }
    const char *style() const { return style_; }

    // Replaces both process-wide hooks (null brings back the default: no
    // viewer, nothing to release). Meant to be set once.
    static void setViewerHooks(CreateViewerFn create, ReleaseViewerFn release);

protected:
    // Releases and deletes the viewer now (the destructor then has none).
    void dropViewer();

private:
    void makeViewer();

    StatusViewer *viewer_;   // owned, or null
    bool ownsTask_;
    TaskControl *task_;
    const char *style_;
};

#endif
