/*
 * Links viewer and task both ways; the destructor clears the task's pointer only while it still
 * names this viewer.
 */
#include "objects/status/statusviewer.h"

#include "objects/status/taskcontrol.h"

StatusViewer::StatusViewer(TaskControl *task) : task_(nullptr) {
    attach(task);
    if (task != nullptr) task->setViewer(this);
}

StatusViewer::~StatusViewer() {
    if (task_ != nullptr && task_->viewer() == this) task_->setViewer(nullptr);
}
