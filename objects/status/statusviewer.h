// StatusViewer: a display of a long task (TaskControl). The engine opens no
// display of its own: viewers come from the process-wide factory hook of
// StatusHandler, which makes none by default.
#ifndef OBJECTS_STATUSVIEWER_H
#define OBJECTS_STATUSVIEWER_H

#include "objects/memory/safenew.h"

class TaskControl;

class StatusViewer : public SafeObject {
public:
    // Links viewer and task both ways.
    explicit StatusViewer(TaskControl *task);
    // Unlinks itself from its task.
    virtual ~StatusViewer();
    StatusViewer(const StatusViewer &) = delete;
    StatusViewer &operator=(const StatusViewer &) = delete;

    // Refreshes the display from the task.
    virtual void update() = 0;
    // Nonzero when the user asked to cancel.
    virtual int cancelRequested() = 0;
    // The user declined to cancel after all: go on.
    virtual void resume() = 0;

    void attach(TaskControl *task) { task_ = task; }
    TaskControl *task() const { return task_; }

private:
    TaskControl *task_;   // not owned
};

#endif
