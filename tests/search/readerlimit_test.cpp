// The reader limit as the index search sees it once the engine's option set
// is installed: the option text held to the range the reader heap holds.
#include "api/useroptions.h"
#include "search/indexsearchoptions.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ReaderLimitOption, FollowsTheInstalledOptionSet)
{
    installUserIndexOptions();
    const struct {
        const char *text;
        int32_t limit;
    } cases[] = {{"50", 100}, {"500", 500}, {"1000000", 32767}};
    for (const auto &c : cases) {
        const std::string line = std::string("SearchOptions.MaxWordsToRetrieve = ") + c.text;
        userOptions().setFromText(line.c_str());
        EXPECT_EQ(readerLimit(), c.limit) << c.text;
    }
    setIndexSearchOptions(nullptr);
    EXPECT_EQ(readerLimit(), 500);
}

}  // namespace
