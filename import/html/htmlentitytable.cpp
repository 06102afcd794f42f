/*
 * Answers two questions from one array of rows: which text an entity name stands for, and which
 * name a character has. The constructor walks kRows once, counting the rows and filling a
 * 256-entry reverse index; lookup then scans the rows in order, while nameOf is a plain index
 * access. The walk relies on the row with the null name staying last. Callers share the instance
 * that htmlEntityTable builds on its first call.
 */
#include "import/html/htmlentitytable.h"

#include <cstring>

namespace {

// The order decides the reverse index for shared codes.
const HtmlEntityRow kRows[] = {
    {"lt", 60, nullptr},
    {"gt", 62, nullptr},
    {"amp", 38, nullptr},
    {"quot", 34, nullptr},
    {"reg", 0, "(r)"},
    {"nbsp", 32, nullptr},
    {"trade", 0, "(tm)"},
    {"copy", 0, "(c)"},
    {"Aacute", 193, nullptr},
    {"Agrave", 192, nullptr},
    {"Acirc", 194, nullptr},
    {"Atilde", 195, nullptr},
    {"Aring", 197, nullptr},
    {"Auml", 196, nullptr},
    {"AElig", 198, nullptr},
    {"Ccedil", 199, nullptr},
    {"Eacute", 201, nullptr},
    {"Egrave", 200, nullptr},
    {"Ecirc", 202, nullptr},
    {"Euml", 203, nullptr},
    {"Iacute", 205, nullptr},
    {"Igrave", 204, nullptr},
    {"Icirc", 206, nullptr},
    {"Iuml", 207, nullptr},
    {"ETH", 208, nullptr},
    {"Ntilde", 209, nullptr},
    {"Oacute", 211, nullptr},
    {"Ograve", 210, nullptr},
    {"Ocirc", 212, nullptr},
    {"Otilde", 213, nullptr},
    {"Ouml", 214, nullptr},
    {"Oslash", 216, nullptr},
    {"Uacute", 218, nullptr},
    {"Ugrave", 217, nullptr},
    {"Ucirc", 219, nullptr},
    {"Uuml", 220, nullptr},
    {"Yacute", 221, nullptr},
    {"THORN", 222, nullptr},
    {"szlig", 223, nullptr},
    {"aacute", 225, nullptr},
    {"agrave", 224, nullptr},
    {"acirc", 226, nullptr},
    {"atilde", 227, nullptr},
    {"auml", 228, nullptr},
    {"aring", 229, nullptr},
    {"aelig", 230, nullptr},
    {"ccedil", 231, nullptr},
    {"eacute", 233, nullptr},
    {"egrave", 232, nullptr},
    {"ecirc", 234, nullptr},
    {"euml", 235, nullptr},
    {"iacute", 237, nullptr},
    {"igrave", 236, nullptr},
    {"icirc", 238, nullptr},
    {"iuml", 239, nullptr},
    {"eth", 240, nullptr},
    {"ntilde", 241, nullptr},
    {"oacute", 243, nullptr},
    {"ograve", 242, nullptr},
    {"ocirc", 244, nullptr},
    {"otilde", 245, nullptr},
    {"ouml", 246, nullptr},
    {"oslash", 248, nullptr},
    {"uacute", 250, nullptr},
    {"ugrave", 249, nullptr},
    {"ucirc", 251, nullptr},
    {"uuml", 252, nullptr},
    {"yacute", 253, nullptr},
    {"thorn", 254, nullptr},
    {"yuml", 255, nullptr},
    {nullptr, 0, nullptr},
};

} // namespace

HtmlEntityTable::HtmlEntityTable() : rows_(kRows), rowCount_(0)
{
    // Characters without a row must read as null from nameOf, so the index is emptied before the
    // rows are entered.
    std::memset(index_, 0, sizeof index_);
    for (const HtmlEntityRow *row = kRows; row->name != nullptr; ++row) {
        // The rows for reg, trade and copy have code 0 and share slot 0, which the last of them,
        // copy, keeps. The nbsp row has code 32, so an ordinary blank has the name nbsp.
        index_[static_cast<unsigned char>(row->code)] = row->name;
        ++rowCount_;
    }
}

int32_t HtmlEntityTable::lookup(char *out, const char *name) const
{
    if (name == nullptr)
        return -1;
    for (int32_t i = 0; i < rowCount_; ++i) {
        const HtmlEntityRow &row = rows_[i];
        // The comparison keeps case, because Aacute (193) and aacute (225) differ in nothing else.
        if (std::strcmp(row.name, name) != 0)
            continue;
        if (row.code != 0) {
            out[0] = static_cast<char>(row.code);
            out[1] = '\0';
        } else if (row.replacement != nullptr) {
            // The longest replacement, (tm), takes four characters and a NUL, which is where the 5
            // bytes asked of out come from.
            std::strcpy(out, row.replacement);
        } else {
            out[0] = '\0';
        }
        return 0;
    }
    return -1;
}

const char *HtmlEntityTable::nameOf(unsigned char c) const { return index_[c]; }

const HtmlEntityTable &htmlEntityTable()
{
    static const HtmlEntityTable table;
    return table;
}
