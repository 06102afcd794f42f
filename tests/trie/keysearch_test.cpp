/*
 * Runs KeySearch over a large key file and compares what it finds with testing every key one by
 * one. The suite builds the file once and all tests share it, along with a plain list of its type
 * 0 keys from which the expected results are computed. Other tests check that a walk stays inside
 * its key type, and count calls of the abort check to measure how many keys a search really
 * visits. Without a long enough system word list, every test is skipped.
 */
#include "trie/keysearch.h"

#include "io/iotestdir.h"
#include "objects/status/abortcheck.h"
#include "objects/text/stemruletable.h"
#include "objects/text/wordmatcher.h"
#include "trie/keyfile.h"
#include "../objects/text/wordmatcherreference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// A key file of 100,000 words of a real word list (type 0), a few of them
// also inside fields, and small runs of types 1 and 2 around them.
class KeySearchTest : public ::testing::Test {
protected:
    // Each word is stored with its index plus 1, so a value v found later leads back to words_[v -
    // 1]. With too few words this returns before file_ is set, and SetUp takes the null pointer as
    // the sign to skip.
    static void SetUpTestSuite()
    {
        dir_ = new IoTestDir;
        std::ifstream in("/usr/share/dict/words");
        for (std::string w; std::getline(in, w) && words_.size() < 100000;)
            if (!w.empty())
                words_.push_back(w);
        if (words_.size() < 100000)
            return;
        StemRuleTable::instance().load(TRV_SOURCE_DIR "/data/STEMMING.DAT");
        file_ = new KeyFile;
        ASSERT_EQ(file_->create(dir_->file("WORDS.IX").c_str(), 512), 0);
        for (size_t i = 0; i < words_.size(); ++i) {
            keys_.push_back(words_[i]);
            ASSERT_EQ(file_->insert(0, words_[i].c_str(), static_cast<int32_t>(i + 1)), 0);
            // Every 97th word is stored a second time with \x04 and a hex digit from a to e behind
            // it. For i = 97 the digit comes from 97 % 5 + 10 = 12, which is c. With 100,000 words
            // this adds 1,031 keys, so keys_ holds 101,031.
            if (i % 97 == 0) {
                XString field;
                field << words_[i].c_str() << '\x04';
                field.setHex();
                field << static_cast<int32_t>(i % 5 + 10);
                keys_.push_back(field.c_str());
                ASSERT_EQ(file_->insert(0, field.c_str(), static_cast<int32_t>(i + 1)), 0);
            }
        }
        for (const char *k : {"aaa", "zzz1", "zzz2"})
            file_->insert(1, k, 5);
        file_->insert(2, "mmm", 6);
        ASSERT_EQ(file_->close(), 0);
        ASSERT_EQ(file_->open(dir_->file("WORDS.IX").c_str(), 1), 0);
    }
    // Also runs when the suite was skipped; file_ is then null and deleting it does nothing. The
    // file goes before the directory that holds it.
    static void TearDownTestSuite()
    {
        delete file_;
        delete dir_;
        StemRuleTable::instance().load(nullptr);
    }
    void SetUp() override
    {
        if (file_ == nullptr)
            GTEST_SKIP() << "needs /usr/share/dict/words (Debian: wamerican)";
    }

    // Collects the keys in the order the walk gives them, so callers can check order and
    // duplicates as well as content. A value of -1 ends the walk, whether it ran out of keys or
    // was cancelled.
    static std::vector<std::string> search(const char *term, int32_t type, AbortCheck *check = nullptr)
    {
        KeySearch s(file_, check, type);
        std::vector<std::string> found;
        for (int32_t v = s.first(term); v != -1; v = s.next())
            found.push_back(s.getKey().c_str());
        return found;
    }

    // Shared by all tests of the suite, so a test must not change them. keys_ is in insertion
    // order, not in the file's sorted order, and leaves out the keys of types 1 and 2.
    static IoTestDir *dir_;
    static KeyFile *file_;
    static std::vector<std::string> words_;
    static std::vector<std::string> keys_;
};

IoTestDir *KeySearchTest::dir_ = nullptr;
KeyFile *KeySearchTest::file_ = nullptr;
std::vector<std::string> KeySearchTest::words_;
std::vector<std::string> KeySearchTest::keys_;

TEST_F(KeySearchTest, FindsExactlyTheKeysTheMatcherAccepts)
{
    // Literals such as "house\x04" "b" are split because a hex escape takes every hex digit after
    // it; unsplit, the b would become part of the escape.
    const char *terms[] = {
        "apple", "app*", "*tion", "*ing", "a*b*c", "q?een", "?at", "ap%%ple", "%%house",
        "comp%uter", "walking~", "nations~", "Rob%ert~", "#Robert", "#robert", "#A",
        "apple~~banana", "zebra~~", "~~Abe", "~~", "*", "house\x04" "b", "*\x04" "c",
        "%", "~", "#", "zzzzzz", "\xC3*", "*'s", "Z*",
    };
    for (const char *term : terms) {
        WordMatcher m;
        m.setPattern(term);
        std::multiset<std::string> expected;
        for (const std::string &k : keys_)
            if (m.matches(k.c_str()) == 1)
                expected.insert(k);
        // keys_ is unsorted, so the content is compared as multisets; the strict ascending check
        // below then covers order and repeats.
        const std::vector<std::string> found = search(term, 0);
        EXPECT_EQ(std::multiset<std::string>(found.begin(), found.end()), expected) << term;
        for (size_t i = 1; i < found.size(); ++i)
            ASSERT_LT(found[i - 1], found[i]) << term;  // ascending, each key once
    }
    EXPECT_EQ(search("*", 0).size(), keys_.size());
}

// Every term against the plain key test of every key: the walk may step
// over keys, never over a match, and keeps the keys' order.
TEST_F(KeySearchTest, FindsExactlyTheKeysOfThePlainTest)
{
    // std::string compares bytes as unsigned, the order the file is expected to keep, so the
    // results can be compared as whole vectors, order included.
    std::vector<std::string> sorted = keys_;
    std::sort(sorted.begin(), sorted.end());
    std::vector<const char *> terms(std::begin(kReferenceTerms), std::end(kReferenceTerms));
    for (const char *term : {"apple", "app*", "*tion", "*ing", "a*b*c", "q?een", "?at", "ap%%ple",
                             "comp%uter", "walking~", "nations~", "Rob%ert~", "#Robert", "#robert",
                             "#A", "apple~~banana", "zebra~~", "~~Abe", "~~", "*", "%", "~", "#",
                             "zzzzzz", "\xC3*", "*'s", "Z*", "%%zzzzzz", "%%%%Abe", "\xFF%%"})
        terms.push_back(term);
    for (const char *term : terms) {
        WordMatcher m;
        m.setPattern(term);
        std::vector<std::string> expected;
        for (const std::string &k : sorted)
            if (referenceMatches(m, k.c_str()) == 1)
                expected.push_back(k);
        EXPECT_EQ(search(term, 0), expected) << term;
    }
}

TEST_F(KeySearchTest, StaysWithinItsKeyType)
{
    EXPECT_EQ(search("*", 1), (std::vector<std::string>{"aaa", "zzz1", "zzz2"}));
    EXPECT_EQ(search("zzz~~", 1), (std::vector<std::string>{"zzz1", "zzz2"}));
    // The walk of type 2 reaches type 1's keys and of type 1 type 0's: it
    // ends there, even for terms that those keys would match.
    EXPECT_EQ(search("~~zzzz", 2), (std::vector<std::string>{"mmm"}));
    EXPECT_EQ(search("*", 2), (std::vector<std::string>{"mmm"}));
    EXPECT_EQ(search("zzz2~~", 1), (std::vector<std::string>{"zzz2"}));
    EXPECT_TRUE(search("house", 1).empty());
    EXPECT_TRUE(search("*", 3).empty());
    EXPECT_TRUE(search("n~~", 2).empty());  // type 1 holds "zzz1" and "zzz2"

    // Once a walk has ended, further calls of next() must keep returning -1 and not start into the
    // following type. A search without a key file also just finds nothing.
    KeySearch s(file_, nullptr, 1);
    ASSERT_NE(s.first("zzz2"), -1);
    EXPECT_EQ(s.next(), -1);
    EXPECT_EQ(s.next(), -1);
    KeySearch none(nullptr, nullptr, 0);
    EXPECT_EQ(none.first("a"), -1);
}

TEST_F(KeySearchTest, KeyValuesAndAreas)
{
    KeySearch s(file_, nullptr, 0);
    const int32_t v = s.first("apple");
    ASSERT_NE(v, -1);
    EXPECT_STREQ(s.getKey().c_str(), "apple");
    EXPECT_EQ(words_[static_cast<size_t>(v - 1)], "apple");
    EXPECT_EQ(s.getValues()[0], v);
    // The words were inserted with a single value, so the second value of the area reads 0.
    EXPECT_EQ(s.getValues()[1], 0);
}

// Counts how often the abort check asks and can cancel: with stopAfter 5, calls one to four return
// 0 and the fifth and later ones return 1. A stopAfter of 0 never cancels.
struct Counter {
    int32_t calls = 0;
    int32_t stopAfter = 0;
    static int32_t check(void *data)
    {
        Counter *c = static_cast<Counter *>(data);
        ++c->calls;
        return c->stopAfter != 0 && c->calls >= c->stopAfter ? 1 : 0;
    }
};

TEST_F(KeySearchTest, AbortCheckIsAskedPerKeyAndStopsTheWalk)
{
    Counter every;
    AbortCheck always(&every, &Counter::check, 0);
    const size_t all = search("app*", 0, &always).size();
    EXPECT_EQ(all, search("app*", 0).size());
    const int32_t callsPerSearch = every.calls;
    // One call fewer than there are results is allowed, as a key may be returned without a check
    // before it.
    EXPECT_GE(callsPerSearch, static_cast<int32_t>(all) - 1);

    // A term with an exact leading part reads only the keys that begin
    // with it (and the first key past them).
    for (const char *term : {"app*", "hou%%se", "walking~", "#Robert", "apple~~apricot"}) {
        Counter visits;
        AbortCheck count(&visits, &Counter::check, 0);
        WordMatcher m;
        m.setPattern(term);
        // Counts the keys from the matcher's low bound up to the end of its range. The walk may
        // visit these plus the one key that shows the range is over.
        size_t inRange = 0;
        for (const std::string &k : keys_)
            if (!m.isPastRange(k.c_str()) && k >= m.lowBound().c_str())
                ++inRange;
        search(term, 0, &count);
        EXPECT_LE(static_cast<size_t>(visits.calls), inRange + 1) << term;
        EXPECT_LT(static_cast<size_t>(visits.calls), keys_.size() / 20) << term;
    }

    Counter sparse;
    // An interval of 100 asks once per 101 keys, so 101,031 keys give about 1,000 calls; the
    // tolerance of 2 covers the ends of the walk.
    AbortCheck once(&sparse, &Counter::check, 100);
    search("*", 0, &once);
    EXPECT_NEAR(sparse.calls, static_cast<double>(keys_.size()) / 101, 2);

    Counter stop;
    stop.stopAfter = 5;
    AbortCheck cancel(&stop, &Counter::check, 0);
    KeySearch s(file_, &cancel, 0);
    int found = 0;
    for (int32_t v = s.first("*"); v != -1; v = s.next())
        ++found;
    EXPECT_LE(found, 6);
    // Exactly 5 calls show that a cancelled search does not ask again, and the next() below must
    // still return -1.
    EXPECT_EQ(stop.calls, 5);
    EXPECT_EQ(s.next(), -1);
}

TEST_F(KeySearchTest, FuzzyTermsStepOverKeysThatCannotMatch)
{
    // Terms that begin with % have no exact leading part to narrow the range, so staying under a
    // fifth of the keys, about 20,200 visits, is only possible by jumping over keys inside it.
    for (const char *term : {"%%house", "%tion", "in%%%formation", "%%zzzzzz"}) {
        Counter visits;
        AbortCheck count(&visits, &Counter::check, 0);
        search(term, 0, &count);
        EXPECT_LT(static_cast<size_t>(visits.calls), keys_.size() / 5) << term;
    }
    // A cancel while keys are stepped over ends the walk too.
    Counter stop;
    stop.stopAfter = 3;
    AbortCheck cancel(&stop, &Counter::check, 0);
    KeySearch s(file_, &cancel, 0);
    int found = 0;
    for (int32_t v = s.first("%%house"); v != -1; v = s.next())
        ++found;
    EXPECT_EQ(stop.calls, 3);
    EXPECT_LE(found, 3);
    EXPECT_EQ(s.next(), -1);
    // Stepping past the end of a type stops there.
    EXPECT_EQ(search("%zzz3", 1), (std::vector<std::string>{"zzz1", "zzz2"}));
    EXPECT_EQ(search("%%mmmm", 2), (std::vector<std::string>{"mmm"}));
    EXPECT_TRUE(search("%%yyyy", 2).empty());
}

}  // namespace
