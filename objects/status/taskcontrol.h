// TaskControl: a long task as a status display sees it (title, message
// lines, the number of the question that confirms cancelling), and
// GenericTask, the task with four message lines that WaitBox uses. Work
// that may be cancelled calls checkAbort() between its steps.
#ifndef OBJECTS_TASKCONTROL_H
#define OBJECTS_TASKCONTROL_H

#include <cstdint>

#include "objects/memory/safenew.h"

class StatusViewer;
class TextDrawBase;

class TaskControl : public SafeObject {
public:
    static constexpr int32_t kTitleSize = 80;

    // firstValue: a size hint kept for the viewer (40, 50 or 60 at the call
    // sites); lineCount: message lines in use; question: number of the
    // yes/no message that confirms cancelling (0: cancelling not offered);
    // title: copied, at most 79 characters (null gives an empty title).
    TaskControl(int32_t firstValue, int32_t lineCount, int32_t question, const char *title);
    virtual ~TaskControl();
    TaskControl(const TaskControl &) = delete;
    TaskControl &operator=(const TaskControl &) = delete;

    // Refreshes the attached viewer; nothing without one.
    virtual void update();
    // Draws the task's status lines.
    virtual void getText(TextDrawBase &target) = 0;
    // 0 without a question or a viewer. When the viewer reports a cancel
    // request, asks the question once on the user-message channel: yes sets
    // the aborted flag for good, no lets the viewer go on. Returns the flag.
    virtual int checkAbort();

    void setQuestion(int32_t number) { question_ = number; }
    int32_t question() const { return question_; }
    void setViewer(StatusViewer *viewer) { viewer_ = viewer; }
    StatusViewer *viewer() const { return viewer_; }
    int32_t firstValue() const { return firstValue_; }
    int32_t lineCount() const { return lineCount_; }
    int32_t aborted() const { return aborted_; }
    const char *title() const { return title_; }

private:
    StatusViewer *viewer_;   // not owned; null until one attaches
    int32_t firstValue_;
    int32_t lineCount_;
    int32_t question_;
    int32_t aborted_;
    char title_[kTitleSize];
};

class GenericTask : public TaskControl {
public:
    static constexpr int32_t kLines = 4;
    static constexpr int32_t kLineSize = 80;

    GenericTask(int32_t firstValue, int32_t lineCount, int32_t question, const char *title);

    // Attribute 6 from line 0 on: message line 1 as a full line, then lines
    // 2, 3 and 4 while the line count is above 1, 2 and 3.
    void getText(TextDrawBase &target) override;

    // Copies at most 79 characters into line 0-3 (other indexes ignored;
    // null empties the line). Returns false for an ignored index.
    bool setLine(int32_t index, const char *text);
    const char *line(int32_t index) const;   // "" outside 0-3

private:
    char lines_[kLines][kLineSize];
};

#endif
