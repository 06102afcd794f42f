/*
 * Checks what WordMatcher makes of a search term and which keys it then accepts. setPattern splits
 * a term into its pattern, scan range, fuzzy count, phonic key and field, and the later calls
 * answer from that state, so each test sets a term before asking anything. Table tests hold the
 * range and the match result to fixed answers, including stemmed terms and a matcher used again
 * for another term. The static helpers phonicCode and withinEdits are tested directly. The edit
 * comparison is also held against a recursive definition here and against an outside tool over a
 * word list.
 */
#include "objects/text/wordmatcher.h"

#include "objects/text/stemruletable.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

const std::string kTop(WordMatcher::kWholeRangeLength, '\xFF');

TEST(WordMatcher, ScanRangesOfTerms)
{
    // The low bound is the exact text before the first mark, and the high bound is that text with
    // its last byte raised by one: "ap%%ple" scans from "ap" up to, but not including, "aq". A
    // phonic term fixes only its first letter, so "#robert" scans "r" to "s". Where no exact text
    // leads the term, the scan covers all keys.
    struct Case { const char *term; const char *pattern; std::string low, high; } cases[] = {
        {"apple", "apple", "apple", "applf"},
        {"ap%%ple", "apple", "ap", "aq"},
        {"app*", "app*", "app", "apq"},
        {"a?ple", "a?ple", "a", "b"},
        {"ap*p%le", "ap*ple", "ap", "aq"},         // the earlier of wildcard and fuzzy start
        {"apple~~banana", "*", "apple", "bananb"},
        {"apple~~banana:3", "*", "apple", "bananb"},
        {"apple~~", "*", "apple", kTop},           // open range: to the end of the keys
        {"~~banana", "*", "", "bananb"},
        {"~~", "*", "", kTop},
        {"*ing", "*ing", "", kTop},
        {"%%%house", "house", "", kTop},
        {"#robert", "robert", "r", "s"},
        {"#", "", "", kTop},                       // phonic mark with no word
        {"~", "", "", kTop},
        {"%", "", "", kTop},
        {"", "", "", kTop},
        {"*", "*", "", kTop},
        {"?", "?", "", kTop},
        {":-3", "", "", kTop},
    };
    // One matcher serves all the cases, so anything left over from the previous term would show up
    // as a wrong bound.
    WordMatcher m;
    for (const Case &c : cases) {
        m.setPattern(c.term);
        EXPECT_STREQ(m.pattern().c_str(), c.pattern) << c.term;
        EXPECT_EQ(std::string(m.lowBound().c_str()), c.low) << c.term;
        EXPECT_EQ(std::string(m.highBound().c_str()), c.high) << c.term;
        XString start;
        m.getStartKey(start);
        EXPECT_EQ(std::string(start.c_str()), c.low) << c.term;
    }
    // A bound ending in 0xFF fills up to the string's capacity.
    m.setPattern("az\xFF");
    // 0xFF cannot be raised by one, so the bound is padded instead; the one place short of the
    // capacity is the terminating null.
    EXPECT_EQ(m.highBound().length(), m.highBound().capacity() - 1);
    EXPECT_EQ(std::string(m.highBound().c_str(), 3), "az\xFF");
}

TEST(WordMatcher, PastRange)
{
    WordMatcher m;
    m.setPattern("apple");
    EXPECT_FALSE(m.isPastRange("apple"));
    // Being past the range is not the same as failing to match: "applesauce" is no match for
    // "apple" but still sorts before the high bound "applf", so a scan has to go on.
    EXPECT_FALSE(m.isPastRange("applesauce"));
    EXPECT_TRUE(m.isPastRange("applf"));
    EXPECT_TRUE(m.isPastRange("b"));
    m.setPattern("*");
    EXPECT_FALSE(m.isPastRange("\xFF\xFF\xFF"));
}

TEST(WordMatcher, MatchesKeys)
{
    // Each '%' allows one edit: "appel" is two replacements away from "apple", so it passes with
    // "ap%%ple" and fails with "ap%ple". "maple" fails because the text before the marks must be
    // exact. A term without a field accepts a key with any field, while a term with one needs the
    // same field. Literals are split after \x04 because the hex escape would otherwise swallow the
    // digits that follow.
    struct Case { const char *term; const char *key; int expected; } cases[] = {
        {"apple", "apple", 1}, {"apple", "apples", 0}, {"apple", "appl", 0},
        {"AB*", "AB", 1}, {"AB*", "ABC", 1}, {"AB**", "ABC", 1}, {"AB**", "AB", 0},
        {"A?C", "ABC", 1}, {"A?C", "AC", 0}, {"A*C", "AC", 1}, {"A*C", "ABBC", 1},
        {"WAL*", "wal", 0},                         // the part before '*' is exact
        {"*ING", "walking", 1},                     // the rest ignores case
        {"*ing", "WALKING", 1}, {"*ing", "ing", 1}, {"wa*k*g", "walking", 1},
        {"ap%%ple", "apple", 1}, {"ap%%ple", "appel", 1}, {"ap%%ple", "aple", 1},
        {"ap%%ple", "apply", 1}, {"ap%%ple", "maple", 0}, {"ap%%ple", "applesauce", 0},
        {"ap%ple", "appel", 0}, {"ap%pl*", "apxplosive", 1},
        {"apple~~banana", "apple", 1}, {"apple~~banana", "apricot", 1},
        {"apple~~banana", "banana", 1}, {"apple~~banana", "bananas", 1},
        {"apple~~banana", "bananb", 0}, {"apple~~banana", "appl", 0},
        {"apple~~", "zzz", 1}, {"apple~~", "aardvark", 0}, {"~~b", "a", 1},
        {"title\x04" "1f", "title\x04" "1f", 1}, {"title\x04" "1f", "title", 0},
        {"title\x04" "1f", "title\x04" "2", 0}, {"title", "title\x04" "1f", 1},
        {"title", "title", 1}, {"title*", "titles\x04" "3", 1},
        {"#ROBERT", "RUPERT", 1}, {"#ROBERT", "ROBERT", 1}, {"#ROBERT", "RUBIN", 0},
        {"#ROBERT", "SOBERT", 0}, {"#", "", 1}, {"#", "A", 0},
        {"~", "word", 0}, {"*", "anything", 1}, {"%%", "ab", 1}, {"%%", "abc", 0},
    };
    WordMatcher m;
    for (const Case &c : cases) {
        m.setPattern(c.term);
        EXPECT_EQ(m.matches(c.key), c.expected) << c.term << " / " << c.key;
    }
}

TEST(WordMatcher, StemmedTerms)
{
    // Declared before the matcher, so the table outlives the pointer handed to setRules.
    StemRuleTable rules;
    rules.addRuleText("3+ing -> ");
    rules.addRuleText("3+ed -> ");
    rules.addRuleText("3+ies -> y");
    rules.addRuleText("3+s -> ");
    WordMatcher m;
    m.setRules(&rules);
    // The rules are set first because the term is already reduced when setPattern returns, as the
    // next checks read it.
    m.setPattern("walking~");
    EXPECT_STREQ(m.pattern().c_str(), "walk");
    EXPECT_STREQ(m.unstemmedPattern().c_str(), "walking");
    EXPECT_STREQ(m.lowBound().c_str(), "walk");
    EXPECT_STREQ(m.highBound().c_str(), "wall");
    // "walkings" equals neither form of the term, so it matches only if both "s" and "ing" come
    // off.
    for (const char *key : {"walk", "walks", "walked", "walking", "walkings"})
        EXPECT_EQ(m.matches(key), 1) << key;
    // "wall" is the high bound itself, which is excluded. "walker" lies inside the range, but no
    // rule here removes "er".
    for (const char *key : {"wal", "walker", "wall", "talk"})
        EXPECT_EQ(m.matches(key), 0) << key;

    m.setPattern("pony~");
    EXPECT_STREQ(m.lowBound().c_str(), "pon");  // "ponies" runs backwards to "pon"
    EXPECT_EQ(m.matches("ponies"), 1);
    EXPECT_EQ(m.matches("pony"), 1);
    EXPECT_EQ(m.matches("ponys"), 1);
    // "pond" sorts between the low bound "pon" and the matching key "pony", so the comparison has
    // to reject it, not the range.
    EXPECT_EQ(m.matches("pond"), 0);

    m.setPattern("wal%king~");  // fuzzy under stemming
    // Edits are counted against both forms of the term: "walkinx" is one replacement from
    // "walking", and "walkx" has one letter more than the stemmed "walk".
    EXPECT_EQ(m.matches("walkinx"), 1);
    EXPECT_EQ(m.matches("walkx"), 1);
}

TEST(WordMatcher, PatternResetsEverything)
{
    WordMatcher m;
    // Sets the phonic mark, a fuzzy mark and a field at once, so that the plain term after it has
    // something of each to clear.
    m.setPattern("#ap%ple\x04" "3");
    m.setPattern("pear");
    EXPECT_EQ(m.phonetic(), 0);
    EXPECT_EQ(m.fuzzyCount(), 0);
    EXPECT_EQ(m.fieldId(), -1);
    EXPECT_TRUE(m.phoneticKey().isEmpty());
    EXPECT_EQ(m.matches("pear\x04" "7"), 1);
    EXPECT_STREQ(m.text().c_str(), "pear");
}

TEST(WordMatcher, PhonicCodes)
{
    // The first letter keeps its case and short codes are not padded with zeros. Neighbours of
    // equal code count once, as C and Z in TYMCZAK, but an H between them separates them: S and C
    // in ASHCRAFT give 2 twice, hence A226.
    struct Case { const char *word, *code; } cases[] = {
        {"ROBERT", "R163"}, {"RUPERT", "R163"}, {"TYMCZAK", "T522"}, {"", ""},
        {"A", "A"}, {"ASHCRAFT", "A226"}, {"robert", "r163"}, {"B-B", "B1"},
        {"PFISTER", "P236"}, {"A1B", "A1"}, {"\xC9MILE", "\xC9" "54"},
    };
    for (const Case &c : cases) {
        XString code;
        WordMatcher::phonicCode(code, c.word);
        EXPECT_STREQ(code.c_str(), c.code) << c.word;
    }
}

// The edit comparison as the matcher defines it, tried recursively: a
// reference for the table-driven one.
bool editReference(const char *k, const char *p, int e, int m)
{
    // Equal characters are paired without trying an edit, since pairing costs nothing.
    while (*k != '\0' && *p != '\0' && (*k == *p || *p == '?')) {
        ++k;
        ++p;
    }
    if (*k == '\0' && *p == '\0')
        return true;
    if (*p == '*') {
        if (p[1] == '\0')
            return true;
        // The loop ends before the key's terminator, so a '*' with more pattern behind it needs at
        // least one key character left, even if the remaining edits could remove that pattern
        // text.
        for (; *k != '\0'; ++k)
            if (editReference(k, p + 1, e, m))
                return true;
        return false;
    }
    if (e >= m)
        return false;
    // The three branches drop a key character, drop a pattern character, or replace one by the
    // other. Each uses up one edit, which bounds the recursion.
    return (*k != '\0' && editReference(k + 1, p, e + 1, m)) ||
           (*p != '\0' && editReference(k, p + 1, e + 1, m)) ||
           (*k != '\0' && *p != '\0' && editReference(k + 1, p + 1, e + 1, m));
}

TEST(WordMatcher, EditComparisonAgreesWithTheRecursiveDefinition)
{
    // A fixed seed repeats the same cases on every run, so a failure can be reproduced.
    std::mt19937 random(3);
    auto text = [&](const char *alphabet, int n) {
        std::string s(random() % (n + 1), ' ');
        for (char &c : s)
            c = alphabet[random() % std::strlen(alphabet)];
        return s;
    };
    for (int round = 0; round < 20000; ++round) {
        const std::string key = text("abc", 7);
        // Odd rounds use letters only, even ones mix in wildcards. The short texts and the limit
        // of at most 3 keep the recursive reference affordable.
        const std::string pattern = text(round % 2 ? "abc" : "abc?*", 6);
        const int limit = static_cast<int>(random() % 4);
        ASSERT_EQ(WordMatcher::withinEdits(key.c_str(), pattern.c_str(), limit),
                  editReference(key.c_str(), pattern.c_str(), 0, limit))
            << key << " / " << pattern << " / " << limit;
    }
    // Many fuzzy marks cost no more than a few.
    const std::string longKey(400, 'a');
    // One 'a' is replaced by 'b' and the other 399 are removed, which makes exactly 400 edits.
    EXPECT_TRUE(WordMatcher::withinEdits(longKey.c_str(), "b", 400));
    EXPECT_FALSE(WordMatcher::withinEdits(longKey.c_str(), "b", 399));
    const std::string veryLong(2000, 'x');
    EXPECT_TRUE(WordMatcher::withinEdits(veryLong.c_str(), veryLong.c_str(), 0));
}

// tre-agrep is an approximate matcher of its own; with -k errors and the
// term anchored at both ends it selects the words within k edits. A '#'
// behind every word and the pattern keeps edits away from the end anchor,
// where tre-agrep misses extra characters.
std::set<std::string> agrepWords(const std::string &wordFile, const std::string &word, int errors)
{
    std::set<std::string> found;
    // The C locale makes the tool count edits in bytes, as the matcher does.
    const std::string command = "sed 's/$/#/' " + wordFile + " | LC_ALL=C tre-agrep -" +
                                std::to_string(errors) + " -e '^" + word + "#$'";
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return found;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::string s(line);
        while (!s.empty() && (s.back() == '\n' || s.back() == '#'))
            s.pop_back();
        found.insert(s);
    }
    pclose(pipe);
    return found;
}

TEST(WordMatcher, FuzzyMatchingAgreesWithTreAgrepOverARealWordList)
{
    const char *wordFile = "/usr/share/dict/words";
    if (std::system("command -v tre-agrep >/dev/null 2>&1") != 0 || !std::ifstream(wordFile))
        GTEST_SKIP() << "tre-agrep or " << wordFile << " missing (Debian: tre-agrep, wamerican)";
    std::vector<std::string> words;
    std::ifstream in(wordFile);
    for (std::string w; std::getline(in, w);)
        words.push_back(w);
    ASSERT_GT(words.size(), 50000u);

    struct Case { const char *prefix, *rest; int errors; } cases[] = {
        {"ap", "ple", 2}, {"comp", "uter", 1}, {"", "house", 2}, {"str", "ength", 2},
        {"in", "formation", 3}, {"q", "ueen", 1}, {"", "cat", 1}, {"th", "rough", 2},
    };
    WordMatcher m;
    for (const Case &c : cases) {
        const std::string word = std::string(c.prefix) + c.rest;
        m.setPattern((c.prefix + std::string(c.errors, '%') + c.rest).c_str());
        std::set<std::string> expected;
        // The tool allows edits anywhere in the word, so for "apple" with two errors it also
        // reports "maple", which the matcher's exact "ap" rules out.
        for (const std::string &w : agrepWords(wordFile, word, c.errors))
            if (w.compare(0, std::strlen(c.prefix), c.prefix) == 0)  // the exact leading part
                expected.insert(w);
        std::set<std::string> got;
        for (const std::string &w : words)
            if (m.matches(w.c_str()) == 1)
                got.insert(w);
        // If the tool failed to run, the expected set would be empty; this check keeps two empty
        // sets from passing as agreement.
        EXPECT_FALSE(expected.empty()) << word;
        EXPECT_EQ(got, expected) << word << " within " << c.errors;
    }
}

}  // namespace
