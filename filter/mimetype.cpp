/*
 * Answers two questions about a file extension from one table: which MIME type to send, and
 * whether it counts as a document. Both scan the rows without regard to case, so a new row serves
 * both.
 */
#include "filter/mimetype.h"

#include "filter/urltext.h"

namespace {

struct MimeRow {
    const char *extension;
    const char *type;
    bool document;  // a page, text, image or office document the desktop may be asked to open
};

// Searched in this order; the first match wins.
constexpr MimeRow kMimeTable[] = {
    {"htm", "text/html", true},
    {"txt", "text/plain", true},
    {"gif", "image/gif", true},
    {"jpg", "image/jpeg", true},
    {"tif", "image/tiff", true},
    {"wav", "audio/wav", false},
    {"mpg", "video/mpeg", false},
    {"avi", "video/avi", false},
    {"mov", "video/quicktime", false},
    {"pdf", "application/pdf", true},
    {"ppt", "application/x-mspowerpoint", true},
    {"doc", "application/msword", true},
    {"rtf", "application/rtf", true},
    {"bmv", "application/x-bmv", false},
};

}  // namespace

std::string MimeTypeFromExtension(const std::string &extension)
{
    // Handled before the table so that a missing extension and an unknown one differ: the first
    // yields the generic binary type, "xyz" an empty text.
    if (extension.empty())
        return "application/octet-stream";
    for (const MimeRow &row : kMimeTable) {
        if (EqualsNoCase(extension, row.extension))
            return row.type;
    }
    return std::string();
}

bool IsDocumentExtension(const std::string &extension)
{
    for (const MimeRow &row : kMimeTable) {
        if (EqualsNoCase(extension, row.extension))
            return row.document;
    }
    return false;
}
