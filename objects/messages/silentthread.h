// SilentThread: while one lives, the thread that made it reaches neither
// the host (messages, questions, input, the log callback) nor the debug
// log. A helper thread that works ahead for another uses it, so that
// everything the host sees and the log holds still comes from that other
// thread, in its order. What was held back is only counted: a helper
// whose work said anything drops that work, and the owning thread does it
// again where it may speak.
//
// Scopes nest per thread; each counts what was held back while it lived.
#ifndef OBJECTS_SILENTTHREAD_H
#define OBJECTS_SILENTTHREAD_H

#include <cstdint>

class SilentThread {
public:
    SilentThread();
    ~SilentThread();
    SilentThread(const SilentThread &) = delete;
    SilentThread &operator=(const SilentThread &) = delete;

    // Whether the calling thread is silent now.
    static bool active();
    // Counts one held-back message or log entry of the calling thread.
    static void noteHeldBack();
    // Held back on this thread since this scope began.
    int32_t heldBack() const;

private:
    int32_t start_;
    bool wasActive_;
};

#endif
