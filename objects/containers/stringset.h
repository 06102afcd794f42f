// StringSet: the engine's ordered list of strings. The texts are stored back
// to back, each with its NUL, in one buffer that ends with an extra NUL (the
// double-NUL list in which lists cross the public interface and sit in
// records), and an index of pointers into that buffer gives access by
// position. File lists, option lists, filter patterns, field names and
// message arguments are held in it.
//
// No stored string is empty: an empty text is stored as one blank, so the
// list never ends early. A set over a caller's buffer never grows; appends
// that do not fit it are dropped. Addresses from getString() stay valid
// until the next change of the set. One thread at a time.
#ifndef OBJECTS_STRINGSET_H
#define OBJECTS_STRINGSET_H

#include "h/arrayasvector.h"
#include "objects/strings/xstring.h"

#include <cstdint>
#include <iosfwd>

class StringSet : public ArrayAsVector<const char *> {
public:
    // Empty, with an owned buffer of initialSize bytes (at least 16); the
    // buffer grows by at least initialSize at a time.
    explicit StringSet(int32_t initialSize = 20);
    // Over the caller's buffer (not owned, never grown); the strings already
    // in it are indexed. The buffer must outlive the set.
    StringSet(char *buffer, int32_t size);
    // A copy of a double-NUL list; null gives an empty set.
    explicit StringSet(const char *list);
    // The tokens of text split at any of the separator characters.
    StringSet(const char *text, const char *separators);
    // The tokens of text (TokenString): quoted tokens keep their separators.
    StringSet(const char *text, const char *separators, char quote);
    StringSet(const StringSet &other);
    ~StringSet();

    StringSet &operator=(const StringSet &other);

    // ---- contents ---------------------------------------------------------
    void append(const char *text);               // null ignored; "" stored as " "
    void appendAll(const StringSet &other);
    void appendMissing(const StringSet &other);  // those not present (exact)
    void prepend(const char *text);              // becomes the first string
    void clear();
    // Replaces the contents with a double-NUL list of length bytes; ignored
    // when it exceeds a buffer that cannot grow.
    void setData(const void *bytes, int32_t length);
    void copyFrom(const StringSet &other);
    void split(const char *text, const char *separators);
    void splitQuoted(const char *text, const char *separators, char quote);
    // The two file forms are defined above the file layer (stringsetfile.cpp).
    // Every non-blank line of a text file, trimmed on both sides; returns
    // the count (0 for an unreadable file).
    int32_t readFromFile(const char *name);
    // Each string as a line of a Windows text file (CR LF) into a new file
    // (an old one is replaced); 0, or -1 when the file cannot be written.
    int writeToFile(const char *name) const;

    // ---- queries ------------------------------------------------------------
    const char *getString(int32_t index) const;  // "" out of range
    void getString(int32_t index, XString &out) const;
    const char *getBuffer() const { return buffer_; }
    int32_t bytesUsed() const { return used_; }  // the list with its final NUL
    int32_t find(const char *text) const;        // strcmp; -1 when absent
    // First string whose first length characters equal text's without
    // regard to case (length 0: text's length); -1 when none.
    int32_t findPrefixNoCase(const char *text, int32_t length = 0) const;
    bool equals(const StringSet &other) const;
    bool operator==(const StringSet &other) const { return equals(other); }
    // The strings joined with the separator; one that holds the separator
    // is put in double quotes.
    void toDelimitedString(XString &out, char separator) const;
    void toDelimitedString(char *out, int32_t size, char separator) const;

private:
    void initOwned(int32_t size);
    void reindex();
    bool grow(int64_t size);

    int32_t owns_;        // 1 when the buffer belongs to the set
    char *buffer_;        // the double-NUL list
    int32_t used_;        // every string with its NUL, plus the final NUL
    int32_t size_;        // bytes in the buffer
    int32_t growStep_;    // the least amount by which the buffer grows
};

// Each string and a line end; "(null)" for an empty set.
std::ostream &operator<<(std::ostream &out, const StringSet &set);

#endif
