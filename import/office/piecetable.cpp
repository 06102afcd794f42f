/*
 * Loads a document's piece table and maps character positions to pieces. read() steps over skipped
 * records to the table record, derives the piece count from the table's byte size, then takes all
 * positions before the descriptors, because a piece's length comes from two neighbouring
 * positions. count_ and valid_ are set only once everything has been read; failures after entries_
 * has grown clear it again. findPiece() depends on the strictly increasing positions checked there
 * and remembers its last hit in lastFound_, so a lookup changes the object.
 */
#include "import/office/piecetable.h"

#include "import/bufferedisource.h"
#include "objects/messages/debuglog.h"
#include "objects/strings/xstring.h"

namespace {

constexpr uint8_t kSkippedRecord = 1;
constexpr uint8_t kTableRecord = 2;
constexpr uint32_t kOffsetFlags = 0x70000000u;   // bits 28 to 30
constexpr uint32_t kSingleByte = 0x40000000u;    // bit 30
constexpr int32_t kDescriptorSize = 8;
constexpr int32_t kEntrySize = 12;              // a position and a descriptor

} // namespace

void PieceTable::clear()
{
    entries_.clear();
    count_ = 0;
    valid_ = 0;
    lastFound_ = 0;
}

bool PieceTable::read(BufferedISource &input, int32_t offset, int32_t length, int32_t generation)
{
    clear();
    if (offset < 0 || length <= 0 || input.seek(offset) != 0)
        return false;
    const int64_t end = static_cast<int64_t>(offset) + length;
    bool found = false;
    // The limit applies to where a record starts; the table itself may run past it.
    while (!found && input.tell() < end) {
        if (input.atEnd())
            return false;
        const int type = input.getc();
        if (type == kSkippedRecord) {
            // Going through uint16_t keeps a length of 0x8000 or more a forward skip instead of a
            // negative one.
            const int32_t skip = static_cast<uint16_t>(input.readShort());
            if (input.seek(input.tell() + skip) != 0)
                return false;
        } else if (type == kTableRecord) {
            found = true;
        } else {
            return false;
        }
    }
    if (!found)
        return false;
    const uint32_t size = generation < 6 ? static_cast<uint32_t>(static_cast<int32_t>(input.readShort()))
                                         : static_cast<uint32_t>(input.readLong());
    // n pieces take 4(n + 1) bytes of positions and 8n of descriptors, 12n + 4 in all, so a size
    // of 28 gives 2. A size below 4, or a negative 16-bit one, wraps to a huge count and fails the
    // limit.
    const uint32_t n = (size - 4u) / kEntrySize;
    if (n > static_cast<uint32_t>(kMaxPieces))
        return false;
    const int32_t pieces = static_cast<int32_t>(n);
    entries_.resize(static_cast<size_t>(pieces) + 1);
    for (int32_t i = 0; i <= pieces; ++i) {
        const int32_t position = input.readLong();
        if (input.atEnd() && input.bytesLeft() == 0 && i < pieces) {
            clear();
            return false;
        }
        if (i > 0 && position <= entries_[static_cast<size_t>(i) - 1].position) {
            clear();
            return false;
        }
        entries_[static_cast<size_t>(i)].position = position;
    }
    for (int32_t i = 0; i < pieces; ++i) {
        uint8_t descriptor[kDescriptorSize] = {};
        if (input.read(descriptor, kDescriptorSize) != kDescriptorSize) {
            clear();
            return false;
        }
        const uint32_t raw = static_cast<uint32_t>(descriptor[2]) | static_cast<uint32_t>(descriptor[3]) << 8 |
                             static_cast<uint32_t>(descriptor[4]) << 16 | static_cast<uint32_t>(descriptor[5]) << 24;
        // The signed comparison also refuses an offset word with bit 31 set.
        if (static_cast<int32_t>(raw) < kMinOffset) {
            clear();
            return false;
        }
        PieceEntry &piece = entries_[static_cast<size_t>(i)];
        uint32_t fileOffset = raw & ~kOffsetFlags;
        piece.twoByte = 0;
        if (generation == 8) {
            // For example, 0x40000800 loses its flag bits to become 0x800 and is halved to 1024.
            if ((raw & kSingleByte) != 0)
                fileOffset /= 2;
            else
                piece.twoByte = 1;
        }
        piece.offset = static_cast<int32_t>(fileOffset);
        // Positions increase strictly, so the difference fits when both do.
        piece.length = static_cast<int32_t>(static_cast<int64_t>(entries_[static_cast<size_t>(i) + 1].position) -
                                            piece.position);
    }
    entries_[static_cast<size_t>(pieces)].length = 0;
    count_ = pieces;
    // A size of 4 to 15 gives no pieces: read() still returns true, but isValid() is false and
    // findPiece() finds nothing.
    valid_ = pieces > 0 ? 1 : 0;
    if (debugLogIsOn())
        logTable();
    return true;
}

void PieceTable::logTable() const
{
    debugLog("Piece\t", "cp\t", "fc\tlen\tUnicode\n");
    for (int32_t i = 0; i < count_; ++i) {
        const PieceEntry &piece = entries_[static_cast<size_t>(i)];
        XString line(128);
        line << i << '\t' << piece.position << '\t' << piece.offset << '\t' << piece.length << '\t' << piece.twoByte;
        debugLog(line.c_str());
    }
}

int32_t PieceTable::textLength() const
{
    int64_t sum = 0;
    for (int32_t i = 0; i < count_; ++i)
        sum += entries_[static_cast<size_t>(i)].length;
    return sum > INT32_MAX ? INT32_MAX : static_cast<int32_t>(sum);
}

int32_t PieceTable::findPiece(int32_t p)
{
    if (!valid_)
        return -1;
    if (p == 0)
        lastFound_ = 0;
    // The range is half-open, so a position where two pieces meet belongs to the later one. The
    // closing entry makes i + 1 valid for the last piece.
    const auto holds = [&](int32_t i) {
        return entries_[static_cast<size_t>(i)].position <= p && p < entries_[static_cast<size_t>(i) + 1].position;
    };
    for (int32_t i = lastFound_; i < count_; ++i)
        if (holds(i))
            return lastFound_ = i;
    // Wraps round to the pieces before the last hit, which serves lookups that go backwards.
    for (int32_t i = 0; i < lastFound_ && i < count_; ++i)
        if (holds(i))
            return lastFound_ = i;
    return -1;
}
