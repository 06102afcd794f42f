/*
 * Turns WordPerfect 5.x files into lines of text and recognises such files by their header.
 * readLine() takes bytes from the file, looks each up in kBytes and passes characters to format_,
 * while function bytes go to fixedFunction() or variableFunction(). A variable function whose text
 * belongs to the document stays open: its trailer's position waits on ends_, with a matching entry
 * on notes_, until the reading reaches it and endFunction() steps over the trailer. Text made up
 * here, such as the summary or a note's brackets, goes through pushback_, which is read before the
 * file. After damage() reading stops until clearState() resets the flag.
 */
#include "import/wordperfect/importwordperfect.h"

#include "import/builtinviewer.h"
#include "import/engineservices.h"
#include "import/importposition.h"
#include "import/textformat.h"
#include "import/textline.h"
#include "import/typecodes.h"
#include "import/wordperfect/wp6file.h"
#include "import/wordperfect/wpcharmap.h"
#include "io/inputbuffer.h"
#include "objects/messages/debuglog.h"
#include "objects/strings/xstring.h"
#include "platform/byteorder.h"

#include <cstring>
#include <set>

namespace {

constexpr const char kSignature[] = "\xffWPC";
constexpr int16_t kSignatureLength = 4;
constexpr int16_t kConfidence = 100;
constexpr int32_t kLeftMargin = 10;
constexpr int32_t kRightMargin = 80;
constexpr int32_t kUnitsPerColumn = 120;
constexpr int32_t kFirstVisible = 27;
constexpr int32_t kPrefixStart = 16;
constexpr int32_t kRecordSize = 10;
constexpr int32_t kTrailer = 4;          // L, subcode, code
constexpr uint16_t kPacketSummary = 1;
constexpr uint16_t kPacketBoxes = 8;

// Negative entries stand for a kind of byte instead of a character, so one lookup tells text from
// functions.
constexpr int8_t kEnd = -4;
constexpr int8_t kFixed = -2;
constexpr int8_t kVariable = -1;

// Text code of each file byte, used for the document and for its summary. Bytes not set here, such
// as those from 0xE0 up, keep 0 and are dropped by both readers.
struct ByteTable {
    int8_t code[256];
    constexpr ByteTable() : code()
    {
        code[0x00] = kEnd;
        code[0x09] = 9;
        code[0x0A] = 10;
        code[0x0D] = 13;
        code[0x1A] = 9;
        for (int b = 0x20; b <= 0x7E; ++b)
            code[b] = static_cast<int8_t>(b);
        code[0x8C] = 10;
        for (int b = 0x90; b <= 0x94; ++b)
            code[b] = 10;
        code[0x95] = 13;
        code[0x98] = '#';
        code[0x99] = 13;
        code[0xA0] = ' ';
        for (int b : {0xA9, 0xAA, 0xAB, 0xAE})
            code[b] = '-';
        code[0xB0] = ' ';
        for (int b = 0xC0; b <= 0xCF; ++b)
            code[b] = kFixed;
        for (int b = 0xD0; b <= 0xDF; ++b)
            code[b] = kVariable;
    }
};
constexpr ByteTable kBytes;

// The size is the number of bytes a field takes up in the packet, however short its text. Fields
// lie one behind another: the second starts at 26 and the third at 26 + 68 = 94.
struct SummaryField {
    int32_t size;
    const char *label;
};
constexpr SummaryField kSummaryFields[] = {
    {26, "Creation date: "},  {68, "\nDescription:   "},   {21, "\nType:          "},
    {161, "\nSubject:       "}, {65, "\nAuthor:        "},  {65, "\nTypist:        "},
    {781, "\nComments:      \n"}, {161, "\nAccount:       "}, {161, "\nKeywords:      "},
};

// Reads as far as h[13], so the caller must supply at least 14 bytes. h[11] is left out of the
// test because its value varies among accepted files; rewind() and variableFunction() act on it.
bool isWordPerfect5(const uint8_t *h)
{
    return std::memcmp(h, kSignature, kSignatureLength) == 0 && h[8] == 1 && h[9] == 10 && h[10] == 0 &&
           h[12] == 0 && h[13] == 0;
}

bool isAlnum(uint8_t c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

} // namespace

// Notes the read position for the destructor to restore, so a function can seek about and return
// from anywhere without disturbing its caller's reading.
FileAnchor::FileAnchor(InputBuffer *source) : position_(source != nullptr ? source->position() : 0), source_(source) {}

FileAnchor::~FileAnchor()
{
    if (source_ != nullptr)
        source_->seek(position_);
}

// Both stacks get the same limit and are pushed and popped together, so the one check of ends_ in
// variableFunction() covers notes_ as well.
ImportWordPerfect::ImportWordPerfect(InputBuffer *source)
    : ImportText(source, kPushbackSize), ends_(kMaxNesting), notes_(kMaxNesting)
{
    if (source_ != nullptr && source_->seek(0) == 0)
        source_->read(header_, kHeaderSize);
    if (headerIsValid())
        ImportWordPerfect::rewind();
}

ImportWordPerfect::~ImportWordPerfect() = default;

bool ImportWordPerfect::headerIsValid() const
{
    if (source_ == nullptr || !isWordPerfect5(header_))
        return false;
    // The text's offset is a 32-bit number at byte 4. It must lie before the end of the file, so
    // an empty file or a negative offset is refused.
    const int32_t text = getI32(header_ + 4, header_ + kHeaderSize);
    return text >= 0 && text < source_->getLength();
}

int ImportWordPerfect::checkHeader()
{
    // Zeroed first, so that after a failed or short read no bytes of an earlier header can pass
    // the test.
    std::memset(header_, 0, sizeof header_);
    if (source_ == nullptr || source_->seek(0) != 0 || source_->read(header_, kHeaderSize) != kHeaderSize)
        return -1;
    if (!headerIsValid())
        return -1;
    rewind();
    return 0;
}

uint8_t ImportWordPerfect::byte() { return static_cast<uint8_t>(source_->getc()); }

// The low byte comes first: 0x34 followed by 0x12 gives 0x1234.
uint16_t ImportWordPerfect::u16()
{
    const uint8_t a = byte();
    const uint8_t b = byte();
    return static_cast<uint16_t>(a | (b << 8));
}

// The sum is taken in 64 bits, so it cannot overflow, and a skip past the end stops at the end.
void ImportWordPerfect::skip(int32_t n)
{
    const int64_t to = static_cast<int64_t>(source_->position()) + n;
    source_->seek(static_cast<int32_t>(to < source_->getLength() ? to : source_->getLength()));
}

void ImportWordPerfect::clearState()
{
    ends_.clear();
    notes_.clear();
    pushback_.clear();
    format_.reset();
    format_.setLeftMargin(kLeftMargin);
    format_.setRightMargin(kRightMargin);
    damaged_ = 0;
}

// The order matters: clearState() empties pushback_, so it must run before showSummary() fills it.
// The seek to the text comes last and decides where readLine() starts once the summary is used up.
void ImportWordPerfect::rewind()
{
    if (source_ == nullptr)
        return;
    clearState();
    summaryShown_ = 0;
    if (header_[11] != 0)
        showSummary();
    const int32_t text = getI32(header_ + 4, header_ + kHeaderSize);
    source_->seek(text >= 0 && text < source_->getLength() ? text : source_->getLength());
}

// Inside an open function or with pushed-back text waiting, the answer is -1: setPosition()
// empties both, so reading could not be resumed from such a place.
int ImportWordPerfect::getPosition(ImportPosition &position)
{
    const int result = ImportText::getPosition(position);
    return (ends_.count() > 0 || pushback_.count() > 0) ? -1 : result;
}

void ImportWordPerfect::setPosition(const ImportPosition &position)
{
    const uint8_t shown = summaryShown_;
    clearState();
    summaryShown_ = shown;
    ImportText::setPosition(position);
}

// Walks the chain of index blocks that starts at byte 16 and reports the first packet of the
// wanted type whose data lie inside the file. On failure length and position are left untouched;
// the read position is restored in either case.
bool ImportWordPerfect::findPacket(uint16_t type, int64_t &length, int64_t &position)
{
    FileAnchor anchor(source_);
    const int64_t fileLength = source_->getLength();
    std::set<int64_t> visited;
    int64_t block = kPrefixStart;
    // The set of visited blocks ends a chain that loops back on itself, and a next offset of 0
    // ends it normally.
    while (block >= 1 && block + kRecordSize <= fileLength && visited.insert(block).second) {
        if (source_->seek(static_cast<int32_t>(block)) != 0)
            break;
        u16();
        const uint16_t count = u16();
        u16();
        const uint32_t next = static_cast<uint32_t>(u16()) | (static_cast<uint32_t>(u16()) << 16);
        // The block's own header takes the place of record 0, so a block at 16 with a count of 5
        // has records at 26, 36, 46 and 56. The test makes sure that record r lies wholly inside
        // the file.
        for (int32_t r = 1; r < count && block + static_cast<int64_t>(r + 1) * kRecordSize <= fileLength; ++r) {
            const uint16_t t = u16();
            const int64_t len = static_cast<int32_t>(static_cast<uint32_t>(u16()) | (static_cast<uint32_t>(u16()) << 16));
            const int64_t pos = static_cast<int32_t>(static_cast<uint32_t>(u16()) | (static_cast<uint32_t>(u16()) << 16));
            if (t == type && len >= 0 && pos >= 0 && pos + len <= fileLength) {
                length = len;
                position = pos;
                return true;
            }
        }
        block = next;
    }
    return false;
}

void ImportWordPerfect::readBoxTables()
{
    if (boxesRead_)
        return;
    // Set before the search, so a document without the packet is not searched again for each of
    // its boxes.
    boxesRead_ = 1;
    boxCount_ = 0;
    boxOffsets_.clear();
    boxLengths_.clear();
    int64_t length = 0, position = 0;
    if (!findPacket(kPacketBoxes, length, position))
        return;
    FileAnchor anchor(source_);
    source_->seek(static_cast<int32_t>(position));
    int32_t count = static_cast<int16_t>(u16());
    if (count < 0)
        return;
    if (count > kMaxBoxes)
        count = kMaxBoxes;
    // The packet's own length covers only its count; the lengths that
    // follow must lie inside the file.
    const int64_t fileLength = source_->getLength();
    // With 43 bytes left from the packet's start, (43 - 2) / 4 = 10 lengths can be read after the
    // count.
    if (position + 2 + 4 * static_cast<int64_t>(count) > fileLength)
        count = static_cast<int32_t>((fileLength - position - 2) / 4);
    if (count < 0)
        count = 0;
    int64_t at = position + 2 + 4 * static_cast<int64_t>(count);
    // The boxes' data follow one another, so each offset is the previous one plus that box's
    // length: from 1014, lengths of 50 and 70 put the boxes at 1014 and 1064. A box without data
    // keeps its entry, since boxes are looked up by index.
    for (int32_t i = 0; i < count; ++i) {
        const int64_t len = static_cast<uint32_t>(u16()) | (static_cast<uint32_t>(u16()) << 16);
        // A box whose data would run past the file keeps no data.
        const bool inside = at + len <= fileLength;
        boxOffsets_.push_back(inside ? static_cast<int32_t>(at) : 0);
        boxLengths_.push_back(inside ? static_cast<int32_t>(len) : 0);
        at += len;
        if (at > fileLength)
            at = fileLength;
    }
    boxCount_ = static_cast<int16_t>(count);
}

// Builds the whole summary as text and leaves it in pushback_, where readLine() finds it before
// the document's first byte. The anchor returns the file to where it was.
void ImportWordPerfect::showSummary()
{
    if (summaryShown_ || importSwitches().ignoreSummaries)
        return;
    summaryShown_ = 1;
    int64_t length = 0, position = 0;
    if (!findPacket(kPacketSummary, length, position))
        return;
    FileAnchor anchor(source_);
    const WPCharMap &map = wpCharMap();
    std::string text = "WordPerfect Document Summary:\n";
    int64_t at = position;
    int64_t left = length;
    for (const SummaryField &field : kSummaryFields) {
        // A field is shown only if all its bytes are there: a packet of 100 bytes gives the first
        // two (26 + 68) and stops, as the third needs 21 and 6 are left.
        if (left < field.size)
            break;
        text += field.label;
        source_->seek(static_cast<int32_t>(at));
        // The field's text up to its 0 byte, its extended characters
        // mapped; functions inside it are left out.
        for (int32_t i = 0; i < field.size; ++i) {
            const uint8_t b = byte();
            const int8_t code = kBytes.code[b];
            if (code == kEnd)
                break;
            // An extended character takes four bytes: 0xC0, number, set and a closing byte. The
            // test keeps all four inside the field; i moves over three here and over the fourth in
            // the loop.
            if (b == 0xC0 && i + 3 < field.size) {
                const uint8_t number = byte();
                const uint8_t set = byte();
                byte();
                i += 3;
                const uint8_t c = map.get(set, number);
                text += static_cast<char>(c >= 32 ? c : '?');
            } else if (code == 9 || code == 10 || code == 13) {
                text += code == 10 ? '\n' : ' ';
            } else if (code >= 32) {
                text += static_cast<char>(code);
            }
        }
        // Counted from the field's start and not from the read position, because the text may have
        // ended early at its 0 byte.
        at += field.size;
        left -= field.size;
    }
    text += "\nEnd Document Summary\n\n";
    if (text.size() > static_cast<size_t>(kSummarySize))
        text.resize(kSummarySize);
    pushback_.clear();
    pushback_.pushBytes(text.data(), static_cast<int32_t>(text.size()));
}

// The code tells in the log which check of variableFunction() failed: 624 for a length past the
// file, 628 for one too short, 648 for a trailer that does not match. Setting damaged_ ends the
// loop in readLine(), and later calls return -1 at once.
void ImportWordPerfect::damage(int32_t code)
{
    XString message(1024);
    message << "Damaged WordPerfect file detected (code = " << code << " file = " << source_->getName() << " at "
            << source_->position();
    debugLog(message.c_str());
    format_.putChar(TextCode::kDamaged);
    damaged_ = 1;
}

// Closes the innermost open function by moving behind its trailer, wherever the reading stands.
// For a note or comment it also pushes back the closing bracket, which is then read before the
// text that follows.
void ImportWordPerfect::endFunction()
{
    if (ends_.count() == 0)
        return;
    const int64_t trailer = ends_.pop();
    source_->seek(static_cast<int32_t>(trailer + kTrailer <= source_->getLength() ? trailer + kTrailer
                                                                                    : source_->getLength()));
    if (notes_.pop() == 1)
        pushback_.pushString("]\n");
}

// Drops whatever is left of the innermost function. Called while a function is being decoded, that
// is the one variableFunction() has just pushed.
void ImportWordPerfect::skipFunction()
{
    if (ends_.count() == 0)
        return;
    source_->seek(ends_.top());
    endFunction();
}

// Without the three flag bits the number is printed as it is, as in "[Footnote 1: ". Otherwise it
// becomes a letter, repeated as often as the low four bits say: flags 0x82 and number 3 give
// "[Footnote CC: ".
void ImportWordPerfect::noteHeader(const char *kind, uint8_t flags, uint16_t number)
{
    XString header(256);
    if ((flags & (0x08 | 0x20 | 0x80)) == 0) {
        header << "\n[" << kind << "note " << static_cast<int32_t>(number) << ": ";
    } else {
        header << "\n[" << kind << "note ";
        const char c = static_cast<char>((number + 64) & 0xFF);
        for (int32_t i = 0; i < (flags & 15); ++i)
            header << c;
        header << ": ";
    }
    pushback_.pushString(header.c_str());
    // Replaces the 0 pushed by variableFunction(), so that endFunction() will close the bracket
    // opened here.
    notes_.pop();
    notes_.push(1);
}

// The code byte has been read already; a case must consume the rest of its function, closing byte
// included. Any bytes it left would be read as text by readLine().
void ImportWordPerfect::fixedFunction(uint8_t code)
{
    switch (code) {
    case 0xC0: {
        const uint8_t number = byte();
        const uint8_t set = byte();
        byte();
        const uint8_t mapped = wpCharMap().get(set, number);
        const uint8_t c = mapped != 0 ? mapped : '?';
        // putChar() also receives control codes such as 10 and 13, so low character values from
        // the map go through putLiteral() instead.
        if (c < kFirstVisible)
            format_.putLiteral(c);
        else
            format_.putChar(c);
        break;
    }
    case 0xC1: {
        uint8_t d[8];
        for (uint8_t &b : d)
            b = byte();
        if ((d[0] & 0xC0) == 0xC0) {
            format_.requestCenter();
            break;
        }
        const int16_t a = getI16(d + 1, d + sizeof d);
        const int16_t b = getI16(d + 3, d + sizeof d);
        // The second value is used when the first is less than one column: a = 1440 gives column
        // 12, while a = 100 with b = 2400 gives 20. Results over 50 fall back to the left margin,
        // and 0 moves nothing.
        int32_t column = (a < kUnitsPerColumn ? b : a) / kUnitsPerColumn;
        if (column < 0)
            column = 0;
        if (column > 50)
            column = format_.getLeftMargin();
        if (column > 0)
            format_.moveToColumn(column);
        break;
    }
    case 0xC2: {
        uint8_t d[10];
        for (uint8_t &b : d)
            b = byte();
        int32_t column = getI16(d + 5, d + sizeof d) / kUnitsPerColumn;
        if (column < 0)
            column = 0;
        if (column > 50)
            column = format_.getLeftMargin();
        const int32_t left = format_.getLeftMargin();
        // Relative to the left margin: 1800 units are column 15, which with a margin of 10 makes
        // an indent of 5. A column at or left of the margin still indents by 1.
        format_.setIndent(column > left ? column - left : 1);
        if (column > 0)
            format_.moveToColumn(column);
        break;
    }
    case 0xC3:
    case 0xC4: {
        const uint8_t attribute = byte();
        byte();
        const bool on = code == 0xC3;
        if (attribute == 8)
            on ? format_.italicOn() : format_.italicOff();
        else if (attribute == 12)
            on ? format_.boldOn() : format_.boldOff();
        else if (attribute == 14)
            on ? format_.underlineOn() : format_.underlineOff();
        break;
    }
    case 0xC5: skip(4); break;
    case 0xC6:
        skip(5);
        format_.clearIndents();
        break;
    case 0xC7: skip(6); break;
    default: break;
    }
}

// Writes a link to the picture's bytes inside the document file, without reading them. The box
// number at byte 109 picks the entry of the box tables; a number beyond them or a box without data
// leaves no link. On every way out the function is closed.
void ImportWordPerfect::graphicsBox()
{
    readBoxTables();
    // The box's fields lie inside its 119 bytes, and those inside the
    // function (its last ones may be the trailer's).
    if (static_cast<int64_t>(source_->position()) + kBoxData > static_cast<int64_t>(ends_.top()) + kTrailer) {
        skipFunction();
        return;
    }
    uint8_t d[kBoxData];
    for (uint8_t &b : d)
        b = byte();
    const int32_t box = getU16(d + 109, d + sizeof d);
    const uint8_t type = d[48];
    if (box >= boxCount_ || boxLengths_[static_cast<size_t>(box)] == 0) {
        skipFunction();
        return;
    }
    ImageLinkInfo info;
    info.fileName = source_->getName();
    info.offset = boxOffsets_[static_cast<size_t>(box)];
    info.length = boxLengths_[static_cast<size_t>(box)];
    const char *known = nullptr;
    switch (type) {
    case 0x80: known = "WPG-5"; break;
    case 0x82: known = "TIF"; break;
    case 0x83: known = "PCX"; break;
    case 0x84: known = "MSP"; break;
    case 0x85: known = "CGM"; break;
    case 0x86: known = "DXF"; break;
    case 0x8E: known = "IMG"; break;
    default: break;
    }
    if (known != nullptr) {
        // The longest of these names, "WPG-5", needs 6 bytes of info.type with its NUL.
        std::strcpy(info.type, known);
    } else {
        // Up to three letters or digits after the name's first '.'; the
        // name ends at its 0 byte or the box's end.
        int32_t i = 49;
        while (i < kBoxData && d[i] != 0 && d[i] != '.')
            ++i;
        // Characters that are neither letters nor digits are passed over without being counted:
        // "CHART.1-A" gives "1A".
        int32_t n = 0;
        if (i < kBoxData && d[i] == '.')
            for (++i; i < kBoxData && d[i] != 0 && n < 3; ++i)
                if (isAlnum(d[i]))
                    info.type[n++] = static_cast<char>(d[i]);
        info.type[n] = '\0';
    }
    makeImageLink(info, format_);
    skipFunction();
}

// After the code byte come a subcode, a length, the data and a trailer that repeats them; the
// length counts data and trailer. With data starting at 100 and a length of 10, the trailer is at
// 106 and the next byte of the document at 110. The trailer is checked before any data are used.
void ImportWordPerfect::variableFunction(uint8_t code)
{
    const uint8_t sub = byte();
    const uint16_t length = u16();
    const int64_t p = source_->position();
    if (p + length > source_->getLength()) {
        damage(624);
        return;
    }
    // Too short for its own trailer: the trailer would lie before the data.
    if (length < kTrailer) {
        damage(628);
        return;
    }
    if (ends_.count() >= ends_.capacity()) {
        // Nested deeper than is tracked: passed over whole.
        source_->seek(static_cast<int32_t>(p + length));
        return;
    }
    const int64_t trailer = p + length - kTrailer;
    // 0 means that nothing is to be printed when the function ends; notes and comments change it
    // to 1.
    notes_.push(0);
    ends_.push(static_cast<int32_t>(trailer));
    source_->seek(static_cast<int32_t>(trailer));
    const uint16_t length2 = u16();
    const uint8_t sub2 = byte();
    const uint8_t code2 = byte();
    if (length2 != length || sub2 != sub || code2 != code) {
        ends_.pop();
        notes_.pop();
        damage(648);
        return;
    }
    source_->seek(static_cast<int32_t>(p));

    switch (code) {
    case 0xD0:
        if (sub == 1) {
            skip(4);
            const int32_t margin = u16() / kUnitsPerColumn;
            if (margin < 50)
                format_.setLeftMargin(margin);
            skip(2);
            endFunction();
            return;
        }
        break;
    case 0xD4:
        if (sub == 0) {
            skipFunction();
            format_.putChar(TextCode::kPageBreak);
            return;
        }
        if (sub == 5) {
            // In a function of length 10 the column lies two bytes further on.
            if (length == 10)
                skip(2);
            int32_t column = u16() / kUnitsPerColumn;
            if (column > 70)
                column = format_.getLeftMargin();
            skipFunction();
            format_.moveToColumn(column);
            return;
        }
        break;
    case 0xD6:
        if (sub == 0) {
            const uint8_t flags = byte();
            const uint16_t number = u16();
            const uint8_t n = byte();
            // Moves to the note's own text; with n = 1 that is 13 bytes on. Returning without
            // skipFunction() keeps the function open, so readLine() reads the note as document
            // text up to its trailer.
            skip((n + 1) * 2 + 9);
            noteHeader("Foot", flags, number);
            return;
        }
        if (sub == 1) {
            uint8_t d[7];
            for (uint8_t &b : d)
                b = byte();
            noteHeader("End", d[0], getU16(d + 1, d + sizeof d));
            return;
        }
        break;
    case 0xD8:
        if (sub == 1) {
            // Left open like a note, but its notes_ entry stays 0, so the text inside appears
            // without brackets.
            skip(17);
            return;
        }
        break;
    case 0xD9:
        if (sub == 2) {
            skip(3);
            pushback_.pushString("\n[Comment: ");
            notes_.pop();
            notes_.push(1);
            return;
        }
        break;
    case 0xDA:
        if (sub == 0 && header_[11] >= 1) {
            graphicsBox();
            return;
        }
        break;
    case 0xDC:
    case 0xDD:
        if (sub < 3) {
            format_.putChar(TextCode::kNewParagraph);
            skipFunction();
            return;
        }
        break;
    default:
        break;
    }
    // Functions not handled above are passed over whole, with any text inside them.
    skipFunction();
}

// Returns 0 for a line with more to come and -1 once the end or damage is reached, after putting
// the matching code into the line.
int ImportWordPerfect::readLine()
{
    format_.startLine();
    if (damaged_) {
        format_.putChar(TextCode::kDamaged);
        return -1;
    }
    if (source_ == nullptr) {
        format_.putChar(TextCode::kEndOfDocument);
        return -1;
    }
    while (!format_.lineDone() && !damaged_) {
        // Pushed-back characters come first, so a note's opening precedes its text. They are text
        // codes already and bypass kBytes.
        if (pushback_.count() > 0) {
            format_.putChar(pushback_.pop());
            continue;
        }
        // Tested before each byte, so a trailer is not read as text. The comparison is <= because
        // decoding a function's data may have moved past its trailer.
        if (ends_.count() > 0 && ends_.top() <= source_->position()) {
            endFunction();
            continue;
        }
        const uint8_t b = byte();
        const int8_t code = kBytes.code[b];
        if (code > 0) {
            format_.putChar(static_cast<uint8_t>(code));
        } else if (code == kEnd) {
            format_.putChar(TextCode::kEndOfDocument);
            break;
        } else if (code == kFixed) {
            fixedFunction(b);
        } else if (code == kVariable) {
            variableFunction(b);
        }
    }
    return format_.endReached() ? -1 : 0;
}

// Judges by the header alone and answers 100 or 0; whether the text's offset lies inside the file
// is tested later by headerIsValid().
int32_t recognizeWordPerfect5(trvInputSource *source)
{
    uint8_t header[WP6_File::kHeaderSize] = {};
    if (source == nullptr || !WP6_File::readHeader(*source, header))
        return 0;
    return isWordPerfect5(header) ? kConfidence : 0;
}

void registerWordPerfect5Viewer()
{
    trvViewerInfo info;
    fillBuiltinRecord(info, "WordPerfect 5.x", TypeCode::kWordPerfect5, trvViewerBuiltIn, makeWordPerfect5Import);
    setBuiltinSignature(info, kSignature, kSignatureLength, 0, kConfidence);
    // The signature does not settle the version, so the recognizer also compares bytes 8 to 10, 12
    // and 13.
    info.recognize = recognizeWordPerfect5;
    _trvRegisterViewer(&info);
}

void *makeWordPerfect5Import(trvInputSource *source) { return makeBuiltinImport<ImportWordPerfect>(source); }
