/*
 * Translates names to ids and back with two sorted maps that differ in how they compare:
 * INameIdPair ignores case, NameIdPair does not. The constructors fill a map through addPairs, and
 * the lookups of both maps share idOf and nameOf. Ids play no part in the order, so finding a name
 * by its id goes through the entries one by one.
 */
#include "objects/containers/nametoidmap.h"

#include "objects/strings/dstring.h"
#include "platform/codepage.h"

#include <cstring>

namespace {

const char *orEmpty(const char *text) { return text != nullptr ? text : ""; }

// Shared by both maps: the table's pairs up to a blank name, or `count`.
template <class Map, class Pair>
void addPairs(Map &map, const Pair *table, int32_t count)
{
    if (table == nullptr)
        return;
    // A negative count means that a blank name ends the table; otherwise `count` pairs are added,
    // blank names included.
    for (int32_t i = 0; count < 0 ? !isBlank(table[i].name) : i < count; ++i)
        map.add(table[i]);
}

template <class Map, class Pair>
int32_t idOf(const Map &map, const char *name)
{
    // The 0 is a filler that the comparisons ignore. A stored id of -1 would look the same as a
    // missing name.
    const int32_t i = map.find(Pair{name, 0});
    return i >= 0 ? map.at(i).id : -1;
}

// When several names share an id, the first in the map's order is returned.
template <class Map>
const char *nameOf(const Map &map, int32_t id)
{
    for (int32_t i = 0; i < map.count(); ++i)
        if (map.at(i).id == id)
            return map.at(i).name;
    return nullptr;
}

}  // namespace

// Uses the same comparison as operator==, with null read as an empty name, so order and equality
// agree.
bool INameIdPair::operator<(const INameIdPair &other) const
{
    return lstrcmpiA(orEmpty(name), orEmpty(other.name)) < 0;
}

bool INameIdPair::operator==(const INameIdPair &other) const
{
    return lstrcmpiA(orEmpty(name), orEmpty(other.name)) == 0;
}

bool NameIdPair::operator<(const NameIdPair &other) const
{
    return std::strcmp(orEmpty(name), orEmpty(other.name)) < 0;
}

bool NameIdPair::operator==(const NameIdPair &other) const
{
    return std::strcmp(orEmpty(name), orEmpty(other.name)) == 0;
}

INameToIdMap::INameToIdMap(const INameIdPair *table) : SortedArray<INameIdPair>(20, 5)
{
    addPairs(*this, table, -1);
}

INameToIdMap::INameToIdMap(const INameIdPair *table, int32_t count) : SortedArray<INameIdPair>(20, 5)
{
    // A negative count would make addPairs read on to a blank name, so it becomes 0 and adds
    // nothing.
    addPairs(*this, table, count < 0 ? 0 : count);
}

int32_t INameToIdMap::getId(const char *name) const
{
    return idOf<INameToIdMap, INameIdPair>(*this, name);
}

const char *INameToIdMap::getName(int32_t id) const
{
    return nameOf(*this, id);
}

NameToIdMap::NameToIdMap(const NameIdPair *table) : SortedArray<NameIdPair>(20, 5)
{
    addPairs(*this, table, -1);
}

NameToIdMap::NameToIdMap(const NameIdPair *table, int32_t count) : SortedArray<NameIdPair>(20, 5)
{
    addPairs(*this, table, count < 0 ? 0 : count);
}

int32_t NameToIdMap::getId(const char *name) const
{
    return idOf<NameToIdMap, NameIdPair>(*this, name);
}

const char *NameToIdMap::getName(int32_t id) const
{
    return nameOf(*this, id);
}
