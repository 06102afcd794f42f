/*
 * Reads BIFF records one at a time and turns those that carry cell or page text into plain ANSI
 * text. BiffRecord::read() loads header and data, and recordName() decides whether makeText()
 * runs. A formula with a string result also consumes the record after it, and BiffRecordReader
 * goes on through CONTINUE records. Both share the caller's input and seek back when the next
 * header is not the one they want, so the following read() finds it.
 */
#include "import/office/biffrecord.h"

#include "platform/byteorder.h"
#include "platform/codepage.h"

#include <charconv>
#include <cstring>

namespace biff {

// Bit 1 selects an integer in the upper 30 bits, otherwise these are the top bits of a double; bit
// 0 divides by 100. For example 49383 is 12345 * 4 + 3, which gives 123.45.
double decodeRk(uint32_t rk)
{
    double value;
    if ((rk & 2) != 0) {
        // The cast to a signed type comes before the shift so that negative numbers keep their
        // sign: 0xFFFFFFFE gives -1.
        value = static_cast<double>(static_cast<int32_t>(rk) >> 2);
    } else {
        const uint64_t bits = static_cast<uint64_t>(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    if ((rk & 1) != 0)
        value *= 0.01;
    return value;
}

void appendNumber(XString &out, double value)
{
    // to_chars never looks at the locale, unlike printf's "%.2f".
    char text[400];
    // The largest double has 309 digits before the point, so with sign and decimals it fits the
    // buffer.
    const std::to_chars_result r = std::to_chars(text, text + sizeof text - 1, value, std::chars_format::fixed, 2);
    if (r.ec != std::errc())
        return;
    *r.ptr = '\0';
    // With exactly two decimals, ".00" can only stand at the end: 12.00 becomes 12, while 12.50
    // stays as it is.
    if (char *cut = std::strstr(text, ".00"))
        *cut = '\0';
    out << text;
}

} // namespace biff

namespace {

// A null result makes read() skip makeText(). A name alone does not promise text: BOF, EOF and a
// String record met on its own leave it empty.
const char *recordName(int32_t type)
{
    switch (type) {
    case 0x0009:
    case 0x0209:
    case 0x0409:
    case 0x0809:
        return "BOF";
    case 0x000A:
        return "EOF";
    case 0x0014:
        return "Header";
    case 0x0015:
        return "Footer";
    case 0x001C:
        return "Note";
    case 0x005D:
        return "Graphic Object";
    case 0x00BD:
        return "MultipleRK";
    case 0x00FD:
        return "LabelSST";
    case 0x0203:
        return "Number";
    case 0x0204:
        return "Label";
    case 0x027E:
        return "RKNumber";
    case 0x0006:
    case 0x0406:
        return "Formula";
    case 0x0207:
        return "String";
    default:
        return nullptr;
    }
}

} // namespace

BiffRecord::BiffRecord(const StringSet *strings) : text(biff::kMaxCellText + 1), sharedStrings(strings)
{
    std::memset(data, 0, sizeof data);
}

uint16_t BiffRecord::u16(int32_t at) const
{
    return at >= 0 && at <= length ? getU16(data + at, data + length) : 0;
}

// Text beyond kMaxCellText is dropped without notice, so callers need not check the room left.
void BiffRecord::appendText(const char *bytes, int32_t n)
{
    const int32_t room = biff::kMaxCellText - text.length();
    if (n > room)
        n = room;
    if (n > 0)
        text.append(bytes, n);
}

// The count is in characters, not bytes, and is cut to what the record holds. With length 20, an
// option byte at 5 and wide characters, 14 bytes remain, so at most 7 characters are taken.
void BiffRecord::appendString(int32_t at, int32_t count, bool optionByte)
{
    if (at < 0 || at >= length || count <= 0)
        return;
    bool wide = false;
    if (optionByte) {
        wide = (data[at] & 1) != 0;
        ++at;
    }
    const int32_t width = wide ? 2 : 1;
    const int32_t there = (length - at) / width;
    if (count > there)
        count = there;
    char out[biff::kMaxData];
    if (count > biff::kMaxData)
        count = biff::kMaxData;
    size_t n;
    if (wide) {
        n = utf16ToAnsi(data + at, static_cast<size_t>(count), out, sizeof out);
    } else if (optionByte) {
        // Compressed BIFF8 characters are the first 256 code points.
        for (int32_t i = 0; i < count; ++i)
            out[i] = static_cast<char>(unicodeToAnsi(data[at + i]));
        n = static_cast<size_t>(count);
    } else {
        std::memcpy(out, data + at, static_cast<size_t>(count));
        n = static_cast<size_t>(count);
    }
    // Zero bytes become blanks, since they would end the text early for anyone reading it as a C
    // string.
    for (size_t i = 0; i < n; ++i) {
        if (out[i] == '\0')
            out[i] = ' ';
    }
    appendText(out, static_cast<int32_t>(n));
}

int BiffRecord::read(BufferedISource &input)
{
    uint8_t header[4];
    name = nullptr;
    row = biff::kNoCell;
    column = biff::kNoCell;
    text.clear();
    length = 0;
    type = 0;
    if (input.read(header, 4) != 4)
        return -1;
    type = getI16(header, header + 4);
    length = getU16(header + 2, header + 4);
    // An oversized record is passed over and still returns 0, with no name and length 0, so the
    // caller's loop goes on to the next one.
    if (length > biff::kMaxData) {
        input.read(nullptr, length);
        length = 0;
        return 0;
    }
    const int32_t got = input.read(data, length);
    // A cut-off record keeps its stated length; the missing bytes are cleared so that data of the
    // previous record is not parsed as its own.
    if (got < length)
        std::memset(data + got, 0, static_cast<size_t>(length - got));
    name = recordName(type);
    if (name != nullptr)
        makeText(input);
    return 0;
}

void BiffRecord::makeText(BufferedISource &input)
{
    const uint8_t *end = data + length;
    switch (type) {
    case 0x0014:
    case 0x0015:
        // For an empty record data still holds an earlier record's bytes, and data[0] below would
        // be taken as a count.
        if (length == 0)
            break;
        text << (type == 0x0014 ? "[Header: " : "[Footer: ");
        if (biff8_)
            appendString(2, u16(0), true);
        else
            appendString(1, data[0], false);
        appendText("]", 1);
        break;
    case 0x001C:
        row = u16(0);
        column = u16(2);
        if (!biff8_)
            appendString(6, u16(4), false);
        break;
    case 0x005D: {
        const bool textObject = u16(4) == 6;
        name = textObject ? "Text Object" : "Graphic Object";
        if (!textObject || biff8_)
            break;
        // The count is signed. A negative one, or a negative start, is turned away by
        // appendString().
        const int32_t count = getI16(data + 44, end);
        if (count < biff::kMaxData)
            appendString(70 + getI16(data + 26, end), count, false);
        break;
    }
    case 0x00BD: {
        row = u16(0);
        // After row and first column come groups of 6 bytes with the RK value in the last 4.
        // Length 24 gives (24 - 4) / 6 = 3 values, at 6, 12 and 18. The column stays kNoCell
        // because the text covers several cells.
        const int32_t n = length >= 4 ? (length - 4) / 6 : 0;
        for (int32_t i = 0; i < n && text.length() < biff::kMaxData - 400; ++i) {
            biff::appendNumber(text, biff::decodeRk(getU32(data + 6 + 6 * i, end)));
            text << '\t';
        }
        break;
    }
    case 0x00FD:
        row = u16(0);
        column = u16(2);
        if (sharedStrings != nullptr) {
            const char *s = sharedStrings->getString(getI32(data + 6, end));
            appendText(s, static_cast<int32_t>(std::strlen(s)));
        }
        break;
    case 0x0203:
    case 0x027E: {
        row = u16(0);
        column = u16(2);
        double value = 0;
        if (type == 0x027E) {
            value = biff::decodeRk(getU32(data + 6, end));
        } else if (length >= 14) {
            // The double takes bytes 6 to 13, hence the minimum length of 14.
            std::memcpy(&value, data + 6, sizeof value);
        } else {
            break;
        }
        biff::appendNumber(text, value);
        break;
    }
    case 0x0204:
        row = u16(0);
        column = u16(2);
        appendString(8, u16(6), biff8_);
        break;
    case 0x0006:
    case 0x0406:
        row = u16(0);
        column = u16(2);
        if (length >= 14)
            appendFormulaResult(input);
        break;
    default:
        break;
    }
}

void BiffRecord::appendFormulaResult(BufferedISource &input)
{
    // These are the top 16 bits of the result. All ones there would make the double a NaN, so the
    // pattern is free to mark a result that is not a number; data[6] then tells its kind.
    if (u16(12) != 0xFFFF) {
        double value;
        std::memcpy(&value, data + 6, sizeof value);
        biff::appendNumber(text, value);
        return;
    }
    switch (data[6]) {
    case 0: {
        // The cached text follows in a STRING record; anything else is
        // left for the next read.
        const uint16_t formulaRow = row;
        const uint16_t formulaColumn = column;
        const int32_t at = input.tell();
        uint8_t header[4];
        if (input.read(header, 4) == 4 && getU16(header, header + 4) == biff::kString
            && getU16(header + 2, header + 4) <= biff::kMaxData) {
            // The record turns into the String record: type, length and data are replaced, while
            // row and column remain those of the formula.
            type = biff::kString;
            length = getU16(header + 2, header + 4);
            const int32_t got = input.read(data, length);
            if (got < length)
                std::memset(data + got, 0, static_cast<size_t>(length - got));
            name = "String";
            row = formulaRow;
            column = formulaColumn;
            if (biff8_)
                appendString(2, u16(0), true);
            else
                appendString(2, u16(0), false);
        } else {
            input.seek(at);
        }
        break;
    }
    case 1:
        text << (data[8] != 0 ? "T" : "F");
        break;
    case 2:
        text << "ERR";
        break;
    default:
        break;
    }
}

BiffRecordReader::BiffRecordReader(BufferedISource &input, const BiffRecord &record)
    : CharReadBuffer(biff::kMaxData), input_(input)
{
    setData(record.data, record.length);
}

// Replaces the used-up data with that of the next CONTINUE record. Any other header is given back
// by the seek, and done_ keeps later calls from touching the input again.
int BiffRecordReader::refill()
{
    if (done_)
        return -1;
    const int32_t at = input_.tell();
    uint8_t header[4];
    if (input_.read(header, 4) == 4 && getU16(header, header + 4) == biff::kContinue
        && getU16(header + 2, header + 4) <= biff::kMaxData) {
        const int32_t length = getU16(header + 2, header + 4);
        readPos_ = 0;
        left_ = input_.read(data_, length);
        if (left_ > 0)
            return 0;
    } else {
        input_.seek(at);
    }
    done_ = true;
    left_ = 0;
    return -1;
}
