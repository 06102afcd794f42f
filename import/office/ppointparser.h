// PPointParser: the built-in viewer of the stream "PowerPoint Document" of
// a PowerPoint 97 presentation, registered as "Microsoft PowerPoint" and
// chosen by the stream's name. The whole text is extracted through PPFile
// when the viewer is built and then handed out in blocks.
#ifndef IMPORT_PPOINTPARSER_H
#define IMPORT_PPOINTPARSER_H

#include "import/bufferedisource.h"
#include "import/genericviewer.h"
#include "objects/strings/dstring.h"
#include "trvdll.h"

#include <cstdint>

class PPointParser : public GenericViewer {
public:
    static constexpr int32_t kInputBuffer = 2048;

    // Reads the edits and extracts the text; ok() tells whether the stream
    // was a readable presentation. `source` is copied; what it reads must
    // outlive the parser.
    explicit PPointParser(const trvInputSource &source);
    ~PPointParser() override;

    // At most block size - 1 characters a call; length 0 after the last.
    void readTextBlock(ViewerTextBlock &block) override;
    // Any bookmark: back to the start of the text.
    void gotoBookMark(const ViewerBookMark &mark) override;

    bool ok() const { return ok_ != 0; }
    const DString &text() const { return text_; }

private:
    BufferedISource input_;
    DString text_;
    int32_t position_ = 0; // next character to deliver
    int32_t ended_ = 0;
    int32_t ok_ = 0;
};

// The viewer over a "PowerPoint Document" stream (a trvMakeViewerFn), or
// null when the stream is not a readable presentation (the viewer table
// then tries its next candidate), for a null source, or when memory is short.
trvViewerHandle makePPointParser(trvInputSource *source);

// Registers "Microsoft PowerPoint" (type 230) for streams named
// "PowerPoint Document".
void registerPowerPointViewer();

#endif
