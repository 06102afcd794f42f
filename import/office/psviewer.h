// PSViewer: the "Properties" viewer, which shows a property-set stream of a
// compound document (its summary information and user-defined properties)
// as RTF text: a "Document Properties" heading and one labelled field per
// named text property. The compound-document importer hands it the summary
// streams of a document through the viewer registry; the RTF reader turns
// its blocks into lines and words.
//
// The stream is read whole, however large (a preview picture can make it
// hundreds of kilobytes), bounded by what its source delivers; the RTF goes
// out over as many blocks as it takes.
#ifndef IMPORT_PSVIEWER_H
#define IMPORT_PSVIEWER_H

#include "import/liveregistry.h"
#include "import/rtfmaker.h"
#include "objects/memory/safenew.h"
#include "objects/memory/trvinputsourcereader.h"
#include "trvdll.h"

#include <cstdint>

class PSViewer : public trvInputSourceReader, public SafeObject {
public:
    // Over a copy of the record; nothing is read before the first block.
    explicit PSViewer(const trvInputSource &source);
    ~PSViewer() override;
    PSViewer(const PSViewer &) = delete;
    PSViewer &operator=(const PSViewer &) = delete;

    // The next block of the RTF text, at most bufferSize - 1 bytes, NUL
    // terminated; length 0 ends the document (also for a stream that is no
    // valid property set, or a block without a buffer), the buffer then
    // untouched. The bookmark holds
    // the block's offset in the text, progress the thousandths delivered.
    void readTextBlock(ViewerTextBlock &block);
    // Back to the block at the mark's offset (0 or beyond the text: the
    // start).
    void rewind(const ViewerBookMark &mark);

    // The RTF the stream gives (built on first use); empty when invalid.
    const RtfMaker &text();

    // The live viewer behind a handle, or null.
    static PSViewer *fromHandle(trvViewerHandle handle);
    LiveRegistry<PSViewer>::Links &liveLinks() { return liveLinks_; }

private:
    void build();

    bool done_;          // the stream has been read and its RTF built
    RtfMaker rtf_;
    int32_t offset_;     // next byte of rtf_ to deliver
    LiveRegistry<PSViewer>::Links liveLinks_;
};

// Registers "Properties" (type 224, RTF text): streams whose name matches
// "*summary*" and that begin FE FF 00 00.
void registerPropertiesViewer();

#endif
