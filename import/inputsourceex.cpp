/*
 * Serves a file or a memory block through the callbacks of a trvInputSource record. open() and
 * openMemory() first close what was held, then fill the record and bind it to this object. A
 * callback gets only the user data pointer, looks it up among the live sources and then works on
 * that object's position, size and backing store.
 */
#include "import/inputsourceex.h"

#include "io/openmode.h"
#include "objects/memory/enginealloc.h"
#include "platform/win32error.h"

#include <cstring>

namespace {
LiveRegistry<InputSourceEx> &liveSources()
{
    static LiveRegistry<InputSourceEx> registry;
    return registry;
}
} // namespace

InputSourceEx::InputSourceEx()
{
    bindRecord();
    liveSources().enter(this);
}

InputSourceEx::~InputSourceEx()
{
    InputSourceEx::close();
    liveSources().leave(this);
    tag_ = 0;
}

// The record holds a bare pointer into name_, so this must run again after each change of name_,
// as open() and openMemory() do. attach() runs it last to put this object's callbacks back over
// the attached ones.
void InputSourceEx::bindRecord()
{
    source.userData = this;
    source.seek = &InputSourceEx::seekCallback;
    source.read = &InputSourceEx::readCallback;
    source.name = name_.c_str();
}

void InputSourceEx::attach(const trvInputSource &record)
{
    trvInputSourceReader::attach(record);
    bindRecord();
}

int InputSourceEx::open(const char *name)
{
    close();
    errorText_.clear();
    if (name == nullptr || file_.open(name, kModeRead) != 0) {
        char text[256];
        win32ErrorText(name == nullptr ? kWin32InvalidName : file_.getLastError(), text, sizeof text);
        errorText_ = text;
        return -1;
    }
    name_ = name;
    source.size = file_.length();
    DateTime date;
    file_.modified(date);
    fileDate_.assign(date);
    date.toPacked(source.modified);
    file_.created(date);
    date.toPacked(source.created);
    position = 0;
    owns_ = 1;
    bindRecord();
    return 0;
}

int InputSourceEx::openMemory(int32_t size, const char *name)
{
    close();
    name_ = name != nullptr ? name : "";
    position = 0;
    owns_ = 1;
    bindRecord();
    if (size < 0) {
        source.size = 0;
        return -1;
    }
    // Widening before the addition keeps the largest int32_t size from overflowing. The extra byte
    // also means that a size of 0 still asks for a real block.
    memory_ = static_cast<uint8_t *>(engineAlloc(static_cast<std::size_t>(size) + 1, "import/INPUTSOURCEEX", __LINE__));
    source.size = memory_ != nullptr ? size : 0;
    return memory_ != nullptr ? 0 : -1;
}

void InputSourceEx::close()
{
    // Only open() and openMemory() set owns_, so closing twice, or closing a source that was
    // merely attached, does nothing.
    if (!owns_)
        return;
    engineFree(memory_);
    memory_ = nullptr;
    if (file_.openCount() > 0 || file_.descriptor() >= 0 || file_.isSuspended())
        file_.close();
    owns_ = 0;
}

int32_t InputSourceEx::isOpen() { return (memory_ != nullptr || file_.isOpen()) ? 1 : 0; }

int32_t InputSourceEx::isFileBacked() { return (memory_ == nullptr && file_.isOpen()) ? 1 : 0; }

int InputSourceEx::releaseFile() { return file_.suspend(); }

int InputSourceEx::retakeFile() { return file_.reopen(); }

InputSourceEx *InputSourceEx::fromUserData(void *userData)
{
    // The look-up compares addresses only; tag_ is read after the address is known to belong to a
    // live object.
    InputSourceEx *live = liveSources().find(userData);
    return live != nullptr && live->tag_ == kTag ? live : nullptr;
}

InputSourceEx *InputSourceEx::fromRecord(const trvInputSource *record)
{
    if (record == nullptr)
        return nullptr;
    return fromUserData(record->userData);
}

int32_t InputSourceEx::seekCallback(void *userData, int32_t offset)
{
    InputSourceEx *self = fromUserData(userData);
    // An offset equal to the size is accepted: it is the end of the document, where a memory read
    // gives 0 bytes.
    if (self == nullptr || offset < 0 || offset > self->source.size)
        return -1;
    self->position = offset;
    return 0;
}

int32_t InputSourceEx::readCallback(void *userData, void *buffer, int32_t count)
{
    InputSourceEx *self = fromUserData(userData);
    if (self == nullptr || count < 1 || buffer == nullptr)
        return 0;
    if (!self->isOpen())
        return -1;
    const int32_t at = self->position;
    if (at < 0 || at > self->source.size)
        return -1;
    if (self->memory_ != nullptr) {
        // The part past the end is zero-filled but not counted: size 1000, position 900 and count
        // 512 copy 100 bytes, clear 412 and return 100.
        const int64_t left = static_cast<int64_t>(self->source.size) - at;
        const int32_t n = left < count ? static_cast<int32_t>(left) : count;
        if (n > 0)
            std::memcpy(buffer, self->memory_ + at, static_cast<std::size_t>(n));
        if (n < count)
            std::memset(static_cast<uint8_t *>(buffer) + n, 0, static_cast<std::size_t>(count - n));
        return n;
    }
    if (self->file_.seek(at) != 0)
        return -1;
    return self->file_.read(buffer, count);
}
