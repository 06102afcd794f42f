/*
 * Paints into a window object and reads back its title, lines and cancel flag. Over-long titles
 * are cut, and lines outside the window are ignored.
 */
#include "platform/viewerwindow.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ViewerWindow, KeepsWhatWasPaintedAndTheCancelButton) {
    ViewerWindow window(std::string(100, 't').c_str(), "WB_SMALL");
    EXPECT_EQ(std::string(window.title()).size(), 79u);
    EXPECT_STREQ(window.style(), "WB_SMALL");
    window.beginPaint();
    window.paintLine(0, "first", 5);
    // The length decides, not the terminator.
    window.paintLine(2, "third line", 5);
    window.paintLine(9, "dropped", 7);
    window.paintLine(-1, "dropped", 7);
    window.endPaint();
    EXPECT_STREQ(window.line(0), "first");
    EXPECT_STREQ(window.line(1), "");
    EXPECT_STREQ(window.line(2), "third");
    EXPECT_STREQ(window.line(9), "");
    EXPECT_EQ(window.linesPainted(), 3);
    EXPECT_EQ(window.paintCount(), 1);
    EXPECT_FALSE(window.cancelPressed());
    window.pressCancel();
    EXPECT_TRUE(window.cancelPressed());
    window.clearCancel();
    EXPECT_FALSE(window.cancelPressed());
    ViewerWindow untitled(nullptr, nullptr);
    EXPECT_STREQ(untitled.title(), "");
}

}  // namespace
