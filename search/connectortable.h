// ConnectorTable: which words of a search request are connectors (AND, OR,
// W/5 ...) and what each one means. The request lexer asks it for every
// token; the search tree prints connectors by their table names. One
// process-wide table, built empty when the library loads and filled on its
// first lookup: four fixed entries, then either the default connectors or,
// when the user's connector list (the option "Connectors", such as
// '{UND AND} {ODER OR}') is not blank, only the user's words. It is never
// refilled, so a later change of the option has no effect until reset().
//
// Filling is thread-safe; afterwards the table is only read. add() and
// reset() must not run while another thread looks words up.
#ifndef SEARCH_CONNECTORTABLE_H
#define SEARCH_CONNECTORTABLE_H

#include <atomic>
#include <cstdint>
#include <mutex>

// Connector codes: the kind of a request token, and the node type of the
// search tree made from it. 4 is not used.
enum ConnectorCode : int32_t {
    connWord = 0,       // a plain word, also any word that is no connector
    connPhrase = 1,
    connContains = 2,   // field CONTAINS expression
    connAnd = 3,
    connWithin = 5,     // W/N: within N words
    connNotWithin = 6,  // left side not within N words of the right side
    connOr = 7,
    connNot = 8,
    connTo = 9,         // range between two terms
    connNlq = 10,       // natural-language request
    connXFilter = 11,   // file-attribute filter
};

// True for the codes whose entries are prefixes followed by a distance.
inline bool takesDistance(int32_t code) { return code == connWithin || code == connNotWithin; }

struct ConnectorEntry {
    static constexpr int32_t kNameSize = 32;
    char name[kNameSize];  // NUL-terminated, cut to kNameSize - 1 characters
    int32_t code;
    int32_t length;        // strlen(name)
};

class ConnectorTable {
public:
    static constexpr int32_t kSlots = 50;
    static constexpr int32_t kMaxEntries = kSlots - 1;  // adds beyond are ignored

    // Where the table takes the user's connector list from when it fills:
    // a text of words separated by any of "{} =,", read in pairs (the
    // user's word, then the meaning: AND, OR, NOT, W/, TO or CONTAINS in
    // any case). Null or blank means the default connectors.
    using ListSource = const char *(*)();

    ConnectorTable() = default;
    ConnectorTable(const ConnectorTable &) = delete;
    ConnectorTable &operator=(const ConnectorTable &) = delete;

    // The process-wide table.
    static ConnectorTable &global();

    // The code of a connector word, 0 when the word is none (also for a
    // null word and for the table word WORD). Entries of W/N and NOTWITHIN
    // are prefixes that must be followed by an ASCII digit ('W/5', 'WI5',
    // 'NOTWITHIN12'); all others fit the whole word; case is ignored. Fills
    // the table first when needed.
    int32_t lookup(const char *word);
    // The first entry that fits the word as lookup decides, or null. The
    // entry stays valid until reset(). Fills the table first when needed.
    const ConnectorEntry *match(const char *word);
    // The name of the first entry with that code, "???" when there is
    // none. Fills the table first when needed.
    const char *nameOf(int32_t code);
    // True when every blank-separated word of the text is a connector; an
    // empty (or null) text gives true.
    bool allConnectors(const char *text);
    // The name of the first entry with that code, "Unknown" when there is
    // none. Does not fill the table.
    const char *entryFor(int32_t code) const;
    // Appends an entry; ignored when kMaxEntries are held, or for a null or
    // empty name.
    void add(const char *name, int32_t code);

    // The list source used by the next fill; null (the start) gives the
    // default connectors. The function must stay callable while the table
    // can fill.
    void setListSource(ListSource source);
    // Empties the table and lets the next lookup fill it again (for tests);
    // the list source stays.
    void reset();

    bool loaded() const { return loaded_.load(std::memory_order_acquire); }
    int32_t count() const { return count_; }
    // Entry i, null outside 0..count-1.
    const ConnectorEntry *entry(int32_t i) const { return i >= 0 && i < count_ ? &entries_[i] : nullptr; }

private:
    void ensureLoaded();
    void fill();
    void addUserList(const char *list);
    const ConnectorEntry *find(int32_t code) const;

    ConnectorEntry entries_[kSlots] = {};
    int32_t count_ = 0;
    std::atomic<bool> loaded_{false};
    std::mutex fillLock_;
    ListSource source_ = nullptr;
};

#endif
