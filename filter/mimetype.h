// The MIME type the filter sends for a file of the content directory, chosen
// by its extension.
#ifndef FILTER_MIMETYPE_H
#define FILTER_MIMETYPE_H

#include <string>

// The type for `extension` (without the dot, any letter case):
// "application/octet-stream" for an empty extension, an empty text for an
// extension the table does not know.
std::string MimeTypeFromExtension(const std::string &extension);

#endif
