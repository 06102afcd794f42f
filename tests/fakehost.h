// The one fake host that every test of host-facing behaviour uses: it
// installs message callbacks into both channels (restoring the previous
// ones when it goes), captures every text list the engine shows or asks,
// answers questions from a script, records the calls of a job's report
// callback, and captures the debug-log callback's entries.
#ifndef TESTS_FAKEHOST_H
#define TESTS_FAKEHOST_H

#include "objects/messages/debuglog.h"
#include "objects/messages/messagehandler.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class FakeHost {
public:
    enum class Kind { error, info, debug, question, questionAll, beep };

    struct Message {
        Kind kind;
        std::vector<std::string> texts; // the list: message, then arguments
        const std::string &text() const { return texts.front(); }
    };

    struct Report {
        void *data;
        void *record;
    };

    // Installs the callbacks into errorHandler and messageHandler, and the
    // log callback.
    FakeHost()
    {
        messageHandler.getCallbacks(savedMessage_);
        errorHandler.getCallbacks(savedError_);
        MessageCallbacks c;
        c.beep = &FakeHost::onBeep;
        c.showInfo = &FakeHost::onInfo;
        c.showError = &FakeHost::onError;
        c.askYesNo = &FakeHost::onAsk;
        c.askYesNoAll = &FakeHost::onAskAll;
        c.showDebug = &FakeHost::onDebug;
        c.inputText = &FakeHost::onInput;
        c.callbackData = this;
        messageHandler.setCallbacks(c);
        errorHandler.setCallbacks(c);
        setLogCallback(&FakeHost::onLog, this);
    }

    ~FakeHost()
    {
        messageHandler.setCallbacks(savedMessage_);
        errorHandler.setCallbacks(savedError_);
        setLogCallback(nullptr, nullptr);
    }

    FakeHost(const FakeHost &) = delete;
    FakeHost &operator=(const FakeHost &) = delete;

    // Answers for the next questions, in order; once they run out every
    // question gets `defaultAnswer`.
    void answer(int32_t value) { answers_.push_back(value); }
    int32_t defaultAnswer = 0;
    // Text typed into inputText; its result.
    std::string typedText;
    int32_t inputResult = 0;
    // What the report callback answers.
    int32_t reportAnswer = 0;

    const std::vector<Message> &messages() const { return messages_; }
    const Message &last() const { return messages_.back(); }
    const std::vector<std::string> &logLines() const { return log_; }
    const std::vector<Report> &reports() const { return reports_; }
    void clear()
    {
        messages_.clear();
        log_.clear();
        reports_.clear();
    }

    // The job report callback to put into a job record, with `this` as its
    // data (pReportCallBack = FakeHost::reportCallback, pReportData = host).
    static int32_t reportCallback(void *data, void *record)
    {
        FakeHost *host = static_cast<FakeHost *>(data);
        host->reports_.push_back({data, record});
        return host->reportAnswer;
    }

    // The texts of a double-NUL list.
    static std::vector<std::string> splitList(const char *list)
    {
        std::vector<std::string> texts;
        if (list == nullptr)
            return texts;
        do {
            texts.emplace_back(list);
            list += texts.back().size() + 1;
        } while (*list != '\0');
        return texts;
    }

private:
    static FakeHost *self(void *data) { return static_cast<FakeHost *>(data); }
    void record(Kind kind, const char *list) { messages_.push_back({kind, splitList(list)}); }
    int32_t nextAnswer()
    {
        if (answers_.empty())
            return defaultAnswer;
        const int32_t a = answers_.front();
        answers_.pop_front();
        return a;
    }

    static void onBeep(void *data) { self(data)->messages_.push_back({Kind::beep, {""}}); }
    static void onInfo(void *data, const char *list) { self(data)->record(Kind::info, list); }
    static void onError(void *data, const char *list) { self(data)->record(Kind::error, list); }
    static void onDebug(void *data, const char *list) { self(data)->record(Kind::debug, list); }
    static int32_t onAsk(void *data, const char *list)
    {
        self(data)->record(Kind::question, list);
        return self(data)->nextAnswer();
    }
    static int32_t onAskAll(void *data, const char *list)
    {
        self(data)->record(Kind::questionAll, list);
        return self(data)->nextAnswer();
    }
    static int32_t onInput(void *data, const char *title, const char *prompt, char *buffer,
                           int32_t size)
    {
        FakeHost *host = self(data);
        host->messages_.push_back({Kind::info, {title ? title : "", prompt ? prompt : ""}});
        if (buffer != nullptr && size > 0) {
            const std::string t = host->typedText.substr(0, static_cast<std::size_t>(size - 1));
            t.copy(buffer, t.size());
            buffer[t.size()] = '\0';
        }
        return host->inputResult;
    }
    static void onLog(void *data, int32_t, const char *text) { self(data)->log_.emplace_back(text); }

    MessageCallbacks savedMessage_;
    MessageCallbacks savedError_;
    std::deque<int32_t> answers_;
    std::vector<Message> messages_;
    std::vector<std::string> log_;
    std::vector<Report> reports_;
};

#endif
