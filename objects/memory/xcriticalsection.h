// XCriticalSection: the engine's re-entrant lock, and globalCriticalSection,
// the one process-wide section that guards the string and key buffer pools,
// the cite-table pool and the debug log's writer. Re-entrant: the thread
// that holds it may enter it again (AllocPool relies on this).
#ifndef OBJECTS_XCRITICALSECTION_H
#define OBJECTS_XCRITICALSECTION_H

#include <mutex>

class XCriticalSection {
public:
    XCriticalSection() = default;
    XCriticalSection(const XCriticalSection &) = delete;
    XCriticalSection &operator=(const XCriticalSection &) = delete;

    void enter() { mutex_.lock(); }
    void leave() { mutex_.unlock(); }

    // Scope guard: enters the section in its constructor, leaves it in its
    // destructor. The section must outlive the guard.
    class Lock {
    public:
        explicit Lock(XCriticalSection &section) : section_(&section) { section_->enter(); }
        ~Lock() { section_->leave(); }
        Lock(const Lock &) = delete;
        Lock &operator=(const Lock &) = delete;

    private:
        XCriticalSection *section_;
    };

private:
    std::recursive_mutex mutex_;
};

// The process-wide section, created on first use (thread-safely) and
// destroyed when the library is unloaded.
XCriticalSection &globalCriticalSection();

#endif
