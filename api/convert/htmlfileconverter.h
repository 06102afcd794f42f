// HtmlFileConverter: the HTML of ImportFileConverter's line walk: the
// document as preformatted text in a page of its own, its title as the
// page's title, bold, italic and underlined runs as B, I and U, page
// breaks as rules, and each hit between the job's hit texts (with their
// hit numbers, api/convert/hitnumbers.h) or, when beforeHit is blank, in
// bold.
//
// Text is escaped byte by byte: letters, digits and white space (ASCII
// classes) and every other byte up to 128 pass, except '&', '<', '>' and
// '"'; those and every byte from 129 up become the entity the HTML entity
// table names, else a decimal character reference. A control byte (below
// 32 but tab, line feed and carriage return, and 127), which no HTML page
// may hold, becomes the replacement character "&#65533;".
#ifndef API_CONVERT_HTMLFILECONVERTER_H
#define API_CONVERT_HTMLFILECONVERTER_H

#include "api/convert/hitnumbers.h"
#include "api/convert/importfileconverter.h"

#include <ostream>
#include <string>

class HtmlFileConverter : public ImportFileConverter {
public:
    explicit HtmlFileConverter(const trvFileConvertJob &job);

    void beginHit() override;
    void endHit() override;
    void writeHeader() override;
    void writeFooter() override;
    void boldOn() override { write("<B>"); }
    void boldOff() override { write("</B>"); }
    void italicOn() override { write("<I>"); }
    void italicOff() override { write("</I>"); }
    void underlineOn() override { write("<U>"); }
    void underlineOff() override { write("</U>"); }
    void paragraphEnd() override { write("\n"); }
    void wrappedLineEnd() override { write("\n"); }
    void tab() override { write("     "); }
    void pageBreak() override { write("<BR><HR><BR>"); }
    void writeText(const char *text, std::size_t length) override;

private:
    HitNumbers numbers_;
    bool customMarks_;   // beforeHit is not blank
};

// Appends the bytes escaped as HtmlFileConverter writes text.
void appendHtmlEscaped(std::string &out, const char *text, std::size_t length);

#endif
