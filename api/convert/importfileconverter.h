// ImportFileConverter: converts any document the importers read: it opens
// the document with the job's hits marked, formats it into lines as wide
// as the engine's right margin (the lines the index reads; the importers'
// layouts are made for that width, and narrower lines wrap some of them,
// the property listings, a character a line) and walks each line's
// control codes, handing text, attributes, hits, line ends and page breaks
// to its operations, which write nothing here; HtmlFileConverter
// (api/convert/htmlfileconverter.h) gives them their HTML.
//
// The walk keeps the output well formed: the attributes a line opens are
// closed within it, innermost first, and one closed out of order closes
// and reopens those opened after it; a hit still open at the line's end is
// ended by endHit.
#ifndef API_CONVERT_IMPORTFILECONVERTER_H
#define API_CONVERT_IMPORTFILECONVERTER_H

#include "api/convert/fileconverter.h"
#include "import/importfile.h"

#include <cstdint>
#include <string>
#include <vector>

class TextLine;

class ImportFileConverter : public FileConverter {
public:

    // Opens the job's input (logged "ImportFileConverter: unable to open "
    // and the name when it does not open). ImportFileException from a
    // damaged document passes to the caller.
    explicit ImportFileConverter(const trvFileConvertJob &job);
    ~ImportFileConverter() override;

    // Header, every line, footer. 0, or -1 ("Unable to convert file"
    // written) when the input did not open. ImportFileException from a
    // damaged document passes to the caller.
    int convert() override;

    // The operations of the line walk, in their order; this class writes
    // nothing but the default hit marks, which are the bold ones.
    virtual void beginHit();
    virtual void endHit();
    virtual void writeHeader() {}
    virtual void writeFooter() {}
    virtual void boldOn() {}
    virtual void boldOff() {}
    virtual void italicOn() {}
    virtual void italicOff() {}
    virtual void underlineOn() {}
    virtual void underlineOff() {}
    virtual void unused() {}
    virtual void paragraphEnd() {}
    virtual void wrappedLineEnd() {}
    virtual void tab() {}
    virtual void pageBreak() {}
    virtual void writeText(const char *text, std::size_t length) { (void)text, (void)length; }

    // Renders one line through the operations above.
    void renderLine(const TextLine &line);

protected:
    ImportFile document_;
    bool ok_ = false;    // the input opened

private:
    // The attribute runs open in the current line, innermost last. The bold
    // hit mark is one of them, so it nests like the others.
    enum Element : uint8_t { kBold, kItalic, kUnderline, kHitMark };

    void flushText();
    void openElement(Element element);
    void closeElement(Element element);
    bool isOpen(Element element) const;
    void writeOpen(Element element);
    void writeClose(Element element);

    std::string pending_;            // text since the last control code
    std::vector<Element> open_;
    bool bold_ = false;              // bold code seen in this line
    bool hit_ = false;               // between the hit toggles
};

#endif
