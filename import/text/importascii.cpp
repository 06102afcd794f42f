#include "import/text/importascii.h"

#include "io/inputbuffer.h"
#include "objects/strings/casetable.h"
#include "platform/codepage.h"

#include <cstring>

namespace {

constexpr int32_t kSniffSize = 4096;

} // namespace

ImportAscii::ImportAscii(InputBuffer *source, bool decode) : ImportText(source, kPushbackSize)
{
    if (decode)
        sniff(false);
}

void ImportAscii::sniff(bool unmarkedUtf8)
{
    encoding_ = SniffedEncoding();
    heldCount_ = 0;
    heldUnit_ = -1;
    if (source_ == nullptr)
        return;
    unsigned char sample[kSniffSize];
    size_t n = 0;
    source_->seek(0);
    // The block's bytes at once; a byte at a time where the block ends.
    while (n < sizeof sample) {
        const size_t ready = static_cast<size_t>(source_->unreadCount());
        if (ready > 0) {
            const size_t take = ready < sizeof sample - n ? ready : sizeof sample - n;
            std::memcpy(sample + n, source_->unreadBytes(), take);
            source_->consumeUnread(static_cast<int32_t>(take));
            n += take;
            continue;
        }
        const int b = source_->nextByte();
        if (b < 0)
            break;
        sample[n++] = static_cast<unsigned char>(b);
    }
    // A sample that ends before the document does may cut a sequence.
    const bool whole = source_->position() >= source_->getLength();
    encoding_ = sniffEncoding(sample, n, unmarkedUtf8);
    if (encoding_.encoding == TextEncoding::kUtf8 && encoding_.markLength == 0 && whole &&
        !isUtf8Text(sample, n, false))
        encoding_ = SniffedEncoding();
    source_->seek(encoding_.markLength);
}

int ImportAscii::rawByte()
{
    if (heldCount_ > 0)
        return held_[--heldCount_];
    return source_ == nullptr ? -1 : source_->nextByte();
}

int ImportAscii::decodedByte()
{
    if (encoding_.encoding == TextEncoding::kUtf8) {
        const int lead = rawByte();
        if (lead < 0x80)
            return lead;
        unsigned char low;
        unsigned char high;
        const int trail = utf8Trail(static_cast<unsigned char>(lead), low, high);
        char bytes[4] = {static_cast<char>(lead), 0, 0, 0};
        for (int k = 1; k <= trail; ++k) {
            const int b = rawByte();
            if (b < low || b > high) {
                // An ill-formed sequence: its lead is a byte of the 8-bit
                // page, and what followed it is read again.
                if (b >= 0)
                    held_[heldCount_++] = b;
                for (int j = k - 1; j >= 1; --j)
                    held_[heldCount_++] = static_cast<unsigned char>(bytes[j]);
                return lead;
            }
            bytes[k] = static_cast<char>(b);
            low = 0x80;
            high = 0xBF;
        }
        if (trail < 0)
            return lead;
        char out = '?';
        utf8ToAnsi(bytes, static_cast<size_t>(trail + 1), &out, 1);
        return static_cast<unsigned char>(out);
    }
    auto unit = [this]() -> int32_t {
        if (heldUnit_ >= 0) {
            const int32_t u = heldUnit_;
            heldUnit_ = -1;
            return u;
        }
        const int a = rawByte();
        const int b = a < 0 ? -1 : rawByte();
        if (b < 0)
            return -1;
        return encoding_.encoding == TextEncoding::kUtf16LE ? a | (b << 8) : (a << 8) | b;
    };
    const int32_t u = unit();
    if (u < 0)
        return -1;
    if (u >= 0xD800 && u <= 0xDBFF) {
        // A pair stands for a character beyond the page; a lone high half
        // is '?' and the unit after it is a character of its own.
        const int32_t next = unit();
        if (next >= 0 && (next < 0xDC00 || next > 0xDFFF))
            heldUnit_ = next;
        return '?';
    }
    return unicodeToAnsi(static_cast<uint32_t>(u));
}

ImportAscii::~ImportAscii() = default;

int ImportAscii::nextByte()
{
    if (source_ == nullptr)
        return -1;
    const int byte = source_->nextByte();
    return byte < 0 ? -1 : static_cast<uint8_t>(oemToAnsiChar(static_cast<char>(byte)));
}

bool ImportAscii::bytesRemain()
{
    return heldCount_ > 0 || heldUnit_ >= 0 || (source_ != nullptr && source_->position() < source_->getLength());
}

void ImportAscii::putControl(uint8_t byte)
{
    format_.putLiteral(byte);
}

int ImportAscii::readLine()
{
    if (!bytesRemain())
        return format_.finishInput();
    format_.startLine();
    const bool runs = encoding_.encoding == TextEncoding::kBytes && bytesAreText() && source_ != nullptr;
    while (!format_.lineDone()) {
        if (runs) {
            const int32_t taken = format_.putText(source_->unreadBytes(), source_->unreadCount());
            source_->consumeUnread(taken);
            if (taken > 0)
                continue;
        }
        const int byte = encoding_.encoding != TextEncoding::kBytes ? decodedByte() : nextByte();
        if (byte < 0) {
            format_.putChar(0);
            break;
        }
        switch (byte) {
        case 0:
            format_.putChar(' ');
            break;
        case 9:
        case 10:
        case 12:
        case 13:
            format_.putChar(static_cast<uint8_t>(byte));
            break;
        default:
            if (byte < 28)
                putControl(static_cast<uint8_t>(byte));
            else
                format_.putChar(static_cast<uint8_t>(byte));
        }
    }
    return format_.endReached() ? -1 : 0;
}

void ImportAscii::rewind()
{
    pushback_.clear();
    heldCount_ = 0;
    heldUnit_ = -1;
    if (source_ != nullptr)
        source_->seek(encoding_.markLength);
    format_.reset();
}

// The sniff for ANSI text alone: the base's own sniff would be replaced.
ImportAnsi::ImportAnsi(InputBuffer *source) : ImportAscii(source, false) { sniff(true); }

ImportAnsi::~ImportAnsi() = default;

int ImportAnsi::nextByte()
{
    return source_ == nullptr ? -1 : source_->nextByte();
}

void ImportAnsi::putControl(uint8_t byte)
{
    // The formatter ignores an escape given as a character.
    if (byte == 27)
        format_.putChar(byte);
    else
        format_.putLiteral(byte);
}
