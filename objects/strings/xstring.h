// XString: the engine's string value. A character buffer of fixed capacity
// (512 bytes unless told otherwise) with a length and number-formatting
// flags. Every append, insert and assignment is bounded by the capacity and
// cuts longer input silently, so no operation fails or grows the buffer by
// itself; only reserve() and readAll() grow it. Every subsystem keeps its
// names, paths, messages and line texts in it.
//
// Invariants: 0 <= length <= capacity - 1, text[length] is NUL and the last
// byte of the buffer stays NUL. Not synchronised: one thread at a time.
#ifndef OBJECTS_XSTRING_H
#define OBJECTS_XSTRING_H

#include <cstdint>
#include <iosfwd>

class XString {
public:
    static constexpr int32_t kDefaultCapacity = 512;

    // Every constructor leaves the string empty, radix 10, grouping off.
    XString();                                   // own buffer of 512 bytes
    explicit XString(int32_t capacity);          // own buffer; 0 gives 512
    // Uses the caller's buffer of `size` bytes (not owned, never freed); its
    // first and last bytes are set to NUL. The buffer must outlive the
    // string. Size 0 (or a null buffer) takes an own 512-byte buffer.
    XString(char *buffer, int32_t size);
    XString(unsigned char *buffer, int32_t size);
    // Capacity 512, or strlen + 1 when larger; null gives an empty string.
    XString(const char *text);
    // Capacity 512, or the other's length + 1 when larger; copies length
    // bytes (assign).
    XString(const XString &other);
    ~XString();

    // Grows the buffer to n bytes when n is not below the capacity (the new
    // buffer is owned). 0 on success, -1 when no memory is left (the string
    // is unchanged); nothing happens for n below the capacity.
    int reserve(int32_t n);
    // Appends the whole stream, growing the buffer as needed. 0 at end of
    // stream, -1 when the text would need a buffer above 16 MiB (what was
    // read so far stays) or memory runs out.
    int readAll(std::istream &in);

    // ---- assignment and appending: all cut at capacity - 1 -------------
    XString &operator=(const char *text);        // null gives empty
    XString &operator=(const XString &other);    // up to other's first NUL
    XString &operator=(char c);
    XString &assign(const XString &other);       // other's length bytes
    XString &operator<<(const char *text);       // null ignored
    XString &addString(const char *text);
    XString &operator<<(const XString &other);
    XString &operator<<(char c);
    XString &addChar(char c);
    // n raw bytes, NULs included.
    XString &append(const void *bytes, int32_t n);
    XString &appendFill(char c, int32_t n);
    // Appends c until the string is full; NUL leaves the string empty.
    XString &fill(char c);
    // Appends c until the length is n (capped at capacity - 1).
    XString &padTo(int32_t n, char c);
    // printf-style append. REQUIRES: `format` is the caller's own literal,
    // never outside text. A format of 1024 characters or more appends
    // nothing; output beyond 2 x format length + 256 bytes is not produced.
    XString &appendf(const char *format, ...) __attribute__((format(printf, 2, 3)));
    // Hex dump of n bytes: per 16 bytes a line "%8.8lx: " offset, the bytes
    // as "%2.2x ", and (at the start of the next line, or at the end) three
    // blanks and the printable column. hexDump is the same operation.
    XString &appendHexDump(const void *address, int32_t n);
    XString &hexDump(const void *address, int32_t n);
    // Puts a second NUL behind the terminator (double-NUL lists); when full,
    // the last character is dropped for it. Nothing when capacity < 2.
    XString &addDoubleNull();

    // ---- numbers --------------------------------------------------------
    // Appended in the current radix (lower-case digits), or grouped in
    // thousands when grouping is on. A negative value gets a minus sign in
    // radix 10 only; in other radixes its 32-bit two's-complement pattern
    // is written. `long` and `unsigned long` are 64 bits on Linux but carry
    // the engine's 32-bit values: they are cut to 32 bits first.
    XString &operator<<(int16_t value);
    XString &operator<<(uint16_t value);
    XString &operator<<(int32_t value);
    XString &operator<<(uint32_t value);
    XString &operator<<(long value);
    XString &operator<<(unsigned long value);

    void setDecimal();
    void setHex();
    void setOctal();
    void setBinary();
    int32_t radix() const;                       // 2, 8, 10 or 16
    void setThousands(bool on);
    bool thousands() const;
    // The one process-wide separator of grouped numbers, "," by default.
    static void setThousandsSeparator(char c);
    static char thousandsSeparator();

    // ---- reading from the front (each removes what it consumed) --------
    // Next word: leading white space and the word are removed; the white
    // space behind it stays. `out` is cut by its capacity.
    XString &operator>>(XString &out);
    // Next non-blank character, NUL when none (the string becomes empty).
    XString &operator>>(char &out);
    // Next word converted in the current radix; text that is no number
    // gives 0. Signed values are converted as 32-bit values (clamped like a
    // 32-bit strtol); unsigned ones like a 32-bit strtoul. 16-bit targets
    // take the 32-bit result cut to 16 bits.
    XString &operator>>(int16_t &out);
    XString &operator>>(uint16_t &out);
    XString &operator>>(int32_t &out);
    XString &operator>>(uint32_t &out);
    XString &operator>>(long &out);              // holds a 32-bit value
    XString &operator>>(unsigned long &out);     // holds a 32-bit value

    // ---- searching: offsets from 0, -1 when not found ------------------
    int32_t find(const char *sub) const;
    int32_t find(char c) const;
    int32_t findLast(const char *sub) const;
    int32_t findLast(char c) const;
    int32_t findFirstOf(const char *set, int32_t start = 0) const;
    int32_t findNoCase(const char *sub) const;   // through the case table
    int32_t countChar(char c) const;
    // Case-insensitive wildcard match of the whole text (? and *).
    bool matches(const char *pattern) const;
    bool isBlank() const;                        // empty or white space only
    bool hasMixedCase() const;

    // ---- editing in place ----------------------------------------------
    void clear();
    // Length n and a NUL there when 0 <= n < capacity; else nothing.
    void setLength(int32_t n);
    // n >= 0 keeps the first n characters; n < 0 removes -n from the end.
    void truncate(int32_t n);
    // When longer than n: cut to n minus the suffix's length and append the
    // suffix (null means "...").
    void shortenTo(int32_t n, const char *suffix = nullptr);
    void remove(int32_t position, int32_t count);
    // Inserts before position as much as fits (the tail stays whole); at or
    // behind the end it appends. Null/empty text, a NUL character or a
    // negative position do nothing. `text` may point into this string.
    void insert(const char *text, int32_t position);
    void insert(char c, int32_t position);
    // Stores c at position when 0 <= position < capacity - 1 (the last byte
    // of the buffer keeps its NUL); the length is not changed.
    void setCharAt(char c, int32_t position);
    // Replaces every occurrence, searching again from the start each time;
    // nothing when the replacement contains the search text (this covers an
    // empty search text).
    void replaceAll(const char *search, const char *replacement);
    void replaceAllNoCase(const char *search, const char *replacement);
    // With a non-empty target set: the i-th source character becomes the
    // i-th target character, pair by pair over the whole string. With a null
    // or empty target set: every character of the source set is deleted.
    void translate(const char *sourceSet, const char *targetSet);
    void trimRight();
    void trimLeft();
    void trim();                                 // both ends
    // Trims, then removes a leading double quote and a trailing one.
    void stripQuotes();
    void packSpaces();                           // white-space runs -> ' '
    void toUpper();
    void toLower(int32_t start = 0);
    void ansiToOem();
    void oemToAnsi();
    // Replaces %NAME% references by environment values (names of letters,
    // digits and '_', at most 39 characters, looked up in upper case); an
    // unset name is kept as text. The result is cut at 511 characters, or
    // at resultCapacity - 1 when that is larger (the string's own capacity
    // still bounds it).
    void expandEnvironment(int32_t resultCapacity = 512);

    // ---- copying out -----------------------------------------------------
    const char *c_str() const { return text_; }
    operator const char *() const { return text_; }
    int32_t length() const { return length_; }
    int32_t capacity() const { return capacity_; }
    bool isEmpty() const { return length_ == 0; }
    // Address of the character at offset (no range check beyond the
    // buffer: the caller keeps 0 <= offset < capacity).
    char *ptrAt(int32_t offset) { return text_ + offset; }
    const char *ptrAt(int32_t offset) const { return text_ + offset; }
    int32_t spaceLeft() const { return capacity_ - length_ - 1; }
    // count characters from position into out (cut by out's capacity and by
    // the characters available); out is cleared first.
    void substring(XString &out, int32_t position, int32_t count) const;
    void substringFrom(XString &out, int32_t position) const;
    // At most size - 1 characters into buffer, always terminated (nothing
    // when buffer is null or size < 1).
    void copyTo(char *buffer, int32_t size) const;

    // ---- comparison ------------------------------------------------------
    int compare(const char *text) const;         // strcmp; null sorts first
    // Unsigned bytes over the longer length: a prefix sorts first.
    int compare(const XString &other) const;
    int compareNoCase(const char *text) const;   // lstrcmpiA

private:
    void initOwned(int32_t capacity);
    void initBorrowed(char *buffer, int32_t size);
    void appendRaw(const char *bytes, int32_t n);
    void appendUnsigned(uint32_t value, bool negative);
    void appendSigned32(int32_t value);
    void appendUnsigned32(uint32_t value);
    void appendGrouped(uint64_t magnitude, bool negative);
    bool nextWord(XString &out);
    void recomputeLength();

    char *text_;          // the buffer; NUL at length_
    int32_t length_;      // characters in use
    int32_t capacity_;    // buffer bytes, terminator included
    uint8_t flags_;       // bit 0 owned, bits 2-6 radix, bit 7 grouping
};

bool operator==(const XString &a, const XString &b);
bool operator!=(const XString &a, const XString &b);
bool operator<(const XString &a, const XString &b);
bool operator<=(const XString &a, const XString &b);
bool operator>(const XString &a, const XString &b);
bool operator>=(const XString &a, const XString &b);
bool operator==(const XString &a, const char *b);
bool operator!=(const XString &a, const char *b);
bool operator<(const XString &a, const char *b);
bool operator<=(const XString &a, const char *b);
bool operator>(const XString &a, const char *b);
bool operator>=(const XString &a, const char *b);
bool operator==(const char *a, const XString &b);
bool operator!=(const char *a, const XString &b);
bool operator<(const char *a, const XString &b);
bool operator<=(const char *a, const XString &b);
bool operator>(const char *a, const XString &b);
bool operator>=(const char *a, const XString &b);

// Writes the text.
std::ostream &operator<<(std::ostream &out, const XString &s);
// Reads one line: up to capacity - 1 characters, the line feed consumed and
// dropped (the rest of an overlong line stays for the next read), then trims
// trailing white space, so the CR of a CR LF line goes as well. Sets
// failbit only when nothing at all could be read.
std::istream &operator>>(std::istream &in, XString &s);

// Replaces the string's text with the heap check's result and the heap
// summary (labels with "++++"), cut by its capacity.
void heapStatusText(XString &out);

#endif
