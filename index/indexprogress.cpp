/*
 * Keeps the counters, texts and clock of an index job's progress record up to date. The record's
 * text pointers are tied to strings held beside it, so the setters change the strings and leave
 * the pointers alone. Setting the index also derives its root and refreshes the free-space
 * figures. A merge is bracketed by a begin and an end call that share one saved step.
 */
#include "index/indexprogress.h"

#include "io/fileops.h"
#include "objects/strings/xfilename.h"

IndexProgress::IndexProgress()
{
    bindTexts();
}

void IndexProgress::bindTexts()
{
    fileName = fileNameText.c_str();
    fileType = fileTypeText.c_str();
    fileInfoText = fileInfoTextText.c_str();
    fileLocation = fileLocationText.c_str();
    indexPath = indexPathText.c_str();
    indexName = indexNameText.c_str();
    indexRoot = indexRootText.c_str();
}

void IndexProgress::set(XString &out, const char *text)
{
    out.clear();
    if (text != nullptr)
        out << text;
}

void IndexProgress::computePercent()
{
    percentDone = indexPercentDone(*this);
}

void IndexProgress::refreshDiskSpace()
{
    const char *where = indexRootText.isEmpty() ? indexPathText.c_str() : indexRootText.c_str();
    // The root of an absolute path is "/": ask about the folder itself,
    // which may sit on another file system.
    if (!indexPathText.isEmpty())
        where = indexPathText.c_str();
    const int32_t kb = freeDiskSpaceK(where);
    freeDiskKB = kb < 0 ? 0u : static_cast<uint32_t>(kb);
    // At the limit of 2000000 KB the product is 2048000000, which still fits 32 bits; larger
    // drives get the fixed figure instead of a product that could wrap.
    if (kb > kLargeFreeKB)
        freeDiskBytes = kLargeFreeBytes;
    else
        freeDiskBytes = kb < 0 ? 0u : static_cast<uint32_t>(kb) * 1024u;
}

void IndexProgress::startClock()
{
    startTime = std::time(nullptr);
}

int32_t IndexProgress::secondsSinceStart() const
{
    const std::time_t now = std::time(nullptr);
    // Gives 0 before startClock has run, and when the system clock was set back past the start.
    return startTime == 0 || now < startTime ? 0 : static_cast<int32_t>(now - startTime);
}

void IndexProgress::beginMerge()
{
    // There is room for one step, so a second beginMerge before endMerge would lose the
    // interrupted one.
    savedStep = step;
    step = kStepStoringWords;
    mergePercent = 0;
}

void IndexProgress::endMerge()
{
    step = savedStep;
    bytesAtLastMerge = bytesDone;
    mergePercent = 0;
}

void IndexProgress::clear()
{
    trvIndexProgressInfo::clear();
    static_cast<SortFigures &>(*this) = SortFigures();
    fileNameText.clear();
    fileTypeText.clear();
    fileInfoTextText.clear();
    fileLocationText.clear();
    indexPathText.clear();
    indexNameText.clear();
    indexRootText.clear();
    startTime = 0;
    savedStep = 0;
    bindTexts();
}

void IndexProgress::setIndex(const char *name, const char *folder)
{
    set(indexNameText, name);
    set(indexPathText, folder);
    XFilename path(folder != nullptr ? folder : "");
    path.getRoot(indexRootText);
    refreshDiskSpace();
}

uint32_t IndexProgress::saturated(int64_t bytes)
{
    if (bytes <= 0)
        return 0;
    return bytes > kMaxBytes ? static_cast<uint32_t>(kMaxBytes) : static_cast<uint32_t>(bytes);
}

void IndexProgress::addSaturated(uint32_t &field, int64_t bytes)
{
    // Widened to 64 bits before adding, so the sum cannot wrap before it is held: 2147483000 plus
    // 1000 gives 2147483647.
    field = saturated(static_cast<int64_t>(field) + bytes);
}
