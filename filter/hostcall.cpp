/*
 * Keeps a count of open host calls per thread, so scopes may nest.
 */
#include "filter/hostcall.h"

namespace {

thread_local int hostCallDepth = 0;

}  // namespace

HostCallScope::HostCallScope()
{
    ++hostCallDepth;
}

HostCallScope::~HostCallScope()
{
    --hostCallDepth;
}

bool InsideHostCall()
{
    return hostCallDepth > 0;
}
