// What the viewer host hands to the filter when it registers: its support
// object, the intermediate object behind which the host keeps its catalogue,
// and the catalogue of documents it has copies of. All three belong to the
// host and stay alive while the filter library is loaded; the filter never
// deletes them. The virtual operations are declared in the host's slot order;
// slots the filter does not use are placeholders that keep the others in
// place and are never called.
#ifndef FILTER_VIEWERSUPPORT_H
#define FILTER_VIEWERSUPPORT_H

#include <cstdint>

class ViewerCatalog;

// The object behind slot 1 of ViewerSupport.
class ViewerCatalogOwner {
public:
    virtual void reservedSlot0() = 0;
    virtual ViewerCatalog *GetCatalog() = 0;  // slot 1

protected:
    ~ViewerCatalogOwner() = default;
};

class ViewerSupport {
public:
    // The local content directory, NUL-terminated; may be null.
    virtual const char *GetContentRoot() = 0;          // slot 0
    virtual ViewerCatalogOwner *GetCatalogOwner() = 0;  // slot 1
    virtual void reservedSlot2() = 0;
    virtual void reservedSlot3() = 0;
    virtual void reservedSlot4() = 0;
    // The viewer mode; 3 revalidates expired documents with the live web,
    // 4 answers every revalidation from the browser's cache.
    virtual int32_t GetViewerMode() = 0;                // slot 5

protected:
    ~ViewerSupport() = default;
};

// The catalogue keeps one current record: a find makes the found record
// current, and the accessors read the current record. Strings stay valid
// until the next find. Callers serialise a find with its reads.
class ViewerCatalog {
public:
    virtual int32_t GetId() = 0;                          // slot 0
    virtual const char *GetSourceUrl() = 0;               // slot 1
    virtual const char *GetExtension() = 0;               // slot 2
    virtual const char *GetMimeType() = 0;                // slot 3
    virtual void reservedSlot4() = 0;
    virtual uint32_t GetExpires() = 0;                    // slot 5, seconds since 1970 UTC, 0 = never
    virtual uint32_t GetLastModified() = 0;               // slot 6, 0 = unknown
    virtual const char *GetReplacementUrl() = 0;          // slot 7
    virtual int32_t FindById(int32_t id) = 0;             // slot 8, non-zero when found
    virtual int32_t FindByUrl(const char *url) = 0;       // slot 9, non-zero when found

protected:
    ~ViewerCatalog() = default;
};

#endif
