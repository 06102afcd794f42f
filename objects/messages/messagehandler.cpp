/*
 * Carries messages and questions from the engine to the host's callbacks and to the debug log.
 * Shown texts become a string list, and showText picks the callback by the list's first two
 * characters; the ask methods meet in askWith, which calls a given callback and logs the question
 * with its answer. Both stop early on a silent thread, noting that something was held back.
 * Numbered messages and questions are fetched by messageText and given their number by formatMsg
 * before they take the same paths. At load, installMessageHooks puts errorHandler and the log
 * behind the allocator's reports.
 */
#include "objects/messages/messagehandler.h"

#include "objects/messages/datetime.h"
#include "objects/messages/debuglog.h"
#include "objects/strings/dstring.h"
#include "objects/messages/enumstringtable.h"
#include "objects/messages/silentthread.h"
#include "objects/memory/safenewhooks.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

MessageHandler errorHandler(MessageHandler::processTexts);
MessageHandler messageHandler(MessageHandler::processTexts);

namespace {

// A list of one string: the text, then the empty string.
DString oneStringList(const char *text)
{
    DString list;
    list.append(text != nullptr ? text : "");
    list.appendBytes("\0\0", 2);
    return list;
}

[[noreturn]] void endProcess()
{
    // An immediate abnormal end; nothing is cleaned up.
    std::_Exit(3);
}

} // namespace

void MessageHandler::setCallbacks(const MessageCallbacks &c)
{
    beep_ = c.beep;
    showInfo_ = c.showInfo;
    showError_ = c.showError;
    askYesNo_ = c.askYesNo;
    askYesNoAll_ = c.askYesNoAll;
    showDebug_ = c.showDebug;
    inputText_ = c.inputText;
    callbackData_ = c.callbackData;
}

void MessageHandler::getCallbacks(MessageCallbacks &c) const
{
    c.beep = beep_;
    c.showInfo = showInfo_;
    c.showError = showError_;
    c.askYesNo = askYesNo_;
    c.askYesNoAll = askYesNoAll_;
    c.showDebug = showDebug_;
    c.inputText = inputText_;
    c.callbackData = callbackData_;
}

void MessageHandler::setTextTable(EnumStringTable *texts)
{
    // Switches the process-wide table off as well, so that null really means no table.
    texts_ = texts;
    processTable_ = false;
}

EnumStringTable *MessageHandler::table() const
{
    // A table of its own wins. The process-wide one is fetched only here, so constructing a
    // handler at load does not build it.
    if (texts_ != nullptr)
        return texts_;
    return processTable_ ? &messageTextTable() : nullptr;
}

bool MessageHandler::hostAnswers() const
{
    return askYesNo_ != nullptr && askYesNo_ != defaultAsk;
}

void MessageHandler::beepIfFirst()
{
    if (beepFirst_ && beep_ != nullptr)
        beep_(callbackData_);
}

int MessageHandler::show(const char *text)
{
    const DString list = oneStringList(text);
    return showText(list.c_str());
}

MessageHandler::Route MessageHandler::route(const char *textList) const
{
    // Starts as an error with result -1, which "$E", "$F", a lone "$" and a text without a head
    // all keep. A "$D" text changes the callback but not the result.
    Route r{showError_, nullptr, -1};
    if (textList[0] == '$') {
        switch (textList[1]) {
        case 'D':
            r.show = showDebug_;
            break;
        case 'I':
            r.show = showInfo_;
            r.result = 0;
            break;
        case 'Q':
            r.show = nullptr;
            r.ask = askYesNo_;
            break;
        default:
            break;
        }
    }
    return r;
}

bool MessageHandler::unheard(const char *textList, int &result) const
{
    // On a silent thread showText must still run, because it notes the message as held back.
    if (SilentThread::active() || (beepFirst_ && beep_ != nullptr && beep_ != defaultBeep))
        return false;
    const Route r = route(textList);
    if ((r.show != nullptr && r.show != defaultShow) || (r.ask != nullptr && r.ask != defaultAsk))
        return false;
    if (debugLogWouldBeHeard())
        return false;
    // Gives what showText would: 1 from defaultAsk, -1 for "$Q" with no callback, 0 for "$I" and
    // -1 otherwise.
    result = r.ask != nullptr ? defaultAsk(callbackData_, textList) : r.result;
    return true;
}

int MessageHandler::showText(const char *textList)
{
    if (SilentThread::active()) {
        SilentThread::noteHeldBack();
        return -1;
    }
    if (textList == nullptr)
        textList = "\0";
    debugLog("Message: ", textList);
    beepIfFirst();
    const Route r = route(textList);
    int result = r.result;
    if (r.ask != nullptr)
        result = r.ask(callbackData_, textList);
    if (r.show != nullptr)
        r.show(callbackData_, textList);
    return result;
}

int MessageHandler::showMsg(int32_t number)
{
    // A search that finds nothing shows a message on every job, mostly with
    // nobody listening: the text is built only when it reaches someone. Its
    // head (kept from the raw text) decides where it would go.
    int result = -1;
    // The raw text is enough here, since formatMsg leaves the two-character head of a '$' text
    // alone, and a text without one is an error both ways.
    if (unheard(messageText(number), result))
        return result;
    XString text(kFormatSize);
    formatMsg(text, number);
    return show(text);
}

int32_t MessageHandler::askWith(MessageCallbacks::AskFn fn, const char *textList, bool allForm)
{
    if (SilentThread::active()) {
        SilentThread::noteHeldBack();
        return 0;
    }
    if (textList == nullptr)
        textList = "\0";
    // The 64 extra characters cover the wording around the text: "Question: ", the start of the
    // answer line and "Yes to All" take 10 each.
    XString entry(kFormatSize + 64);
    entry << "Question: " << textList;
    beepIfFirst();
    // A null callback answers 0, which is no; fatalError and assertFailed rely on this.
    const int32_t answer = fn != nullptr ? fn(callbackData_, textList) : 0;
    entry << "\nAnswer:  ";
    // In the yes/no form -1 is logged as "Yes", in the other form as "Unknown"; the caller gets
    // the number itself either way.
    if (!allForm)
        entry << (answer != 0 ? "Yes" : "No");
    else if (answer == -2)
        entry << "No to All";
    else if (answer == 0)
        entry << "No";
    else if (answer == 1)
        entry << "Yes";
    else if (answer == 2)
        entry << "Yes to All";
    else
        entry << "Unknown";
    logEvent(entry);
    return answer;
}

int MessageHandler::ask(const char *text)
{
    const DString list = oneStringList(text);
    return askText(list.c_str());
}

int MessageHandler::askText(const char *textList)
{
    return askWith(askYesNo_, textList, false);
}

int MessageHandler::askMsg(int32_t number)
{
    XString text(kFormatSize);
    formatMsg(text, number);
    return ask(text);
}

int MessageHandler::askAll(const char *text)
{
    const DString list = oneStringList(text);
    return askAllText(list.c_str());
}

int MessageHandler::askAllText(const char *textList)
{
    return askWith(askYesNoAll_, textList, true);
}

int MessageHandler::input(const char *title, const char *prompt, char *buffer, int32_t size)
{
    if (SilentThread::active()) {
        SilentThread::noteHeldBack();
        return -1;
    }
    if (inputText_ == nullptr)
        return -1;
    // A prompt "$Q Name" becomes " Name"; a lone "$" moves on by one only, to stay on its NUL.
    if (prompt != nullptr && prompt[0] == '$')
        prompt = prompt[1] != '\0' ? prompt + 2 : prompt + 1;
    return inputText_(callbackData_, title, prompt, buffer, size);
}

int MessageHandler::inputMsg(int32_t titleNumber, int32_t promptNumber, char *buffer, int32_t size)
{
    return input(messageText(titleNumber), messageText(promptNumber), buffer, size);
}

void MessageHandler::fatalError(const char *text)
{
    XString question(kFormatSize);
    question << "Error: " << (text != nullptr ? text : "") << ".  Terminate program?";
    // Only a host can decide to end its own process: without host
    // callbacks the default "yes" of ordinary questions does not count.
    const bool host = hostAnswers();
    // defaultAsk would answer 1 here, so a null callback is passed instead: askWith then logs the
    // question with the answer "No". On a silent thread the answer is 0 even with a host, so the
    // process goes on.
    const int answer = host ? ask(question) : askWith(nullptr, oneStringList(question).c_str(), false);
    if (host && answer != 0)
        endProcess();
}

int MessageHandler::assertFailed(int condition, const char *file, int32_t line, const char *expression)
{
    if (condition)
        return 0;
    XString question(kFormatSize);
    question << "ERROR -- ASSERTION FAILED in " << (file ? file : "") << " line " << line << ": \""
             << (expression ? expression : "") << "\".  Terminate?";
    const bool host = hostAnswers();
    const int answer = host ? ask(question) : askWith(nullptr, oneStringList(question).c_str(), false);
    if (host && answer != 0)
        endProcess();
    return -1;
}

const char *MessageHandler::messageText(int32_t number) const
{
    EnumStringTable *texts = table();
    const char *text = texts != nullptr ? texts->getString(number) : nullptr;
    // Null covers no table, a number out of the table's range and a full store; a number in range
    // without a text gives "Missing string" instead.
    return text != nullptr ? text : kNotFound;
}

void MessageHandler::formatMsg(XString &out, int32_t number) const
{
    out.clear();
    const char *text = messageText(number);
    if (text[0] == '$') {
        // Number 143 with "$E Unable" gives "$E ", then "0143 ", then "Unable": 3 + 5 = 8
        // characters of head. strnlen keeps a shorter text from being read past its NUL, and a
        // number above 9999 makes the head longer.
        const std::size_t head = strnlen(text, 3);
        out.append(text, static_cast<int32_t>(head));
        text += head;
    }
    char digits[16];
    std::snprintf(digits, sizeof digits, "%4.4d ", static_cast<int>(number));
    out << digits << text;
}

int32_t MessageHandler::defaultInput(void *, const char *title, const char *prompt, char *buffer,
                                     int32_t size)
{
    std::printf("%s\n%s\n", title ? title : "", prompt ? prompt : "");
    std::fflush(stdout);
    if (buffer == nullptr || size < 1)
        return 0;
    buffer[0] = '\0';
    int32_t n = 0;
    int c;
    // Reads to the line's end even when the buffer is full, so the rest is not taken as the next
    // input: with size 4, "abcdef" leaves "abc".
    while ((c = std::getchar()) != EOF && c != '\n') {
        if (n < size - 1)
            buffer[n++] = static_cast<char>(c);
    }
    buffer[n] = '\0';
    return 0;
}

// ------------------------------------------------------ allocator hooks ---

namespace {

void hookShow(const char *text) { errorHandler.show(text); }
void hookFatal(const char *text) { errorHandler.fatalError(text); }
void hookLog(const char *text) { logEvent(text); }
void hookAssert(const char *condition, const char *module, int32_t line)
{
    // The condition arrives as text and has already failed, so 0 is passed for its value.
    debugAssert(0, module, line, condition);
}
void hookDate(char *out, std::size_t size)
{
    DateTime now;
    now.setNow();
    now.toText(out, size);
}

} // namespace

void installMessageHooks()
{
    // Only the services of this module; what others installed stays.
    SafeNewHooks hooks = installedSafeNewHooks();
    hooks.showError = hookShow;
    hooks.fatalError = hookFatal;
    hooks.logEvent = hookLog;
    hooks.assertFailed = hookAssert;
    hooks.dateTimeText = hookDate;
    installSafeNewHooks(hooks);
}

namespace {

// The hooks' storage is constant-initialised, and the channels and the log
// are usable from the first call, so installing at load is safe in any
// order of initialisation.
const bool messageHooksInstalled = (installMessageHooks(), true);

} // namespace
