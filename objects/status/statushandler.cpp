/*
 * Ties a task to a viewer obtained through two process-wide hooks. Both constructors finish by
 * asking the factory for a viewer, and checkAbort then forwards to the task. Teardown runs in the
 * order release hook, viewer, owned task, so the first two still find an owned task in place.
 */
#include "objects/status/statushandler.h"

#include <new>

#include "objects/status/statusviewer.h"
#include "objects/status/taskcontrol.h"

namespace {

StatusViewer *noViewer(StatusHandler &) { return nullptr; }
void nothingToRelease(StatusHandler &) {}

// Neither hook is ever null, so makeViewer and dropViewer call them without a test.
StatusHandler::CreateViewerFn gCreateViewer = noViewer;
StatusHandler::ReleaseViewerFn gReleaseViewer = nothingToRelease;

}  // namespace

StatusHandler::StatusHandler(TaskControl *task, const char *style, bool ownsTask)
    : viewer_(nullptr), ownsTask_(ownsTask), task_(task), style_(style) {
    makeViewer();
}

StatusHandler::StatusHandler(int32_t firstValue, int32_t lineCount, int32_t question,
                             const char *title, const char *style)
    : viewer_(nullptr), ownsTask_(true), task_(nullptr), style_(style) {
    SafeNew::setCaller("objects\\STATUSHANDLER", __LINE__);
    // If this gives null, makeViewer skips the factory and checkAbort answers 0.
    task_ = new (std::nothrow) GenericTask(firstValue, lineCount, question, title);
    makeViewer();
}

StatusHandler::~StatusHandler() {
    dropViewer();
    if (ownsTask_) delete task_;
}

void StatusHandler::makeViewer() {
    if (task_ != nullptr) viewer_ = gCreateViewer(*this);
}

void StatusHandler::dropViewer() {
    if (viewer_ == nullptr) return;
    // The hook runs while viewer() still returns the viewer. It is the hook set now, not the one
    // in force when the viewer was made.
    gReleaseViewer(*this);
    delete viewer_;
    viewer_ = nullptr;
}

int StatusHandler::checkAbort() { return task_ != nullptr ? task_->checkAbort() : 0; }

void StatusHandler::setViewerHooks(CreateViewerFn create, ReleaseViewerFn release) {
    gCreateViewer = create != nullptr ? create : noViewer;
    gReleaseViewer = release != nullptr ? release : nothingToRelease;
}
