// GenericViewer: the base of the built-in viewers that use the text-block
// interface of viewer plug-ins. A GenericViewer is the handle such a viewer
// gives out; setApi installs adapters in a trvViewerInfo that reach the
// viewer's virtual operations through the handle. The first block of a
// document is cached, so that a rewind right after it (the registry reads
// the start of a document twice) does not make the viewer read it again.
//
// Handles that are not live GenericViewers are ignored by the adapters.
#ifndef IMPORT_GENERICVIEWER_H
#define IMPORT_GENERICVIEWER_H

#include "import/liveregistry.h"
#include "objects/memory/safenew.h"
#include "trvdll.h"

#include <cstdint>

class GenericViewer : public SafeObject {
public:
    static constexpr uint32_t kTag = 0x12345678;
    static constexpr uint32_t kBlockSize = 32000;

    // The file information from the source; an empty cached block.
    explicit GenericViewer(const trvInputSource *source);
    virtual ~GenericViewer();
    GenericViewer(const GenericViewer &) = delete;
    GenericViewer &operator=(const GenericViewer &) = delete;

    virtual void getFileInfo(trvFileInfo &info);
    // Fills the block with the next text; a length of 0 ends the document.
    virtual void readTextBlock(ViewerTextBlock &block) = 0;
    virtual void gotoBookMark(const ViewerBookMark &mark) = 0;

    // Installs the adapters and a block size of 32000.
    static void setApi(trvViewerInfo &info);
    // The live viewer behind a handle, or null.
    static GenericViewer *fromHandle(trvViewerHandle handle);

    int32_t blockCounter() const { return blockCounter_; }
    LiveRegistry<GenericViewer>::Links &liveLinks() { return liveLinks_; }

protected:
    trvFileInfo fileInfo_;

private:
    static void destroyAdapter(trvViewerHandle handle);
    static int32_t fileInfoAdapter(trvViewerHandle handle, trvFileInfo *info);
    static int32_t readAdapter(trvViewerHandle handle, ViewerTextBlock *block);
    static int32_t gotoAdapter(trvViewerHandle handle, ViewerBookMark *mark);

    uint32_t tag_ = kTag;
    ViewerTextBlock firstBlock_;
    int32_t blockCounter_ = -1;
    LiveRegistry<GenericViewer>::Links liveLinks_;
};

#endif
