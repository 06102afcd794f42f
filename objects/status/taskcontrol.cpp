/*
 * Keeps the texts and cancel state of a long task for a viewer to show. checkAbort turns the
 * viewer's cancel request into a question to the user and remembers a yes, while getText draws the
 * message lines. Task and viewer point at each other, and whichever is destroyed first clears the
 * other's pointer if the link still holds.
 */
#include "objects/status/taskcontrol.h"

#include "objects/strings/cstrings.h"
#include "objects/messages/messagehandler.h"
#include "objects/status/statusviewer.h"
#include "objects/status/textdrawbase.h"

namespace {

constexpr int32_t kStatusAttribute = 6;

}  // namespace

TaskControl::TaskControl(int32_t firstValue, int32_t lineCount, int32_t question, const char *title)
    : viewer_(nullptr), firstValue_(firstValue), lineCount_(lineCount), question_(question),
      aborted_(0) {
    strCopy(title_, title, kTitleSize);
}

TaskControl::~TaskControl() {
    if (viewer_ != nullptr && viewer_->task() == this) viewer_->attach(nullptr);
}

void TaskControl::update() {
    if (viewer_ != nullptr) viewer_->update();
}

int TaskControl::checkAbort() {
    if (question_ == 0 || viewer_ == nullptr) return 0;
    if (viewer_->cancelRequested() == 0) return aborted_;
    // A confirmed cancel returns here, before askMsg, so later calls do not put the question
    // again.
    if (aborted_ != 0) return aborted_;
    if (messageHandler.askMsg(question_) != 0) {
        aborted_ = 1;
        update();
    } else {
        aborted_ = 0;
        viewer_->resume();
    }
    return aborted_;
}

GenericTask::GenericTask(int32_t firstValue, int32_t lineCount, int32_t question, const char *title)
    : TaskControl(firstValue, lineCount, question, title) {
    for (auto &line : lines_) line[0] = '\0';
}

void GenericTask::getText(TextDrawBase &target) {
    // One selection serves all the lines, because the reset inside drawLine keeps the current
    // attribute.
    target.useAttribute(kStatusAttribute);
    target.setLineIndex(0);
    for (int32_t i = 0; i < kLines; ++i) {
        if (i > 0 && lineCount() <= i) break;
        target.drawLine(lines_[i]);
        target.setLineIndex(target.lineIndex() + 1);
    }
}

bool GenericTask::setLine(int32_t index, const char *text) {
    if (index < 0 || index >= kLines) return false;
    strCopy(lines_[index], text, kLineSize);
    return true;
}

const char *GenericTask::line(int32_t index) const {
    return index >= 0 && index < kLines ? lines_[index] : "";
}
