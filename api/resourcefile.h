// ResourceFile: a desktop search program's "menu file": its menus (each a
// chain of groups of items), its lists of entries, three string tables and
// a run of numbered strings. Read and write keep the binary layout below;
// in memory the records are held as values, never as addresses taken from
// the file.
//
// File layout (little-endian):
//   0    2      magic 0x3333
//   2    2      block size n, at most 30,000
//   4    2      offset of the first menu in the block, 0 for none
//   6    2      offset of the first list in the block, 0 for none
//   8    40     20 signed 16-bit numbers of the numbered strings
//   48   2      number of numbered strings, at most 20
//   50   2      first number of the numbered strings
//   52   n      the record block
//   then        the three string tables: for each a 16-bit count and a
//               16-bit byte length, then the strings, each with its NUL
//               (capacities: 300 strings in 20,000 bytes, 20 in 2,000,
//               300 in 20,000). Table 1 holds the numbered strings.
// Every link and text inside the block is a 32-bit offset from the block's
// start, 0 for none; the block's first four bytes are zero, so no record
// lies at offset 0. Records (offsets into the record):
//   menu   12  0 name, 4 first group, 8 next menu
//   group  14  0 name, 4 16-bit value, 6 first item, 10 next group
//   item   20  0 next item, 4 text, 8 16-bit id, 10, 12, 14 16-bit values,
//              16 32-bit value
//   list   12  0 name, 4 first entry, 8 next list
//   entry  12  0 next entry, 4 and 6 16-bit values, 8 32-bit value
//   text       its bytes and a NUL, inside the block
//
// A file is refused as damaged when a record or text does not lie whole in
// the block, a record is reached twice (a loop or a shared tail), a count
// or length passes its table, or more than 500 items carry an id; the debug
// log then holds "Invalid menu file " and the name. A file that cannot be
// opened or read logs "Error reading menu file: " with the name and
// "Error = " with the system's reason. Writing replaces the old file by
// one rename (io/replacementfile.h), so a failed write keeps it.
#ifndef API_RESOURCEFILE_H
#define API_RESOURCEFILE_H

#include <cstdint>
#include <string>
#include <vector>

class ResourceFile {
public:
    static constexpr uint16_t kMagic = 0x3333;
    static constexpr int32_t kHeaderSize = 52;
    static constexpr int32_t kBlockSize = 30000;
    static constexpr int32_t kNumberedSlots = 20;
    static constexpr int32_t kTables = 3;
    static constexpr int32_t kNumberedTable = 1;
    static constexpr int32_t kMaxIds = 500;

    struct Item {
        std::string text;
        int16_t id = 0;
        int16_t value1 = 0;   // what the id map gives for the id
        int16_t value2 = 0;
        int16_t value3 = 0;
        int32_t value4 = 0;
        bool operator==(const Item &o) const
        {
            return text == o.text && id == o.id && value1 == o.value1 && value2 == o.value2 &&
                   value3 == o.value3 && value4 == o.value4;
        }
    };
    struct Group {
        std::string name;
        int16_t value = 0;
        std::vector<Item> items;
        bool operator==(const Group &o) const { return name == o.name && value == o.value && items == o.items; }
    };
    struct Menu {
        std::string name;
        std::vector<Group> groups;
        bool operator==(const Menu &o) const { return name == o.name && groups == o.groups; }
    };
    struct Entry {
        int16_t value1 = 0;
        int16_t value2 = 0;
        int32_t value3 = 0;
        bool operator==(const Entry &o) const
        {
            return value1 == o.value1 && value2 == o.value2 && value3 == o.value3;
        }
    };
    struct List {
        std::string name;
        std::vector<Entry> entries;
        bool operator==(const List &o) const { return name == o.name && entries == o.entries; }
    };

    ResourceFile();

    // Replaces the contents with the file's: 0, or -1 (logged as above)
    // with the contents emptied.
    int read(const char *fileName);
    // 0, or -1 when the contents do not fit the format (a block above
    // 30,000 bytes, a table past its capacity) or the file could not be
    // written; the old file is then kept.
    int write(const char *fileName) const;
    void clear();

    // ---- building and finding (names compared exactly) ---------------------
    Menu &addMenu(const std::string &name);
    Menu *findMenu(const std::string &name);
    Group &addGroup(Menu &menu, const std::string &name, int16_t value);
    Group *findGroup(Menu &menu, const std::string &name);
    Item &addItem(Group &group, const std::string &text, int16_t id);
    // The item of that id in any menu, or null.
    const Item *findItem(int16_t id) const;
    List &addList(const std::string &name);
    List *findList(const std::string &name);
    Entry &addEntry(List &list, int16_t value1, int16_t value2, int32_t value3);

    // ---- strings ----------------------------------------------------------
    // Appends to table 0 or 2 (1 takes numbered strings): its index, or -1
    // when the table is full.
    int32_t addTableString(int32_t table, const std::string &text);
    const std::string &tableString(int32_t table, int32_t index) const;   // "" out of range
    int32_t tableCount(int32_t table) const;
    // Numbers run from the first number on; 20 at most. The number given,
    // or -1 when the run is full or the text does not fit.
    int32_t addString(const std::string &text);
    // "" for a number outside the run.
    const std::string &getString(int32_t number) const;
    void setFirstNumber(int16_t number) { firstNumber_ = number; }
    int16_t firstNumber() const { return firstNumber_; }

    // The id map: the first 16-bit value of the first item with that id
    // (not 0), or -1.
    int32_t mapId(int16_t id) const;

    std::vector<Menu> menus;
    std::vector<List> lists;

private:
    int parse(const std::vector<uint8_t> &bytes);

    std::vector<std::string> tables_[kTables];
    int16_t numbers_[kNumberedSlots];
    int16_t firstNumber_ = 1;
};

#endif
