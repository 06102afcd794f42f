/*
 * Connects a table of plain callbacks to virtual viewer objects: each adapter looks its handle up
 * among the live objects, which the constructor enters and the destructor removes. blockCounter_
 * is -1 until a block has been delivered, and readAdapter and gotoAdapter use it with the cached
 * block to answer a rewind after a single read.
 */
#include "import/genericviewer.h"

#include "objects/memory/enginealloc.h"
#include "objects/memory/trvinputsourcereader.h"

namespace {
LiveRegistry<GenericViewer> &liveViewers()
{
    static LiveRegistry<GenericViewer> registry;
    return registry;
}
} // namespace

GenericViewer::GenericViewer(const trvInputSource *source)
{
    if (source != nullptr) {
        trvInputSourceReader reader(*source);
        reader.getFileInfo(fileInfo_);
    }
    firstBlock_.buffer = static_cast<char *>(engineAlloc(kBlockSize, "import/GENERICVIEWER", __LINE__));
    firstBlock_.bufferSize = firstBlock_.buffer != nullptr ? kBlockSize : 0;
    firstBlock_.length = 0;
    liveViewers().enter(this);
}

GenericViewer::~GenericViewer()
{
    liveViewers().leave(this);
    engineFree(firstBlock_.buffer);
    firstBlock_.buffer = nullptr;
    tag_ = 0;
}

void GenericViewer::getFileInfo(trvFileInfo &info) { info = fileInfo_; }

GenericViewer *GenericViewer::fromHandle(trvViewerHandle handle)
{
    GenericViewer *viewer = liveViewers().find(handle);
    return viewer != nullptr && viewer->tag_ == kTag ? viewer : nullptr;
}

void GenericViewer::setApi(trvViewerInfo &info)
{
    info.destroyViewer = &GenericViewer::destroyAdapter;
    info.getFileInfo = &GenericViewer::fileInfoAdapter;
    info.readTextBlock = &GenericViewer::readAdapter;
    info.gotoBookMark = &GenericViewer::gotoAdapter;
    info.blockSize = kBlockSize;
}

// An unknown handle gives null, and deleting null does nothing.
void GenericViewer::destroyAdapter(trvViewerHandle handle) { delete fromHandle(handle); }

int32_t GenericViewer::fileInfoAdapter(trvViewerHandle handle, trvFileInfo *info)
{
    GenericViewer *viewer = fromHandle(handle);
    if (viewer == nullptr || info == nullptr)
        return -1;
    viewer->getFileInfo(*info);
    return 0;
}

int32_t GenericViewer::readAdapter(trvViewerHandle handle, ViewerTextBlock *block)
{
    GenericViewer *viewer = fromHandle(handle);
    if (viewer == nullptr || block == nullptr)
        return -1;
    // On a new viewer the length is 0, so the block is read, cached and the counter becomes 0. A
    // rewind sets -1, and this branch then delivers the copy; the viewer itself still stands after
    // that block, so the following read continues correctly.
    if (viewer->blockCounter_ == -1 && viewer->firstBlock_.length > 0) {
        block->assign(viewer->firstBlock_);
    } else {
        viewer->readTextBlock(*block);
        // Capped before the block is cached, so the copy never carries a length beyond the block's
        // buffer.
        if (block->length > block->bufferSize)
            block->length = block->bufferSize;
        if (viewer->blockCounter_ == -1)
            viewer->firstBlock_.assign(*block);
    }
    ++viewer->blockCounter_;
    return 0;
}

int32_t GenericViewer::gotoAdapter(trvViewerHandle handle, ViewerBookMark *mark)
{
    GenericViewer *viewer = fromHandle(handle);
    if (viewer == nullptr || mark == nullptr)
        return -1;
    if (mark->position == 0 && viewer->blockCounter_ == 0) {
        viewer->blockCounter_ = -1; // deliver the cached first block again
        return 0;
    }
    if (mark->position == 0 && viewer->blockCounter_ == -1 && viewer->firstBlock_.length > 0)
        return 0;
    viewer->blockCounter_ = -1;
    // With the old length left in place, the next read would deliver the cached block instead of
    // text from the mark.
    viewer->firstBlock_.length = 0;
    viewer->gotoBookMark(*mark);
    return 0;
}
