// ImportRTF: the reader of Rich Text Format documents. It follows groups
// and a fixed set of control words, keeps paragraph and character formatting
// on a group stack, drops the destinations that hold no text for a reader
// (font and colour tables, style sheets, document information, pictures,
// field instructions, every \* destination), shows headers, footers and
// footnotes inline in brackets ("[Footnote: ...]"), and reads the engine's
// own control words: \TextrovaType (a declared document type),
// \TextrovaField (field marks written by RtfMaker) and \TextrovaHyper (the
// hypertext variant, in which struck text is a link and hidden text its
// target). A field's result (a hyperlink's words, a title field's value)
// is text and is read. A \uN character becomes its Windows-1252 form and
// its \ucN stand-ins are passed over; where the page lacks it the stand-ins
// are the text. 8-bit text is read in the code page of the current font's
// \fcharset, else of \ansicpg, through the engine's code-page tables.
//
// Lengths in twips become formatter columns by integer division by 144.
// No position inside an RTF document can be restored (the group stack is
// not part of a position), so getPosition always reports -1.
//
// Damaged input never ends in a crash or a hang: nesting deeper than
// kMaxDepth groups is counted but not stacked, text collected from a
// skipped group stops at kMaxSkipText characters, and the document ends
// where its bytes end, inside a group or not.
//
// ImportRTFFromViewer reads the RTF text blocks of a viewer (the viewers
// flagged as delivering RTF); it is the viewer table's default builder for
// them. registerRtfViewer registers the built-in "Microsoft RTF" importer.
#ifndef IMPORT_IMPORTRTF_H
#define IMPORT_IMPORTRTF_H

#include "h/stackasarray.h"
#include "import/importtext.h"
#include "import/textformatdef.h"
#include "objects/strings/xstring.h"

#include <cstdint>
#include <map>

class InputFromViewer;

// One group's saved state.
struct RtfState {
    TextFormatDef format;
    uint8_t note = 0;   // opened as a header, footer or footnote: closes with ']'
    int32_t unicodeSkip = 1;
    int32_t fontPage = 0;
};

class ImportRTF : public ImportText {
public:
    static constexpr int32_t kPushback = 100;
    static constexpr int32_t kMaxDepth = 1000;
    static constexpr int32_t kMaxSkipText = 255;
    static constexpr int32_t kMaxWord = 200;
    static constexpr int32_t kTwipsPerColumn = 144;
    static constexpr int32_t kPaperWidth = 85;
    static constexpr int32_t kTypeScan = 256;   // bytes searched for \TextrovaType
    static constexpr int32_t kMaxUnicodeSkip = 255;

    // Takes ownership of the source (null reads as an empty document).
    // Reads the declared type from the first 256 bytes, then rewinds.
    explicit ImportRTF(InputBuffer *source);
    ~ImportRTF() override;

    int readLine() override;
    // Back to the start: group stack, pushback and formatter emptied. The
    // ANSI and hypertext flags and the paper width are kept.
    void rewind() override;
    // Fills the record as ImportText does; always -1.
    int getPosition(ImportPosition &position) override;
    // Rewinds, then restores the position through ImportText.
    void setPosition(const ImportPosition &position) override;
    // The declared type (\TextrovaType) replaces the name when it is not
    // blank.
    void refineTypeName(XString &name) override;

    const XString &declaredType() const { return declaredType_; }
    bool isAnsi() const { return ansi_ != 0; }
    bool isHypertext() const { return hypertext_ != 0; }
    int32_t paperWidth() const { return paperWidth_; }
    int32_t groupDepth() const { return groups_.count() + unstacked_; }

private:
    int sourceByte();
    bool sourceExhausted() const;
    void readDeclaredType();
    void controlWord();
    // The rest of a control word after its first letter: upper-cased
    // letters and an optional signed number into word (kMaxWord + 1 bytes).
    void readControlWord(int first, char *word, bool fromSource);
    void hexCharacter();
    // A byte of 8-bit text as Windows-1252: through the table of the
    // current font's code page (else the document's), else as the OEM page
    // when the document is not ANSI.
    uint8_t textByte(uint8_t c) const;
    void unicodeCharacter(int32_t number);
    bool skipStandIn(int b);
    // A control word of the font table, its first letter read: a font's
    // number goes to `font`, a character set or code page is that font's.
    void fontWord(int first, int32_t &font);
    void apply(int32_t code, int32_t number, bool zero);
    void openGroup();
    void closeGroup();
    // Reads to the end of the current group, then closes it; with `text`,
    // collects the group's bytes (at most kMaxSkipText); with `fontTable`,
    // takes the fonts' code pages from it.
    void skipGroup(XString *text, bool fontTable = false);
    void note(const char *label);
    void fieldMark();
    // Calls the formatter's on and off operations for every attribute that
    // differs from `target`.
    void switchAttributes(const TextFormatDef &target);
    void setAttribute(uint8_t bit, bool on);
    void putOut(uint8_t c);

    StackAsArray<RtfState> groups_;
    int32_t unstacked_ = 0;        // groups open beyond the stack (too deep, or no memory)
    int16_t paperWidth_ = kPaperWidth;
    uint8_t tabsReplaceable_ = 1;  // the next \tx replaces every tab stop
    uint8_t ansi_ = 0;
    uint8_t hypertext_ = 0;
    XString declaredType_;
    int32_t unicodeSkip_ = 1;      // \uc: stand-ins after each \u
    int32_t standInsLeft_ = 0;
    int32_t documentPage_ = 1252;  // \ansicpg
    int32_t fontPage_ = 0;         // the current font's, 0: the document's
    std::map<int32_t, int32_t> fontPages_;
};

class ImportRTFFromViewer : public ImportRTF {
public:
    // Takes ownership of the input.
    explicit ImportRTFFromViewer(InputFromViewer *input);
    ~ImportRTFFromViewer() override;

    int32_t progress() override;

private:
    InputFromViewer *input_;
};

// The viewer table's builder of RTF text-block importers: a new
// ImportRTFFromViewer over the input (owned from then on), or null (the
// input deleted) when memory runs out.
ImportBase *makeRtfViewerImport(InputFromViewer *input);

// Registers "Microsoft RTF" (type code 212): the signature "{\RTF" at offset
// 0, compared after upper-casing.
void registerRtfViewer();
// The built-in factory: an ImportRTF over the record, or null.
void *makeRtfImport(trvInputSource *source);

#endif
