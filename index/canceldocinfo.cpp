/*
 * Turns cancelled documents into text lines and applies such lines to the index. An entry is
 * filled either by assign from a DocInfo, to be written out, or by read, which fetches a line and
 * leaves its checking to parse. applyCancelList reuses a single entry for the whole list and hands
 * each one that parses to cancelDoc, which marks the records and adjusts the index's counter.
 */
#include "index/canceldocinfo.h"

#include "import/docinfo.h"
#include "import/docnamekey.h"
#include "index/textdb.h"
#include "objects/messages/debuglog.h"

#include <fstream>
#include <istream>
#include <ostream>
#include <string>

namespace {

// Returns the position after the digits, or null when there is no digit or the number passes
// 2147483647. Testing after each digit keeps v far below the 64-bit limit.
const char *readId(const char *p, int32_t &out)
{
    if (*p < '0' || *p > '9')
        return nullptr;
    int64_t v = 0;
    while (*p >= '0' && *p <= '9') {
        v = v * 10 + (*p - '0');
        if (v > 0x7fffffff)
            return nullptr;
        ++p;
    }
    out = static_cast<int32_t>(v);
    return p;
}

} // namespace

void CancelDocInfo::assign(DocInfo &d)
{
    docId = d.DocId;
    subDocCount = d.SubDocCt;
    // The key as the index stores it: the short name in its own case.
    DocNameKey key;
    key.set(d.PathId, d.ShortName.c_str());
    clear();
    *this << key.getKey();
}

int CancelDocInfo::write(std::ostream &out) const
{
    if (!out)
        return -1;
    std::string key(c_str());
    // A line feed inside the key would split the entry in two. The cast spares bytes above 127,
    // which are negative where char is signed.
    for (char &c : key)
        if (static_cast<unsigned char>(c) < 32)
            c = '?';
    out << docId << ' ' << subDocCount << ' ' << key << '\n';
    return out ? 0 : -1;
}

bool CancelDocInfo::parse(const char *line)
{
    clear();
    docId = 0;
    subDocCount = 0;
    int32_t id = 0;
    int32_t count = 0;
    const char *p = readId(line, id);
    if (p == nullptr || *p != ' ')
        return false;
    p = readId(p + 1, count);
    if (p == nullptr || *p != ' ')
        return false;
    // The lowest id covered must be at least 1: id 5 with count 4 covers 1 to 5 and passes, count
    // 5 would begin at 0.
    if (id < 1 || count > id - 1)
        return false;
    *this << p + 1;
    trimLeft();
    trimRight();
    if (isEmpty())
        return false;
    docId = id;
    subDocCount = count;
    return true;
}

int CancelDocInfo::read(std::istream &in)
{
    std::string line;
    if (!in.good() || !std::getline(in, line)) {
        clear();
        docId = 0;
        subDocCount = 0;
        return -1;
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return parse(line.c_str()) ? 0 : -1;
}

int32_t cancelDoc(TextDB &index, const CancelDocInfo &entry)
{
    const int32_t first = entry.docId - entry.subDocCount;
    const int32_t last = entry.docId;
    if (debugLogIsOn()) {
        XString line(1024);
        line << "cancelDoc id = " << entry.docId << " key = " << entry.c_str()
             << " subDocCount = " << entry.subDocCount;
        debugLog(line.c_str());
        if (entry.subDocCount != 0) {
            XString range(256);
            range << "  Cancel range: " << first << " to " << last;
            debugLog(range.c_str());
        }
    }
    int32_t cancelled = 0;
    // An entry filled by assign has not passed parse's range check, so the start is clamped here.
    for (int32_t id = first < 1 ? 1 : first; id <= last && id <= index.info.docCount; ++id)
        if (index.cancelRecord(id, index.info.updateCount) == 1) {
            ++index.info.obsoleteCount;
            ++cancelled;
        }
    return cancelled;
}

int32_t applyCancelList(TextDB &index, const char *listPath)
{
    if (listPath == nullptr)
        return 0;
    std::ifstream list(listPath, std::ios::in | std::ios::binary);
    CancelDocInfo entry;
    int32_t cancelled = 0;
    while (list.is_open() && entry.read(list) == 0)
        cancelled += cancelDoc(index, entry);
    return cancelled;
}
