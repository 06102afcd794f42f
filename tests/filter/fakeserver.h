// A fake web server for the filter's tests: it builds the context and
// notification records of one connection, runs notifications through the
// filter's dispatch, and records everything the filter does to the
// connection (header reads aside) as a transcript of text lines.
#ifndef TESTS_FILTER_FAKESERVER_H
#define TESTS_FILTER_FAKESERVER_H

#include "filter/contentfilter.h"
#include "filter/docentry.h"
#include "filter/isapi.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// Shows a header block on one line: "\r\n" becomes "|".
inline std::string ShowBlock(const std::string &block)
{
    std::string shown;
    for (size_t i = 0; i < block.size(); ++i) {
        if (block.compare(i, 2, "\r\n") == 0) {
            shown += '|';
            ++i;
        } else {
            shown += block[i];
        }
    }
    return shown;
}

class FakeConnection {
public:
    FakeConnection()
    {
        std::memset(&record_, 0, sizeof record_);
        record_.size = sizeof record_;
        record_.revision = kFilterInterfaceRevision;
        record_.serverContext = this;
        record_.ServerSupportFunction = &FakeConnection::serverSupport;
        record_.WriteClient = &FakeConnection::writeClient;
        headers_.GetHeader = &FakeConnection::getHeader;
        headers_.SetHeader = &FakeConnection::setHeader;
        headers_.AddHeader = &FakeConnection::addHeader;
    }
    FakeConnection(const FakeConnection &) = delete;
    FakeConnection &operator=(const FakeConnection &) = delete;

    // The request: header names as the filter asks for them ("url",
    // "method", "Referer:"); an empty value means the header is absent.
    void set(const std::string &name, const std::string &value)
    {
        if (value.empty())
            request_.erase(name);
        else
            request_[name] = value;
    }
    std::string get(const std::string &name) const
    {
        const auto it = request_.find(name);
        return it != request_.end() ? it->second : std::string();
    }

    uint32_t preprocHeaders() { return theFilter.HttpFilterProc(&record_, SF_NOTIFY_PREPROC_HEADERS, &headers_); }
    uint32_t sendRawData(const std::string &data)
    {
        std::string buffer = data;
        RawDataRecord raw{};
        raw.data = buffer.data();
        raw.dataLength = static_cast<uint32_t>(buffer.size());
        raw.bufferSize = static_cast<uint32_t>(buffer.size());
        return theFilter.HttpFilterProc(&record_, SF_NOTIFY_SEND_RAW_DATA, &raw);
    }
    uint32_t endOfNetSession() { return theFilter.HttpFilterProc(&record_, SF_NOTIFY_END_OF_NET_SESSION, nullptr); }

    // What the filter left in the connection's slot.
    const DocEntry *slotEntry() const { return static_cast<const DocEntry *>(record_.filterContext); }

    std::vector<std::string> transcript() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return transcript_;
    }
    void note(const std::string &line)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        transcript_.push_back(line);
    }
    const std::string &body() const { return body_; }
    // Every header block the filter sent and every value it set or added,
    // byte for byte, in order.
    std::vector<std::string> rawHeaders() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return rawHeaders_;
    }
    // The names of the headers the filter read, in order.
    std::vector<std::string> reads() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return reads_;
    }

    // Failures to inject: the header block is refused; the write with this
    // index (from 0) fails, or sends one byte less.
    bool refuseHeader = false;
    int failWriteAt = -1;
    int shortWriteAt = -1;
    // Header values the server cannot hand over in any buffer.
    bool unreadableHeaders = false;

    FilterContextRecord &record() { return record_; }

private:
    void noteRaw(const std::string &text)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        rawHeaders_.push_back(text);
    }

    static FakeConnection &of(FilterContextRecord *context)
    {
        return *static_cast<FakeConnection *>(context->serverContext);
    }

    static int32_t serverSupport(FilterContextRecord *context, uint32_t request, void *data,
                                 uintptr_t value1, uintptr_t)
    {
        FakeConnection &self = of(context);
        if (request != SF_REQ_SEND_RESPONSE_HEADER) {
            self.note("support " + std::to_string(request));
            return 0;
        }
        const char *status = static_cast<const char *>(data);
        const char *block = reinterpret_cast<const char *>(value1);
        self.note(std::string("status=") + (status != nullptr ? status : "(default)") +
                  " headers=" + ShowBlock(block != nullptr ? block : "(none)"));
        self.noteRaw(block != nullptr ? block : "");
        return self.refuseHeader ? 0 : 1;
    }

    static int32_t writeClient(FilterContextRecord *context, const void *buffer, uint32_t *bytes, uint32_t)
    {
        FakeConnection &self = of(context);
        const int index = self.writes_++;
        self.note("write " + std::to_string(*bytes));
        if (index == self.failWriteAt) {
            *bytes = 0;
            return 0;
        }
        if (index == self.shortWriteAt && *bytes > 0)
            --*bytes;
        self.body_.append(static_cast<const char *>(buffer), *bytes);
        return 1;
    }

    static int32_t getHeader(FilterContextRecord *context, const char *name, char *buffer, uint32_t *size)
    {
        FakeConnection &self = of(context);
        {
            std::lock_guard<std::mutex> lock(self.mutex_);
            self.reads_.push_back(name);
        }
        const auto it = self.request_.find(name);
        if (it == self.request_.end())
            return 0;
        const uint32_t needed = static_cast<uint32_t>(it->second.size() + 1);
        if (self.unreadableHeaders || needed > *size) {
            *size = needed;
            return 0;
        }
        std::memcpy(buffer, it->second.c_str(), needed);
        *size = needed;
        return 1;
    }

    static int32_t setHeader(FilterContextRecord *context, const char *name, const char *value)
    {
        FakeConnection &self = of(context);
        self.note(std::string("set ") + name + "=" + value);
        self.noteRaw(std::string(name) + " " + value + "\r\n");
        self.request_[name] = value;
        return 1;
    }

    static int32_t addHeader(FilterContextRecord *context, const char *name, const char *value)
    {
        FakeConnection &self = of(context);
        self.note(std::string("add ") + name + "=" + value);
        self.noteRaw(std::string(name) + " " + value + "\r\n");
        self.request_[name] = value;
        return 1;
    }

    FilterContextRecord record_;
    PreprocHeadersRecord headers_;
    std::map<std::string, std::string> request_;
    mutable std::mutex mutex_;
    std::vector<std::string> transcript_;
    std::vector<std::string> reads_;
    std::vector<std::string> rawHeaders_;
    std::string body_;
    int writes_ = 0;
};

#endif
