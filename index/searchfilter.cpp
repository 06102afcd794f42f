/*
 * Keeps the user's file conditions as fixed-size text fields and turns them into a readable text
 * block and back. One table pairs each key with the place and size of its field; dump walks it to
 * write and read walks it to match lines, so a condition added there is handled both ways. read
 * clears the filter first, so a condition missing from the stream ends up empty.
 */
#include "index/searchfilter.h"

#include "objects/strings/cstrings.h"

#include <cstddef>
#include <cstring>
#include <istream>
#include <ostream>
#include <string>

namespace {

struct FilterKey {
    const char *key;
    size_t offset;
    int32_t size;
};

// Keys end in a blank and none begins another, so the table's order does not affect matching; it
// only sets the order in which dump writes.
const FilterKey kKeys[] = {
    {"name = ", offsetof(SearchFilter, nameMatch), SearchFilter::kNameSize},
    {"name != ", offsetof(SearchFilter, nameNotMatch), SearchFilter::kNameSize},
    {"size > ", offsetof(SearchFilter, sizeGreaterThan), SearchFilter::kLimitSize},
    {"size < ", offsetof(SearchFilter, sizeLessThan), SearchFilter::kLimitSize},
    {"date after ", offsetof(SearchFilter, dateAfter), SearchFilter::kLimitSize},
    {"date before ", offsetof(SearchFilter, dateBefore), SearchFilter::kLimitSize},
};

constexpr const char *kEndLine = "End Filter";

bool isWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// The next line (LF ended) without its end, at most `limit` characters of
// it kept; false when the stream had nothing left.
bool readLine(std::istream &in, std::string &line, size_t limit)
{
    line.clear();
    bool any = false;
    for (int c = in.get(); c != std::char_traits<char>::eof(); c = in.get()) {
        any = true;
        if (c == '\n')
            return true;
        if (line.size() < limit)
            line.push_back(static_cast<char>(c));
    }
    return any;
}

void trim(std::string &text)
{
    size_t end = text.size();
    while (end > 0 && isWhite(text[end - 1]))
        --end;
    size_t start = 0;
    while (start < end && isWhite(text[start]))
        ++start;
    text = text.substr(start, end - start);
}

}  // namespace

void SearchFilter::clear()
{
    std::memset(static_cast<void *>(this), 0, sizeof *this);
}

void SearchFilter::dump(std::ostream &out) const
{
    out << "Filter\r\n";
    for (const FilterKey &k : kKeys) {
        const char *field = reinterpret_cast<const char *>(this) + k.offset;
        out << k.key;
        // A field filled to its last byte has no NUL, hence the bounded length.
        out.write(field, static_cast<std::streamsize>(strnlen(field, static_cast<size_t>(k.size))));
        out << "\r\n";
    }
    out << kEndLine << "\r\n";
}

void SearchFilter::read(std::istream &in)
{
    clear();
    std::string line;
    while (readLine(in, line, kLineSize)) {
        trim(line);
        if (line.compare(0, std::strlen(kEndLine), kEndLine) == 0)
            break;
        for (const FilterKey &k : kKeys) {
            const size_t n = std::strlen(k.key);
            // Trimming takes the last blank off a line without a value: "name = " arrives as "name
            // =", matches no key and leaves the field empty.
            if (line.compare(0, n, k.key) == 0) {
                char *field = reinterpret_cast<char *>(this) + k.offset;
                strCopy(field, line.c_str() + n, k.size);
                break;
            }
        }
    }
}
