#include "import/dos/importmultimate.h"

#include "import/importposition.h"
#include "import/builtinviewer.h"
#include "import/textline.h"
#include "import/typecodes.h"
#include "io/inputbuffer.h"
#include "objects/strings/casetable.h"
#include "objects/strings/cstrings.h"
#include "platform/byteorder.h"

#include <cstring>

namespace {

// Split so that no "??/" reads as a trigraph.
constexpr const char kSignature[] = "??" "/??" "/??" "??" "/??" "/??";
constexpr int16_t kSignatureLength = 16;
constexpr uint32_t kSignatureOffset = 404;
constexpr int16_t kConfidence = 100;
constexpr const char *kDatePattern = "??" "/??" "/??";
constexpr int32_t kDateLength = 8;
constexpr int32_t kFirstDate = 404;
constexpr int32_t kSecondDate = 412;
constexpr int32_t kMarkOffset = 510;
constexpr int32_t kVersionOffset = 511;
constexpr int32_t kPageTableOffset = 512;
constexpr int32_t kFirstTextBlock = 2;   // blocks 0 and 1 hold the header and the page table
constexpr int32_t kLinkSize = 2;         // a block's link, in both layouts

// What each byte is outside line-drawing mode: kControl, kRuler, or what
// goes to the formatter (below 27 as a visible literal).
constexpr uint8_t kControl = 1;
constexpr uint8_t kRuler = 0xB3;

struct ByteTable {
    uint8_t kind[256];
    constexpr ByteTable() : kind()
    {
        for (int c = 0; c < 256; ++c)
            kind[c] = static_cast<uint8_t>(c);
        for (int c : {0x01, 0x09, 0x1A, 0x1D, 0x9E, 0xAE, 0xAF, 0xC1, 0xE0, 0xFF})
            kind[c] = kControl;
        kind[0x00] = 2;
        kind[0x0D] = 2;
        for (int c = 0x80; c <= 0x8F; ++c)
            kind[c] = ' ';
        kind[0xB2] = ' ';
        kind[0xA3] = kRuler;
        kind[0xB3] = kRuler;
    }
};
constexpr ByteTable kBytes;

// The box characters (code page 437) of line-drawing mode, by the low six
// bits of the byte: which of the four sides a line leaves a cell by, and
// whether its horizontal and vertical strokes are single or double.
constexpr uint8_t kBoxChars[64] = {
    32, 32, 32, 179, 32, 192, 218, 195, 32, 217, 191, 180, 196, 193, 194, 197,
    32, 32, 32, 186, 32, 211, 214, 199, 32, 189, 183, 182, 196, 208, 210, 215,
    32, 32, 32, 179, 32, 212, 213, 198, 32, 190, 184, 181, 205, 207, 209, 216,
    32, 32, 32, 186, 32, 200, 201, 204, 32, 188, 187, 185, 205, 202, 203, 206,
};
constexpr uint8_t kFullBlock = 0xDB;       // code page 437's solid block

// Ruler bytes.
constexpr uint8_t kRulerLeftMargin = '[';
constexpr uint8_t kRulerTab = 0xAF;
constexpr uint8_t kRulerEnd = 0xAE;

// Control bytes.
constexpr int kHardReturn = 0xAE;
constexpr int kTab = 0x09;
constexpr int kTabMark = 0xAF;
constexpr int kIndent = 0x1A;
constexpr int kCenter = 0x1D;
constexpr int kSkipNext = 0x9E;
constexpr int kBlank = 0xE0;
constexpr int kMode = 0xFF;
constexpr int kModeOff = 3;

bool isDate(const uint8_t *bytes)
{
    char date[kDateLength + 1];
    std::memcpy(date, bytes, kDateLength);
    date[kDateLength] = '\0';
    return wildcardMatch(date, kDatePattern);
}

uint8_t boxChar(uint8_t oem)
{
    return static_cast<uint8_t>(oemToAnsiChar(static_cast<char>(oem)));
}

} // namespace

// The header check reads the header and the page table and stands at the
// start of page 1.
ImportMultimate::ImportMultimate(InputBuffer *source) : ImportText(source, 0) { rewind(); }

ImportMultimate::~ImportMultimate() = default;

bool ImportMultimate::readHeader(uint8_t (&header)[kBlockSize])
{
    std::memset(header, 0, sizeof header);
    std::memset(pageTable_, 0, sizeof pageTable_);
    pageCount_ = 0;
    flags_ &= static_cast<uint8_t>(~kVersion4);
    if (source_ == nullptr || source_->seek(0) != 0)
        return false;
    if (source_->read(header, kBlockSize) != kBlockSize)
        return false;
    if (header[kVersionOffset] == 4)
        flags_ |= kVersion4;
    const int32_t width = isVersion4() ? 2 : 1;
    uint8_t table[kMaxPages * 2];
    std::memset(table, 0, sizeof table);
    if (source_->seek(kPageTableOffset) == 0)
        source_->read(table, kMaxPages * width);
    const uint8_t *end = table + sizeof table;
    for (int32_t i = 0; i < kMaxPages; ++i)
        pageTable_[i] = width == 2 ? getU16(table + 2 * i, end) : table[i];
    while (pageCount_ < kMaxPages && pageTable_[pageCount_] != 0)
        ++pageCount_;
    return true;
}

int ImportMultimate::checkHeader()
{
    ended_ = true;
    uint8_t header[kBlockSize];
    if (!readHeader(header) || header[kMarkOffset] != 1 || !isDate(header + kFirstDate) ||
        !isDate(header + kSecondDate))
        return -1;
    format_.reset();
    visited_.reset();
    flags_ &= static_cast<uint8_t>(~kLineDrawing);
    // Page 1 is entered by the first read, as if a page 0 had just ended.
    currentPage_ = 0;
    link_ = 0;
    taken_ = kBlockSize;
    ended_ = false;
    return 0;
}

void ImportMultimate::rewind() { checkHeader(); }

int ImportMultimate::getPosition(ImportPosition &position)
{
    ImportText::getPosition(position);
    return -1;
}

void ImportMultimate::setPosition(const ImportPosition &) {}

ImportMultimate::Entered ImportMultimate::enterPage(int32_t n)
{
    if (n < 1 || n > pageCount_)
        return Entered::kDocumentEnd;
    const int32_t block = pageTable_[n - 1];
    if (block < kFirstTextBlock || static_cast<int64_t>(block) * kBlockSize >= source_->getLength())
        return Entered::kDocumentEnd;
    return enterBlock(block) ? Entered::kBlock : Entered::kChainEnd;
}

bool ImportMultimate::enterBlock(int32_t block)
{
    link_ = 0;
    if (block < kFirstTextBlock || block >= kMaxBlocks || visited_.test(static_cast<size_t>(block)))
        return false;
    const int64_t offset = static_cast<int64_t>(block) * kBlockSize;
    if (offset + kLinkSize > source_->getLength())
        return false;
    visited_.set(static_cast<size_t>(block));
    if (source_->seek(static_cast<int32_t>(offset)) != 0)
        return false;
    uint8_t header[kLinkSize];
    if (source_->read(header, kLinkSize) != kLinkSize)
        return false;
    link_ = isVersion4() ? getI16(header, header + kLinkSize) : static_cast<int8_t>(header[0]);
    taken_ = kLinkSize;
    return true;
}

bool ImportMultimate::nextBlock()
{
    if (link_ >= kFirstTextBlock && enterBlock(link_))
        return true;
    while (currentPage_ < pageCount_) {
        const Entered entered = enterPage(currentPage_ + 1);
        if (entered == Entered::kDocumentEnd)
            break;
        if (currentPage_ > 0)
            format_.putChar(TextCode::kPageBreak);
        ++currentPage_;
        if (entered == Entered::kBlock)
            return true;
    }
    ended_ = true;
    return false;
}

int ImportMultimate::getChar()
{
    while (!ended_) {
        if (taken_ >= kBlockSize) {
            if (!nextBlock())
                break;
            continue;
        }
        const int c = source_->getc();
        ++taken_;
        if (c != 0)
            return c;
        // A 0 byte ends the block's text (and the data ends in one).
        if (!nextBlock())
            break;
    }
    return 0;
}

void ImportMultimate::readRuler()
{
    uint8_t ruler[kMaxRuler];
    int32_t n = 0;
    while (n < kMaxRuler) {
        const int c = getChar();
        if (c == 0)
            break;
        ruler[n++] = static_cast<uint8_t>(c);
        if (c == kRulerEnd)
            break;
    }
    format_.TextFormatDef::reset();
    // Positions count from 1; every second one is looked at.
    for (int32_t position = 1; position <= n && position < kRulerColumns; position += 2) {
        const uint8_t b = ruler[position - 1];
        if (b == kRulerLeftMargin) {
            format_.setLeftMargin(position);
        } else if (b == kRulerTab) {
            format_.addTab(position);
        } else if (b == kRulerEnd) {
            format_.setRightMargin(position + 1);
            break;
        }
    }
}

void ImportMultimate::controlByte(int c)
{
    switch (c) {
    case kHardReturn:
        format_.clearIndents();
        format_.putChar(TextCode::kNewParagraph);
        break;
    case kTab:
    case kTabMark:
        format_.putChar(TextCode::kTab);
        break;
    case kIndent:
        format_.indentToNextTab();
        break;
    case kCenter:
        format_.requestCenter();
        break;
    case kSkipNext:
        getChar();
        break;
    case kBlank:
        format_.putChar(' ');
        break;
    case kMode: {
        const int mode = getChar();
        if (mode == kModeOff)
            flags_ &= static_cast<uint8_t>(~kLineDrawing);
        else if (mode == '!' || mode == '#')
            flags_ |= kLineDrawing;
        break;
    }
    default:
        break; // 0x01, 0xC1: nothing
    }
}

int ImportMultimate::readLine()
{
    if (format_.endReached())
        return -1;
    format_.startLine();
    while (!format_.lineDone()) {
        const int c = getChar();
        if (c == 0) {
            format_.putChar(TextCode::kEndOfDocument);
            break;
        }
        if (flags_ & kLineDrawing) {
            if (c == kMode)
                controlByte(c);
            else
                format_.putChar(boxChar(c < 128 ? kBoxChars[c & 63] : kFullBlock));
            continue;
        }
        const uint8_t k = kBytes.kind[c];
        if (k == kRuler) {
            format_.putChar(TextCode::kNewParagraph);
            readRuler();
        } else if (k == kControl) {
            controlByte(c);
        } else if (isImportControl(k)) {
            format_.putLiteral(k);
        } else {
            format_.putChar(k);
        }
    }
    return format_.endReached() ? -1 : 0;
}

void *makeMultimateImport(trvInputSource *source) { return makeBuiltinImport<ImportMultimate>(source); }

void registerMultimateViewer()
{
    trvViewerInfo info;
    fillBuiltinRecord(info, "Multimate", TypeCode::kMultimate, trvViewerBuiltIn, makeMultimateImport);
    setBuiltinSignature(info, kSignature, kSignatureLength, kSignatureOffset, kConfidence, true);
    _trvRegisterViewer(&info);
}
