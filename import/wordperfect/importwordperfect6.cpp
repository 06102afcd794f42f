/*
 * Turns the characters and decoded functions that WP6_File delivers into formatter calls, one
 * output line per readLine. readLine pulls codes with getChar until the formatter reports a
 * finished line or the stream ends; characters go straight to format_, the rest to function, which
 * takes the details from file_.function(). That record belongs to the latest getChar, so it is
 * used before the next one. rewind resets and opens the stream, which the constructor only
 * attaches.
 */
#include "import/wordperfect/importwordperfect6.h"

#include "import/builtinviewer.h"
#include "import/importposition.h"
#include "import/textline.h"
#include "import/typecodes.h"
#include "import/wordperfect/wpcharmap.h"
#include "io/inputbuffer.h"

#include <cstring>

namespace {

// The hex escape stops at W, which is no hex digit, so this is the byte 0xFF and the letters WPC;
// the length of 4 leaves out the terminating null.
constexpr const char kSignature[] = "\xffWPC";
constexpr int16_t kSignatureLength = 4;
constexpr int16_t kConfidence = 100;
constexpr int32_t kLeftMargin = 10;
constexpr int32_t kRightMargin = 80;
constexpr int32_t kUnitsPerColumn = 120;   // positions are in 1/1200 inch, columns 1/10 inch
constexpr int32_t kFirstVisible = 27;

} // namespace

ImportWordPerfect6::ImportWordPerfect6(InputBuffer *source) : ImportText(source, 0)
{
    file_.attach(source);
    format_.reset();
    format_.setLeftMargin(kLeftMargin);
    format_.setRightMargin(kRightMargin);
}

ImportWordPerfect6::~ImportWordPerfect6() = default;

// Integer division accepts 60 to 69: 62 / 10 is 6, while 51 / 10 is 5 and gives -1.
int ImportWordPerfect6::checkHeader() { return file_.version() / 10 == 6 ? 0 : -1; }

void ImportWordPerfect6::rewind()
{
    file_.reset();
    pushback_.clear();
    format_.reset();
    format_.setLeftMargin(kLeftMargin);
    format_.setRightMargin(kRightMargin);
    file_.open();
}

int ImportWordPerfect6::getPosition(ImportPosition &position)
{
    const int result = ImportText::getPosition(position);
    return (!file_.stackEmpty() || file_.busy()) ? -1 : result;
}

void ImportWordPerfect6::setPosition(const ImportPosition &position)
{
    ImportText::setPosition(position);
    if (position.pointer != 0)
        file_.seek(static_cast<int32_t>(position.pointer));
}

void ImportWordPerfect6::function(int c)
{
    const WP6_File::Function &f = file_.function();
    if (c == 0xE0) {
        switch (f.kind) {
        case 0: format_.putChar(TextCode::kTab); break;
        case 1: format_.indentToNextTab(); break;
        case 2:
            format_.indentToNextTab();
            format_.rightIndentToPrevTab();
            break;
        case 3: format_.requestCenter(); break;
        case 4: format_.requestRightAlign(); break;
        default: format_.putChar(' '); break;
        }
        return;
    }
    switch (f.code) {
    case 0xD200:
        // Part columns are dropped: 1800 / 120 gives column 15, and so does 1900 / 120.
        format_.setLeftMargin(f.value / kUnitsPerColumn);
        break;
    case 0xD304: {
        format_.clearTabs();
        const int32_t n = f.tabCount < TextFormatDef::kMaxTabs ? f.tabCount : TextFormatDef::kMaxTabs;
        for (int32_t i = 0; i < n; ++i)
            format_.addTab(f.tabs[i] / kUnitsPerColumn);
        break;
    }
    case 0xD305:
        format_.setJustification(f.value == 2   ? TextFormatDef::kJustifyCenter
                                 : f.value == 3 ? TextFormatDef::kJustifyRight
                                                : TextFormatDef::kJustifyLeft);
        break;
    case 0xDA0E:
    case 0xDA10: {
        // Drops everything up to the function numbered one higher, so 0xDA0E ends at 0xDA0F. A
        // newline character also ends the skip and is itself dropped. The number is taken before
        // the loop because getChar may refill the record f refers to.
        const uint16_t next = static_cast<uint16_t>(f.code + 1);
        while (!file_.ended()) {
            const int d = file_.getChar();
            const WP6_File::Function &g = file_.function();
            if (g.isCharacter ? d == '\n' : g.code == next)
                break;
        }
        break;
    }
    case 0xF000: {
        // A 0 from the map is shown as a question mark. Codes below 27 go through putLiteral so
        // that the formatter does not act on them as controls.
        const uint8_t mapped = wpCharMap().get(f.set, f.number);
        const uint8_t ch = mapped != 0 ? mapped : '?';
        if (ch < kFirstVisible)
            format_.putLiteral(ch);
        else
            format_.putChar(ch);
        break;
    }
    case 0xF208: format_.italicOn(); break;
    case 0xF308: format_.italicOff(); break;
    case 0xF20C: format_.boldOn(); break;
    case 0xF30C: format_.boldOff(); break;
    case 0xF20E: format_.underlineOn(); break;
    case 0xF30E: format_.underlineOff(); break;
    default: break;
    }
}

int ImportWordPerfect6::readLine()
{
    format_.startLine();
    if (file_.ended()) {
        format_.putChar(TextCode::kEndOfDocument);
        return -1;
    }
    int last = 0;
    while (!format_.lineDone() && !file_.ended()) {
        const int c = file_.getChar();
        // A 0 gives nothing to print and must not replace last, which decides about the indents
        // below.
        if (c == 0)
            continue;
        last = c;
        // Values from 0xD0 up can be characters or function codes; only isCharacter tells them
        // apart.
        if (c < 0xD0 || file_.function().isCharacter)
            format_.putChar(static_cast<uint8_t>(c));
        else
            function(c);
    }
    if (file_.ended())
        format_.putChar(TextCode::kEndOfDocument);
    // Indents last until a newline: a line that ends for another reason keeps them for the next.
    if (last == '\n')
        format_.clearIndents();
    return format_.endReached() ? -1 : 0;
}

int32_t recognizeWordPerfect6(trvInputSource *source)
{
    uint8_t header[WP6_File::kHeaderSize] = {};
    if (source == nullptr || !WP6_File::readHeader(*source, header))
        return 0;
    // The 5.x viewer registers the same four signature bytes, so the major version at offset 10
    // separates the two: 0 there, 2 here.
    const bool match = std::memcmp(header, kSignature, kSignatureLength) == 0 && header[8] == 1 && header[9] == 10 &&
                       header[12] == 0 && header[13] == 0 && header[10] == 2;
    return match ? kConfidence : 0;
}

void registerWordPerfect6Viewer()
{
    trvViewerInfo info;
    fillBuiltinRecord(info, "WordPerfect 6.x", TypeCode::kWordPerfect6, trvViewerBuiltIn, makeWordPerfect6Import);
    setBuiltinSignature(info, kSignature, kSignatureLength, 0, kConfidence);
    info.recognize = recognizeWordPerfect6;
    _trvRegisterViewer(&info);
}

void *makeWordPerfect6Import(trvInputSource *source) { return makeBuiltinImport<ImportWordPerfect6>(source); }
