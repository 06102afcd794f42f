/*
 * Keeps the undo check in an atomic pointer that is never null, so callers may call it untested.
 */
#include "index/undocheck.h"

#include <atomic>

namespace {

int acceptIndex(TextDB &, const char *, bool)
{
    return 0;
}

std::atomic<UndoCheckFn> installedCheck{&acceptIndex};

} // namespace

void setUndoCheck(UndoCheckFn check)
{
    installedCheck.store(check != nullptr ? check : &acceptIndex);
}

UndoCheckFn undoCheck()
{
    return installedCheck.load();
}
