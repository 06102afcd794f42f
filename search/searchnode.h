// SearchNode: one node of a parsed search request (searchtree.h): a term
// (word, phrase, or an OR of plain words looked up as one term) or a
// connector with at most two children. The node carries what the index
// search and the file scan need for one document: its hits, whether it
// holds the document, and the working fields of the position evaluation
// (HitEvaluation) that decides where and whether a document matches.
//
// Every node is owned by its tree's node list, never by its parent.
// Positions are word numbers from 1; a term's hit table keeps them in
// decreasing order as the index delivers them.
#ifndef SEARCH_SEARCHNODE_H
#define SEARCH_SEARCHNODE_H

#include "objects/containers/bitvector.h"
#include "objects/memory/safenew.h"
#include "objects/strings/xstring.h"

#include <cstdint>
#include <vector>

class CiteTable;
class ConstraintSet;
class RefReader;

// W/N and NOTWITHIN working state of one document.
struct NodeWindow {
    int32_t leftPos = 0;
    int32_t leftLow = 0;
    int32_t leftHigh = 0;
    int32_t rightPos = 0;
    int32_t rightLow = 0;
    int32_t rightHigh = 0;
    int32_t pending = 0;
    int32_t lastLeft = 0;
};

class SearchNode : public SafeObject {
public:
    // Every pointer null, weight and userWeight 1, everything else 0.
    SearchNode();
    // Frees the constraint set and gives the hit table back; not the
    // children.
    ~SearchNode();
    SearchNode(const SearchNode &) = delete;
    SearchNode &operator=(const SearchNode &) = delete;

    // Copies what an OR alternative keeps of its node: text, the flag bytes
    // isTerm .. hasField, currentDoc, phraseWords, weight, userWeight and
    // type.
    void copyFrom(const SearchNode &other);

    // The text of a word or phrase node; null for every other type.
    const char *termText() const;
    bool isWordOrPhrase() const;

    // Appends the printed subtree: words as they are, phrases word by word,
    // connectors as "(left middle right)", NOT as "(not x)", an XFILTER as
    // " ????? ". Walks at most the tree's bounded height.
    void print(XString &out) const;

    // 1 for a node without children, else 1 + the greater child height (a
    // missing child counts 1). Iterative.
    static int32_t height(const SearchNode *node);

    // ---- per document -----------------------------------------------------
    // Clears the per-document fields of the subtree and empties its tables.
    static void resetForDocument(SearchNode *node);
    // Every term node (isTerm) of the subtree without a table gets an empty
    // one from the cite-table pool. -1 after message 112 when one cannot be
    // had (the walk stops there); else 0.
    static int allocateHitTables(SearchNode *node);
    // Unites the positions the reader holds for its current id into the
    // table. -1 when the node has no table, the list is damaged or memory
    // ran out.
    int mergeHits(RefReader &reader);
    // Appends one position. -1 without a table or memory.
    int addHit(int32_t position);
    // Reverses every table of the subtree (the file scan's rising order
    // becomes the index's falling one).
    static void reverseHits(SearchNode *node);
    void setIgnored(uint8_t flag) { ignored = flag; }
    // Every XFILTER node of the subtree: currentDoc = doc when the filter
    // bit of doc is set, else 0.
    static void setFilterDoc(SearchNode *node, int32_t doc);
    // 1 when the subtree holds document doc on document ids alone; with a
    // collector the matching terms' hits are united into it.
    static int matchesDoc(SearchNode *node, int32_t doc, CiteTable *collector);
    // 1 when the subtree can be true for a document without any of its terms.
    static int matchesWithoutTerms(const SearchNode *node);
    // The same for one document, XFILTER nodes answering with their bit.
    static int selectsDoc(const SearchNode *node, int32_t doc);
    // 1 when the subtree holds only ignored terms.
    static int isRemovable(const SearchNode *node);
    // The subtree that replaces node when ignored terms are dropped (null:
    // nothing is left).
    static SearchNode *prune(SearchNode *node);

    // Hit evaluation of one document (HitEvaluation): out gets the root's
    // positions in decreasing order, hitCount their number. 1 when the
    // document matches.
    static int evaluateHits(SearchNode *root, CiteTable &out, int32_t doc, int32_t &hitCount);

    int32_t type = 0;
    SearchNode *prev = nullptr;
    SearchNode *next = nullptr;
    SearchNode *parent = nullptr;
    SearchNode *left = nullptr;
    SearchNode *right = nullptr;
    int8_t depth = 0;
    int32_t docCounter = 0;    // the position the evaluation stands at
    uint8_t isTerm = 0;
    uint8_t isSimple = 0;
    uint8_t state1 = 0;        // found
    uint8_t state2 = 0;        // exhausted
    uint8_t state3 = 0;        // done
    uint8_t state4 = 0;        // held
    uint8_t quoted = 0;
    uint8_t ranked = 0;
    uint8_t ignored = 0;
    uint8_t hasField = 0;
    int32_t currentDoc = 0;
    CiteTable *hits = nullptr;  // term nodes only; from the cite-table pool
    XString text;
    NodeWindow window;
    int16_t distance = 0;
    SearchNode *firstOperand = nullptr;
    SearchNode *secondOperand = nullptr;
    uint8_t phraseWords = 0;
    uint8_t phraseRest = 0;
    int32_t counters[4] = {0, 0, 0, 0};  // low, high, rangeStart, rangeEnd
    BitVector filterBits;
    ConstraintSet *constraints = nullptr;  // XFILTER only; owned
    int16_t weight = 1;
    int16_t userWeight = 1;
    // W/N: positions found near the other operand and not yet returned
    // (rising), and the second operand's positions of the last window.
    std::vector<int32_t> nearHits;
    std::vector<int32_t> recentHits;
};

// The position evaluation of one document: every node yields, in rising
// order, the positions at which it holds within the window its parent
// sets. The document id belongs to the evaluation, so evaluations on
// different threads (with different trees) do not meet.
class HitEvaluation {
public:
    explicit HitEvaluation(int32_t doc) : doc_(doc) {}

    int32_t doc() const { return doc_; }
    // Clears the working fields of the subtree; term tables are rewound and
    // ignored nodes hold the document.
    void resetHitState(SearchNode *node);
    // Builds the tables of OR terms and phrases; the largest position of
    // the subtree's terms.
    int32_t prepareHits(SearchNode *node);
    void setWindow(SearchNode *node, int32_t low, int32_t high);
    // The next position, 0 when there is none.
    int32_t nextHit(SearchNode *node);
    // The whole evaluation (see SearchNode::evaluateHits).
    int run(SearchNode *root, CiteTable &out, int32_t &hitCount);

    int32_t nextTermHit(SearchNode *node);
    int32_t nextAnd(SearchNode *node);
    int32_t nextOr(SearchNode *node);
    int32_t nextNot(SearchNode *node);
    int32_t nextWithin(SearchNode *node);
    int32_t nextNotWithin(SearchNode *node);
    int32_t nextContains(SearchNode *node);
    int32_t mergeNext(SearchNode *node, int32_t l, int32_t r);
    void findRange(SearchNode *node);

private:
    int32_t doc_;
};

#endif
