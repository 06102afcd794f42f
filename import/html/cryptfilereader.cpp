/*
 * Lets a scrambled HTML document pass through the ordinary HTML reader by placing a translating
 * source beneath it. CryptInputSource makes a record whose callbacks take body offsets, add the
 * key length to reach the stored bytes and unscramble what they read. CryptFileReader owns that
 * source and the HtmlReader built on the record, and forwards viewer calls to the reader. The
 * record points back to the source, so the source must outlive the reader.
 */
#include "import/html/cryptfilereader.h"

#include "import/builtinviewer.h"
#include "import/html/htmlreader.h"
#include "import/typecodes.h"

#include <cstring>
#include <new>

void shiftScramble(unsigned char *out, const unsigned char *in, int32_t length, const char *key,
                   ScrambleDirection direction, uint32_t position)
{
    const uint32_t keyLength = key != nullptr ? static_cast<uint32_t>(std::strlen(key)) : 0;
    if (keyLength == 0 || length <= 0)
        return;
    for (int32_t i = 0; i < length; ++i) {
        // The key is walked backwards. With the 8-character format key, body byte 0 uses key[7],
        // 'L' = 76, and 76 mod 11 shifts it by 10; body byte 9 uses key[6], 'M' = 77, which gives
        // 0 and leaves the byte as it is.
        const uint32_t at = keyLength - 1 - (position + static_cast<uint32_t>(i)) % keyLength;
        const unsigned char shift =
            static_cast<unsigned char>(static_cast<unsigned char>(key[at]) % kXhtmlShiftModulus);
        // The cast wraps at 256, which keeps the shift reversible: 250 + 10 is stored as 4, and 4
        // - 10 gives 250 again.
        out[i] = static_cast<unsigned char>(direction == ScrambleDirection::kScramble ? in[i] + shift : in[i] - shift);
    }
}

void shiftScramble(XString &out, const char *in, int32_t length, const char *key, ScrambleDirection direction,
                   uint32_t position)
{
    out.clear();
    const int32_t n = length < out.capacity() - 1 ? length : out.capacity() - 1;
    if (n <= 0)
        return;
    // Copied first and then shifted in place; with an empty key the copy therefore stays as it
    // came. The input must not lie inside out, which has already been cleared.
    out.append(in, n);
    unsigned char *bytes = reinterpret_cast<unsigned char *>(out.ptrAt(0));
    shiftScramble(bytes, bytes, n, key, direction, position);
}

// ---- CryptInputSource -------------------------------------------------------

CryptInputSource::CryptInputSource(const trvInputSource &stored)
    : trvInputSourceReader(stored), key_(kXhtmlKey), headerLength_(kXhtmlKeyLength)
{
    seek(headerLength_);
}

void CryptInputSource::makeRecord(trvInputSource &record)
{
    record = source;
    record.userData = this;
    record.seek = &CryptInputSource::seekCallback;
    record.read = &CryptInputSource::readCallback;
    // The copied release and openStream belong to the stored document and know nothing of the key
    // or of the user data set above.
    record.release = nullptr;
    record.openStream = nullptr;
    record.size = source.size > headerLength_ ? source.size - headerLength_ : 0;
}

int32_t CryptInputSource::seekCallback(void *user, int32_t position)
{
    auto *self = static_cast<CryptInputSource *>(user);
    if (position < 0)
        position = 0;
    // Has to move together with the stored position, because readCallback takes both its offset
    // and its place in the key from it.
    self->bodyPosition_ = position;
    self->seek(position + self->headerLength_);
    return 0;
}

int32_t CryptInputSource::readCallback(void *user, void *buffer, int32_t count)
{
    auto *self = static_cast<CryptInputSource *>(user);
    if (buffer == nullptr || count <= 0)
        return 0;
    // The key walk follows the body position, so reads of any size and at
    // any offset unscramble alike.
    self->seek(self->bodyPosition_ + self->headerLength_);
    const int32_t got = self->read(buffer, count);
    if (got <= 0)
        return 0;
    auto *bytes = static_cast<unsigned char *>(buffer);
    shiftScramble(bytes, bytes, got, self->key_.c_str(), ScrambleDirection::kUnscramble,
                  static_cast<uint32_t>(self->bodyPosition_));
    // Advances by the bytes received, not those asked for; after a short read the key would
    // otherwise be out of step.
    self->bodyPosition_ += got;
    return got;
}

// ---- CryptFileReader --------------------------------------------------------

CryptFileReader::CryptFileReader(const trvInputSource &stored)
    : GenericViewer(&stored), source_(new (std::nothrow) CryptInputSource(stored)), inner_(nullptr),
      storedSize_(stored.size > 0 ? static_cast<uint32_t>(stored.size) : 0)
{
    if (source_ == nullptr)
        return;
    source_->makeRecord(record_);
    inner_ = new (std::nothrow) HtmlReader(record_);
}

CryptFileReader::~CryptFileReader()
{
    // The reader goes first, as its record still points to source_.
    delete static_cast<GenericViewer *>(inner_);
    delete source_;
}

void CryptFileReader::getFileInfo(trvFileInfo &info)
{
    if (inner_ == nullptr) {
        GenericViewer::getFileInfo(info);
        return;
    }
    inner_->getFileInfo(info);
    info.size = storedSize_;
}

void CryptFileReader::readTextBlock(ViewerTextBlock &block)
{
    if (inner_ == nullptr) {
        block.length = 0;
        return;
    }
    inner_->readTextBlock(block);
}

void CryptFileReader::gotoBookMark(const ViewerBookMark &mark)
{
    if (inner_ != nullptr)
        inner_->gotoBookMark(mark);
}

void registerXhtmlViewer()
{
    trvViewerInfo info;
    fillBuiltinRecord(info, "XHTML", TypeCode::kHtml, trvViewerHypertext | trvViewerRTF, nullptr);
    setBuiltinSignature(info, kXhtmlKey, kXhtmlKeyLength, 0, 100);
    GenericViewer::setApi(info);
    // setApi leaves makeViewer alone, so the factory is set here, before the record is registered.
    info.makeViewer = makeCryptFileReader;
    _trvRegisterViewer(&info);
}

trvViewerHandle makeCryptFileReader(trvInputSource *source)
{
    if (source == nullptr)
        return nullptr;
    CryptFileReader *reader = new (std::nothrow) CryptFileReader(*source);
    if (reader != nullptr && !reader->ok()) {
        delete reader;
        return nullptr;
    }
    // The adapters look handles up as GenericViewer pointers, so the conversion to that base comes
    // before the pointer is given out.
    return static_cast<GenericViewer *>(reader);
}
