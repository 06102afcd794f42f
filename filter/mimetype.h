// The MIME type the filter sends for a file of the content directory, chosen
// by its extension.
#ifndef FILTER_MIMETYPE_H
#define FILTER_MIMETYPE_H

#include <string>

// The type for `extension` (without the dot, any letter case):
// "application/octet-stream" for an empty extension, an empty text for an
// extension the table does not know.
std::string MimeTypeFromExtension(const std::string &extension);

// True when the table gives `extension` (any letter case) a document type:
// HTML, text, an image, PDF or an office document; false for sound, video,
// the viewer's own types, an unknown or an empty extension.
bool IsDocumentExtension(const std::string &extension);

#endif
