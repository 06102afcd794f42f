#include "filter/docentry.h"

#include "filter/mimetype.h"

std::string DocEntry::GetMimeType() const
{
    return mimeType.empty() ? MimeTypeFromExtension(extension) : mimeType;
}
