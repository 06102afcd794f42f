// INameToIdMap and NameToIdMap: keyword-to-id tables of the document format
// readers (HTML tags, RTF control words, WordStar commands), searched by
// binary search; INameToIdMap ignores case (Windows-1252), NameToIdMap
// does not. The names are not copied: the tables are static.
#ifndef OBJECTS_NAMETOIDMAP_H
#define OBJECTS_NAMETOIDMAP_H

#include "h/sortedarray.h"

#include <cstdint>

// A pair of a case-insensitive map. A static table ends with a blank name.
struct INameIdPair {
    const char *name;
    int32_t id;

    bool operator<(const INameIdPair &other) const;
    bool operator==(const INameIdPair &other) const;
};

// A pair of a case-sensitive (strcmp) map.
struct NameIdPair {
    const char *name;
    int32_t id;

    bool operator<(const NameIdPair &other) const;
    bool operator==(const NameIdPair &other) const;
};

class INameToIdMap : public SortedArray<INameIdPair> {
public:
    // Every pair up to the one with a blank name; equal names are all kept.
    explicit INameToIdMap(const INameIdPair *table);
    // The first `count` pairs.
    INameToIdMap(const INameIdPair *table, int32_t count);

    // The id of an equal name (case-insensitive), or -1.
    int32_t getId(const char *name) const;
    // The name of the first pair in sorted order with that id, or null.
    const char *getName(int32_t id) const;
};

class NameToIdMap : public SortedArray<NameIdPair> {
public:
    explicit NameToIdMap(const NameIdPair *table);
    NameToIdMap(const NameIdPair *table, int32_t count);

    int32_t getId(const char *name) const;
    const char *getName(int32_t id) const;
};

#endif
