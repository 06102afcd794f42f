/*
 * Creates a GenericTask, hands it to the StatusHandler base and keeps a typed pointer to the same
 * object. New text goes into the task first, and a viewer, if there is one, is then told to
 * update.
 */
#include "objects/status/waitbox.h"

#include <cstdarg>
#include <cstdio>
#include <new>

#include "objects/status/statusviewer.h"
#include "objects/status/taskcontrol.h"

// Static, because it runs before the base class is constructed; a failed allocation gives null,
// which setLine checks for.
GenericTask *WaitBox::makeTask(int32_t firstValue, int32_t lineCount, int32_t question,
                               const char *title) {
    SafeNew::setCaller("objects\\WAITBOX", __LINE__);
    return new (std::nothrow) GenericTask(firstValue, lineCount, question, title);
}

WaitBox::WaitBox(int32_t firstValue, int32_t lineCount, int32_t question, const char *title,
                 const char *style)
    : StatusHandler(makeTask(firstValue, lineCount, question, title), style),
      task_(static_cast<GenericTask *>(task())) {}

WaitBox::~WaitBox() {
    dropViewer();
    delete task_;
}

void WaitBox::setLine(int32_t index, const char *text) {
    if (task_ == nullptr || !task_->setLine(index, text)) return;
    if (viewer() != nullptr) viewer()->update();
}

void WaitBox::setLinef(int32_t index, const char *format, ...) {
    char text[kFormatSize];
    text[0] = '\0';
    va_list args;
    va_start(args, format);
    // A null format becomes an empty text, and longer output is cut to 255 characters plus the
    // terminator.
    std::vsnprintf(text, sizeof text, format != nullptr ? format : "", args);
    va_end(args);
    setLine(index, text);
}
