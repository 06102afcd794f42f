/*
 * Turns text into its index-key form through a 256-entry table, and loads and saves the
 * classification behind that table. The character setters and the readers fill type_, upper_,
 * lower_ and unaccented_; buildIndexMap combines these with the flags and the process-wide hyphen
 * mode into index_, which the mapping methods look up. The mark, pair and accent setters leave
 * index_ alone, so after a run of them buildIndexMap has to be called before text is mapped. read
 * does this itself, but also resets the flags to fold-to-lower, so accent stripping and upper
 * folding must be switched on after loading.
 */
#include "objects/text/alphabet.h"

#include "objects/strings/cstrings.h"

#include "io/iobuffer.h"
#include "objects/strings/casetable.h"
#include "objects/strings/inlinestring.h"
#include "objects/messages/debuglog.h"
#include "objects/text/searchchars.h"
#include "objects/strings/xstring.h"
#include "platform/byteorder.h"
#include "platform/codepage.h"

#include <cctype>
#include <cstring>
#include <fstream>
#include <istream>
#include <ostream>

namespace {

// Shared by every Alphabet: buildIndexMap works it into index_, while getCharClassTable reads it
// at the time of the call.
uint16_t g_hyphenMode = Alphabet::kHyphenKeep;

// Step 1 of the defaults, in this order (the vertical bar twice).
const uint8_t kDefaultSpaces[] = {
    0x20, 0x09, 0x0A, 0x0D, 0x7E, 0x60, 0x40, 0x23, 0x24, 0x5E, 0x26, 0x2A,
    0x2D, 0x2B, 0x3D, 0x7C, 0x7B, 0x5B, 0x7D, 0x5D, 0x3C, 0x3E, 0x2F, 0x7C,
    0x5C, 0x22, 0x27, 0x3A, 0x3B, 0x21, 0x3F, 0x28, 0x29, 0x2C, 0x2E, 0x0C,
};

bool isWhite(char c)
{
    // The cast is needed because std::isspace is undefined for negative values, which bytes from
    // 0x80 up give where char is signed.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Also takes off the carriage return that std::getline leaves when a file with CR LF line ends is
// read in binary mode.
void trimRight(std::string &line)
{
    while (!line.empty() && isWhite(line.back()))
        line.pop_back();
}

bool startsNoCase(const std::string &line, const char *head)
{
    const size_t n = std::strlen(head);
    // Keeps line[i] in the loop below within the string.
    if (line.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (CaseTable::upper(line[i]) != CaseTable::upper(head[i]))
            return false;
    return true;
}

bool equalsNoCase(const std::string &line, const char *text)
{
    return line.size() == std::strlen(text) && startsNoCase(line, text);
}

}  // namespace

Alphabet::Alphabet()
    : mark_(kMark), type_{}, upper_{}, lower_{}, unaccented_{}, index_{}, flags_(0)
{
    logEvent("Alphabet::Alphabet()");
    // clear has to come first: setDefaults sets no type for the characters it leaves ignored and
    // relies on the zeros written here.
    clear();
    setDefaults();
    logEvent("Alphabet::Alphabet() done");
}

Alphabet::Alphabet(const Alphabet &other)
    : mark_(kMark), type_{}, upper_{}, lower_{}, unaccented_{}, index_{}, flags_(0)
{
    *this = other;
}

// index_ is copied as it stands, not rebuilt, so a copy maps exactly as its source does at that
// moment, including a map that has not yet taken in later setter calls or a new hyphen mode.
Alphabet &Alphabet::operator=(const Alphabet &other)
{
    if (this != &other) {
        std::memcpy(type_, other.type_, sizeof type_);
        std::memcpy(upper_, other.upper_, sizeof upper_);
        std::memcpy(lower_, other.lower_, sizeof lower_);
        std::memcpy(unaccented_, other.unaccented_, sizeof unaccented_);
        std::memcpy(index_, other.index_, sizeof index_);
        flags_ = static_cast<uint8_t>(other.flags_ & (kStripAccents | kFoldUpper | kFoldLower));
    }
    mark_ = kMark;
    return *this;
}

Alphabet &Alphabet::global()
{
    static Alphabet alphabet;
    return alphabet;
}

// A 0 in upper_, lower_ or unaccented_ means "no such form"; buildIndexMap then keeps the
// character it has.
void Alphabet::clear()
{
    flags_ = kFoldLower;
    std::memset(type_, 0, sizeof type_);
    std::memset(upper_, 0, sizeof upper_);
    std::memset(lower_, 0, sizeof lower_);
    std::memset(unaccented_, 0, sizeof unaccented_);
    std::memset(index_, 0, sizeof index_);
}

// The order of the steps counts, because setSpace, setHyphen and setLetter each replace the
// earlier type. '-' is in the list of spaces and becomes a hyphen only through the call after that
// loop; '@' starts as a space and '_' as a hyphen, and both end as letters through the calls
// further down.
void Alphabet::setDefaults()
{
    for (const uint8_t c : kDefaultSpaces)
        setSpace(static_cast<char>(c));
    setHyphen('-');
    setHyphen('_');
    for (int b = 1; b < 256; ++b) {
        const char c = static_cast<char>(b);
        upper_[b] = lower_[b] = unaccented_[b] = static_cast<uint8_t>(b);
        // setLetter goes before the case marks: it overwrites the whole type and would wipe an
        // upper-case bit set earlier.
        if (IsCharAlphaNumericA(c))
            setLetter(c);
        if (IsCharLowerA(c))
            markLower(c);
        if (IsCharUpperA(c))
            markUpper(c);
    }
    setLetter('_');
    setLetter('@');
    // Both tables hold each byte's own value here, so converting them in place as 256-character
    // buffers makes them case maps. The calls take a length, so the 0 in entry 0 does not end them
    // early.
    CharLowerBuffA(reinterpret_cast<char *>(lower_), sizeof lower_);
    CharUpperBuffA(reinterpret_cast<char *>(upper_), sizeof upper_);
    setCasePairs("ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz");
    // Every letter starts as its own unaccented form without the accent bit, so accent stripping
    // changes nothing until setUnaccented, markAccented or a file marks some letters.
    for (int b = 1; b < 256; ++b) {
        if ((type_[b] & kLetter) != 0) {
            unaccented_[b] = static_cast<uint8_t>(b);
            markAccented(static_cast<char>(b), false);
        }
    }
    index_[0] = 0;
    type_[0] = 0;
}

// ------------------------------------------------------ character setters ---

void Alphabet::setLetter(char c)
{
    type_[u8(c)] = kLetter;
    index_[u8(c)] = u8(c);
}

void Alphabet::setHyphen(char c)
{
    type_[u8(c)] = kHyphen;
    index_[u8(c)] = u8(c);
}

void Alphabet::setSpace(char c)
{
    type_[u8(c)] = kSpace;
    index_[u8(c)] = ' ';
}

void Alphabet::setIgnored(char c)
{
    type_[u8(c)] = kIgnored;
    index_[u8(c)] = 0;
}

void Alphabet::addLetters(const char *chars)
{
    for (; chars != nullptr && *chars != '\0'; ++chars)
        setLetter(*chars);
}

void Alphabet::addHyphens(const char *chars)
{
    for (; chars != nullptr && *chars != '\0'; ++chars)
        setHyphen(*chars);
}

void Alphabet::addSpaces(const char *chars)
{
    for (; chars != nullptr && *chars != '\0'; ++chars)
        setSpace(*chars);
}

void Alphabet::addIgnored(const char *chars)
{
    for (; chars != nullptr && *chars != '\0'; ++chars)
        setIgnored(*chars);
}

// kUpperBit and kAccentBit have the same values as kHyphen and kSpace, so they mean case and
// accent only together with kLetter: 5 is an upper-case letter, 1 alone a hyphen.
void Alphabet::markUpper(char c)
{
    type_[u8(c)] = static_cast<uint16_t>(type_[u8(c)] | kUpperBit | kLetter);
    upper_[u8(c)] = u8(c);
}

void Alphabet::markLower(char c)
{
    type_[u8(c)] = static_cast<uint16_t>((type_[u8(c)] & ~kUpperBit) | kLetter);
    lower_[u8(c)] = u8(c);
}

void Alphabet::markAccented(char c, bool accented)
{
    uint16_t t = static_cast<uint16_t>(type_[u8(c)] | kLetter);
    if (accented)
        t = static_cast<uint16_t>(t | kAccentBit);
    else
        t = static_cast<uint16_t>(t & ~kAccentBit);
    type_[u8(c)] = t;
}

// Gives the lower-case character its upper form but not the reverse: lower_ of upperChar is left
// as it was, and setLowerPair fills it.
void Alphabet::setUpperPair(char upperChar, char lowerChar)
{
    upper_[u8(lowerChar)] = u8(upperChar);
    upper_[u8(upperChar)] = u8(upperChar);
    markUpper(upperChar);
    markLower(lowerChar);
}

void Alphabet::setLowerPair(char upperChar, char lowerChar)
{
    lower_[u8(upperChar)] = u8(lowerChar);
    lower_[u8(lowerChar)] = u8(lowerChar);
    markLower(lowerChar);
    // A character paired with itself has no case and stays marked as lower; markUpper would set
    // the bit again.
    if (upperChar != lowerChar)
        markUpper(upperChar);
}

void Alphabet::setCasePairs(const char *uppers, const char *lowers)
{
    if (uppers == nullptr || lowers == nullptr)
        return;
    for (; *uppers != '\0' && *lowers != '\0'; ++uppers, ++lowers)
        setUpperPair(*uppers, *lowers);
}

void Alphabet::setUnaccented(char accented, char base)
{
    unaccented_[u8(base)] = u8(base);
    unaccented_[u8(accented)] = u8(base);
    markAccented(base, false);
    markAccented(accented, true);
}

// --------------------------------------------------------------- settings ---

void Alphabet::setFlag(uint8_t flag, bool on)
{
    const uint8_t next = on ? static_cast<uint8_t>(flags_ | flag)
                            : static_cast<uint8_t>(flags_ & ~flag);
    // A call that changes no flag does not rebuild the map, so it cannot stand in for
    // buildIndexMap after setter calls.
    if (next == flags_)
        return;
    flags_ = next;
    buildIndexMap();
}

void Alphabet::setStripAccents(bool on)
{
    setFlag(kStripAccents, on);
}

// Switching on first switches the other folding off, so these two setters never leave both on. The
// calls between them end after one step, since the "off" path does not call back.
void Alphabet::setFoldUpper(bool on)
{
    if (on && (flags_ & kFoldUpper) == 0)
        setFoldLower(false);
    setFlag(kFoldUpper, on);
}

void Alphabet::setFoldLower(bool on)
{
    if (on && (flags_ & kFoldLower) == 0)
        setFoldUpper(false);
    setFlag(kFoldLower, on);
}

// Only the process-wide map is rebuilt. Copies keep mapping hyphens the old way until they rebuild
// their own map or are assigned again, although their getCharClassTable reports the new mode at
// once.
void Alphabet::setHyphenMode(uint16_t mode)
{
    g_hyphenMode = mode;
    global().buildIndexMap();
}

uint16_t Alphabet::getHyphenMode()
{
    return g_hyphenMode;
}

void Alphabet::setSpecialChars(const char *text)
{
    SearchChars::setSpecialChars(text);
}

void Alphabet::buildIndexMap()
{
    for (int c = 0; c < 256; ++c) {
        uint16_t t = static_cast<uint8_t>(type_[c]);
        // Hyphen modes use the numbers of the types, so putting the mode in place of the type
        // picks the branch: 0 drops the character, 1 makes it '-' whatever hyphen character it
        // was, 2 makes it a blank, and 4 falls through to the letter branch.
        if (t == kHyphen)
            t = g_hyphenMode;
        if (t == 0) {
            index_[c] = 0;
        } else if (t == 1) {
            index_[c] = '-';
        } else if (t == 2) {
            index_[c] = ' ';
        } else {
            // Accents go first, and the case tests then look at the type of the stripped character
            // u, not of c. With stripping and upper folding on and byte 0xE9 entered as an
            // accented 'e', u becomes 'e', which has no upper bit, then 'E', so index_[0xE9] is
            // 'E'.
            uint8_t u = static_cast<uint8_t>(c);
            if ((flags_ & kStripAccents) != 0 && (type_[c] & kAccentBit) != 0 &&
                unaccented_[c] != 0)
                u = unaccented_[c];
            if ((flags_ & kFoldUpper) != 0 && (type_[u] & kUpperBit) == 0 && upper_[u] != 0)
                u = upper_[u];
            const bool lowerLetter = (type_[u] & kLetter) != 0 && (type_[u] & kUpperBit) == 0;
            if ((flags_ & kFoldLower) != 0 && !lowerLetter && lower_[u] != 0)
                u = lower_[u];
            index_[c] = u;
        }
    }
}

// ---------------------------------------------------------------- mapping ---

void Alphabet::mapLetters(char *out, const char *in, int32_t n) const
{
    // Nothing is dropped, so position i in out matches position i in in. A null input gives an
    // empty string.
    int32_t i = 0;
    for (; in != nullptr && i < n && in[i] != '\0'; ++i)
        out[i] = isLetter(in[i]) ? static_cast<char>(index_[u8(in[i])]) : in[i];
    out[i] = '\0';
}

void Alphabet::mapSearchText(XString &out, const char *in) const
{
    mapSearch(out, in, false);
}

void Alphabet::mapTermText(XString &out, const char *in) const
{
    mapSearch(out, in, true);
}

// A quote switches the quoted state and is itself copied; one that is never closed keeps the rest
// of the text quoted. The quote is tested before the special characters, so it works the same
// whether or not it is one of them.
void Alphabet::mapSearch(XString &out, const char *in, bool foldQuoted) const
{
    out.clear();
    if (in == nullptr)
        return;
    bool quoted = false;
    const char weight = SearchChars::weightChar();
    for (const char *p = in; *p != '\0'; ++p) {
        const char c = *p;
        if (c == '"') {
            quoted = !quoted;
            out << c;
        } else if (quoted) {
            out << (foldQuoted && isLetter(c) && index_[u8(c)] != 0 ? static_cast<char>(index_[u8(c)]) : c);
        } else if (SearchChars::isSpecialChar(c)) {
            out << c;
            // The '-' after the weight mark is taken along here, because as an ordinary hyphen the
            // index map could drop it or turn it into a blank.
            if (c == weight && p[1] == '-') {
                out << '-';
                ++p;
            }
        } else {
            const uint8_t m = index_[u8(c)];
            if (m != 0)
                out << static_cast<char>(m);
        }
    }
}

void Alphabet::mapString(XString &text) const
{
    // The copy is only read: its own length is room enough.
    InlineString copy(text.length() + 1);
    // mapSearch empties its output before it reads the input, so the source has to be held outside
    // text.
    copy.assign(text);
    mapSearchText(text, copy.c_str());
}

bool Alphabet::isIndexLetter(char c) const
{
    // Depends on the current folding: with a rebuilt fold-to-lower map 'a' passes and 'A', which
    // maps to 'a', does not.
    return isLetter(c) && index_[u8(c)] == u8(c);
}

void Alphabet::getCharClassTable(uint8_t *table) const
{
    for (int c = 0; c < 256; ++c) {
        const uint16_t t = type_[c];
        // Compared as a whole value, not as a bit: an accented letter has type 6, which contains
        // the 2 of kSpace.
        if (t == kSpace)
            table[c] = 2;
        else if ((t & kLetter) != 0)
            table[c] = 4;
        else if (t == kHyphen)
            table[c] = static_cast<uint8_t>(g_hyphenMode);
        else
            table[c] = 0;
    }
}

// ------------------------------------------------------------ text files ---

void Alphabet::escapeChar(std::string &out, char c)
{
    // Escaping the line ends keeps each list on one line for std::getline. A tab becomes "\09" and
    // a backslash "\5c".
    static const char kHex[] = "0123456789abcdef";
    switch (c) {
    case '\0': case '\b': case '\t': case '\n': case '\f': case '\r': case '\\':
        out += '\\';
        out += kHex[u8(c) >> 4];
        out += kHex[u8(c) & 15];
        break;
    default:
        out += c;
    }
}

std::string Alphabet::unescape(const char *text)
{
    std::string out;
    for (const char *p = text; p != nullptr && *p != '\0'; ++p) {
        // A backslash without two hex digits behind it is copied as it is. "\41" gives 'A'; "\00"
        // is consumed but adds nothing.
        if (*p == '\\' && p[1] != '\0' && p[2] != '\0') {
            const int high = hexDigitValue(p[1]);
            const int low = hexDigitValue(p[2]);
            if (high >= 0 && low >= 0) {
                if (high != 0 || low != 0)
                    out += static_cast<char>(high * 16 + low);
                p += 2;
                continue;
            }
        }
        out += *p;
    }
    return out;
}

// Neither the index map nor the flags are written, as read derives the first and resets the
// second. Every byte from 1 to 255 lands in exactly one section, because the [Ignore] test is the
// complement of the other three.
void Alphabet::write(std::ostream &out) const
{
    std::string text;
    text += kTitle;
    text += "\n\n[Letters] // Original letter, lower case, upper case, unaccented\n";
    for (int b = 1; b < 256; ++b) {
        if ((type_[b] & kLetter) == 0)
            continue;
        const uint8_t forms[4] = {static_cast<uint8_t>(b), lower_[b], upper_[b], unaccented_[b]};
        for (const uint8_t f : forms) {
            text += ' ';
            escapeChar(text, static_cast<char>(f));
        }
        text += '\n';
    }
    auto list = [&](const char *title, auto belongs) {
        text += title;
        text += "\n ";
        for (int b = 1; b < 256; ++b)
            if (belongs(type_[b]))
                escapeChar(text, static_cast<char>(b));
        text += "\n\n";
    };
    text += '\n';
    list("[Hyphens]", [](uint16_t t) { return t == kHyphen; });
    list("[Spaces]", [](uint16_t t) { return t == kSpace; });
    list("[Ignore]", [](uint16_t t) {
        return (t & kLetter) == 0 && t != kHyphen && t != kSpace;
    });
    text += "[End]\n";
    out << text;
}

int Alphabet::read(std::istream &in)
{
    // Done before the first line is looked at, so a stream without the title still leaves a usable
    // default alphabet, and both early returns rebuild its map.
    clear();
    setDefaults();
    std::string line;
    if (!std::getline(in, line)) {
        buildIndexMap();
        return -1;
    }
    trimRight(line);
    if (!equalsNoCase(line, kTitle)) {
        buildIndexMap();
        return -1;
    }
    // The second line is skipped whatever it holds.
    std::getline(in, line);
    enum class Section { kNone, kLetters, kSpaces, kIgnore, kHyphens } section = Section::kNone;
    while (std::getline(in, line)) {
        trimRight(line);
        // List lines begin with a blank, so a '[' among the listed characters is not taken for a
        // heading. Lines under an unknown heading are ignored up to the next heading.
        if (!line.empty() && line[0] == '[') {
            section = Section::kNone;
            // Compared by its start only, since write puts a remark behind this heading.
            if (startsNoCase(line, "[Letters]"))
                section = Section::kLetters;
            else if (equalsNoCase(line, "[Spaces]"))
                section = Section::kSpaces;
            else if (equalsNoCase(line, "[Ignore]"))
                section = Section::kIgnore;
            else if (equalsNoCase(line, "[Hyphens]"))
                section = Section::kHyphens;
            else if (equalsNoCase(line, "[End]"))
                break;
            continue;
        }
        if (section == Section::kLetters) {
            // A line too short to hold all four forms names no letter.
            const std::string forms = unescape(line.c_str());
            if (forms.size() < 8)
                continue;
            // Unescaping has reduced each form to one byte, so the positions are fixed even for
            // escaped characters: blanks at 0, 2, 4 and 6, the letter at 1, then lower, upper and
            // unaccented at 3, 5 and 7.
            const char letter = forms[1];
            upper_[u8(letter)] = u8(forms[5]);
            lower_[u8(letter)] = u8(forms[3]);
            unaccented_[u8(letter)] = u8(forms[7]);
            setLetter(letter);
            // A letter that is its own lower-case form, such as a digit, counts as lower case. For
            // the others markUpper makes the letter its own upper form, replacing the one just
            // read.
            if (letter == forms[3])
                markLower(letter);
            else
                markUpper(letter);
            if (letter != forms[7])
                markAccented(letter, true);
        } else if (section != Section::kNone && !line.empty()) {
            // The first character is the blank that write puts before each list. A character named
            // in several sections gets its type from the last one.
            for (const char c : unescape(line.c_str() + 1)) {
                if (section == Section::kSpaces)
                    setSpace(c);
                else if (section == Section::kIgnore)
                    setIgnored(c);
                else
                    setHyphen(c);
            }
        }
    }
    type_[0] = 0;
    buildIndexMap();
    return 0;
}

int Alphabet::readFile(const char *fileName)
{
    if (fileName == nullptr)
        return -1;
    // Binary mode keeps the bytes as they are in the file. If it cannot be opened, the alphabet
    // stays unchanged, unlike after a wrong title.
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        return -1;
    return read(in);
}

int Alphabet::writeFile(const char *fileName) const
{
    if (fileName == nullptr)
        return -1;
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    if (!out)
        return -1;
    write(out);
    // Flushing before the state is tested lets errors in writing out buffered data show in the
    // result.
    out.flush();
    return out ? 0 : -1;
}

// ----------------------------------------------------------- binary form ---

void Alphabet::toBinary(uint8_t *bytes) const
{
    // The flags are not part of the binary form; fromBinary keeps those of the object it loads
    // into.
    const uint8_t *end = bytes + kBinarySize;
    putU16(bytes, end, kMark);
    for (int i = 0; i < 256; ++i)
        putU16(bytes + 2 + 2 * i, end, type_[i]);
    std::memcpy(bytes + 514, upper_, 256);
    std::memcpy(bytes + 770, lower_, 256);
    std::memcpy(bytes + 1026, unaccented_, 256);
    std::memcpy(bytes + 1282, index_, 256);
    bytes[1538] = 0xFF;
}

int Alphabet::fromBinary(const uint8_t *bytes, int32_t size)
{
    if (bytes == nullptr || size < kBinarySize)
        return -1;
    const uint8_t *end = bytes + kBinarySize;
    if (getU16(bytes, end) != kMark) {
        clear();
        setDefaults();
        buildIndexMap();
        return -1;
    }
    for (int i = 0; i < 256; ++i)
        type_[i] = getU16(bytes + 2 + 2 * i, end);
    std::memcpy(upper_, bytes + 514, 256);
    std::memcpy(lower_, bytes + 770, 256);
    std::memcpy(unaccented_, bytes + 1026, 256);
    std::memcpy(index_, bytes + 1282, 256);
    // Replaces the index table just copied with one built from this object's own flags and the
    // present hyphen mode, which may differ from those at the time of writing.
    buildIndexMap();
    return 0;
}

int Alphabet::writeBinary(IOBuffer &out) const
{
    uint8_t bytes[kBinarySize];
    toBinary(bytes);
    return out.write(bytes, kBinarySize) == 0 ? 0 : -1;
}

int Alphabet::readBinary(InputBuffer &in)
{
    uint8_t bytes[kBinarySize];
    const int32_t n = in.read(bytes, kBinarySize);
    // A failed read is passed on as size 0, so like a short one it gives -1 and leaves the
    // alphabet untouched.
    return fromBinary(bytes, n < 0 ? 0 : n);
}

std::istream &operator>>(std::istream &in, Alphabet &alphabet)
{
    // The result of read is not passed on; a caller that must know whether the title matched has
    // to call read itself.
    alphabet.read(in);
    return in;
}

std::ostream &operator<<(std::ostream &out, const Alphabet &alphabet)
{
    alphabet.write(out);
    return out;
}
