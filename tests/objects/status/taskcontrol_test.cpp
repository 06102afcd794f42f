#include "objects/status/taskcontrol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objects/messages/messagehandler.h"
#include "objects/status/statusviewer.h"
#include "objects/status/textdrawbase.h"

namespace {

// A viewer whose cancel button the test presses.
class ScriptedViewer : public StatusViewer {
public:
    explicit ScriptedViewer(TaskControl *task) : StatusViewer(task) {}
    void update() override { ++updates; }
    int cancelRequested() override { return cancel ? 1 : 0; }
    void resume() override {
        ++resumes;
        cancel = false;
    }
    bool cancel = false;
    int updates = 0;
    int resumes = 0;
};

struct Host {
    std::vector<std::string> questions;
    int32_t answer = 0;
};
Host gHost;

int32_t ask(void *, const char *textList) {
    gHost.questions.emplace_back(textList);
    return gHost.answer;
}

class Tasks : public ::testing::Test {
protected:
    void SetUp() override {
        messageHandler.getCallbacks(saved_);
        MessageCallbacks callbacks = saved_;
        callbacks.askYesNo = ask;
        messageHandler.setCallbacks(callbacks);
        gHost = Host();
    }
    void TearDown() override { messageHandler.setCallbacks(saved_); }
    MessageCallbacks saved_;
};

TEST_F(Tasks, NoQuestionNeverAsks) {
    GenericTask task(40, 1, 0, "Listing Words");
    ScriptedViewer viewer(&task);
    viewer.cancel = true;
    EXPECT_EQ(task.checkAbort(), 0);
    EXPECT_TRUE(gHost.questions.empty());
}

TEST_F(Tasks, WithoutAViewerNothingIsAsked) {
    GenericTask task(40, 1, 194, "Listing Words");
    EXPECT_EQ(task.checkAbort(), 0);
    task.update();   // nothing to refresh
    EXPECT_TRUE(gHost.questions.empty());
}

TEST_F(Tasks, YesStopsForGoodAndIsAskedOnce) {
    GenericTask task(60, 4, 194, "Copying Index");
    ScriptedViewer viewer(&task);
    EXPECT_EQ(task.checkAbort(), 0);   // no cancel request yet
    viewer.cancel = true;
    gHost.answer = 1;
    EXPECT_EQ(task.checkAbort(), 1);
    EXPECT_EQ(task.checkAbort(), 1);
    EXPECT_EQ(gHost.questions.size(), 1u);
    EXPECT_EQ(viewer.updates, 1);
    viewer.cancel = false;
    EXPECT_EQ(task.checkAbort(), 1);
}

TEST_F(Tasks, NoLetsTheViewerGoOn) {
    GenericTask task(60, 2, 191, "Report");
    ScriptedViewer viewer(&task);
    viewer.cancel = true;
    gHost.answer = 0;
    EXPECT_EQ(task.checkAbort(), 0);
    EXPECT_EQ(viewer.resumes, 1);
    EXPECT_EQ(gHost.questions.size(), 1u);
    EXPECT_EQ(task.checkAbort(), 0);   // resumed: no request, no question
    EXPECT_EQ(gHost.questions.size(), 1u);
}

class Lines : public TextDrawBase {
public:
    void output() override {
        TextDrawBase::output();
        std::string s;
        for (const uint8_t *r = firstRun(); r != nullptr; r = nextRun(r)) {
            s.append(runText(r), runLength(r));
            attributes.push_back(runAttribute(r));
        }
        drawn.push_back({lineIndex(), s});
    }
    std::vector<std::pair<int32_t, std::string>> drawn;
    std::vector<uint8_t> attributes;
};

TEST_F(Tasks, GenericTaskDrawsItsLinesInTheStatusAttribute) {
    GenericTask task(60, 2, 0, nullptr);
    EXPECT_STREQ(task.title(), "");
    task.setLine(0, "Copying file...");
    task.setLine(1, "From:  a");
    task.setLine(2, "not shown");
    EXPECT_FALSE(task.setLine(4, "ignored"));
    Lines lines;
    lines.setWidth(20);
    task.getText(lines);
    ASSERT_EQ(lines.drawn.size(), 2u);
    EXPECT_EQ(lines.drawn[0], std::make_pair(0, std::string("Copying file...     ")));
    EXPECT_EQ(lines.drawn[1].first, 1);
    for (uint8_t a : lines.attributes) EXPECT_EQ(a, TextDrawBase::attributeValue(6));
}

TEST_F(Tasks, LongTitlesAreCut) {
    const std::string longTitle(200, 't');
    GenericTask task(50, 5, 190, longTitle.c_str());
    EXPECT_EQ(std::string(task.title()).size(), 79u);
    task.setLine(3, longTitle.c_str());
    EXPECT_EQ(std::string(task.line(3)).size(), 79u);
    EXPECT_STREQ(task.line(7), "");
}

}  // namespace
