/*
 * Keeps a job's index folder, its two file names and its filter sets in step. Selecting an index
 * settles the folder first, builds the names from it, then loads the stored filters; without a
 * folder, names and sets are emptied together. The job holds raw pointers into the set buffers, so
 * a change to either set must be followed by pointJobAtFilters before the job is used.
 */
#include "api/script/indexjobeditor.h"

#include "index/indexfiles.h"
#include "index/indexlibrary.h"
#include "io/iofile.h"
#include "io/openmode.h"
#include "objects/strings/cstrings.h"
#include "objects/strings/dstring.h"
#include "objects/strings/xstring.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr int32_t kSetSize = 512;

}  // namespace

IndexJobEditor::IndexJobEditor()
    : listName_(toAdd.dirListName, sizeof toAdd.dirListName), includeFilters_(kSetSize),
      excludeFilters_(kSetSize)
{
    pointJobAtFilters();
}

void IndexJobEditor::pointJobAtFilters()
{
    // The sets' buffers move when they grow.
    toAdd.includeFilters = includeFilters_.getBuffer();
    toAdd.excludeFilters = excludeFilters_.getBuffer();
}

void IndexJobEditor::setIndex(const char *name, const char *folder)
{
    strCopy(indexName, name, sizeof indexName);
    bool known = false;
    if (!isBlank(folder)) {
        strCopy(indexPath, folder, sizeof indexPath);
        // A copy cut to the buffer would name a different folder, so a path counts only when it
        // fits with its NUL.
        known = std::strlen(folder) < sizeof indexPath;
    } else {
        const char *path = !isBlank(name) ? indexLibrary().pathForName(name) : nullptr;
        if (path != nullptr && std::strlen(path) < sizeof indexPath) {
            strCopy(indexPath, path, sizeof indexPath);
            known = true;
        }
    }
    if (!known)
        indexPath[0] = '\0';
    // If either name cannot be built, both are cleared, so a later save cannot reach the previous
    // index's file.
    if (known && indexFileName(settingsName_, indexPath, kIndexFileS) == 0 &&
        indexFileName(listName_, indexPath, kIndexFileL) == 0) {
        loadFilters();
    } else {
        settingsName_.clear();
        listName_.clear();
        includeFilters_.clear();
        excludeFilters_.clear();
        pointJobAtFilters();
    }
    if (isBlank(indexName) && indexPath[0] != '\0') {
        IndexLibrary &library = indexLibrary();
        const int32_t position = library.findPath(indexPath);
        if (position >= 0)
            strCopy(indexName, library.getName(position), sizeof indexName);
    }
}

void IndexJobEditor::clearActions()
{
    action.create = 0;
    action.add = 0;
    action.compress = 0;
    action.remove = 0;
    action.removeDeleted = 0;
}

// Null text counts as empty. Saving writes both sets, so changing one keeps the other's stored
// filters.
void IndexJobEditor::setIncludeFilters(const char *text, bool save)
{
    includeFilters_.splitQuoted(text != nullptr ? text : "", kFilterSeparators, '"');
    pointJobAtFilters();
    if (save)
        saveFilters();
}

void IndexJobEditor::setExcludeFilters(const char *text, bool save)
{
    excludeFilters_.splitQuoted(text != nullptr ? text : "", kFilterSeparators, '"');
    pointJobAtFilters();
    if (save)
        saveFilters();
}

void IndexJobEditor::joinFilters(const StringSet &filters, XString &out)
{
    out.clear();
    // Room for the worst case: each filter with two quotes and a blank, plus one NUL. For *.txt
    // and my docs that is 1 + 8 + 10 = 19, while the joined text has 15 characters.
    int64_t needed = 1;
    for (int32_t i = 0; i < filters.count(); ++i)
        needed += static_cast<int64_t>(std::strlen(filters.getString(i))) + 3;
    if (needed > out.capacity() && needed <= INT32_MAX)
        out.reserve(static_cast<int32_t>(needed));
    for (int32_t i = 0; i < filters.count(); ++i) {
        const char *filter = filters.getString(i);
        if (i > 0)
            out << ' ';
        if (std::strpbrk(filter, kFilterSeparators) != nullptr)
            out << '"' << filter << '"';
        else
            out << filter;
    }
}

void IndexJobEditor::filtersText(XString &include, XString &exclude) const
{
    joinFilters(includeFilters_, include);
    joinFilters(excludeFilters_, exclude);
}

void IndexJobEditor::loadFilters()
{
    // Emptied before the file is tried, so an index without a settings file starts with no
    // filters.
    includeFilters_.clear();
    excludeFilters_.clear();
    pointJobAtFilters();
    IOFile in;
    if (settingsName_.isEmpty() || in.open(settingsName_.c_str(), kModeReadShared) != 0)
        return;
    XString line(kFilterTextSize);
    while (in.readLine(line) >= 0) {
        line.trim();
        if (line.isEmpty())
            continue;
        // Clearing bit 0x20 folds ASCII lower case to upper: i (0x69) becomes I (0x49).
        const char kind = static_cast<char>(line.c_str()[0] & ~0x20);
        line.remove(0, 1);
        line.trimLeft();
        // No save here, since the settings file is still open for reading and saving would
        // truncate it.
        if (kind == 'I')
            setIncludeFilters(line.c_str(), false);
        else if (kind == 'E')
            setExcludeFilters(line.c_str(), false);
    }
    in.close();
}

void IndexJobEditor::saveFilters() const
{
    IOFile out;
    if (settingsName_.isEmpty() || out.open(settingsName_.c_str(), kModeCreateTruncate) != 0)
        return;
    XString include, exclude;
    filtersText(include, exclude);
    // One buffer serves both lines, so it is sized for the longer text plus the prefix.
    XString line((include.length() > exclude.length() ? include.length() : exclude.length()) + 8);
    line << "I " << include;
    out.writeLine(line.c_str());
    line.clear();
    line << "E " << exclude;
    out.writeLine(line.c_str());
    out.close();
}
