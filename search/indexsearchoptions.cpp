/*
 * Gives searches the option set in force and turns two numbers into values a search can use, the
 * reader limit and a ranked term's weight. The installed pointer is looked up at each call, so a
 * newly installed set counts from the next call on.
 */
#include "search/indexsearchoptions.h"

#include "objects/strings/cstrings.h"

#include <cmath>

IndexSearchOptions::~IndexSearchOptions() = default;

namespace {
IndexSearchOptions *installed = nullptr;
}  // namespace

DefaultIndexSearchOptions &defaultIndexSearchOptions()
{
    static DefaultIndexSearchOptions options;
    return options;
}

IndexSearchOptions &indexSearchOptions()
{
    return installed != nullptr ? *installed : defaultIndexSearchOptions();
}

void setIndexSearchOptions(IndexSearchOptions *options) { installed = options; }

int32_t readerLimit(int32_t maxWordsToRetrieve)
{
    if (maxWordsToRetrieve < kMinReaderLimit)
        return kMinReaderLimit;
    if (maxWordsToRetrieve > kMaxReaderLimit)
        return kMaxReaderLimit;
    return maxWordsToRetrieve;
}

int32_t readerLimit() { return readerLimit(indexSearchOptions().maxWordsToRetrieve()); }

int32_t termWeight(int32_t documentCount, int32_t averageFrequency)
{
    // ln 0 is minus infinity: converting it would be undefined.
    if (documentCount <= 0 || averageFrequency <= 0)
        return 0;
    // The cast makes the division fractional. With 1000 documents and a frequency of 10 the
    // logarithm is 4.605, its square 21.2 and the weight 212.
    const double l = std::log(static_cast<double>(documentCount) / averageFrequency);
    return clamp32(static_cast<int64_t>(10.0 * l * l));
}
