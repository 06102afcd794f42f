/*
 * Keeps a paragraph's margins, indents and tab stops together with the line width that follows
 * from them, and holds the character widths a line is measured with. A change to a margin or
 * indent is clamped to 16 bits and followed by a new computation of the line width, so the two
 * stay in step. Two settings shared by the whole process are read when a format is reset or a
 * width table is built; existing objects do not follow a later change by themselves.
 */
#include "import/textformatdef.h"

#include <cstring>

namespace {

int32_t gRightMargin = 100;
int32_t gTabWidth = 4;

int16_t clamp16(int32_t v, int32_t lo, int32_t hi)
{
    return static_cast<int16_t>(v < lo ? lo : (v > hi ? hi : v));
}

} // namespace

// A value out of range falls back to 78, not to the nearest limit: 19 and 151 both give 78.
void TextFormatDef::setRightMarginSetting(int32_t n) { gRightMargin = (n >= 20 && n <= 150) ? n : 78; }
int32_t TextFormatDef::rightMarginSetting() { return gRightMargin; }
void TextFormatDef::raiseRightMarginSetting(int32_t n)
{
    // A request for 300 becomes 250. The margin is only raised from here, so a smaller n leaves
    // the setting alone.
    if (n > kWidestRightMargin)
        n = kWidestRightMargin;
    if (n > gRightMargin)
        gRightMargin = n;
}
void TextFormatDef::setTabWidthSetting(int32_t n) { gTabWidth = (n >= 2 && n <= 20) ? n : 4; }
int32_t TextFormatDef::tabWidthSetting() { return gTabWidth; }

// reset() masks the style instead of assigning it and does not touch spare or attribute, so the
// initialiser list has to zero them first.
TextFormatDef::TextFormatDef()
    : leftMargin(0), rightMargin(0), indent(0), rightIndent(0), spare(0), lineWidth(0),
      attribute(0), tabCount(0), style(0), justification(0), tempIndent(0)
{
    std::memset(tabs, 0, sizeof tabs);
    reset();
}

TextFormatDef::~TextFormatDef() = default;

// Virtual dispatch stops at this class during construction, so an override of copyFrom() in a
// derived class does not run here.
TextFormatDef::TextFormatDef(const TextFormatDef &other) : TextFormatDef() { copyFrom(other); }

TextFormatDef &TextFormatDef::operator=(const TextFormatDef &other)
{
    if (this != &other)
        copyFrom(other);
    return *this;
}

void TextFormatDef::copyFrom(const TextFormatDef &other)
{
    if (this == &other)
        return;
    leftMargin = other.leftMargin;
    rightMargin = other.rightMargin;
    indent = other.indent;
    rightIndent = other.rightIndent;
    spare = other.spare;
    // The derived width is taken over as it stands; no recompute follows the copy.
    lineWidth = other.lineWidth;
    attribute = other.attribute;
    tabCount = other.tabCount;
    style = other.style;
    std::memcpy(tabs, other.tabs, sizeof tabs);
    justification = other.justification;
    tempIndent = other.tempIndent;
}

void TextFormatDef::setLeftMargin(int32_t n)
{
    leftMargin = clamp16(n, -32768, 32767);
    // With right margin 78, no indents and n = 5, the width becomes 78 - 5 + 1 = 74.
    recomputeLineWidth();
}

void TextFormatDef::setRightMargin(int32_t n)
{
    rightMargin = clamp16(n, -32768, 32767);
    recomputeLineWidth();
}

void TextFormatDef::setRightIndent(int32_t n)
{
    rightIndent = clamp16(n, -32768, 32767);
    recomputeLineWidth();
}

void TextFormatDef::setIndent(int32_t n)
{
    indent = clamp16(n, -32768, 32767);
    recomputeLineWidth();
}

void TextFormatDef::setJustification(int32_t n) { justification = n; }

void TextFormatDef::clearTabs()
{
    tabCount = 0;
    // Slots past tabCount are kept at zero; addTab() does the same for the stops it drops.
    std::memset(tabs, 0, sizeof tabs);
}

void TextFormatDef::addTab(int32_t column)
{
    // With stops 0, 4, 8, 12 a new stop at 6 removes 12 and 8 and leaves 0, 4, 6. An equal stop is
    // dropped too, so there are no duplicates.
    while (tabCount > 0 && tabs[tabCount - 1] >= column)
        tabs[--tabCount] = 0;
    if (tabCount < kMaxTabs)
        tabs[tabCount++] = clamp16(column, -32768, 32767);
}

int32_t TextFormatDef::nextTab(int32_t column) const
{
    for (int32_t i = 0; i < tabCount; ++i)
        if (tabs[i] > column)
            return tabs[i];
    // With the default stops ending at 52, column 52 moves to 54.
    return column < 255 ? column + 2 : column;
}

int32_t TextFormatDef::prevTab(int32_t column) const
{
    // Stop 0 is passed over, so with stops 0, 4, 8 column 4 yields 3 through the fallback, while
    // column 8 yields 4.
    for (int32_t i = tabCount - 1; i >= 0; --i)
        if (tabs[i] != 0 && tabs[i] < column)
            return tabs[i];
    return column > 0 ? column - 1 : 0;
}

void TextFormatDef::clearIndents()
{
    indent = 0;
    rightIndent = 0;
    recomputeLineWidth();
}

void TextFormatDef::indentToPrevTab()
{
    // Stops count from column 0 but the indent counts from the left margin, so the margin is added
    // for the search and taken off the result.
    int32_t n = prevTab(leftMargin + indent) - leftMargin;
    if (n > leftMargin)
        n = leftMargin;
    indent = clamp16(n, -32768, 32767);
    recomputeLineWidth();
}

void TextFormatDef::indentToNextTab()
{
    // Left margin 4, no indent and stops every 4 columns: the next stop is 8, so the indent
    // becomes 4.
    indent = clamp16(nextTab(leftMargin + indent) - leftMargin, -32768, 32767);
    recomputeLineWidth();
}

void TextFormatDef::rightIndentToPrevTab()
{
    // The right indent is measured back from the right margin, so an earlier stop makes it larger:
    // margin 78 and last stop 52 give 26.
    rightIndent = clamp16(rightMargin - prevTab(rightMargin - rightIndent), -32768, 32767);
    recomputeLineWidth();
}

void TextFormatDef::rightIndentToNextTab()
{
    const int32_t t = nextTab(rightMargin - rightIndent);
    const int32_t n = rightMargin - t;
    rightIndent = clamp16(n >= rightMargin ? n : rightMargin, -32768, 32767);
    recomputeLineWidth();
}

int32_t TextFormatDef::getTabs(uint8_t *bytes, int32_t n) const
{
    int32_t count = n < tabCount ? n : tabCount;
    if (bytes == nullptr || count < 0)
        return 0;
    // A stop above 255 loses its high byte: 260 is handed out as 4.
    for (int32_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>(tabs[i] & 0xFF);
    return count;
}

int32_t TextFormatDef::hasIndent() const { return (indent != 0 || rightIndent != 0 || tempIndent != 0) ? 1 : 0; }

void TextFormatDef::reset()
{
    // Masking keeps a pending requestRightAlign() alive across the reset.
    style &= kRightNext;
    justification = kJustifyLeft;
    leftMargin = 0;
    tempIndent = 0;
    rightMargin = static_cast<int16_t>(gRightMargin);
    indent = 0;
    rightIndent = 0;
    clearTabs();
    // clearTabs() has to run before this loop, as it zeroes the slots and the count. A tab width
    // of 4 gives 0, 4, 8 up to 52.
    for (int32_t i = 0; i < 14; ++i)
        tabs[i] = static_cast<int16_t>(i * gTabWidth);
    tabCount = 14;
    // Comes last because it reads the margins and indents set above; a margin setting of 100 gives
    // a width of 101.
    recomputeLineWidth();
}

// -------------------------------------------------------------- widths ---

CharWidthTable::CharWidthTable()
    : lineWidth(gRightMargin), usedWidth(0), column(0), columnWidth(1), bold(0), italic(0)
{
    // With each character one unit wide, width units equal columns until a caller loads other
    // widths.
    setAllWidths(1);
}

// Delegation starts the bold and italic flags at 0, which the assignment leaves untouched.
CharWidthTable::CharWidthTable(const CharWidthTable &other) : CharWidthTable() { *this = other; }

CharWidthTable &CharWidthTable::operator=(const CharWidthTable &other)
{
    if (this == &other)
        return *this;
    lineWidth = other.lineWidth;
    usedWidth = other.usedWidth;
    column = other.column;
    columnWidth = other.columnWidth;
    std::memcpy(current, other.current, sizeof current);
    std::memcpy(italicWidths, other.italicWidths, sizeof italicWidths);
    std::memcpy(boldWidths, other.boldWidths, sizeof boldWidths);
    std::memcpy(plainWidths, other.plainWidths, sizeof plainWidths);
    std::memcpy(boldItalicWidths, other.boldItalicWidths, sizeof boldItalicWidths);
    return *this;
}

void CharWidthTable::select()
{
    // Both flags are tested together first, since either single test would also match bold italic.
    const int32_t *from = plainWidths;
    if (bold && italic)
        from = boldItalicWidths;
    else if (bold)
        from = boldWidths;
    else if (italic)
        from = italicWidths;
    // This is a full copy, so a change to a source table does not reach width() until select()
    // runs again.
    std::memcpy(current, from, sizeof current);
}

void CharWidthTable::setBold(bool on)
{
    bold = on ? 1 : 0;
    select();
}

void CharWidthTable::setItalic(bool on)
{
    italic = on ? 1 : 0;
    select();
}

void CharWidthTable::selectPlain()
{
    bold = 0;
    italic = 0;
    select();
}

void CharWidthTable::setWidth(int32_t table, uint8_t c, int32_t w)
{
    // Any table number other than 1, 2 or 3 lands in the plain table.
    int32_t *to = plainWidths;
    if (table == 1)
        to = boldWidths;
    else if (table == 2)
        to = italicWidths;
    else if (table == 3)
        to = boldItalicWidths;
    to[c] = w;
    select();
}

void CharWidthTable::setAllWidths(int32_t w)
{
    for (int32_t i = 0; i < 256; ++i) {
        // The active table is filled along with the others, so no select() is needed, whatever the
        // flags are.
        current[i] = w;
        italicWidths[i] = w;
        boldWidths[i] = w;
        plainWidths[i] = w;
        boldItalicWidths[i] = w;
    }
}
