#include "filter/mimetype.h"

#include "filter/urltext.h"

namespace {

struct MimeRow {
    const char *extension;
    const char *type;
};

// Searched in this order; the first match wins.
constexpr MimeRow kMimeTable[] = {
    {"htm", "text/html"},
    {"txt", "text/plain"},
    {"gif", "image/gif"},
    {"jpg", "image/jpeg"},
    {"tif", "image/tiff"},
    {"wav", "audio/wav"},
    {"mpg", "video/mpeg"},
    {"avi", "video/avi"},
    {"mov", "video/quicktime"},
    {"pdf", "application/pdf"},
    {"ppt", "application/x-mspowerpoint"},
    {"doc", "application/msword"},
    {"rtf", "application/rtf"},
    {"bmv", "application/x-bmv"},
};

}  // namespace

std::string MimeTypeFromExtension(const std::string &extension)
{
    if (extension.empty())
        return "application/octet-stream";
    for (const MimeRow &row : kMimeTable) {
        if (EqualsNoCase(extension, row.extension))
            return row.type;
    }
    return std::string();
}
