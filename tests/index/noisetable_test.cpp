/*
 * Checks the noise table against a second statement of its matching rules, written as plain
 * recursion and loops over the entry list. Word lists are written to a scratch file or taken from
 * test data, loaded and prepared, and then isNoise() is compared with listMatches() or with
 * answers given by hand. A table is judged after prepare(), and a word added later needs another
 * prepare() before it is judged. The larger tests derive patterns from a stop list and run them
 * over a dictionary, or feed damaged copies of the list to load().
 */
#include "index/noisetable.h"

#include "io/iotestdir.h"
#include "objects/strings/casetable.h"
#include "objects/memory/safenew.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

const std::string kDataDir = TRV_TEST_DATA_DIR;

// A table over the given list, loaded from a file as an index folder does.
class ListedTable {
public:
    // ASSERT macros return from the function and cannot stand in a constructor, so a failed load
    // or prepare is recorded here and the test runs on with whatever the table holds.
    explicit ListedTable(const std::vector<std::string> &entries)
    {
        // The entries are joined as lines ended by CR LF, so the loader must drop both bytes; a CR
        // left on "ab" would make it a different word.
        std::string text;
        for (const std::string &entry : entries)
            text += entry + "\r\n";
        EXPECT_EQ(table.load(dir.write("INDEX_N.IX", text).c_str()), 0);
        EXPECT_EQ(table.prepare(), 0);
    }
    // Declared before the table, so it is destroyed after it and the list file's folder outlasts
    // the table.
    IoTestDir dir;
    NoiseTable table;
};

// ---- the rules, written apart from the trie --------------------------------

// Case is that of the engine's code page (Windows-1252).
char fold(char c)
{
    // Two characters count as equal when their capitals are, so both sides of a comparison must
    // pass through here.
    return static_cast<char>(CaseTable::upper(c));
}

// Case-insensitive '?' / '*' match of the whole text.
bool globNoCase(const char *p, const char *t)
{
    // A used-up pattern matches just a used-up text; this is what makes the match cover the whole
    // text and not a prefix of it.
    if (*p == '\0')
        return *t == '\0';
    // A star first stands for nothing, then swallows one character and is tried again. For "*cd"
    // against "xCD" the first try sets "cd" against "xCD" and fails; the star then takes the x,
    // and "cd" matches "CD" without regard to case.
    if (*p == '*')
        return globNoCase(p + 1, t) || (*t != '\0' && globNoCase(p, t + 1));
    // At the end of the text neither '?' nor a letter has anything to match, so "*?" fails on an
    // empty text. The test also keeps the next line from stepping past the terminator.
    if (*t == '\0')
        return false;
    return (*p == '?' || fold(*p) == fold(*t)) && globNoCase(p + 1, t + 1);
}

// One entry against one word: the first byte exact, literals case-
// sensitive, '?' one character, from a '*' on a case-insensitive pattern.
bool entryMatches(const std::string &entry, const std::string &fullWord)
{
    // Without a byte 4 find() gives npos, and substr() then takes the whole word.
    const std::string word = fullWord.substr(0, fullWord.find('\4'));
    // A word that starts with byte 4 is empty by now and matches nothing. As the first bytes are
    // compared before any wildcard is looked for, "*ab" can match a word "*ab" but not "xab".
    if (word.empty() || entry.empty() || entry[0] != word[0])
        return false;
    size_t i = 1;
    for (; i < entry.size(); ++i) {
        // The star is looked for before the word's length is tested: "ab*" against "ab" gets here
        // with i at 2, the word's terminator, and the star matches the empty rest. With the tests
        // the other way round that word would be refused.
        if (entry[i] == '*')
            return globNoCase(entry.c_str() + i, word.c_str() + i);
        if (i >= word.size() || (entry[i] != '?' && entry[i] != word[i]))
            return false;
    }
    // An entry without a star must be as long as the word: "ab" against "abc" leaves the loop with
    // i at 2 and fails.
    return i == word.size();
}

bool listMatches(const std::vector<std::string> &entries, const std::string &word)
{
    // One matching entry is enough, so neither the order of the list nor a repeated entry changes
    // the answer.
    for (const std::string &entry : entries)
        if (entryMatches(entry, word))
            return true;
    return false;
}

std::vector<std::string> readLines(const std::string &path)
{
    // A file that cannot be opened gives no lines and no error; the dictionary test relies on this
    // to skip itself.
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// ---- behaviour --------------------------------------------------------------

struct NoiseCase {
    std::vector<std::string> list;
    const char *word;
    bool noise;
};

TEST(NoiseTable, JudgesWordsByTheListsEntries)
{
    // A literal with a byte 4 is split after the escape, because an octal escape takes up to three
    // digits and would swallow the "12" behind it.
    const std::vector<NoiseCase> cases = {
        {{"ab", "abc", "abd"}, "ab", true},
        {{"ab", "abc", "abd"}, "abc", true},
        {{"ab", "abc", "abd"}, "abd", true},
        {{"ab", "abc", "abd"}, "a", false},
        {{"ab", "abc", "abd"}, "abe", false},
        {{"ab*"}, "ab", true},
        {{"ab*"}, "abx", true},
        {{"ab*"}, "abxyz", true},
        {{"ab*d"}, "abxd", true},
        {{"ab*d"}, "ab", false},
        {{"a?c"}, "abc", true},
        {{"a?c"}, "ac", false},
        {{"ab*cd"}, "abxCD", true},   // after '*' case is ignored
        {{"ab*cd"}, "ABxcd", false},  // before it, it is not
        {{"abc"}, "abC", false},
        {{"*ab"}, "*ab", true},       // a first '*' or '?' is a letter
        {{"*ab"}, "xab", false},
        {{"?ab"}, "?ab", true},
        {{"?ab"}, "xab", false},
        {{"ab"}, "ab\4" "12", true},  // a byte 4 ends the word
        {{"ab"}, "abc\4" "12", false},
        {{"ab**"}, "ab", true},
        {{"a*?"}, "a", false},
        {{"a*?"}, "ab", true},
        // An entry is found under a '?' as well as under a letter at one
        // depth, whichever came first.
        {{"a?c", "abd"}, "abd", true},
        {{"a?c", "abd"}, "abc", true},
        {{"a?c", "abd"}, "axd", false},  // neither entry names it
        {{"a?c", "abd"}, "axc", true},
        {{"a??", "ab*"}, "ab", true},    // "a??" does not hide "ab*"
        {{"a??", "ab*"}, "abcd", true},
        {{"a??", "ab*"}, "axcd", false},
        {{"abc", "abc"}, "abc", true},
        {{"a*x", "a*X"}, "aQx", true},
        // The rest after a '*' is any text: a '*' or a blank in it is a
        // character like any other.
        {{"?*?*?"}, "?a*", true},
        {{"a*?"}, "a ", true},
        {{"a*b"}, "a*", false},
    };
    for (const NoiseCase &c : cases) {
        // Each case gets a table of its own, so no entry of an earlier list can answer for this
        // one.
        ListedTable t(c.list);
        std::string list;
        for (const std::string &entry : c.list)
            list += entry + " ";
        EXPECT_EQ(t.table.isNoise(c.word), c.noise) << "list " << list << "word " << c.word;
        // The expected answer is also put to the plain rules. If this line fails as well, the case
        // or the rules are in doubt and not just the table.
        EXPECT_EQ(listMatches(c.list, c.word), c.noise) << "the rules themselves disagree";
    }
}

TEST(NoiseTable, TakesAThousandWordsFromTheFileAndMarkersUpToTheSlots)
{
    IoTestDir dir;
    std::string text;
    // Of 1200 lines the first thousand, w0 to w999, are to be kept. Each seventh, starting with
    // w0, ends in blanks and a tab that must not become part of the word.
    for (int i = 0; i < 1200; ++i)
        text += "w" + std::to_string(i) + (i % 7 == 0 ? "  \t" : "") + "\n";
    NoiseTable table;
    ASSERT_EQ(table.load(dir.write("INDEX_N.IX", text).c_str()), 0);
    EXPECT_EQ(table.count(), 1000);
    // The limit of a thousand holds for the file alone; add() still finds room for the markers
    // after it.
    for (const char *marker : {"XFIRSTWORD", "XLASTWORD", "XNAME", "XDATE"})
        EXPECT_TRUE(table.add(marker));
    EXPECT_EQ(table.count(), 1004);
    ASSERT_EQ(table.prepare(), 0);
    EXPECT_TRUE(table.isNoise("w0"));
    EXPECT_TRUE(table.isNoise("w999"));
    EXPECT_FALSE(table.isNoise("w1000"));
    EXPECT_TRUE(table.isNoise("XNAME"));
    EXPECT_FALSE(table.isNoise("xname"));

    std::vector<std::string> extra;
    for (int i = 0; i < 40; ++i)
        extra.push_back("x" + std::to_string(i));
    int taken = 0;
    for (const std::string &word : extra)
        taken += table.add(word.c_str()) ? 1 : 0;
    // With 1004 words held, 19 of the 40 extra words fit before the table is full at 1023; add()
    // returns false for the rest and leaves the count as it is.
    EXPECT_EQ(taken, 1023 - 1004);
    EXPECT_EQ(table.count(), 1023);
}

TEST(NoiseTable, EmptyOrMissingListsHoldNothingUntilMarkersAreAdded)
{
    IoTestDir dir;
    NoiseTable table;
    // A missing file is reported with -1, yet the table stays usable: it counts nothing and judges
    // nothing to be noise.
    EXPECT_EQ(table.load(dir.file("missing").c_str()), -1);
    EXPECT_EQ(table.count(), 0);
    EXPECT_FALSE(table.isNoise("anything"));
    EXPECT_EQ(table.load(dir.write("INDEX_N.IX", "").c_str()), 0);
    // Lines of nothing but blanks, tabs or line ends give no entry, and the load still succeeds.
    EXPECT_EQ(table.load(dir.write("INDEX_N.IX", "\r\n   \r\n\t\n").c_str()), 0);
    EXPECT_EQ(table.count(), 0);
    EXPECT_EQ(table.prepare(), 0);
    EXPECT_FALSE(table.isNoise("XNAME"));
    table.add("XNAME");
    // Prepared again, since the first prepare() ran on an empty list.
    table.prepare();
    EXPECT_TRUE(table.isNoise("XNAME"));
    EXPECT_FALSE(table.isNoise(""));
    EXPECT_FALSE(table.isNoise(nullptr));
    EXPECT_EQ(table.load(nullptr), -1);
    EXPECT_EQ(table.load(""), -1);
}

TEST(NoiseTable, LinesTooLongForAWordAreSkippedNotCut)
{
    IoTestDir dir;
    const std::string longWord(300, 'q');
    NoiseTable table;
    // "qqq...q" cut at any length would make a shorter run of q noise.
    ASSERT_EQ(table.load(dir.write("INDEX_N.IX", longWord + "\nok\n" + std::string(2000, 'z') +
                                                     "\nzz\n").c_str()),
              0);
    // Just "ok" and "zz" remain. Had the tail of a long line been taken for a line of its own, the
    // count would be higher.
    EXPECT_EQ(table.count(), 2);
    table.prepare();
    EXPECT_TRUE(table.isNoise("ok"));
    EXPECT_TRUE(table.isNoise("zz"));
    EXPECT_FALSE(table.isNoise(std::string(255, 'q').c_str()));
    EXPECT_FALSE(table.isNoise(longWord.c_str()));
    EXPECT_FALSE(table.isNoise(std::string(1023, 'z').c_str()));
}

TEST(NoiseTable, ReleaseFreesEveryBlock)
{
    // The count is taken before the table exists and compared after the inner block has ended, so
    // blocks owned by the table or its helper must be gone by then.
    const SafeNew::Counts before = SafeNew::counts();
    {
        ListedTable t({"alpha", "beta*", "g?mma"});
        EXPECT_TRUE(t.table.isNoise("betamax"));
        t.table.release();
        EXPECT_EQ(t.table.count(), 0);
        // A released table can still be asked; it answers as an empty one does.
        EXPECT_FALSE(t.table.isNoise("alpha"));
    }
    EXPECT_EQ(SafeNew::counts().liveBlocks, before.liveBlocks);
}

// ---- real lists -------------------------------------------------------------

TEST(NoiseTable, LoadsDebiansEnglishStopList)
{
    const std::string path = kDataDir + "/index/english.stop";
    const std::vector<std::string> words = readLines(path);
    // The data file is checked first, so that a changed list is not mistaken for a fault of the
    // loader.
    ASSERT_EQ(words.size(), 127u);
    NoiseTable table;
    ASSERT_EQ(table.load(path.c_str()), 0);
    EXPECT_EQ(table.count(), 127);
    ASSERT_EQ(table.prepare(), 0);
    for (const std::string &word : words) {
        EXPECT_TRUE(table.isNoise(word.c_str())) << word;
        // The list has no wildcards, so a listed word with two more letters must not pass as
        // noise.
        EXPECT_FALSE(table.isNoise((word + "qx").c_str())) << word;
    }
}

// Patterns from the stop list: prefixes ended by '*', letters replaced by
// '?', an infix '*', upper-case literals, and the words themselves.
std::vector<std::string> patternsFrom(const std::vector<std::string> &words)
{
    std::vector<std::string> patterns;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string &w = words[i];
        // Each word gives exactly one pattern, its form chosen by its place in the list, so the
        // patterns are as many as the words. The words must not be empty, as case 4 takes one from
        // their length.
        switch (i % 6) {
        case 0:
            // The half is rounded up, so a one-letter word keeps its letter: "a" gives "a*" and
            // "the" gives "th*".
            patterns.push_back(w.substr(0, (w.size() + 1) / 2) + "*");
            break;
        case 1: {
            std::string p = w;
            // Starts at 1 because a '?' in first place would be a plain letter: "ourselves"
            // becomes "o?r?e?v?s".
            for (size_t j = 1; j < p.size(); j += 2)
                p[j] = '?';
            patterns.push_back(p);
            break;
        }
        case 2:
            // "ourselves" gives "ou*s?", which asks for an s just before the last character; it
            // matches "oust" but not the word it came from. A word of one or two letters just gets
            // a '?' behind it.
            if (w.size() > 2)
                patterns.push_back(w.substr(0, 2) + "*" + w.substr(w.size() - 1) + "?");
            else
                patterns.push_back(w + "?");
            break;
        case 3: {
            std::string p = w;
            // "the" becomes "tHE*". Letters before the star keep their case, so this pattern does
            // not match "the" itself.
            for (size_t j = 1; j < p.size(); ++j)
                p[j] = static_cast<char>(std::toupper(static_cast<unsigned char>(p[j])));
            patterns.push_back(p + "*");
            break;
        }
        case 4:
            patterns.push_back(w.substr(0, 1) + std::string(w.size() - 1, '?'));
            break;
        default:
            patterns.push_back(w);
            break;
        }
    }
    return patterns;
}

TEST(NoiseTable, PatternsJudgeEveryWordOfADictionaryAsTheRulesDo)
{
    const std::vector<std::string> dictionary = readLines("/usr/share/dict/american-english");
    if (dictionary.empty())
        GTEST_SKIP() << "wamerican is not installed";
    const std::vector<std::string> patterns =
        patternsFrom(readLines(kDataDir + "/index/english.stop"));
    ListedTable t(patterns);
    // No pattern may be dropped on loading, or the table would be judged against rules it does not
    // hold.
    EXPECT_EQ(t.table.count(), static_cast<int32_t>(patterns.size()));
    // Counts the answers of the rules, not of the table, to show below that the patterns really
    // divide the dictionary.
    int32_t noise = 0;
    int32_t disagreements = 0;
    for (const std::string &word : dictionary) {
        const bool expected = listMatches(patterns, word);
        noise += expected ? 1 : 0;
        // The counter goes up just on a mismatch and goes on past ten, so the output stays short
        // while the total is still right.
        if (t.table.isNoise(word.c_str()) != expected && ++disagreements <= 10)
            ADD_FAILURE() << word << " should " << (expected ? "" : "not ") << "be noise";
    }
    EXPECT_EQ(disagreements, 0);
    // Both kinds of answer occur in plenty.
    EXPECT_GT(noise, 1000);
    EXPECT_LT(noise, static_cast<int32_t>(dictionary.size()) / 2);
}

// ---- damaged lists ----------------------------------------------------------

TEST(NoiseTable, DamagedListsGiveWhatTheirSoundLinesHold)
{
    IoTestDir dir;
    std::ifstream in(kDataDir + "/index/english.stop", std::ios::binary);
    const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A fixed seed makes the same damaged lists on each run, so a failure can be repeated.
    std::mt19937 random(4126);
    std::vector<std::string> copies;
    // Cuts the list at every 37th byte, from the empty file on, so that many copies end within a
    // line.
    for (size_t cut = 0; cut < good.size(); cut += 37)
        copies.push_back(good.substr(0, cut));
    for (int i = 0; i < 200; ++i) {
        std::string flipped = good;
        // Flips one to five bits, which can turn a letter into a wildcard or join and split lines.
        for (int k = 0; k < 1 + i % 5; ++k)
            flipped[random() % flipped.size()] ^= static_cast<char>(1u << (random() % 8));
        copies.push_back(flipped);
    }
    for (int i = 0; i < 100; ++i) {
        std::string noise(random() % 3000, '\0');
        // Odd rounds take any byte. Even rounds draw from nine characters rich in wildcards, line
        // ends and byte 4; the ninth is the literal's own terminating zero.
        for (char &c : noise)
            c = static_cast<char>(i % 2 ? random() % 256 : "ab?*\n\r\4 "[random() % 9]);
        copies.push_back(noise);
    }
    for (const std::string &copy : copies) {
        NoiseTable table;
        ASSERT_EQ(table.load(dir.write("INDEX_N.IX", copy).c_str()), 0);
        ASSERT_LE(table.count(), NoiseTable::kMaxFileWords);
        table.prepare();
        // The expected answers come from the words the table says it holds, so the test need not
        // know how a damaged line is trimmed or dropped.
        std::vector<std::string> held;
        for (int32_t i = 0; i < table.count(); ++i)
            held.push_back(table.word(i));
        // A held word with a byte 4 in it is judged by the part before that byte: "ab\4c" is noise
        // just when some entry matches "ab". One that starts with byte 4 is judged as empty and is
        // not noise.
        for (const std::string &word : held)
            EXPECT_EQ(table.isNoise(word.c_str()), !word.empty() && word[0] != '\4' &&
                                                      listMatches(held, word))
                << testing::PrintToString(word);
        for (const char *word : {"me", "the", "a", "zzzz", "ourselves"})
            EXPECT_EQ(table.isNoise(word), listMatches(held, word)) << word;
    }
}

}  // namespace
