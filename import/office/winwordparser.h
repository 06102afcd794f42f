// WinWordParser: the built-in viewer of Word for Windows documents
// (WinWordFile), delivering ANSI text blocks through the generic viewer
// adapters; the plain-text path for viewers turns them into lines and
// words. Four records register it, told apart by the first two bytes of
// the file or stream: "Microsoft Word 1.x" (9B A5, type 216), "Microsoft
// Word 2.x" (DB A5, 216), "Microsoft Word 6.x" (DC A5, 217) and
// "Microsoft Word 97" (EC A5, 228). Templates are not read.
#ifndef IMPORT_WINWORDPARSER_H
#define IMPORT_WINWORDPARSER_H

#include "import/genericviewer.h"
#include "import/office/winwordfile.h"
#include "trvdll.h"

class WinWordParser : public GenericViewer {
public:
    // Opens the document (a copy of the record is kept; the data behind it
    // must outlive the viewer).
    explicit WinWordParser(const trvInputSource &source);
    ~WinWordParser() override;

    // Fills the block with the next text (at most its buffer size less one
    // bytes, NUL-terminated); a length of 0 ends the document. The bookmark
    // and progress are left as they are.
    void readTextBlock(ViewerTextBlock &block) override;
    // Back to the start, whatever the bookmark.
    void gotoBookMark(const ViewerBookMark &mark) override;

    WinWordFile &file() { return file_; }

private:
    WinWordFile file_;
};

// A new WinWordParser over the source (owned through the handle, freed by
// destroyViewer), or null when the source is null, memory runs out, or the
// document is not readable: a bad header, an unreadable piece table or a
// template.
trvViewerHandle makeWinWordParser(trvInputSource *source);
// Fills record i (0 to 3) of the four Word records.
void makeWinWordViewerInfo(trvViewerInfo &info, int32_t i);
// Registers the four records with the viewer registry.
void registerWinWordViewers();

#endif
