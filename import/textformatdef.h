// TextFormatDef: the paragraph format on which the line formatter works
// (margins, indents, tab stops, justification and style bits), also used
// alone by the RTF reader's style sheet. CharWidthTable: the line width and
// the character widths that decide where a line is full.
//
// Two process-wide settings feed every format: the right margin (100 until
// the options set it; they accept 20 to 150) and the tab width (4 until the
// options set it; 2 to 20). They are written only while options are
// applied.
#ifndef IMPORT_TEXTFORMATDEF_H
#define IMPORT_TEXTFORMATDEF_H

#include <cstdint>

class TextFormatDef {
public:
    static constexpr int32_t kMaxTabs = 30;
    // Style bits.
    static constexpr uint8_t kCenterNext = 0x01;
    static constexpr uint8_t kRightNext = 0x02;
    static constexpr uint8_t kBold = 0x04;
    static constexpr uint8_t kItalic = 0x08;
    static constexpr uint8_t kUnderline = 0x10;
    static constexpr uint8_t kHiddenStyle = 0x20;
    static constexpr uint8_t kLinkStyle = 0x40;
    // Justification.
    static constexpr int32_t kJustifyLeft = 0;
    static constexpr int32_t kJustifyRight = 1;
    static constexpr int32_t kJustifyCenter = 2;

    TextFormatDef();
    virtual ~TextFormatDef();
    TextFormatDef(const TextFormatDef &other);
    TextFormatDef &operator=(const TextFormatDef &other);

    // Every field of the format.
    virtual void copyFrom(const TextFormatDef &other);
    virtual void setLeftMargin(int32_t n);
    virtual void setJustification(int32_t n);
    // The indent becomes the next stop after leftMargin + indent, minus the
    // left margin.
    virtual void indentToNextTab();
    virtual void setIndent(int32_t n);

    int32_t getLeftMargin() const { return leftMargin; }
    int32_t getRightMargin() const { return rightMargin; }
    void setRightMargin(int32_t n);
    void setRightIndent(int32_t n);
    int32_t getIndent() const { return indent; }
    int32_t getRightIndent() const { return rightIndent; }
    // (leftMargin & 0xFF) + indent + tempIndent, clamped to 0..80.
    int32_t getLineStart() const
    {
        const int32_t start = (leftMargin & 0xFF) + indent + tempIndent;
        return start < 0 ? 0 : (start > 80 ? 80 : start);
    }
    int32_t getLineWidth() const { return lineWidth; }
    void clearTabs();
    // Drops the stops at or beyond the column, then appends it when fewer
    // than 30 remain: stops are added in ascending order.
    void addTab(int32_t column);
    // The first stop beyond the column; without one column + 2 while the
    // column is below 255, else the column.
    int32_t nextTab(int32_t column) const;
    // The last non-zero stop before the column; without one column - 1, not
    // below 0.
    int32_t prevTab(int32_t column) const;
    void clearIndents();
    void indentToPrevTab();
    void rightIndentToPrevTab();
    void rightIndentToNextTab();
    int32_t getJustification() const { return justification; }
    void requestCenter() { style |= kCenterNext; }
    void requestRightAlign() { style |= kRightNext; }
    // The first min(n, tabCount) stops, one byte each (low 8 bits); returns
    // the number copied.
    int32_t getTabs(uint8_t *bytes, int32_t n) const;
    int32_t tabStopCount() const { return tabCount; }
    int32_t tabStop(int32_t i) const { return (i >= 0 && i < tabCount) ? tabs[i] : 0; }
    // 1 when an indent, right indent or temporary indent is set.
    int32_t hasIndent() const;
    int32_t getAttribute() const { return attribute; }
    void setAttribute(int32_t value) { attribute = static_cast<int16_t>(value); }
    uint8_t getStyle() const { return style; }
    int32_t getTempIndent() const { return tempIndent; }
    // Style bits 0 and 2 to 6 cleared, left justification, margins and
    // indents from the settings, 14 tab stops 0, w, 2w ... 13w.
    void reset();

    // The process-wide settings (clamped / defaulted as the options do).
    static void setRightMarginSetting(int32_t n);
    static int32_t rightMarginSetting();
    // At least n columns (at most kWidestRightMargin), beyond what the
    // options accept: scripts list documents in wide lines. The next apply
    // of the options sets the margin back into their range.
    static constexpr int32_t kWidestRightMargin = 250;
    static void raiseRightMarginSetting(int32_t n);
    static void setTabWidthSetting(int32_t n);
    static int32_t tabWidthSetting();

protected:
    // (rightMargin - rightIndent) - line start + 1, at least 0.
    void recomputeLineWidth()
    {
        const int32_t w = (rightMargin - rightIndent) - getLineStart() + 1;
        lineWidth = static_cast<int16_t>(w <= 0 ? 0 : (w > 32767 ? 32767 : w));
    }

    int16_t leftMargin;
    int16_t rightMargin;
    int16_t indent;
    int16_t rightIndent;
    int16_t spare;          // copied with the format only
    int16_t lineWidth;      // (rightMargin - rightIndent) - line start + 1, or 0
    int16_t attribute;      // set and read by its accessors only
    int8_t tabCount;
    uint8_t style;
    int16_t tabs[kMaxTabs];
    int32_t justification;
    int16_t tempIndent;     // extra indent for the current line only
};

// Character widths per style and the width state of the current line.
class CharWidthTable {
public:
    CharWidthTable();
    CharWidthTable(const CharWidthTable &other);
    // lineWidth, usedWidth, column, columnWidth and the five tables (not
    // the bold and italic flags).
    CharWidthTable &operator=(const CharWidthTable &other);

    void setLineWidth(int32_t n) { lineWidth = n; }
    int32_t getLineWidth() const { return lineWidth; }
    void setBold(bool on);
    void setItalic(bool on);
    // Re-selects the table of the current flags into `current`.
    void select();
    // Selects the plain table (flags cleared).
    void selectPlain();
    // Sets the width of a character in one table (0 plain, 1 bold, 2 italic,
    // 3 bold italic), then re-selects; used by callers that build tables.
    void setWidth(int32_t table, uint8_t c, int32_t width);
    // Every table: the same width for every character.
    void setAllWidths(int32_t width);
    int32_t width(uint8_t c) const { return current[c]; }

    int32_t lineWidth;      // in width units
    int32_t usedWidth;      // width used by the current line
    int32_t column;         // current column
    int32_t columnWidth;    // width of one column of indent
    int32_t bold;
    int32_t italic;
    int32_t current[256];
    int32_t italicWidths[256];
    int32_t boldWidths[256];
    int32_t plainWidths[256];
    int32_t boldItalicWidths[256];
};

#endif
