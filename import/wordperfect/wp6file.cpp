/*
 * Delivers a WordPerfect 6 document as a stream that the reader pulls one value at a time through
 * getChar. Opening loads the header, then the packet index, then the extended characters, and
 * leaves the source ready for the summary or the text. getChar empties the pushback first, then
 * turns summary fields into lines, then reads text bytes, handing those from 0xD0 up to decode,
 * which fills function_. A note or header function redirects reading into its packet, with the
 * return position and old limit kept on a stack. Code reading inside a packet narrows limit_ and
 * puts it back afterwards, because readByte yields 0 from there on.
 */
#include "import/wordperfect/wp6file.h"

#include "import/importfileexception.h"
#include "import/wordperfect/wpcharmap.h"
#include "io/inputbuffer.h"
#include "objects/memory/trvinputsourcereader.h"
#include "objects/messages/datetime.h"
#include "objects/setup/win32country.h"
#include "platform/byteorder.h"
#include "trvdll.h"

#include <cstring>

namespace {

// Numbers within character set 1, indexed by the text byte, so byte 1 gives number 35 and byte 32
// gives 23. Entry 0 only fills the slot, since a zero byte ends the text before this table is
// consulted.
constexpr uint8_t kDefaultNumbers[WP6_File::kExtendedChars] = {
    0,  35, 34, 37, 36, 31, 30, 27, 33, 29, 77, 76, 39, 38, 45, 41, 40,
    47, 43, 49, 57, 56, 81, 80, 83, 82, 63, 62, 71, 70, 67, 73, 23,
};

// The file numbers its labels from 1, so label 1 is "Abstract" and label 5 "Author". The order is
// part of the format and must stay; a field whose label is 0 or above 50 gets no text from here.
constexpr const char *kLabelTexts[WP6_File::kLabels] = {
    "Abstract",         "Account",         "Address",          "Attachments",    "Author",
    "Authorization",    "Bill To",         "Blind Copy",       "Carbon Copy",    "Category",
    "Checked By",       "Client",          "Comments",         "Creation Date",  "Date Completed",
    "Department",       "Descriptive Name", "Descriptive Type", "Destination",   "Disposition",
    "Division",         "Document number", "Editor",           "Forward To",     "Group",
    "Keywords",         "Language",        "Mail Stop",        "Matter",         "Office",
    "Owner",            "Project",         "Publisher",        "Purpose",        "Received From",
    "Recorded By",      "Recorded Date",   "Reference",        "Revision Date",  "Revision Notes",
    "Revision Number",  "Section",         "Security",         "Source",         "Status",
    "Subject",          "Telephone number", "Typist",          "Version Date",   "Version Notes",
};

constexpr uint8_t kPacketExtendedChars = 6;
constexpr uint8_t kPacketSubDocument = 8;
constexpr uint8_t kPacketSummary = 18;
// A field's own length (2 bytes), label number (2), flags (1) and one byte that is read and
// dropped. The field's length counts these six.
constexpr int32_t kSummaryHead = 6;
// Column where a summary value starts. Shorter labels are padded up to it, longer ones are kept
// whole and push the value right.
constexpr int32_t kLabelWidth = 20;
constexpr int32_t kDateSize = 10;
constexpr int32_t kMaxValue = 1023;
constexpr int32_t kMaxShortValue = 255;
constexpr int32_t kTrailer = 3;          // L (16-bit) and the code byte again
constexpr int32_t kVariableHead = 4;     // code, subfunction, L

// The single-byte characters of 0x21..0xCF: a character, a control or 0
// (ignored).
struct SingleTable {
    // Covers every byte below 0xD0, so getChar can index it without a range check once larger
    // bytes have gone to decode.
    uint8_t c[0xD0];
    // Zeroing the array first is what makes every byte not listed below an ignored one.
    constexpr SingleTable() : c()
    {
        // Printable ASCII stands for itself. 0x20 is absent because bytes up to 0x20 are taken as
        // extended characters before this table is used.
        for (int b = 0x21; b <= 0x7E; ++b)
            c[b] = static_cast<uint8_t>(b);
        for (int b : {0x80, 0x81, 0x85, 0x86, 0xB0, 0xB1, 0xB2, 0xB3, 0xBE, 0xCD, 0xCE, 0xCF})
            c[b] = ' ';
        c[0x84] = '-';
        c[0x8D] = '[';
        c[0x8E] = ']';
        for (int b : {0x87, 0xB9, 0xC5, 0xC6, 0xC9, 0xCC})
            c[b] = '\n';
        for (int b : {0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xBD, 0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC7, 0xC8, 0xCA, 0xCB})
            c[b] = '\f';
    }
};
constexpr SingleTable kSingle;

// Total lengths of the fixed-length functions 0xF0..0xFE.
constexpr uint8_t kFixedLength[15] = {4, 5, 3, 3, 3, 3, 4, 4, 4, 5, 5, 6, 6, 8, 8};

// The character of a 0xD0 function's subfunction.
uint8_t lineCharacter(uint8_t sub)
{
    if ((sub >= 1 && sub <= 3) || sub == 10 || (sub >= 20 && sub <= 22))
        return ' ';
    if ((sub >= 4 && sub <= 6) || (sub >= 11 && sub <= 16) || (sub >= 23 && sub <= 25))
        return '\n';
    if ((sub >= 7 && sub <= 9) || (sub >= 26 && sub <= 28))
        return '\f';
    // decode still marks this 0 as a character, so a caller must test ended() to tell an ignored
    // code from the end of the document.
    return 0;
}

// Serves as both the test and the label: decode treats a non-null result as a sub-document
// function and only then calls openSubDocument, which uses the label without checking it. The key
// is the function byte and subfunction together, so 0xD7 with 2 is 0xD702, "Endnote".
const char *subDocumentLabel(uint16_t code)
{
    switch (code) {
    case 0xD41D: return "Comment";
    case 0xD600: return "Header A";
    case 0xD601: return "Header B";
    case 0xD602: return "Footer A";
    case 0xD603: return "Footer B";
    case 0xD604: return "Watermark A";
    case 0xD605: return "Watermark B";
    case 0xD700: return "Footnote";
    case 0xD702: return "Endnote";
    default: return nullptr;
    }
}

} // namespace

// A read may return fewer bytes than asked for, so the loop continues from what has arrived until
// 16 bytes are in or a read gives nothing. On false the array may be partly filled.
bool WP6_File::readHeader(trvInputSource &source, uint8_t (&header)[kHeaderSize])
{
    trvInputSourceReader reader(source);
    int32_t got = 0;
    while (got < kHeaderSize) {
        reader.seek(got);
        const int32_t r = reader.read(header + got, kHeaderSize - got);
        if (r <= 0)
            break;
        got += r;
    }
    // Done after a failure too, so the reader is left at the start either way.
    reader.seek(0);
    return got == kHeaderSize;
}

// The default characters are set here as well as in open, so extendedChar gives sensible answers
// before a source is attached.
WP6_File::WP6_File() : pushback_(kPushbackSize)
{
    for (int32_t i = 0; i < kExtendedChars; ++i) {
        extended_[i][0] = 1;
        extended_[i][1] = kDefaultNumbers[i];
    }
}

WP6_File::~WP6_File() = default;

// The length must be known before open runs, because open's reset copies it into limit_. A null
// source counts as length 0 and leaves the document ended.
void WP6_File::attach(InputBuffer *source)
{
    source_ = source;
    fileLength_ = source != nullptr ? source->getLength() : 0;
    open();
}

void WP6_File::reset()
{
    skip_ = false;
    ended_ = false;
    text_ = false;
    stackCount_ = 0;
    pushback_.clear();
    limit_ = fileLength_;
}

// Running out of data looks like a zero byte, which getChar takes as the end of the current text.
// A sub-document without a terminator therefore closes at its limit in the same way as one that
// has it.
int WP6_File::readByte()
{
    if (source_ == nullptr || source_->position() >= limit_ || source_->position() >= fileLength_)
        return 0;
    return source_->getc();
}

// The two reads are separate statements because the low byte must come first, and the operands of
// a single expression could be evaluated in either order. Bytes 07 01 give 0x0107, or 263.
uint16_t WP6_File::readU16()
{
    const int a = readByte();
    const int b = readByte();
    return static_cast<uint16_t>(a | (b << 8));
}

uint32_t WP6_File::readU32()
{
    const uint32_t lo = readU16();
    const uint32_t hi = readU16();
    return lo | (hi << 16);
}

void WP6_File::open()
{
    reset();
    // Undoes what reset just set: the document counts as ended until loading has succeeded, so
    // each early return below leaves a reader that delivers nothing.
    ended_ = true;
    version_ = 0;
    index_.clear();
    visited_.clear();
    summaryAt_ = 0;
    function_ = Function();
    std::memset(header_, 0, sizeof header_);
    // A previous open may have overlaid these with a document's own characters, so the defaults
    // come back first.
    for (int32_t i = 0; i < kExtendedChars; ++i) {
        extended_[i][0] = 1;
        extended_[i][1] = kDefaultNumbers[i];
    }
    if (source_ == nullptr || fileLength_ < kHeaderSize || source_->seek(0) != 0)
        return;
    for (int32_t i = 0; i < kHeaderSize; ++i)
        header_[i] = static_cast<uint8_t>(readByte());
    const uint8_t major = header_[10];
    const uint8_t minor = header_[11];
    // Major 2 with minor 1 gives 61, major 0 with minor 1 gives 51. An unknown major gives 0,
    // which the test below turns away together with the 5.x versions.
    version_ = major == 0 ? 50 + minor : (major == 2 ? 60 + minor : 0);
    textPosition_ = getU32(header_ + 4, header_ + kHeaderSize);
    if (version_ < 60)
        return;
    // The index comes first: visited_ takes its size from it, and the extended characters are
    // looked up in it.
    readIndex();
    visited_.assign(index_.size(), false);
    loadExtendedChars();
    ended_ = false;
    for (const IndexEntry &e : index_) {
        if (e.type == kPacketSummary && e.usable) {
            summaryStart_ = e.position;
            summaryEnd_ = e.position + e.length;
            // Position 0 doubles as "no field left", so a packet too short for even one field head
            // is treated as no summary.
            summaryAt_ = e.length >= kSummaryHead ? e.position : 0;
            break;
        }
    }
    // With a summary present text_ stays false, and getChar moves to the text itself after the
    // last field.
    if (summaryAt_ == 0) {
        text_ = true;
        if (textPosition_ >= fileLength_ || source_->seek(static_cast<int32_t>(textPosition_)) != 0)
            ended_ = true;
    }
}

void WP6_File::readIndex()
{
    // A position inside the header means the index follows the header directly, at byte 16.
    int64_t start = getU16(header_ + 14, header_ + kHeaderSize);
    if (start < kHeaderSize)
        start = kHeaderSize;
    if (start + kEntrySize > fileLength_ || source_->seek(static_cast<int32_t>(start)) != 0)
        return;
    // Never more entries than the file holds.
    const int64_t room = (fileLength_ - start) / kEntrySize;
    int64_t count = 0;
    // The first pass runs before the count is known, since entry 0 supplies it. That count
    // includes entry 0: a use count of 5 reads entries 0 to 4.
    for (int64_t i = 0; i < room && (i == 0 || i < count); ++i) {
        IndexEntry e;
        e.flags = static_cast<uint8_t>(readByte());
        e.type = static_cast<uint8_t>(readByte());
        const uint16_t use = readU16();
        readU16();
        e.length = static_cast<int32_t>(readU32());
        e.position = static_cast<int32_t>(readU32());
        // Lengths and positions of 0x80000000 and above turn negative in the 32-bit cast and are
        // refused here. The sum is made in 64 bits, so it cannot wrap.
        e.usable = e.length >= 0 && e.position >= 0 && e.position + e.length <= fileLength_;
        if (i == 0) {
            if (e.flags != 2 || e.type != 0)
                return;
            count = use;
        }
        // Unusable entries are stored too, because a packet ID is a place in this vector and
        // dropping one would shift all later IDs.
        index_.push_back(e);
    }
}

void WP6_File::extendedChar(int32_t b, uint8_t &set, uint8_t &number) const
{
    if (b < 0 || b >= kExtendedChars) {
        set = 0;
        number = 0;
        return;
    }
    set = extended_[b][0];
    number = extended_[b][1];
}

// Lays the document's own characters over the defaults. Entries the packet does not reach keep
// their default, and an absent or unusable packet changes nothing.
void WP6_File::loadExtendedChars()
{
    const IndexEntry *packet = nullptr;
    for (const IndexEntry &e : index_)
        if (e.type == kPacketExtendedChars) {
            packet = &e;
            break;
        }
    if (packet == nullptr || !packet->usable || source_->seek(static_cast<int32_t>(packet->position)) != 0)
        return;
    const int64_t end = packet->position + packet->length;
    const int64_t saved = limit_;
    limit_ = end;
    readU16();
    readU16();
    // Passes over a list of 16-bit values that ends with a zero; the position test stops it when
    // the packet ends first.
    while (source_->position() + 2 <= end && readU16() != 0) {
    }
    const uint16_t first = readU16();
    const uint16_t last = readU16();
    if (first >= 1 && first <= 127 && last >= 1 && last <= 127) {
        readU16();
        int32_t n = readU16();
        const int64_t left = end - source_->position();
        if (n > kMaxData)
            n = kMaxData;
        if (n > left)
            n = static_cast<int32_t>(left);
        uint8_t pairs[kMaxData];
        for (int32_t i = 0; i < n; ++i)
            pairs[i] = static_cast<uint8_t>(readByte());
        // Each entry takes one pair, set then number: with first 5 and n 4, entries 5 and 6 are
        // replaced. Entries above 32 use up their pair but have no slot, and an odd last byte is
        // left out.
        for (int32_t entry = first, k = 0; entry <= last && 2 * k + 1 < n; ++entry, ++k) {
            if (entry >= 1 && entry < kExtendedChars) {
                extended_[entry][0] = pairs[2 * k];
                extended_[entry][1] = pairs[2 * k + 1];
            }
        }
    }
    limit_ = saved;
}

// Reads only the packet's leading lists, and leaves the source wherever reading stopped, so a
// caller that needs its place must save it. ID 0 is refused because that entry describes the index
// itself.
bool WP6_File::readPacket(int32_t id, Packet &packet)
{
    packet = Packet();
    if (id < 1 || id >= static_cast<int32_t>(index_.size()))
        return false;
    const IndexEntry &e = index_[static_cast<size_t>(id)];
    if (!e.usable || source_->seek(static_cast<int32_t>(e.position)) != 0)
        return false;
    const int64_t saved = limit_;
    limit_ = e.position + e.length;
    if (e.flags & 1) {
        const uint16_t count = readU16();
        for (int32_t i = 0; i < count && source_->position() + 2 <= limit_; ++i) {
            const uint16_t child = readU16();
            // Children past the 25th are still read, though not kept, so that the offset and sizes
            // after them are found in the right place.
            if (packet.childCount < 25)
                packet.children[packet.childCount++] = child;
        }
    }
    if (e.flags & 2) {
        const int64_t head = source_->position();
        if (head + 6 <= limit_) {
            const uint16_t count = readU16();
            packet.offset = readU32();
            // Counts the offset as one value, so 2 or more means that at least one size was read
            // too.
            packet.valueCount = 1;
            for (int32_t i = 0; i < count && i < 50 && source_->position() + 4 <= limit_; ++i) {
                packet.sizes[i] = readU32();
                ++packet.valueCount;
            }
        }
    }
    limit_ = saved;
    return true;
}

// The number byte precedes the set byte here, the reverse of the extended_ table. The zero pair is
// consumed, so a second call carries on with the string after it, as the summary does for name and
// value.
void WP6_File::readChars(std::vector<char> &out, int64_t end, int32_t max)
{
    const WPCharMap &map = wpCharMap();
    int32_t n = 0;
    while (n < max && source_->position() + 2 <= end) {
        const uint8_t number = static_cast<uint8_t>(readByte());
        const uint8_t set = static_cast<uint8_t>(readByte());
        if (number == 0 && set == 0)
            break;
        if (set == 0 && number == ' ') {
            out.push_back(' ');
        } else if (set < 14) {
            const uint8_t c = map.get(set, number);
            // A character the map has no equivalent for shows as a question mark; a set of 14 or
            // more ends the string.
            out.push_back(static_cast<char>(c != 0 ? c : '?'));
        } else {
            break;
        }
        ++n;
    }
}

// Turns one field into a line in the pushback and returns true, or returns false once the summary
// is over. getChar calls it again whenever that line has been used up.
bool WP6_File::nextSummaryField()
{
    const int64_t at = summaryAt_;
    if (at == 0 || at + kSummaryHead > summaryEnd_ || source_->seek(static_cast<int32_t>(at)) != 0) {
        summaryAt_ = 0;
        return false;
    }
    const int64_t saved = limit_;
    limit_ = summaryEnd_;
    const uint16_t length = readU16();
    const uint16_t label = readU16();
    const uint8_t flags = static_cast<uint8_t>(readByte());
    readByte();
    // A field shorter than its head, or one that runs past the packet, ends
    // the summary: the cursor could not move on.
    if (length < kSummaryHead || at + length > summaryEnd_) {
        summaryAt_ = 0;
        limit_ = saved;
        return false;
    }
    const int64_t end = at + length;
    // The cursor moves by the field's stated length before its contents are read, so whatever the
    // code below leaves unread is skipped. Reaching the packet's end or the document text makes
    // this the last field.
    summaryAt_ = (end >= summaryEnd_ || end >= textPosition_) ? 0 : end;

    std::vector<char> line;
    if (label >= 1 && label <= kLabels) {
        const char *text = kLabelTexts[label - 1];
        line.insert(line.end(), text, text + std::strlen(text));
        line.push_back(':');
        line.push_back(' ');
    }
    std::vector<char> name;
    readChars(name, end, kMaxValue);
    if (!name.empty()) {
        line.insert(line.end(), name.begin(), name.end());
        line.push_back(':');
        line.push_back(' ');
    }
    // "Author: " has 8 characters and gets 12 spaces.
    while (line.size() < static_cast<size_t>(kLabelWidth))
        line.push_back(' ');
    if (flags & 4) {
        uint8_t date[kDateSize] = {};
        // Bytes the field does not hold stay zero; of the ten, the first seven are used.
        for (int32_t i = 0; i < kDateSize && source_->position() < end; ++i)
            date[i] = static_cast<uint8_t>(readByte());
        DateTime value;
        value.year = static_cast<int16_t>(getU16(date, date + kDateSize));
        value.month = static_cast<int8_t>(date[2]);
        value.day = static_cast<int8_t>(date[3]);
        value.hour = static_cast<int8_t>(date[4]);
        value.minute = static_cast<int8_t>(date[5]);
        value.second = static_cast<int8_t>(date[6]);
        char text[64];
        nationalFormats().formatDate(text, sizeof text, value);
        line.insert(line.end(), text, text + std::strlen(text));
        line.push_back(' ');
        nationalFormats().formatTime(text, sizeof text, value);
        line.insert(line.end(), text, text + std::strlen(text));
    } else {
        readChars(line, end, (flags & 1) ? kMaxShortValue : kMaxValue);
    }
    // The line is cut to what the pushback holds, its newline kept.
    const size_t room = static_cast<size_t>(pushback_.capacity() - pushback_.count());
    if (room == 0) {
        limit_ = saved;
        return true;
    }
    // One place is kept for the newline: with room for 200, the text is cut to 199.
    if (line.size() + 1 > room)
        line.resize(room - 1);
    line.push_back('\n');
    pushback_.pushBytes(line.data(), static_cast<int32_t>(line.size()));
    limit_ = saved;
    return true;
}

// Always throws. decode relies on this, since the lines after its length check assume that the
// length is valid.
void WP6_File::damaged() { throw ImportFileException(source_ != nullptr ? source_->getName() : "", kDamaged); }

void WP6_File::decodeTabs()
{
    const uint8_t *d = function_.data;
    const uint8_t *end = d + kMaxData;
    // Leaves out the trailer, so that the repeated length and code byte are not read as tabs. The
    // least useful size is 7: three bytes before the type, then type, base (2) and count.
    const int32_t n = function_.dataLength - kTrailer;
    function_.tabCount = 0;
    if (n < 3 + 4)
        return;
    const uint8_t type = d[3];
    int32_t base = getU16(d + 4, end);
    int32_t count = d[6];
    if (count > kMaxTabs)
        count = kMaxTabs;
    // With type 0 the base counts only from 121 to 5999, otherwise it becomes 0; with another type
    // it is taken as it is.
    if (!(type != 0 || (base >= 121 && base <= 5999)))
        base = 0;
    int32_t previous = base;
    for (int32_t i = 0; i < count && function_.tabCount < kMaxTabs; ++i) {
        const int32_t at = 7 + 3 * i;
        if (at + 3 > n)
            break;
        const uint8_t t = d[at];
        const int32_t position = getU16(d + at + 1, end);
        // Without the top bit an entry is a position relative to the base. With it, the low seven
        // bits are a repeat count and the value a distance from the previous tab: after a tab at
        // 1200, 0x83 with 600 adds 1800, 2400 and 3000.
        if (!(t & 0x80)) {
            previous = position + base;
            function_.tabs[function_.tabCount++] = previous;
        } else {
            int32_t repeat = t & 0x7F;
            if (repeat < 1)
                repeat = 1;
            for (int32_t k = 0; k < repeat && function_.tabCount < kMaxTabs; ++k) {
                previous += position;
                function_.tabs[function_.tabCount++] = previous;
            }
        }
    }
}

void WP6_File::decodeValues()
{
    Function &f = function_;
    const int32_t n = f.dataLength;
    if (f.function == 0xE0) {
        // Eight neighbouring subfunctions share a group: 0x11 is 17, which divides to 2 and gives
        // kind 0, while 0x30 to 0x37 give 6 and kind 1.
        switch (f.subfunction / 8) {
        case 2: f.kind = 0; break;
        case 6: f.kind = 1; break;
        case 7: f.kind = 2; break;
        case 8:
        case 9:
        case 10: f.kind = 3; break;
        case 16: f.kind = 4; break;
        default: f.kind = 5; break;
        }
    }
    switch (f.code) {
    case 0xD200:
    case 0xD201:
    case 0xD30B:
    case 0xD30C:
    case 0xD30D:
        f.value = n >= 5 ? getU16(f.data + 3, f.data + kMaxData) : 0;
        break;
    case 0xD304:
        decodeTabs();
        break;
    case 0xD305:
        // The cast keeps the sign, so a byte of 0xFF is -1.
        f.value = n >= 4 ? static_cast<int8_t>(f.data[3]) : 0;
        break;
    case 0xF000:
        f.number = f.data[0];
        f.set = f.data[1];
        break;
    default:
        break;
    }
}

// Finds the packet holding the note's text and switches reading to it. Returns the first character
// of the opening label, a blank, or the function byte itself when no usable text is found.
int WP6_File::openSubDocument()
{
    const int32_t here = source_->position();
    int32_t found = -1;
    Packet packet;
    for (int32_t i = 0; i < function_.prefixCount && found < 0; ++i) {
        const int32_t id = function_.prefixIds[i];
        if (!readPacket(id, packet))
            continue;
        // A child of the sub-document type is preferred to the cited packet, which is used only
        // when none of its children fits.
        for (int32_t c = 0; c < packet.childCount; ++c) {
            const int32_t child = packet.children[c];
            if (child >= 1 && child < static_cast<int32_t>(index_.size()) &&
                index_[static_cast<size_t>(child)].type == kPacketSubDocument) {
                found = child;
                break;
            }
        }
        if (found < 0 && index_[static_cast<size_t>(id)].type == kPacketSubDocument)
            found = id;
    }
    Packet text;
    bool ok = found >= 0 && readPacket(found, text) && text.valueCount >= 2;
    int64_t start = 0, length = 0;
    if (ok) {
        start = index_[static_cast<size_t>(found)].position + text.offset;
        length = text.sizes[0];
        ok = start >= 0 && length >= 0 && start + length <= fileLength_;
    }
    // readPacket has moved the source. Going back here lets the failing and blank cases continue
    // right after the function.
    source_->seek(here);
    function_.isCharacter = false;
    if (!ok)
        return function_.function;
    // A full stack, or a packet already read in this pass (packets citing
    // each other), gives a blank.
    if (stackCount_ >= kMaxStack || visited_[static_cast<size_t>(found)]) {
        function_.isCharacter = true;
        return ' ';
    }
    // Marked before its text is read, so that a citation of the same packet from within that text
    // is caught.
    visited_[static_cast<size_t>(found)] = true;
    SubDocument &entry = stack_[stackCount_++];
    entry.returnPosition = here;
    entry.savedLimit = limit_;
    std::memcpy(entry.text, "]\n", 3);
    // From here on reading stops at the end of the sub-document's text. The old limit waits in the
    // stack entry until getChar closes it.
    limit_ = start + length;
    source_->seek(static_cast<int32_t>(start));
    const char *label = subDocumentLabel(function_.code);
    char open[32] = "\n[";
    std::strcat(open, label);
    std::strcat(open, ":  ");
    pushback_.pushString(open);
    function_.isCharacter = true;
    // The label goes through the pushback and its first character is returned at once; later
    // getChar calls deliver the rest before any of the text.
    return pushback_.pop();
}

// Decodes the function whose first byte has just been read, which is why its position is one
// behind the source. The result is what getChar returns, and isCharacter tells whether it is a
// character or a function byte.
int WP6_File::decode(uint8_t b)
{
    Function &f = function_;
    f = Function();
    f.function = b;
    f.position = source_->position() - 1;
    if (b >= 0xD0 && b <= 0xEF) {
        f.subfunction = static_cast<uint8_t>(readByte());
        f.length = readU16();
        // Too short to hold its own trailer, or running past the text.
        if (f.length < kVariableHead + kTrailer || f.position + static_cast<int64_t>(f.length) > limit_)
            damaged();
        // The data excludes the four head bytes but includes the trailer. A length of 10 leaves 6
        // bytes: three of content, then the length again in data[3] and data[4] and the code in
        // data[5].
        const int32_t n = (f.length < kMaxData ? f.length : kMaxData) - kVariableHead;
        for (int32_t i = 0; i < n; ++i)
            f.data[i] = static_cast<uint8_t>(readByte());
        f.dataLength = n;
        // Only the first 508 data bytes of a longer function are kept. The source jumps to its end
        // by the stated length, and the trailer is not compared.
        if (f.length > kMaxData) {
            source_->seek(static_cast<int32_t>(f.position + f.length));
        } else if (getU16(f.data + n - kTrailer, f.data + kMaxData) != f.length || f.data[n - 1] != b) {
            damaged();
        }
        f.flags = f.data[0];
        if (f.flags & 0x80) {
            const int32_t count = f.data[1];
            for (int32_t i = 0; i < count && f.prefixCount < kMaxPrefixIds && 2 + 4 * i + 2 <= n - kTrailer; ++i)
                f.prefixIds[f.prefixCount++] = getU16(f.data + 2 + 4 * i, f.data + kMaxData);
        }
        f.code = static_cast<uint16_t>((b << 8) | f.subfunction);
    } else if (b >= 0xF0 && b <= 0xFE) {
        // The table's lengths count the code byte, already read, so 0xF0 with length 4 leaves
        // three bytes.
        const int32_t n = kFixedLength[b - 0xF0] - 1;
        for (int32_t i = 0; i < n; ++i)
            f.data[i] = static_cast<uint8_t>(readByte());
        f.dataLength = n;
        // For these three the first data byte takes part in the code, which is how 0xF100 and
        // 0xF101 below are told apart.
        if (b == 0xF1 || b == 0xF2 || b == 0xF3)
            f.subfunction = f.data[0];
        f.code = static_cast<uint16_t>((b << 8) | f.subfunction);
    } else {
        f.code = 0;
    }
    decodeValues();

    if (subDocumentLabel(f.code) != nullptr)
        return openSubDocument();
    if (b == 0xD0) {
        f.isCharacter = true;
        return lineCharacter(f.subfunction);
    }
    if (f.code == 0xF101) {
        skip_ = false;
        f.isCharacter = true;
        return 0;
    }
    // Discards everything up to the matching 0xF101 by calling getChar, which comes back here for
    // each inner function. An inner 0xF100 finds skip_ already set and starts no second loop; the
    // end of the document also stops it.
    if (f.code == 0xF100) {
        if (!skip_) {
            skip_ = true;
            while (skip_ && !ended_)
                getChar();
            // Label text still waiting from the skipped part must not appear after it.
            pushback_.clear();
        }
        // The calls in the loop have overwritten function_, so the code is set again for the
        // caller.
        function_.isCharacter = true;
        function_.code = 0xF100;
        return 0;
    }
    f.isCharacter = false;
    return b;
}

// The loop goes round again after steps that yield no value themselves, such as queuing a summary
// line or closing a sub-document. The pushback comes first so that queued labels and lines precede
// whatever is read next.
int WP6_File::getChar()
{
    for (;;) {
        if (pushback_.count() > 0) {
            function_.isCharacter = true;
            return pushback_.pop();
        }
        if (ended_)
            return 0;
        if (!text_) {
            if (nextSummaryField())
                continue;
            text_ = true;
            if (textPosition_ >= fileLength_ || source_->seek(static_cast<int32_t>(textPosition_)) != 0) {
                ended_ = true;
                return 0;
            }
            continue;
        }
        const int b = readByte();
        function_.isCharacter = true;
        if (b == 0) {
            // A zero inside a sub-document ends only that text. The limit has to be restored, or
            // reading at the return position could stop at once; the closing bracket then precedes
            // the text that follows.
            if (stackCount_ > 0) {
                const SubDocument &entry = stack_[--stackCount_];
                limit_ = entry.savedLimit;
                source_->seek(entry.returnPosition);
                pushback_.pushString(entry.text);
                continue;
            }
            ended_ = true;
            return 0;
        }
        // These bytes are presented as the function 0xF000, so the caller handles them like an
        // extended character written out in full. By default byte 1 becomes set 1, number 35.
        if (b <= 32) {
            function_ = Function();
            function_.code = 0xF000;
            function_.function = 0xF0;
            function_.set = extended_[b][0];
            function_.number = extended_[b][1];
            function_.isCharacter = false;
            return 0xF0;
        }
        if (b < 0xD0)
            return kSingle.c[b];
        return decode(static_cast<uint8_t>(b));
    }
}

// The index and extended characters stay loaded for a position other than 0, and the summary is
// not shown again.
void WP6_File::seek(int32_t position)
{
    if (position == 0) {
        open();
        return;
    }
    limit_ = fileLength_;
    stackCount_ = 0;
    pushback_.clear();
    ended_ = false;
    skip_ = false;
    text_ = true;
    summaryAt_ = 0;
    // Notes after the new position must be readable again, even if they were shown before the
    // seek.
    visited_.assign(index_.size(), false);
    if (source_ == nullptr || position >= fileLength_ || source_->seek(position) != 0)
        ended_ = true;
}
