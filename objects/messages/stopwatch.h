// StopWatch: elapsed times in milliseconds on a monotonic clock, for the
// debug log's time prefix and for timing reports.
#ifndef OBJECTS_STOPWATCH_H
#define OBJECTS_STOPWATCH_H

#include <cstddef>
#include <cstdint>

class StopWatch {
public:
    // Milliseconds from some fixed point; the default is the system's
    // monotonic clock. Tests hand in their own.
    using Clock = uint32_t (*)();
    static uint32_t monotonicMs();

    explicit StopWatch(Clock clock = monotonicMs) : clock_(clock) {}

    void start() { startClock_ = clock_(); }
    // Adds the time since start to the reading.
    void stop();
    // The reading becomes the time since start.
    void lap();
    void reset();

    int32_t milliseconds() const { return reading_; }
    // Whole seconds, rounded (1.5 s gives 2).
    int32_t seconds();
    // "hhh:mm:ss", with `digits` (1-3) of the fraction after a '.' when not
    // 0: 3725.4 s gives "  1:02:05" or "  1:02:05.40". Cut to the buffer.
    char *format(char *buffer, std::size_t size, int32_t digits);

private:
    void split();

    Clock clock_;
    bool splitPending_ = true;
    uint32_t startClock_ = 0;
    uint32_t stopClock_ = 0;
    int32_t reading_ = 0;       // milliseconds
    int32_t millisPart_ = 0;    // reading modulo 1000
    int32_t secondsPart_ = 0;   // reading divided by 1000
};

#endif
