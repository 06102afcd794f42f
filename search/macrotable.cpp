/*
 * Replaces macro references in a request by their stored expansions and keeps the macro table that
 * supplies them. Names pass through normaliseName when stored, loaded and looked up, so a plain
 * string comparison finds them. Expansion and verification share findNext for spotting references
 * and a reference graph for detecting circles. The graph is built anew from the entries by each
 * call that needs it, so adding or loading macros leaves nothing stale. The first count_ entries
 * are the ones in use.
 */
#include "search/macrotable.h"

#include "io/iofile.h"
#include "objects/messages/messagehandler.h"
#include "objects/messages/messagenumbers.h"
#include "objects/setup/optionsbuf.h"
#include "objects/setup/workfilename.h"
#include "objects/strings/cstrings.h"
#include "objects/text/alphabet.h"
#include "search/searchsettings.h"

#include <cstring>

namespace {

MacroTable *installedTable = nullptr;

bool isWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A letter of a name: a letter of the alphabet that is not one of the
// ASCII digits and marks the alphabet also counts among its letters.
bool isNameLetter(const Alphabet &alphabet, char c)
{
    const auto u = static_cast<unsigned char>(c);
    if (!alphabet.isLetter(c))
        return false;
    // Bytes from 0x80 up need no further test, as the alphabet has already called them letters;
    // below that just a-z and A-Z pass.
    return u >= 0x80 || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

// Copies bounded and turns line ends into blanks.
void copyLine(char *dest, const char *source, int32_t size)
{
    strCopy(dest, source, size);
    for (char *p = dest; *p != '\0'; ++p)
        if (*p == '\r' || *p == '\n')
            *p = ' ';
}

}  // namespace

MacroTable *macroTable() { return installedTable; }
void setMacroTable(MacroTable *table) { installedTable = table; }

MacroEntry::MacroEntry()
{
    std::memset(name, 0, sizeof name);
    std::memset(expansion, 0, sizeof expansion);
}

MacroEntry::MacroEntry(const char *n, const char *e) : MacroEntry()
{
    strCopy(name, n, kNameSize);
    strCopy(expansion, e, kExpansionSize);
}

MacroTable::MacroTable() : GlobalSetupObject(kFileMacros), count_(0) {}

const MacroEntry &MacroTable::entry(int32_t i) const
{
    // One shared empty entry, so that the returned reference stays valid for an index out of
    // range.
    static const MacroEntry empty;
    return i >= 0 && i < count_ ? entries_[i] : empty;
}

void MacroTable::clear()
{
    for (MacroEntry &e : entries_)
        e = MacroEntry();
    count_ = 0;
}

void MacroTable::normaliseName(const char *name, char *out, int32_t size)
{
    // Without room for the NUL nothing can be written. A null name gives an empty string, and
    // "Tax-2b" becomes "taxb".
    if (out == nullptr || size < 1)
        return;
    int32_t n = 0;
    const Alphabet &alphabet = Alphabet::global();
    for (const char *p = name; p != nullptr && *p != '\0' && n < size - 1; ++p) {
        if (!isNameLetter(alphabet, *p))
            continue;
        char c = alphabet.unaccented(*p);
        // A NUL from the alphabet would end the name early, so the letter itself is kept; the same
        // goes for the lower case below.
        if (c == '\0')
            c = *p;
        const char lower = alphabet.lower(c);
        out[n++] = lower != '\0' ? lower : c;
    }
    out[n] = '\0';
}

bool MacroTable::findNext(const char *text, int32_t from, char mc, MacroReference &out)
{
    if (text == nullptr || mc == '\0' || from < 0)
        return false;
    const int32_t length = static_cast<int32_t>(std::strlen(text));
    const Alphabet &alphabet = Alphabet::global();
    for (int32_t at = from; at < length; ++at) {
        if (text[at] != mc)
            continue;
        // A macro character inside a word starts no reference.
        if (at != from && !isWhite(text[at - 1]) && text[at - 1] != '(')
            continue;
        // The name runs up to the next space of the alphabet. In "a (@tax b" the reference starts
        // at 3 and ends at 7, and the name is "tax".
        int32_t end = at + 1;
        while (end < length && !alphabet.isSpace(text[end]))
            ++end;
        while (end > at + 1 && isWhite(text[end - 1]))
            --end;
        out.start = at;
        out.end = end;
        out.name.clear();
        out.name.append(text + at + 1, end - at - 1);
        return true;
    }
    return false;
}

int32_t MacroTable::find(const char *name) const
{
    // The cut to the look-up length comes before normalising, so digits and punctuation count
    // towards it.
    char wanted[kLookupLength + 1];
    strCopy(wanted, name == nullptr ? "" : name, sizeof wanted);
    char normal[kLookupLength + 1];
    normaliseName(wanted, normal, sizeof normal);
    // With duplicate names the entry added first is found, since add does not refuse a second one.
    for (int32_t i = 0; i < count_; ++i)
        if (std::strcmp(entries_[i].name, normal) == 0)
            return i;
    return -1;
}

int MacroTable::add(const MacroEntry &entry)
{
    if (count_ >= kMaxMacros)
        return -1;
    MacroEntry &e = entries_[count_];
    e = MacroEntry();
    normaliseName(entry.name, e.name, MacroEntry::kNameSize);
    copyLine(e.expansion, entry.expansion, MacroEntry::kExpansionSize);
    // Counted last, once the entry is complete.
    ++count_;
    return 0;
}

void MacroTable::buildReferences(References &refs, char mc) const
{
    refs.assign(static_cast<size_t>(count_), {});
    for (int32_t i = 0; i < count_; ++i) {
        MacroReference ref;
        int32_t at = 0;
        while (findNext(entries_[i].expansion, at, mc, ref)) {
            // A name that matches no macro makes no edge, just as expand leaves such a reference
            // standing as text.
            const int32_t target = find(ref.name.c_str());
            if (target >= 0)
                refs[static_cast<size_t>(i)].push_back(target);
            at = ref.start + 1;
        }
    }
}

bool MacroTable::reachesItself(int32_t from, const References &refs)
{
    // An explicit stack: a chain of 250 macros is no reason for deep
    // recursion.
    std::vector<char> visited(refs.size(), 0);
    // The walk starts from the macros that `from` references, with `from` itself unmarked, so
    // meeting it on the stack proves a circle. If 0 references 1 and 1 references 0, the stack
    // holds 1, then 0, and the answer is true.
    std::vector<int32_t> stack(refs[static_cast<size_t>(from)]);
    while (!stack.empty()) {
        const int32_t m = stack.back();
        stack.pop_back();
        if (m == from)
            return true;
        // Marking visited macros ends the walk even in a circle that leaves `from` out. With 0 to
        // 1, 1 to 2 and 2 to 1, macro 0 gets false; expand then stops when it comes to macro 1 in
        // the inserted text.
        if (visited[static_cast<size_t>(m)])
            continue;
        visited[static_cast<size_t>(m)] = 1;
        for (const int32_t next : refs[static_cast<size_t>(m)])
            if (!visited[static_cast<size_t>(next)] || next == from)
                stack.push_back(next);
    }
    return false;
}

int MacroTable::expand(XString &request) const
{
    // A NUL macro character turns expansion off.
    const char mc = macroChar();
    if (mc == '\0')
        return 0;
    References refs;
    std::vector<signed char> circular;  // per macro: -1 not known yet, 0 or 1
    MacroReference ref;
    int32_t at = 0;
    while (findNext(request.c_str(), at, mc, ref)) {
        const int32_t m = find(ref.name.c_str());
        // An unknown name stays in the request, and the scan moves past its macro character so
        // that it does not find the same one again.
        if (m < 0) {
            at = ref.start + 1;
            continue;
        }
        // The scan goes on at the inserted text, so a macro that leads
        // back to itself would grow the request for ever.
        if (circular.empty()) {
            buildReferences(refs, mc);
            circular.assign(static_cast<size_t>(count_), -1);
        }
        // The answer is kept per macro, because a request may name the same macro many times and
        // the table does not change during the call.
        signed char &known = circular[static_cast<size_t>(m)];
        if (known < 0)
            known = reachesItself(m, refs) ? 1 : 0;
        if (known == 1)
            return messageHandler.showMsgf(msgMacroCircular, entries_[m].name);
        request.remove(ref.start, ref.end - ref.start);
        const int32_t added = static_cast<int32_t>(std::strlen(entries_[m].expansion));
        // The sum, taken after the reference is removed, must stay below the capacity: with a
        // capacity of 100 and 90 characters left, an expansion of 9 fits and one of 10 is refused.
        // The 64-bit sum cannot overflow.
        if (static_cast<int64_t>(request.length()) + added >= request.capacity())
            return messageHandler.showMsg(msgSearchRequestTooLong);
        request.insert(entries_[m].expansion, ref.start);
        at = ref.start;
    }
    return 0;
}

int MacroTable::verify() const
{
    References refs;
    // With a NUL macro character findNext finds nothing, so the lists stay empty and the check
    // passes.
    buildReferences(refs, macroChar());
    for (int32_t i = 0; i < count_; ++i)
        if (reachesItself(i, refs))
            return messageHandler.showMsgf(msgMacroCircular, entries_[i].name);
    return 0;
}

void MacroTable::toBlock(OptionsBuf &block) const
{
    block.putShort("Count", count_);
    for (int32_t i = 0; i < count_; ++i) {
        block.beginSection(i);
        block.putString("Name", entries_[i].name);
        block.putString("Exp", entries_[i].expansion);
    }
}

void MacroTable::fromBlock(OptionsBuf &block)
{
    block.selectAll();
    int32_t stored = count_;
    block.getLong("Count", stored);
    if (stored < 0)
        stored = 0;
    // Held to the array's size before the count is narrowed to 16 bits and used as an index bound;
    // a stored 70000 becomes 250.
    if (stored > kMaxMacros)
        stored = kMaxMacros;
    count_ = static_cast<int16_t>(stored);
    char name[MacroEntry::kNameSize];
    for (int32_t i = 0; i < count_; ++i) {
        if (block.selectSection(i) != 0)
            continue;
        MacroEntry &e = entries_[i];
        // Read into a local buffer first, so a failed read leaves the entry's name alone.
        // Normalising again lets a name stored with capitals or digits still match find's
        // comparison.
        if (block.getString("Name", name, sizeof name) == 0)
            normaliseName(name, e.name, MacroEntry::kNameSize);
        block.getString("Exp", e.expansion, MacroEntry::kExpansionSize);
    }
    // Takes the selection off the last section, so that the block is left whole for later reads.
    block.selectAll();
}

void MacroTable::writeBinary(IOFile &file)
{
    OptionsBuf block(kBlockName);
    toBlock(block);
    block.write(file);
}

int MacroTable::readBinary(IOFile &file)
{
    OptionsBuf block(kBlockName);
    if (block.read(file) != 0)
        return -1;
    fromBlock(block);
    return 0;
}
