// Calls into the viewer host are marked on the calling thread, so that a
// host that calls the filter back from inside one of them is refused with
// the filter's error answer instead of waiting on a lock its own thread
// holds (the catalogue's look-up lock).
#ifndef FILTER_HOSTCALL_H
#define FILTER_HOSTCALL_H

// Marks the current thread as inside a call to the host for its lifetime.
class HostCallScope {
public:
    HostCallScope();
    ~HostCallScope();
    HostCallScope(const HostCallScope &) = delete;
    HostCallScope &operator=(const HostCallScope &) = delete;
};

// True while the current thread is inside a call to the host.
bool InsideHostCall();

#endif
