/*
 * Resolves words to connector codes, and codes back to names, by scanning one small array from the
 * front, so the entry added first wins. Looking up a word or calling nameOf() first passes through
 * ensureLoaded(), which lets one thread run fill() under the lock; find() and entryFor() read
 * whatever is already there. fill() adds the fixed entries, then the user's pairs or the defaults.
 */
#include "search/connectortable.h"

#include "objects/strings/casetable.h"
#include "objects/strings/cstrings.h"
#include "objects/strings/dstring.h"
#include "objects/strings/xstring.h"
#include "platform/codepage.h"

#include <cstring>

namespace {

// The first n characters of word and name are the same but for case; a
// word shorter than n never is.
bool prefixNoCase(const char *word, const char *name, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) {
        // The end of word is tested first, so nothing past its terminator is read. name needs no
        // such test: match() passes its stored length as n.
        if (word[i] == '\0' || CaseTable::lower(word[i]) != CaseTable::lower(name[i]))
            return false;
    }
    return true;
}

bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// The meaning words of a user's connector list and their codes.
struct Meaning {
    const char *word;
    int32_t code;
};
constexpr Meaning kMeanings[] = {
    {"AND", connAnd}, {"OR", connOr}, {"NOT", connNot}, {"W/", connWithin}, {"TO", connTo}, {"CONTAINS", connContains},
};

}  // namespace

ConnectorTable &ConnectorTable::global()
{
    static ConnectorTable table;
    return table;
}

void ConnectorTable::ensureLoaded()
{
    // The acquire pairs with the release store below: a thread that reads true here also sees the
    // entries and count_ that fill() wrote.
    if (loaded_.load(std::memory_order_acquire))
        return;
    const std::lock_guard<std::mutex> hold(fillLock_);
    // Another thread may have filled the table while this one waited for the lock; without the
    // second test the entries would be appended twice.
    if (loaded_.load(std::memory_order_relaxed))
        return;
    fill();
    loaded_.store(true, std::memory_order_release);
}

void ConnectorTable::fill()
{
    add("XFILTER", connXFilter);
    add("NLQ", connNlq);
    add("WORD", connWord);
    add("PHRASE", connPhrase);
    // The source runs with fillLock_ held and loaded_ still false, so it must not look words up in
    // this table: the mutex is not recursive.
    const char *list = source_ != nullptr ? source_() : nullptr;
    if (!isBlank(list)) {
        // The user's words replace the defaults entirely.
        addUserList(list);
        return;
    }
    add("CONTAINS", connContains);
    add("AND", connAnd);
    add("OR", connOr);
    add("NOT", connNot);
    add("W/", connWithin);
    // WI shares its code with W/, which stands first, so the default table names connWithin 'W/'.
    add("WI", connWithin);
    add("TO", connTo);
    add("NOTWITHIN", connNotWithin);
}

void ConnectorTable::addUserList(const char *list)
{
    XString words(list);
    char *state = nullptr;
    const char *separators = "{} =,";
    // Pairs are formed by order alone: '{UND AND} {ODER OR}' gives UND, AND, ODER, OR. The braces
    // are not balanced, so one missing word shifts the pairs after it. A last word without a
    // meaning is dropped, as is a pair whose meaning is unknown.
    for (char *name = strTokenize(words.ptrAt(0), separators, &state); name != nullptr;
         name = strTokenize(nullptr, separators, &state)) {
        const char *meaning = strTokenize(nullptr, separators, &state);
        if (meaning == nullptr)
            break;
        for (const Meaning &m : kMeanings) {
            if (lstrcmpiA(meaning, m.word) == 0) {
                add(name, m.code);
                break;
            }
        }
    }
}

void ConnectorTable::add(const char *name, int32_t code)
{
    if (count_ >= kMaxEntries || name == nullptr || name[0] == '\0')
        return;
    ConnectorEntry &e = entries_[count_];
    strCopy(e.name, name, ConnectorEntry::kNameSize);
    e.code = code;
    // Measured on the stored copy, so a name that was cut still compares within e.name.
    e.length = static_cast<int32_t>(std::strlen(e.name));
    ++count_;
}

const ConnectorEntry *ConnectorTable::match(const char *word)
{
    ensureLoaded();
    if (word == nullptr)
        return nullptr;
    for (int32_t i = 0; i < count_; ++i) {
        const ConnectorEntry &e = entries_[i];
        if (!prefixNoCase(word, e.name, e.length))
            continue;
        // In bounds, because e.length characters of word were just found to be non-NUL. 'W/5' fits
        // W/ through its '5'; 'W/' and 'W/x' do not.
        const char next = word[e.length];
        if (takesDistance(e.code) ? isAsciiDigit(next) : next == '\0')
            return &e;
    }
    return nullptr;
}

int32_t ConnectorTable::lookup(const char *word)
{
    const ConnectorEntry *e = match(word);
    return e != nullptr ? e->code : connWord;
}

const ConnectorEntry *ConnectorTable::find(int32_t code) const
{
    for (int32_t i = 0; i < count_; ++i)
        if (entries_[i].code == code)
            return &entries_[i];
    return nullptr;
}

const char *ConnectorTable::nameOf(int32_t code)
{
    ensureLoaded();
    const ConnectorEntry *e = find(code);
    return e != nullptr ? e->name : "???";
}

const char *ConnectorTable::entryFor(int32_t code) const
{
    const ConnectorEntry *e = find(code);
    return e != nullptr ? e->name : "Unknown";
}

bool ConnectorTable::allConnectors(const char *text)
{
    if (text == nullptr)
        return true;
    XString word(static_cast<int32_t>(std::strlen(text)) + 1);
    const char *p = text;
    while (*p != '\0') {
        while (*p == ' ')
            ++p;
        const char *end = p;
        while (*end != '\0' && *end != ' ')
            ++end;
        // Reached only when blanks end the text.
        if (end == p)
            break;
        word.clear();
        word.append(p, static_cast<int32_t>(end - p));
        if (lookup(word.c_str()) == connWord)
            return false;
        p = end;
    }
    return true;
}

void ConnectorTable::setListSource(ListSource source)
{
    const std::lock_guard<std::mutex> hold(fillLock_);
    source_ = source;
}

void ConnectorTable::reset()
{
    const std::lock_guard<std::mutex> hold(fillLock_);
    count_ = 0;
    loaded_.store(false, std::memory_order_release);
}
