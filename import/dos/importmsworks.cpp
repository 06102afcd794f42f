/*
 * Reads Works documents by giving the Word for DOS reader another header check. checkHeader takes
 * the text's bounds from the header, limits the source to the end of the text and leaves it at the
 * start. The constructor and rewind both go through it, and the registration function offers the
 * same factory under each signature.
 */
#include "import/dos/importmsworks.h"

#include "import/builtinviewer.h"
#include "import/typecodes.h"
#include "io/inputbuffer.h"
#include "platform/byteorder.h"

namespace {

constexpr int32_t kHeaderSize = 42;
constexpr int32_t kStartOffset = 34;
constexpr int32_t kEndOffset = 38;
constexpr uint8_t kWindowsMark = 6;
constexpr int16_t kSignatureLength = 3;
constexpr int16_t kConfidence = 100;
const char *const kSignatures[] = {"\x01\xFE\x01", "\x06\xFE\x01", "\x04\xFE\x01", "\x04\xFE\x0D"};

} // namespace

ImportMSWorks::ImportMSWorks(InputBuffer *source) : ImportMSWord(source)
{
    ImportMSWorks::checkHeader();
}

ImportMSWorks::~ImportMSWorks() = default;

int ImportMSWorks::checkHeader()
{
    pushback_.clear();
    if (source_ == nullptr)
        return -1;
    uint8_t header[kHeaderSize] = {};
    source_->seek(0);
    const int32_t got = source_->read(header, sizeof header);
    const uint8_t *end = header + (got > 0 ? got : 0);
    ansi_ = got > 0 && header[0] == kWindowsMark ? 1 : 0;
    buildCharTable();
    format_.reset();
    textStart_ = getI32(header + kStartOffset, end);
    textEnd_ = getI32(header + kEndOffset, end);
    // A short read is refused even if its offsets look valid. An empty text passes, for example
    // with both offsets 128. As the end is at least 128, the 42 header bytes stay inside the
    // shortened source and rewind can read them again.
    if (got != kHeaderSize || textStart_ < kTextStart || textStart_ > textEnd_ || textEnd_ > fileLength_)
        return -1;
    source_->setLength(textEnd_);
    source_->seek(textStart_);
    return 0;
}

void ImportMSWorks::rewind() { checkHeader(); }

void *makeImportMSWorks(trvInputSource *source) { return makeBuiltinImport<ImportMSWorks>(source); }

void registerMSWorksViewer()
{
    for (const char *signature : kSignatures) {
        trvViewerInfo info;
        fillBuiltinRecord(info, "Microsoft Works", TypeCode::kWorks, trvViewerBuiltIn, makeImportMSWorks);
        setBuiltinSignature(info, signature, kSignatureLength, 0, kConfidence);
        _trvRegisterViewer(&info);
    }
}
