/*
 * Turns a BIFF record stream into plain text in two passes over one input. The constructor runs
 * scanForSst(), which loads the shared strings and rewinds; readTextBlock() then walks the records
 * again from the start, filling one block per call. Both passes use the same record_, which is
 * given the address of the string list. Between blocks the position lives in the input, in ended_
 * and encrypted_, and in delivered_ together with the text still held by record_, so no other call
 * may read a record in between.
 */
#include "import/office/excelparser.h"

#include "import/builtinviewer.h"
#include "platform/byteorder.h"
#include "platform/codepage.h"

#include <cstring>
#include <new>

namespace {

constexpr const char *kEncrypted = "[spreadsheet is encrypted]";

void fillExcelViewerInfo(trvViewerInfo &info, const char *name, int32_t typeCode, const char *signature)
{
    fillBuiltinRecord(info, name, typeCode, trvViewerAnsi, nullptr);
    // The signatures contain zero bytes, so their length is passed explicitly rather than taken
    // from the string.
    setBuiltinSignature(info, signature, 6, 0, 100);
    info.makeViewer = &makeExcelParser;
    GenericViewer::setApi(info);
}

} // namespace

ExcelParser::ExcelParser(const trvInputSource &source)
    : GenericViewer(&source), input_(source, kInputBuffer), sharedStrings_(512),
      record_(&sharedStrings_)
{
    scanForSst();
}

ExcelParser::~ExcelParser() = default;

// Gives up with 0 unless the stream starts with a BOF record. The walk ends at the first SST or at
// a FILEPASS, behind which the data is encrypted.
int32_t ExcelParser::scanForSst()
{
    sharedStrings_.clear();
    input_.rewind();
    if (record_.read(input_) != 0 || record_.type != biff::kBof) {
        input_.rewind();
        return 0;
    }
    record_.setBiff8(getU16(record_.data, record_.data + record_.length) >= biff::kBiff8Version);
    while (record_.read(input_) == 0) {
        if (record_.type == biff::kFilePass)
            break;
        if (record_.type != biff::kSst)
            continue;
        BiffRecordReader reader(input_, record_);
        // The first count is the total of references from cells and is skipped; the second is the
        // number of distinct strings stored here.
        reader.readLong();
        const uint32_t unique = static_cast<uint32_t>(reader.readLong());
        XString text(biff::kMaxCellText + 1);
        // The count is only believed as far as the data goes.
        for (uint32_t i = 0; i < unique && readSstString(reader, text) == 0; ++i)
            sharedStrings_.append(text.c_str());
        break;
    }
    input_.rewind();
    return sharedStrings_.count();
}

// A string is a 16-bit character count, an option byte, optional sizes of trailing data, the
// characters, then that data. With count 5 and option bit 0 set, 10 bytes of characters follow.
int ExcelParser::readSstString(BiffRecordReader &reader, XString &out)
{
    out.clear();
    uint8_t header[3];
    if (reader.read(header, 3) != 3)
        return -1;
    const int32_t count = getU16(header, header + 3);
    const uint8_t options = header[2];
    bool wide = (options & 1) != 0;
    int64_t trailing = 0;
    // Both sizes stand before the characters, though their data comes after them. Three formatting
    // runs and 20 bytes of extended data give 3 x 4 + 20 = 32 bytes to skip; 64 bits hold the sum
    // of the largest values.
    if ((options & 8) != 0)
        trailing += 4 * static_cast<int64_t>(static_cast<uint16_t>(reader.readShort()));
    if ((options & 4) != 0)
        trailing += static_cast<uint32_t>(reader.readLong());
    for (int32_t i = 0; i < count; ++i) {
        if (reader.atBlockEnd()) {
            // Characters split by a CONTINUE go on after an option byte.
            if (reader.refill() != 0)
                return -1;
            wide = (reader.getc() & 1) != 0;
            if (reader.atBlockEnd() && reader.refill() != 0)
                return -1;
        }
        uint8_t unit[2] = {0, 0};
        const int32_t width = wide ? 2 : 1;
        if (reader.read(unit, width) != width)
            return -1;
        // A zero character becomes a space because the caller appends through c_str(), where it
        // would cut the string short.
        const char c = static_cast<char>(unicodeToAnsi(static_cast<uint32_t>(unit[0] | (unit[1] << 8))));
        out << (c == '\0' ? ' ' : c);
    }
    while (trailing > 0) {
        const int32_t step = trailing > 0x40000000 ? 0x40000000 : static_cast<int32_t>(trailing);
        // A short skip still returns 0, since the characters themselves are complete.
        if (reader.read(nullptr, step) != step)
            break;
        trailing -= step;
    }
    return 0;
}

void ExcelParser::readTextBlock(ViewerTextBlock &block)
{
    block.length = 0;
    if (ended_ || encrypted_ || block.buffer == nullptr || block.bufferSize == 0)
        return;
    char *const out = block.buffer;
    const uint32_t size = block.bufferSize;
    uint32_t used = 0;
    uint16_t lastRow = biff::kNoCell;
    bool haveRow = false;
    // What fits of the record's text from `from` on; whether it all did.
    auto deliver = [&](int32_t from) {
        const uint32_t left = static_cast<uint32_t>(record_.text.length() - from);
        const uint32_t n = left < size - used ? left : size - used;
        std::memcpy(out + used, record_.text.c_str() + from, n);
        used += n;
        // delivered_ is the offset to resume at, 0 once the text is out. For 300 characters and
        // room for 100 it becomes 100, and the next call starts there.
        delivered_ = n < left ? from + static_cast<int32_t>(n) : 0;
        return delivered_ == 0;
    };
    if (delivered_ > 0) {
        if (!deliver(delivered_)) {
            block.length = used;
            return;
        }
        // The finished cell's row is remembered so that the next cell of that row is joined by a
        // tab.
        if (record_.row != biff::kNoCell) {
            lastRow = record_.row;
            haveRow = true;
        }
    }
    // Since used never exceeds size the subtraction cannot wrap, and the margin ensures that the
    // separator fits.
    while (size - used > static_cast<uint32_t>(biff::kMaxData) + 2) {
        if (record_.read(input_) != 0) {
            ended_ = 1;
            break;
        }
        if (record_.type == biff::kBof)
            record_.setBiff8(getU16(record_.data, record_.data + record_.length) >= biff::kBiff8Version);
        if (record_.type == biff::kFilePass) {
            const size_t n = std::strlen(kEncrypted);
            std::memcpy(out + used, kEncrypted, n);
            used += static_cast<uint32_t>(n);
            encrypted_ = 1;
            break;
        }
        if (record_.text.isBlank())
            continue;
        // Cells A and B of row 4 and C of row 5 give "\nA\tB\nC". A record without a cell starts a
        // line but leaves lastRow alone.
        if (record_.row == biff::kNoCell || !haveRow || record_.row != lastRow) {
            out[used++] = '\n';
            if (record_.row != biff::kNoCell) {
                lastRow = record_.row;
                haveRow = true;
            }
        } else {
            out[used++] = '\t';
        }
        if (!deliver(0))
            break;
    }
    block.length = used;
}

// Clearing delivered_ drops the rest of a split text; the BIFF version is set again when the first
// BOF is read.
void ExcelParser::gotoBookMark(const ViewerBookMark &)
{
    input_.rewind();
    ended_ = 0;
    encrypted_ = 0;
    delivered_ = 0;
}

trvViewerHandle makeExcelParser(trvInputSource *source)
{
    if (source == nullptr)
        return nullptr;
    ExcelParser *parser = new (std::nothrow) ExcelParser(*source);
    return static_cast<GenericViewer *>(parser);
}

void registerExcelViewers()
{
    trvViewerInfo info;
    fillExcelViewerInfo(info, "Microsoft Excel", 225, "\x09\x08\x08\x00\x00\x05");
    _trvRegisterViewer(&info);
    fillExcelViewerInfo(info, "Microsoft Excel 97", 229, "\x09\x08\x10\x00\x00\x06");
    _trvRegisterViewer(&info);
}
