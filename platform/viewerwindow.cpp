/*
 * Stores painted text in fixed buffers, cutting whatever does not fit. The constructor runs
 * beginPaint, so line() gives empty strings before the first repaint.
 */
#include "platform/viewerwindow.h"

#include <cstdio>
#include <cstring>

namespace {

void copyName(char *out, const char *text) {
    std::snprintf(out, ViewerWindow::kNameSize, "%s", text != nullptr ? text : "");
}

}  // namespace

ViewerWindow::ViewerWindow(const char *title, const char *style)
    : linesPainted_(0), paintCount_(0), cancelPressed_(false) {
    copyName(title_, title);
    copyName(style_, style);
    beginPaint();
}

void ViewerWindow::beginPaint() {
    for (auto &line : lines_) line[0] = '\0';
    linesPainted_ = 0;
}

void ViewerWindow::paintLine(int32_t index, const char *text, int32_t length) {
    if (index < 0 || index >= kMaxLines || text == nullptr) return;
    if (length < 0) length = 0;
    if (length > kLineSize - 1) length = kLineSize - 1;
    // The text need not be terminated, but the caller must have as many readable bytes as the
    // clamped length.
    std::memcpy(lines_[index], text, static_cast<size_t>(length));
    lines_[index][length] = '\0';
    // Lines may come in any order; painting 3, then 1, leaves 4.
    if (index + 1 > linesPainted_) linesPainted_ = index + 1;
}

const char *ViewerWindow::line(int32_t index) const {
    return index >= 0 && index < kMaxLines ? lines_[index] : "";
}
