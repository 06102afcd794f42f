/*
 * Holds one parsed tag as a name, a code, an end-tag flag and two parallel string sets, and maps
 * tag names to codes. A parser fills the tag through the setters after clear; readers then query
 * attributes by name or index, ask readerCode what to act on, or stream the tag back out as text.
 */
#include "import/html/htmltag.h"

#include "objects/strings/xstring.h"

#include <cstring>

namespace {

// Codes must match the HtmlCode constants, which readerCode returns and compares; no row uses 25.
const INameIdPair kTagTable[] = {
    {"None", 0},    {"A", 1},      {"B", 2},      {"BODY", 3},     {"BR", 4},    {"CENTER", 5},
    {"DD", 6},      {"DIR", 7},    {"DL", 8},     {"DT", 9},       {"EM", 10},   {"HEAD", 11},
    {"H1", 12},     {"H2", 13},    {"H3", 14},    {"H4", 15},      {"H5", 16},   {"H6", 17},
    {"HTML", 18},   {"HR", 19},    {"I", 20},     {"IMG", 21},     {"LI", 22},   {"MENU", 23},
    {"META", 24},   {"OL", 26},    {"P", 27},     {"PRE", 28},     {"STRONG", 29}, {"TITLE", 30},
    {"TD", 31},     {"TR", 32},    {"U", 33},     {"UL", 34},      {"", 0},
};

} // namespace

const INameToIdMap &htmlTagMap()
{
    static const INameToIdMap map(kTagTable);
    return map;
}

HtmlTag::HtmlTag() : names_(512), values_(512) { clear(); }

void HtmlTag::clear()
{
    name_[0] = '\0';
    code_ = HtmlCode::kCleared;
    endTag_ = 0;
    names_.clear();
    values_.clear();
}

int32_t HtmlTag::hasAttribute(const char *name) const { return names_.find(name) >= 0 ? 0 : -1; }

// The index found in names_ is used directly in values_, so both sets must stay in step.
int32_t HtmlTag::getAttribute(const char *name, XString &value) const
{
    const int32_t i = names_.find(name);
    if (i < 0)
        return -1;
    value = values_.getString(i);
    return 0;
}

void HtmlTag::getAttributeAt(int32_t i, XString &name, XString &value) const
{
    name = names_.getString(i);
    value = values_.getString(i);
}

bool HtmlTag::isBlankText(const char *text)
{
    if (text == nullptr)
        return true;
    for (; *text != '\0'; ++text)
        if (std::strchr(" \t\n\v\f\r", *text) == nullptr)
            return false;
    return true;
}

void HtmlTag::setName(const char *name)
{
    // strncpy writes no NUL when the name fills the 72 bytes, hence the explicit one below.
    std::strncpy(name_, name, kNameSize - 1);
    name_[kNameSize - 1] = '\0';
}

void HtmlTag::addAttribute(const char *name, const char *value)
{
    // Append to both sets or neither, or later values shift to the wrong names.
    names_.append(name);
    values_.append(value);
}

XString &operator<<(XString &out, const HtmlTag &tag)
{
    if (std::strcmp(tag.name(), "!--") == 0)
        return out << "<!-- Comment -->";
    out << '<';
    if (tag.isEndTag())
        out << '/';
    out << tag.name();
    for (int32_t i = 0; i < tag.attributeCount(); ++i) {
        out << ' ' << tag.names().getString(i);
        const char *value = tag.values().getString(i);
        // A blank value leaves the bare name: NOWRAP gives <TD NOWRAP>, while HREF with a.htm
        // gives <A HREF = "a.htm">.
        if (!HtmlTag::isBlankText(value))
            out << " = \"" << value << '"';
    }
    return out << '>';
}

int32_t readerCode(const HtmlTag &tag)
{
    // Only kUnknown goes on to the name tests, which are case-sensitive and rely on the upper-case
    // name: TH gives 31, DIV gives 32.
    if (tag.code() != HtmlCode::kUnknown)
        return tag.code();
    const char *name = tag.name();
    if (std::strcmp(name, "TH") == 0)
        return HtmlCode::kTd;
    for (const char *block : {"DIV", "TABLE", "CAPTION", "BLOCKQUOTE"})
        if (std::strcmp(name, block) == 0)
            return HtmlCode::kTr;
    return HtmlCode::kUnknown;
}
