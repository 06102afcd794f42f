/*
 * Copies the figures of an index into fixed-size fields and prints them one line at a time. read()
 * opens the index, lets fill() take what it needs and closes it again, so getLine() works later
 * without the index. The valid flag, which fill() sets last, decides whether getLine() prints
 * figures or just the unable line.
 */
#include "index/viewindexinfo.h"

#include "index/indexfiles.h"
#include "index/indexlibrary.h"
#include "index/textdb.h"
#include "objects/messages/datetime.h"
#include "objects/messages/messagetexts.h"
#include "objects/strings/cstrings.h"
#include "objects/strings/xstring.h"
#include "objects/strings/xstringf.h"

#include <cstdio>
#include <cstring>

namespace {

const char kUnable[] = "[Unable to access index]";

template <std::size_t N> void copyText(char (&field)[N], const char *text)
{
    // Cut to the field, always terminated.
    const std::size_t n = text != nullptr ? strnlen(text, N - 1) : 0;
    // A null or empty text skips the copy and leaves an empty field.
    if (n > 0)
        std::memcpy(field, text, n);
    field[n] = '\0';
}

template <std::size_t N> void timeText(char (&field)[N], int32_t seconds)
{
    DateTime when;
    when.fromTimeT(static_cast<std::time_t>(seconds));
    when.formatPattern(field, N, "H:Ma w d O y");
}

const char *message(int32_t number)
{
    // A number without a text gives "", so callers can stream the result without a null test.
    const char *text = findMessageText(number);
    return text != nullptr ? text : "";
}

} // namespace

// Holds only while the members are plain data: a member with a constructor of its own, such as a
// string, would be overwritten here.
void ViewIndexInfo::clear() { std::memset(static_cast<void *>(this), 0, sizeof(*this)); }

int ViewIndexInfo::read(const char *indexName, const char *folder)
{
    // A reused object loses its old summary first, so valid is 0 on both failure returns.
    clear();
    std::string where;
    if (indexName != nullptr) {
        // The name must be known even when a folder is given and replaces the library's path
        // below.
        if (indexLibrary().findName(indexName) < 0)
            return -1;
        copyText(name, indexName);
        const char *libraryPath = indexLibrary().pathForName(indexName);
        where = libraryPath != nullptr ? libraryPath : "";
    }
    if (folder != nullptr)
        where = folder;
    // A first value for the failure case; fill() replaces it with the folder the index itself
    // reports.
    copyText(path, where.c_str());
    TextDB index;
    if (index.openIndex(where.c_str(), kIndexModeRead, kIndexFileI) != 0) {
        copyText(type, kUnable);
        return -1;
    }
    fill(index);
    index.close(kIndexWhole);
    return 0;
}

void ViewIndexInfo::fill(TextDB &index)
{
    copyText(path, index.indexDir.c_str());
    copyText(name, index.info.name);
    XString line(512);
    line << message(257);
    if (index.info.archive != 0)
        line << message(258);
    line << message(index.info.foldCase == 0 ? 259 : 260);
    line << message(index.info.stripAccents == 0 ? 261 : 262);
    line << (index.info.relativePaths != 0 ? " (relative paths)" : " (absolute paths)");
    copyText(type, line.c_str());
    versionMajor = index.info.version / 100;
    versionMinor = index.info.version % 100;
    // docCount includes the obsolete documents: 100 with 15 obsolete gives docs 85 and total 100.
    docs = index.info.docCount - index.info.obsoleteCount;
    obsolete = index.info.obsoleteCount;
    total = index.info.docCount;
    words = index.info.wordCount;
    timeText(created, index.info.created);
    timeText(updated, index.info.updated);
    timeText(compressed, index.info.compressed);
    bytes = index.indexSize();
    valid = 1;
}

void ViewIndexInfo::getLine(int32_t n, XString &out) const
{
    out.clear();
    if (valid == 0) {
        // Without a summary the other lines stay empty, so printing all seven shows the notice
        // once.
        if (n == 1)
            out << kUnable;
        return;
    }
    char number[kFormatNumberSize];
    char line[256];
    switch (n) {
    case 1:
        out << type;
        return;
    case 2:
        std::snprintf(line, sizeof line, " Directory:  %-40s", path);
        break;
    case 3:
        std::snprintf(line, sizeof line, " Created:    %-24s   Documents:          %6s", created,
                      formatNumber(docs, number, 0));
        break;
    case 4:
        std::snprintf(line, sizeof line, " Modified:   %-24s   Obsolete documents: %6s ", updated,
                      formatNumber(obsolete, number, 0));
        break;
    case 5:
        std::snprintf(line, sizeof line, " Compressed: %-24s   Total documents:    %6s", compressed,
                      formatNumber(total, number, 0));
        break;
    case 6:
        std::snprintf(line, sizeof line, " Version:    Textrova %2d.%2.2d             Total words:    %10s",
                      versionMajor, versionMinor, formatNumber(words, number, 0));
        break;
    case 7: {
        // formatNumber() is given a 32-bit value, so an index of 3,000,000,000 bytes is shown as
        // 2,147,483,647.
        std::snprintf(line, sizeof line, " Size:       %s bytes",
                      formatNumber(bytes > INT32_MAX ? INT32_MAX : static_cast<int32_t>(bytes), number, 0));
        break;
    }
    default:
        out << "???????";
        return;
    }
    out << line;
}
