// PPFile: the record structure of a PowerPoint 97 "PowerPoint Document"
// stream, for the PowerPoint viewer (import/office/ppointparser.h). It finds the
// newest user edit, follows the chain of edits to build the persist
// directory (object number to stream offset; a newer edit's offset wins),
// finds the document container and its slides, and collects the text of
// every text atom in stream order.
//
// UserEditAtom (type 4085), 28 data bytes: last slide reference (u32),
// version (u16), minor and major version (u8 each), offset of the previous
// edit (u32, 0 ends the chain), offset of its persist directory (u32),
// persist number of the document container (u32), persist number seed
// (u32), last view (u16), 2 further bytes.
// PersistPtrIncrementalBlock (6002): u32 words; a header word holds a count
// (upper 12 bits) and a first persist number (lower 20 bits), followed by
// the offsets of that many consecutive numbers.
// SlidePersistAtom (1011): the slide's persist number first (u32).
#ifndef IMPORT_PPFILE_H
#define IMPORT_PPFILE_H

#include "import/bufferedisource.h"
#include "import/office/pprecord.h"
#include "objects/strings/dstring.h"
#include "objects/strings/xstring.h"

#include <cstdint>
#include <vector>

class PPFile {
public:
    static constexpr int32_t kUnknown = -1;   // a persist number without an offset

    // Reads the stream's first bytes; `input` (not owned) must outlive this.
    // `streamName` is used in the debug log only.
    PPFile(BufferedISource &input, const char *streamName);

    // Follows the chain of edits from the edit at `offset` (negative: the
    // last one in the stream), builds the persist directory and the slide
    // list. 0, or -1 with the reason in the error log. A chain that comes
    // back to an edit it has read ends there.
    int readEdits(int32_t offset);
    // The text of the document container and then of each slide, each
    // followed by the separator line feed, form feed, line feed. 0, or -1
    // when a slide's offset is bad (the text so far stays).
    int extractText(DString &text);

    // The offset of the last top-level UserEditAtom, -1 when none or on an
    // error.
    int32_t findUserEditAtom();
    // 0, or -1 (logged) when the record at `offset` is no sound directory.
    int readPersistDirectory(int32_t offset);
    // Reads the record at the input's position: header, name, end and (for
    // an atom, when `withData`) its data as far as the stream holds it; the
    // input is then past the atom, or at a container's first child. 0, or -1
    // when no whole header is left.
    int readRecord(PPRecord &record, bool withData = true);
    // Appends to the log, sets the error flag, writes the log to the debug
    // log; returns -1.
    int error(const char *message, int64_t value, const char *extra = nullptr);

    bool hasError() const { return errorFlag_ != 0; }
    bool notSupported() const { return notSupported_ != 0; }
    const XString &errorLog() const { return errorLog_; }
    const std::vector<int32_t> &slides() const { return slides_; }
    // The stream offset of a persist number, kUnknown when none.
    int32_t persistOffset(int64_t number) const;

private:
    // Walks the record at the input's position and, for a container, every
    // record up to its end.
    int collectSlides();
    int collectText(DString &text);
    int seek(int64_t offset);

    XString errorLog_;
    int32_t errorFlag_ = 0;
    int32_t notSupported_ = 0;
    BufferedISource &input_;
    uint8_t currentEdit_[28] = {};
    std::vector<int32_t> slides_;          // persist numbers in stream order
    std::vector<int32_t> persistDirectory_; // offsets by persist number
    const char *streamName_;
    int64_t recordsLeft_ = 0;              // records the text walk may still read
};

#endif
