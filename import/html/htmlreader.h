// HtmlReader: the built-in viewer of HTML documents ("HTML", type 226). It
// delivers a document as text blocks of the engine's hypertext form of RTF
// ("{\rtf1\ansi\TextrovaHyper"): bold, italic, underline, centring,
// indents, tab stops and preformatted sections as control words, links as
// struck text followed by a hidden group holding the encoded TextLink,
// headings and META data as fields when the import switches ask for them.
// The viewer record says its output is RTF, so the RTF reader turns the
// blocks into lines and words. The TITLE gives the display name and title.
// The scrambled-HTML viewer (import/html/cryptfilereader.h) runs it over an
// unscrambling source.
//
// Every value taken from the document is escaped before it is written
// ('\', '{' and '}' get a backslash; control bytes become \'hh), so a
// document cannot close the hidden group or add control words of its own.
// Nothing is cut: hypertext that does not fit one block goes out in the
// next ones.
#ifndef IMPORT_HTMLREADER_H
#define IMPORT_HTMLREADER_H

#include "import/genericviewer.h"
#include "import/html/htmlparser.h"
#include "objects/containers/stringset.h"
#include "objects/strings/xfilename.h"
#include "objects/strings/xstring.h"
#include "trvdll.h"

#include <cstdint>
#include <string>

// A link target that holds '#': the named place and the file before it.
struct InternalJumpLinkInfo {
    XString jumpName;
    XFilename file;
};

class HtmlReader : public GenericViewer {
public:
    static constexpr int32_t kOutputCapacity = 32000;
    static constexpr int32_t kIndentStep = 1152;

    // Reads the document once for its title, then rewinds. The source
    // record is copied; its callbacks are used until destruction.
    explicit HtmlReader(const trvInputSource &source);
    ~HtmlReader() override = default;

    // The base's record; with HtmlUseTitleAsName on and a title, the title
    // (at most 511 characters) as display name and title.
    void getFileInfo(trvFileInfo &info) override;
    // The next piece of hypertext; a length of 0 ends the document.
    void readTextBlock(ViewerTextBlock &block) override;
    // The bookmark is ignored: back to the start.
    void gotoBookMark(const ViewerBookMark &mark) override;
    void rewind();

    const std::string &title() const { return title_; }

private:
    void findTitle();
    void readTokens(ViewerTextBlock &block);
    void act(int32_t code);
    void emitText(const char *text, int32_t length, bool hypertext);
    void emitHypertext(const std::string &text) { emitText(text.data(), static_cast<int32_t>(text.size()), true); }
    void atLeast(int32_t breaks);
    void paragraphMark();
    void fieldBegin(const char *name);
    void link();
    void image();
    void writeMetaBlock();
    void deliver(ViewerTextBlock &block);
    bool headerFields() const;

    HtmlParser parser_;
    std::string output_;     // hypertext not yet handed out
    int32_t indent_ = 0;     // left indent in twips
    std::string linkTarget_; // HREF of the open link
    int32_t inLink_ = 0;
    std::string title_;
    int32_t finished_ = 0;
    int32_t atStart_ = 1;
    int32_t pendingBreaks_ = 0;
    int32_t lastDefinition_ = 0;
    int32_t firstDefinition_ = 0;
    StringSet meta_;         // name, content, name, content...
    int32_t stop_ = 0;       // the end of the body was met in this block
    int32_t cellOpen_ = 0;   // a cell began and has not ended
};

// Appends the text with '\', '{' and '}' escaped and control bytes other
// than tab and line ends written as \'hh.
void appendHypertextEscaped(std::string &out, const char *text, std::size_t length);

// Fills the viewer record: "HTML", 226, recognizeHtml, makeHtmlReader,
// flags 0x12 (hypertext, RTF output), the generic viewer's functions.
void makeHtmlViewerInfo(trvViewerInfo &info);
// Registers the record with the viewer registry.
void registerHtmlViewer();
// A reader over the source, or null when the source is null or memory runs
// out.
trvViewerHandle makeHtmlReader(trvInputSource *source);
// 100 for a document that starts (after blanks, and a UTF-8 byte-order
// mark) with '<' and is named *.htm*, holds "<HTML>" in its first 39
// characters or begins "<!DOCTYPE HTML"; 99 for one that begins "<!--";
// else 0.
int32_t recognizeHtml(trvInputSource *source);

#endif
