// HitCursor: a document's hit list (the word numbers to highlight) with a
// cursor that walks it in ascending order. The hits are kept in index
// order (strictly decreasing as stored), so reading runs from the end.
#ifndef IMPORT_HITCURSOR_H
#define IMPORT_HITCURSOR_H

#include "trie/citetable.h"

#include <cstdint>

class HitCursor {
public:
    HitCursor() = default;
    HitCursor(const HitCursor &) = delete;
    HitCursor &operator=(const HitCursor &) = delete;

    CiteTable &table() { return table_; }
    // Back to the lowest hit.
    void restart() { current_ = table_.isEmpty() ? 0 : table_.getFirst(); }
    // The hit under the cursor, 0 when the list is empty or used up.
    int32_t current() const { return current_; }
    void advance() { current_ = current_ == 0 ? 0 : table_.getNext(); }

private:
    CiteTable table_;
    int32_t current_ = 0;
};

#endif
