// The index search end to end: real indexes made by the index job, search
// jobs run through Searcher::doSearchJob, and what the host sees: the found
// documents in found order with their hit counts, the table's scores and
// positions, the messages.
#include "indexsearchfixture.h"

#include "import/engineservices.h"
#include "search/indexsearch.h"
#include "search/searchtree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace indexsearchfixture;

namespace {

using Names = std::vector<std::string>;

// Six documents with few shared words are indexed anew for each test, so expected results can be
// worked out by hand from the texts below. Tests name documents rather than ids and let the
// helpers sort the names by the ids the index really gave, so no test depends on the order in
// which the files were indexed.
class FruitIndexTest : public IndexSearchTest {
protected:
    void SetUp() override
    {
        IndexSearchTest::SetUp();
        doc("a.txt", "apple banana cherry\n");
        doc("b.txt", "banana date apple apple\n");
        doc("c.txt", "cherry elder fig\n");
        doc("d.txt", "grape apple banana cherry\n");
        doc("e.txt", "honey kiwi\n");
        doc("f.txt", "carrot cabbage lemon\n");
        buildIndex();
        // A snapshot taken after the build. A test that indexes the folder again does not refresh
        // it, so its expected order still rests on these ids.
        id = ids(folder);
        ASSERT_EQ(id.size(), 6u);
    }
    // The names in decreasing id order (the order of the merge).
    Names byIdDown(Names names)
    {
        // The operator[] enters an unlisted name with id 0, so a name from another index would
        // sort last without an error. Such names must be placed by the test itself.
        std::sort(names.begin(), names.end(), [&](const std::string &x, const std::string &y) { return id[x] > id[y]; });
        return names;
    }
    Names byIdUp(Names names)
    {
        names = byIdDown(names);
        // Reversing gives a strictly rising order because no two documents of one index share an
        // id.
        std::reverse(names.begin(), names.end());
        return names;
    }
    std::map<std::string, int32_t> id;
};

TEST_F(FruitIndexTest, BooleanRequestsFindTheirDocumentsInDecreasingIdOrder)
{
    struct Case {
        const char *request;
        Names expected;
    };
    // The distance cases count words. In a.txt apple is word 1 and cherry word 3, so they are 2
    // apart: w/2 matches and w/1 does not. In a.txt and d.txt banana directly follows apple, which
    // leaves only b.txt, where the nearest apple is 2 words from banana, for the "not w/1"
    // request.
    const Case cases[] = {
        {"apple", {"a.txt", "b.txt", "d.txt"}},
        {"\"apple\"", {"a.txt", "b.txt", "d.txt"}},
        {"APPLE", {"a.txt", "b.txt", "d.txt"}},
        {"apple and cherry", {"a.txt", "d.txt"}},
        {"date or fig", {"b.txt", "c.txt"}},
        {"cherry and not apple", {"c.txt"}},
        {"apple and not banana", {}},
        {"(apple or kiwi) and not cherry", {"b.txt", "e.txt"}},
        {"nothinglikethis", {}},
        {"apple w/2 cherry", {"a.txt", "d.txt"}},
        {"apple w/1 cherry", {}},
        {"apple not w/1 banana", {"b.txt"}},
    };
    for (const Case &c : cases) {
        const Outcome out = search(c.request);
        EXPECT_EQ(out.names(), byIdDown(c.expected)) << c.request;
        EXPECT_EQ(out.fileCount, static_cast<int32_t>(c.expected.size())) << c.request;
        // A job that finds nothing returns -1 although the search itself ran, which the index
        // start counted below confirms.
        EXPECT_EQ(out.rc, c.expected.empty() ? -1 : 0) << c.request;
        EXPECT_EQ(out.indexStarts, 1) << c.request;
    }
}

TEST_F(FruitIndexTest, AWordsHitsAreItsPositionsAndItsCountTheScore)
{
    const Outcome out = search("apple");
    ASSERT_EQ(out.table.size(), 3u);
    EXPECT_EQ(out.table.at("b.txt").hits, 2);
    EXPECT_EQ(out.table.at("b.txt").score, 2);
    EXPECT_EQ(out.table.at("a.txt").hits, 1);
    EXPECT_EQ(out.table.at("a.txt").score, 1);
    // b.txt: banana date apple apple; d.txt: grape apple ...
    const std::vector<int32_t> b = out.table.at("b.txt").positions;
    const std::vector<int32_t> d = out.table.at("d.txt").positions;
    ASSERT_EQ(b.size(), 2u);
    ASSERT_EQ(d.size(), 1u);
    // Positions are stored largest first, so the earlier index holds the later word: the two
    // neighbouring apples of b.txt differ by +1, not -1.
    EXPECT_EQ(b[0] - b[1], 1);
    // Only the difference is checked, not the absolute position: apple is the second word of d.txt
    // and the first of a.txt.
    EXPECT_EQ(d[0], out.table.at("a.txt").positions.at(0) + 1);
    // The job's total is the sum over the documents: 1 in a.txt, 2 in b.txt and 1 in d.txt.
    EXPECT_EQ(out.hitCount, 4);
    const Outcome both = search("apple and cherry");
    EXPECT_EQ(both.table.at("a.txt").hits, 2);   // one apple, one cherry
}

TEST_F(FruitIndexTest, NotAloneReportsEveryOtherDocumentInRisingIdOrderWithoutHits)
{
    const Outcome out = search("not apple");
    // The order is the reverse of a request with a positive term: these documents come from the
    // walk over the candidates, which goes up through the ids, and not from the merge.
    EXPECT_EQ(out.names(), byIdUp({"c.txt", "e.txt", "f.txt"}));
    for (const Found &f : out.found)
        EXPECT_EQ(f.hits, 0) << f.name;
    for (const auto &[name, kept] : out.table) {
        EXPECT_EQ(kept.hits, 0) << name;
        EXPECT_EQ(kept.score, 0) << name;
        EXPECT_TRUE(kept.positions.empty()) << name;
    }
    EXPECT_EQ(out.hitCount, 0);
}

TEST_F(FruitIndexTest, PhrasesNeedTheirWordsInARow)
{
    const Outcome out = search("banana cherry");
    EXPECT_EQ(out.names(), byIdDown({"a.txt", "d.txt"}));
    const std::vector<int32_t> a = out.table.at("a.txt").positions;
    ASSERT_EQ(a.size(), 2u);
    // Both words of the phrase count as hits. In a.txt they are words 2 and 3, stored as 3 then 2,
    // hence the difference of 1.
    EXPECT_EQ(a[0] - a[1], 1);
    EXPECT_EQ(search("apple banana").names(), byIdDown({"a.txt", "d.txt"}));
    EXPECT_TRUE(search("cherry banana").names().empty());
}

TEST_F(FruitIndexTest, WildcardKeysOfOneTermInOneDocumentGiveOneUnitedHitTable)
{
    const Outcome out = search("ca*");
    // An assertion that ends the test here, since found[0] is read next. The pattern reaches two
    // keys, carrot and cabbage, yet f.txt must appear once with both hits.
    ASSERT_EQ(out.names(), Names{"f.txt"});
    EXPECT_EQ(out.found[0].hits, 2);
    const std::vector<int32_t> f = out.table.at("f.txt").positions;
    ASSERT_EQ(f.size(), 2u);
    EXPECT_GT(f[0], f[1]);   // stored largest first, as an index hit table
    EXPECT_EQ(search("ch*").names(), byIdDown({"a.txt", "c.txt", "d.txt"}));
}

// A ranked term weighs 10 x ln(N / n) squared in an index of N documents,
// n of which hold it; the score is 100 x the weighted hits / sqrt(words).
TEST_F(FruitIndexTest, NaturalLanguageRequestsRankByTermWeightAndLength)
{
    const Outcome out = search("apple kiwi", {}, trvSearchNatural);
    EXPECT_EQ(out.names(), byIdDown({"a.txt", "b.txt", "d.txt", "e.txt"}));
    // Worked out for six documents: apple is in 3, so 10 x ln(2) squared is 4.8, cut to 4; kiwi is
    // in 1, so 10 x ln(6) squared is 32.1, cut to 32. Rounding instead of cutting would give 5 for
    // apple.
    const int32_t apple = termWeight(6, 3);
    const int32_t kiwi = termWeight(6, 1);
    EXPECT_EQ(apple, 4);
    EXPECT_EQ(kiwi, 32);
    // A word count below 1 is taken as 1, which keeps the division defined. With weighted hits of
    // 8 and 4 words the result is 100 x 8 / 2 = 400; fractions are cut off.
    auto relevance = [](int32_t weighted, int32_t words) {
        return static_cast<int32_t>(100.0 * weighted / std::sqrt(words < 1 ? 1.0 : words));
    };
    const Kept &b = out.table.at("b.txt");
    const Kept &e = out.table.at("e.txt");
    EXPECT_EQ(b.score, relevance(2 * apple, b.wordCount)) << b.wordCount;
    EXPECT_EQ(e.score, relevance(kiwi, e.wordCount)) << e.wordCount;
    // One rare word in a short document outranks two hits of a common one.
    EXPECT_GT(e.score, b.score);
}

// Beside the words of the text the index holds "xfirstword" and "xlastword"
// at every document's ends and the document's names, size, dates and
// numbers as keys beginning with '!': a pattern that reaches them must not
// find every document through them, as the file scan finds none.
TEST_F(FruitIndexTest, AWildcardDoesNotMatchTheKeysBesideTheText)
{
    // No word in the six texts starts with x or y, or ends in txt, so a hit for one of these
    // patterns could only come from the extra keys.
    for (const char *request : {"x*", "xfirst*", "xlastwor?", "x* or y*", "*txt", "*.txt", "*0000001?", "*a.txt"})
        EXPECT_TRUE(search(request).names().empty()) << request;
    doc("x.txt", "xylophone 17\n");
    ASSERT_EQ(indexJob(folder, docs, false), 0);
    const Outcome out = search("x*");
    EXPECT_EQ(out.names(), Names{"x.txt"});
    ASSERT_EQ(out.found.size(), 1u);
    // Exactly one hit, for xylophone: the marker at the start of the same document also begins
    // with x and would raise the count if it were matched.
    EXPECT_EQ(out.found[0].hits, 1);
    EXPECT_TRUE(search("*txt").names().empty());
    // A numeric range names the number keys itself.
    EXPECT_EQ(search("10~~20").names(), Names{"x.txt"});
    EXPECT_TRUE(search("18~~20").names().empty());
    EXPECT_EQ(search("*7").names(), Names{"x.txt"});
}

TEST_F(FruitIndexTest, NoiseWordsAreIgnored)
{
    EXPECT_EQ(search("the and apple").names(), byIdDown({"a.txt", "b.txt", "d.txt"}));
    EXPECT_EQ(search("apple or the").names(), byIdDown({"a.txt", "b.txt", "d.txt"}));
    EXPECT_TRUE(search("the").names().empty());
    EXPECT_TRUE(search("the and of").names().empty());
    // The markers are noise words of the text, but named they are found.
    EXPECT_FALSE(search("xfirstword").names().empty());
    // Both markers stand in each document, so the two lists agree in content and order, and the
    // capitals make no difference.
    EXPECT_EQ(search("XFIRSTWORD").names(), search("xlastword").names());
    // Mapped through the index's alphabet, THE is the noise word the.
    EXPECT_EQ(search("THE and apple").names(), byIdDown({"a.txt", "b.txt", "d.txt"}));
    EXPECT_TRUE(search("The").names().empty());
}

TEST_F(FruitIndexTest, AFieldTheIndexDoesNotKnowFindsNothingWithoutAMessage)
{
    // Drops the messages of the index job in the setup, so that the loop below judges only those
    // of the search.
    host.clear();
    const Outcome out = search("nosuchfield contains apple");
    EXPECT_TRUE(out.names().empty());
    for (const FakeHost::Message &m : host.messages())
        EXPECT_EQ(m.text().find("$E"), std::string::npos) << m.text();
    EXPECT_TRUE(logged("Field search: id = -1"));
    // The unknown field makes only its own operand empty; the other side of the "or" is still
    // searched.
    EXPECT_EQ(search("(nosuchfield contains apple) or kiwi").names(), Names{"e.txt"});
}

// A field the index knows: its words are looked up with the field's id.
TEST_F(IndexSearchTest, AFieldSearchFindsTheWordsOfTheField)
{
    // The table must be in place before the index job runs, because the fields are recognised
    // while the documents are indexed. That is why this test builds its own index instead of using
    // the fruit one.
    write(dir.file("FIELDS.DAT"), "Textrova Text Field Table\nSubject,Subject:,$$$,0,*.txt,0\n");
    defaultImportServices().setFieldTableFile(dir.file("FIELDS.DAT").c_str());
    doc("m1.txt", "Subject: apple pie\nbanana\n");
    doc("m2.txt", "Subject: banana split\napple\n");
    // The result is kept and checked only after the table is reset: an assertion here would leave
    // the test early, with the field table still set for the tests that follow.
    const int built = indexJob(folder, docs);
    defaultImportServices().setFieldTableFile("");
    ASSERT_EQ(built, 0);
    // The word apple is in both documents, but in m2.txt it stands outside the subject line, so a
    // search that ignored the field would find both.
    EXPECT_EQ(search("subject contains apple").names(), Names{"m1.txt"});
    EXPECT_EQ(search("SUBJECT contains banana").names(), Names{"m2.txt"});
    EXPECT_TRUE(search("subject contains kiwi").names().empty());
    EXPECT_TRUE(logged("Encoded field search for: "));
}

TEST_F(FruitIndexTest, TwoIndexesInOneJob)
{
    const std::string other = dir.file("ix2");
    const std::string more = dir.file("more");
    std::filesystem::create_directories(more);
    doc("g.txt", "apple quince\n", more);
    doc("h.txt", "quince\n", more);
    ASSERT_EQ(indexJob(other, more), 0);
    const Outcome out = search("apple", {folder, other});
    EXPECT_EQ(out.indexStarts, 2);
    Names expected = byIdDown({"a.txt", "b.txt", "d.txt"});
    // Ids belong to one index, so g.txt cannot be sorted among the others. The indexes are
    // searched in the order given, and the second one's documents follow all those of the first.
    expected.push_back("g.txt");
    EXPECT_EQ(out.names(), expected);
    EXPECT_EQ(out.fileCount, 4);
    const std::map<std::string, int32_t> otherIds = ids(other);
    const Names quinces = otherIds.at("g.txt") > otherIds.at("h.txt") ? Names{"g.txt", "h.txt"} : Names{"h.txt", "g.txt"};
    EXPECT_EQ(search("quince", {folder, other}).names(), quinces);
    // A folder without an index is reported and skipped.
    host.clear();
    // The missing folder comes first in the list, which shows that the job goes on to the next
    // index after reporting it.
    EXPECT_EQ(search("quince", {dir.file("none"), other}).names(), quinces);
    EXPECT_EQ(shown("0001"), 1);
}

TEST_F(FruitIndexTest, RemovedDocumentsAreNeverReported)
{
    std::filesystem::remove(docs + "/b.txt");
    std::filesystem::remove(docs + "/e.txt");
    ASSERT_EQ(indexJob(folder, docs, false, true), 0);
    EXPECT_EQ(search("apple").names(), byIdDown({"a.txt", "d.txt"}));
    EXPECT_TRUE(search("date").names().empty());
    // The removed e.txt has no apple either, so it would show up here if the candidates still
    // included removed documents.
    EXPECT_EQ(search("not apple").names(), byIdUp({"c.txt", "f.txt"}));
    EXPECT_TRUE(logged("Retrieved but cancelled -- "));
}

TEST_F(FruitIndexTest, APathFilterSelectsNothing)
{
    // The filter names the very folder the documents were indexed from, and still nothing is
    // selected, whether it is joined to a word or stands alone.
    EXPECT_TRUE(search("apple and xfilter(path \"" + docs + "\")").names().empty());
    EXPECT_TRUE(search("xfilter(path \"" + docs + "\")").names().empty());
}

TEST_F(FruitIndexTest, ANameFilterSelectsByTheDocumentsNames)
{
    EXPECT_EQ(search("apple and xfilter(name \"b.txt\")").names(), Names{"b.txt"});
    EXPECT_EQ(search("xfilter(name \"c.txt\")").names(), Names{"c.txt"});
    // All six names match the pattern, so the result is that of "not apple" alone, in the same
    // rising order.
    EXPECT_EQ(search("not apple and xfilter(name \"*.txt\")").names(), byIdUp({"c.txt", "e.txt", "f.txt"}));
}

// Words w00 .. of one document, n of them.
std::string words(char letter, int32_t n)
{
    std::string text;
    for (int32_t i = 0; i < n; ++i) {
        char word[8];
        // Each number gives a different word, such as "p007 " for 7, so a pattern on the letter
        // reaches exactly n keys.
        std::snprintf(word, sizeof word, "%c%03d ", letter, i);
        text += word;
        if (i % 10 == 9)
            text += "\n";
    }
    return text;
}

class ReaderLimitTest : public IndexSearchTest {
protected:
    void SetUp() override
    {
        IndexSearchTest::SetUp();
        // Below the least limit: 100 readers.
        defaultIndexSearchOptions().setMaxWordsToRetrieve(5);
        // The three documents sit at, just below and above the limit of 100 readers. Each has its
        // own letter, so one pattern reaches the keys of one document only, while "shared" is a
        // single key found in all three.
        doc("p.txt", words('p', 100) + "shared\n");
        doc("q.txt", words('q', 99) + "shared\n");
        doc("r.txt", words('r', 105) + "shared\n");
        buildIndex();
    }
};

TEST_F(ReaderLimitTest, ExactlyTheLimitEndsTheIndexWithOneMessage)
{
    host.clear();
    EXPECT_TRUE(search("p*").names().empty());
    EXPECT_EQ(shown("0137"), 1);
    // The absent log line tells this case from the one above the limit: the user sees the same
    // message, but the failure at a further key did not happen.
    EXPECT_FALSE(logged("Too many words retrieved -- maxrefs = "));
}

TEST_F(ReaderLimitTest, OneKeyBelowTheLimitGoesOn)
{
    host.clear();
    const Outcome out = search("q*");
    EXPECT_EQ(out.names(), Names{"q.txt"});
    EXPECT_EQ(out.found[0].hits, 99);
    EXPECT_EQ(shown("0137"), 0);
}

TEST_F(ReaderLimitTest, MoreThanTheLimitFailsAtTheNextKeyWithOneMessage)
{
    host.clear();
    EXPECT_TRUE(search("r*").names().empty());
    EXPECT_EQ(shown("0137"), 1);
    EXPECT_TRUE(logged("Too many words retrieved -- maxrefs = 100"));
    // The readers count over all terms of the request.
    host.clear();
    // The 99 keys of q* alone are accepted, as the test before shows; the one key of "shared"
    // brings the sum to 100 and ends the index.
    EXPECT_TRUE(search("q* or shared").names().empty());
    EXPECT_EQ(shown("0137"), 1);
}

// The host stops the job at the query after the first found document: the
// walk over the candidates ends there too.
TEST_F(FruitIndexTest, AnAbortStopsTheCandidatesAtOnce)
{
    struct Host {
        int32_t found = 0;
        int32_t lastCode = 0;
        static int32_t report(void *data, void *record)
        {
            Host *self = static_cast<Host *>(data);
            trvMessage m;
            // The record is copied into a local message before its fields are read, so nothing is
            // assumed about the alignment of the pointer handed in.
            std::memcpy(static_cast<void *>(&m), record, sizeof m);
            // Saved before it is overwritten, since the decision below needs the code of the
            // message just before this one. Queries that come before the first found document are
            // answered with 0, and the first query directly after it stops the job.
            const int32_t previous = self->lastCode;
            self->lastCode = m.code;
            if (m.code == searchDocFound)
                ++self->found;
            return m.code == searchAbortQuery && previous == searchDocFound ? -1 : 0;
        }
    } seen;
    // Room for 10 documents, more than the 3 that match, so ending at one cannot be the work of a
    // full table.
    trvRetrievedFileTable table(10);
    trvSearchJob job;
    job.pReportCallBack = &Host::report;
    job.pReportData = &seen;
    std::strcpy(job.request, "not apple");
    // The list of folders ends with an empty entry, hence the added zero characters. The job keeps
    // only a pointer into this string, which must therefore live until the job is done.
    const std::string list = folder + '\0' + '\0';
    job.action.searchIndexes = 1;
    job.indexesToSearch = list.c_str();
    job.resultsBuffer = &table;
    job.maxFilesToRetrieve = 10;
    job.output.listingFlags = kListToResultsTable;
    // A stopped job still returns 0 when it has found a document; the test below gets -1 because
    // it is stopped with none.
    EXPECT_EQ(Searcher::doSearchJob(&job), 0);
    EXPECT_EQ(seen.found, 1);
    const int32_t found = job.fileCount;   // a packed field: copied, not bound
    EXPECT_EQ(found, 1);
}

TEST_F(FruitIndexTest, AnAbortBeforeTheIndexSearchesNothing)
{
    Outcome out;
    trvRetrievedFileTable table(10);
    trvSearchJob job;
    // A lambda without captures, so it converts to the plain function pointer the job takes. It
    // refuses at the first query, before any document has been found.
    job.pReportCallBack = [](void *, void *record) -> int32_t {
        trvMessage m;
        std::memcpy(static_cast<void *>(&m), record, sizeof m);
        return m.code == searchAbortQuery ? -1 : 0;
    };
    std::strcpy(job.request, "apple");
    const std::string list = folder + '\0' + '\0';
    job.action.searchIndexes = 1;
    job.indexesToSearch = list.c_str();
    job.resultsBuffer = &table;
    job.maxFilesToRetrieve = 10;
    job.output.listingFlags = kListToResultsTable;
    EXPECT_EQ(Searcher::doSearchJob(&job), -1);
    const int32_t found = job.fileCount;
    EXPECT_EQ(found, 0);
}

}  // namespace
