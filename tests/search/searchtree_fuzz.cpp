// Arbitrary bytes as a search job: the first byte gives the search flags,
// the second the connector list, the rest is the request, with the file
// conditions after its first line break. The request is parsed (macros and a
// user thesaurus installed) and, when it parses, evaluated for a few
// documents whose term hits come from a generator seeded by the input:
// every call must end with its documented results.
#include "include/trvdll.h"
#include "objects/containers/stringset.h"
#include "search/connectortable.h"
#include "search/macrotable.h"
#include "search/searchnode.h"
#include "search/searchservices.h"
#include "search/searchtree.h"
#include "search/userthesaurus.h"
#include "trie/citetable.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace {

// The list that connectorList() hands to the connector table. A change takes effect once the table
// is reset and loads again.
const char *g_list = nullptr;
const char *connectorList() { return g_list; }

class FuzzServices : public SearchEngineServices {
public:
    FuzzServices()
    {
        // "motor vehicle" and "red apple" have two words, so a synonym can bring a phrase into the
        // tree as well as single words.
        const char *sets[][3] = {{"car", "auto", "motor vehicle"}, {"apple", "fruit", "red apple"}};
        for (const auto &words : sets) {
            StringSet set;
            for (const char *w : words)
                set.append(w);
            thesaurus_.addSet(set);
        }
    }
    UserThesaurus *getUserThesaurus() override { return &thesaurus_; }
    ThesaurusInterface *getWordNet() override { return nullptr; }

private:
    UserThesaurus thesaurus_;
};

// The services and the macro table are static because the setters take their addresses, which must
// stay valid for every later input. The macros nest: twice uses cake and cake uses fruit, so
// expansion has to go several levels deep.
void setUp()
{
    static FuzzServices services;
    setSearchServices(&services);
    static MacroTable macros;
    macros.add(MacroEntry("fruit", "apple OR pear"));
    macros.add(MacroEntry("cake", "@fruit W/3 (flour AND sugar)"));
    macros.add(MacroEntry("twice", "@cake @cake"));
    setMacroTable(&macros);
    ConnectorTable::global().setListSource(connectorList);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The initialiser of a static local runs once, so setUp() happens on the first input and not
    // again.
    static bool ready = (setUp(), true);
    (void)ready;
    if (size < 2)
        return 0;
    // Static, so each list keeps one address for the whole run and the pointer comparison below is
    // enough to notice a change.
    static const char *lists[] = {nullptr, "{UND AND} {ODER OR} {NICHT NOT}", "{ODER OR}"};
    const char *list = lists[data[1] % 3];
    if (list != g_list || !ConnectorTable::global().loaded()) {
        g_list = list;
        ConnectorTable::global().reset();
    }
    const std::string text(reinterpret_cast<const char *>(data + 2), size - 2);
    const size_t cut = text.find('\n');
    const std::string request = text.substr(0, cut);
    // Without the npos test, cut + 1 would wrap to 0 and the whole request would be used as file
    // conditions too.
    const std::string conditions = cut == std::string::npos ? std::string() : text.substr(cut + 1);

    trvSearchJob job;
    job.searchFlags = data[0];
    job.fuzziness = static_cast<int16_t>(data[0] % 4);
    // The job keeps a pointer into request, which therefore has to outlive the tree.
    job.request2 = request.c_str();
    std::strncpy(job.fileConditions, conditions.c_str(), sizeof job.fileConditions - 1);
    SearchTree tree(&job, nullptr);
    const int rc = tree.parse();
    // A request may parse (0) or be refused (-1). Any other answer is a failure.
    if (rc != 0 && rc != -1)
        std::abort();
    if (rc != 0 || tree.root() == nullptr)
        return 0;

    // Seeded from the input's size and flag byte, so a failing input replays with the same hits.
    std::minstd_rand random(static_cast<uint32_t>(size * 2654435761u) ^ data[0]);
    for (int32_t doc = 1; doc <= 3; ++doc) {
        SearchNode::resetForDocument(tree.root());
        for (SearchNode *term : tree.terms()) {
            // OR nodes in the term list get no hits of their own. Of the other terms, about one in
            // three is left out of the document.
            if (term->type == connOr || random() % 3 == 0)
                continue;
            term->currentDoc = doc;
            if (random() % 5 == 0)
                term->setIgnored(1);
            // Positions are added falling, as the index delivers them, and stay above 0 because 0
            // ends a walk through a hit table.
            int32_t p = static_cast<int32_t>(1 + random() % 4000);
            for (int32_t k = static_cast<int32_t>(random() % 40); k > 0 && p > 0; --k) {
                term->addHit(p);
                p -= static_cast<int32_t>(1 + random() % 30);
            }
        }
        SearchNode::setFilterDoc(tree.root(), doc);
        CiteTable collected;
        const int matched = SearchNode::matchesDoc(tree.root(), doc, &collected);
        CiteTable out;
        int32_t count = -1;
        const int hit = SearchNode::evaluateHits(tree.root(), out, doc, count);
        // matched and hit are not compared with each other: the first is decided on document ids
        // alone, so "a b" can match there while the positions hold no phrase.
        if ((matched != 0 && matched != 1) || (hit != 0 && hit != 1) || count != out.count())
            std::abort();
        tree.calcScore(out);
        // The second argument runs from 0 to 999, so zero is tried too. The results from here down
        // are not checked; the calls just have to return.
        tree.relevance(out, static_cast<int32_t>(random() % 1000));
        SearchNode::matchesWithoutTerms(tree.root());
        SearchNode::selectsDoc(tree.root(), doc);
        SearchNode::prune(tree.root());
    }
    return 0;
}
