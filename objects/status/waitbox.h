// WaitBox: a wait indicator with a task of its own (a GenericTask of up to
// four message lines) under a StatusHandler. Index copying, listings,
// search reports and file copying run under one and call checkAbort()
// between steps.
#ifndef OBJECTS_WAITBOX_H
#define OBJECTS_WAITBOX_H

#include <cstdint>

#include "objects/status/statushandler.h"

class GenericTask;

class WaitBox : public StatusHandler {
public:
    static constexpr int32_t kFormatSize = 256;

    WaitBox(int32_t firstValue, int32_t lineCount, int32_t question, const char *title,
            const char *style = nullptr);
    // The viewer goes first, so that it never sees its task deleted.
    ~WaitBox() override;

    // Copies at most 79 characters into message line 0-3 (other indexes are
    // ignored) and refreshes the viewer when there is one.
    void setLine(int32_t index, const char *text);
    // Formats into 256 characters, then setLine. REQUIRES: format is the
    // caller's literal.
    void setLinef(int32_t index, const char *format, ...) __attribute__((format(printf, 3, 4)));

    GenericTask *genericTask() const { return task_; }

private:
    static GenericTask *makeTask(int32_t firstValue, int32_t lineCount, int32_t question,
                                 const char *title);

    GenericTask *task_;   // owned; null only when no memory was left
};

#endif
