#include "index/constraintset.h"

#include "import/containerfilename.h"
#include "import/docinfo.h"
#include "index/fileconstraint.h"
#include "index/searchfilter.h"
#include "objects/strings/casetable.h"
#include "objects/strings/dstring.h"
#include "objects/text/searchchars.h"
#include "objects/text/wordmatcher.h"
#include "platform/pathsep.h"

#include <cstring>
#include <string>

namespace {

// Keywords in the order of their numbers (ConstraintSet::Keyword).
const char *const kKeywords[] = {"path", "name", "excl", "date", "created", "size"};
constexpr int32_t kKeywordLength = 4;   // characters of a keyword compared

const char kFilterSeparators[] = " ;,";

int32_t keywordNumber(const char *keyword)
{
    if (keyword == nullptr)
        return -1;
    for (int32_t k = 0; k < static_cast<int32_t>(sizeof kKeywords / sizeof kKeywords[0]); ++k) {
        int32_t i = 0;
        while (i < kKeywordLength && keyword[i] != '\0' &&
               CaseTable::upper(keyword[i]) == CaseTable::upper(kKeywords[k][i]))
            ++i;
        if (i == kKeywordLength)
            return k;
    }
    return -1;
}

// A leading '~' excludes, unless it is the first of a range mark that
// opens the value (an empty low end): "~~500" is a range, "~~~500" the
// exclusion of one.
bool isExclusion(const char *value)
{
    return value[0] == ConstraintSet::kNot &&
           (SearchChars::findRange(value) != 0 || SearchChars::findRange(value + 1) == 0);
}

// A field of the filter record as text: up to its first NUL or its size.
std::string fieldText(const char *field, int32_t size)
{
    return std::string(field, strnlen(field, static_cast<size_t>(size)));
}

void appendName(StringSet &out, const char *name)
{
    out.append(NameConstraint(name).text().c_str());
}

// low + range mark + high.
XString rangeText(const std::string &low, const std::string &high)
{
    XString text(static_cast<int32_t>(low.size() + high.size()) + 3);
    text << low.c_str();
    appendRangeMark(text);
    text << high.c_str();
    return text;
}

// The file-name part of a path.
const char *namePart(const char *path)
{
    const char *slash = std::strrchr(path, kPathSeparator);
    return slash == nullptr ? path : slash + 1;
}

// The innermost member name of an internal container path: what follows
// its last '>' and the index before '|'. ContainerFilename gives it up to
// its level limit; this also serves a deeper path.
std::string innermostMember(const char *path)
{
    const char *level = std::strrchr(path, '>');
    if (level == nullptr)
        return std::string();
    const char *bar = std::strchr(level, '|');
    return bar == nullptr ? std::string() : std::string(bar + 1);
}

void containerValues(const char *fileName, StringSet &out)
{
    ContainerFilename name;
    name.reserve(static_cast<int32_t>(std::strlen(fileName)) + 1);
    if (std::strstr(fileName, ContainerFilename::kDisplaySeparator) == nullptr ||
        name.setFromDisplayName(fileName) != 0)
        name = fileName;
    XString container(name.length() + 1);
    name.getContainerFile(container);
    XString member(name.length() + 1);
    name.getMemberName(member);
    appendName(out, container.c_str());
    appendName(out, namePart(container.c_str()));
    if (member.isEmpty())
        appendName(out, innermostMember(name.c_str()).c_str());
    else
        appendName(out, member.c_str());
}

// A constraint text against one value. Ranges are the word matcher's; a
// name pattern knows only '*' and '?', since a file name may hold any of
// the other search marks ('#', '&', '%', ':', '~') as plain characters.
bool valueMatches(const char *pattern, WordMatcher &range, bool isRange, const char *value)
{
    if (isRange)
        return range.matches(value) != 0;
    return WordMatcher::wildcardMatches(value, pattern);
}

}  // namespace

ConstraintSet::ConstraintSet() : StringSet(kInitialSize)
{
}

void ConstraintSet::addWith(char op, const FileConstraint &constraint)
{
    const XString &text = constraint.text();
    XString entry(text.length() + 2);
    entry << op << text;
    if (op != kOr) {
        append(entry.c_str());
        return;
    }
    // In front of every other constraint, after the includes already there,
    // so that a set read back from its own format keeps its order.
    int32_t at = 0;
    while (at < count() && getString(at)[0] == kOr)
        ++at;
    if (at == count()) {
        append(entry.c_str());
        return;
    }
    const StringSet copy(*this);
    clear();
    for (int32_t i = 0; i < copy.count(); ++i) {
        if (i == at)
            append(entry.c_str());
        append(copy.getString(i));
    }
}

void ConstraintSet::addOr(const FileConstraint &constraint)
{
    addWith(kOr, constraint);
}

void ConstraintSet::addAnd(const FileConstraint &constraint)
{
    addWith(kAnd, constraint);
}

void ConstraintSet::addNot(const FileConstraint &constraint)
{
    addWith(kNot, constraint);
}

void ConstraintSet::getConstraint(int32_t index, XString &text, char &op) const
{
    text.clear();
    op = 0;
    if (index < 0 || index >= count())
        return;
    const char *entry = getString(index);
    op = entry[0];
    if (op != '\0') {
        text.reserve(static_cast<int32_t>(std::strlen(entry)));
        text << (entry + 1);
    }
}

int32_t ConstraintSet::parseItem(const char *keyword, const char *value)
{
    const int32_t number = keywordNumber(keyword);
    const char *v = value == nullptr ? "" : value;
    // excl needs no mark: a '~' there is part of the name ("~*" is what
    // the filter settings give for temporary files), and taking it as a
    // mark would turn that into "*", every document.
    bool excluded = false;
    if (number == kDate || number == kCreated || number == kSize) {
        excluded = isExclusion(v);
        if (excluded)
            ++v;
    }
    switch (number) {
    case kPath:
        addAnd(PathConstraint(v));
        break;
    case kName:
        addOr(NameConstraint(v));
        break;
    case kExcl:
        addNot(NameConstraint(v));
        break;
    case kDate:
        addWith(excluded ? kNot : kAnd, ModDateConstraint(v));
        break;
    case kCreated:
        addWith(excluded ? kNot : kAnd, CreateDateConstraint(v));
        break;
    case kSize:
        addWith(excluded ? kNot : kAnd, SizeConstraint(v));
        break;
    default:
        break;
    }
    return number;
}

void ConstraintSet::fromFilter(const SearchFilter &filter)
{
    const std::string include = fieldText(filter.nameMatch, SearchFilter::kNameSize);
    const StringSet includes(include.c_str(), kFilterSeparators);
    for (int32_t i = 0; i < includes.count(); ++i)
        addOr(NameConstraint(includes.getString(i)));

    const std::string exclude = fieldText(filter.nameNotMatch, SearchFilter::kNameSize);
    const StringSet excludes(exclude.c_str(), kFilterSeparators);
    for (int32_t i = 0; i < excludes.count(); ++i)
        addNot(NameConstraint(excludes.getString(i)));

    const std::string after = fieldText(filter.dateAfter, SearchFilter::kLimitSize);
    const std::string before = fieldText(filter.dateBefore, SearchFilter::kLimitSize);
    if (!isBlank(after.c_str()) || !isBlank(before.c_str()))
        addAnd(ModDateConstraint(rangeText(after, before).c_str()));

    const std::string least = fieldText(filter.sizeGreaterThan, SearchFilter::kLimitSize);
    const std::string most = fieldText(filter.sizeLessThan, SearchFilter::kLimitSize);
    if (!isBlank(least.c_str()) || !isBlank(most.c_str()))
        addAnd(SizeConstraint(rangeText(least, most).c_str()));
}

void ConstraintSet::format(XString &out) const
{
    out.clear();
    out << "xfilter (";
    XString text;
    char op;
    for (int32_t i = 0; i < count(); ++i) {
        getConstraint(i, text, op);
        FileConstraint(text.c_str()).format(out, op);
        out << ' ';
    }
    out << ')';
}

void ConstraintSet::documentValues(const DocInfo &doc, StringSet &out)
{
    out.clear();
    const char *fileName = doc.FileName.c_str();
    if (ContainerFilename::isContainerName(fileName)) {
        containerValues(fileName, out);
    } else {
        appendName(out, fileName);
        const char *name = namePart(fileName);
        if (name != fileName)
            appendName(out, name);
    }
    out.append(SizeConstraint(doc.FileSize).text().c_str());
    out.append(ModDateConstraint(doc.ModDate).text().c_str());
    out.append(CreateDateConstraint(doc.CreateDate).text().c_str());
}

int ConstraintSet::matches(const DocInfo &doc) const
{
    if (count() == 0)
        return 0;
    StringSet values(XString::kDefaultCapacity);
    documentValues(doc, values);

    bool result = false;
    XString text;
    XString pattern;
    WordMatcher range;
    for (int32_t i = 0; i < count(); ++i) {
        char op;
        getConstraint(i, text, op);
        PathConstraint::toNamePattern(text.c_str(), pattern);
        const bool isRange = SearchChars::findRange(pattern.c_str()) >= 0;
        if (isRange)
            range.setPattern(pattern.c_str());
        bool matched = false;
        for (int32_t v = 0; v < values.count() && !matched; ++v)
            matched = valueMatches(pattern.c_str(), range, isRange, values.getString(v));
        const bool first = i == 0;
        switch (op) {
        case kOr:
            result = first ? matched : (result || matched);
            break;
        case kAnd:
            result = first ? matched : (result && matched);
            break;
        case kNot:
            result = first ? !matched : (result && !matched);
            break;
        default:
            break;
        }
    }
    return result ? 1 : 0;
}
