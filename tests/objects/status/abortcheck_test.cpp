#include "objects/status/abortcheck.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

struct Host {
    int32_t calls = 0;
    int32_t answer = 0;
    static int32_t ask(void *data)
    {
        Host *h = static_cast<Host *>(data);
        ++h->calls;
        return h->answer;
    }
};

TEST(AbortCheck, CallsTheFunctionOncePerIntervalAndKeepsItsAnswer)
{
    struct Case { int32_t interval, asks, calls; } cases[] = {
        {0, 10, 10},      // every ask
        {1, 10, 5},       // the counter is compared before it grows
        {100, 100, 0},
        {100, 101, 1},
        {100, 1000, 9},
        {-5, 3, 3},
    };
    for (const Case &c : cases) {
        Host host;
        AbortCheck check(&host, &Host::ask, c.interval);
        for (int32_t i = 0; i < c.asks; ++i)
            EXPECT_EQ(check.check(), 0);
        EXPECT_EQ(host.calls, c.calls) << "interval " << c.interval;
    }
}

TEST(AbortCheck, AnswersStayUntilTheNextCall)
{
    Host host;
    AbortCheck check(&host, &Host::ask, 3);
    host.answer = 1;
    EXPECT_EQ(check.check(), 0);     // kept answer, no call yet
    EXPECT_EQ(check.forceCheck(), 1);
    EXPECT_EQ(host.calls, 1);
    host.answer = 0;
    EXPECT_EQ(check.check(), 1);     // the kept answer
    EXPECT_EQ(check.forceCheck(), 0);

    AbortCheck none;                 // no function: the kept answer stays 0
    EXPECT_EQ(none.check(), 0);
    EXPECT_EQ(none.forceCheck(), 0);

    AbortCheck wide(&host, &Host::ask, INT32_MAX);
    wide.counter = INT32_MAX;        // no overflow at the top of the range
    host.calls = 0;
    wide.check();
    EXPECT_EQ(host.calls, 1);
    EXPECT_EQ(wide.counter, 0);
}

}  // namespace
