// HtParser: the built-in viewer of the engine's own hypertext format, a text
// file whose first line carries "TEXTROVA HYPERTEXT". It delivers the
// document as RTF text blocks (RtfMaker) in the hypertext variant that the
// RTF reader reads: every text line becomes a paragraph, text between two
// link marks (initially '@') a link, text between two target marks
// (initially '^') the link's hidden target. A line whose first character is
// the command character ('.') is a command, never text:
//
//   .LinkMark x   the line's last character becomes the link mark
//   .TargMark x   ... the target mark (neither takes a blank, digit or letter)
//   .Ascii        OEM text from here on (translated to ANSI)
//   .Ansi         ANSI text from here on (no translation)
//   .title text   the document's title (the first such line counts)
//
// Keywords follow the command character directly and are compared without
// regard to case. The title (at most 511 characters, its start kept) is the
// display name and the title of the viewer's file information.
//
// Every byte of the document reaches the RTF through RtfMaker::putChar, so
// no document can end a hidden group or add control words of its own.
// Nothing is cut: RTF that does not fit a block goes into the next one, and
// a line longer than kLineSize - 1 bytes is read in pieces (only a line's
// first piece decides whether it is a command). A line ends at LF, CR, CR LF
// or LF CR, or at a NUL byte, as the engine's line reader ends it.
//
// registerHtViewer registers it as "Textrova Hypertext" (type 208).
#ifndef IMPORT_HTPARSER_H
#define IMPORT_HTPARSER_H

#include "import/bufferedisource.h"
#include "import/genericviewer.h"
#include "import/rtfmaker.h"
#include "objects/strings/xstring.h"
#include "trvdll.h"

#include <cstdint>

class HtParser : public GenericViewer {
public:
    static constexpr int32_t kInputSize = 2048;
    static constexpr int32_t kLineSize = 32000;   // a line's piece holds at most kLineSize - 1 bytes
    static constexpr int32_t kTitleSize = 512;    // the title holds at most kTitleSize - 1 bytes
    static constexpr char kLinkMark = '@';
    static constexpr char kTargetMark = '^';
    static constexpr char kCommandChar = '.';

    // Reads the source (a copy of the record is kept; the data behind it
    // must outlive the viewer) for its title, then stands at the start.
    explicit HtParser(const trvInputSource &source);
    ~HtParser() override;

    // Fills the block with the next RTF, at most its buffer size less one
    // bytes (NUL-terminated); a length of 0 ends the document. A block
    // without a buffer, or of fewer than 2 bytes, gets a length of 0.
    void readTextBlock(ViewerTextBlock &block) override;
    // Back to the start whatever the bookmark: a new RTF text, the marks,
    // the command character and the character set as a new viewer has them.
    void gotoBookMark(const ViewerBookMark &mark) override;

    // False when one of the viewer's buffers could not be allocated.
    bool isUsable() const;
    const XString &title() const { return title_; }
    char linkMark() const { return linkMark_; }
    char targetMark() const { return targetMark_; }
    bool isOem() const { return oem_ != 0; }

private:
    enum class Command : uint8_t { kNone, kLinkMark, kTargMark, kAscii, kAnsi };
    enum class LineState : uint8_t { kStart, kText, kCommand };   // what the next piece belongs to

    // The next piece of the current line into line_; true when it ends the
    // line (a line end was read, or the input is exhausted).
    bool readPiece();
    void findTitle();
    Command commandOf() const;
    void finishCommand();
    void putPiece();
    void putCharacter(char c);

    BufferedISource input_;
    RtfMaker rtf_;
    XString title_;
    char linkMark_ = kLinkMark;
    char targetMark_ = kTargetMark;
    char commandChar_ = kCommandChar;
    int32_t oem_ = 0;
    XString line_;
    int32_t inLink_ = 0;
    int32_t inTarget_ = 0;
    int32_t sent_ = 0;               // bytes at the front of rtf_ already delivered
    LineState lineState_ = LineState::kStart;
    Command command_ = Command::kNone;   // the command of the line being read
    char lastChar_ = '\0';           // the command line's last character so far
};

// Fills the record of "Textrova Hypertext": type 208, the signature
// "TEXTROVA HYPERTEXT" (18 bytes at offset 0, compared after upper-casing,
// confidence 100), RTF text blocks through the generic viewer adapters
// (block size 32000), makeViewer makeHtParser.
void makeHtViewerInfo(trvViewerInfo &info);
// Registers that record with the viewer registry.
void registerHtViewer();
// A new HtParser over the source (owned by the registry's caller through
// the handle, freed by destroyViewer), or null when the source is null or
// memory runs out.
trvViewerHandle makeHtParser(trvInputSource *source);

#endif
