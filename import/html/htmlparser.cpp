/*
 * Turns the document's bytes into tokens through layered readers. rawByte takes put-back bytes
 * before input, nextByte decodes UTF-8 or UTF-16 to single code page bytes, nextChar folds line
 * ends, and nextToken gathers text in pending_ or hands a '<' to readTag. The layers share the
 * pushed_ stack, through which a byte read too far is returned. The encoding is fixed in the
 * constructor, before the first token. A caller takes the text and the entity log of a run before
 * asking for the next token, since nextToken empties both.
 */
#include "import/html/htmlparser.h"

#include "import/html/htmlentitytable.h"
#include "import/textencoding.h"
#include "objects/messages/debuglog.h"
#include "objects/strings/cstrings.h"
#include "platform/codepage.h"

#include <cstring>
#include <ostream>

namespace {

// The 65 spare characters hold the last append: a run of 446 may still take an undecodable entity
// of 40 characters (39 read and its ';'), which makes 486 and stays under kPendingSize.
constexpr int32_t kPendingLimit = HtmlParser::kPendingSize - 65; // a run ends at 447 characters
constexpr int32_t kSniffSize = 1024;

bool isAsciiAlpha(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isAsciiDigit(int c) { return c >= '0' && c <= '9'; }
bool isAsciiHex(int c) { return isAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isAsciiBlank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

void upperAscii(std::string &text)
{
    for (char &c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
}

// The byte a numeric character reference stands for. Values 128 to 159
// stay those bytes, as browsers read them; above 255 the Windows-1252
// character, or the code page's fallback. Control codes other than tab and
// line ends are no text and would read as the engine's line marks: a blank.
char referenceByte(uint32_t value)
{
    if (value == 0)
        return ' ';
    if (value < 32 && value != '\t' && value != '\n' && value != '\r')
        return ' ';
    if (value == 127)
        return ' ';
    if (value <= 255)
        return static_cast<char>(value);
    return static_cast<char>(unicodeToAnsi(value));
}

// The value of "&#..." without the "&#", bounded so that no digit string
// overflows; above the last code point it stays just above it.
uint32_t referenceValue(const std::string &digits)
{
    // For "x41" the value goes 4, then 4 * 16 + 1 = 65. No digits at all, as in "&#;", leave 0,
    // which referenceByte turns into a blank.
    uint32_t value = 0;
    std::size_t i = 0;
    const bool hex = !digits.empty() && (digits[0] == 'x' || digits[0] == 'X');
    if (hex)
        i = 1;
    for (; i < digits.size(); ++i) {
        const int c = static_cast<unsigned char>(digits[i]);
        value = hex ? value * 16 + static_cast<uint32_t>(hexDigitValue(c)) : value * 10 + static_cast<uint32_t>(c - '0');
        // Capping at each digit keeps the next step in 32 bits: 0x110000 * 16 + 15 is 0x110000F.
        if (value > 0x110000)
            value = 0x110000;
    }
    return value;
}

// True when the lower-cased text names UTF-8 after the keyword, as in
// charset=utf-8, charset="UTF-8" or encoding='utf-8'.
bool namesUtf8After(const std::string &text, const char *keyword)
{
    const std::size_t keyLength = std::strlen(keyword);
    // A hit without '=' behind it, such as the word in running text, does not end the search; the
    // next one is tried.
    for (std::size_t at = text.find(keyword); at != std::string::npos; at = text.find(keyword, at + 1)) {
        std::size_t p = at + keyLength;
        while (p < text.size() && isAsciiBlank(text[p]))
            ++p;
        if (p >= text.size() || text[p] != '=')
            continue;
        ++p;
        while (p < text.size() && (isAsciiBlank(text[p]) || text[p] == '"' || text[p] == '\''))
            ++p;
        if (text.compare(p, 5, "utf-8") == 0 || text.compare(p, 4, "utf8") == 0)
            return true;
    }
    return false;
}

} // namespace

// ---- HtmlEntityLog ----------------------------------------------------------

HtmlEntityLog::HtmlEntityLog() : texts_(8192), starts_(512, 512), lengths_(512, 512) {}

HtmlEntityLog &HtmlEntityLog::operator=(const HtmlEntityLog &other)
{
    if (this != &other) {
        texts_ = other.texts_;
        starts_ = other.starts_;
        lengths_ = other.lengths_;
    }
    return *this;
}

void HtmlEntityLog::add(const char *source, int32_t start, int32_t length)
{
    texts_.append(source);
    starts_.add(start);
    lengths_.add(length);
}

void HtmlEntityLog::clear()
{
    texts_.clear();
    starts_.clear();
    lengths_.clear();
}

// ---- HtmlParser ---------------------------------------------------------

HtmlParser::HtmlParser(const trvInputSource &source) : input_(source, kBufferSize)
{
    pending_.reserve(kPendingSize);
    // This comes before rewind, which needs bom_ to place the input behind the mark.
    detectEncoding();
    rewind();
}

// Settles the encoding from the strongest evidence down: a byte-order mark, then a declaration
// naming UTF-8, then, for a document that declares nothing, the bytes themselves. A declaration of
// another character set leaves both utf8_ and utf16_ at 0, so bytes pass through undecoded.
void HtmlParser::detectEncoding()
{
    char sample[kSniffSize];
    input_.rewind();
    const int32_t n = input_.read(sample, kSniffSize);
    std::string text(sample, static_cast<std::size_t>(n > 0 ? n : 0));
    const auto *bytes = reinterpret_cast<const unsigned char *>(text.data());
    const SniffedEncoding marked = sniffEncoding(bytes, text.size(), false);
    bom_ = marked.markLength;
    if (marked.encoding == TextEncoding::kUtf8) {
        utf8_ = 1;
        return;
    }
    if (marked.encoding == TextEncoding::kUtf16LE || marked.encoding == TextEncoding::kUtf16BE) {
        utf16_ = marked.encoding == TextEncoding::kUtf16LE ? 1 : 2;
        return;
    }
    // Lower-casing changes ASCII letters in place, so bytes still points at the sample and its
    // multi-byte sequences are intact for isUtf8Text.
    for (char &c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    // The word encoding counts as a declaration in XML alone, since it may well occur in the text
    // of a plain HTML page.
    const bool xml = text.find("<?xml") != std::string::npos;
    utf8_ = namesUtf8After(text, "charset") || (xml && namesUtf8After(text, "encoding"));
    // A document that declares no character set at all is UTF-8 when its
    // bytes are.
    const bool declared = text.find("charset") != std::string::npos || (xml && text.find("encoding") != std::string::npos);
    if (!utf8_ && !declared)
        utf8_ = isUtf8Text(bytes, text.size(), n == kSniffSize) ? 1 : 0;
}

int HtmlParser::nextUnit()
{
    const int a = rawByte();
    if (a < 0)
        return kEnd;
    const int b = rawByte();
    if (b < 0)
        return kEnd;
    return utf16Unit(a & 0xFF, b & 0xFF, utf16_ == 1);
}

int HtmlParser::nextUtf16()
{
    const int u = nextUnit();
    if (u < 0)
        return kEnd;
    int32_t again = -1;
    const uint32_t point = readUtf16Character(u, [this]() { return nextUnit(); }, again);
    // Both bytes go back or neither, which keeps later reads aligned to whole units. The stack
    // returns the last byte first: for little-endian 0x0041 it gets 0x00, then 0x41, and is read
    // as 0x41, 0x00.
    if (again >= 0 && pushedCount_ + 2 <= 8) {
        // The unit after a lone half is read again, as two bytes.
        const bool little = utf16_ == 1;
        pushed_[pushedCount_++] = little ? again >> 8 : again & 0xFF;
        pushed_[pushedCount_++] = little ? again & 0xFF : again >> 8;
    }
    if (point < 0x80)
        return static_cast<int>(point);
    const unsigned char mapped = unicodeToAnsi(point);
    // A fallback letter is text; markup or a control code it is not.
    if (mapped < 0x20 || std::strchr("<>&\"'=\\", mapped) != nullptr)
        return '?';
    return mapped;
}

int HtmlParser::rawByte()
{
    if (pushedCount_ > 0)
        return pushed_[--pushedCount_];
    if (input_.bytesLeft() <= 0 && input_.atEnd())
        return kEnd;
    return input_.getc();
}

// For example, C3 A9 in UTF-8 is decoded to E9; put back as 1E9, it comes out as E9 again and is
// not taken for the start of a new sequence. The negative end value is ignored, so callers may
// pass on what they read.
void HtmlParser::putBack(int c)
{
    // What nextByte has decoded is not decoded again (0x100 marks it).
    if (c >= 0 && pushedCount_ < static_cast<int32_t>(sizeof pushed_ / sizeof pushed_[0]))
        pushed_[pushedCount_++] = c | 0x100;
    sequence_.clear();
}

int HtmlParser::nextByte()
{
    sequence_.clear();
    if (utf16_ != 0) {
        // A marked byte is tested for before nextUtf16, which would take it for half of a unit.
        if (pushedCount_ > 0 && pushed_[pushedCount_ - 1] >= 0x100)
            return pushed_[--pushedCount_] & 0xFF;
        return nextUtf16();
    }
    int c = rawByte();
    if (c >= 0x100)
        return c & 0xFF;
    if (!utf8_ || c < 0x80)
        return c;
    int bytes[4];
    int count = 0;
    const int length = readUtf8Sequence(c, [this]() { return rawByte(); }, bytes, count);
    // The bytes after the lead are pushed from the last to the first so that bytes[1] is read
    // next, and without the mark, so one of them can start a sequence of its own.
    if (length == 0) {
        // An ill-formed lead byte stays as it is; what followed is read again.
        for (int j = count; j >= 1 && pushedCount_ < 8; --j)
            pushed_[pushedCount_++] = bytes[j];
        return c;
    }
    char text[4];
    char out = static_cast<char>(utf8SequenceToAnsi(bytes, length, text));
    const unsigned char mapped = static_cast<unsigned char>(out);
    // A fallback letter is text; markup or a control code it is not.
    if (mapped < 0x20 || std::strchr("<>&\"'=\\", mapped) != nullptr)
        out = '?';
    // nextToken logs these bytes beside the one character they became, so that E2 82 AC can be
    // written back where the text holds the Windows-1252 byte 80.
    sequence_.assign(text, static_cast<std::size_t>(length));
    return static_cast<unsigned char>(out);
}

// Outside preformatted text a line end and the blanks after it become one blank: a, CR, LF, two
// blanks and b give "a b". Blanks that stand before a line end pass unchanged.
int HtmlParser::nextChar()
{
    int c = nextByte();
    if (c < 0 || preformatted_ || (c != '\r' && c != '\n'))
        return c;
    for (;;) {
        c = nextByte();
        // The document ended inside the folded blanks. The 0 makes nextToken close the run, and
        // its next call reports the end.
        if (c < 0)
            return 0;
        if (!isAsciiBlank(c)) {
            putBack(c);
            return ' ';
        }
    }
}

bool HtmlParser::atEnd() { return pushedCount_ == 0 && input_.bytesLeft() <= 0 && input_.atEnd(); }

int32_t HtmlParser::nextToken()
{
    pending_.clear();
    pendingAt_ = 0;
    log_.clear();
    std::string decoded, source;
    for (;;) {
        if (static_cast<int32_t>(pending_.size()) >= kPendingLimit)
            return HtmlCode::kText;
        const int c = nextChar();
        if (c < 0)
            return pending_.empty() ? HtmlCode::kEnd : HtmlCode::kText;
        if (c == '<') {
            // The '<' is put back so that the text goes out first; the next call meets it again
            // with pending_ empty.
            if (!pending_.empty()) {
                putBack(c);
                return HtmlCode::kText;
            }
            const int32_t code = readTag();
            if (code == HtmlCode::kPre)
                preformatted_ = tag_.isEndTag() ? 0 : 1;
            return code;
        }
        // A line feed in preformatted text becomes a kBr token of its own. tag_ then still holds
        // the last real tag, so a caller must go by the code returned.
        if (c == '\n' && preformatted_) {
            if (pending_.empty())
                return HtmlCode::kBr;
            putBack(c);
            return HtmlCode::kText;
        }
        if (c == '&') {
            decodeEntity(decoded, source);
            if (entityLogging && !source.empty())
                log_.add(source.c_str(), static_cast<int32_t>(pending_.size()), static_cast<int32_t>(decoded.size()));
            pending_ += decoded;
            continue;
        }
        if (c == 0)
            return HtmlCode::kText;
        if (entityLogging && !sequence_.empty())
            log_.add(sequence_.c_str(), static_cast<int32_t>(pending_.size()), 1);
        pending_ += static_cast<char>(c);
    }
}

// Reads on after the '&' and tests the name after each character, so the first match ends it: in
// "&ampx" the tries are a, am and amp, which gives '&' and leaves the x. Without a match, numeric
// forms, other HTML 4 names and plain text are told apart afterwards.
void HtmlParser::decodeEntity(std::string &out, std::string &source)
{
    out.clear();
    source = "&";
    const HtmlEntityTable &table = htmlEntityTable();
    int c = nextByte();
    for (;;) {
        if (c < 0 || static_cast<int32_t>(source.size()) >= kMaxEntity)
            break;
        // A numeric reference takes digits only (hexadecimal after "x").
        const bool numeric = source.size() >= 2 && source[1] == '#';
        if (numeric) {
            const bool hex = source.size() >= 3 && (source[2] == 'x' || source[2] == 'X');
            // The x is accepted right after the '#' and nowhere else; "&#65x" stops at the x and
            // gives 'A'.
            const bool accept = hex ? isAsciiHex(c) : (isAsciiDigit(c) || (source.size() == 2 && (c == 'x' || c == 'X')));
            if (!accept)
                break;
        } else if (!isAsciiAlpha(c) && !isAsciiDigit(c) && c != '#') {
            break;
        }
        source += static_cast<char>(c);
        char text[8];
        if (!numeric && table.lookup(text, source.c_str() + 1) == 0) {
            out = text;
            // A ';' or a line end behind the name is taken with it; other bytes go back to the
            // text.
            const int next = nextByte();
            if (next >= 0 && next != ';' && next != '\n' && next != '\r' && next != 0)
                putBack(next);
            return;
        }
        c = nextByte();
    }
    // Not found. The byte that ended the scan is read again unless it is the
    // reference's own ';'.
    const bool semicolon = c == ';';
    const int first = source.size() > 1 ? static_cast<unsigned char>(source[1]) : 0;
    // Any other entity of HTML 4, ended by its ';', gives what its numeric
    // form gives.
    const int32_t named = semicolon && isAsciiAlpha(first) ? HtmlEntityTable::codeOf(source.c_str() + 1) : 0;
    // "&#233;" has left "&#233" in source, so the digits "233" give the byte E9.
    if (first == '#') {
        out = referenceByte(referenceValue(source.substr(2)));
    } else if (named != 0) {
        out = referenceByte(static_cast<uint32_t>(named));
    } else {
        out = source;
        if (semicolon)
            out += ';';
        // A bare '&', as in "a & b", is no entity; the empty source keeps it out of the log.
        if (!isAsciiAlpha(first))
            source.clear();
    }
    if (!semicolon && c >= 0)
        putBack(c);
}

// Runs after nextToken has taken the '<' and reads up to the '>' or the end of the input.
// HREF="a.htm" comes in three words: HREF, then "=", then a.htm.
int32_t HtmlParser::readTag()
{
    tag_.clear();
    bool ended = false;
    std::string word, name, value;
    readTagWord(word, ended);
    if (!word.empty() && word[0] == '/') {
        tag_.setEndTag(true);
        word.erase(0, 1);
    }
    if (word.size() > static_cast<std::size_t>(HtmlTag::kNameSize - 1))
        word.resize(HtmlTag::kNameSize - 1);
    upperAscii(word);
    tag_.setName(word.c_str());
    tag_.setCode(word.empty() ? HtmlCode::kUnknown : htmlTagMap().getId(tag_.name()));
    while (!ended) {
        readTagWord(name, ended);
        value.clear();
        if (!ended) {
            readTagWord(value, ended);
            if (value == "=" && !ended)
                readTagWord(value, ended);
        }
        if (!HtmlTag::isBlankText(name.c_str())) {
            upperAscii(name);
            tag_.addAttribute(name.c_str(), value.c_str());
        }
    }
    return tag_.code();
}

// Reads one word: a run without blanks, a quoted text or a lone "=". ended is set, and not reset,
// when the '>' or the end of the input is met, possibly with a word still to be used.
void HtmlParser::readTagWord(std::string &word, bool &ended)
{
    word.clear();
    int c = nextByte();
    if (c < 0) {
        ended = true;
        return;
    }
    if (c != '<')
        putBack(c);
    int quote = 0;
    std::string decoded, source;
    for (;;) {
        c = nextByte();
        if (c < 0) {
            ended = true;
            return;
        }
        // Decoded text is appended unexamined, so a &quot; inside a quoted value does not close
        // it.
        if (c == '&') {
            decodeEntity(decoded, source);
            word += decoded;
            continue;
        }
        // A '>' ends the tag even inside quotes, so an unclosed quote reaches no further than the
        // next '>'.
        if (quote != 0 && c != 0 && c != quote && c != '>') {
            if (c == '\r' || c == '\n')
                word += word.empty() || !isAsciiBlank(static_cast<unsigned char>(word.back())) ? ' ' : static_cast<char>(c);
            else
                word += static_cast<char>(c);
            continue;
        }
        if (quote == 0 && (c == '"' || c == '\'')) {
            quote = c;
            continue;
        }
        // The closing quote returns an empty word too, which is how ALT="" gets its empty value.
        if (quote != 0 && c == quote)
            return;
        switch (c) {
        case 0:
            break;
        case ' ':
        case '\t':
        case '\n':
        case '\r':
            if (!word.empty())
                return;
            break;
        // After a name the '=' goes back and becomes the next word by itself, which readTag looks
        // for.
        case '=':
            if (!word.empty())
                putBack(c);
            else
                word = "=";
            return;
        case '>':
            ended = true;
            return;
        case '\\':
            word += '/';
            break;
        default:
            word += static_cast<char>(c);
            break;
        }
    }
}

// With a capacity of 101 and 250 characters pending, three calls give 100, 100 and 50. A capacity
// below 2 moves nothing, so a loop on hasText would not end.
void HtmlParser::getText(XString &out)
{
    out.clear();
    const int32_t room = out.capacity() - 1;
    const int32_t left = static_cast<int32_t>(pending_.size()) - pendingAt_;
    const int32_t n = left < room ? left : room;
    if (n > 0)
        out.append(pending_.data() + pendingAt_, n);
    pendingAt_ += n > 0 ? n : 0;
}

void HtmlParser::takeEntityLog(HtmlEntityLog &out)
{
    out = log_;
    log_.clear();
}

void HtmlParser::rewind()
{
    pending_.clear();
    pendingAt_ = 0;
    pushedCount_ = 0;
    sequence_.clear();
    log_.clear();
    // A failed seek behind the mark falls back to the very start.
    if (input_.seek(bom_) != 0)
        input_.seek(0);
}

int32_t HtmlParser::progress()
{
    const int32_t size = input_.reader().getSize();
    if (size <= 0)
        return 0;
    // Bytes put back have been read from the input but not used, so they are taken off.
    int32_t position = input_.tell() - pushedCount_;
    if (position > size)
        position = size;
    const int32_t thumb = mulDiv(1000, position, size);
    if (thumb < 0)
        debugLogValue("Negative thumb ", thumb);
    return thumb;
}

// Consumes the tokens it prints and leaves the parser where it stopped; a caller that still wants
// the document has to rewind afterwards.
void HtmlParser::dump(std::ostream &out)
{
    XString text(kPendingSize);
    for (int32_t n = 0; n < 250; ++n) {
        const int32_t code = nextToken();
        if (code == HtmlCode::kEnd)
            break;
        if (code == HtmlCode::kText) {
            while (hasText()) {
                getText(text);
                out << text.c_str();
            }
        } else {
            out << (tag_.isEndTag() ? "</" : "<") << tag_.name() << '(' << code << ')';
            for (int32_t i = 0; i < tag_.attributeCount(); ++i) {
                const char *value = tag_.values().getString(i);
                out << ' ' << tag_.names().getString(i);
                if (!HtmlTag::isBlankText(value))
                    out << " = \"" << value << '"';
            }
            out << ">\n";
        }
        if (atEnd() && !hasText())
            break;
    }
}
