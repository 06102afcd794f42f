// MessageHandler: the engine's two process-wide message channels. The engine
// draws no window; every text a person must see and every yes/no question
// goes through `errorHandler` (internal errors and warnings, failed
// assertions, memory errors) or `messageHandler` (numbered user messages) to
// callbacks the host installs at initialisation. Both echo what they show
// and ask into the debug log.
//
// A text is dispatched by its two-character head: "$E" and "$F" errors, "$I"
// information, "$Q" a yes/no question, "$D" a debug text; anything else is
// shown as an error. Numbered texts come from the message-text table and
// reach the host with an 8-character head: kind, blank, four-digit number,
// blank ("$E 0143 Unable to write file ...").
//
// Texts handed to the callbacks are lists: NUL-terminated strings ended by an
// empty one. The first is the message; ErrorMessage adds its arguments.
//
// The engine ends the process (fatalError, a failed assertion) only when a
// host callback explicitly answers yes; without host callbacks the answer is
// no and the call returns.
//
// The channels are unguarded: they run on the caller's thread and call the
// host there. Installing callbacks while another thread shows a message is
// not protected.
#ifndef OBJECTS_MESSAGEHANDLER_H
#define OBJECTS_MESSAGEHANDLER_H

#include "objects/strings/xstring.h"
#include "objects/strings/xstringf.h"

#include <cstdint>
#include <initializer_list>

class EnumStringTable;

// The callback set as it is installed and read back (field order differs
// from the channel's own; copies go field by field).
struct MessageCallbacks {
    using BeepFn = void (*)(void *data);
    using ShowFn = void (*)(void *data, const char *textList);
    using AskFn = int32_t (*)(void *data, const char *textList);
    // Lets the user type a text into `buffer` of `size` bytes.
    using InputFn = int32_t (*)(void *data, const char *title, const char *prompt, char *buffer,
                                int32_t size);

    BeepFn beep = nullptr;
    ShowFn showInfo = nullptr;
    ShowFn showError = nullptr;
    AskFn askYesNo = nullptr;     // non-zero means yes
    AskFn askYesNoAll = nullptr;  // -2 no to all, 0 no, 1 yes, 2 yes to all
    ShowFn showDebug = nullptr;
    InputFn inputText = nullptr;
    void *callbackData = nullptr; // first argument of every callback
};

class MessageHandler {
public:
    // Tag: look numbers up in the process-wide message-text table.
    enum ProcessTexts { processTexts };

    static constexpr int32_t kFormatSize = 2048; // showf, showMsgf, askMsgf
    static constexpr const char *kNotFound = "Message text not found";

    // Default callbacks (below), no text table.
    constexpr MessageHandler()
        : beep_(defaultBeep), showError_(defaultShow), showInfo_(defaultShow),
          askYesNo_(defaultAsk), askYesNoAll_(defaultAsk), showDebug_(defaultShow),
          inputText_(defaultInput)
    {
    }
    constexpr explicit MessageHandler(ProcessTexts) : MessageHandler() { processTable_ = true; }
    explicit MessageHandler(EnumStringTable *texts) : MessageHandler() { texts_ = texts; }
    MessageHandler(const MessageHandler &) = delete;
    MessageHandler &operator=(const MessageHandler &) = delete;

    // Copies all eight fields in (a null callback is skipped when used).
    void setCallbacks(const MessageCallbacks &callbacks);
    void getCallbacks(MessageCallbacks &callbacks) const;
    void setBeepFirst(int32_t flag) { beepFirst_ = flag; }
    int32_t beepFirst() const { return beepFirst_; }
    // Null: no table (every number gives "Message text not found").
    void setTextTable(EnumStringTable *texts);

    // ---- showing: -1; 0 for "$I"; the answer for "$Q" ------------------
    int show(const char *text);
    int showText(const char *textList);
    // `format` is the caller's own text (never outside input); values fill
    // its placeholders in order (XStringf rules), 2048 characters at most.
    template <typename... Values> int showf(const char *format, const Values &...values)
    {
        if (format == nullptr)
            return show(kNotFound);
        XStringf text;
        fill(text, format, values...);
        return show(text);
    }
    int showMsg(int32_t number);
    template <typename... Values> int showMsgf(int32_t number, const Values &...values)
    {
        XStringf text;
        formatMsgf(text, number, values...);
        return show(text);
    }

    // ---- questions: non-zero means yes -----------------------------------
    int ask(const char *text);
    int askText(const char *textList);
    int askMsg(int32_t number);
    template <typename... Values> int askMsgf(int32_t number, const Values &...values)
    {
        XStringf text;
        formatMsgf(text, number, values...);
        return ask(text);
    }
    // -2, 0, 1 or 2 (no to all, no, yes, yes to all).
    int askAll(const char *text);
    int askAllText(const char *textList);

    // A prompt beginning with '$' loses its first two characters. The
    // callback's result; -1 without one.
    int input(const char *title, const char *prompt, char *buffer, int32_t size);
    int inputMsg(int32_t titleNumber, int32_t promptNumber, char *buffer, int32_t size);

    // Asks "Error: <text>.  Terminate program?"; a host's yes ends the
    // process at once, otherwise the call returns.
    void fatalError(const char *text);
    // Nothing (0) when `condition` holds; else asks "ERROR -- ASSERTION
    // FAILED in <file> line <line>: "<expression>".  Terminate?"; a host's yes
    // ends the process, otherwise -1.
    int assertFailed(int condition, const char *file, int32_t line, const char *expression);

    // ---- message numbers -------------------------------------------------
    // The raw text of `number`, or "Message text not found".
    const char *messageText(int32_t number) const;
    // The numbered text with its 8-character head ("$E 0143 Unable ...").
    void formatMsg(XString &out, int32_t number) const;

    // True when a host callback (not the default) answers questions.
    bool hostAnswers() const;

private:
    template <typename... Values>
    static void fill(XStringf &text, const char *format, const Values &...values)
    {
        text.reserve(kFormatSize);
        text.setFormat(format);
        (void)std::initializer_list<int>{((void)(text << values), 0)...};
    }
    template <typename... Values>
    void formatMsgf(XStringf &text, int32_t number, const Values &...values) const
    {
        XString raw(kFormatSize);
        formatMsg(raw, number);
        if (raw.find('%') < 0) {
            text.setFormat(kNotFound);
            return;
        }
        fill(text, raw.c_str(), values...);
    }
    EnumStringTable *table() const;
    int32_t askWith(MessageCallbacks::AskFn fn, const char *textList, bool allForm);
    void beepIfFirst();

    // Where a text list goes by its head: the show callback, the question
    // callback ("$Q" only) and the result before a question is answered.
    struct Route {
        MessageCallbacks::ShowFn show;
        MessageCallbacks::AskFn ask;
        int result;
    };
    Route route(const char *textList) const;
    // True when showing a text list of this head calls no host code, beeps
    // nothing and logs nothing; `result` is then what showing it returns.
    bool unheard(const char *textList, int &result) const;

    static void defaultBeep(void *) {}
    static void defaultShow(void *, const char *) {}
    static int32_t defaultAsk(void *, const char *) { return 1; }
    static int32_t defaultInput(void *, const char *title, const char *prompt, char *buffer,
                                int32_t size);

    int32_t beepFirst_ = 0;
    void *callbackData_ = nullptr;
    MessageCallbacks::BeepFn beep_;
    MessageCallbacks::ShowFn showError_;
    MessageCallbacks::ShowFn showInfo_;
    MessageCallbacks::AskFn askYesNo_;
    MessageCallbacks::AskFn askYesNoAll_;
    MessageCallbacks::ShowFn showDebug_;
    MessageCallbacks::InputFn inputText_;
    EnumStringTable *texts_ = nullptr;
    bool processTable_ = false;
};

// The two process-wide channels; constant-initialised, so they are usable
// from any point of the library's start-up.
extern MessageHandler errorHandler;
extern MessageHandler messageHandler;

// Installs the error channel, its fatal question, the debug log, failed
// assertions and the date text as the allocator's reporting services,
// keeping the others installed. Done when the library is loaded; calling it
// again is harmless.
void installMessageHooks();

#endif
