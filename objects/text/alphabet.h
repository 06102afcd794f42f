// Alphabet: the engine's character classification. For each of the 256 byte
// values it records whether the character is a letter, a hyphen, a space or
// ignored, and for letters their upper-case, lower-case and unaccented
// forms; from these it derives the index map, the character each byte
// becomes in an index key. Word breaking, search-text normalisation, key
// building and the unindexed file search use it.
//
// There is one process-wide alphabet (global()); word readers, open indexes
// and file scanners work on copies made by assignment. The engine's setup
// loads the alphabet file into the process-wide one and then switches on
// accent stripping and folding to upper case. Not synchronised: written
// only during setup and option changes.
//
// Text file (lines end with a line feed; readers trim trailing white space):
//   Textrova Alphabet File
//   <empty line>
//   [Letters] // Original letter, lower case, upper case, unaccented
//   " l L U A" for every letter, byte values 1..255 ascending
//   <empty>, [Hyphens], " " + the hyphens, <empty>
//   [Spaces], " " + the spaces, <empty>, [Ignore], " " + the rest, <empty>
//   [End]
// Characters are written as themselves except NUL, backspace, tab, line
// feed, form feed, carriage return and the backslash, written "\hh".
//
// Binary form, 1539 bytes:
//   0    2    mark 0xABC0, little-endian
//   2    512  type, 256 little-endian 16-bit values
//   514  256  upper
//   770  256  lower
//   1026 256  unaccented
//   1282 256  index
//   1538 1    0xFF
#ifndef OBJECTS_ALPHABET_H
#define OBJECTS_ALPHABET_H

#include <cstdint>
#include <iosfwd>
#include <string>

class InputBuffer;
class IOBuffer;
class XString;

class Alphabet {
public:
    static constexpr uint16_t kMark = 0xABC0;
    // Types: 0 ignored, 1 hyphen, 2 space; a letter has kLetter set, plus
    // kUpperBit when upper case and kAccentBit when accented.
    static constexpr uint16_t kIgnored = 0;
    static constexpr uint16_t kHyphen = 1;
    static constexpr uint16_t kSpace = 2;
    static constexpr uint16_t kLetter = 4;
    static constexpr uint16_t kUpperBit = 1;
    static constexpr uint16_t kAccentBit = 2;
    // Flags.
    static constexpr uint8_t kStripAccents = 1;
    static constexpr uint8_t kFoldUpper = 2;
    static constexpr uint8_t kFoldLower = 8;
    // Hyphen modes (process-wide): what hyphen characters become.
    static constexpr uint16_t kHyphenDrop = 0;
    static constexpr uint16_t kHyphenKeep = 1;     // become '-'
    static constexpr uint16_t kHyphenSpace = 2;
    static constexpr uint16_t kHyphenLetter = 4;   // kept, count as letters

    static constexpr int32_t kBinarySize = 1539;
    static constexpr const char *kTitle = "Textrova Alphabet File";

    // Defaults (see setDefaults); the index map is the one the character
    // setters leave (letters and hyphens to themselves, spaces to ' ',
    // everything else dropped), not yet rebuilt for the fold-to-lower flag.
    Alphabet();
    Alphabet(const Alphabet &other);
    // Copies the five tables and the three flag bits.
    Alphabet &operator=(const Alphabet &other);

    // The process-wide alphabet, built on first use.
    static Alphabet &global();

    // Fold to lower on, fold to upper and strip accents off, every type
    // ignored and every map entry 0.
    void clear();
    // The defaults, from the ANSI (Windows-1252) character classes and case
    // maps: alphanumerics, '_' and '@' are letters with their case pairs,
    // '-' is the hyphen, white space and most punctuation are spaces, the
    // rest is ignored.
    void setDefaults();

    // ---- character setters ("add" forms take a C string; null ignored) --
    void setLetter(char c);                  // type 4, index c
    void addLetters(const char *chars);
    void setHyphen(char c);                  // type 1, index c
    void addHyphens(const char *chars);
    void setSpace(char c);                   // type 2, index ' '
    void addSpaces(const char *chars);
    void setIgnored(char c);                 // type 0, index 0
    void addIgnored(const char *chars);
    void markUpper(char c);                  // upper bit and letter bit
    void markLower(char c);                  // upper bit off, letter bit
    void markAccented(char c, bool accented);
    void setUpperPair(char upperChar, char lowerChar);
    void setLowerPair(char upperChar, char lowerChar);
    // Pairs the characters of the two strings, up to the shorter's end.
    void setCasePairs(const char *uppers, const char *lowers);
    void setUnaccented(char accented, char base);

    // ---- settings: each rebuilds the index map when the flag changes ----
    void setStripAccents(bool on);
    void setFoldUpper(bool on);              // switches fold to lower off
    void setFoldLower(bool on);              // switches fold to upper off
    // Stores the process-wide hyphen mode and rebuilds the index map of the
    // process-wide alphabet.
    static void setHyphenMode(uint16_t mode);
    static uint16_t getHyphenMode();
    // The special search characters (at most 15 kept), shared with the
    // search words.
    static void setSpecialChars(const char *text);
    void buildIndexMap();

    // ---- mapping ---------------------------------------------------------
    // At most n characters of in (up to its NUL) through the index map into
    // out, dropping those that map to 0; out is terminated. Returns the
    // characters written. REQUIRES: out holds n + 1 bytes.
    int32_t mapWord(char *out, const char *in, int32_t n) const
    {
        char *o = out;
        if (in != nullptr) {
            const auto *p = reinterpret_cast<const uint8_t *>(in);
            const uint8_t *const end = p + (n > 0 ? n : 0);
            while (p < end) {
                const uint8_t c = *p++;
                if (c == 0)
                    break;
                // Written whatever it maps to, kept only when not 0: no
                // branch on the map. In place (out == in) the byte is read
                // first.
                const uint8_t m = index_[c];
                *o = static_cast<char>(m);
                o += m != 0 ? 1 : 0;
            }
        }
        *o = '\0';
        return static_cast<int32_t>(o - out);
    }
    // mapWord for n characters known to hold no NUL.
    int32_t mapBytes(char *out, const char *in, int32_t n) const
    {
        char *o = out;
        const auto *p = reinterpret_cast<const uint8_t *>(in);
        for (int32_t i = 0; i < n; ++i) {
            const uint8_t m = index_[p[i]];
            *o = static_cast<char>(m);
            o += m != 0 ? 1 : 0;
        }
        *o = '\0';
        return static_cast<int32_t>(o - out);
    }
    // At most n characters; letters through the index map, the rest copied
    // unchanged; out is terminated. REQUIRES: out holds n + 1 bytes.
    void mapLetters(char *out, const char *in, int32_t n) const;
    // Search-text normalisation: quoted parts and special search characters
    // are copied unchanged (a '-' right after the weight mark too); every
    // other character goes through the index map and is dropped when it
    // maps to 0. out is emptied first and cut at its capacity.
    void mapSearchText(XString &out, const char *in) const;
    void mapString(XString &text) const;     // mapSearchText in place
    // A search term as an index or a scan compares it with words: as
    // mapSearchText, except that the letters of quoted parts go through the
    // index map too (a quoted word is taken literally, but its case and
    // accents are folded as the words' are; a quoted non-letter stays).
    void mapTermText(XString &out, const char *in) const;
    bool isIndexLetter(char c) const;        // a letter that maps to itself
    // Word-breaking classes: 2 space, 4 letter, the hyphen mode for a
    // hyphen, 0 otherwise. REQUIRES: table holds 256 bytes.
    void getCharClassTable(uint8_t *table) const;

    // ---- files -------------------------------------------------------------
    // The text form. read resets to the defaults first, so a file changes
    // only the characters it names; -1 when the first line is not the title
    // (compared ignoring case), else 0. readFile: -1 also when the file
    // cannot be opened. writeFile writes nothing when the file cannot be
    // created and then returns -1.
    int read(std::istream &in);
    void write(std::ostream &out) const;
    int readFile(const char *fileName);
    int writeFile(const char *fileName) const;
    // The binary form into / from kBinarySize bytes. fromBinary: a wrong
    // mark resets to the defaults and gives -1 (the index map is rebuilt
    // either way); fewer than kBinarySize bytes give -1 and change nothing.
    void toBinary(uint8_t *bytes) const;
    int fromBinary(const uint8_t *bytes, int32_t size);
    // The binary form through the file layer: 0, or -1 when it could not
    // be written / was short or had a wrong mark (as fromBinary).
    int writeBinary(IOBuffer &out) const;
    int readBinary(InputBuffer &in);

    // Escape rule of the text form; unescape turns "\hh" into that byte (a
    // NUL is dropped) and copies everything else.
    static void escapeChar(std::string &out, char c);
    static std::string unescape(const char *text);

    // ---- tables --------------------------------------------------------------
    uint16_t type(char c) const { return type_[u8(c)]; }
    char upper(char c) const { return static_cast<char>(upper_[u8(c)]); }
    char lower(char c) const { return static_cast<char>(lower_[u8(c)]); }
    char unaccented(char c) const { return static_cast<char>(unaccented_[u8(c)]); }
    char index(char c) const { return static_cast<char>(index_[u8(c)]); }
    uint8_t flags() const { return flags_; }
    bool isLetter(char c) const { return (type_[u8(c)] & kLetter) != 0; }
    bool isHyphen(char c) const { return type_[u8(c)] == kHyphen; }
    bool isSpace(char c) const { return type_[u8(c)] == kSpace; }

private:
    void mapSearch(XString &out, const char *in, bool foldQuoted) const;
    static uint8_t u8(char c) { return static_cast<uint8_t>(c); }
    void setFlag(uint8_t flag, bool on);

    uint16_t mark_;
    uint16_t type_[256];
    uint8_t upper_[256];
    uint8_t lower_[256];
    uint8_t unaccented_[256];
    uint8_t index_[256];
    uint8_t flags_;
};

std::istream &operator>>(std::istream &in, Alphabet &alphabet);
std::ostream &operator<<(std::ostream &out, const Alphabet &alphabet);

#endif
