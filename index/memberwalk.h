// The one seam through which the indexer walks the members of a container:
// a function with the container iterator's arguments (the open container,
// its path, the callback with its context, the recurse flag and the job's
// abort record). The default is ContainerIterator::forEach; tests put a
// walker of their own in its place.
#ifndef INDEX_MEMBERWALK_H
#define INDEX_MEMBERWALK_H

#include "import/containeriterator.h"

class ImportFile;
struct AbortCheck;

using MemberWalk = void (*)(ImportFile &container, const char *path, ContainerIterator::Callback callback,
                            void *context, bool recurse, AbortCheck &abort);

// Walks the members through the installed walk.
void walkMembers(ImportFile &container, const char *path, ContainerIterator::Callback callback, void *context,
                 bool recurse, AbortCheck &abort);
// Installs a walk (null: the container iterator again); gives the one it
// replaced. Not synchronised: set between jobs.
MemberWalk setMemberWalk(MemberWalk walk);

#endif
