/*
 * Reads RTF and turns it into formatted lines in the ANSI character set. readLine takes bytes from
 * getChar, which also delivers text the reader pushed back, and sends text to format_, backslashes
 * to controlWord and braces to openGroup and closeGroup. controlWord looks the word up, and apply
 * changes the format, the code pages or the input. Formatting belongs to the group it was set in:
 * openGroup stacks it and closeGroup brings it back. Unwanted groups are read to their end by
 * skipGroup, which closes them itself. The rest builds importers over a viewer or a source and
 * registers the type.
 */
#include "import/importrtf.h"

#include "import/cmdparser.h"
#include "import/importwords.h"
#include "import/inputfromisource.h"
#include "import/inputfromviewer.h"
#include "import/textline.h"
#include "import/typecodes.h"
#include "import/viewertable.h"
#include "io/inputbuffer.h"
#include "objects/containers/nametoidmap.h"
#include "objects/strings/casetable.h"
#include "objects/strings/cstrings.h"
#include "objects/strings/dstring.h"
#include "platform/codepage.h"

#include <cstring>
#include <new>

namespace {

constexpr const char *kVersion = __DATE__ " " __TIME__;
// A byte of its own is needed because readLine drops the carriage returns and line feeds of the
// source.
constexpr uint8_t kNewlineMark = 1;   // the reader's own newline in pushed-back text

// Control-word codes.
enum Code : int32_t {
    kNone = 0,
    kPar = 1,
    kPard = 2,
    kTqr = 3,
    kTqc = 4,
    kTx = 5,
    kQr = 6,
    kQl = 7,
    kQc = 8,
    kFi = 9,
    kLi = 10,
    kRi = 11,
    kMargl = 12,
    kMargr = 13,
    kHex = 14,
    kTilde = 15,
    kTab = 16,
    kHyphen = 17,
    kUnderscore = 18,
    kPaperw = 19,
    kFootnote = 20,
    kBullet = 21,
    kFonttbl = 22,
    kColortbl = 23,
    kHeader = 24,
    kFooter = 25,
    kStylesheet = 26,
    kAnsi = 27,
    kInfo = 28,
    kField = 29,
    kStar = 30,
    kCell = 31,
    kItalic = 32,
    kUnderline = 33,
    kBold = 34,
    kPlain = 35,
    kHidden = 36,
    kStrike = 37,
    kPict = 38,
    kHtmlPre = 39,
    kTextrovaHyper = 40,
    kTextrovaType = 41,
    kTextrovaField = 42,
    // Beyond the reader's first table: a bare field instruction is skipped,
    // breaks and special characters give text, so that no words run
    // together and typographic marks survive.
    kFldinst = 43,
    kBreak = 44,
    kEnDash = 45,
    kEmDash = 46,
    kLeftQuote = 47,
    kRightQuote = 48,
    kLeftDoubleQuote = 49,
    kRightDoubleQuote = 50,
    // Unicode characters and the code pages of 8-bit text.
    kUnicode = 51,
    kUnicodeSkip = 52,
    kAnsiCodePage = 53,
    kFont = 54,
};

const INameIdPair kWords[] = {
    {"PAR", kPar},
    {"PARD", kPard},
    {"TQR", kTqr},
    {"TQC", kTqc},
    {"TX", kTx},
    {"QR", kQr},
    {"QL", kQl},
    {"QC", kQc},
    {"FI", kFi},
    {"LI", kLi},
    {"RI", kRi},
    {"MARGL", kMargl},
    {"MARGR", kMargr},
    {"'", kHex},
    {"~", kTilde},
    {"TAB", kTab},
    {"-", kHyphen},
    {"_", kUnderscore},
    {"PAPERW", kPaperw},
    {"FOOTNOTE", kFootnote},
    {"BULLET", kBullet},
    {"FONTTBL", kFonttbl},
    {"COLORTBL", kColortbl},
    {"HEADER", kHeader},
    {"HEADERL", kHeader},
    {"HEADERR", kHeader},
    {"HEADERF", kHeader},
    {"FOOTER", kFooter},
    {"FOOTERL", kFooter},
    {"FOOTERR", kFooter},
    {"FOOTERF", kFooter},
    {"STYLESHEET", kStylesheet},
    {"ANSI", kAnsi},
    {"INFO", kInfo},
    {"FIELD", kField},
    {"*", kStar},
    {"CELL", kCell},
    {"I", kItalic},
    {"UL", kUnderline},
    {"B", kBold},
    {"PLAIN", kPlain},
    {"V", kHidden},
    {"STRIKE", kStrike},
    {"PICT", kPict},
    {"HTMLPRE", kHtmlPre},
    {"TEXTROVAHYPER", kTextrovaHyper},
    {"TEXTROVATYPE", kTextrovaType},
    {"TEXTROVAFIELD", kTextrovaField},
    {"FLDINST", kFldinst},
    {"LINE", kBreak},
    {"PAGE", kBreak},
    {"SECT", kBreak},
    {"COLUMN", kBreak},
    {"ENDASH", kEnDash},
    {"EMDASH", kEmDash},
    {"LQUOTE", kLeftQuote},
    {"RQUOTE", kRightQuote},
    {"LDBLQUOTE", kLeftDoubleQuote},
    {"RDBLQUOTE", kRightDoubleQuote},
    {"U", kUnicode},
    {"UC", kUnicodeSkip},
    {"ANSICPG", kAnsiCodePage},
    {"F", kFont},
    {"", 0},
};

// Built on first use, only read afterwards.
const INameToIdMap &controlWords()
{
    static const INameToIdMap map(kWords);
    return map;
}

bool isLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool isDigit(int c) { return c >= '0' && c <= '9'; }

constexpr int32_t kDocumentPage = 0;   // a font whose bytes are in the document's code page
constexpr int32_t kNoPage = -1;        // bytes no table maps (symbol, Mac, double-byte sets)
constexpr size_t kMaxFonts = 4096;

// The code page of a font's character set (\fcharset).
int32_t charsetCodePage(int32_t charset)
{
    switch (charset) {
    case 0:   // ANSI: the document's page
    case 1:   // default
        return kDocumentPage;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254: return 437;
    default: return kNoPage;
    }
}

enum FontWord : int32_t { kFontNumber = 1, kFontCharset = 2, kFontCodePage = 3 };

const INameIdPair kFontWords[] = {
    {"F", kFontNumber},
    {"FCHARSET", kFontCharset},
    {"CPG", kFontCodePage},
    {"", 0},
};

const INameToIdMap &fontWords()
{
    static const INameToIdMap map(kFontWords);
    return map;
}

// Converts twips to character columns. The division cuts towards zero, so less than one column
// either way gives 0, and the result is limited before the cast so that a huge number cannot wrap
// to the other sign.
int16_t columns(int32_t twips)
{
    int32_t n = twips / ImportRTF::kTwipsPerColumn;
    if (n > INT16_MAX)
        n = INT16_MAX;
    if (n < INT16_MIN)
        n = INT16_MIN;
    return static_cast<int16_t>(n);
}

} // namespace

// ------------------------------------------------------------- reader ---

ImportRTF::ImportRTF(InputBuffer *source) : ImportText(source, kPushback), groups_(20, 5)
{
    strCopy(info.typeName, "RTF", sizeof info.typeName);
    readDeclaredType();
}

ImportRTF::~ImportRTF() = default;

// Looks for a type name near the start of the document, such as Memo in {\TextrovaType Memo}. It
// leaves declaredType_ unchanged when the word or the closing brace is not within the first
// kTypeScan bytes, and refineTypeName then keeps the caller's name.
void ImportRTF::readDeclaredType()
{
    if (source_ == nullptr)
        return;
    source_->seek(0);
    char head[kTypeScan + 1];
    const int32_t got = source_->read(head, kTypeScan);
    head[got > 0 ? got : 0] = '\0';
    const char *mark = std::strstr(head, "TextrovaType");
    if (mark != nullptr) {
        // The word has 12 letters, and one more byte separates it from the name. When the word
        // ends the buffer, start lies beyond the terminator, which the next line tests before
        // searching.
        const char *start = mark + 13;
        const char *end = start <= head + std::strlen(head) ? std::strchr(start, '}') : nullptr;
        if (end != nullptr) {
            XString type;
            type.append(start, static_cast<int32_t>(end - start));
            declaredType_ = type;
        }
    }
    source_->seek(0);
}

void ImportRTF::refineTypeName(XString &name)
{
    if (!isBlank(declaredType_.c_str()))
        name = declaredType_;
}

// Starts the document over. The font pages are dropped because the font table is read again with
// the text; open groups and pushed-back bytes belong to the old place and would otherwise affect
// the start.
void ImportRTF::rewind()
{
    groups_.clear();
    unstacked_ = 0;
    pushback_.clear();
    format_.reset();
    if (source_ != nullptr)
        source_->seek(0);
    tabsReplaceable_ = 1;
    standInsLeft_ = 0;
    unicodeSkip_ = 1;
    fontPage_ = kDocumentPage;
    documentPage_ = 1252;
    fontPages_.clear();
}

int ImportRTF::getPosition(ImportPosition &position)
{
    ImportText::getPosition(position);
    // The record has no room for open groups, font pages or the document's code page, so reading
    // could not resume from it in the middle.
    return -1;
}

void ImportRTF::setPosition(const ImportPosition &position)
{
    rewind();
    ImportText::setPosition(position);
}

int ImportRTF::sourceByte() { return source_ != nullptr ? source_->getc() : 0; }

// A missing source counts as exhausted, so the 0 that sourceByte gives for it is taken as the end
// and readLine cannot loop on it.
bool ImportRTF::sourceExhausted() const { return source_ == nullptr || source_->atEnd(); }

void ImportRTF::putOut(uint8_t c)
{
    if (c < 32)
        format_.putLiteral(c);
    else
        format_.putChar(c);
}

int ImportRTF::readLine()
{
    format_.startLine();
    while (!format_.lineDone()) {
        int b = getChar();
        if (standInsLeft_ > 0 && skipStandIn(b))
            continue;
        if (b > 0x7F)
            b = textByte(static_cast<uint8_t>(b));
        switch (b) {
        case '\r':
        case '\n':
            break;
        case 0:
        case 26:
            // A NUL or byte 26 in mid-document is dropped; it ends the document only when the
            // pushback and the source are both used up.
            if (pushback_.count() == 0 && sourceExhausted())
                format_.putChar(TextCode::kEndOfDocument);
            break;
        case kNewlineMark:
            format_.putChar(TextCode::kNewParagraph);
            break;
        case '\t':
            format_.tab();
            break;
        case '\\':
            controlWord();
            break;
        case '{':
            openGroup();
            break;
        case '}':
            closeGroup();
            break;
        default:
            if (b <= 27)
                format_.putLiteral(static_cast<uint8_t>(b));
            else
                format_.putChar(static_cast<uint8_t>(b));
            break;
        }
    }
    return format_.endReached() ? -1 : 0;
}

// A control word ends after its letters and an optional signed number;
// one blank or line end after it belongs to it, anything else is text.
void ImportRTF::readControlWord(int first, char *word, bool fromSource)
{
    // The word is folded to upper case in a buffer of kMaxWord + 1 bytes. From \li-720 x it makes
    // LI-720, swallows the blank and leaves x. controlWord reads from the source, while fontWord
    // goes through getChar, as skipGroup does.
    auto next = [&]() { return fromSource ? sourceByte() : getChar(); };
    int32_t n = 0;
    word[n++] = static_cast<char>(first >= 'a' && first <= 'z' ? first - 32 : first);
    int c = next();
    while (n < kMaxWord && (isLetter(c) || c == '\r')) {
        if (c != '\r')
            word[n++] = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
        c = next();
    }
    if (c == '-' && n < kMaxWord) {
        const int d = next();
        if (isDigit(d)) {
            word[n++] = '-';
            c = d;
        } else {
            // The minus is text too, and the last test pushes it back after this byte so that it
            // comes out first: \b-x gives the word B and the text -x.
            pushBack(static_cast<uint8_t>(d));
        }
    }
    while (n < kMaxWord && isDigit(c)) {
        word[n++] = static_cast<char>(c);
        c = next();
    }
    word[n] = '\0';
    if (!(c == ' ' || (c >= 9 && c <= 13)) && c != 0)
        pushBack(static_cast<uint8_t>(c));
}

// The bytes of a control word come from the source itself: the pushback
// holds only text that follows them.
void ImportRTF::controlWord()
{
    const int b = sourceByte();
    if (b == '\\' || b == '{' || b == '}' || b == '_') {
        format_.putChar(static_cast<uint8_t>(b));
        return;
    }
    if (b == '\'') {
        hexCharacter();
        return;
    }
    char word[kMaxWord + 1];
    if (isLetter(b)) {
        readControlWord(b, word, true);
    } else {
        word[0] = static_cast<char>(b);
        word[1] = '\0';
    }
    CmdParser parser(&controlWords());
    const int32_t code = parser.lookup(word);
    // Tells \b0, which switches off, from \b, whose word holds no digit 0. FI100 has the digit but
    // the number 100, so zero stays false.
    const bool zero = parser.number() == 0 && std::strchr(word, '0') != nullptr;
    apply(code, parser.number(), zero);
}

uint8_t ImportRTF::textByte(uint8_t c) const
{
    if (c < 0x80)
        return c;
    // The font's page goes before the document's. A byte from a font with character set 204 is
    // looked up in page 1251; page 1252 needs no table, and kNoPage fails the test for page > 0.
    const int32_t page = fontPage_ == kDocumentPage ? documentPage_ : fontPage_;
    if (page > 0 && page != 1252 && hasCodePage(page))
        return codePageToAnsi(page, c);
    return ansi_ ? c : static_cast<uint8_t>(oemToAnsiChar(static_cast<char>(c)));
}

// A character that \u gave is followed by its stand-ins for readers
// without Unicode: that many characters (a byte, an escaped byte, a control
// word) are passed over, up to the end of the group.
bool ImportRTF::skipStandIn(int b)
{
    if (b == '{' || b == '}' || b == 0 || b == 26) {
        standInsLeft_ = 0;
        return false;
    }
    if (b == '\r' || b == '\n' || b == kNewlineMark)
        return false;
    --standInsLeft_;
    if (b != '\\')
        return true;
    const int c = sourceByte();
    if (c == '\'') {
        for (int32_t digits = 0; digits < 2; ++digits) {
            const int d = sourceByte();
            if (hexDigitValue(d) < 0) {
                pushBack(static_cast<uint8_t>(d));
                break;
            }
        }
    } else if (isLetter(c)) {
        char word[kMaxWord + 1];
        readControlWord(c, word, true);
    }
    return true;
}

void ImportRTF::unicodeCharacter(int32_t number)
{
    // Words are 16-bit signed: a negative N is the code point N + 65536.
    const int32_t point = number < 0 ? number + 65536 : number;
    const uint8_t c = point >= 0 && point <= 0xFFFF ? unicodeToAnsi(static_cast<uint32_t>(point)) : '?';
    standInsLeft_ = 0;
    if (c == '?' && point != '?' && unicodeSkip_ > 0)
        return;   // no character of the page: the stand-ins that follow are the text
    if (c != 0)
        putOut(c);
    standInsLeft_ = unicodeSkip_;
}

// Takes one word of the font table. \f sets the current font, and a later \fcharset or \cpg gives
// that font its page, the last one winning: \f2\fcharset204 enters 1251 for font 2. Before the
// first \f, font is -1 and the other words are ignored.
void ImportRTF::fontWord(int first, int32_t &font)
{
    char word[kMaxWord + 1];
    readControlWord(first, word, false);
    CmdParser parser(&fontWords());
    const int32_t code = parser.lookup(word);
    if (code == kFontNumber) {
        font = parser.number();
    } else if (font >= 0 && (code == kFontCharset || code == kFontCodePage)) {
        const int32_t page = code == kFontCharset ? charsetCodePage(parser.number())
                             : hasCodePage(parser.number()) ? parser.number()
                                                            : kNoPage;
        if (fontPages_.size() < kMaxFonts || fontPages_.count(font) != 0)
            fontPages_[font] = page;
    }
}

// Reads the two digits of \' and puts the byte as text: e4 is 14 x 16 + 4 = 228, which textByte
// then converts. With one digit the value is that digit; with none, nothing is written.
void ImportRTF::hexCharacter()
{
    int32_t value = 0;
    for (int32_t digits = 0; digits < 2; ++digits) {
        const int c = sourceByte();
        const int d = hexDigitValue(c);
        if (d < 0) {
            // A short escape ends at this byte; it is text of its own.
            pushBack(static_cast<uint8_t>(c));
            if (digits == 0)
                return;
            break;
        }
        value = value * 16 + d;
    }
    const uint8_t c = textByte(static_cast<uint8_t>(value));
    if (c == 0)
        return; // a NUL is no character of the text
    putOut(c);
}

void ImportRTF::apply(int32_t code, int32_t number, bool zero)
{
    switch (code) {
    case kPar:
        format_.putChar(TextCode::kNewParagraph);
        format_.clearIndents();
        break;
    case kPard: {
        TextFormatDef defaults;
        defaults.reset();
        // The styles are switched off before the format is reset. In the other order setAttribute
        // would find the style bits already clear and make no call to the formatter.
        switchAttributes(defaults);
        format_.TextFormatDef::reset();
        tabsReplaceable_ = 1;
        format_.setLeftMargin(10);
        format_.setRightMargin(75);
        paperWidth_ = kPaperWidth;
        break;
    }
    case kTx:
        // The first \tx after \pard replaces the default tabs, and the following ones add to it.
        // Positions count from the left margin: with margin 10, a tab of 5 columns lands at 15.
        if (tabsReplaceable_) {
            tabsReplaceable_ = 0;
            format_.clearTabs();
        }
        format_.addTab(format_.getLeftMargin() + columns(number));
        break;
    case kQr:
        format_.setJustification(TextFormatDef::kJustifyRight);
        format_.putChar(TextCode::kNewParagraph);
        break;
    case kQl:
        format_.setJustification(TextFormatDef::kJustifyLeft);
        format_.putChar(TextCode::kNewParagraph);
        break;
    case kQc:
        format_.setJustification(TextFormatDef::kJustifyCenter);
        break;
    case kFi:
        format_.setTempIndent(columns(number));
        break;
    case kLi:
        if (columns(number) >= 0)
            format_.setIndent(columns(number));
        break;
    case kRi:
        if (columns(number) >= 0)
            format_.setRightIndent(columns(number));
        break;
    case kMargl:
        format_.setLeftMargin(columns(number));
        break;
    case kMargr:
        // RTF measures the right margin from the paper's edge, the formatter from the left: 85
        // columns of paper with a margin of 10 give column 75. A \paperw that comes later does not
        // move it.
        format_.setRightMargin(paperWidth_ - columns(number));
        break;
    case kTilde:
    case kHyphen:
    case kCell:
    case kBreak:
        format_.putChar(' ');
        break;
    case kTab:
        format_.tab();
        break;
    case kPaperw:
        paperWidth_ = columns(number);
        break;
    case kFootnote:
        note("Footnote");
        break;
    case kHeader:
        note("Header");
        break;
    case kFooter:
        note("Footer");
        break;
    case kBullet:
        format_.putChar(ansi_ ? 0x95 : '*');
        break;
    case kFonttbl:
        skipGroup(nullptr, true);
        break;
    case kColortbl:
    case kStylesheet:
    case kInfo:
    case kStar:
    case kPict:
    case kTextrovaType:
    case kFldinst:
        // The type name was already taken by the constructor. \* skips its group whatever word
        // follows, so words inside it are not applied even if the table has them.
        skipGroup(nullptr);
        break;
    case kAnsi:
        ansi_ = 1;
        break;
    case kAnsiCodePage:
        documentPage_ = hasCodePage(number) ? number : 1252;
        break;
    case kUnicode:
        unicodeCharacter(number);
        break;
    case kUnicodeSkip:
        unicodeSkip_ = number < 0 ? 0 : (number > kMaxUnicodeSkip ? kMaxUnicodeSkip : number);
        break;
    case kFont: {
        const auto font = fontPages_.find(number);
        fontPage_ = font != fontPages_.end() ? font->second : kDocumentPage;
        break;
    }
    case kItalic:
        setAttribute(TextFormatDef::kItalic, !zero);
        break;
    case kUnderline:
        setAttribute(TextFormatDef::kUnderline, !zero);
        break;
    case kBold:
        setAttribute(TextFormatDef::kBold, !zero);
        break;
    case kPlain:
        setAttribute(TextFormatDef::kBold, false);
        setAttribute(TextFormatDef::kItalic, false);
        setAttribute(TextFormatDef::kUnderline, false);
        break;
    case kHidden:
        // Hidden and struck text count only after \textrovahyper, where \strike marks a link.
        // Elsewhere both words are ignored and the text appears as usual.
        if (hypertext_)
            setAttribute(TextFormatDef::kHiddenStyle, !zero);
        break;
    case kStrike:
        if (hypertext_)
            setAttribute(TextFormatDef::kLinkStyle, !zero);
        break;
    case kHtmlPre:
        format_.setPreformatted(!zero);
        break;
    case kTextrovaHyper:
        hypertext_ = 1;
        break;
    case kTextrovaField:
        fieldMark();
        break;
    case kEnDash:
        format_.putChar(0x96);
        break;
    case kEmDash:
        format_.putChar(0x97);
        break;
    case kLeftQuote:
        format_.putChar(0x91);
        break;
    case kRightQuote:
        format_.putChar(0x92);
        break;
    case kLeftDoubleQuote:
        format_.putChar(0x93);
        break;
    case kRightDoubleQuote:
        format_.putChar(0x94);
        break;
    default:
        // Every other word (among them \field, whose result is text) only
        // ends where its text begins.
        break;
    }
}

void ImportRTF::setAttribute(uint8_t bit, bool on)
{
    if (((format_.getStyle() & bit) != 0) == on)
        return;
    switch (bit) {
    case TextFormatDef::kBold:
        on ? format_.boldOn() : format_.boldOff();
        break;
    case TextFormatDef::kItalic:
        on ? format_.italicOn() : format_.italicOff();
        break;
    case TextFormatDef::kUnderline:
        on ? format_.underlineOn() : format_.underlineOff();
        break;
    case TextFormatDef::kHiddenStyle:
        on ? format_.hiddenOn() : format_.hiddenOff();
        break;
    case TextFormatDef::kLinkStyle:
        on ? format_.linkOn() : format_.linkOff();
        break;
    default:
        break;
    }
}

void ImportRTF::switchAttributes(const TextFormatDef &target)
{
    const uint8_t want = target.getStyle();
    setAttribute(TextFormatDef::kBold, (want & TextFormatDef::kBold) != 0);
    setAttribute(TextFormatDef::kItalic, (want & TextFormatDef::kItalic) != 0);
    setAttribute(TextFormatDef::kUnderline, (want & TextFormatDef::kUnderline) != 0);
    if (hypertext_) {
        setAttribute(TextFormatDef::kHiddenStyle, (want & TextFormatDef::kHiddenStyle) != 0);
        setAttribute(TextFormatDef::kLinkStyle, (want & TextFormatDef::kLinkStyle) != 0);
    }
}

void ImportRTF::openGroup()
{
    // Once a group could not be stacked, the groups inside it are not
    // either, so that every '}' closes the group its '{' opened.
    if (unstacked_ > 0 || groups_.count() >= kMaxDepth) {
        // Counts the groups left off the stack. Two such groups bring it to 2, and the next two
        // closing braces only count down before pops resume.
        ++unstacked_;
        return;
    }
    RtfState state;
    state.format.copyFrom(format_);
    state.unicodeSkip = unicodeSkip_;
    state.fontPage = fontPage_;
    if (groups_.push(state) < 0)
        ++unstacked_;
}

void ImportRTF::closeGroup()
{
    if (unstacked_ > 0) {
        --unstacked_;
        return;
    }
    RtfState state;
    if (groups_.pop(state) != 0)
        return;
    // As with \pard, styles are switched through the formatter first and the rest of the format is
    // copied after.
    switchAttributes(state.format);
    format_.TextFormatDef::copyFrom(state.format);
    unicodeSkip_ = state.unicodeSkip;
    fontPage_ = state.fontPage;
    if (state.note) {
        const char close[] = {']', static_cast<char>(kNewlineMark), '\0'};
        pushback_.pushString(close);
    }
}

// Reads on to the brace that closes the current group, collecting text or font pages on the way.
// The opening brace is already read, so depth starts at 1; inner groups are only counted, not
// stacked. An input that ends early stops the loop as well.
void ImportRTF::skipGroup(XString *text, bool fontTable)
{
    int32_t depth = 1;
    int32_t font = -1;
    while (depth >= 1) {
        const int b = getChar();
        if (b == 0) {
            if (pushback_.count() == 0 && sourceExhausted())
                break;
            continue;
        }
        if (b == '{') {
            ++depth;
        } else if (b == '}') {
            --depth;
        } else if (b == '\\') {
            // Taking the byte after the backslash here keeps \{ and \} out of the depth count.
            const int escaped = getChar();
            if (fontTable && isLetter(escaped))
                fontWord(escaped, font);
            else if (text != nullptr && escaped != 0 && text->length() < kMaxSkipText)
                text->addChar(static_cast<char>(escaped));
        } else if (text != nullptr && text->length() < kMaxSkipText) {
            text->addChar(static_cast<char>(b));
        }
    }
    // readLine never sees the closing brace, so the group's saved state is restored here.
    closeGroup();
}

void ImportRTF::note(const char *label)
{
    // The mark must sit on the note's own group. With none stacked, or this one left off the
    // stack, the closing bracket would come at the wrong brace or not at all.
    if (unstacked_ > 0 || groups_.count() == 0)
        return;
    groups_.elements()[groups_.count() - 1].note = 1;
    // From {\footnote abc} the text becomes [Footnote: on a line of its own and then abc], each
    // set off by new paragraphs.
    XString text;
    text.addChar(static_cast<char>(kNewlineMark));
    text << "[" << label << ": ";
    text.addChar(static_cast<char>(kNewlineMark));
    pushback_.pushString(text.c_str());
}

void ImportRTF::fieldMark()
{
    XString name(kMaxSkipText + 1);
    skipGroup(&name);
    if (fieldMarker_ == nullptr)
        return;
    // The length is the offset of the next byte. If the line holds 12 bytes when the name comes
    // and 20 at the blank mark, the field runs from 12 to 19.
    const int32_t at = format_.getLine().length;
    if (isBlank(name.c_str()))
        fieldMarker_->closeField(at - 1);   // the field's last byte; none when the line is empty
    else
        fieldMarker_->openField(name.c_str(), at);
}

// ------------------------------------------------------------- viewer ---

ImportRTFFromViewer::ImportRTFFromViewer(InputFromViewer *input) : ImportRTF(input), input_(input) {}

ImportRTFFromViewer::~ImportRTFFromViewer() = default;

int32_t ImportRTFFromViewer::progress() { return input_ != nullptr && source_ != nullptr ? input_->progress() : 1; }

ImportBase *makeRtfViewerImport(InputFromViewer *input)
{
    if (input == nullptr)
        return nullptr;
    auto *importer = new (std::nothrow) ImportRTFFromViewer(input);
    // The input is taken over even on failure, so the caller never deletes it.
    if (importer == nullptr)
        delete input;
    return importer;
}

// -------------------------------------------------------- registration ---

void *makeRtfImport(trvInputSource *source)
{
    if (source == nullptr)
        return nullptr;
    auto *input = new (std::nothrow) InputFromISource(*source);
    if (input == nullptr)
        return nullptr;
    auto *importer = new (std::nothrow) ImportRTF(input);
    if (importer == nullptr) {
        delete input;
        return nullptr;
    }
    // The caller gets a void pointer and must cast it back to ImportBase, so the conversion to
    // that base has to happen before the type is lost.
    return static_cast<ImportBase *>(importer);
}

void registerRtfViewer()
{
    trvViewerInfo info;
    strCopy(info.name, "Microsoft RTF", sizeof info.name);
    strCopy(info.version, kVersion, sizeof info.version);
    info.typeId = static_cast<uint16_t>(TypeCode::kRtf);
    info.flags = trvViewerBuiltIn;
    info.sig.signatureOffset = 0;
    // The doubled backslash is one byte, which makes the length 5.
    info.sig.signature = "{\\RTF";
    info.sig.signatureLength = 5;
    info.sig.signatureUpper = 1;
    info.sig.signatureConfidence = 100;
    info.makeImport = makeRtfImport;
    _trvRegisterViewer(&info);
}
