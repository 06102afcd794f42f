#include "filter/docentry.h"

#include "filter/headertext.h"
#include "filter/mimetype.h"

std::string DocEntry::GetMimeType() const
{
    // A stored type that could not go into a header counts as none.
    return mimeType.empty() || HasControlByte(mimeType) ? MimeTypeFromExtension(extension) : mimeType;
}
