// MacroTable: the process-wide table of named pieces of request text. A
// request that holds the macro character (searchsettings.h, '@' by
// default) followed by a macro's name gets the macro's expansion in that
// place before it is lexed. The table is a persistent settings object
// ("MACROS.DAT", file type 49) that the engine's setup loads and publishes
// through setMacroTable; searches read it without a lock.
//
// Settings block (through OptionsBuf, lines end with CR LF):
//   Textrova Macros
//   Count = <n>
//   [0]
//   Name = <name of macro 0>
//   Exp = <expansion of macro 0>
//   [1] ...
//
// Names are normalised when a macro is added or loaded: only letters stay,
// without accents and in lower case, so look-ups ignore case, accents,
// digits and punctuation.
#ifndef SEARCH_MACROTABLE_H
#define SEARCH_MACROTABLE_H

#include "objects/setup/globalsetupobject.h"
#include "objects/strings/xstring.h"

#include <cstdint>
#include <vector>

class IOFile;
class OptionsBuf;

// One macro; zero-filled when made. Both texts are NUL-terminated and
// copied bounded (9 and 255 characters).
struct MacroEntry {
    static constexpr int32_t kNameSize = 10;
    static constexpr int32_t kExpansionSize = 256;

    MacroEntry();
    MacroEntry(const char *name, const char *expansion);

    char name[kNameSize];
    char expansion[kExpansionSize];
};

// Where a macro reference stands in a text: the macro character at
// `start`, the name behind it, and `end` just past the name.
struct MacroReference {
    int32_t start = -1;
    int32_t end = -1;
    XString name;
};

class MacroTable : public GlobalSetupObject {
public:
    static constexpr int32_t kMaxMacros = 250;
    static constexpr int32_t kLookupLength = 29;     // name characters a look-up uses
    static constexpr const char *kBlockName = "Textrova Macros";

    // Empty, settings file type 49.
    MacroTable();

    int32_t count() const { return count_; }
    // Entry i; an empty one outside 0..count-1.
    const MacroEntry &entry(int32_t i) const;
    void clear();

    // The next reference at or after `from` in text for the macro
    // character mc: a macro character that starts the text, or stands at
    // `from`, or follows white space or '('. False when there is none (or
    // mc is NUL).
    static bool findNext(const char *text, int32_t from, char mc, MacroReference &out);
    // Index of the macro with the normalised name, or -1.
    int32_t find(const char *name) const;
    // Stores the entry with its name normalised and its line ends made
    // blanks (a settings line holds one line). 0, or -1 when the table is
    // full.
    int add(const MacroEntry &entry);
    // Replaces every macro reference in the request by its expansion,
    // expansions included, with the process-wide macro character. 0; -1
    // after message 120 when a macro to be expanded reaches itself (the
    // request is then left as it was), or after message 135 when an
    // expansion does not fit (its reference is already removed).
    int expand(XString &request) const;
    // 0, or -1 after message 120 naming the first macro (in table order)
    // whose references lead back to it.
    int verify() const;

    // Only the letters of name stay, unaccented and in lower case, cut to
    // size - 1 characters.
    static void normaliseName(const char *name, char *out, int32_t size);

    // The settings block into / from an open file. readBinary gives -1 and
    // leaves the table as it was when the file does not begin with the
    // block name; a Count outside 0..250 is held to that range and a
    // missing section leaves its entry as it was.
    void writeBinary(IOFile &file) override;
    int readBinary(IOFile &file) override;

    // The block as it is written (tests, the fuzz target).
    void toBlock(OptionsBuf &block) const;
    void fromBlock(OptionsBuf &block);

private:
    using References = std::vector<std::vector<int32_t>>;
    // For every macro, the macros that its expansion references.
    void buildReferences(References &refs, char mc) const;
    // True when a depth-first walk of the references from macro `from`
    // reaches it again.
    static bool reachesItself(int32_t from, const References &refs);

    MacroEntry entries_[kMaxMacros];
    int16_t count_;
};

// The table the engine's setup publishes (not owned; null until then).
MacroTable *macroTable();
void setMacroTable(MacroTable *table);

#endif
