/*
 * Opens a results file as a report, retyping its header when the mode carries both writing bits,
 * and turns its items into links. A successful open or attach has to come first, because the later
 * queries work from the header it has read.
 */
#include "api/report/searchreportfile.h"

#include "import/textlink.h"
#include "io/openmode.h"

namespace {

constexpr int32_t kWritingBits = kOpenWrite | kOpenCreate;

} // namespace

int SearchReportFile::open(const char *name, int32_t mode)
{
    setOpenMode(0);
    if (vlrFile::open(name, mode, false) != 0)
        return -1;
    const bool update = (mode & kWritingBits) == kWritingBits;
    // The second test lets a file that is already a report through, so it can be opened for update
    // again.
    const bool sound = update ? readHeaderAs(SearchResultsFile::kTypeName) == 0 || readHeaderAs(kTypeName) == 0
                              : readHeaderAs(kTypeName) == 0;
    if (!sound) {
        vlrFile::close();
        return -1;
    }
    setOpenMode(mode);
    if (update) {
        header().isReport = 1;
        header().reportValue = getDataFile()->getLength();
        setTypeName(kTypeName);
        writeHeader();
    }
    return 0;
}

int SearchReportFile::attach(IOFile *file)
{
    setOpenMode(0);
    if (vlrFile::attach(file) != 0)
        return -1;
    if (readHeaderAs(kTypeName) != 0) {
        vlrFile::close();
        return -1;
    }
    setOpenMode(kOpenRead);
    return 0;
}

int SearchReportFile::getItemLink(TextLink &link, int32_t offset)
{
    link.clear();
    RetrDocInfo item;
    if (getItem(item, offset) != 0)
        return -1;
    link.fileName() = item.FileName.c_str();
    resolveLinkFile(link.fileName(), getFileName().c_str());
    link.altName() = getFileName().c_str();
    link.setHitCount(item.HitCount);
    link.setPositionFlag(true);
    link.record().copyFrom(item);
    return 0;
}

bool SearchReportFile::hasReportText()
{
    const int32_t start = header().reportValue;
    // A start equal to the length passes, so a report just converted, with no text behind it, also
    // answers true.
    return header().isReport != 0 && start > 0 && start <= getDataFile()->getLength();
}
