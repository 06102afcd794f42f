// TextFormat::putText hands the formatter a run of text bytes at once, as
// the plain-text importer does from its source's block: every line, with its
// stored bytes, word numbers and counters, must be the one that putChar of
// each byte gives, over real texts in both width modes and with the control
// bytes of a damaged text (styles, literals, hidden text) among them.
#include "import/textformat.h"

#include "import/textline.h"
#include "importtesthelpers.h"
#include "objects/strings/xstring.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

using importtest::formatBytes;
using importtest::FormattedLine;

namespace {

// formatBytes with each run of text bytes given through putText.
std::vector<FormattedLine> formatRuns(TextFormat &format, const std::string &input)
{
    std::vector<FormattedLine> lines;
    const auto *bytes = reinterpret_cast<const uint8_t *>(input.data());
    const auto size = static_cast<int32_t>(input.size());
    int32_t i = 0;
    for (;;) {
        format.startLine();
        while (!format.lineDone()) {
            if (i < size) {
                const int32_t taken = format.putText(bytes + i, size - i);
                i += taken;
                if (taken == 0)
                    format.putChar(bytes[i++]);
            } else {
                format.putControl(TextCode::kEndOfText);
            }
        }
        FormattedLine line;
        const TextLine &t = format.getLine();
        XString text(2048);
        t.getText(text);
        line.text = text.c_str();
        line.raw.assign(reinterpret_cast<const char *>(t.text), static_cast<size_t>(t.length));
        line.endState = t.endState;
        line.firstWord = t.firstWord;
        line.wordCount = t.wordCount;
        line.page = t.page;
        line.lineInPage = t.lineInPage;
        line.indent = t.indent;
        char word[300];
        int32_t number = 0;
        while (format.nextWord(word, sizeof word, number) >= 0) {
            line.words.push_back(word);
            line.numbers.push_back(number);
        }
        lines.push_back(line);
        if (format.endReached())
            break;
    }
    return lines;
}

void expectSameLines(const std::vector<FormattedLine> &runs, const std::vector<FormattedLine> &bytes,
                     const std::string &what)
{
    ASSERT_EQ(runs.size(), bytes.size()) << what;
    for (size_t k = 0; k < runs.size(); ++k) {
        const FormattedLine &a = runs[k];
        const FormattedLine &b = bytes[k];
        ASSERT_EQ(a.raw, b.raw) << what << " line " << k;
        ASSERT_EQ(a.text, b.text) << what << " line " << k;
        ASSERT_EQ(a.words, b.words) << what << " line " << k;
        ASSERT_EQ(a.numbers, b.numbers) << what << " line " << k;
        ASSERT_EQ(a.endState, b.endState) << what << " line " << k;
        ASSERT_EQ(a.firstWord, b.firstWord) << what << " line " << k;
        ASSERT_EQ(a.wordCount, b.wordCount) << what << " line " << k;
        ASSERT_EQ(a.page, b.page) << what << " line " << k;
        ASSERT_EQ(a.lineInPage, b.lineInPage) << what << " line " << k;
        ASSERT_EQ(a.indent, b.indent) << what << " line " << k;
    }
}

std::vector<std::string> realTexts()
{
    std::vector<std::string> texts;
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator("/usr/share/common-licenses", error))
        if (entry.is_regular_file() && !std::filesystem::is_symlink(entry.path()))
            texts.push_back(importtest::readWholeFile(entry.path().string()));
    return texts;
}

TEST(TextFormatPutText, LinesEqualThoseOfEachByteOverRealTexts)
{
    const std::vector<std::string> texts = realTexts();
    if (texts.empty())
        GTEST_SKIP() << "no licence texts in /usr/share/common-licenses";
    for (const int32_t mode : {1, 0}) {
        for (size_t t = 0; t < texts.size(); ++t) {
            TextFormat byByte;
            TextFormat byRun;
            byByte.setWidthMode(mode);
            byRun.setWidthMode(mode);
            expectSameLines(formatRuns(byRun, texts[t]), formatBytes(byByte, texts[t]),
                            "text " + std::to_string(t) + " mode " + std::to_string(mode));
        }
    }
}

TEST(TextFormatPutText, LinesEqualWithControlBytesAmongTheText)
{
    const std::vector<std::string> texts = realTexts();
    if (texts.empty())
        GTEST_SKIP() << "no licence texts in /usr/share/common-licenses";
    std::mt19937 random(45);
    for (int round = 0; round < 40; ++round) {
        std::string text = texts[static_cast<size_t>(round) % texts.size()].substr(0, 6000);
        // Every byte below the text range now and then: styles, literals,
        // hidden text, page breaks, the end of the text.
        std::uniform_int_distribution<size_t> where(0, text.size());
        std::uniform_int_distribution<int> code(0, TextCode::kFirstText - 1);
        for (int k = 0; k < 60; ++k)
            text.insert(where(random), 1, static_cast<char>(code(random)));
        TextFormat byByte;
        TextFormat byRun;
        expectSameLines(formatRuns(byRun, text), formatBytes(byByte, text), "round " + std::to_string(round));
    }
}

}  // namespace
