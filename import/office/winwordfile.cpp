/*
 * Turns a Word document into a run of one-byte characters in layers. open() reads the fixed
 * header, settles the generation and finds where the text lies: one contiguous byte range, or a
 * piece table that maps character positions to file offsets. readText() serves a character range
 * from either form, getChar() buffers it in blocks of 512 and advances position_, and
 * readBlockText() translates control codes and drops field codes through skipFieldCode(). open()
 * has to come first; it ends with rewind(), which resets the reading state that the upper layers
 * share.
 */
#include "import/office/winwordfile.h"

#include "objects/messages/debuglog.h"
#include "objects/strings/xstring.h"
#include "platform/byteorder.h"
#include "platform/codepage.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int32_t kIdentifier = 0x00;
constexpr int32_t kFlags = 0x0A;
constexpr int32_t kFlags2 = 0x0B;
constexpr int32_t kFirstOffset = 0x18;
constexpr int32_t kEndOffset = 0x1C;
constexpr uint8_t kTemplateBit = 0x01;
constexpr uint8_t kComplexBit = 0x04;
constexpr uint8_t kTableOneBit = 0x02;

// A field lies in the text as begin, code, separator, result, end. Separator and result may be
// absent, and fields can nest, so readers have to count begins and ends.
constexpr char kFieldBegin = 19;
constexpr char kFieldSeparator = 20;
constexpr char kFieldEnd = 21;

int32_t generationOf(uint16_t identifier)
{
    switch (identifier) {
    case 0xA59B:
        return 1;
    case 0xA5DB:
        return 2;
    case 0xA5EC:
        return 8;
    default:
        return 6;
    }
}

const char *nameOf(const trvInputSource &source) { return source.name != nullptr ? source.name : ""; }

} // namespace

WinWordFile::WinWordFile() : charBuffer_(kCharBufferSize), input_(kInputSize) {}

WinWordFile::~WinWordFile() = default;

int32_t WinWordFile::headerI32(int32_t offset) const { return getI32(header_ + offset, header_ + kHeaderSize); }

int32_t WinWordFile::headerI16(int32_t offset) const { return getI16(header_ + offset, header_ + kHeaderSize); }

void WinWordFile::open(const trvInputSource &source)
{
    status_ = 0;
    textLength_ = 0;
    pieces_.clear();
    // Cleared first so that a file shorter than the header leaves zeros, not the previous
    // document's bytes. An empty file thus gets generation 6, table length 0 and first offset 0,
    // which is below kMinTextOffset and sets kBadHeader.
    std::memset(header_, 0, sizeof header_);
    input_.attach(source);
    input_.seek(0);
    input_.read(header_, kHeaderSize);
    // The cast keeps only the low 16 bits, so the identifier compares equal to the constants
    // whether or not the signed read extended its top bit.
    generation_ = generationOf(static_cast<uint16_t>(headerI16(kIdentifier)));
    firstOffset_ = headerI32(kFirstOffset);
    endOffset_ = headerI32(kEndOffset);

    int32_t tableOffset = 0;
    int32_t tableLength = 0;
    switch (generation_) {
    case 1:
        tableOffset = headerI32(0x112);
        tableLength = headerI16(0x116);
        break;
    case 2:
        tableOffset = headerI32(0x11E);
        tableLength = headerI16(0x122);
        break;
    case 8:
        tableOffset = headerI32(0x1A2);
        tableLength = headerI32(0x1A6);
        break;
    default:
        tableOffset = headerI32(0x160);
        tableLength = headerI32(0x164);
        break;
    }
    // Without a positive table length even a generation 8 file counts as not complex, and its text
    // is the plain range from firstOffset_ to endOffset_.
    complex_ = tableLength > 0 && ((header_[kFlags] & kComplexBit) != 0 || generation_ == 8) ? 1 : 0;

    if (!complex_) {
        if (firstOffset_ < kMinTextOffset || endOffset_ > source.size || endOffset_ < firstOffset_) {
            status_ |= kBadHeader;
            debugLog("WinWordFile: bad header in", nameOf(source));
        } else {
            textLength_ = endOffset_ - firstOffset_;
        }
    } else {
        // Up to generation 6 the table lies in the same stream as the text, so this moves the
        // position of input_. That does no harm, because readText() seeks before it reads.
        const bool read = generation_ < 8 ? pieces_.read(input_, tableOffset, tableLength, generation_)
                                          : readTableStream(source, tableOffset, tableLength);
        if (!read || !pieces_.isValid()) {
            status_ |= kBadPieceTable;
            debugLog("WinWordFile: bad piece table in ", nameOf(source));
        } else {
            textLength_ = pieces_.textLength();
        }
    }
    // Any status bit makes isOk() false, so a template is refused by that test even though its
    // text length has been worked out.
    if ((header_[kFlags] & kTemplateBit) != 0) {
        status_ |= kTemplate;
        debugLog("WinWordFile: file is template: ", nameOf(source));
    }
    // Has to stay last: it already reads the first text block, and for that needs complex_, the
    // offsets and the piece table of this document.
    rewind();
}

bool WinWordFile::readTableStream(const trvInputSource &source, int32_t offset, int32_t length)
{
    if (source.openStream == nullptr)
        return false;
    char name[16];
    std::snprintf(name, sizeof name, "%dTable", (header_[kFlags2] & kTableOneBit) != 0 ? 1 : 0);
    trvInputSource table;
    if (source.openStream(source.userData, name, &table) != 0)
        return false;
    // Released however the reading ends: a compound-file error met in the
    // stream passes through here to the compound-document viewer.
    struct Release {
        // The guard is set up only after openStream has succeeded, and before the validity test,
        // so a record that opened but proves invalid is released as well.
        trvInputSource &stream;
        ~Release()
        {
            if (stream.release != nullptr)
                stream.release(stream.userData);
        }
    } release{table};
    if (!table.isValid())
        return false;
    // Declared after the guard and therefore destroyed before it: the buffered reader is gone by
    // the time the stream under it is released.
    BufferedISource tableInput(table, kInputSize);
    return pieces_.read(tableInput, offset, length, generation_);
}

void WinWordFile::rewind()
{
    endFlag_ = 0;
    position_ = 0;
    bufferStart_ = 0;
    openResults_ = 0;
    charBuffer_.clear();
    // The first block is read and put back, so that a reader's first look
    // at the text costs no second read.
    char first[kCharBufferSize];
    const int32_t got = readText(first, 0, kCharBufferSize);
    if (got > 0) {
        charBuffer_.setData(first, got);
        position_ = got;
    }
}

int32_t WinWordFile::readText(char *buffer, int32_t p, int32_t count)
{
    if (count <= 0 || p < 0)
        return 0;
    if (!complex_ || !pieces_.isValid()) {
        // Summed in 64 bits because both parts may be large. With text from 768 to 1000, position
        // 200 and a count of 512, the start is 968 and the count is cut to 32; position 232 gives
        // 0, the end.
        const int64_t start = static_cast<int64_t>(firstOffset_) + p;
        if (start >= endOffset_)
            return 0;
        if (start + count > endOffset_)
            count = static_cast<int32_t>(endOffset_ - start);
        if (input_.seek(static_cast<int32_t>(start)) != 0)
            return 0;
        return input_.read(buffer, count);
    }
    int32_t piece = pieces_.findPiece(p);
    if (piece < 0)
        return 0;
    // Positions come from the file: a damaged table may hold any of them.
    const int64_t offsetInPiece = static_cast<int64_t>(p) - pieces_.entry(piece).position;
    if (offsetInPiece < 0 || offsetInPiece >= pieces_.entry(piece).length)
        return 0;
    int32_t within = static_cast<int32_t>(offsetInPiece);
    int32_t delivered = 0;
    // A request may span pieces. With pieces of 600 and 1000 characters, position 510 and a count
    // of 512, the first gives 90 and the second 422. Only the first piece is entered part way,
    // hence within is set to 0 after it.
    for (; piece < pieces_.count() && count > 0; ++piece) {
        const PieceEntry &entry = pieces_.entry(piece);
        const int32_t take = count < entry.length - within ? count : entry.length - within;
        if (take <= 0)
            break;
        int32_t got = 0;
        if (!entry.twoByte) {
            const int64_t at = static_cast<int64_t>(entry.offset) + within;
            if (at > INT32_MAX || input_.seek(static_cast<int32_t>(at)) != 0)
                break;
            got = input_.read(buffer + delivered, take);
        } else {
            // A character takes two bytes here, so the distance into the piece doubles: 10
            // characters into a piece at offset 2048 is byte 2068. The sum is checked before it is
            // narrowed for the seek.
            const int64_t at = static_cast<int64_t>(entry.offset) + 2 * static_cast<int64_t>(within);
            if (at > INT32_MAX || input_.seek(static_cast<int32_t>(at)) != 0)
                break;
            // UTF-16 units one by one into the ANSI page, so that each
            // character position stays one byte.
            for (; got < take; ++got) {
                unsigned char unit[2];
                if (input_.read(unit, 2) != 2)
                    break;
                const uint32_t codePoint = static_cast<uint32_t>(unit[0] | unit[1] << 8);
                buffer[delivered + got] = static_cast<char>(unicodeToAnsi(codePoint));
            }
        }
        if (got <= 0)
            break;
        delivered += got;
        count -= got;
        // A short read ends the request. Going on with the next piece would put its characters at
        // positions that belong to the missing ones.
        if (got < take)
            break;
        within = 0;
    }
    return delivered;
}

int WinWordFile::getChar()
{
    if (charBuffer_.bytesLeft() > 0)
        return charBuffer_.getc();
    bufferStart_ = position_;
    char block[kCharBufferSize];
    const int32_t got = readText(block, position_, kCharBufferSize);
    // A 0 in the text and the end of the text return the same value; only endFlag_ tells them
    // apart. It stays set until rewind().
    if (got <= 0) {
        endFlag_ = 1;
        return 0;
    }
    charBuffer_.setData(block, got);
    position_ += got;
    return charBuffer_.getc();
}

bool WinWordFile::skipFieldCode()
{
    // Depth starts at 1 for the begin already consumed. A field nested in the code raises it to 2,
    // so its separator is passed over and its end brings the depth back to 1. An end that reaches
    // 0 means the field had no result.
    int32_t depth = 1;
    for (int32_t read = 0; read < kMaxFieldCode; ++read) {
        const int c = getChar();
        if (c == 0 && endFlag_)
            return false;
        if (c == kFieldBegin) {
            ++depth;
        } else if (c == kFieldEnd) {
            if (--depth == 0)
                return false;
        } else if (c == kFieldSeparator && depth == 1) {
            return true;
        }
    }
    // A code this long is taken for damage: the rest of the field is text,
    // and its separator and end are dropped with the result's.
    return true;
}

void WinWordFile::readBlockText(XString &s)
{
    // A small buffer still gets text: the margin would leave it none, and a
    // block of length 0 ends the document.
    const int32_t limit = s.capacity() > 2 * kCharBufferSize ? s.capacity() - kCharBufferSize : s.capacity() - 1;
    while (s.length() < limit) {
        const int c = getChar();
        // Codes from 28 up are plain text and skip the switch; all the control codes treated below
        // are lower.
        if (c >= 28) {
            s << static_cast<char>(c);
            continue;
        }
        switch (c) {
        case 0:
            // A 0 inside the text is dropped, while at the end it stops the block. Text gathered
            // so far is kept, and the next call then adds nothing.
            if (endFlag_)
                return;
            break;
        case 7:
            s << ' ';
            break;
        case 10:
            break;
        case 11:
        case 13:
        case 14:
            s << '\n';
            break;
        case kFieldBegin:
            // Counted only when a result follows. If the field ended inside skipFieldCode(), its
            // end mark is already consumed and a count would never be taken back.
            if (skipFieldCode())
                ++openResults_;
            break;
        case kFieldSeparator:
        case kFieldEnd:
            // Marks of an open result are dropped, and each end closes one. The count is a member
            // because a result may run on into the next block. With no result open, the mark is
            // passed on as an ordinary character.
            if (openResults_ > 0) {
                if (c == kFieldEnd)
                    --openResults_;
                break;
            }
            s << static_cast<char>(c);
            break;
        default:
            s << static_cast<char>(c);
            break;
        }
    }
}
