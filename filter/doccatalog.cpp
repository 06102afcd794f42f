/*
 * Finds a record in the viewer's catalogue and copies its fields into a DocEntry that no longer
 * depends on the catalogue. The find makes the record current and the getters then read it, so
 * both must stay under the same lock.
 */
#include "filter/doccatalog.h"

#include "filter/hostcall.h"
#include "filter/viewersupport.h"

#include <mutex>

namespace {

std::mutex &CatalogLock()
{
    // Built on first use, which the language makes safe between threads.
    static std::mutex lock;
    return lock;
}

std::string CopyText(const char *text)
{
    // Constructing a std::string from a null pointer is undefined, so null becomes empty.
    return text != nullptr ? std::string(text) : std::string();
}

}  // namespace

void CopyCatalogRecord(DocEntry &entry, ViewerCatalog &catalog)
{
    entry.id = catalog.GetId();
    entry.sourceUrl = CopyText(catalog.GetSourceUrl());
    entry.mimeType = CopyText(catalog.GetMimeType());
    entry.extension = CopyText(catalog.GetExtension());
    entry.replacementUrl = CopyText(catalog.GetReplacementUrl());
    entry.expires = catalog.GetExpires();
    entry.lastModified = catalog.GetLastModified();
}

int32_t LookupDocById(ViewerCatalog *catalog, int32_t id, DocEntry &entry)
{
    if (catalog == nullptr)
        return 0;
    std::lock_guard<std::mutex> lock(CatalogLock());
    const HostCallScope hostCall;
    if (catalog->FindById(id) == 0)
        return 0;
    // Copied aside first, so that a failed copy leaves `entry` as it was.
    DocEntry found = entry;
    CopyCatalogRecord(found, *catalog);
    entry = std::move(found);
    return 1;
}

int32_t LookupDocByUrl(ViewerCatalog *catalog, const std::string &url, DocEntry &entry)
{
    if (catalog == nullptr)
        return 0;
    std::lock_guard<std::mutex> lock(CatalogLock());
    const HostCallScope hostCall;
    if (catalog->FindByUrl(url.c_str()) == 0)
        return 0;
    // Starting from `entry` preserves its client-current flag, which CopyCatalogRecord does not
    // set.
    DocEntry found = entry;
    CopyCatalogRecord(found, *catalog);
    entry = std::move(found);
    return 1;
}
