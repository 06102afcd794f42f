/*
 * Builds listing text in a string of the caller's and writes it out in blocks. The heading, names
 * and numbers are merely appended to that string; nothing reaches the file until flush, which
 * needs a file that openListing has opened.
 */
#include "search/listingtext.h"

#include "import/containerfilename.h"
#include "io/file.h"
#include "io/openmode.h"
#include "objects/messages/datetime.h"
#include "objects/messages/messagehandler.h"
#include "objects/messages/messagenumbers.h"
#include "objects/strings/cstrings.h"
#include "objects/strings/dstring.h"
#include "objects/strings/xstring.h"
#include "search/listingflags.h"

#include <cstdio>

namespace listingtext {

int openListing(File &file, const char *name, uint32_t flags)
{
    const int32_t mode = kOpenWrite | kOpenCreate | ((flags & kListAppend) != 0 ? 0 : kOpenTruncate);
    if (isBlank(name) || file.open(name, mode) != 0)
        return messageHandler.showMsgf(msgUnableToWriteFile, name != nullptr ? name : "");
    // The file was not truncated, so writing starts at its end to keep the earlier listing.
    if ((flags & kListAppend) != 0)
        file.seek(file.length());
    return 0;
}

void heading(std::string &out, const char *request, const DateTime &when, int32_t fileCount,
             int32_t hitCount)
{
    char date[64];
    out += "* Textrova Search Listing\n";
    out += "* Search Request:   \"";
    out += request != nullptr ? request : "";
    out += "\"\n* Search Performed: ";
    out += when.toText(date, sizeof date);
    out += "\n* Retrieved ";
    appendNumber(out, "%ld", fileCount);
    out += " documents containing ";
    appendNumber(out, "%ld", hitCount);
    out += " hits\n";
}

void listedName(const char *fileName, std::string &out)
{
    // A document without a name adds nothing to the line.
    if (fileName == nullptr)
        return;
    if (ContainerFilename::isContainerName(fileName)) {
        XString display;
        ContainerFilename::displayNameOf(fileName, display);
        out += display.c_str();
    } else {
        out += fileName;
    }
}

void appendNumber(std::string &out, const char *format, long value)
{
    // Room for a 64-bit long with its sign; snprintf cuts a longer result instead of overrunning.
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    out += text;
}

bool flush(File &file, std::string &out)
{
    const int32_t n = static_cast<int32_t>(out.size());
    const bool ok = n == 0 || file.write(out.data(), n) == n;
    // Emptied after a failed write too, so the same text is not written again by the next flush.
    out.clear();
    return ok;
}

}  // namespace listingtext
