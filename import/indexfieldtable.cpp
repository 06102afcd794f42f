/*
 * Keeps the named fields of an index, finds them by name or by id, and collects text for those
 * marked as stored. entries_ is searched by lower-cased name, while idIndex_ maps an id to a place
 * in entries_ and must be rebuilt whenever entries are added. The name texts live in store_ and
 * the entries only point to them. The table is saved and loaded as a count line followed by one
 * line per field.
 */
#include "import/indexfieldtable.h"

#include "import/textline.h"
#include "io/inputbuffer.h"
#include "io/iobuffer.h"
#include "objects/strings/cstrings.h"

#include <cstdlib>
#include <cstring>

// The name pointers are copied, not their text, so both entries rely on the same string in the
// table's store.
IndexFieldTableEntry &IndexFieldTableEntry::operator=(const IndexFieldTableEntry &other)
{
    if (this != &other) {
        lowerName = other.lowerName;
        name = other.name;
        id = other.id;
        value = other.value;
        stored = other.stored;
    }
    return *this;
}

// Order and equality look at the lower-cased name alone, which lets findField search with a probe
// that has no id or value.
bool IndexFieldTableEntry::operator<(const IndexFieldTableEntry &other) const
{
    return strCompareNull(lowerName, other.lowerName) < 0;
}

bool IndexFieldTableEntry::operator==(const IndexFieldTableEntry &other) const
{
    return strCompareNull(lowerName, other.lowerName) == 0;
}

IndexFieldTable::IndexFieldTable()
    : entries_(128, 5), idIndex_(20, 5), store_(1024), scratch_(), storedNames_(512)
{
}

IndexFieldTable::~IndexFieldTable() = default;

// The entries point into store_, so they go before its text is freed. storedNames_ stays, and
// fields added later are still checked against it.
void IndexFieldTable::clear()
{
    entries_.clear();
    idIndex_.clear();
    store_.freeAll();
}

namespace {
// Ids come from addField (count + 1) or from a read bounded by its count;
// this only keeps a broken entry from making the index huge.
constexpr int32_t kMaxId = 1 << 20;
} // namespace

// Ids follow the order of adding and places follow the names, so an insertion can shift every
// place. If place 0 holds id 2 and place 1 holds id 1, the index becomes -1, 1, 0. Slot 0 and gaps
// hold -1, and the first entry with an id keeps it.
void IndexFieldTable::rebuildIdIndex()
{
    idIndex_.clear();
    for (int32_t i = 0; i < entries_.count(); ++i) {
        const int32_t id = entries_.elements()[i].id;
        if (id < 1 || id > kMaxId)
            continue;
        while (idIndex_.count() <= id)
            idIndex_.add(-1);
        if (idIndex_.at(id) < 0)
            idIndex_.at(id) = i;
    }
}

int32_t IndexFieldTable::addField(const char *name)
{
    if (name == nullptr)
        name = "";
    XString lower(name);
    lower.toLower();
    IndexFieldTableEntry entry;
    entry.name = store_.strdup(name);
    entry.lowerName = store_.strdup(lower.c_str());
    if (entry.name == nullptr || entry.lowerName == nullptr)
        return -1;
    entry.id = entries_.count() + 1;
    entry.stored = isStoredName(name) ? 1 : 0;
    if (entries_.add(entry) < 0)
        return -1;
    rebuildIdIndex();
    return entry.id;
}

// Returns the field's id, not its place in entries_, or -1 when the name is unknown. The probe
// borrows the text of the local string, which outlives the search.
int32_t IndexFieldTable::findField(const char *name) const
{
    XString lower(name);
    lower.toLower();
    IndexFieldTableEntry probe;
    probe.lowerName = lower.c_str();
    const int32_t i = entries_.find(probe);
    return i < 0 ? -1 : entries_.elements()[i].id;
}

// The pointer leads into entries_, so it must not be kept across a call that adds fields or clears
// the table.
const IndexFieldTableEntry *IndexFieldTable::entryForId(int32_t id) const
{
    if (id < 1 || id >= idIndex_.count())
        return nullptr;
    const int32_t i = idIndex_.at(id);
    return i < 0 ? nullptr : &entries_.elements()[i];
}

IndexFieldTableEntry *IndexFieldTable::mutableEntryForId(int32_t id)
{
    return const_cast<IndexFieldTableEntry *>(entryForId(id));
}

const char *IndexFieldTable::getFieldName(int32_t id) const
{
    const IndexFieldTableEntry *entry = entryForId(id);
    return entry != nullptr && entry->name != nullptr ? entry->name : kUnknownField;
}

// Marks are only added: an entry already stored stays so even if the new names leave it out. read
// does not consult the names, so call this after it to mark the loaded fields.
void IndexFieldTable::setStoredNames(const StringSet &names)
{
    storedNames_.copyFrom(names);
    for (int32_t i = 0; i < entries_.count(); ++i) {
        IndexFieldTableEntry &entry = entries_.elements()[i];
        if (isStoredName(entry.name))
            entry.stored = 1;
    }
}

bool IndexFieldTable::isStoredName(const char *name) const
{
    if (name == nullptr)
        return false;
    for (int32_t i = 0; i < storedNames_.count(); ++i) {
        const char *pattern = storedNames_.getString(i);
        // The second test accepts a name that equals the pattern except for letter case.
        if (wildcardMatch(name, pattern) || XString(pattern).compareNoCase(name) == 0)
            return true;
    }
    return false;
}

void IndexFieldTable::clearValues()
{
    for (int32_t i = 0; i < entries_.count(); ++i)
        entries_.elements()[i].value.clear();
}

void IndexFieldTable::appendValue(int32_t id, const char *text)
{
    IndexFieldTableEntry *entry = mutableEntryForId(id);
    // Text for an unknown id or a field not marked as stored is dropped silently. The blank added
    // after each piece keeps neighbouring words apart.
    if (entry == nullptr || !entry->stored)
        return;
    entry->value << text << ' ';
}

void IndexFieldTable::appendValue(int32_t id, const TextLine &line, int32_t from, int32_t to)
{
    if (mutableEntryForId(id) == nullptr)
        return;
    XString text(TextLine::kTextSize + 1);
    line.getText(text, from, to);
    appendValue(id, text.c_str());
}

// Appends name and value in turn, so out must be read in pairs; fields with a blank value are left
// out. Spaces are tidied on a copy, and the collected value stays as it was.
void IndexFieldTable::getStoredValues(StringSet &out) const
{
    for (int32_t i = 0; i < entries_.count(); ++i) {
        const IndexFieldTableEntry &entry = entries_.elements()[i];
        if (!entry.stored || entry.value.isBlank())
            continue;
        XString value(entry.value);
        value.packSpaces();
        value.trim();
        out.append(entry.name);
        out.append(value.c_str());
    }
}

int IndexFieldTable::read(InputBuffer &in)
{
    clear();
    XString line(1024);
    if (in.readLine(line) < 0)
        return -1;
    const long declared = std::strtol(line.c_str(), nullptr, 10);
    // A negative or unreadable count gives 0 or less and loads no fields. Lines skipped below
    // still use up the count.
    const int32_t limit = declared < 0 ? 0 : (declared > INT32_MAX ? INT32_MAX : static_cast<int32_t>(declared));
    for (int32_t n = 0; n < limit && in.readLine(line) >= 0; ++n) {
        // Names may contain blanks, so the id is what follows the last one: "Date Sent 7" gives
        // the name "Date Sent" and id 7. A line without a blank, or with nothing before it, is
        // skipped.
        const int32_t blank = line.findLast(' ');
        if (blank <= 0)
            continue;
        char *end = nullptr;
        const long id = std::strtol(line.c_str() + blank + 1, &end, 10);
        // The count bounds the ids, so a damaged file cannot make the id
        // index huge; an id already taken would hide the first entry.
        if (id < 1 || id > limit || id > kMaxId || entryForId(static_cast<int32_t>(id)) != nullptr)
            continue;
        // The id has to be parsed before this cut, which removes it from the line.
        line.setLength(blank);
        XString lower(line);
        lower.toLower();
        IndexFieldTableEntry entry;
        entry.name = store_.strdup(line.c_str());
        entry.lowerName = store_.strdup(lower.c_str());
        if (entry.name == nullptr || entry.lowerName == nullptr)
            break;
        entry.id = static_cast<int32_t>(id);
        // A file written from a table is in name order and goes in as it
        // stands; one put out of order is sorted, so look-ups find it.
        if (entries_.add(entry) < 0)
            break;
        // The 0 is not a real place; it only makes entryForId return non-null, so that a later
        // line with the same id is refused.
        while (idIndex_.count() <= entry.id)
            idIndex_.add(-1);
        idIndex_.at(entry.id) = 0;   // taken; the index is rebuilt below
    }
    rebuildIdIndex();
    return 0;
}

// A failed line does not stop the loop: the remaining fields are still tried, and -1 is returned
// at the end.
int IndexFieldTable::write(IOBuffer &out) const
{
    XString line(1024);
    line << entries_.count() << '\n';
    int result = out.writeString(line.c_str());
    for (int32_t i = 0; i < entries_.count(); ++i) {
        const IndexFieldTableEntry &entry = entries_.elements()[i];
        line.clear();
        line << entry.name << ' ' << entry.id << '\n';
        if (out.writeString(line.c_str()) != 0)
            result = -1;
    }
    return result != 0 || out.writeFailed() ? -1 : 0;
}
