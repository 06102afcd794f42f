// InputFromViewer: an input buffer over the text blocks a viewer delivers
// (trvViewerInfo.readTextBlock), so that a text importer reads a viewer's
// document like any byte stream. It owns the viewer handle and destroys it
// on close. A block whose reported length exceeds its buffer is cut to the
// buffer.
#ifndef IMPORT_INPUTFROMVIEWER_H
#define IMPORT_INPUTFROMVIEWER_H

#include "io/inputbuffer.h"
#include "objects/messages/datetime.h"
#include "objects/memory/safenew.h"
#include "trvdll.h"

#include <cstdint>

class ImportPosition;

class InputFromViewer : public InputBuffer, public SafeObject {
public:
    // Copies the record, takes the handle, asks the viewer for the file
    // information, allocates a buffer of the record's block size and
    // positions at the start.
    InputFromViewer(const trvViewerInfo &info, trvViewerHandle handle);
    ~InputFromViewer() override;

    int32_t refill() override;
    int open(const char *path, int32_t mode) override;
    // Destroys the viewer.
    int close() override;
    int rewind() override;
    void getDateTime(DateTime &out) override { out.assign(date_); }
    const char *getName() override { return fileInfo_.filename; }
    void getFileInfo(trvFileInfo &info) override { info = fileInfo_; }

    // 0 after going to the position, -1 for other codes.
    int32_t control(int32_t code, const ImportPosition &position);
    void gotoPosition(const ImportPosition &position);
    // The current block's bookmark (pointer and packed format); 0.
    int getBlockPosition(ImportPosition &position) const;
    // Thousandths of the document, 1000 at the end.
    int32_t progress() const;
    bool ended() const { return ended_; }
    int32_t totalBytes() const { return totalBytes_; }
    const trvViewerInfo &viewerInfo() const { return viewerInfo_; }

private:
    trvViewerInfo viewerInfo_;
    trvViewerHandle handle_;
    ViewerTextBlock block_;
    uint32_t blockSize_;
    int32_t progressBase_ = 0;
    int32_t blockProgress_ = 0;
    DateTime date_;
    trvFileInfo fileInfo_;
    int32_t totalBytes_ = 0;
    bool ended_ = false;
};

#endif
