// OptionsBuf: a settings text block. On disk the first line is the block
// name and every other line holds a setting, "name = value", each line
// ended by CR LF. In memory the text begins with a line feed and keeps one
// setting a line, ended by a line feed, so that a look-up searches for a
// line feed followed by the name. The option set, the macro table and the
// index options read and write their settings through it.
//
// Look-ups compare names exactly and take the first line that begins with
// the name: a look-up of "ab" finds "abc = 1", unless whole names are asked
// for (setWholeNames), as the option set does. Sections ("[n]" header
// lines) restrict look-ups to the lines after their header up to the next
// header. The text grows as needed, so no setting is ever cut off.
// One thread at a time.
#ifndef OBJECTS_OPTIONSBUF_H
#define OBJECTS_OPTIONSBUF_H

#include "objects/strings/xstring.h"

#include <cstdint>

class InputBuffer;
class IOBuffer;

class OptionsBuf {
public:
    static constexpr int32_t kNameSize = 40;          // block name and terminator
    static constexpr int32_t kDefaultCapacity = 16000;
    static constexpr int32_t kKeyLength = 38;         // name characters a look-up uses
    static constexpr int32_t kLineSize = 2048;        // longest line read from a file

    // A block name longer than 39 characters is cut to 39.
    explicit OptionsBuf(const char *blockName);
    OptionsBuf(int32_t capacity, const char *blockName);
    OptionsBuf(const OptionsBuf &) = delete;
    OptionsBuf &operator=(const OptionsBuf &) = delete;

    // The text becomes a single line feed; no section is selected.
    void clear();
    const char *name() const { return name_; }
    const XString &text() const { return text_; }
    // On: a look-up takes only a line where the whole name (however long)
    // is followed by blanks or tabs and '=', so "ab" no longer finds
    // "abc = 1" (nor "ab c = 1"). Off when the block is made.
    void setWholeNames(bool on) { wholeNames_ = on; }

    // ---- files ---------------------------------------------------------
    // 0, or -1 when the file cannot be opened or its first line is not the
    // block name (the text is then a single line feed).
    int readFile(const char *fileName);
    // Opens or creates the file (nothing when that fails: -1) and writes
    // the block. 0, or -1 when the file could not be written.
    int writeFile(const char *fileName) const;
    // From the input's position: the first line must begin with the block
    // name (compared over the name's length); every later line is appended.
    int read(InputBuffer &in);
    // The block name, then every non-empty line of the text, CR LF after
    // each; the file is cut behind the last line. 0 or -1 (write failed).
    int write(IOBuffer &out) const;

    // ---- sections ------------------------------------------------------
    // A line feed, "[n]" and a line feed.
    void beginSection(int32_t number);
    // A line feed, the header text and a line feed.
    void appendHeader(const char *header);
    void appendText(const char *text) { appendHeader(text); }
    // Look-ups run from the first occurrence of the header to the next
    // line that begins with '['. -1 (and no section: the whole text) for
    // an empty header or one the text does not hold; else 0.
    int selectSectionText(const char *header);
    int selectSection(int32_t number);                // header "[n]"
    void selectAll();                                  // no section

    // ---- readers: 0, or -1 when the name is absent (output unchanged) --
    // The value up to its line end, cut to size - 1, trailing white space
    // removed.
    int getString(const char *name, char *buffer, int32_t size) const;
    int getXString(const char *name, XString &out) const;
    // The decimal number at the start of the value, clamped to 32 bits.
    int getShort(const char *name, int16_t &out) const;
    int getLong(const char *name, int32_t &out) const;
    // The value's first character; NUL for an empty value.
    int getChar(const char *name, char &out) const;
    // 1 when the value begins with 'Y' or 'y', else 0; getNoYes the reverse.
    int getYesNo(const char *name, uint8_t &out) const;
    int getYesNo(const char *name, int16_t &out) const;
    int getYesNo(const char *name, int32_t &out) const;
    int getNoYes(const char *name, uint8_t &out) const;
    int getNoYes(const char *name, int16_t &out) const;
    int getNoYes(const char *name, int32_t &out) const;
    // After the '=': white space and '(' skipped, then pairs of hex digits
    // (white space between pairs skipped) until ')', the end of the text or
    // count bytes. The number of bytes read, or -1 when the name is absent.
    int32_t getHex(const char *name, uint8_t *bytes, int32_t count) const;

    // ---- writers: each appends one setting -----------------------------
    // A null or empty text is written as the name and " =   ".
    // REQUIRES: the text holds no line feed.
    void putString(const char *name, const char *text);
    void putXString(const char *name, const XString &text) { putString(name, text.c_str()); }
    void putShort(const char *name, int16_t value);
    void putLong(const char *name, int32_t value);
    void putChar(const char *name, char value);        // nothing for NUL
    void putYesNo(const char *name, int32_t flag);      // "Yes" / "No"
    void putNoYes(const char *name, int32_t flag);      // the reverse
    // "name = (", a line feed, each byte as two hex digits and a blank, a
    // line feed after every 20 bytes, then " )" and a line feed.
    void putHex(const char *name, const uint8_t *bytes, int32_t count);

private:
    // The value of a name: its first character and its end (a line feed or
    // the text's end). False when the name is absent.
    bool findValue(const char *name, const char *&value, const char *&end) const;
    // Makes room for n more characters (the text grows; never cut).
    void ensureRoom(int32_t n);
    void append(const char *text);

    char name_[kNameSize];
    XString text_;
    int32_t sectionStart_;       // offsets into the text; -1 when no section
    int32_t sectionEnd_;
    bool wholeNames_ = false;
};

#endif
