// The word iterator over a small word key file made here: the keys a term
// matches, the synonyms of the user thesaurus and of a WordNet stand-in,
// handing each word out once, skipping attribute words, and an abort.
#include "search/worditerator.h"

#include "io/iotestdir.h"
#include "objects/containers/stringset.h"
#include "objects/status/abortcheck.h"
#include "search/searchservices.h"
#include "search/synonymiterator.h"
#include "search/thesaurusinterface.h"
#include "search/userthesaurus.h"
#include "trie/keyfile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace WordIteratorFlags;

// Gives "car" (and any term beginning with it) the synonyms car, auto, automobile, machine and
// motorcar (no such key), and the related word vehicle when asked for related words.
class WordNetStandIn : public ThesaurusInterface {
public:
    // Related words go into a set of their own, added after the synonyms, so they are listed last.
    void addSynonyms(const char *term, SynonymIterator &iterator, Searcher *,
                     int32_t related) override
    {
        // Recorded before the term is tested, so a term without synonyms still counts as asked.
        asked.emplace_back(term);
        relatedAsked = related;
        if (std::string(term).compare(0, 3, "car") != 0)
            return;
        SynonymSet set;
        set.word = term;
        for (const char *w : {"car", "auto", "automobile", "machine", "motorcar"})
            set.words.append(w);
        iterator.addSet(set);
        if (related) {
            SynonymSet more;
            more.word = term;
            more.words.append("vehicle");
            iterator.addSet(more);
        }
    }
    std::vector<std::string> asked;
    // Stays at -1 until the first question, which tells "never asked" from "asked without related
    // words", which is 0.
    int32_t relatedAsked = -1;
};

// Hands out plain pointers that the fixture sets and owns; either may be null, which means that
// thesaurus is absent.
class StandInServices : public SearchEngineServices {
public:
    UserThesaurus *getUserThesaurus() override { return user; }
    ThesaurusInterface *getWordNet() override { return wordNet; }
    UserThesaurus *user = nullptr;
    ThesaurusInterface *wordNet = nullptr;
};

class WordIteratorTest : public ::testing::Test {
protected:
    // The thesauri reach the iterator through the global search services, not through its
    // constructor, so they must be set before an iterator is made.
    void SetUp() override
    {
        ASSERT_EQ(keys.create(dir.file("INDEX_K.IX").c_str(), 512), 0);
        int32_t n = 0;
        for (const char *w : {"!date1999", "!car", "auto", "automobile", "autos", "car", "cars",
                              "cart", "machine", "vehicle", "wagonette"}) {
            // The n-th word gets n, 10n and 100n, so "cart", the eighth, carries 8, 80 and 800.
            // The braces are evaluated from left to right, so ++n takes effect before the two
            // products.
            const int32_t values[3] = {++n, 10 * n, 100 * n};
            int32_t previous[3];
            ASSERT_EQ(keys.insert(WordIterator::kWordKeyType, w, values, previous), 0);
        }
        keys.insert(1, "car", 99);   // a document name, never listed
        // "wagon" has no key of its own, only "wagonette" begins with it, so a synonym wrongly
        // searched as a prefix would add a word to the list.
        StringSet set;
        for (const char *w : {"car", "cart", "wagon"})
            set.append(w);
        thesaurus.addSet(set);
        services.wordNet = &wordNet;
        services.user = &thesaurus;
        setSearchServices(&services);
    }
    void TearDown() override
    {
        // The services point to members of this fixture and must be withdrawn before those are
        // destroyed.
        setSearchServices(nullptr);
        keys.close();
    }

    std::vector<std::string> list(const char *term, int32_t flags, AbortCheck *abort = nullptr)
    {
        WordIterator it(&keys, term, abort, flags);
        std::vector<std::string> words;
        XString word;
        int32_t values[3];
        // The limit of 100 ends the loop should an iterator never report its end; the key file has
        // far fewer words.
        while (it.next(word, values) == 0 && words.size() < 100)
            words.emplace_back(word.c_str());
        return words;
    }

    IoTestDir dir;
    KeyFile keys;
    UserThesaurus thesaurus;
    WordNetStandIn wordNet;
    StandInServices services;
};

TEST_F(WordIteratorTest, ListsTheTermsKeysAndItsSynonyms)
{
    using Words = std::vector<std::string>;
    struct Case {
        const char *term;
        int32_t flags;
        Words words;
    };
    const int32_t once = kEachWordOnce;
    const int32_t user = kUserSynonyms;
    const int32_t net = kWordNetSynonyms;
    // Without kEachWordOnce "car" comes twice for "car&", once as the term and once as a member of
    // WordNet's own set. kWordNetRelated alone brings the synonyms as well as "vehicle". "!*"
    // shows that words come in key order, since "!date1999" was inserted before "!car".
    const Case cases[] = {
        // No synonym mark: the matching keys only, whatever the flags.
        {"car", user | net | kWordNetRelated | once, {"car"}},
        {"car*", 0, {"car", "cars", "cart"}},
        // The term, then every synonym's keys; motorcar has none.
        {"car&", net, {"car", "car", "auto", "automobile", "machine"}},
        {"car&", once | net, {"car", "auto", "automobile", "machine"}},
        {"car&", once | kWordNetRelated, {"car", "auto", "automobile", "machine", "vehicle"}},
        {"car&", once | user, {"car", "cart"}},
        {"car&", once | user | net, {"car", "cart", "auto", "automobile", "machine"}},
        // A wildcard belongs to the term's text, so synonyms are searched
        // as they are written; the term's marks carry over: auto% finds autos.
        {"car*&", once | net, {"car", "cars", "cart", "auto", "automobile", "machine"}},
        {"car*&", net, {"car", "cars", "cart", "car", "auto", "automobile", "machine"}},
        {"car%&", once | net, {"car", "cars", "cart", "auto", "autos", "automobile", "machine"}},
        {"car&", once, {"car"}},
        {"*", kSkipAttributeWords,
         {"auto", "automobile", "autos", "car", "cars", "cart", "machine", "vehicle", "wagonette"}},
        {"!*", 0, {"!car", "!date1999"}},
        {"!*", kSkipAttributeWords, {}},
        {"nothing&", once | user | net, {}},
        {"", 0, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(list(c.term, c.flags), c.words) << c.term << " flags " << c.flags;
}

TEST_F(WordIteratorTest, AsksTheThesauriWithTheSearchTextOnce)
{
    // The thesaurus sees the term in lower case and without its mark.
    list("CAR&", kWordNetRelated);
    EXPECT_EQ(wordNet.asked, std::vector<std::string>{"car"});
    EXPECT_EQ(wordNet.relatedAsked, 1);
    wordNet.asked.clear();
    list("car&", kWordNetSynonyms);
    EXPECT_EQ(wordNet.relatedAsked, 0);
    list("car", kWordNetSynonyms);
    // Still the single entry from "car&": a term without the synonym mark puts no question to
    // WordNet.
    EXPECT_EQ(wordNet.asked, std::vector<std::string>{"car"});

    WordIterator plain(&keys, "car", nullptr, kEachWordOnce | kWordNetSynonyms);
    // For a term without the synonym mark the once flag is dropped, while the other flag stays.
    EXPECT_EQ(plain.flags(), kWordNetSynonyms);

    // Without thesauri the term alone is listed.
    setSearchServices(nullptr);
    // "car" stands alone although both synonym flags are set, so the iterator has to cope with
    // services that are null.
    EXPECT_EQ(list("car&", kEachWordOnce | kUserSynonyms | kWordNetSynonyms),
              std::vector<std::string>{"car"});
}

TEST_F(WordIteratorTest, HandsOutEachKeysValueArea)
{
    WordIterator it(&keys, SearchWord("cart"), nullptr, 0);
    XString word;
    int32_t values[3] = {};
    ASSERT_EQ(it.next(word, values), 0);
    EXPECT_STREQ(word.c_str(), "cart");
    EXPECT_EQ(values[0], 8);
    EXPECT_EQ(values[1], 80);
    EXPECT_EQ(values[2], 800);
    EXPECT_EQ(it.next(word, values), -1);
    // The end is lasting: a further call fails again and does not start over.
    EXPECT_EQ(it.next(word, values), -1);
}

TEST_F(WordIteratorTest, AnAbortEndsTheListingAtTheNextCall)
{
    struct Counter {
        int calls = 0;
        int stopAt = 0;
    } counter;
    counter.stopAt = 3;
    // The lambda captures nothing, so its state travels through the data pointer. It answers 0
    // twice and 1 from the third call on.
    AbortCheck abort(&counter, [](void *data) -> int32_t {
        Counter *c = static_cast<Counter *>(data);
        return ++c->calls >= c->stopAt ? 1 : 0;
    }, 0);
    WordIterator it(&keys, "*", &abort, kSkipAttributeWords);
    XString word;
    int32_t values[3];
    std::vector<std::string> words;
    while (it.next(word, values) == 0)
        words.emplace_back(word.c_str());
    // The full listing has nine words, so fewer than eight proves that it was cut short. The exact
    // number depends on how often the iterator asks, which is left open here.
    EXPECT_LT(words.size(), 8u);
    // An aborted iterator stays ended, as one that has run out does.
    EXPECT_EQ(it.next(word, values), -1);
}

}  // namespace
