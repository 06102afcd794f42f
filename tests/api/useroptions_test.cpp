// The option set: its table, the options file against a golden copy, the
// edge cases of loading, the settings that apply writes, the exchange with
// the public record, and damaged files.
#include "api/useroptions.h"

#include "fakehost.h"
#include "import/text/binaryfilter.h"
#include "import/engineservices.h"
#include "import/textformat.h"
#include "import/textformatdef.h"
#include "index/indexdefaults.h"
#include "index/indexoptions.h"
#include "io/iotestdir.h"
#include "objects/text/alphabet.h"
#include "objects/strings/cstrings.h"
#include "objects/messages/messagehandler.h"
#include "objects/setup/optionsbuf.h"
#include "objects/text/searchchars.h"
#include "objects/setup/workfilename.h"
#include "search/searchsettings.h"
#include "trvdll.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

// The bytes come back unchanged because the stream is binary, so CR LF pairs survive for the
// golden comparison. A file that cannot be opened gives an empty string, not a failure, so a
// caller that needs content has to check for it.
std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every value of a set, as the settings block holds them.
std::string valuesOf(UserOptions &options)
{
    // The text that writeAll produces serves as the value to compare, so one string comparison
    // covers the options that have a line. A character option holding NUL writes no line, so it
    // shows up here as a missing line.
    OptionsBuf buf(UserOptions::kBlockName);
    options.writeAll(buf);
    return buf.text().c_str();
}

// Each test gets a new folder, host and option set. The lower subsystems keep their settings
// outside the set, in engine-wide state, so that state has to be put back by hand after each test.
class UserOptionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // save() and load() take their path from these folders through WorkFilename, so the
        // redirection has to come first. Without it the tests would read and write an options file
        // outside the temporary folder.
        ASSERT_EQ(setFolders(dir_.path().c_str(), dir_.path().c_str()), 0);
        options_.setAllDefaults();
    }
    void TearDown() override
    {
        // The engine-wide settings go back to the defaults' for the next test.
        UserOptions defaults;
        // A newly constructed set does not hold the defaults (its tab size is 0, for instance), so
        // they must be filled in before apply publishes them.
        defaults.setAllDefaults();
        defaults.apply();
        setFolders(nullptr, nullptr);
    }

    // Loads a block made of the name and the lines (CR LF after each).
    int loadLines(const std::string &lines, const char *name = UserOptions::kBlockName)
    {
        // The name has no CR LF of its own in the constant, so it is added here. The lines go in
        // as given, which lets a case use LF endings or leave the last line open.
        const std::string path = dir_.write("OPTIONS.DAT", std::string(name) + "\r\n" + lines);
        return options_.loadFrom(path.c_str());
    }

    // This folder holds both the hand-written OPTIONS.DAT files and the ones save() writes, so a
    // save replaces whatever loadLines left there.
    IoTestDir dir_;
    FakeHost host_;
    UserOptions options_;
};

// Positions in the table matter as well as keys: the names and keys are checked at fixed indexes,
// so inserting or moving a row breaks this test even if each key stays the same.
TEST_F(UserOptionsTest, TheTableNamesEveryFieldWithItsKey)
{
    ASSERT_EQ(optionCount(), 110);
    EXPECT_STREQ(optionTable()[0].name, "lastSearchType");
    EXPECT_STREQ(optionTable()[109].name, "includeSubdirectories");
    EXPECT_STREQ(options_.option(8)->key(), "ResultsFormat.ShowHits");
    EXPECT_STREQ(options_.option(25)->key(), "TabSize");
    EXPECT_STREQ(options_.option(58)->key(), "SearchOptions.Filter.NameMatch");
    EXPECT_STREQ(options_.option(97)->key(), "LinkTextColorRGB");
    // The valid indexes run from 0 to 109, so 110 is the first one past the end and must give
    // null.
    EXPECT_EQ(options_.option(110), nullptr);
    // Every row binds a field of its own.
    for (int32_t i = 0; i < optionCount(); ++i)
        for (int32_t j = i + 1; j < optionCount(); ++j)
            ASSERT_NE(options_.option(i)->boundField(), options_.option(j)->boundField()) << i << " " << j;
    EXPECT_EQ(options_.findOption("SearchOptions.ResultsToDisplay"), options_.option(77));
    // The key with an added N lies between two real keys: it extends ResultsToDisplay and is
    // itself the beginning of ResultsToDisplayNatLang. Null here shows that findOption compares
    // whole keys in both directions.
    EXPECT_EQ(options_.findOption("SearchOptions.ResultsToDisplayN"), nullptr);
}

// The constructor and the option table give different values for some fields, for example 25
// against 20 for resultsToKeep and 16 against 0 for resultsSortType. Code that needs the defaults
// must therefore call setAllDefaults and not rely on construction.
TEST_F(UserOptionsTest, TheStartingValuesAreReplacedByTheDefaults)
{
    UserOptions fresh;
    EXPECT_EQ(fresh.tabSize, 0);
    EXPECT_TRUE(fresh.alphabetName.isEmpty());
    EXPECT_EQ(fresh.searchOptions.reportsToKeep, 25);
    EXPECT_EQ(fresh.searchOptions.resultsToKeep, 25);
    EXPECT_EQ(fresh.searchOptions.resultsSortType, 16);
    EXPECT_EQ(fresh.searchOptions.resultsToDisplayNatLang, 100);
    EXPECT_EQ(fresh.searchOptions.maxWordsToRetrieve, 500);
    EXPECT_EQ(fresh.searchOptions.autoStemming, 1);
    EXPECT_EQ(fresh.searchOptions.searchSkippedBinaries, 1);
    EXPECT_STREQ(fresh.searchOptions.filter.nameMatch, "");

    fresh.setAllDefaults();
    EXPECT_EQ(fresh.searchOptions.resultsToKeep, 20);
    EXPECT_EQ(fresh.searchOptions.resultsSortType, 0);
    EXPECT_EQ(fresh.searchOptions.searchSkippedBinaries, 1);  // not in the table
    EXPECT_EQ(fresh.tabSize, 4);
    EXPECT_EQ(fresh.searchReportOptions.amountOfContext, 30);
    EXPECT_EQ(fresh.buttonBarIcons, 1);
    EXPECT_STREQ(fresh.printOptions.header, "&f Page &p");
    // The default keeps the variable's name as text. Expansion happens when apply fills the index
    // defaults, so the set and the options file still hold %USER%.
    EXPECT_STREQ(fresh.userName, "%USER%");
    EXPECT_EQ(fresh.alphabetName, "ENGLISH.ABC");
    EXPECT_EQ(fresh.macroChar, '@');
}

TEST_F(UserOptionsTest, TheDefaultsWriteTheGoldenFileAndReadBackEqual)
{
    ASSERT_EQ(options_.save(), 0);
    const std::string written = readFile(WorkFilename(kFileOptions).c_str());
    // The comparison is byte for byte, so a change of line order, spacing, line ending or default
    // value in the written file needs a new golden copy.
    EXPECT_EQ(written, readFile(TRV_TEST_DATA_DIR "/api/OPTIONS.DAT"));

    // Another set, every field spoiled first, reads the same values back.
    UserOptions back;
    back.setAllDefaults();
    // These values differ from the defaults, so the equality below can hold only if load really
    // replaces them. The text goes through the same key and value lines as a file, without the
    // block name.
    back.setFromText("TabSize = 9\nUserName = someone\nSearchOptions.Request = x\nMacroChar = !");
    ASSERT_EQ(back.load(), 0);
    EXPECT_EQ(valuesOf(back), valuesOf(options_));
    EXPECT_EQ(back.tabSize, 4);
    EXPECT_STREQ(back.userName, "%USER%");

    // And copyFrom carries every value to a third set.
    UserOptions copy;
    copy.copyFrom(back);
    EXPECT_EQ(valuesOf(copy), valuesOf(options_));
}

// The values are picked from the ends of their ranges or contain characters that the line format
// uses itself, such as a leading quote or an equals sign inside a value.
TEST_F(UserOptionsTest, EveryValueFormRoundTrips)
{
    options_.lastSearchType = -32768;
    // The lowest 32-bit value is written as a subtraction because 2147483648 does not fit an int,
    // so the literal with a minus sign before it would have a wider type.
    options_.searchOptions.searchLimit = -2147483647 - 1;
    options_.searchOptions.maxWordsToRetrieve = 2147483647;
    options_.buttonBarIcons = 0;
    options_.weightChar = '\xe9';
    options_.searchReportOptions.amountOfContext = -2;
    options_.searchOptions.filter.dateUnits = 7;
    options_.searchOptions.filter.dateDelta = -9;
    // One less than the buffer size is the longest request that still leaves room for the
    // terminator. The quote put in front checks that reading does not strip it or take it for a
    // delimiter.
    std::string request(SearchOptions::kRequestSize - 1, 'r');
    request[0] = '"';
    strCopy(options_.searchOptions.request, request.c_str(), SearchOptions::kRequestSize);
    options_.connectors = "and or near/5";
    strCopy(options_.printOptions.footer, "Footer \xe9 = 1", sizeof options_.printOptions.footer);
    ASSERT_EQ(options_.save(), 0);

    UserOptions back;
    ASSERT_EQ(back.load(), 0);
    EXPECT_EQ(valuesOf(back), valuesOf(options_));
    // valuesOf passes both sets through the same writer, so a value cut short while writing would
    // look equal on both sides. Comparing the fields with the original values closes that gap.
    EXPECT_EQ(std::string(back.searchOptions.request), request);
    EXPECT_EQ(back.searchReportOptions.amountOfContext, -2);
    EXPECT_EQ(back.weightChar, '\xe9');
}

// Each case is a file of lines (after the block name) and what loading it
// must give; every option the lines do not name keeps its default.
struct LoadCase {
    // Shown by SCOPED_TRACE, so a failure inside the shared loop tells which case it belongs to.
    const char *name;
    std::string lines;
    // Runs on the loaded set before the whole set is compared with the expected one, so it must
    // leave the option values as loading left them. It may save, apply again or load into another
    // set.
    std::function<void(UserOptions &, FakeHost &)> check;
    // Turns a set of defaults into what the loaded set must equal.
    std::function<void(UserOptions &)> expected;
};

TEST_F(UserOptionsTest, LoadingCorrectsAndPublishesWhatTheFileHolds)
{
    // The case with %USER% expects the expanded name to be "tester", so the variable is fixed here
    // and the result does not depend on the account running the tests.
    setenv("USER", "tester", 1);
    const std::vector<LoadCase> cases = {
        {"tab size 1 becomes 4", "TabSize = 1\r\n",
         [](UserOptions &o, FakeHost &) {
             EXPECT_EQ(o.tabSize, 4);
             EXPECT_EQ(TextFormatDef::tabWidthSetting(), 4);
         },
         [](UserOptions &) {}},
        {"fuzziness 12 becomes 10", "SearchOptions.Fuzziness = 12\r\n",
         [](UserOptions &o, FakeHost &) { EXPECT_EQ(o.searchOptions.fuzziness, 10); },
         [](UserOptions &e) { e.searchOptions.fuzziness = 10; }},
        {"fuzziness -3 becomes 0", "SearchOptions.Fuzziness = -3\r\n",
         [](UserOptions &o, FakeHost &) { EXPECT_EQ(o.searchOptions.fuzziness, 0); }, [](UserOptions &) {}},
        {"not quiet: both channels beep", "QuietMode = No\r\n",
         [](UserOptions &o, FakeHost &host) {
             EXPECT_EQ(o.quietMode, 0);
             // Earlier messages are dropped so the indexes below start at 0. One message on each
             // channel then gives four entries, since each beep is recorded as an entry of its own
             // before its text: beep, info, beep, error.
             host.clear();
             messageHandler.show("$I Indexing done.");
             errorHandler.show("$E Unable to open file.");
             ASSERT_EQ(host.messages().size(), 4u);
             EXPECT_EQ(host.messages()[0].kind, FakeHost::Kind::beep);
             EXPECT_EQ(host.messages()[1].kind, FakeHost::Kind::info);
             EXPECT_EQ(host.messages()[2].kind, FakeHost::Kind::beep);
             EXPECT_EQ(host.messages()[3].kind, FakeHost::Kind::error);
         },
         [](UserOptions &e) { e.quietMode = 0; }},
        {"a NUL character: no line, the default again", "MacroChar = \r\n",
         [](UserOptions &o, FakeHost &) {
             // An empty value is the NUL character: written back, it has no line.
             EXPECT_EQ(o.macroChar, '\0');
             ASSERT_EQ(o.save(), 0);
             const std::string file = readFile(WorkFilename(kFileOptions).c_str());
             EXPECT_EQ(file.find("MacroChar"), std::string::npos);
             EXPECT_NE(file.find("\r\nFuzzyChar = %\r\n"), std::string::npos);
             UserOptions back;
             ASSERT_EQ(back.load(), 0);
             EXPECT_EQ(back.macroChar, '@');
             // Loading the second set also applied it, so the engine's macro character is '@'
             // although the first set still holds NUL. That is why the expected set of this case
             // has NUL.
             EXPECT_EQ(macroChar(), '@');
         },
         [](UserOptions &e) { e.macroChar = '\0'; }},
        {"hyphens 0: the hyphen class", "Hyphens = 0\r\n",
         [](UserOptions &, FakeHost &) { EXPECT_EQ(Alphabet::getHyphenMode(), Alphabet::kHyphenKeep); },
         [](UserOptions &e) { e.hyphens = 0; }},
        {"hyphens 9: the hyphen class", "Hyphens = 9\r\n",
         [](UserOptions &, FakeHost &) { EXPECT_EQ(Alphabet::getHyphenMode(), Alphabet::kHyphenKeep); },
         [](UserOptions &e) { e.hyphens = 9; }},
        {"nine binary text characters: the built-in table", "BinaryFilterTextChars = -+/.,;!_$\r\n",
         [](UserOptions &o, FakeHost &) {
             XString builtIn;
             // Null selects the built-in table, which is read out as the reference. The set is
             // then applied again, because this call has just replaced what loading put in force.
             // Nine characters are too few to be taken as a table, while the ten digits used in
             // the record test are accepted.
             BinaryFilter::setTextCharacters(nullptr);
             BinaryFilter::getTextCharacters(builtIn);
             o.apply();
             XString now;
             BinaryFilter::getTextCharacters(now);
             EXPECT_EQ(now, builtIn);
         },
         [](UserOptions &e) { strCopy(e.binaryFilterTextChars, "-+/.,;!_$", 256); }},
        {"user name with a tuning value", "UserName = %USER% cibs=4000\r\n",
         [](UserOptions &o, FakeHost &) {
             // The index defaults receive the expanded name, while the option keeps the text with
             // %USER%, as the expected set of this case shows.
             EXPECT_STREQ(indexDefaults().userName, "tester cibs=4000");
             int32_t value = 7;
             o.getNumberAfter("cibs=", value);
             EXPECT_EQ(value, 4000);
             value = 7;
             o.getNumberAfter("MergeNW=", value);
             // The key does not occur in the user name, so the caller's 7 stays. Callers can thus
             // put their fallback into the variable before the call.
             EXPECT_EQ(value, 7);
         },
         [](UserOptions &e) { strCopy(e.userName, "%USER% cibs=4000", 255); }},
        {"keys sharing a prefix", "SearchOptions.ResultsToDisplay = 3\r\nSearchOptions.ResultsToDisplayNatLang = 7\r\n",
         [](UserOptions &o, FakeHost &) {
             EXPECT_EQ(o.searchOptions.resultsToDisplay, 3);
             EXPECT_EQ(o.searchOptions.resultsToDisplayNatLang, 7);
         },
         [](UserOptions &e) {
             e.searchOptions.resultsToDisplay = 3;
             e.searchOptions.resultsToDisplayNatLang = 7;
         }},
        {"only the longer key", "SearchOptions.ResultsToDisplayNatLang = 7\r\n",
         [](UserOptions &o, FakeHost &) {
             // A search for the shorter key must not stop at the longer one, which begins with the
             // same letters. If it did, 7 would end up here in place of the default 0.
             EXPECT_EQ(o.searchOptions.resultsToDisplay, 0);
             EXPECT_EQ(o.searchOptions.resultsToDisplayNatLang, 7);
         },
         [](UserOptions &e) { e.searchOptions.resultsToDisplayNatLang = 7; }},
        {"LF lines, no blanks round '=', an unknown key", "Hyphens=1\nNoSuchKey = 5\nTabSize   =  8\n",
         [](UserOptions &o, FakeHost &) {
             EXPECT_EQ(o.hyphens, 1);
             EXPECT_EQ(o.tabSize, 8);
             EXPECT_EQ(Alphabet::getHyphenMode(), Alphabet::kHyphenDrop);
         },
         [](UserOptions &e) {
             e.hyphens = 1;
             e.tabSize = 8;
         }},
    };
    for (const LoadCase &c : cases) {
        SCOPED_TRACE(c.name);
        UserOptions spoiled;
        spoiled.setAllDefaults();
        // Neither value is a default nor named by a case that expects it, so a load that only
        // overwrote the named options would leave 13 or 5 behind and fail the comparison below.
        spoiled.tabSize = 13;
        spoiled.searchOptions.fuzziness = 5;
        options_.copyFrom(spoiled);
        ASSERT_EQ(loadLines(c.lines), 0);
        c.check(options_, host_);
        // Everything the lines do not name is the default.
        UserOptions expected;
        expected.setAllDefaults();
        c.expected(expected);
        EXPECT_EQ(valuesOf(options_), valuesOf(expected));
        UserOptions reset;
        reset.setAllDefaults();
        // Settings such as the hyphen mode and the text characters live outside the set, so they
        // are put back here to keep one case from affecting the next.
        reset.apply();
    }
}

TEST_F(UserOptionsTest, AFileOfAnotherBlockOrNoneChangesNothing)
{
    options_.tabSize = 9;
    const std::string before = valuesOf(options_);
    EXPECT_EQ(loadLines("TabSize = 5\r\n", "Textrova Macros"), -1);
    // The block name is compared with regard to case, so a lower-case name is refused like that of
    // another block.
    EXPECT_EQ(loadLines("TabSize = 5\r\n", "textrova options"), -1);
    EXPECT_EQ(options_.loadFrom((dir_.path() + "/absent.dat").c_str()), -1);
    EXPECT_EQ(valuesOf(options_), before);
    // The name only has to begin the first line.
    EXPECT_EQ(loadLines("TabSize = 5\r\n", "Textrova Options (saved)"), 0);
    EXPECT_EQ(options_.tabSize, 5);
}

TEST_F(UserOptionsTest, ApplyWritesEachSettingInTheLowerSubsystems)
{
    // The values differ from the defaults, so a setting that apply forgot to pass on would show
    // its old value in the checks below.
    options_.tabSize = 8;
    options_.defaultRightMargin = 100;
    options_.quietMode = 0;
    // The order is hits, name, title, date, time, directory. The check builds its digits in the
    // same order and so expects "010110".
    options_.resultsFormat = {0, 1, 0, 1, 1, 0};
    strCopy(options_.userName, "%NO_SUCH_VARIABLE_X% and a name longer than the forty characters",
            sizeof options_.userName);
    options_.noiseListName = "/lists/OTHER.NOI";
    options_.relativePaths = 0;
    options_.ignoreSummaries = 1;
    options_.macroChar = '!';
    options_.stemmingChar = '^';
    options_.phoneticChar = '$';
    options_.fuzzyChar = '\0';
    options_.synonymChar = '=';
    options_.weightChar = ';';
    options_.searchOptions.fuzziness = 11;
    options_.hyphens = 2;
    strCopy(options_.binaryFilterTextChars, "abcdefghij-", sizeof options_.binaryFilterTextChars);
    options_.HtmlUseTitleAsName = 0;
    options_.HtmlIndexHeadersAsFields = 0;
    options_.suppressFields = 1;
    options_.binaryFiles = 3;
    options_.apply();

    // 1, 2
    EXPECT_EQ(TextFormatDef::tabWidthSetting(), 8);
    EXPECT_EQ(TextFormatDef::rightMarginSetting(), 100);
    // 3
    EXPECT_EQ(errorHandler.beepFirst(), 1);
    EXPECT_EQ(messageHandler.beepFirst(), 1);
    // 4
    const ListingSwitches &listing = listingSwitches();
    EXPECT_EQ(std::string({char('0' + listing.showHits), char('0' + listing.showName), char('0' + listing.showTitle),
                           char('0' + listing.showDate), char('0' + listing.showTime), char('0' + listing.showDir)}),
              "010110");
    // 5
    EXPECT_STREQ(indexDefaults().userName, "%NO_SUCH_VARIABLE_X% and a name longer ");
    EXPECT_STREQ(indexDefaults().noiseListName, "/lists/OTHER.NOI");
    EXPECT_EQ(indexDefaults().relativePaths, 0);
    EXPECT_STREQ(indexDefaults().indexTag, "Textrova_5");
    // 6
    EXPECT_EQ(importSwitches().ignoreSummaries, 1);
    // 7
    EXPECT_EQ(macroChar(), '!');
    EXPECT_EQ(SearchChars::stemmingChar(), '^');
    EXPECT_EQ(SearchChars::phoneticChar(), '$');
    EXPECT_EQ(SearchChars::fuzzyChar(), '\0');
    EXPECT_EQ(SearchChars::synonymChar(), '=');
    EXPECT_EQ(SearchChars::weightChar(), ';');
    // The range operator is the stemming character doubled, so it moves with that setting: '^^' is
    // found at offset 5, right after "apple", and '~~' no longer counts once '^' has replaced '~'.
    EXPECT_EQ(SearchChars::findRange("apple^^pear"), 5);
    EXPECT_EQ(SearchChars::findRange("apple~~pear"), -1);
    // 8
    EXPECT_EQ(options_.searchOptions.fuzziness, 10);
    // 9: the NUL fuzzy character is left out.
    EXPECT_STREQ(lexerSpecials(), "?*^$=;");
    // 10
    EXPECT_STREQ(SearchChars::specialChars(), "*?()!$^=\x04;");
    // 11
    EXPECT_EQ(Alphabet::getHyphenMode(), Alphabet::kHyphenLetter);
    // 12
    EXPECT_EQ(BinaryFilter::classOf('-'), BinaryFilter::kTextChar);
    EXPECT_EQ(BinaryFilter::classOf('+'), BinaryFilter::kOther);
    // 13: hyphens are letters to the line formatter now.
    EXPECT_EQ(TextFormat::charClass('-'), TextFormat::kClassLetter);
    // 14
    EXPECT_EQ(importSwitches().HtmlUseTitleAsName, 0);
    EXPECT_EQ(importSwitches().HtmlIndexHeadersAsFields, 0);
    EXPECT_EQ(defaultImportServices().hyphens(), 2);
    EXPECT_EQ(defaultImportServices().suppressFields(), 1);
    EXPECT_EQ(defaultImportServices().binaryFiles(), 3);

    // Out of range the other way, and the defaults again.
    options_.tabSize = 21;
    // Values outside the range go back to the default and not to the nearest limit: 21 gives a tab
    // size of 4 and 19 gives a margin of 78. Fuzziness is treated differently and is clamped to 0
    // or 10.
    options_.defaultRightMargin = 19;
    options_.quietMode = 1;
    options_.apply();
    EXPECT_EQ(options_.tabSize, 4);
    EXPECT_EQ(options_.defaultRightMargin, 78);
    EXPECT_EQ(TextFormatDef::rightMarginSetting(), 78);
    EXPECT_EQ(errorHandler.beepFirst(), 0);
    EXPECT_EQ(messageHandler.beepFirst(), 0);
    options_.setAllDefaults();
    options_.apply();
    EXPECT_STREQ(lexerSpecials(), "?*~#%&:");
    EXPECT_STREQ(SearchChars::specialChars(), "*?()@%#~&\x04:");
    EXPECT_EQ(Alphabet::getHyphenMode(), Alphabet::kHyphenSpace);
    EXPECT_EQ(TextFormat::charClass('-'), TextFormat::kClassSpace);
}

// Unlike loading a file, setFromText does not begin with the defaults: options the text does not
// name keep their current values, here 6 for the tab size.
TEST_F(UserOptionsTest, TextSettingsWinOverTheCurrentValues)
{
    options_.tabSize = 6;
    options_.searchOptions.resultsToDisplay = 12;
    options_.alphabetName = "GERMAN.ABC";
    options_.setFromText("SearchOptions.ResultsToDisplayNatLang = 40\r\nHyphens = 1\r\nAlphabetName = DUTCH.ABC");
    EXPECT_EQ(options_.searchOptions.resultsToDisplayNatLang, 40);
    EXPECT_EQ(options_.searchOptions.resultsToDisplay, 12);  // not the longer key's value
    EXPECT_EQ(options_.hyphens, 1);
    EXPECT_EQ(options_.alphabetName, "DUTCH.ABC");
    EXPECT_EQ(options_.tabSize, 6);
    EXPECT_EQ(Alphabet::getHyphenMode(), Alphabet::kHyphenDrop);  // applied
    // Null text is accepted and changes no option checked here.
    options_.setFromText(nullptr);
    EXPECT_EQ(options_.tabSize, 6);
    // A line naming a key without a value leaves the current value.
    options_.setFromText("TabSize\nTabSize \nHyphens");
    EXPECT_EQ(options_.tabSize, 6);
    EXPECT_EQ(options_.hyphens, 1);
}

TEST_F(UserOptionsTest, TheTuningValues)
{
    struct Case {
        const char *userName;
        const char *key;
        int32_t expected;
    };
    // The cases fix the parsing rules: blanks before the number are skipped, a minus sign is read,
    // a key followed by no digits gives 0, the first occurrence wins, the key is matched with
    // regard to case, and a missing key leaves the -1 put in beforehand.
    const Case cases[] = {
        {"%USER% cibs=4000", "cibs=", 4000}, {"mem 64 cibs=1", "mem", 64},  {"mem64", "mem", 64},
        {"MergeNW= -12", "MergeNW=", -12},   {"MergeNR=x", "MergeNR=", 0}, {"MergeBW=1 MergeBW=2", "MergeBW=", 1},
        {"CIBS=5", "cibs=", -1},             {"", "cibs=", -1},
    };
    for (const Case &c : cases) {
        strCopy(options_.userName, c.userName, sizeof options_.userName);
        int32_t value = -1;
        options_.getNumberAfter(c.key, value);
        EXPECT_EQ(value, c.expected) << c.userName;
        // The index code sees the same through its interface.
        installUserIndexOptions();
        userOptions().copyFrom(options_);
        value = -1;
        indexOptions().getNumberAfter(c.key, value);
        EXPECT_EQ(value, c.expected) << c.userName;
        // Takes the installed options out again, so no later test sees this case's user name
        // through the index interface.
        setIndexOptions(nullptr);
    }
}

TEST_F(UserOptionsTest, ThePublicRecordExchangesFiveSettings)
{
    // Host programs see this record as raw memory, so its layout is part of the interface. The
    // offsets leave 256 bytes for the text characters (8 to 264) and 512 for the alphabet name
    // (268 to 780).
    EXPECT_EQ(offsetof(trvOptions, binaryFiles), 4u);
    EXPECT_EQ(offsetof(trvOptions, binaryFilterTextChars), 8u);
    EXPECT_EQ(offsetof(trvOptions, hyphens), 264u);
    EXPECT_EQ(offsetof(trvOptions, alphabetName), 268u);
    EXPECT_EQ(offsetof(trvOptions, indexNumbers), 780u);

    trvOptions in;
    in.binaryFiles = 0x10003;         // low 16 bits: 3
    in.hyphens = 0x2FFFF;             // low 16 bits: -1
    in.indexNumbers = 0x100;          // low 8 bits: 0
    // The array is filled to its last byte, so a copy that looked for a terminator would run on
    // into the next field. The set must stop by size: 511 of the 512 characters here and 255 of
    // the 256 below.
    std::memset(in.alphabetName, 'A', sizeof in.alphabetName);  // no terminator
    std::memset(in.binaryFilterTextChars, 'b', sizeof in.binaryFilterTextChars);
    options_.setFromRecord(in);
    EXPECT_EQ(options_.binaryFiles, 3);
    EXPECT_EQ(options_.hyphens, -1);
    EXPECT_EQ(options_.indexNumbers, 0);
    EXPECT_EQ(options_.alphabetName, std::string(511, 'A').c_str());
    EXPECT_EQ(std::string(options_.binaryFilterTextChars), std::string(255, 'b'));

    strCopy(options_.binaryFilterTextChars, "0123456789", sizeof options_.binaryFilterTextChars);
    options_.alphabetName = "ENGLISH.ABC";
    options_.indexNumbers = 1;
    // The record's text characters come from the filter's active table and not from the option
    // string, so the set has to be applied before copyToRecord can return the new digits.
    options_.apply();
    trvOptions out;
    options_.copyToRecord(out);
    EXPECT_EQ(out.binaryFiles, 3);
    EXPECT_EQ(out.hyphens, -1);
    EXPECT_EQ(out.indexNumbers, 1);
    EXPECT_STREQ(out.alphabetName, "ENGLISH.ABC");
    // The filter's own view: white space and the digits, in code order.
    XString expected;
    BinaryFilter::getTextCharacters(expected);
    EXPECT_STREQ(out.binaryFilterTextChars, expected.c_str());
    EXPECT_NE(std::string(out.binaryFilterTextChars).find("0123456789"), std::string::npos);
    EXPECT_EQ(std::string(out.binaryFilterTextChars).find('a'), std::string::npos);
}

// The options file has one setting per line, so a line break inside a host's string would start a
// new setting. The text ends at the first CR or LF: "X.ABC" remains, and the tab size is still 4
// when the file is read back.
TEST_F(UserOptionsTest, AHostsTextCannotAddASettingLine)
{
    trvOptions in;
    in.binaryFiles = 2;
    in.hyphens = 3;
    in.indexNumbers = 1;
    strCopy(in.alphabetName, "X.ABC\r\nTabSize = 17", sizeof in.alphabetName);
    strCopy(in.binaryFilterTextChars, "Default\nQuietMode = No", sizeof in.binaryFilterTextChars);
    options_.setFromRecord(in);
    ASSERT_EQ(options_.save(), 0);
    UserOptions back;
    ASSERT_EQ(back.load(), 0);
    EXPECT_EQ(back.alphabetName, "X.ABC");
    EXPECT_STREQ(back.binaryFilterTextChars, "Default");
    EXPECT_EQ(back.tabSize, 4);
    EXPECT_EQ(back.quietMode, 1);
}

// Truncated, bit-flipped and random copies of the options file load with
// 0 or -1, never a crash or a read beyond the data (the sanitizer run
// checks that); a refused file changes nothing, a truncated one keeps what
// its whole lines hold.
TEST_F(UserOptionsTest, DamagedFilesGiveAFailureOrWhatTheySoundlyHold)
{
    const std::string golden = readFile(TRV_TEST_DATA_DIR "/api/OPTIONS.DAT");
    ASSERT_FALSE(golden.empty());
    // A tab size of 9 differs from the default 4, so the result tells whether a cut file still
    // contained the tab line.
    options_.tabSize = 9;
    options_.apply();
    ASSERT_EQ(options_.save(), 0);
    std::string modified = readFile(WorkFilename(kFileOptions).c_str());

    // Each length up to 64 is tried, because the cuts inside and just after the block name matter
    // most. Beyond that, steps of 37 keep the number of loads low.
    for (size_t n = 0; n <= modified.size(); n += (n < 64 ? 1 : 37)) {
        UserOptions loaded;
        loaded.setAllDefaults();
        loaded.connectors = "untouched";
        const std::string path = dir_.write("cut.dat", modified.substr(0, n));
        const int result = loaded.loadFrom(path.c_str());
        // The block name is 16 characters long, so a shorter file cannot hold all of it and is
        // refused. From 16 on the name is complete, even without its line end.
        if (n < 16) {
            EXPECT_EQ(result, -1) << n;
            EXPECT_EQ(loaded.connectors, "untouched");
        } else {
            ASSERT_EQ(result, 0) << n;
            const size_t tabLine = modified.find("\r\nTabSize = 9\r\n");
            // The position found is that of the CR LF before the line, so 13 covers those 2
            // characters and the 11 of "TabSize = 9". The digit counts as soon as it is there,
            // without the line end after it.
            EXPECT_EQ(loaded.tabSize, n >= tabLine + 13 ? 9 : 4) << n;
        }
    }

    // The fixed seed gives the same sequence of damaged files on each run, so a failure can be
    // repeated.
    std::mt19937 random(1234);
    for (int round = 0; round < 300; ++round) {
        std::string bytes = golden;
        const int flips = 1 + static_cast<int>(random() % 8);
        for (int i = 0; i < flips; ++i)
            bytes[random() % bytes.size()] ^= static_cast<char>(1u << (random() % 8));
        UserOptions loaded;
        const int result = loaded.loadFrom(dir_.write("flip.dat", bytes).c_str());
        EXPECT_TRUE(result == 0 || result == -1);
        // This set was not given the defaults, so its tab size is 0 if the file is refused. After
        // a successful load the correction guarantees at least 2.
        EXPECT_GE(loaded.tabSize, result == 0 ? 2 : 0);
        EXPECT_LE(loaded.searchOptions.fuzziness, 10);
    }
    for (int round = 0; round < 100; ++round) {
        std::string bytes(random() % 5000, '\0');
        for (char &c : bytes)
            c = static_cast<char>(random());
        // Even rounds get a valid first line, so the random bytes reach the code that reads the
        // options. These rounds must load with 0; in odd rounds the name itself is random and a
        // refusal is allowed too.
        if (round % 2 == 0)
            bytes = std::string(UserOptions::kBlockName) + "\r\n" + bytes;
        UserOptions loaded;
        const int result = loaded.loadFrom(dir_.write("random.dat", bytes).c_str());
        EXPECT_TRUE(result == 0 || (result == -1 && round % 2 == 1));
    }
    // One line far longer than any line the engine writes.
    ASSERT_EQ(loadLines("SearchOptions.Request = " + std::string(100000, 'q') + "\r\nTabSize = 7\r\n"), 0);
    EXPECT_EQ(std::string(options_.searchOptions.request), std::string(SearchOptions::kRequestSize - 1, 'q'));
    // Reading the 7 shows that the rest of the overlong line was passed over and the next line was
    // still recognised as a line of its own.
    EXPECT_EQ(options_.tabSize, 7);
}

}  // namespace
