#include "objects/status/reportreceiver.h"

#include <gtest/gtest.h>

#include <new>
#include <vector>

namespace {

class Listener : public ReportReceiver {
public:
    explicit Listener(std::vector<int32_t> &seen) : seen_(seen) {}
    void report(int32_t value) override { seen_.push_back(value); }

private:
    std::vector<int32_t> &seen_;
};

void addUp(void *data, int32_t value) { *static_cast<int32_t *>(data) += value; }

TEST(ReportCallback, CallsItsFunctionWithTheData) {
    int32_t sum = 0;
    ReportCallback callback(addUp, &sum);
    callback.call(3);
    callback.call(4);
    EXPECT_EQ(sum, 7);
    ReportCallback empty;
    empty.call(5);   // does nothing
}

TEST(ReportReceiver, CallbackReachesTheLivingReceiver) {
    std::vector<int32_t> seen;
    Listener listener(seen);
    ReportCallback callback;
    listener.makeCallback(callback);
    callback.call(17);
    callback.call(18);
    EXPECT_EQ(seen, (std::vector<int32_t>{17, 18}));
}

TEST(ReportReceiver, CallbackAfterDestructionDoesNothing) {
    std::vector<int32_t> seen;
    alignas(Listener) unsigned char storage[sizeof(Listener)];
    auto *listener = new (storage) Listener(seen);
    ReportCallback callback;
    listener->makeCallback(callback);
    callback.call(1);
    listener->~Listener();
    callback.call(2);   // the memory is still readable, the mark is gone
    EXPECT_EQ(seen, (std::vector<int32_t>{1}));
}

TEST(ReportReceiver, DispatchToNullOrUnreadableMemoryDoesNothing) {
    ReportReceiver::dispatch(nullptr, 1);
    ReportReceiver::dispatch(reinterpret_cast<void *>(16), 1);
}

}  // namespace
