// Fuzz target: lines of an XFILTER expression's items and filter settings
// build a constraint set. Input layout: one line per item, "keyword value"
// (split at the first blank) for parseItem; a line beginning with '=' fills
// the next field of the search filter (nameMatch, nameNotMatch,
// sizeGreaterThan, sizeLessThan, dateAfter, dateBefore) with the rest of
// the line, without a NUL when it fills the field; fromFilter reads the
// filter after the items when any such line came. Checks: includes stand
// in front; the set's request form, read back and written again, is the
// same text (unless a value holds a double quote, which the form cannot
// carry); matching gives 0 or 1; every constraint reads back and writes
// itself without reading outside its text.
#include "import/docinfo.h"
#include "index/constraintset.h"
#include "index/fileconstraint.h"
#include "index/searchfilter.h"
#include "objects/containers/stringset.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Adds the items of an XFILTER expression that format() wrote; false when
// the text is not of that shape.
bool readBack(const std::string &text, ConstraintSet &set)
{
    const std::string head = "xfilter (";
    if (text.compare(0, head.size(), head) != 0 || text.empty() || text.back() != ')')
        return false;
    size_t p = head.size();
    const size_t end = text.size() - 1;
    while (true) {
        while (p < end && text[p] == ' ')
            ++p;
        if (p >= end)
            return true;
        const size_t blank = text.find(' ', p);
        if (blank == std::string::npos || blank + 1 >= end || text[blank + 1] != '"')
            return false;
        const size_t close = text.find('"', blank + 2);
        if (close == std::string::npos || close > end)
            return false;
        const std::string keyword = text.substr(p, blank - p);
        const std::string value = text.substr(blank + 2, close - blank - 2);
        set.parseItem(keyword.c_str(), value.c_str());
        p = close + 1;
    }
}

std::string formatted(const ConstraintSet &set)
{
    XString out(set.bytesUsed() * 4 + 64 * set.count() + 64);
    set.format(out);
    return out.c_str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string input(reinterpret_cast<const char *>(data), size);
    ConstraintSet set;
    SearchFilter filter;
    char *fields[] = {filter.nameMatch,    filter.nameNotMatch, filter.sizeGreaterThan,
                      filter.sizeLessThan, filter.dateAfter,    filter.dateBefore};
    const int32_t sizes[] = {SearchFilter::kNameSize,  SearchFilter::kNameSize,
                             SearchFilter::kLimitSize, SearchFilter::kLimitSize,
                             SearchFilter::kLimitSize, SearchFilter::kLimitSize};
    int32_t filled = 0;
    size_t start = 0;
    while (start <= input.size()) {
        size_t stop = input.find('\n', start);
        if (stop == std::string::npos)
            stop = input.size();
        const std::string line = input.substr(start, stop - start);
        start = stop + 1;
        if (!line.empty() && line[0] == '=') {
            if (filled < 6) {
                const size_t n = std::min(line.size() - 1, static_cast<size_t>(sizes[filled]));
                std::memcpy(fields[filled], line.data() + 1, n);
                ++filled;
            }
            continue;
        }
        const size_t blank = line.find(' ');
        const std::string keyword = line.substr(0, blank);
        const std::string value = blank == std::string::npos ? "" : line.substr(blank + 1);
        const int32_t number = set.parseItem(keyword.c_str(), value.c_str());
        if (number < -1 || number > ConstraintSet::kSize)
            std::abort();
    }
    if (filled > 0)
        set.fromFilter(filter);

    bool quoted = false;
    bool others = false;
    for (int32_t i = 0; i < set.count(); ++i) {
        XString text;
        char op;
        set.getConstraint(i, text, op);
        if (op == ConstraintSet::kOr && others)
            std::abort();
        others = others || op != ConstraintSet::kOr;
        quoted = quoted || text.find('"') >= 0;
        XString form;
        FileConstraint(text.c_str()).format(form, op);
        int32_t low;
        int32_t high;
        const std::string value(text.c_str() + (text.length() >= 2 ? 2 : text.length()));
        SizeConstraint(value.c_str()).getRange(low, high);
        DateTime first;
        DateTime last;
        ModDateConstraint(value.c_str()).getDateRange(first, last);
    }

    const std::string request = formatted(set);
    ConstraintSet back;
    if (!readBack(request, back) && !quoted)
        std::abort();
    if (!quoted && formatted(back) != request)
        std::abort();

    DocInfo doc;
    for (const char *name : {"/docs/a.txt", "/mail/box.zip>3|note.txt", "/x -> y -> ~z.doc", ""}) {
        doc.FileName = name;
        doc.FileSize = static_cast<int32_t>(size);
        doc.ModDate.fromDosDateTime(static_cast<uint32_t>(size) * 2654435761u);
        const int result = set.matches(doc);
        if (result != 0 && result != 1)
            std::abort();
        StringSet values(64);
        ConstraintSet::documentValues(doc, values);
        if (values.count() < 4)
            std::abort();
    }
    return 0;
}
