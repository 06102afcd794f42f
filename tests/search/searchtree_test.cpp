// The search tree: requests parsed into printed trees and flags (a table
// written by hand), the request-error report, the request bounds, the
// per-document evaluation on document ids and hit positions (hand cases,
// then random documents against a brute-force evaluator), the scores, the
// term weight and the reader limit.
#include "search/searchtree.h"

#include "include/trvdll.h"
#include "index/constraintset.h"
#include "objects/containers/stringset.h"
#include "objects/messages/debuglog.h"
#include "objects/messages/messagehandler.h"
#include "objects/text/alphabet.h"
#include "objects/text/searchword.h"
#include "search/connectortable.h"
#include "search/macrotable.h"
#include "search/searchflags.h"
#include "search/indexsearchoptions.h"
#include "search/searchservices.h"
#include "search/userthesaurus.h"
#include "tests/fakehost.h"
#include "tests/trie/memorybuffer.h"
#include "trie/refreader.h"
#include "trie/refwriter.h"
#include "trie/citetable.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

const char *g_connectors = nullptr;
const char *connectorList() { return g_connectors; }

// Keeps the pointer and not a copy, so list must stay alive while the table may load it. The reset
// makes the table ask connectorList() again; null brings back the built-in words such as AND and
// OR.
void useConnectors(const char *list)
{
    g_connectors = list;
    ConnectorTable::global().setListSource(connectorList);
    ConnectorTable::global().reset();
}

// A user thesaurus with one set, car auto "motor vehicle".
class FakeServices : public SearchEngineServices {
public:
    FakeServices()
    {
        // The parse cases below expect these words in reverse order, as "((motor vehicle or auto)
        // or car)", so reordering the set would change those trees.
        StringSet set;
        set.append("car");
        set.append("auto");
        set.append("motor vehicle");
        thesaurus_.addSet(set);
    }
    UserThesaurus *getUserThesaurus() override { return &thesaurus_; }
    ThesaurusInterface *getWordNet() override { return nullptr; }

private:
    UserThesaurus thesaurus_;
};

class SearchTreeTest : public ::testing::Test {
protected:
    // The connector list, services and macro table are process-wide, so each test starts from the
    // built-in connectors and this fixture's thesaurus.
    void SetUp() override
    {
        useConnectors(nullptr);
        setSearchServices(&services_);
    }
    void TearDown() override
    {
        // The globals point at objects that belong to the fixture or to a test body. They are
        // cleared here so that the next test does not inherit them.
        useConnectors(nullptr);
        setSearchServices(nullptr);
        setMacroTable(nullptr);
    }

    // Parses into tree_; the printed tree (with leftovers) or "" on -1.
    int parse(const std::string &request, uint16_t flags = 0, const char *conditions = "")
    {
        // Clears what the previous parse left, above all a request2 pointer, so that a short
        // request is not mixed up with an earlier long one.
        job_.clear();
        // request2 is a plain pointer, so the text lives in a member that lasts as long as the
        // tree does.
        longRequest_ = request;
        // Strictly less, because strcpy also writes the terminator. A request that does not fit
        // the fixed field goes in through request2.
        if (request.size() < sizeof(job_.request))
            std::strcpy(job_.request, request.c_str());
        else
            job_.request2 = longRequest_.c_str();
        std::strncpy(job_.fileConditions, conditions, sizeof(job_.fileConditions) - 1);
        job_.searchFlags = flags;
        // Replacing the tree destroys the old one, so a SearchNode pointer taken before a parse
        // must not be used after it.
        tree_ = std::make_unique<SearchTree>(&job_, nullptr);
        return tree_->parse();
    }
    std::string printed() const
    {
        // Sized for the longest report, so that the tree of a long request is not cut when
        // printed.
        XString out(SearchTree::kReportCapacity);
        tree_->print(out);
        return out.c_str();
    }
    // Compares the whole stored text, marks included: a term parsed from "apple:3" is not found as
    // "apple". Returns the first match, or null when there is none.
    SearchNode *termNamed(const char *text) const
    {
        for (SearchNode *t : tree_->terms())
            if (std::strcmp(t->text.c_str(), text) == 0)
                return t;
        return nullptr;
    }

    FakeHost host_;
    FakeServices services_;
    trvSearchJob job_;
    std::string longRequest_;
    // Declared after job_ and longRequest_ so that it is destroyed before them; the tree was built
    // on a pointer to job_.
    std::unique_ptr<SearchTree> tree_;
};

struct ParseCase {
    const char *request;
    uint16_t flags;
    const char *conditions;
    // Null keeps the built-in connector words. A list such as {UND AND} names the new word first
    // and then the connector it stands for.
    const char *connectors;
    const char *tree;
};

TEST_F(SearchTreeTest, ParsesRequestsIntoTheTreesThatPrint)
{
    // AND and OR bind equally and group from the left, so "a OR b AND c" becomes ((a OR b) AND c)
    // unless parentheses say otherwise. The spellings of not-within all give one notw node. Ranked
    // words and synonyms are joined by a lowercase or, the last one first, and a quoted word takes
    // no stemming mark.
    const ParseCase cases[] = {
        {"apple pie", 0, "", nullptr, "apple pie"},
        {"apple AND pie", 0, "", nullptr, "(apple AND pie)"},
        {"a OR b AND c", 0, "", nullptr, "((a OR b) AND c)"},
        {"(a OR b) AND c", 0, "", nullptr, "((a OR b) AND c)"},
        {"a OR (b AND c)", 0, "", nullptr, "(a OR (b AND c))"},
        {"a AND b AND c", 0, "", nullptr, "((a AND b) AND c)"},
        {"a W/5 NOT b", 0, "", nullptr, "(a notw/5 b)"},
        {"a NOT W/5 b", 0, "", nullptr, "(a notw/5 b)"},
        {"a NOTWITHIN12 b", 0, "", nullptr, "(a notw/12 b)"},
        {"a W/5 (b OR c)", 0, "", nullptr, "(a w/5 (b OR c))"},
        {"a AND NOT b", 0, "", nullptr, "(a AND (not b))"},
        {"NOT a W/5 b", 0, "", nullptr, "(a notw/5 b)"},
        {"a W/5 (b AND c)", 0, "", nullptr, "(a w/5 (b AND c))"},
        {"chapter TO end CONTAINS apple", 0, "", nullptr, "((chapter TO end) CONTAINS apple)"},
        {"apple pie", searchNatural, "", nullptr, "(pie or apple)"},
        {"apple pie tart", searchNatural, "", nullptr, "((tart or pie) or apple)"},
        {"car&", searchUserSynonyms, "", nullptr, "((motor vehicle or auto) or car)"},
        {"car", searchSynonyms | searchUserSynonyms, "", nullptr,
         "((motor vehicle or auto) or car)"},
        {"apple", searchStemming, "", nullptr, "apple~"},
        {"\"Apple\" OR XFIRSTWORD", searchStemming, "", nullptr, "(\"Apple OR XFIRSTWORD)"},
        {"apple", 0, "xfilter(name \"*.txt\")", nullptr, "(apple and  ????? )"},
        {"apple", 0, "xfilter(name \"*.txt\")", "{UND AND}", "(apple UND  ????? )"},
        {"apple", 0, "xfilter(name \"*.txt\")", "{ODER OR}", "(apple and  ????? )"},
        {"a UND b", 0, "", "{UND AND}", "(a UND b)"},
    };
    for (const ParseCase &c : cases) {
        SCOPED_TRACE(c.request);
        // Set for every case, null included, because the table is global and would otherwise keep
        // the list of the case before.
        useConnectors(c.connectors);
        host_.clear();
        ASSERT_EQ(parse(c.request, c.flags, c.conditions), 0) << printed();
        EXPECT_EQ(printed(), c.tree);
        EXPECT_TRUE(host_.messages().empty());
    }
}

TEST_F(SearchTreeTest, SetsTheTreeFlagsAndTermFields)
{
    ASSERT_EQ(parse("apple pie", searchNatural), 0);
    EXPECT_TRUE(tree_->hasRanked);
    for (SearchNode *t : tree_->terms())
        EXPECT_TRUE(t->ranked) << t->text.c_str();
    EXPECT_TRUE(tree_->root()->ranked);
    EXPECT_FALSE(tree_->needsPositions);
    // The term list also holds the OR that joins ranked words, which is why code that feeds hits
    // has to skip connOr entries.
    EXPECT_EQ(tree_->termCount(), 3);  // pie, apple and the OR of both

    ASSERT_EQ(parse("title CONTAINS apple"), 0);
    ASSERT_EQ(tree_->termCount(), 1);
    // A field search on one word folds into a single word node, holding the word, the byte 4 and
    // the field name. The hex escape ends after 04 because t is not a hex digit; a field name
    // starting with a to f would be swallowed by it.
    EXPECT_EQ(std::string(tree_->root()->text.c_str()), std::string("apple\x04title"));
    EXPECT_TRUE(tree_->root()->hasField);
    EXPECT_EQ(tree_->root()->type, connWord);

    ASSERT_EQ(parse("apple", 0, "xfilter(name \"*.txt\")"), 0);
    EXPECT_TRUE(tree_->hasFilter);
    // The file condition hangs as the right operand of an AND over the whole request. It is not a
    // term, so termCount stays 1 below.
    SearchNode *filter = tree_->root()->right;
    ASSERT_EQ(filter->type, connXFilter);
    ASSERT_NE(filter->constraints, nullptr);
    EXPECT_EQ(filter->left, nullptr);
    XString text;
    char op = 0;
    ASSERT_EQ(filter->constraints->count(), 1);
    filter->constraints->getConstraint(0, text, op);
    // The expected condition is built by ConstraintSet itself, so the test compares meaning and
    // does not fix the internal text or operator byte.
    ConstraintSet expected;
    expected.parseItem("name", "*.txt");
    XString want;
    char wantOp = 0;
    expected.getConstraint(0, want, wantOp);
    EXPECT_STREQ(text.c_str(), want.c_str());
    EXPECT_EQ(op, wantOp);
    EXPECT_EQ(tree_->termCount(), 1);

    ASSERT_EQ(parse("apple:3 AND pie"), 0);
    EXPECT_TRUE(tree_->hasUserWeights);
    ASSERT_EQ(parse("(a AND b) W/5 c"), 0);
    EXPECT_TRUE(tree_->needsPositions);
    // In "(a AND b) W/5 c" the plain word on the right is the first operand, not the AND group on
    // the left.
    EXPECT_EQ(tree_->root()->firstOperand, tree_->root()->right);
}

TEST_F(SearchTreeTest, ParsingLeavesTheProcessAlphabetAlone)
{
    // A copy taken before the parse. Natural-language parsing must not leave changed flags in the
    // shared alphabet, which other code reads.
    const Alphabet before(Alphabet::global());
    ASSERT_EQ(parse("Apple Pie", searchNatural), 0);
    EXPECT_EQ(before.flags(), Alphabet::global().flags());
}

struct ErrorCase {
    const char *request;
    const char *report;  // the argument of message 116
};

TEST_F(SearchTreeTest, ReportsRequestErrorsWithTheInterpretedTree)
{
    const std::string head = "$E 0116 Error(s) in search request: \n";
    const std::string shown = "\n\nThis is how Textrova interpreted your request:\n";
    const std::string note = "\n(\"???\" means Textrova thinks a word is missing.)\n\n";
    const std::string missing = "  *  One or more words are missing\n";
    // The question marks are split over two literals because two of them followed by a closing
    // parenthesis form a trigraph, which some language modes turn into a bracket.
    const ErrorCase cases[] = {
        {"a AND", "(a AND ??" "?)"},
        {"(a OR b", "(a OR b)"},
        {"(a AND b) W/5 (c AND d)", "((a AND b) w/5 (c AND d))"},
        {"a TO (b AND c)", "(a TO (b AND c))"},
        {"apple CONTAINS", "(apple CONTAINS ??" "?)"},
        {"a NOT b", "a ??? (not b)"},
        {"a AND b NOT c", "(a AND b) ??? (not c)"},
        {"NOT", "(not ??" "?)"},
    };
    // Runs parallel to cases by index, so a new case needs its entry at the same place here.
    // "apple CONTAINS" gets two lines because it lacks both a word and a TO.
    const std::string lines[] = {
        missing,
        "  *  Parentheses do not balance\n",
        "  *  Illegal use of the W/N connector\n",
        "  *  Illegal use of the TO connector\n",
        missing + "  *  CONTAINS without a TO\n",
        missing,
        missing,
        missing,
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].request);
        host_.clear();
        EXPECT_EQ(parse(cases[i].request), -1);
        ASSERT_EQ(host_.messages().size(), 1u);
        // The closing note about question marks is expected exactly when the missing-words line
        // is, so unbalanced parentheses alone do not bring it.
        const bool words = lines[i].find("missing") != std::string::npos;
        EXPECT_EQ(host_.last().text(),
                  head + lines[i] + shown + cases[i].report + (words ? note : ""));
    }
    // Requests with nothing searchable in them are refused silently: -1 and no message to the
    // host.
    for (const char *blank : {"", "   ", " ( ) , . "}) {
        host_.clear();
        EXPECT_EQ(parse(blank), -1);
        EXPECT_TRUE(host_.messages().empty()) << blank;
    }
}

TEST_F(SearchTreeTest, ALongReportIsShownWhole)
{
    // The request comes to 2645 characters, and the missing word at its very end must still show
    // in the report. That proves the tree is not cut at 2048.
    std::string request = "x";
    for (int i = 0; i < 250; ++i)
        request += " OR word" + std::to_string(i);
    request += " AND";
    host_.clear();
    EXPECT_EQ(parse(request), -1);
    ASSERT_EQ(host_.messages().size(), 1u);
    const std::string &text = host_.last().text();
    EXPECT_GT(text.size(), 2048u);
    EXPECT_NE(text.find("word249) AND ??" "?)"), std::string::npos);
}

// Runs fn on a thread with a 256 KiB stack.
void onSmallStack(const std::function<void()> &fn)
{
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // A small stack makes unbounded recursion over a deep request fail here instead of passing by
    // luck on the roomy main stack.
    pthread_attr_setstacksize(&attr, 256 * 1024);
    pthread_t thread;
    auto body = [](void *p) -> void * {
        (*static_cast<const std::function<void()> *>(p))();
        return nullptr;
    };
    // Passing the address of fn is enough because the join below waits for the thread. If the
    // thread cannot start, ASSERT leaves just this helper; the caller's rc then stays 0 and its
    // own check fails.
    ASSERT_EQ(pthread_create(&thread, &attr, body, const_cast<std::function<void()> *>(&fn)), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
}

TEST_F(SearchTreeTest, RequestsPastTheBoundsAreTooLong)
{
    // 600 characters in all, far below the length bound, so this request is refused for its number
    // of words and not its size.
    std::string words;
    for (int i = 0; i < 300; ++i)
        words += "w ";
    std::string chain = "a";
    for (int i = 0; i < 400; ++i)
        chain += " AND a";
    // One request per bound: length, nesting depth, words in a phrase, and connectors in a chain.
    // Each must give the same single message.
    const std::string requests[] = {
        std::string(8192, 'x'),
        std::string(200, '(') + "a" + std::string(200, ')'),
        words,
        chain,
    };
    for (const std::string &request : requests) {
        SCOPED_TRACE(request.substr(0, 40));
        host_.clear();
        int rc = 0;
        onSmallStack([&] { rc = parse(request); });
        EXPECT_EQ(rc, -1);
        ASSERT_EQ(host_.messages().size(), 1u);
        EXPECT_EQ(host_.last().text(), "$E 0135 Search request is too long.");
    }
    // Just inside the bounds.
    host_.clear();
    // 8191 passes where 8192 was refused, which fixes the length bound exactly. The nesting and
    // phrase cases below show sizes that must keep working: 127 levels and 255 words.
    EXPECT_EQ(parse(std::string(8191, 'x')), 0);
    EXPECT_EQ(parse(std::string(127, '(') + "a" + std::string(127, ')')), 0);
    std::string phrase;
    for (int i = 0; i < 255; ++i)
        phrase += "w ";
    EXPECT_EQ(parse(phrase), 0);
    EXPECT_TRUE(host_.messages().empty());
}

TEST_F(SearchTreeTest, ExpandsMacrosBeforeLexing)
{
    // The setter takes the table's address, so the table has to live through the parse.
    MacroTable macros;
    macros.add(MacroEntry("fruit", "apple OR pear"));
    setMacroTable(&macros);
    ASSERT_EQ(parse("@fruit AND pie"), 0);
    EXPECT_EQ(printed(), "((apple OR pear) AND pie)");
}

// ---- evaluation on document ids -----------------------------------------------------

// Gives each named word term of the tree its positions in document doc
// (stored falling, as the index delivers them).
void feed(SearchTree &tree, int32_t doc, const std::map<std::string, std::vector<int32_t>> &hits)
{
    // Drops the previous document's hits and ids, so one parsed tree can be fed many documents in
    // turn.
    SearchNode::resetForDocument(tree.root());
    for (SearchNode *t : tree.terms()) {
        // An OR node in the term list has no word of its own to look up; its operands are fed
        // separately.
        if (t->type == connOr)
            continue;
        // Reduces the term to its plain word, so that "apple:3" finds the entry "apple" in the
        // map.
        const std::string word = SearchWord(t->text.c_str()).text().c_str();
        auto it = hits.find(word);
        // A word that is missing or has no positions keeps the reset document id, so evaluation
        // sees it as absent from doc.
        if (it == hits.end() || it->second.empty())
            continue;
        t->currentDoc = doc;
        std::vector<int32_t> p = it->second;
        // Sorting through reverse iterators puts the largest position first, the order addHit
        // expects. Callers may therefore pass positions in any order.
        std::sort(p.rbegin(), p.rend());
        for (int32_t v : p)
            t->addHit(v);
    }
}

std::vector<int32_t> positions(CiteTable &table)
{
    std::vector<int32_t> out;
    // Positions start at 1, so 0 can mark the end. The walk moves the table's own cursor, which is
    // why the parameter is not const.
    for (int32_t p = table.getFirst(); p != 0; p = table.getNext())
        out.push_back(p);
    return out;
}

TEST_F(SearchTreeTest, DecidesDocumentsOnIdsAlone)
{
    ASSERT_EQ(parse("a OR b"), 0);
    feed(*tree_, 7, {{"a", {3}}, {"b", {5}}});
    CiteTable collected;
    EXPECT_EQ(SearchNode::matchesDoc(tree_->root(), 7, &collected), 1);
    EXPECT_EQ(positions(collected), (std::vector<int32_t>{3, 5}));
    // Both words stand at document 7, so asking about 8 finds neither and the OR fails.
    EXPECT_EQ(SearchNode::matchesDoc(tree_->root(), 8, nullptr), 0);

    ASSERT_EQ(parse("a AND b"), 0);
    feed(*tree_, 7, {{"a", {3}}});
    EXPECT_EQ(SearchNode::matchesDoc(tree_->root(), 7, nullptr), 0);
    // An ignored word no longer counts against an AND: b is absent from document 7, yet the
    // document now matches on a alone. prune() then answers with the operand that is left.
    termNamed("b")->setIgnored(1);
    EXPECT_EQ(SearchNode::matchesDoc(tree_->root(), 7, nullptr), 1);
    EXPECT_EQ(SearchNode::prune(tree_->root()), termNamed("a"));
    // With both sides ignored nothing remains to search for, so the root is removable and prune()
    // returns null.
    termNamed("a")->setIgnored(1);
    EXPECT_EQ(SearchNode::isRemovable(tree_->root()), 1);
    EXPECT_EQ(SearchNode::prune(tree_->root()), nullptr);

    ASSERT_EQ(parse("a OR b"), 0);
    termNamed("a")->setIgnored(1);
    EXPECT_EQ(SearchNode::prune(tree_->root()), termNamed("b"));

    ASSERT_EQ(parse("NOT apple"), 0);
    EXPECT_EQ(SearchNode::matchesDoc(tree_->root(), 1, nullptr), 1);
    // Tells whether a document holding none of the words can match. It can for NOT apple, with or
    // without a file condition, but not for apple, as the last case shows.
    EXPECT_EQ(SearchNode::matchesWithoutTerms(tree_->root()), 1);

    ASSERT_EQ(parse("NOT apple", 0, "xfilter(name \"*.txt\")"), 0);
    SearchNode *filter = tree_->root()->right;
    ASSERT_EQ(filter->type, connXFilter);
    EXPECT_EQ(SearchNode::matchesWithoutTerms(tree_->root()), 1);
    // The bit set holds one bit per document id and has to be sized before a bit is set.
    filter->filterBits.resize(20);
    filter->filterBits.set(4);
    EXPECT_EQ(SearchNode::selectsDoc(tree_->root(), 4), 1);
    EXPECT_EQ(SearchNode::selectsDoc(tree_->root(), 5), 0);
    // Gives the filter node the document's id when its bit is set and 0 otherwise, so the filter
    // then takes part in matching by id like a word does. Here 4 is selected and 5 is not.
    SearchNode::setFilterDoc(tree_->root(), 4);
    EXPECT_EQ(filter->currentDoc, 4);
    SearchNode::setFilterDoc(tree_->root(), 5);
    EXPECT_EQ(filter->currentDoc, 0);

    ASSERT_EQ(parse("apple", 0, "xfilter(name \"*.txt\")"), 0);
    EXPECT_EQ(SearchNode::matchesWithoutTerms(tree_->root()), 0);
}

TEST_F(SearchTreeTest, MergesTheHitsOfEveryMatchingKey)
{
    // Two keys of one term (say apple and apples): each list holds
    // document 5, with positions of its own and one in common.
    MemoryBuffer buffer;
    RefWriter writer;
    writer.attach(&buffer);
    const std::vector<std::vector<int32_t>> keys = {{9, 4}, {7, 4}};
    std::vector<int32_t> heads;
    for (const std::vector<int32_t> &cites : keys) {
        // The first head is 0 + 1 = 1 because of the filler byte written below; the second is
        // simply the buffer's end, where the next list begins.
        heads.push_back(static_cast<int32_t>(buffer.bytes().size()) + (heads.empty() ? 1 : 0));
        buffer.seek(static_cast<int32_t>(buffer.bytes().size()));
        if (heads.size() == 1)
            buffer.putc(0x5A);  // a list does not start at offset 0
        writer.open(heads.back());
        writer.putId(5);
        CiteTable table;
        for (int32_t p : cites)
            table.add(p);
        writer.writeCites(table);
        writer.endList(0);
    }
    buffer.bytes();
    ASSERT_EQ(parse("apple"), 0);
    SearchNode *apple = tree_->root();
    // Reset once, before the loop, so that the second key's positions join those of the first.
    // Lists {9, 4} and {7, 4} merge to 4, 7, 9 with the shared 4 kept once.
    SearchNode::resetForDocument(apple);
    for (int32_t head : heads) {
        RefReader reader;
        reader.attach(&buffer);
        ASSERT_EQ(reader.open(head), 0);
        ASSERT_EQ(reader.getId(), 5);
        EXPECT_EQ(apple->mergeHits(reader), 0);
    }
    // The test sets the document id itself after the merge, since the node has to stand at 5 for
    // its hits to belong to that document.
    apple->currentDoc = 5;
    EXPECT_EQ(positions(*apple->hits), (std::vector<int32_t>{4, 7, 9}));
}

// ---- evaluation on positions ----------------------------------------------------------

struct PositionCase {
    // hits gives each word its positions, and positions the expected result in rising order. match
    // is kept apart because a request such as NOT x can match with no position to show.
    const char *request;
    std::map<std::string, std::vector<int32_t>> hits;
    std::vector<int32_t> positions;
    int match;
};

TEST_F(SearchTreeTest, EvaluatesHitPositions)
{
    // In the first case 4 and 5 drop out because c would have to stand at 6. For a NOT W/3 b, the
    // a at 5 is two away from the b at 7 and goes, while 30 stays. The TO range runs from 2 to 6,
    // so apple at 4 is inside it and 8 is not. AND NOT fails on a b anywhere in the document.
    const PositionCase cases[] = {
        {"a b c", {{"a", {1, 4}}, {"b", {2, 5}}, {"c", {3}}}, {1, 2, 3}, 1},
        {"a b", {{"a", {2}}, {"b", {3}}}, {2, 3}, 1},
        {"a b", {{"a", {1}}, {"b", {2}}}, {1, 2}, 1},
        {"a b", {{"a", {1}}, {"b", {3}}}, {}, 0},
        {"a W/3 b", {{"a", {10}}, {"b", {12}}}, {10, 12}, 1},
        {"a W/3 b", {{"a", {10}}, {"b", {20}}}, {}, 0},
        {"a W/3 b", {{"a", {10}}, {"b", {14}}}, {}, 0},   // distance N + 1 is not within
        {"a W/3 b", {{"a", {10}}, {"b", {13}}}, {10, 13}, 1},
        {"a NOT W/3 b", {{"a", {5, 30}}, {"b", {7}}}, {30}, 1},
        {"a AND NOT b", {{"a", {2, 6}}}, {2, 6}, 1},
        {"a AND NOT b", {{"a", {2, 6}}, {"b", {9}}}, {}, 0},
        {"a AND b", {{"a", {4}}, {"b", {4, 8}}}, {4, 8}, 1},
        {"a OR b", {{"a", {4}}, {"b", {4}}}, {4}, 1},
        {"chapter TO end CONTAINS apple",
         {{"chapter", {2}}, {"end", {6}}, {"apple", {4, 8}}},
         {4},
         1},
        {"chapter TO end CONTAINS apple", {{"chapter", {2}}, {"end", {6}}, {"apple", {8}}}, {}, 0},
        {"NOT x", {}, {}, 1},
        {"NOT x", {{"x", {3}}}, {}, 0},
    };
    for (const PositionCase &c : cases) {
        SCOPED_TRACE(c.request);
        ASSERT_EQ(parse(c.request), 0);
        feed(*tree_, 3, c.hits);
        CiteTable out;
        // Starts at -1 so that a call which never sets the count fails even where 0 is expected.
        int32_t count = -1;
        EXPECT_EQ(SearchNode::evaluateHits(tree_->root(), out, 3, count), c.match);
        EXPECT_EQ(positions(out), c.positions);
        EXPECT_EQ(count, static_cast<int32_t>(c.positions.size()));
    }
}

TEST_F(SearchTreeTest, FileScanHitsAreReversedBeforeEvaluation)
{
    ASSERT_EQ(parse("a b"), 0);
    SearchNode::resetForDocument(tree_->root());
    for (SearchNode *t : tree_->terms())
        t->currentDoc = 1;
    SearchNode *a = termNamed("a");
    SearchNode *b = termNamed("b");
    // A file scan meets words from front to back, so hits arrive rising, while evaluation needs
    // them falling.
    for (int32_t p : {1, 5})
        a->addHit(p);
    for (int32_t p : {2, 9})
        b->addHit(p);
    // Must come after the last addHit and before evaluation. The phrase is then found at 1 and 2;
    // the a at 5 would need a b at 6.
    SearchNode::reverseHits(tree_->root());
    CiteTable out;
    int32_t count = 0;
    EXPECT_EQ(SearchNode::evaluateHits(tree_->root(), out, 1, count), 1);
    EXPECT_EQ(positions(out), (std::vector<int32_t>{1, 2}));
}

// Brute force from plain definitions over one document of words.
class BruteForce {
public:
    explicit BruteForce(const std::vector<std::string> &doc) : doc_(doc) {}
    std::set<int32_t> word(const std::string &w) const
    {
        std::set<int32_t> out;
        // Positions count from 1, so index 0 is position 1, as in the hit tables.
        for (size_t i = 0; i < doc_.size(); ++i)
            if (doc_[i] == w)
                out.insert(static_cast<int32_t>(i + 1));
        return out;
    }
    std::set<int32_t> phrase(const std::vector<std::string> &words) const
    {
        std::set<int32_t> out;
        // Written as a sum because subtracting the unsigned sizes would wrap when the phrase is
        // longer than the document. For "a b" in the document a b a b the result is 1, 2, 3, 4.
        for (size_t s = 0; s + words.size() <= doc_.size(); ++s) {
            bool all = true;
            for (size_t k = 0; k < words.size() && all; ++k)
                all = doc_[s + k] == words[k];
            if (all)
                for (size_t k = 0; k < words.size(); ++k)
                    out.insert(static_cast<int32_t>(s + k + 1));
        }
        return out;
    }
    static std::set<int32_t> both(const std::set<int32_t> &a, const std::set<int32_t> &b)
    {
        // AND gives nothing unless both sides occur; when they do, the positions of both are kept.
        if (a.empty() || b.empty())
            return {};
        std::set<int32_t> out = a;
        out.insert(b.begin(), b.end());
        return out;
    }
    static std::set<int32_t> either(const std::set<int32_t> &a, const std::set<int32_t> &b)
    {
        std::set<int32_t> out = a;
        out.insert(b.begin(), b.end());
        return out;
    }
    static bool near(int32_t p, const std::set<int32_t> &other, int32_t n)
    {
        // Finds the first position not below p - n and checks that it is not above p + n, so both
        // ends count. With p = 10 and n = 3, a word at 13 is near and one at 14 is not.
        auto it = other.lower_bound(p - n);
        return it != other.end() && *it <= p + n;
    }
    // Judges each position of a by itself, so a phrase can lose one word and keep the other. With
    // a b at 5 and 6, c at 9 and n = 3, position 6 is dropped and 5 stays. Positions of b are not
    // returned.
    static std::set<int32_t> notWithin(const std::set<int32_t> &a, const std::set<int32_t> &b,
                                       int32_t n)
    {
        std::set<int32_t> out;
        for (int32_t p : a)
            if (!near(p, b, n))
                out.insert(p);
        return out;
    }
    // The occurrences of a phrase, each the positions of its words.
    std::vector<std::set<int32_t>> occurrences(const std::vector<std::string> &words) const
    {
        // Keeps each occurrence as its own group, where phrase() merges them into one set.
        // within() needs the groups in order to keep or drop an occurrence as a whole.
        std::vector<std::set<int32_t>> out;
        for (size_t s = 0; s + words.size() <= doc_.size(); ++s) {
            std::set<int32_t> one;
            // Stops at the first word that differs, so a group smaller than the phrase marks a
            // failed start.
            for (size_t k = 0; k < words.size() && doc_[s + k] == words[k]; ++k)
                one.insert(static_cast<int32_t>(s + k + 1));
            if (one.size() == words.size())
                out.push_back(one);
        }
        return out;
    }
    // Each position its own occurrence.
    static std::vector<std::set<int32_t>> single(const std::set<int32_t> &positions)
    {
        std::vector<std::set<int32_t>> out;
        for (int32_t p : positions)
            out.push_back({p});
        return out;
    }
    // W/N: every occurrence of either side with a word within n of a word
    // of the other side, with all its words.
    static std::set<int32_t> within(const std::vector<std::set<int32_t>> &a,
                                    const std::vector<std::set<int32_t>> &b, int32_t n)
    {
        // all holds every position of each side without grouping, and near() measures against
        // that. In a b x c d with a b W/2 c d, b at 2 and c at 4 are close enough, so both groups
        // stay whole and the result is 1, 2, 4, 5, though a at 1 is three away from c.
        std::set<int32_t> all[2];
        for (const auto &g : a)
            all[0].insert(g.begin(), g.end());
        for (const auto &g : b)
            all[1].insert(g.begin(), g.end());
        std::set<int32_t> out;
        for (int side = 0; side < 2; ++side)
            for (const auto &g : side == 0 ? a : b) {
                bool isNear = false;
                for (int32_t p : g)
                    isNear = isNear || near(p, all[1 - side], n);
                if (isNear)
                    out.insert(g.begin(), g.end());
            }
        return out;
    }
    static std::set<int32_t> within(const std::set<int32_t> &a, const std::set<int32_t> &b,
                                    int32_t n)
    {
        return within(single(a), single(b), n);
    }

private:
    std::vector<std::string> doc_;
};

struct RandomCase {
    const char *request;
    // Works out the wanted positions from the plain definitions, independently of the tree. An
    // empty set stands for a document that does not match.
    std::function<std::set<int32_t>(const BruteForce &)> expected;
};

TEST_F(SearchTreeTest, AgreesWithABruteForceEvaluator)
{
    using B = BruteForce;
    const RandomCase cases[] = {
        {"a b", [](const B &f) { return f.phrase({"a", "b"}); }},
        {"a b c", [](const B &f) { return f.phrase({"a", "b", "c"}); }},
        {"a AND b", [](const B &f) { return B::both(f.word("a"), f.word("b")); }},
        {"a OR b", [](const B &f) { return B::either(f.word("a"), f.word("b")); }},
        {"a b OR c",
         [](const B &f) { return B::either(f.phrase({"a", "b"}), f.word("c")); }},
        {"a b AND c",
         [](const B &f) { return B::both(f.phrase({"a", "b"}), f.word("c")); }},
        {"a NOT W/2 b", [](const B &f) { return B::notWithin(f.word("a"), f.word("b"), 2); }},
        {"a b NOT W/3 c",
         [](const B &f) { return B::notWithin(f.phrase({"a", "b"}), f.word("c"), 3); }},
        {"a W/2 b", [](const B &f) { return B::within(f.word("a"), f.word("b"), 2); }},
        {"a W/4 c", [](const B &f) { return B::within(f.word("a"), f.word("c"), 4); }},
        {"a b W/3 c",
         [](const B &f) { return B::within(f.occurrences({"a", "b"}), B::single(f.word("c")), 3); }},
        {"a b c W/1 d",
         [](const B &f) { return B::within(f.occurrences({"a", "b", "c"}), B::single(f.word("d")), 1); }},
        {"a b W/2 c d",
         [](const B &f) { return B::within(f.occurrences({"a", "b"}), f.occurrences({"c", "d"}), 2); }},
        {"c W/2 a b",
         [](const B &f) { return B::within(B::single(f.word("c")), f.occurrences({"a", "b"}), 2); }},
        {"(a OR d) W/1 c",
         [](const B &f) { return B::within(B::either(f.word("a"), f.word("d")), f.word("c"), 1); }},
    };
    // A fixed seed, so every run checks the same documents and a failure can be repeated.
    std::mt19937 random(20261226);
    // Four words in documents of 1 to 24 make phrases and near hits frequent. Words a request does
    // not use still take up positions, and feed() passes over them.
    const char *vocabulary[] = {"a", "b", "c", "d"};
    for (const RandomCase &c : cases) {
        SCOPED_TRACE(c.request);
        ASSERT_EQ(parse(c.request), 0);
        int failures = 0;
        // Gives up on a request after three failures, since one fault would otherwise repeat
        // through hundreds of documents.
        for (int round = 0; round < 400 && failures < 3; ++round) {
            std::vector<std::string> doc(1 + random() % 24);
            std::map<std::string, std::vector<int32_t>> hits;
            for (size_t i = 0; i < doc.size(); ++i) {
                doc[i] = vocabulary[random() % 4];
                hits[doc[i]].push_back(static_cast<int32_t>(i + 1));
            }
            feed(*tree_, 2, hits);
            const std::set<int32_t> want = c.expected(BruteForce(doc));
            CiteTable out;
            int32_t count = 0;
            const int match = SearchNode::evaluateHits(tree_->root(), out, 2, count);
            std::string text;
            for (const std::string &w : doc)
                text += w + " ";
            const std::vector<int32_t> got = positions(out);
            const std::vector<int32_t> wanted(want.begin(), want.end());
            // Match and positions can be tied together because every request in the table needs a
            // hit to match. A request like NOT x, which matches without positions, would break
            // this check if added.
            const bool ok =
                match == (want.empty() ? 0 : 1) && got == wanted;
            std::string seen;
            for (int32_t p : got)
                seen += std::to_string(p) + " ";
            EXPECT_TRUE(ok) << "document: " << text << " match " << match << " positions " << seen;
            failures += ok ? 0 : 1;
        }
    }
}

// ---- scores ----------------------------------------------------------------------------

TEST_F(SearchTreeTest, ScoresByWeightsAndRelevance)
{
    ASSERT_EQ(parse("apple:3 AND pie"), 0);
    feed(*tree_, 1, {{"apple", {4, 9}}, {"pie", {5}}});
    CiteTable docHits;
    ASSERT_EQ(SearchNode::matchesDoc(tree_->root(), 1, &docHits), 1);
    // Hits times term weight times user weight, summed over the terms: apple gives 2 x 1 x 3 = 6
    // and pie 1 x 1 x 1 = 1.
    EXPECT_EQ(tree_->calcScore(docHits), 7);

    ASSERT_EQ(parse("apple", searchNatural), 0);
    ASSERT_TRUE(tree_->hasRanked);
    SearchNode *apple = tree_->root();
    apple->weight = static_cast<int16_t>(termWeight(1000, 10));
    EXPECT_EQ(apple->weight, 212);
    feed(*tree_, 1, {{"apple", {1, 2, 3}}});
    // The table still holds the hits of the previous request, and calcScore counts the hits it is
    // given, so it is emptied first.
    docHits.clear();
    ASSERT_EQ(SearchNode::matchesDoc(tree_->root(), 1, &docHits), 1);
    // Three hits at weight 212 make 636. Relevance then scales the score by its second argument:
    // 400 gives 5 times 636, and 0 is accepted and gives 100 times 636. A weight of 0 brings both
    // results to 0.
    EXPECT_EQ(tree_->calcScore(docHits), 636);
    EXPECT_EQ(tree_->relevance(docHits, 400), 3180);
    EXPECT_EQ(tree_->relevance(docHits, 0), 63600);
    apple->weight = 0;
    EXPECT_EQ(tree_->calcScore(docHits), 0);
    EXPECT_EQ(tree_->relevance(docHits, 400), 0);
}

TEST_F(SearchTreeTest, TheDebugLogShowsTheTreeAndEveryScore)
{
    const char *tmp = std::getenv("TMPDIR");
    const std::string log = std::string(tmp != nullptr ? tmp : "/tmp") + "/searchtree_test.log";
    ASSERT_EQ(debugLogOpen(log.c_str(), 0), 0);
    host_.clear();
    ASSERT_EQ(parse("apple:3 AND pie"), 0);
    feed(*tree_, 1, {{"apple", {4, 9}}, {"pie", {5}}});
    CiteTable docHits;
    SearchNode::matchesDoc(tree_->root(), 1, &docHits);
    EXPECT_EQ(tree_->calcScore(docHits), 7);
    // The log is closed and its file removed unread, because the lines checked below are those the
    // fake host collected.
    debugLogStop();
    std::remove(log.c_str());
    auto logged = [&](const std::string &line) {
        const auto &lines = host_.logLines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(logged("Parsed request: (apple:3 AND pie)"));
    EXPECT_TRUE(logged("AddMarks: result = pie"));
    EXPECT_TRUE(logged("calcScore -- hitTable:  {3: 4 5 9 }"));
    // The braces show the number of hits and then their positions, so {2: 4 9 } is two hits, and 2
    // x 1 x 3 gives the 6.
    EXPECT_TRUE(logged("calcScore: \"apple:3\" weight: 1 userWeight: 3 {2: 4 9 } score = 6"));
    EXPECT_TRUE(logged("calcScore: \"pie\" weight: 1 userWeight: 1 {1: 5 } score = 1"));
    EXPECT_TRUE(logged("calcScore returns 7 (7)"));
}

TEST_F(SearchTreeTest, PositionScoresCountOnlyTheDocumentsHits)
{
    // The apple at 20 is not within 1 of pie at 5, so evaluation leaves just 4 and 5. The score
    // must follow that table and not the term's own hits: 2 + 1 = 3, where counting both apples
    // would give 5.
    ASSERT_EQ(parse("apple:2 W/1 pie"), 0);
    ASSERT_TRUE(tree_->needsPositions);
    feed(*tree_, 1, {{"apple", {4, 20}}, {"pie", {5}}});
    CiteTable out;
    int32_t count = 0;
    ASSERT_EQ(SearchNode::evaluateHits(tree_->root(), out, 1, count), 1);
    EXPECT_EQ(positions(out), (std::vector<int32_t>{4, 5}));
    EXPECT_EQ(tree_->calcScore(out), 2 * 1 + 1 * 1);
}

TEST(TermWeight, FollowsTheFormulaAndGuardsZero)
{
    // The result does not rise steadily with the first argument: with 10 as the second, 1000 gives
    // 212, 10 gives 0 and 5 gives 4. A zero in either place gives 0.
    EXPECT_EQ(termWeight(1000, 10), 212);
    EXPECT_EQ(termWeight(0, 5), 0);
    EXPECT_EQ(termWeight(5, 0), 0);
    EXPECT_EQ(termWeight(5, 10), 4);
    EXPECT_EQ(termWeight(10, 10), 0);
}

TEST(ReaderLimit, HoldsTheOptionToTheHeapsRange)
{
    // The limit is held between 100 and 32767: 50 is raised, 500 passes unchanged and a million is
    // cut.
    EXPECT_EQ(readerLimit(50), 100);
    EXPECT_EQ(readerLimit(500), 500);
    EXPECT_EQ(readerLimit(1000000), 32767);
    // Without an argument the limit comes from the default index options and is held to the same
    // range.
    EXPECT_EQ(readerLimit(), 500);
    defaultIndexSearchOptions().setMaxWordsToRetrieve(1000000);
    EXPECT_EQ(readerLimit(), 32767);
    // The options are process-wide, so the default is put back for the tests that run later.
    defaultIndexSearchOptions().setMaxWordsToRetrieve(IndexSearchOptions::kDefaultMaxWords);
}

}  // namespace
