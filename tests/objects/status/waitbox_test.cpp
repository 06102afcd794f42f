#include "objects/status/waitbox.h"

#include <gtest/gtest.h>

#include <string>

#include "objects/messages/messagehandler.h"
#include "objects/status/taskcontrol.h"
#include "objects/status/windowstatusviewer.h"

namespace {

int32_t sayYes(void *, const char *) { return 1; }

TEST(WaitBox, WithoutAViewerFactoryNothingIsShownAndNothingStops) {
    WaitBox box(40, 1, 194, "Listing Files", "WB_SMALL");
    EXPECT_EQ(box.viewer(), nullptr);
    box.setLine(0, "x");
    EXPECT_STREQ(box.genericTask()->line(0), "x");
    EXPECT_EQ(box.checkAbort(), 0);
    EXPECT_STREQ(box.style(), "WB_SMALL");
}

TEST(WaitBox, SetLineOutsideTheFourLinesChangesNothing) {
    WaitBox box(60, 4, 194, "Copying Index");
    for (int i = 0; i < 4; ++i) box.setLine(i, "same");
    box.setLine(4, "other");
    box.setLine(-1, "other");
    for (int i = 0; i < 4; ++i) EXPECT_STREQ(box.genericTask()->line(i), "same");
}

class WithWindows : public ::testing::Test {
protected:
    void SetUp() override { StatusHandler::setViewerHooks(WindowStatusViewer::create, nullptr); }
    void TearDown() override { StatusHandler::setViewerHooks(nullptr, nullptr); }
};

TEST_F(WithWindows, LinesReachTheWindow) {
    WaitBox box(60, 2, 194, "Copying Index", "WB_LARGE");
    auto *viewer = static_cast<WindowStatusViewer *>(box.viewer());
    ASSERT_NE(viewer, nullptr);
    ViewerWindow &window = viewer->window();
    EXPECT_STREQ(window.title(), "Copying Index");
    EXPECT_STREQ(window.style(), "WB_LARGE");
    const int32_t before = window.paintCount();
    box.setLinef(1, "Bytes: %d of %d", 16384, 40000);
    EXPECT_EQ(window.paintCount(), before + 1);
    EXPECT_EQ(std::string(window.line(1)).rfind("Bytes: 16384 of 40000", 0), 0u);
    EXPECT_EQ(window.linesPainted(), 2);
}

TEST_F(WithWindows, CancelButtonAndQuestion) {
    MessageCallbacks saved;
    messageHandler.getCallbacks(saved);
    MessageCallbacks yes = saved;
    yes.askYesNo = sayYes;
    messageHandler.setCallbacks(yes);
    {
        WaitBox box(40, 1, 194, "Listing Words", "WB_SMALL");
        auto *viewer = static_cast<WindowStatusViewer *>(box.viewer());
        ASSERT_NE(viewer, nullptr);
        EXPECT_EQ(box.checkAbort(), 0);
        viewer->window().pressCancel();
        EXPECT_EQ(box.checkAbort(), 1);
    }
    messageHandler.setCallbacks(saved);
}

TEST_F(WithWindows, HandlerOverAForeignTaskLeavesItAlive) {
    GenericTask task(50, 1, 0, "Verify Index");
    {
        StatusHandler handler(&task, nullptr);
        EXPECT_EQ(handler.task(), &task);
        EXPECT_NE(task.viewer(), nullptr);
    }
    EXPECT_EQ(task.viewer(), nullptr);   // the viewer went with the handler
    StatusHandler owning(60, 2, 191, "Search Report", nullptr);
    EXPECT_NE(owning.task(), nullptr);
    // A task handed over is deleted with the handler (the allocator would
    // report a leak otherwise).
    StatusHandler handedOver(new GenericTask(50, 5, 190, "Verify Index"), nullptr, true);
    EXPECT_NE(handedOver.viewer(), nullptr);
}

}  // namespace
