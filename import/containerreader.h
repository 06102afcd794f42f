// ContainerReader: the engine's handle on one open container (an archive, a
// mail folder, anything a viewer registered with the container flag lists).
// It drives the container viewer's listing and extraction functions with the
// viewer's handle, and holds the container's own file information as the
// viewer reports it. The container importer owns one; the extractor and the
// member iteration reach it through that importer.
//
// Every item record the viewer fills is terminated in each of its text
// fields before the engine reads it, so a viewer that fills a name to the
// last byte never makes the engine read past the record.
#ifndef IMPORT_CONTAINERREADER_H
#define IMPORT_CONTAINERREADER_H

#include "import/importfileinfo.h"
#include "trvdll.h"

#include <cstdint>

class ExtractedFile;

class ContainerReader : public ImportFileInfo {
public:
    // Members below this size are extracted into memory by a viewer that
    // can do so; larger ones go to a temporary file.
    static constexpr uint32_t kMemoryLimit = 64000;

    // Copies the viewer information, takes the handle (destroyed by close),
    // asks the viewer for the container's file information and item count.
    ContainerReader(const trvViewerInfo &viewer, trvViewerHandle handle);
    ~ContainerReader();
    ContainerReader(const ContainerReader &) = delete;
    ContainerReader &operator=(const ContainerReader &) = delete;

    // Destroys the viewer's handle once; afterwards every call fails.
    void close();
    bool isOpen() const { return handle_ != nullptr; }

    // The item count (remembered after the first answer); 0 when closed or
    // when the viewer reports a negative count.
    int32_t getCount();
    // The viewer's answers, -1 when the item does not exist (and at the end
    // of the listing, and when closed). The item is cleared first.
    int32_t getFirst(trvContainerItemInfo &item);
    int32_t getNext(trvContainerItemInfo &item);
    int32_t getInfoByIndex(int32_t index, trvContainerItemInfo &item);
    int32_t getInfoByName(const char *name, trvContainerItemInfo &item);
    int32_t getIndex() const { return current_; }

    // A new source over the member (owned by the caller), or null: the item
    // is encrypted or marked not to be extracted, or the viewer failed. A
    // failure leaves no object and no temporary file behind.
    ExtractedFile *extract(trvContainerItemInfo &item);

    const trvViewerInfo &viewer() const { return viewer_; }

private:
    // Terminates every text field of a record the viewer filled.
    static int32_t settle(int32_t result, trvContainerItemInfo &item);

    int32_t itemCount_ = -1;
    int32_t current_ = 0;
    trvViewerInfo viewer_;
    trvViewerHandle handle_;
};

#endif
