// AbortCheck: the record through which long loops (file listings, container
// walks, key searches, index and search jobs) ask their caller whether to
// stop, without calling the caller for every item. The caller owns the
// record; it belongs to the thread that runs the loop.
#ifndef OBJECTS_ABORTCHECK_H
#define OBJECTS_ABORTCHECK_H

#include <cstdint>

struct AbortCheck {
    using Function = int32_t (*)(void *data);  // non-zero asks to stop

    void *data = nullptr;          // handed to the function
    Function function = nullptr;   // may be null: the kept answer stays
    int32_t counter = 0;           // asks since the function was last called
    int32_t interval = 0;          // asks between two calls (0: every ask)
    int32_t lastResult = 0;        // the function's last answer

    AbortCheck() = default;
    AbortCheck(void *userData, Function check, int32_t everyN)
        : data(userData), function(check), interval(everyN)
    {
    }

    // One ask. The counter is compared with the interval before it grows:
    // below it, the kept answer is given; otherwise the counter restarts at
    // 0 and the function (when set) is called for a fresh answer. Non-zero
    // means stop.
    int32_t check()
    {
        if (counter < interval) {
            ++counter;
            return lastResult;
        }
        counter = 0;
        if (function != nullptr)
            lastResult = function(data);
        return lastResult;
    }

    // Asks the function at once (after a report, for instance).
    int32_t forceCheck()
    {
        counter = interval;
        return check();
    }
};

#endif
