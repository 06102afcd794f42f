/*
 * Connects WinWordFile to the viewer registry. Registration fills one record per Word signature,
 * all with the same factory; the factory opens the document at once and hands out a viewer only if
 * the status is clear. Each block request then continues where the file's reading position stands,
 * so blocks come in sequence until one has length 0.
 */
#include "import/office/winwordparser.h"

#include "import/builtinviewer.h"
#include "import/typecodes.h"
#include "objects/strings/xstring.h"

#include <cstring>
#include <new>

namespace {

struct WordRecord {
    const char *name;
    const char *signature;
    int32_t typeCode;
};

// Each signature is the header identifier in file order, low byte first: EC A5 is 0xA5EC, which
// WinWordFile reads as generation 8. The order of the rows is the index makeWinWordViewerInfo()
// takes.
const WordRecord kRecords[] = {
    {"Microsoft Word 1.x", "\x9B\xA5", TypeCode::kWordForWindows2},
    {"Microsoft Word 2.x", "\xDB\xA5", TypeCode::kWordForWindows2},
    {"Microsoft Word 6.x", "\xDC\xA5", TypeCode::kWordForWindows6},
    {"Microsoft Word 97", "\xEC\xA5", TypeCode::kWordProcessor},
};

constexpr int16_t kSignatureLength = 2;
constexpr int16_t kConfidence = 100;

} // namespace

WinWordParser::WinWordParser(const trvInputSource &source) : GenericViewer(&source) { file_.open(source); }

WinWordParser::~WinWordParser() = default;

void WinWordParser::readTextBlock(ViewerTextBlock &block)
{
    // Set before the checks, so a buffer without room for one character and the NUL reads as the
    // end of the document.
    block.length = 0;
    if (block.buffer == nullptr || block.bufferSize < 2)
        return;
    const int32_t size = block.bufferSize > INT32_MAX ? INT32_MAX : static_cast<int32_t>(block.bufferSize);
    XString text(size);
    file_.readBlockText(text);
    // The text stops at least one character below the string's capacity, which leaves room for the
    // NUL.
    std::memcpy(block.buffer, text.c_str(), static_cast<size_t>(text.length()));
    block.buffer[text.length()] = '\0';
    block.length = static_cast<uint32_t>(text.length());
}

void WinWordParser::gotoBookMark(const ViewerBookMark &) { file_.rewind(); }

trvViewerHandle makeWinWordParser(trvInputSource *source)
{
    if (source == nullptr)
        return nullptr;
    WinWordParser *parser = new (std::nothrow) WinWordParser(*source);
    if (parser != nullptr && !parser->file().isOk()) {
        delete parser;
        parser = nullptr;
    }
    return parser;
}

void makeWinWordViewerInfo(trvViewerInfo &info, int32_t i)
{
    // An index out of range is clamped to the nearest record: -1 gives the first, 9 the last.
    const WordRecord &record = kRecords[i < 0 ? 0 : (i > 3 ? 3 : i)];
    fillBuiltinRecord(info, record.name, record.typeCode, trvViewerAnsi, nullptr);
    setBuiltinSignature(info, record.signature, kSignatureLength, 0, kConfidence);
    info.makeViewer = &makeWinWordParser;
    GenericViewer::setApi(info);
}

void registerWinWordViewers()
{
    for (int32_t i = 0; i < 4; ++i) {
        trvViewerInfo info;
        makeWinWordViewerInfo(info, i);
        _trvRegisterViewer(&info);
    }
}
