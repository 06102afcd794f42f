/*
 * Feeds a viewer's text blocks to an importer as a byte stream. refill() lends block_ to the
 * viewer's readTextBlock and turns the reported length into count_, keeping the block's start and
 * progress for later arithmetic. gotoPosition() moves the viewer and empties the buffer, so the
 * next refill() reads from the new place; rewind() and control() go through it. Null function
 * pointers in the viewer record are skipped.
 */
#include "import/inputfromviewer.h"

#include "import/importposition.h"
#include "objects/strings/cstrings.h"
#include "objects/memory/enginealloc.h"

#include <cstring>

InputFromViewer::InputFromViewer(const trvViewerInfo &info, trvViewerHandle handle)
    : InputBuffer(), viewerInfo_(info), handle_(handle), blockSize_(info.blockSize != 0 ? info.blockSize : 2048)
{
    if (handle_ != nullptr && viewerInfo_.getFileInfo != nullptr)
        viewerInfo_.getFileInfo(handle_, &fileInfo_);
    // The viewer fills this array, so the last byte is forced to zero to keep getName() a
    // terminated string.
    fileInfo_.filename[sizeof fileInfo_.filename - 1] = '\0';
    void *buffer = engineAlloc(blockSize_, "import/INPUTFROMVIEWER", __LINE__);
    // With no buffer the size is 0 as well, and refill() reports the end without calling the
    // viewer.
    if (buffer == nullptr)
        blockSize_ = 0;
    setBuffer(static_cast<int32_t>(blockSize_), buffer);
    flags_ |= kOwned;
    block_.buffer = static_cast<char *>(buffer);
    block_.bufferSize = blockSize_;
    length_ = static_cast<int32_t>(fileInfo_.size);
    date_.fromPacked(fileInfo_.modified);
}

InputFromViewer::~InputFromViewer() { InputFromViewer::close(); }

int32_t InputFromViewer::refill()
{
    if (ended_ || handle_ == nullptr || block_.buffer == nullptr || viewerInfo_.readTextBlock == nullptr) {
        count_ = 0;
        flags_ |= kEnd;
        return -1;
    }
    // The new block starts where reading of the old one stopped: start 2048 with 2048 bytes
    // consumed gives 4096. The -1 left by rewind() counts as 0.
    const int32_t start = (blockStart_ < 0 ? 0 : blockStart_) + readPos_;
    progressBase_ = blockProgress_;
    // Zeroed before the call, so a viewer that returns without setting a length is taken to be at
    // its end.
    block_.length = 0;
    block_.bufferSize = blockSize_;
    viewerInfo_.readTextBlock(handle_, &block_);
    uint32_t length = block_.length;
    if (length > blockSize_)
        length = blockSize_; // a viewer never makes us read past the buffer
    block_.length = length;
    blockProgress_ = static_cast<int32_t>(block_.progress);
    if (length == 0) {
        // The viewer may have used its buffer for this call: the last
        // block is no longer held, so going back into it asks the viewer
        // to start again.
        ended_ = true;
        blockStart_ = start;
        readPos_ = 0;
        count_ = 0;
        flags_ |= kEnd;
        return -1;
    }
    blockStart_ = start;
    readPos_ = 0;
    count_ = static_cast<int32_t>(length);
    totalBytes_ += static_cast<int32_t>(length);
    return count_;
}

int InputFromViewer::open(const char *, int32_t) { return -1; }

int InputFromViewer::close()
{
    if (handle_ != nullptr && viewerInfo_.destroyViewer != nullptr)
        viewerInfo_.destroyViewer(handle_);
    // Cleared because the destructor closes again: a second call must not destroy the viewer
    // twice.
    handle_ = nullptr;
    return 0;
}

void InputFromViewer::gotoPosition(const ImportPosition &position)
{
    if (handle_ == nullptr)
        return;
    ViewerBookMark mark;
    mark.position = position.pointer;
    position.format.toBytes(mark.textFormat);
    mark.flag = 1;
    if (viewerInfo_.gotoBookMark != nullptr)
        viewerInfo_.gotoBookMark(handle_, &mark);
    ended_ = false;
    flags_ &= ~static_cast<uint32_t>(kEnd);
    count_ = 0;
    readPos_ = 0;
    blockStart_ = static_cast<int32_t>(position.pointer);
}

int InputFromViewer::rewind()
{
    totalBytes_ = 0;
    progressBase_ = 0;
    blockProgress_ = 0;
    gotoPosition(ImportPosition());
    blockStart_ = -1;
    return 0;
}

int32_t InputFromViewer::control(int32_t code, const ImportPosition &position)
{
    if (code != 17)
        return -1;
    gotoPosition(position);
    return 0;
}

int InputFromViewer::getBlockPosition(ImportPosition &position) const
{
    position.pointer = block_.bookMark.position;
    position.format.fromBytes(block_.bookMark.textFormat);
    return 0;
}

int32_t InputFromViewer::progress() const
{
    if (ended_)
        return 1000;
    const int32_t bytes = static_cast<int32_t>(block_.length);
    if (bytes <= 0)
        return progressBase_;
    // Interpolates within the block: going from 200 to 300 thousandths with 512 of 2048 bytes read
    // gives 200 + 100 * 512 / 2048 = 225.
    return progressBase_ + mulDiv(blockProgress_ - progressBase_, readPos_, bytes);
}
