// A numbered message that nobody hears is not built; these cases hold that
// leaving it out changes no result, and that any listener (a host show or
// question callback, a beep, the debug log) still gets it whole.
#include "objects/messages/debuglog.h"
#include "objects/messages/messagehandler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// What one test case heard. Its address travels as the callback data, which is how the plain
// functions below reach it; beeps carry no text and are counted apart.
struct Heard {
    std::vector<std::string> texts;
    int beeps = 0;
};

void onShow(void *data, const char *textList) { static_cast<Heard *>(data)->texts.emplace_back(textList); }
int32_t onAsk(void *data, const char *textList)
{
    static_cast<Heard *>(data)->texts.emplace_back(textList);
    // Neither the default answer 1 nor the -1 given without a callback, so a result of 7 proves
    // that this function was asked.
    return 7;
}
void onBeep(void *data) { ++static_cast<Heard *>(data)->beeps; }
void onLog(void *data, int32_t, const char *text) { static_cast<Heard *>(data)->texts.emplace_back(text); }

// One of each head: information, error, question, none, and a number
// without a text.
const int32_t kNumbers[] = {122, 143, 161, 287, 5000};

// Builds the text as a listener would get it, number included, so that show can be compared with
// showMsg, which may leave the building out.
std::string formatted(const MessageHandler &channel, int32_t number)
{
    XString text(MessageHandler::kFormatSize);
    channel.formatMsg(text, number);
    return text.c_str();
}

}  // namespace

TEST(MessageHandlerUnheard, ResultsEqualThoseOfTheBuiltText)
{
    MessageHandler withDefaults(MessageHandler::processTexts);
    MessageHandler withNone(MessageHandler::processTexts);
    // All callbacks null, whereas the other handler keeps its defaults; the two differ in what a
    // question returns.
    withNone.setCallbacks(MessageCallbacks{});
    for (MessageHandler *channel : {&withDefaults, &withNone}) {
        channel->setBeepFirst(1);
        // showMsg may take the short way, while show is handed the finished text; both must give
        // the same result for each head.
        for (const int32_t n : kNumbers)
            EXPECT_EQ(channel->showMsg(n), channel->show(formatted(*channel, n).c_str())) << n;
    }
    EXPECT_EQ(withDefaults.showMsg(161), 1);
    EXPECT_EQ(withNone.showMsg(161), -1);
    EXPECT_EQ(withDefaults.showMsg(122), 0);
}

TEST(MessageHandlerUnheard, EveryListenerGetsTheWholeText)
{
    enum Listener { showInfo, showError, askYesNo, beep, log };
    const struct {
        Listener listener;
        int32_t number;
        int result;
        const char *heard;   // null: a beep
    } cases[] = {
        {showInfo, 122, 0, "$I 0122 No files retrieved"},
        {showError, 143, -1, "$E 0143 Unable to write file \"%s\"."},
        {showError, 287, -1, "0287 Paragraph"},
        {askYesNo, 161, 7, "$Q 0161 Search limit reached (%ld files).  Halt search now?\n"},
        {beep, 122, 0, nullptr},
        {log, 122, 0, "Message: $I 0122 No files retrieved"},
    };
    for (const auto &c : cases) {
        Heard heard;
        MessageHandler channel(MessageHandler::processTexts);
        MessageCallbacks callbacks;
        // Starting from the channel's current callbacks leaves the rest at their defaults, so each
        // case adds exactly one listener.
        channel.getCallbacks(callbacks);
        callbacks.callbackData = &heard;
        if (c.listener == showInfo)
            callbacks.showInfo = onShow;
        if (c.listener == showError)
            callbacks.showError = onShow;
        if (c.listener == askYesNo)
            callbacks.askYesNo = onAsk;
        if (c.listener == beep) {
            callbacks.beep = onBeep;
            // A beep needs both the callback and this switch.
            channel.setBeepFirst(1);
        }
        channel.setCallbacks(callbacks);
        // The log callback is not part of the channel but set for the whole process, so it has to
        // be removed again below before heard goes out of scope.
        if (c.listener == log)
            setLogCallback(onLog, &heard);
        EXPECT_EQ(channel.showMsg(c.number), c.result) << c.number;
        setLogCallback(nullptr, nullptr);
        if (c.heard == nullptr) {
            EXPECT_EQ(heard.beeps, 1);
            continue;
        }
        // The expected text must be among those heard; other entries around it are allowed.
        EXPECT_NE(std::find(heard.texts.begin(), heard.texts.end(), c.heard), heard.texts.end()) << c.heard;
    }
}
