/*
 * Supplies the HTML pieces for a document walk driven by the base class. Document text and the
 * title go through appendHtmlEscaped, whereas the job's header, footer and hit texts are written
 * as the markup they are. customMarks_, fixed at construction, decides for both ends of a hit
 * whether the job's texts or the base class's marks are used, so the two always pair up.
 */
#include "api/convert/htmlfileconverter.h"

#include "import/html/htmlentitytable.h"
#include "objects/strings/xstring.h"

#include <cstdio>

namespace {

// A control byte has no place in an HTML page, neither as itself nor as a
// character reference; the replacement character stands for it.
constexpr const char *kReplacement = "&#65533;";

bool isControl(unsigned char c) { return (c < 32 && c != 9 && c != 10 && c != 13) || c == 127; }

// Relies on isControl having been asked first: the final test alone would let bytes such as 1 or
// 127 through.
bool passes(unsigned char c)
{
    const bool alnum = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    const bool space = c == ' ' || (c >= 9 && c <= 13);
    if (alnum || space)
        return true;
    return c <= 128 && c != '&' && c != '<' && c != '>' && c != '"';
}

} // namespace

void appendHtmlEscaped(std::string &out, const char *text, std::size_t length)
{
    const HtmlEntityTable &entities = htmlEntityTable();
    for (std::size_t i = 0; i < length; ++i) {
        // Where char is signed, bytes from 128 up would be negative and fail the range tests
        // without this cast.
        const auto c = static_cast<unsigned char>(text[i]);
        if (isControl(c)) {
            out += kReplacement;
            continue;
        }
        if (passes(c)) {
            out += static_cast<char>(c);
            continue;
        }
        out += '&';
        if (const char *name = entities.nameOf(c)) {
            out += name;
        } else {
            // The longest reference body is "#255", five bytes with its NUL. A byte 200 without a
            // name becomes "&#200;".
            char number[8];
            std::snprintf(number, sizeof number, "#%u", static_cast<unsigned>(c));
            out += number;
        }
        out += ';';
    }
}

HtmlFileConverter::HtmlFileConverter(const trvFileConvertJob &job)
    : ImportFileConverter(job), customMarks_(!isBlank(job.beforeHit))
{
    numbers_.setCount(hits_.count());
    // Starting at 0 lets beginHit advance before it writes, so the first hit is number 1.
    numbers_.setHit(0);
}

void HtmlFileConverter::beginHit()
{
    if (!customMarks_) {
        ImportFileConverter::beginHit();
        return;
    }
    numbers_.setHit(numbers_.current() + 1);
    write(numbers_.apply(job_.beforeHit).c_str());
}

void HtmlFileConverter::endHit()
{
    if (!customMarks_) {
        ImportFileConverter::endHit();
        return;
    }
    // The current hit hasn't changed since beginHit, so both texts carry the same numbers. A null
    // afterHit writes nothing.
    write(numbers_.apply(job_.afterHit).c_str());
}

void HtmlFileConverter::writeHeader()
{
    write("<html><head><title>");
    XString title(1024);
    document_.getTitle(title);
    writeText(title.c_str(), static_cast<std::size_t>(title.length()));
    write("</title></head><body>");
    if (!isBlank(job_.header))
        write(job_.header);
    // The preformatted block opens after the job's header and closes before its footer, so both
    // are laid out as ordinary HTML.
    write("<pre>\n");
}

void HtmlFileConverter::writeFooter()
{
    write("</pre>");
    if (!isBlank(job_.footer))
        write(job_.footer);
    write("</body></html>\n");
}

void HtmlFileConverter::writeText(const char *text, std::size_t length)
{
    std::string escaped;
    escaped.reserve(length);
    appendHtmlEscaped(escaped, text, length);
    write(escaped.data(), escaped.size());
}
