// SearchFilter: the file conditions of a search as the user gave them (name
// patterns, size and date limits), kept in the option set and in search
// jobs and turned into file constraints (index/constraintset.h), which is
// why it sits in the index layer below both. Its text form is a "Filter"
// ... "End Filter" block of one line per condition.
#ifndef INDEX_SEARCHFILTER_H
#define INDEX_SEARCHFILTER_H

#include <cstdint>
#include <iosfwd>

#pragma pack(push, 1)
struct SearchFilter {
    static constexpr int32_t kNameSize = 512;
    static constexpr int32_t kLimitSize = 32;
    static constexpr int32_t kLineSize = 512;   // longest line read

    char nameMatch[kNameSize];
    char nameNotMatch[kNameSize];
    char sizeGreaterThan[kLimitSize];
    char sizeLessThan[kLimitSize];
    char dateAfter[kLimitSize];
    char dateBefore[kLimitSize];
    int32_t dateDelta;
    int32_t dateUnits;

    SearchFilter() { clear(); }
    // Every byte zero.
    void clear();
    // "Filter", one line per text condition ("name = ", "name != ",
    // "size > ", "size < ", "date after ", "date before " and the value),
    // "End Filter"; CR LF after each. dateDelta and dateUnits are not
    // written.
    void dump(std::ostream &out) const;
    // Clears the filter, then reads lines until the stream ends or a line
    // begins with "End Filter". Each line is trimmed at both ends and its
    // first 512 characters count (the rest of a longer line is passed
    // over); a line that begins with one of the six keys sets that field to
    // the rest of the line, cut to the field. Other lines are ignored.
    void read(std::istream &in);
};
#pragma pack(pop)
static_assert(sizeof(SearchFilter) == 1160, "SearchFilter layout");

#endif
