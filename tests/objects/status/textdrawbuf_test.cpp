#include "objects/status/textdrawbuf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class Page : public TextDrawBuf {
public:
    void output() override {
        TextDrawBase::output();
        std::string s;
        for (const uint8_t *r = firstRun(); r != nullptr; r = nextRun(r)) {
            s.append(runText(r), runLength(r));
        }
        drawn.push_back({lineIndex(), s});
    }
    std::vector<std::pair<int32_t, std::string>> drawn;
};

TEST(TextDrawBuf, FillBlankLinesSkipsMarkedLines) {
    Page page;
    page.setWidth(3);
    page.setLineCount(4);
    page.setLineIndex(1);
    page.markLine();
    page.setLineIndex(3);
    page.markLine();
    page.fillBlankLines();
    ASSERT_EQ(page.drawn.size(), 2u);
    EXPECT_EQ(page.drawn[0].first, 0);
    EXPECT_EQ(page.drawn[1].first, 2);
    EXPECT_EQ(page.drawn[0].second, "   ");
    page.clearMarks();
    EXPECT_FALSE(page.isMarked(1));
    EXPECT_EQ(page.lineCount(), 4);
}

// A display that shows its page elsewhere overrides the hooks; one that
// does not gets the quiet defaults.
class ShownPage : public Page {
public:
    void showPage() override { ++shown; }
    int32_t canShow() override { return 0; }
    int shown = 0;
};

TEST(TextDrawBuf, PageHooksDefaultToNothingAndYes) {
    Page page;
    TextDrawBuf &plain = page;
    plain.showPage();
    EXPECT_EQ(plain.canShow(), 1);
    EXPECT_TRUE(page.drawn.empty());

    ShownPage shown;
    TextDrawBuf &display = shown;
    display.showPage();
    EXPECT_EQ(display.canShow(), 0);
    EXPECT_EQ(shown.shown, 1);
}

}  // namespace
