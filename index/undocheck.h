// The seam through which the index lock checks an undo record left by an
// update that never finished. The repair subsystem installs its check; until
// it does, a leftover record counts as absent.
#ifndef INDEX_UNDOCHECK_H
#define INDEX_UNDOCHECK_H

class TextDB;

// Called by the lock, with the lock held, for an undo record longer than 0
// bytes. A writer repairs the index from it; a reader refuses an index that
// an exclusive update left broken. 0: the index may be used; -1: refused.
// A record that does not read counts as absent (0).
using UndoCheckFn = int (*)(TextDB &index, const char *undoPath, bool writer);

// Installs the check (null restores the default, which accepts the index).
void setUndoCheck(UndoCheckFn check);
UndoCheckFn undoCheck();

#endif
