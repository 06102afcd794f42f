/*
 * Sends the indexer's member walks through one replaceable function pointer, which starts out at a
 * walk by ContainerIterator.
 */
#include "index/memberwalk.h"

namespace {

void iterate(ImportFile &container, const char *path, ContainerIterator::Callback callback, void *context,
             bool recurse, AbortCheck &abort)
{
    ContainerIterator members(container, path);
    members.forEach(callback, context, recurse, abort);
}

MemberWalk installed = &iterate;

} // namespace

void walkMembers(ImportFile &container, const char *path, ContainerIterator::Callback callback, void *context,
                 bool recurse, AbortCheck &abort)
{
    installed(container, path, callback, context, recurse, abort);
}

MemberWalk setMemberWalk(MemberWalk walk)
{
    const MemberWalk old = installed;
    // Null selects the default, so installed always points to a function and walkMembers can call
    // it untested.
    installed = walk != nullptr ? walk : &iterate;
    return old;
}
