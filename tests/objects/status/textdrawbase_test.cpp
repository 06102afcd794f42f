#include "objects/status/textdrawbase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct LineRun {
    int32_t length;
    uint8_t attribute;
    std::string text;
};

// Keeps every line handed to output() with its runs.
class RecordingLine : public TextDrawBase {
public:
    void output() override {
        TextDrawBase::output();
        lines.push_back(runs());
    }
    std::vector<LineRun> runs() const {
        std::vector<LineRun> out;
        for (const uint8_t *r = firstRun(); r != nullptr; r = nextRun(r)) {
            out.push_back({runLength(r), runAttribute(r), std::string(runText(r), runLength(r))});
        }
        return out;
    }
    std::string text() const {
        std::string s;
        for (const LineRun &r : runs()) s += r.text;
        return s;
    }
    std::vector<std::vector<LineRun>> lines;
};

std::string joined(const std::vector<LineRun> &runs) {
    std::string s;
    for (const LineRun &r : runs) s += r.text;
    return s;
}

TEST(TextDrawBase, DrawLinePadsToWidthAndOutputs) {
    RecordingLine line;
    line.setWidth(10);
    line.drawLine("abc");
    ASSERT_EQ(line.lines.size(), 1u);
    EXPECT_EQ(joined(line.lines[0]), "abc       ");
    EXPECT_EQ(line.textLength(), 10);
}

TEST(TextDrawBase, SameAttributeKeepsOneRunOtherAttributeStartsAnother) {
    RecordingLine line;
    line.useAttribute(2);
    line.addString("x");
    line.useAttribute(2);
    line.addString("y");
    line.closeRun();
    ASSERT_EQ(line.runs().size(), 1u);
    EXPECT_EQ(line.runs()[0].text, "xy");
    EXPECT_EQ(line.runs()[0].attribute, 0x1A);

    RecordingLine two;
    two.useAttribute(2);
    two.addString("x");
    two.useAttribute(3);
    two.addString("y");
    two.closeRun();
    ASSERT_EQ(two.runs().size(), 2u);
    EXPECT_EQ(two.runs()[0].attribute, 0x1A);
    EXPECT_EQ(two.runs()[1].attribute, 0x1C);
    EXPECT_EQ(two.runs()[1].text, "y");
}

TEST(TextDrawBase, LongTextFillsTheLineButNeverOverrunsIt) {
    RecordingLine line;
    const std::string big(600, 'q');
    EXPECT_EQ(line.addText(big.data(), 600), 255);
    // The second add goes on in a new run of the same attribute up to the
    // 511 bytes a line may use.
    const int32_t second = line.addText(big.data(), 600);
    EXPECT_GT(second, 0);
    EXPECT_EQ(line.usedBytes(), TextDrawBase::kMaxUsed);
    EXPECT_EQ(line.addText(big.data(), 10), 0);
    line.closeRun();
    EXPECT_LE(line.usedBytes(), TextDrawBase::kDataSize);
    EXPECT_EQ(line.addText(big.data(), 10), -1);
    // Every run's length byte describes its data.
    int32_t total = 0;
    for (const LineRun &r : line.runs()) {
        EXPECT_LE(r.length, 255);
        EXPECT_EQ(r.text, std::string(r.length, 'q'));
        total += r.length;
    }
    EXPECT_EQ(total, 255 + second);
    EXPECT_EQ(line.textLength(), total);
}

TEST(TextDrawBase, DrawTextOutputsOnlyAtANewline) {
    RecordingLine line;
    line.setWidth(5);
    line.drawText("no newline");
    EXPECT_TRUE(line.lines.empty());
    line.drawText("ab\ncd");
    ASSERT_EQ(line.lines.size(), 1u);
    EXPECT_EQ(joined(line.lines[0]), "ab   ");
    EXPECT_EQ(line.textLength(), 0);   // reset after the output
}

TEST(TextDrawBase, PrintLineFormatsAndReturnsTheLength) {
    RecordingLine line;
    line.setWidth(8);
    EXPECT_EQ(line.printLine("%d-%s\n", 42, "x"), 5);
    ASSERT_EQ(line.lines.size(), 1u);
    EXPECT_EQ(joined(line.lines[0]), "42-x    ");
}

TEST(TextDrawBase, OverwriteAtCrossesRunsAndAppendsTheRest) {
    struct Case {
        const char *label;
        int32_t column;
        const char *text;
        const char *expected;
        int32_t placed;
    };
    const Case cases[] = {
        {"inside first run", 1, "XY", "aXYdef", 2},
        {"across the run boundary", 2, "XYZ", "abXYZf", 3},
        {"past the end", 4, "XYZW", "abcdXYZW", 4},
        {"negative column", -1, "XY", "abcdef", 0},
    };
    for (const Case &c : cases) {
        RecordingLine line;
        line.useAttribute(2);
        line.addString("abc");
        line.useAttribute(3);
        line.addString("def");
        EXPECT_EQ(line.overwriteAt(c.text, c.column), c.placed) << c.label;
        line.closeRun();
        EXPECT_EQ(line.text(), c.expected) << c.label;
    }
}

TEST(TextDrawBase, DashesWithCentredLabel) {
    RecordingLine line;
    line.setWidth(20);
    line.reset();
    line.addRepeated('-', 20);
    line.overwriteAt("[Page]", 20 / 2 - 3);
    line.output();
    EXPECT_EQ(line.text(), "-------[Page]-------");
}

TEST(TextDrawBase, PadToStopsAtTheWidth) {
    RecordingLine line;
    line.setWidth(6);
    line.addString("ab");
    EXPECT_EQ(line.padTo(4), 2);
    EXPECT_EQ(line.padTo(3), 0);
    EXPECT_EQ(line.padTo(50), 2);
    EXPECT_EQ(line.addRepeated('x', 0), 0);
}

TEST(TextDrawBase, AttributeTableIsProcessWide) {
    const uint8_t old = TextDrawBase::attributeValue(5);
    TextDrawBase::setAttributeValue(5, 0x42);
    RecordingLine line;
    line.useAttribute(5);
    line.addString("z");
    line.closeRun();
    EXPECT_EQ(line.runs()[0].attribute, 0x42);
    TextDrawBase::setAttributeValue(5, old);
    EXPECT_EQ(TextDrawBase::attributeValue(9), 0);
}

}  // namespace
