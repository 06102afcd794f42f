/*
 * Turns a document's bytes into formatted lines. The constructor may sniff the encoding from a
 * sample; readLine then feeds the formatter until a line is done, taking bytes from decodedByte
 * for UTF-8 and UTF-16 and from the virtual nextByte otherwise. Derived classes change the byte
 * source and the treatment of control bytes by overriding these small hooks. Bytes or a UTF-16
 * unit read too far ahead are held in the object, so end tests and rewinding must take them into
 * account.
 */
#include "import/text/importascii.h"

#include "io/inputbuffer.h"
#include "objects/strings/casetable.h"
#include "platform/codepage.h"

#include <cstring>

namespace {

constexpr int32_t kSniffSize = 4096;

} // namespace

ImportAscii::ImportAscii(InputBuffer *source, Decoding decoding) : ImportText(source, kPushbackSize)
{
    // Sniffing runs inside the constructor, where overrides of a derived class are not yet active,
    // so it reads from the source itself and not through the virtual nextByte.
    if (decoding != Decoding::kBytes)
        sniff(decoding == Decoding::kMarkedOrUtf8);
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
    // Unmarked UTF-8 in a document that fits the sample entirely is tested a second time, and a
    // failure returns it to plain bytes. A longer document is spared this, since its sample may
    // stop inside a character.
    if (encoding_.encoding == TextEncoding::kUtf8 && encoding_.markLength == 0 && whole &&
        !isUtf8Text(sample, n, false))
        encoding_ = SniffedEncoding();
    // Undoes the sampling and skips the byte-order mark, so that the mark is not delivered as
    // text.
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
        // The end, -1, also passes through here, as does ASCII, which needs no conversion.
        if (lead < 0x80)
            return lead;
        int bytes[4];
        int count = 0;
        const int length = readUtf8Sequence(lead, [this]() { return rawByte(); }, bytes, count);
        // The loop pushes the last byte first, so bytes[1] ends on top of the stack and is the
        // next one rawByte returns.
        if (length == 0) {
            // An ill-formed sequence: its lead is a byte of the 8-bit page,
            // and what followed it is read again.
            for (int j = count; j >= 1; --j)
                held_[heldCount_++] = bytes[j];
            return lead;
        }
        char text[4];
        return utf8SequenceToAnsi(bytes, length, text);
    }
    const bool little = encoding_.encoding == TextEncoding::kUtf16LE;
    // Joins two bytes into one unit; an odd byte left at the end of the document counts as the
    // end.
    auto unit = [this, little]() -> int32_t {
        const int a = rawByte();
        const int b = a < 0 ? -1 : rawByte();
        return b < 0 ? -1 : utf16Unit(a, b, little);
    };
    // A unit held back from the previous call comes first. The member is emptied before the call
    // below, which may fill it again.
    int32_t u = heldUnit_;
    heldUnit_ = -1;
    if (u < 0)
        u = unit();
    if (u < 0)
        return -1;
    return unicodeToAnsi(readUtf16Character(u, unit, heldUnit_));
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
    // Held bytes and a held unit count as input even when the source is at its end; without them
    // the last characters would be lost.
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
    // Whole runs may bypass nextByte only if no decoding applies and the class delivers source
    // bytes unchanged.
    const bool runs = encoding_.encoding == TextEncoding::kBytes && bytesAreText() && source_ != nullptr;
    while (!format_.lineDone()) {
        if (runs) {
            // The formatter may take fewer bytes than offered; just those taken are consumed, so
            // the rest is still there for the code below or the next line.
            const int32_t taken = format_.putText(source_->unreadBytes(), source_->unreadCount());
            source_->consumeUnread(taken);
            // Else the run stopped at a control byte or at the block's end:
            // either is the next byte to read.
            if (taken > 0 && format_.lineDone())
                continue;
        }
        int byte;
        if (runs && source_->unreadCount() > 0) {
            // The byte that stopped the run, as nextByte would give it.
            byte = source_->unreadBytes()[0];
            source_->consumeUnread(1);
        } else {
            byte = encoding_.encoding != TextEncoding::kBytes ? decodedByte() : nextByte();
        }
        if (byte < 0) {
            // A 0 tells the formatter that the document has ended, which is why a 0 byte in the
            // text is turned into a blank below.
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
            // Reached by 1 to 8, 11 and 14 upwards: those below 28 go to putControl, while 28 to
            // 31 are passed on like ordinary characters.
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
    // Read-ahead from the old position must go, or it would appear before the first character. The
    // encoding found at construction is kept, so the seek again lands after the mark.
    pushback_.clear();
    heldCount_ = 0;
    heldUnit_ = -1;
    if (source_ != nullptr)
        source_->seek(encoding_.markLength);
    format_.reset();
}

ImportAnsi::ImportAnsi(InputBuffer *source) : ImportAscii(source, Decoding::kMarkedOrUtf8) {}

ImportAnsi::~ImportAnsi() = default;

// Delivers bytes without the DOS conversion, which is what lets bytesAreText return true; changing
// one means changing the other.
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
