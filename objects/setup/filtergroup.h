// FilterGroup: one set of file-name patterns ("*.txt", "*/old/*") that file
// selection tests names against. Patterns are kept in lower case inside one
// memory block; a name matches when any pattern matches it with the
// case-insensitive wildcard matcher ('?' one character, '*' any run).
#ifndef OBJECTS_FILTERGROUP_H
#define OBJECTS_FILTERGROUP_H

#include "objects/containers/memblock.h"

#include <cstdint>

class StringSet;

class FilterGroup : public MemBlock {
public:
    static constexpr int32_t kDefaultPatterns = 100;
    static constexpr int32_t kDefaultTextSize = 500;
    static constexpr int32_t kListRoom = 81;   // room addList wants for a piece

    // Room for `patterns` - 1 patterns of `textSize` bytes of text in all.
    FilterGroup(int32_t patterns = kDefaultPatterns, int32_t textSize = kDefaultTextSize);

    // No patterns.
    void reset();
    // Adds the pattern in lower case. A blank pattern is ignored, and so is
    // one that finds no room (a slot or its text). 0 when added, else -1.
    int add(const char *pattern);
    void addSet(const StringSet &patterns);
    // Adds every piece of a text split at blanks, tabs, line ends, commas
    // and semicolons ("*.txt; readme"), and for a piece without '.' also the
    // piece with '.' appended, since names without an extension are tested
    // with a '.' at their end. Stops before a piece once fewer than
    // kListRoom bytes of pattern room are left. Returns the patterns added.
    int32_t addList(const char *text);
    // True when any pattern matches the whole name.
    bool matches(const char *name) const;

    int32_t count() const { return count_; }
    const char *pattern(int32_t index) const;   // "" out of range

private:
    char **table_;        // pattern slots inside the block
    int32_t count_;
    int32_t capacity_;
    int32_t textSize_;
};

#endif
