/*
 * Adds up clock differences into one millisecond reading and divides it into seconds and remainder
 * only when a rounded or formatted value is asked for. Each change of the reading marks the parts
 * as stale.
 */
#include "objects/messages/stopwatch.h"

#include <cstdio>
#include <ctime>

uint32_t StopWatch::monotonicMs()
{
    struct timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000u +
                                 static_cast<uint64_t>(now.tv_nsec) / 1000000u);
}

void StopWatch::stop()
{
    stopClock_ = clock_();
    // The unsigned difference stays right when the 32-bit counter wraps: start 0xFFFFFFF0 and stop
    // 0x10 give 32. startClock_ is not moved, so a second stop without a new start adds the first
    // stretch again.
    reading_ += static_cast<int32_t>(stopClock_ - startClock_);
    splitPending_ = true;
}

void StopWatch::lap()
{
    stopClock_ = clock_();
    reading_ = static_cast<int32_t>(stopClock_ - startClock_);
    splitPending_ = true;
}

void StopWatch::reset()
{
    reading_ = 0;
    splitPending_ = true;
}

void StopWatch::split()
{
    if (!splitPending_)
        return;
    millisPart_ = reading_ % 1000;
    secondsPart_ = reading_ / 1000;
    splitPending_ = false;
}

int32_t StopWatch::seconds()
{
    split();
    return secondsPart_ + (millisPart_ > 499 ? 1 : 0);
}

char *StopWatch::format(char *buffer, std::size_t size, int32_t digits)
{
    split();
    const int hours = secondsPart_ / 3600;
    const int minutes = (secondsPart_ / 60) % 60;
    const int secs = secondsPart_ % 60;
    if (digits <= 0) {
        std::snprintf(buffer, size, "%3d:%2.2d:%2.2d", hours, minutes, secs);
        return buffer;
    }
    char fraction[8];
    std::snprintf(fraction, sizeof fraction, "%3.3d", millisPart_);
    // Digits are cut, not rounded: 678 ms with two digits shows as .67.
    if (digits < 5 && digits < 3)
        fraction[digits] = '\0';
    std::snprintf(buffer, size, "%3d:%2.2d:%2.2d.%s", hours, minutes, secs, fraction);
    return buffer;
}
