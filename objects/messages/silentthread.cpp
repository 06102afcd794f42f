/*
 * Keeps one silence flag and one running count per thread; a scope notes both when it begins, puts
 * back only the flag, and reports how far the count has grown since.
 */
#include "objects/messages/silentthread.h"

namespace {

struct ThreadSilence {
    bool on = false;
    int32_t heldBack = 0;
};

thread_local ThreadSilence silence;

} // namespace

SilentThread::SilentThread() : start_(silence.heldBack), wasActive_(silence.on)
{
    silence.on = true;
}

SilentThread::~SilentThread()
{
    silence.on = wasActive_;
}

bool SilentThread::active()
{
    return silence.on;
}

void SilentThread::noteHeldBack()
{
    ++silence.heldBack;
}

int32_t SilentThread::heldBack() const
{
    return silence.heldBack - start_;
}
