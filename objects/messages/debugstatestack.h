// DebugStateStack: a stack of texts per thread naming what each thread is
// doing ("Indexer::setup()"), shown in the log and in crash reports. The
// texts are the callers' own (in practice literals) and are not copied.
// One process-wide stack (debugStateStack()).
//
// Not locked: each thread only touches its own entry; two threads adding
// their first entries at the same moment is not protected.
#ifndef OBJECTS_DEBUGSTATESTACK_H
#define OBJECTS_DEBUGSTATESTACK_H

#include "objects/strings/xstring.h"

#include <cstdint>

class DebugStateStack {
public:
    static constexpr int32_t kMaxEntries = 50; // 49 threads get an entry

    DebugStateStack() = default;
    ~DebugStateStack();
    DebugStateStack(const DebugStateStack &) = delete;
    DebugStateStack &operator=(const DebugStateStack &) = delete;

    // Pushes onto the calling thread's stack; ignored for a thread that gets
    // no entry. REQUIRES: `text` outlives its place on the stack.
    void push(const char *text);
    // The calling thread's top text, removed; null when its stack is empty;
    // "No state stack for this thread" when it has none.
    const char *pop();
    // Appends the thread's texts, bottom first, each followed by a newline.
    void trace(XString &out);

private:
    struct Entry {
        int32_t threadId = 0;
        const char **texts = nullptr;
        int32_t count = 0;
        int32_t capacity = 0;
    };
    Entry *find(int32_t threadId);

    int32_t entryCount_ = 0;
    Entry entries_[kMaxEntries];
};

DebugStateStack &debugStateStack();

// Pushes `what`, a blank and `name` (null counts as "") onto the calling
// thread's stack for the object's life; the text is kept in the object.
class DebugStateLabel {
public:
    DebugStateLabel(const char *what, const char *name);
    ~DebugStateLabel();
    DebugStateLabel(const DebugStateLabel &) = delete;
    DebugStateLabel &operator=(const DebugStateLabel &) = delete;

private:
    // The label lives on its caller's stack, and so does its text.
    char buffer_[1024];
    XString text_;
};

#endif
