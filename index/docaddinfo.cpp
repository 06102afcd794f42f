/*
 * Turns lines of the two list files into entries and an entry back into a line. The read methods
 * take lines from a stream until one parses. Both parsers let parseHead read date, time and size,
 * then hand the rest of the line to takeName, which has the last word on the name. Fields are
 * filled along the way, so a parser that fails clears the entry and no half-read one is left
 * behind.
 */
#include "index/docaddinfo.h"

#include "import/docinfo.h"
#include "objects/messages/debuglog.h"

#include <cstring>
#include <istream>
#include <ostream>
#include <string>

namespace {

// Also the cap for path ids. As the largest int32_t, it makes the later casts to 32 bits lossless.
constexpr int64_t kMaxFileSize = 0x7fffffff;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

const char *skipBlanks(const char *p)
{
    while (*p == ' ' || *p == '\t')
        ++p;
    return p;
}

// Up to `count` numbers of 1 to 4 digits separated by `sep`; the position
// after them, or null.
const char *readParts(const char *p, char sep, int32_t count, int32_t *values)
{
    for (int32_t i = 0; i < count; ++i) {
        if (i > 0) {
            if (*p != sep)
                return nullptr;
            ++p;
        }
        int32_t v = 0;
        int32_t digits = 0;
        while (isDigit(*p) && digits < 4) {
            v = v * 10 + (*p - '0');
            ++p;
            ++digits;
        }
        // A fifth digit fails the part: "12345" stops after 1234 with '5' still ahead. Values thus
        // stay within 0 to 9999.
        if (digits == 0 || isDigit(*p))
            return nullptr;
        values[i] = v;
    }
    return p;
}

// A decimal number without sign; values beyond `limit` are held there.
const char *readNumber(const char *p, int64_t limit, int64_t &out)
{
    if (!isDigit(*p))
        return nullptr;
    out = 0;
    while (isDigit(*p)) {
        // Growth stops once out has passed the limit, so a digit run of any length cannot
        // overflow; the remaining digits are only skipped. With the limit 2147483647, "3000000000"
        // comes back as 2147483647.
        if (out <= limit)
            out = out * 10 + (*p - '0');
        ++p;
    }
    if (out > limit)
        out = limit;
    return p;
}

bool readLine(std::istream &in, std::string &line)
{
    if (!std::getline(in, line))
        return false;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

void logBadLine(const char *list, const std::string &line)
{
    std::string shown = line.substr(0, 600);
    debugLog(list, " -- malformed line skipped: ", shown.c_str());
}

} // namespace

void DocAddInfo::clear()
{
    FileName.clear();
    ModDate.clear();
    FileSize = -1;
    PathId = 0;
}

const char *DocAddInfo::parseHead(const char *p)
{
    int32_t date[3] = {};
    int32_t time[3] = {};
    p = readParts(skipBlanks(p), '/', 3, date);
    if (p == nullptr || *p != ' ')
        return nullptr;
    p = readParts(skipBlanks(p), ':', 3, time);
    if (p == nullptr || *p != ' ')
        return nullptr;
    // The ranges are checked before the narrowing casts below. The times need no lower bound,
    // since readParts accepts no sign.
    if (date[0] < 1 || date[0] > 12 || date[1] < 1 || date[1] > 31 || date[2] < 1 || date[2] > 9999 ||
        time[0] > 23 || time[1] > 59 || time[2] > 59)
        return nullptr;
    int64_t size = 0;
    p = readNumber(skipBlanks(p), kMaxFileSize, size);
    // The size must end at a blank or the line's end, so "12k" fails. Both callers then insist on
    // the blank.
    if (p == nullptr || (*p != ' ' && *p != '\0'))
        return nullptr;
    ModDate.clear();
    ModDate.month = static_cast<int8_t>(date[0]);
    ModDate.day = static_cast<int8_t>(date[1]);
    ModDate.year = static_cast<int16_t>(date[2]);
    ModDate.hour = static_cast<int8_t>(time[0]);
    ModDate.minute = static_cast<int8_t>(time[1]);
    ModDate.second = static_cast<int8_t>(time[2]);
    FileSize = static_cast<int32_t>(size);
    return p;
}

bool DocAddInfo::takeName(const char *text, bool makeFull)
{
    // The length is checked before the assignment, so an overlong name is refused and not cut to a
    // different one.
    if (*text == '\0' || std::strlen(text) >= static_cast<size_t>(XFilename::kCapacity))
        return false;
    FileName = text;
    if (FileName.isEmpty())
        return false;
    if (makeFull && FileName.c_str()[0] != '/' && FileName.makeFullPath() != 0)
        return false;
    return FileName.c_str()[0] == '/';
}

bool DocAddInfo::parseListed(const char *line)
{
    clear();
    const char *p = parseHead(line);
    // Just one blank is stepped over; further blanks belong to the name.
    if (p == nullptr || *p != ' ' || !takeName(p + 1, true)) {
        clear();
        return false;
    }
    return true;
}

bool DocAddInfo::parseFull(const char *line)
{
    clear();
    const char *p = parseHead(line);
    if (p == nullptr || p[0] != ' ' || p[1] != ' ') {
        clear();
        return false;
    }
    int64_t pathId = 0;
    // The digits end at the name's '/': "01/02/2020 10:00:00 500  7/docs/a.txt" gives path id 7
    // and name "/docs/a.txt".
    p = readNumber(p + 2, kMaxFileSize, pathId);
    if (p == nullptr || !takeName(p, false)) {
        clear();
        return false;
    }
    PathId = static_cast<int32_t>(pathId);
    return true;
}

int DocAddInfo::readListed(std::istream &in)
{
    std::string line;
    while (readLine(in, line)) {
        if (parseListed(line.c_str()))
            return 0;
        // Empty lines are passed over without a log entry.
        if (!line.empty())
            logBadLine("FILELIST.TMP", line);
    }
    clear();
    return -1;
}

int DocAddInfo::readFull(std::istream &in)
{
    std::string line;
    while (readLine(in, line)) {
        if (parseFull(line.c_str()))
            return 0;
        if (!line.empty())
            logBadLine("TOINDEX.TMP", line);
    }
    clear();
    return -1;
}

int DocAddInfo::write(std::ostream &out) const
{
    // A name without its leading '/' could run into the path id's digits, and a line break would
    // split the entry in two when read back.
    if (FileSize < 0 || PathId < 0 || FileName.c_str()[0] != '/' ||
        std::strpbrk(FileName.c_str(), "\r\n") != nullptr || !out)
        return -1;
    out << ModDate << ' ' << FileSize << "  " << PathId << FileName.c_str() << '\n';
    return out ? 0 : -1;
}

void DocAddInfo::copyTo(DocInfo &d) const
{
    d.PathId = PathId;
    d.FileName = FileName;
    d.FileSize = FileSize;
    d.ModDate.assign(ModDate);
}
