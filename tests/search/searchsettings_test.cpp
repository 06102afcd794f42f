// The search settings the options write start at the engine's defaults,
// and the lexer's characters follow the search words' marks.
#include "search/searchsettings.h"

#include "objects/text/searchchars.h"

#include <gtest/gtest.h>

namespace {

TEST(SearchSettings, StartAtTheDefaultsAndFollowTheMarks)
{
    EXPECT_EQ(macroChar(), '@');
    EXPECT_STREQ(lexerSpecials(), "?*~#%&:");
    const ListingSwitches &listing = listingSwitches();
    EXPECT_EQ(listing.showHits + listing.showName + listing.showTitle + listing.showDate + listing.showDir, 5);
    EXPECT_EQ(listing.showTime, 0);

    SearchChars::setStemmingChar('^');
    SearchChars::setFuzzyChar('\0');
    setLexerSpecials();
    EXPECT_STREQ(lexerSpecials(), "?*^#&:");
    SearchChars::setStemmingChar('~');
    SearchChars::setFuzzyChar('%');
    setLexerSpecials();
    EXPECT_STREQ(lexerSpecials(), "?*~#%&:");
}

}  // namespace
