// ReportCallback and ReportReceiver pass a running value (files found so
// far, a progress step) from a worker to whoever listens: a plain function
// with user data, or an object whose lifetime is checked before each call,
// so that a callback outliving its receiver does nothing.
#ifndef OBJECTS_REPORTRECEIVER_H
#define OBJECTS_REPORTRECEIVER_H

#include <cstdint>

using ReportFn = void (*)(void *data, int32_t value);

struct ReportCallback {
    ReportCallback() = default;
    ReportCallback(ReportFn fn, void *userData) : function(fn), data(userData) {}

    // function(data, value); an empty callback does nothing.
    void call(int32_t value) const {
        if (function != nullptr) function(data, value);
    }

    ReportFn function = nullptr;
    void *data = nullptr;
};

class ReportReceiver {
public:
    static constexpr uint32_t kAliveMark = 0x10101010;

    ReportReceiver();
    virtual ~ReportReceiver();
    ReportReceiver(const ReportReceiver &) = delete;
    ReportReceiver &operator=(const ReportReceiver &) = delete;

    // Receives one value.
    virtual void report(int32_t value) = 0;

    // Fills callback with {dispatch, this}.
    void makeCallback(ReportCallback &callback);

    // Calls the receiver's report only when its memory is readable and its
    // check word says it is alive; else nothing.
    static void dispatch(void *receiver, int32_t value);

private:
    volatile uint32_t checkWord_;   // kAliveMark while the object lives, 0 after
};

#endif
