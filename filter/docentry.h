// A copy of one record of the viewer's catalogue, owned by whoever holds it:
// a local of the URL policy, or the heap copy a connection keeps while the
// live web revalidates the document.
#ifndef FILTER_DOCENTRY_H
#define FILTER_DOCENTRY_H

#include <cstdint>
#include <string>

struct DocEntry {
    int32_t id = 0;               // the document's number in the catalogue
    std::string sourceUrl;        // its address on the web, or under the viewer's own domain
    std::string mimeType;         // may be empty
    std::string extension;        // of the local copy, without the dot
    std::string replacementUrl;   // an address to use instead; empty when none
    uint32_t expires = 0;         // seconds since 1970 UTC; 0 = never
    uint32_t lastModified = 0;    // of the local copy; 0 = unknown
    uint32_t clientCurrent = 0;   // connection copies only: the browser's copy is current

    // The stored MIME type, else (also when it holds a control byte) the
    // type of the extension.
    std::string GetMimeType() const;
};

#endif
