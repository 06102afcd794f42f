/*
 * Lets C code read a compound-file stream through a record of callbacks. Each callback gets the
 * address of its CF_ISource as user data, has fromUserData() look it up among the live sources,
 * and passes the request on to that source's stream. The record is filled again after each open,
 * since its name and size come from the stream. The openStream callback makes a further source on
 * the heap, which belongs to the caller until the release callback deletes it.
 */
#include "import/office/cfisource.h"

#include "import/office/compoundfile.h"

#include <new>

namespace {

LiveRegistry<CF_ISource> &liveSources()
{
    static LiveRegistry<CF_ISource> registry;
    return registry;
}

} // namespace

CF_ISource::CF_ISource(CompoundFile &file, int32_t level) : file_(&file), mark_(kMark), level_(level)
{
    fillRecord();
    liveSources().enter(this);
}

CF_ISource::~CF_ISource()
{
    // The source leaves the registry first, so that a look-up no longer finds it while its stream
    // is being closed.
    liveSources().leave(this);
    mark_ = 0;
    stream_.close();
}

CF_ISource *CF_ISource::fromUserData(const void *userData)
{
    CF_ISource *source = liveSources().find(userData);
    // The mark may be read only once the registry has found the address, as an unknown one may not
    // point to memory at all.
    return source != nullptr && source->mark_ == kMark ? source : nullptr;
}

void CF_ISource::fillRecord()
{
    record_.clear();
    record_.name = stream_.getName();
    record_.size = stream_.getLength() > 0 ? stream_.getLength() : 0;
    record_.userData = this;
    record_.seek = seekCallback;
    record_.read = readCallback;
    record_.release = releaseCallback;
    record_.openStream = openStreamCallback;
}

int CF_ISource::openMember(int32_t member)
{
    const int result = stream_.openMember(*file_, member);
    // The record is filled after a failed open too, so that it does not go on describing the
    // stream held before.
    fillRecord();
    return result;
}

int CF_ISource::openEntry(int32_t entry)
{
    const int result = stream_.openEntry(*file_, entry);
    fillRecord();
    return result;
}

// The callbacks are called from C code: nothing may be thrown through them.

int32_t CF_ISource::seekCallback(void *userData, int32_t position)
{
    CF_ISource *source = fromUserData(userData);
    if (source == nullptr)
        return -1;
    try {
        return source->stream_.seekSafely(position);
    } catch (...) {
        return -1;
    }
}

int32_t CF_ISource::readCallback(void *userData, void *buffer, int32_t count)
{
    CF_ISource *source = fromUserData(userData);
    if (source == nullptr || buffer == nullptr || count <= 0)
        return 0;
    try {
        const int32_t got = source->stream_.readSafely(buffer, count);
        // The caller sees a byte count or 0; a negative result is not passed on.
        return got > 0 ? got : 0;
    } catch (...) {
        return 0;
    }
}

// An unknown address gives null, and deleting null does nothing.
void CF_ISource::releaseCallback(void *userData) { delete fromUserData(userData); }

int32_t CF_ISource::openStreamCallback(void *userData, const char *name, trvInputSource *target)
{
    CF_ISource *source = fromUserData(userData);
    if (source == nullptr || source->file_ == nullptr || name == nullptr || target == nullptr)
        return -1;
    // Declared outside the try block so that the handler can delete a source whose open threw; it
    // is still null when findEntry() threw.
    CF_ISource *stream = nullptr;
    try {
        const int32_t entry = source->file_->findEntry(name);
        if (entry < 0)
            return -1;
        stream = new CF_ISource(*source->file_, source->level_);
        if (stream->openEntry(entry) != 0) {
            delete stream;
            return -1;
        }
    } catch (...) {
        delete stream;
        return -1;
    }
    *target = stream->record_;
    return 0;
}
