// CmdParser: splits a command word of the RTF and WordStar readers into its
// name and a signed number ("fs24" -> "fs", 24; "li-360" -> "li", -360) and
// looks the name up in the reader's table, which compares names with or
// without regard to case.
#ifndef IMPORT_CMDPARSER_H
#define IMPORT_CMDPARSER_H

#include <cstdint>

class INameToIdMap;
class NameToIdMap;

class CmdParser {
public:
    static constexpr int32_t kMaxWord = 79;

    // The map (case-sensitive or not) is not owned; it must outlive the
    // parser.
    explicit CmdParser(const NameToIdMap *map) : map_(map) {}
    // The same over a table whose names match regardless of case.
    explicit CmdParser(const INameToIdMap *map) : caseless_(map) {}

    // At most 79 characters of the word are used. The number starts at the
    // first digit, or at a '-' right before a digit; it is 0 without one. A
    // digit run beyond the 32-bit range gives the nearest 32-bit value.
    // Returns the map's id of the name, 0 when the name is not in the map.
    int32_t lookup(const char *word);
    int32_t number() const { return number_; }

private:
    const NameToIdMap *map_ = nullptr;
    const INameToIdMap *caseless_ = nullptr;
    int32_t number_ = 0;
};

#endif
