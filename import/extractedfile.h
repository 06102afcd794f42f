// ExtractedFile: the input source over one member extracted from a
// container, held in memory or in a temporary file of the extractor's
// ("~TXX....TMP" in the work folder's "XTMP"). Closing it (or destroying
// it) deletes that temporary file. The file information it reports is the
// member's, under the member's name. ImportFile holds it like any source.
#ifndef IMPORT_EXTRACTEDFILE_H
#define IMPORT_EXTRACTEDFILE_H

#include "import/inputsourceex.h"
#include "objects/strings/xfilename.h"
#include "trvdll.h"

#include <cstdint>

class ExtractedFile : public InputSourceEx {
public:
    // A zero-filled block of `size` bytes for the viewer to fill
    // (memoryData()); isReady() is false when it could not be had.
    ExtractedFile(int32_t size, const trvContainerItemInfo &item);
    // Opens the temporary file the viewer wrote; isReady() is false when
    // it does not open. The file is deleted on close either way.
    ExtractedFile(const char *tempName, const trvContainerItemInfo &item);
    ~ExtractedFile() override;

    bool isReady() { return isOpen() != 0; }
    // The member's file information under the member's name.
    void getFileInfo(trvFileInfo &info) const override;
    // Closes the source, then deletes a temporary file whose name keeps the
    // extractor's pattern.
    void close() override;

    const trvContainerItemInfo &item() const { return item_; }
    const XFilename &tempName() const { return tempName_; }

private:
    void takeItem(const trvContainerItemInfo &item);

    XFilename tempName_; // empty for a member held in memory
    trvContainerItemInfo item_;
};

#endif
