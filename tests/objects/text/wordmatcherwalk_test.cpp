// The prepared comparisons of the word matcher (WildcardPattern, EditRows)
// against the plain definitions, and the matcher's answers over a real word
// list against the plain key test.
#include "objects/text/wordmatcher.h"

#include "objects/text/editrows.h"
#include "objects/text/stemruletable.h"
#include "objects/text/wildcardpattern.h"
#include "wordmatcherreference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

std::string randomText(std::mt19937 &random, const char *alphabet, int most)
{
    std::string s(random() % (most + 1), ' ');
    for (char &c : s)
        c = alphabet[random() % std::strlen(alphabet)];
    return s;
}

TEST(WildcardPattern, AgreesWithTheWildcardComparison)
{
    // Case, blanks, '?' and '*' on both sides: the corners of the general
    // matcher (a key's '*' taken for the pattern's, blank rests, a final
    // run of stars) all come up.
    std::mt19937 random(11);
    WildcardPattern compiled;
    for (int round = 0; round < 300000; ++round) {
        const std::string pattern = randomText(random, round % 3 ? "aAb?*" : "ab *?", 7);
        const std::string key = randomText(random, round % 5 ? "aAbB" : "ab *?", 8);
        compiled.prepare(pattern.c_str());
        ASSERT_EQ(compiled.matches(key.c_str(), static_cast<int32_t>(key.size())),
                  WordMatcher::wildcardMatches(key.c_str(), pattern.c_str()))
            << "'" << key << "' / '" << pattern << "'";
    }
    compiled.prepare(nullptr);
    EXPECT_TRUE(compiled.matches("", 0));
    EXPECT_FALSE(compiled.matches("a", 1));
    // A counted key: what follows its length is not looked at.
    compiled.prepare("ab*");
    EXPECT_TRUE(compiled.matches("abc\x04" "1f", 3));
    EXPECT_FALSE(compiled.matches("aXb\x04" "1f", 3));
}

TEST(EditRows, AgreesWithTheEditComparisonInAnyOrder)
{
    std::mt19937 random(5);
    EditRows rows;
    for (int round = 0; round < 400; ++round) {
        const std::string pattern = randomText(random, round % 2 ? "abc" : "abc?", 6);
        const int32_t limit = static_cast<int32_t>(random() % 4);
        ASSERT_TRUE(rows.prepare(pattern.c_str(), limit));
        std::vector<std::string> words;
        for (int i = 0; i < 200; ++i)
            words.push_back(randomText(random, "abcd", 9));
        if (round % 2 == 0)
            std::sort(words.begin(), words.end());
        std::string dead;        // the last hopeless prefix reported
        std::string deadWord;    // the word that reported it
        std::string candidate;   // and the first text that might match after it
        for (const std::string &w : words) {
            const bool expected = WordMatcher::withinEdits(w.c_str(), pattern.c_str(), limit);
            ASSERT_EQ(rows.within(w.c_str(), static_cast<int32_t>(w.size())), expected)
                << w << " / " << pattern << " / " << limit;
            if (!dead.empty() && w.compare(0, dead.size(), dead) == 0) {
                ASSERT_FALSE(expected) << w << " begins with hopeless " << dead;
            }
            const int32_t n = rows.deadLength();
            ASSERT_LE(n, static_cast<int32_t>(w.size()));
            if (!candidate.empty() && w > deadWord && w < candidate) {
                ASSERT_FALSE(expected) << w << " lies before the candidate " << candidate;
            }
            if (n > 0) {
                char next[64];
                const int32_t c = rows.nextCandidate(next);
                ASSERT_LE(c, n);
                candidate = c > 0 ? std::string(next, static_cast<size_t>(c)) : std::string(1, '\xFF');
                ASSERT_GT(candidate, w);
                dead = w.substr(0, static_cast<size_t>(n));
                deadWord = w;
                // However it goes on, the prefix stays out of reach.
                for (const char *tail : {"", "a", "abc", "cba", "dddd"})
                    ASSERT_FALSE(WordMatcher::withinEdits((dead + tail).c_str(), pattern.c_str(), limit));
            }
        }
    }
    EXPECT_FALSE(rows.prepare("a*b", 1));
    EXPECT_FALSE(rows.isReady());
    EXPECT_FALSE(rows.prepare("ab", -1));
    EXPECT_FALSE(rows.prepare(nullptr, 1));
    ASSERT_TRUE(rows.prepare("", 2));
    EXPECT_TRUE(rows.within("ab", 2));
    EXPECT_FALSE(rows.within("abc", 3));
    EXPECT_EQ(rows.deadLength(), 3);
}

// 100,000 words of a real list with a few field keys, the words in upper
// case, keys holding '*', blanks and an overlong key.
class WordMatcherWalkTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::ifstream in("/usr/share/dict/american-english");
        std::vector<std::string> words;
        for (std::string w; std::getline(in, w) && words.size() < 100000;)
            if (!w.empty())
                words.push_back(w);
        if (words.size() < 100000)
            return;
        StemRuleTable::instance().load(TRV_SOURCE_DIR "/data/STEMMING.DAT");
        for (size_t i = 0; i < words.size(); ++i) {
            keys_.push_back(words[i]);
            if (i % 97 == 0)
                keys_.push_back(words[i] + "\x04" + "abcd"[i % 4]);
            if (i % 101 == 0) {
                std::string upper = words[i];
                for (char &c : upper)
                    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                keys_.push_back(upper);
            }
        }
        for (const char *k : {"a*b", "*ation", "inter*", "house*", "hou*se", " ", "a ", "x*z*",
                              "\xE9t\xE9", "house\x04" "b", "houses\x04" "zz", "able\x04" "c",
                              "inter*x", "inter**", "inter*", "abl*y"})
            keys_.push_back(k);
        keys_.push_back(std::string(600, 'a'));
        keys_.push_back("inter" + std::string(600, 'b'));
        std::sort(keys_.begin(), keys_.end());
    }
    static void TearDownTestSuite() { StemRuleTable::instance().load(nullptr); }
    void SetUp() override
    {
        if (keys_.empty())
            GTEST_SKIP() << "needs /usr/share/dict/american-english (Debian: wamerican)";
    }

    static std::vector<std::string> keys_;
};

std::vector<std::string> WordMatcherWalkTest::keys_;

TEST_F(WordMatcherWalkTest, EveryKeyAnswersAsThePlainTest)
{
    std::vector<std::string> shuffled = keys_;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    for (const char *term : kReferenceTerms) {
        WordMatcher m;
        m.setPattern(term);
        // Sorted, as a key search has them, and in no order, as the file
        // scanner has them: the rows kept from the last key must not matter.
        for (const std::vector<std::string> *list : {&keys_, &shuffled}) {
            size_t found = 0;
            for (const std::string &k : *list) {
                const int expected = referenceMatches(m, k.c_str());
                ASSERT_EQ(m.matches(k.c_str()), expected) << term << " / " << k;
                found += static_cast<size_t>(expected);
            }
            EXPECT_GT(found, 0u) << term;
        }
    }
}

TEST_F(WordMatcherWalkTest, AHopelessPrefixHoldsForEveryKeyBeginningWithIt)
{
    for (const char *term : {"%%house", "hou%%se", "in%%%formation", "%tion", "h?u%%se", "Rob%ert"}) {
        WordMatcher m;
        m.setPattern(term);
        std::string dead;
        size_t skipped = 0;
        for (const std::string &k : keys_) {
            const int matched = m.matches(k.c_str());
            if (!dead.empty() && k.compare(0, dead.size(), dead) == 0) {
                ASSERT_EQ(matched, 0) << term << " / " << k << " begins with " << dead;
                ++skipped;
                continue;
            }
            const int32_t n = m.deadPrefixLength();
            if (matched == 1) {
                EXPECT_EQ(n, 0);
            }
            if (n > 0) {
                dead = k.substr(0, static_cast<size_t>(n));
                // No key from this one to the candidate can match.
                XString next;
                const bool more = m.nextCandidate(next);
                const std::string candidate = more ? next.c_str() : std::string(1, '\xFF');
                ASSERT_GT(candidate, k);
                for (auto it = std::upper_bound(keys_.begin(), keys_.end(), k);
                     it != keys_.end() && (*it < candidate || !more); ++it)
                    ASSERT_EQ(referenceMatches(m, it->c_str()), 0) << term << " / " << *it << " before " << candidate;
            }
        }
        EXPECT_GT(skipped, 0u) << term;
    }
    // Stemming, phonic marks, wildcards and a '*' in a fuzzy term tell none.
    for (const char *term : {"hous%e~", "#%%house", "ho%%u*e", "*ation*", "inter*"}) {
        WordMatcher m;
        m.setPattern(term);
        for (const std::string &k : keys_) {
            m.matches(k.c_str());
            ASSERT_EQ(m.deadPrefixLength(), 0) << term << " / " << k;
        }
    }
}

}  // namespace
