// HtmlEntityTable: the 70 character entities the HTML parser decodes by
// their own rows (lt, gt, amp, quot, reg, nbsp, trade, copy, then the 62
// letters of ISO 8859-1), looked up by name, and the reverse index by
// character that the engine's HTML writers use to escape text; beside them
// the code points of all 252 entities of HTML 4, for the names the rows do
// not hold. One process-wide table, built once, thread-safely, on first use
// and only read afterwards.
#ifndef IMPORT_HTMLENTITYTABLE_H
#define IMPORT_HTMLENTITYTABLE_H

#include <cstdint>

struct HtmlEntityRow {
    const char *name;        // null ends the table
    int32_t code;            // the character, 0 for a replacement text
    const char *replacement; // for code 0, or null
};

class HtmlEntityTable {
public:
    static constexpr int32_t kRowCount = 70;

    HtmlEntityTable();

    // The first row of exactly that name (case-sensitive): its character
    // and a NUL, or its replacement text, into out (at least 5 bytes);
    // 0, or -1 (out untouched) when no row has the name.
    int32_t lookup(char *out, const char *name) const;
    // The entity name for the character (a later row wins for a shared
    // code), or null.
    const char *nameOf(unsigned char c) const;

    // The code point of an HTML 4 entity of exactly that name
    // (case-sensitive), 0 for any other name.
    static int32_t codeOf(const char *name);

    int32_t rowCount() const { return rowCount_; }
    const HtmlEntityRow &row(int32_t i) const { return rows_[i]; } // REQUIRES: 0 <= i < rowCount()

private:
    const char *index_[256];
    const HtmlEntityRow *rows_;
    int32_t rowCount_;
};

const HtmlEntityTable &htmlEntityTable();

#endif
