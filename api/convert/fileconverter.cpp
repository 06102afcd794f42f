#include "api/convert/fileconverter.h"

#include <algorithm>
#include <functional>
#include <vector>

FileConverter::FileConverter(const trvFileConvertJob &job) : job_(job)
{
    outputOk_ = output_.open(job_) == 0;
    if (!outputOk_ || job_.hits == nullptr || job_.hitCount <= 0)
        return;
    // A host's list may come either way round (and a hand-made one in no
    // order at all); the import layer walks a strictly descending table.
    std::vector<int32_t> hits(job_.hits, job_.hits + job_.hitCount);
    std::sort(hits.begin(), hits.end(), std::greater<int32_t>());
    hits.erase(std::unique(hits.begin(), hits.end()), hits.end());
    for (const int32_t position : hits)
        if (position >= 1)
            hits_.add(position);
}

FileConverter::~FileConverter() = default;

int FileConverter::run()
{
    // An output that cannot be created is a failed conversion, not one
    // whose text went nowhere.
    if (!outputOk_)
        return -1;
    const int converted = convert();
    const int ended = output_.finish();
    return converted == 0 && ended == 0 ? 0 : -1;
}

bool FileConverter::isBlank(const char *field)
{
    if (field == nullptr)
        return true;
    for (const char *p = field; *p != '\0'; ++p)
        if (*p != ' ' && (*p < 9 || *p > 13))
            return false;
    return true;
}

int FileConverter::failUnreadable()
{
    write("Unable to convert file");
    return -1;
}
