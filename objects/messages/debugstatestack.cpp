/*
 * Keeps one growing array of text pointers per thread, saying what that thread is doing. push, pop
 * and trace find the calling thread's entry by its system thread id, and only push creates one.
 * DebugStateLabel builds its text in its own buffer, pushes it on construction and pops on
 * destruction, so labels on one thread must end in the reverse order of their creation, as local
 * objects do.
 */
#include "objects/messages/debugstatestack.h"

#include "objects/memory/enginealloc.h"
#include "objects/strings/xstring.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>

namespace {

// Asked of the system once a thread: a thread keeps its id while it runs.
int32_t currentThreadId()
{
    thread_local const int32_t id = static_cast<int32_t>(::syscall(SYS_gettid));
    return id;
}

} // namespace

DebugStateStack::~DebugStateStack()
{
    // Frees the pointer arrays only; the texts belong to whoever pushed them.
    for (int32_t i = 0; i < entryCount_; ++i)
        engineFree(entries_[i].texts);
}

DebugStateStack::Entry *DebugStateStack::find(int32_t threadId)
{
    for (int32_t i = 0; i < entryCount_; ++i)
        if (entries_[i].threadId == threadId)
            return &entries_[i];
    return nullptr;
}

void DebugStateStack::push(const char *text)
{
    const int32_t id = currentThreadId();
    Entry *entry = find(id);
    if (entry == nullptr) {
        // At 49 entries the test reads 50 >= 50, so a further thread gets none. Entries are not
        // given back when a thread ends.
        if (entryCount_ + 1 >= kMaxEntries)
            return;
        entry = &entries_[entryCount_++];
        entry->threadId = id;
    }
    if (entry->count == entry->capacity) {
        // Capacities run 20, 25, 30 and so on. The old array is freed only after the copy, so a
        // failed allocation leaves the entry as it was.
        const int32_t capacity = entry->capacity == 0 ? 20 : entry->capacity + 5;
        const char **grown = static_cast<const char **>(engineAlloc(
            sizeof(const char *) * static_cast<std::size_t>(capacity), "objects/DEBUGSTATESTACK", __LINE__));
        if (grown == nullptr)
            return;
        if (entry->texts != nullptr)
            std::memcpy(grown, entry->texts, sizeof(const char *) * static_cast<std::size_t>(entry->count));
        engineFree(entry->texts);
        entry->texts = grown;
        entry->capacity = capacity;
    }
    entry->texts[entry->count++] = text;
}

const char *DebugStateStack::pop()
{
    Entry *entry = find(currentThreadId());
    if (entry == nullptr)
        return "No state stack for this thread";
    if (entry->count == 0)
        return nullptr;
    return entry->texts[--entry->count];
}

void DebugStateStack::trace(XString &out)
{
    Entry *entry = find(currentThreadId());
    if (entry == nullptr) {
        out << "No trace info for thread \n";
        return;
    }
    for (int32_t i = 0; i < entry->count; ++i)
        out << entry->texts[i] << "\n";
}

DebugStateStack &debugStateStack()
{
    static DebugStateStack stack;
    return stack;
}

DebugStateLabel::DebugStateLabel(const char *what, const char *name) : text_(buffer_, sizeof buffer_)
{
    text_ << (what != nullptr ? what : "") << " " << (name != nullptr ? name : "");
    debugStateStack().push(text_.c_str());
}

DebugStateLabel::~DebugStateLabel() { debugStateStack().pop(); }
