/*
 * Keeps menus, lists and string tables in memory and converts them to and from one binary file.
 * The file holds a fixed header, a block of records chained by offsets into that block, and then
 * the string tables. read loads the bytes and hands them to parse, which checks each offset
 * through BlockReader while it fills the containers; write builds the same layout with BlockWriter
 * and stores it through a ReplacementFile. The add and find methods work on the containers in
 * between, and one table, kNumberedTable, also gives its strings numbers.
 */
#include "api/resourcefile.h"

#include "io/iofile.h"
#include "io/openmode.h"
#include "io/replacementfile.h"
#include "objects/messages/debuglog.h"
#include "platform/byteorder.h"
#include "platform/win32error.h"

#include <cstring>
#include <set>

namespace {

// Record sizes in bytes. A menu has its name at 0, its first group at 4 and the next menu at 8; a
// list is built alike, with entries for groups.
constexpr int32_t kMenuRecord = 12;
// Name at 0, value at 4, first item at 6, next group at 10.
constexpr int32_t kGroupRecord = 14;
// Next item at 0, text at 4, then the id and three 16-bit values from 8, and a 32-bit value at 16.
constexpr int32_t kItemRecord = 20;
constexpr int32_t kListRecord = 12;
// Next entry at 0, two 16-bit values at 4 and 6, a 32-bit value at 8.
constexpr int32_t kEntryRecord = 12;
// The block's first bytes, kept zero so that no record has offset 0.
constexpr int32_t kReserved = 4;
// The string count and the byte length, 16 bits each, stand before each table.
constexpr int32_t kTableHeader = 4;
const int32_t kTableStrings[ResourceFile::kTables] = {300, 20, 300};
// The byte limits include the NUL behind each string.
const int32_t kTableBytes[ResourceFile::kTables] = {20000, 2000, 20000};
constexpr int32_t kLargestFile =
    ResourceFile::kHeaderSize + ResourceFile::kBlockSize + 3 * kTableHeader + 20000 + 2000 + 20000;

// Handed out by reference for a missing string, so it has to outlive the call.
const std::string kEmpty;

// The record block as read: every record and text is checked to lie whole
// inside it, and every record may be reached once only.
class BlockReader {
public:
    BlockReader(const uint8_t *block, int32_t size) : block_(block), size_(size) {}

    // The record at offset, or null when it does not fit or was met before.
    const uint8_t *record(uint32_t offset, int32_t length)
    {
        // In a block of 100 bytes a record of 20 fits at 80 but not at 81. The sum is formed in 64
        // bits, so a huge offset cannot wrap round. Refusing an offset met before ends a chain
        // that leads back into itself, which the loops in parse would otherwise follow forever.
        if (offset < static_cast<uint32_t>(kReserved) || offset > static_cast<uint32_t>(size_) ||
            static_cast<int64_t>(offset) + length > size_ || !visited_.insert(offset).second)
            return nullptr;
        return block_ + offset;
    }
    // The record has to come from record(), whose length check covers the fields read here.
    uint32_t u32(const uint8_t *record, int32_t at) const { return getU32(record + at, block_ + size_); }
    int16_t i16(const uint8_t *record, int32_t at) const { return getI16(record + at, block_ + size_); }
    int32_t i32(const uint8_t *record, int32_t at) const { return getI32(record + at, block_ + size_); }
    // The text at offset (0: none); false when it does not end inside the block.
    bool text(uint32_t offset, std::string &out) const
    {
        out.clear();
        if (offset == 0)
            return true;
        if (offset >= static_cast<uint32_t>(size_))
            return false;
        const void *nul = std::memchr(block_ + offset, 0, static_cast<std::size_t>(size_) - offset);
        if (nul == nullptr)
            return false;
        out.assign(reinterpret_cast<const char *>(block_ + offset), static_cast<const uint8_t *>(nul) - (block_ + offset));
        return true;
    }

private:
    const uint8_t *block_;
    int32_t size_;
    std::set<uint32_t> visited_;
};

// The record block being written.
class BlockWriter {
public:
    BlockWriter() : bytes_(kReserved, 0) {}
    // Gives an offset and not a pointer, because the vector may move when it grows. The new bytes
    // are zero, so a link that is never set ends its chain.
    uint32_t record(int32_t length)
    {
        const uint32_t offset = static_cast<uint32_t>(bytes_.size());
        bytes_.resize(bytes_.size() + static_cast<std::size_t>(length), 0);
        return offset;
    }
    // An empty text takes no room: it becomes offset 0, which the reader turns back into an empty
    // string.
    uint32_t text(const std::string &s)
    {
        if (s.empty())
            return 0;
        const uint32_t offset = static_cast<uint32_t>(bytes_.size());
        bytes_.insert(bytes_.end(), s.begin(), s.end());
        bytes_.push_back(0);
        return offset;
    }
    void u32(uint32_t at, uint32_t value) { putU32(bytes_.data() + at, end(), value); }
    void i16(uint32_t at, int16_t value) { putI16(bytes_.data() + at, end(), value); }
    void i32(uint32_t at, int32_t value) { putI32(bytes_.data() + at, end(), value); }
    const std::vector<uint8_t> &bytes() const { return bytes_; }

private:
    const uint8_t *end() const { return bytes_.data() + bytes_.size(); }
    std::vector<uint8_t> bytes_;
};

void logInvalid(const char *fileName) { debugLog("Invalid menu file ", fileName); }

} // namespace

ResourceFile::ResourceFile() { clear(); }

void ResourceFile::clear()
{
    menus.clear();
    lists.clear();
    for (auto &table : tables_)
        table.clear();
    // The numbers are cleared because write stores all the slots, used or not.
    std::memset(numbers_, 0, sizeof numbers_);
    firstNumber_ = 1;
}

int ResourceFile::read(const char *fileName)
{
    clear();
    IOFile file;
    if (fileName == nullptr || file.open(fileName, kModeRead) != 0) {
        char reason[256];
        win32ErrorText(fileName != nullptr ? static_cast<uint32_t>(file.getFileError()) : 2u, reason, sizeof reason);
        debugLog("Error reading menu file: ", fileName != nullptr ? fileName : "");
        debugLog("Error = ", reason);
        return -1;
    }
    // One byte more than the largest sound file tells a longer one apart.
    std::vector<uint8_t> bytes(static_cast<std::size_t>(kLargestFile) + 1);
    const int32_t n = file.read(bytes.data(), static_cast<int32_t>(bytes.size()));
    file.close();
    // A failed read leaves no bytes, and parse then refuses the file by its size.
    bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    if (parse(bytes) != 0) {
        logInvalid(fileName);
        // parse fills the containers as it goes, so a failure halfway must not leave the first
        // part behind.
        clear();
        return -1;
    }
    return 0;
}

// Takes the file apart in its stored order: header, menus, lists, tables. It expects cleared
// containers, since it only appends, and answers -1 at the first field that does not fit.
int ResourceFile::parse(const std::vector<uint8_t> &bytes)
{
    const int64_t size = static_cast<int64_t>(bytes.size());
    if (size < kHeaderSize || size > kLargestFile)
        return -1;
    const uint8_t *p = bytes.data();
    const uint8_t *end = p + size;
    if (getU16(p, end) != kMagic)
        return -1;
    const int32_t blockSize = getU16(p + 2, end);
    // The block has to lie whole inside the file, because the reader below takes its size on trust
    // from here.
    if (blockSize > kBlockSize || kHeaderSize + blockSize > size)
        return -1;
    const uint32_t firstMenu = getU16(p + 4, end);
    const uint32_t firstList = getU16(p + 6, end);
    for (int32_t i = 0; i < kNumberedSlots; ++i)
        numbers_[i] = getI16(p + 8 + 2 * i, end);
    const int32_t numbered = getU16(p + 48, end);
    firstNumber_ = getI16(p + 50, end);
    if (numbered > kNumberedSlots)
        return -1;

    // One reader serves menus and lists alike, so a record reached through one chain cannot turn
    // up again in the other.
    BlockReader block(p + kHeaderSize, blockSize);
    int32_t ids = 0;
    for (uint32_t at = firstMenu; at != 0;) {
        const uint8_t *r = block.record(at, kMenuRecord);
        if (r == nullptr)
            return -1;
        Menu menu;
        if (!block.text(block.u32(r, 0), menu.name))
            return -1;
        for (uint32_t g = block.u32(r, 4); g != 0;) {
            const uint8_t *gr = block.record(g, kGroupRecord);
            if (gr == nullptr)
                return -1;
            Group group;
            if (!block.text(block.u32(gr, 0), group.name))
                return -1;
            group.value = block.i16(gr, 4);
            for (uint32_t i = block.u32(gr, 6); i != 0;) {
                const uint8_t *ir = block.record(i, kItemRecord);
                if (ir == nullptr)
                    return -1;
                Item item;
                if (!block.text(block.u32(ir, 4), item.text))
                    return -1;
                item.id = block.i16(ir, 8);
                item.value1 = block.i16(ir, 10);
                item.value2 = block.i16(ir, 12);
                item.value3 = block.i16(ir, 14);
                item.value4 = block.i32(ir, 16);
                // The limit holds for all menus together; items with id 0 are not counted.
                if (item.id != 0 && ++ids > kMaxIds)
                    return -1;
                group.items.push_back(item);
                // An item keeps its link at its start, while a group keeps it at 10 and a menu at
                // 8.
                i = block.u32(ir, 0);
            }
            menu.groups.push_back(group);
            g = block.u32(gr, 10);
        }
        menus.push_back(menu);
        at = block.u32(r, 8);
    }
    for (uint32_t at = firstList; at != 0;) {
        const uint8_t *r = block.record(at, kListRecord);
        if (r == nullptr)
            return -1;
        List list;
        if (!block.text(block.u32(r, 0), list.name))
            return -1;
        for (uint32_t e = block.u32(r, 4); e != 0;) {
            const uint8_t *er = block.record(e, kEntryRecord);
            if (er == nullptr)
                return -1;
            list.entries.push_back({block.i16(er, 4), block.i16(er, 6), block.i32(er, 8)});
            e = block.u32(er, 0);
        }
        lists.push_back(list);
        at = block.u32(r, 8);
    }

    const uint8_t *t = p + kHeaderSize + blockSize;
    for (int32_t table = 0; table < kTables; ++table) {
        // The bytes left are compared before t moves on, so t never passes the end of the data.
        if (end - t < kTableHeader)
            return -1;
        const int32_t count = getU16(t, end);
        const int32_t length = getU16(t + 2, end);
        t += kTableHeader;
        if (count > kTableStrings[table] || length > kTableBytes[table] || end - t < length)
            return -1;
        const uint8_t *s = t;
        const uint8_t *tableEnd = t + length;
        for (int32_t i = 0; i < count; ++i) {
            // Once the table is used up the search covers no bytes and finds nothing, so a count
            // that is too high is refused here.
            const void *nul = std::memchr(s, 0, static_cast<std::size_t>(tableEnd - s));
            if (nul == nullptr)
                return -1;
            const uint8_t *stop = static_cast<const uint8_t *>(nul);
            tables_[table].emplace_back(reinterpret_cast<const char *>(s), stop - s);
            s = stop + 1;
        }
        // The strings have to fill the stated length exactly. With 6 bytes holding "ab" and "cd",
        // each with its NUL, a count of 2 passes, and a count of 1 leaves 3 bytes over and fails.
        if (s != tableEnd)
            return -1;
        t = tableEnd;
    }
    // Bytes behind the last table are refused, and so are more numbers than there are strings.
    if (t != end || numbered > static_cast<int32_t>(tables_[kNumberedTable].size()))
        return -1;
    // Strings beyond the numbered ones are dropped, so that the next addString continues at the
    // right index.
    tables_[kNumberedTable].resize(static_cast<std::size_t>(numbered));
    return 0;
}

// Lays out each record followed by its texts and children, and fills in the links afterwards. All
// limits are checked before the output is opened, so contents that are too large never get as far
// as the file.
int ResourceFile::write(const char *fileName) const
{
    if (fileName == nullptr)
        return -1;
    BlockWriter block;
    uint32_t firstMenu = 0;
    // Zero can mean "no record yet" because the reserved bytes keep real records away from offset
    // 0.
    uint32_t link = 0;   // where the previous record keeps its next link
    for (const Menu &menu : menus) {
        const uint32_t at = block.record(kMenuRecord);
        if (link == 0)
            firstMenu = at;
        else
            block.u32(link, at);
        // The first menu lies at 4, so its next link is at 12. Its name "File" takes 16 to 20;
        // without groups the second menu then starts at 21, and 21 is written at 12.
        link = at + 8;
        // Adding the text may move the block, but u32 looks up the address only after its argument
        // has been evaluated.
        block.u32(at, block.text(menu.name));
        // Points at the field for the next group: first the menu's own at 4, then the link at 10
        // of the group before. One statement in the loop thus serves both cases.
        uint32_t groupLink = at + 4;
        for (const Group &group : menu.groups) {
            const uint32_t g = block.record(kGroupRecord);
            block.u32(groupLink, g);
            groupLink = g + 10;
            block.u32(g, block.text(group.name));
            block.i16(g + 4, group.value);
            uint32_t itemLink = g + 6;
            for (const Item &item : group.items) {
                const uint32_t i = block.record(kItemRecord);
                block.u32(itemLink, i);
                // The link is an item's first field, so the item's offset is also the place of its
                // link.
                itemLink = i;
                block.u32(i + 4, block.text(item.text));
                block.i16(i + 8, item.id);
                block.i16(i + 10, item.value1);
                block.i16(i + 12, item.value2);
                block.i16(i + 14, item.value3);
                block.i32(i + 16, item.value4);
            }
        }
    }
    uint32_t firstList = 0;
    link = 0;
    for (const List &list : lists) {
        const uint32_t at = block.record(kListRecord);
        if (link == 0)
            firstList = at;
        else
            block.u32(link, at);
        link = at + 8;
        block.u32(at, block.text(list.name));
        uint32_t entryLink = at + 4;
        for (const Entry &entry : list.entries) {
            const uint32_t e = block.record(kEntryRecord);
            block.u32(entryLink, e);
            entryLink = e;
            block.i16(e + 4, entry.value1);
            block.i16(e + 6, entry.value2);
            block.i32(e + 8, entry.value3);
        }
    }
    const std::vector<uint8_t> &records = block.bytes();
    // Checked before the size and the offsets are cut down to the 16-bit fields of the header.
    if (static_cast<int64_t>(records.size()) > kBlockSize)
        return -1;

    std::vector<uint8_t> bytes(kHeaderSize, 0);
    uint8_t *h = bytes.data();
    const uint8_t *hEnd = h + kHeaderSize;
    const int32_t numbered = static_cast<int32_t>(tables_[kNumberedTable].size());
    putU16(h, hEnd, kMagic);
    putU16(h + 2, hEnd, static_cast<uint16_t>(records.size()));
    putU16(h + 4, hEnd, static_cast<uint16_t>(firstMenu));
    putU16(h + 6, hEnd, static_cast<uint16_t>(firstList));
    for (int32_t i = 0; i < kNumberedSlots; ++i)
        putI16(h + 8 + 2 * i, hEnd, numbers_[i]);
    putU16(h + 48, hEnd, static_cast<uint16_t>(numbered));
    putI16(h + 50, hEnd, firstNumber_);
    bytes.insert(bytes.end(), records.begin(), records.end());
    for (int32_t table = 0; table < kTables; ++table) {
        std::vector<uint8_t> strings;
        for (const std::string &s : tables_[table]) {
            strings.insert(strings.end(), s.begin(), s.end());
            strings.push_back(0);
        }
        const int32_t count = static_cast<int32_t>(tables_[table].size());
        // The same limits as in parse, so that a table written here is not refused there for its
        // size.
        if (count > kTableStrings[table] || static_cast<int64_t>(strings.size()) > kTableBytes[table])
            return -1;
        uint8_t head[kTableHeader];
        putU16(head, head + kTableHeader, static_cast<uint16_t>(count));
        putU16(head + 2, head + kTableHeader, static_cast<uint16_t>(strings.size()));
        bytes.insert(bytes.end(), head, head + kTableHeader);
        bytes.insert(bytes.end(), strings.begin(), strings.end());
    }

    ReplacementFile out;
    if (out.open(fileName) != 0)
        return -1;
    // A failed write returns before commit.
    if (out.file().write(bytes.data(), static_cast<int32_t>(bytes.size())) != 0)
        return -1;
    return out.commit();
}

// The reference points into the vector, so it holds only until another menu is added. Groups are
// best added before that, or the menu looked up again with findMenu.
ResourceFile::Menu &ResourceFile::addMenu(const std::string &name)
{
    menus.push_back({name, {}});
    return menus.back();
}

// The first exact match wins when a name occurs twice; null when there is none. The pointer ends
// with the next change to the number of menus.
ResourceFile::Menu *ResourceFile::findMenu(const std::string &name)
{
    for (Menu &m : menus)
        if (m.name == name)
            return &m;
    return nullptr;
}

// Adding another group to the same menu may move this one, and its reference with it.
ResourceFile::Group &ResourceFile::addGroup(Menu &menu, const std::string &name, int16_t value)
{
    menu.groups.push_back({name, value, {}});
    return menu.groups.back();
}

ResourceFile::Group *ResourceFile::findGroup(Menu &menu, const std::string &name)
{
    for (Group &g : menu.groups)
        if (g.name == name)
            return &g;
    return nullptr;
}

// Sets only the text and the id; the values are left to the caller, through the reference, which
// the next addItem to this group may end.
ResourceFile::Item &ResourceFile::addItem(Group &group, const std::string &text, int16_t id)
{
    Item item;
    item.text = text;
    item.id = id;
    group.items.push_back(item);
    return group.items.back();
}

// Goes through all menus in order, and the first item with the id wins. Zero matches items without
// an id, which is why mapId keeps it out.
const ResourceFile::Item *ResourceFile::findItem(int16_t id) const
{
    for (const Menu &m : menus)
        for (const Group &g : m.groups)
            for (const Item &i : g.items)
                if (i.id == id)
                    return &i;
    return nullptr;
}

ResourceFile::List &ResourceFile::addList(const std::string &name)
{
    lists.push_back({name, {}});
    return lists.back();
}

ResourceFile::List *ResourceFile::findList(const std::string &name)
{
    for (List &l : lists)
        if (l.name == name)
            return &l;
    return nullptr;
}

// The reference holds until the next entry is added to this list.
ResourceFile::Entry &ResourceFile::addEntry(List &list, int16_t value1, int16_t value2, int32_t value3)
{
    list.entries.push_back({value1, value2, value3});
    return list.entries.back();
}

// Returns the index of the new string, or -1. The numbered table is refused because its strings
// also need a slot in numbers_, which addString fills.
int32_t ResourceFile::addTableString(int32_t table, const std::string &text)
{
    if (table < 0 || table >= kTables || table == kNumberedTable)
        return -1;
    std::vector<std::string> &t = tables_[table];
    int64_t used = 0;
    // Each string costs its length and a NUL: "ab" and "c" use 3 + 2 = 5 bytes.
    for (const std::string &s : t)
        used += static_cast<int64_t>(s.size()) + 1;
    // A NUL inside the text would split it in two when the file is read again, and shift the
    // strings behind it.
    if (static_cast<int32_t>(t.size()) >= kTableStrings[table] ||
        used + static_cast<int64_t>(text.size()) + 1 > kTableBytes[table] || text.find('\0') != std::string::npos)
        return -1;
    t.push_back(text);
    return static_cast<int32_t>(t.size()) - 1;
}

// A table or index out of range gives an empty string, so the caller cannot tell it from a stored
// empty one.
const std::string &ResourceFile::tableString(int32_t table, int32_t index) const
{
    if (table < 0 || table >= kTables || index < 0 || index >= static_cast<int32_t>(tables_[table].size()))
        return kEmpty;
    return tables_[table][static_cast<std::size_t>(index)];
}

int32_t ResourceFile::tableCount(int32_t table) const
{
    return table >= 0 && table < kTables ? static_cast<int32_t>(tables_[table].size()) : 0;
}

// Returns the string's number and not its index: after clear the first string gets 1 and the third
// gets 3. The number has to fit the 16 bits of its slot; a full table or a NUL in the text also
// gives -1.
int32_t ResourceFile::addString(const std::string &text)
{
    std::vector<std::string> &t = tables_[kNumberedTable];
    int64_t used = 0;
    for (const std::string &s : t)
        used += static_cast<int64_t>(s.size()) + 1;
    const int32_t index = static_cast<int32_t>(t.size());
    const int32_t number = firstNumber_ + index;
    if (index >= kNumberedSlots || used + static_cast<int64_t>(text.size()) + 1 > kTableBytes[kNumberedTable] ||
        number > INT16_MAX || text.find('\0') != std::string::npos)
        return -1;
    t.push_back(text);
    numbers_[index] = static_cast<int16_t>(number);
    return number;
}

const std::string &ResourceFile::getString(int32_t number) const
{
    // With firstNumber_ at 1, number 5 is index 4. A number below the first gives a negative
    // index, which tableString answers with an empty string.
    const int32_t index = number - firstNumber_;
    return tableString(kNumberedTable, index);
}

// Gives value1 of the first item with the id, or -1 when the id is 0 or belongs to no item.
int32_t ResourceFile::mapId(int16_t id) const
{
    const Item *item = id != 0 ? findItem(id) : nullptr;
    return item != nullptr ? item->value1 : -1;
}
