/*
 * Decides whether and where a parsed search tree matches one document, first on document ids and
 * then on word positions. Hits collected into the term nodes' tables are read by evaluateHits,
 * whose HitEvaluation resets the tree, builds OR and phrase tables from the children upwards, sets
 * the root's window and pulls rising positions through nextHit until it returns 0. The reading
 * state sits in the nodes, so a tree can serve one evaluation at a time. Building shifts phrase
 * tables in place, so the tables must be filled anew before the tree is evaluated again.
 */
#include "search/searchnode.h"

#include "index/constraintset.h"
#include "objects/messages/messagehandler.h"
#include "objects/messages/messagenumbers.h"
#include "search/connectortable.h"
#include "trie/citetable.h"
#include "trie/refreader.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

SearchNode::SearchNode() = default;

SearchNode::~SearchNode()
{
    delete constraints;
    if (hits != nullptr)
        citeTablePool().giveBack(hits);
}

void SearchNode::copyFrom(const SearchNode &other)
{
    // The hit table and constraint pointers are left out because the destructor releases both;
    // sharing them would release them twice. The tree links are not copied either.
    text = other.text;
    isTerm = other.isTerm;
    isSimple = other.isSimple;
    state1 = other.state1;
    state2 = other.state2;
    state3 = other.state3;
    state4 = other.state4;
    quoted = other.quoted;
    ranked = other.ranked;
    ignored = other.ignored;
    hasField = other.hasField;
    currentDoc = other.currentDoc;
    phraseWords = other.phraseWords;
    weight = other.weight;
    userWeight = other.userWeight;
    type = other.type;
}

bool SearchNode::isWordOrPhrase() const { return type == connWord || type == connPhrase; }

const char *SearchNode::termText() const { return isWordOrPhrase() ? text.c_str() : nullptr; }

void SearchNode::print(XString &out) const
{
    switch (type) {
    case connWord:
        out << text;
        return;
    case connPhrase:
        // A phrase node holds its last word, and left holds the words before it, so printing left
        // first gives reading order.
        if (left != nullptr) {
            left->print(out);
            out << ' ';
        }
        out << text;
        return;
    case connContains:
    case connAnd:
    case connWithin:
    case connNotWithin:
    case connOr:
    case connTo:
        out << '(';
        if (left != nullptr)
            left->print(out);
        if (type == connWithin)
            out.appendf(" w/%d ", static_cast<int>(distance));
        else if (type == connNotWithin)
            out.appendf(" notw/%d ", static_cast<int>(distance));
        else
            out << ' ' << text << ' ';
        if (right != nullptr)
            right->print(out);
        out << ')';
        return;
    case connNot:
        out << "(not ";
        if (left != nullptr)
            left->print(out);
        out << ')';
        return;
    default:
        out << " ????? ";
        return;
    }
}

int32_t SearchNode::height(const SearchNode *node)
{
    if (node == nullptr)
        return 0;
    int32_t best = 0;
    // Each entry pairs a node with its depth counted from 1; the explicit stack keeps a deep tree
    // from using up the call stack.
    std::vector<std::pair<const SearchNode *, int32_t>> stack;
    stack.emplace_back(node, 1);
    while (!stack.empty()) {
        auto [n, h] = stack.back();
        stack.pop_back();
        best = std::max(best, h + ((n->left != nullptr) != (n->right != nullptr) ? 1 : 0));
        if (n->left != nullptr)
            stack.emplace_back(n->left, h + 1);
        if (n->right != nullptr)
            stack.emplace_back(n->right, h + 1);
    }
    return best;
}

// ---- per document ------------------------------------------------------------

void SearchNode::resetForDocument(SearchNode *node)
{
    if (node == nullptr)
        return;
    // 0 stands for no document, so a node the next document does not touch cannot match on the old
    // id. The tables are emptied but kept for reuse.
    node->currentDoc = 0;
    node->docCounter = 0;
    node->state1 = node->state2 = node->state3 = node->state4 = 0;
    if (node->hits != nullptr)
        node->hits->clear();
    resetForDocument(node->left);
    resetForDocument(node->right);
}

int SearchNode::allocateHitTables(SearchNode *node)
{
    if (node == nullptr)
        return 0;
    if (node->isTerm && node->hits == nullptr) {
        node->hits = citeTablePool().take();
        if (node->hits == nullptr) {
            messageHandler.showMsg(msgNotEnoughMemory);
            return -1;
        }
        node->hits->clear();
    }
    // After a failure the tables already taken stay in their nodes, and the destructors return
    // them to the pool.
    if (allocateHitTables(node->left) != 0)
        return -1;
    return allocateHitTables(node->right);
}

int SearchNode::mergeHits(RefReader &reader)
{
    if (hits == nullptr)
        return -1;
    TempCiteTable delivered;
    if (!delivered)
        return -1;
    // The result is held back until after the union, so whatever the temporary table received is
    // merged even when reading reports a failure.
    const int rc = delivered->addFromReader(reader);
    if (hits->unionWith(*delivered) < 0)
        return -1;
    return rc;
}

int SearchNode::addHit(int32_t position)
{
    if (hits == nullptr)
        return -1;
    // Positions are stored as they come; rising input has to be turned once by reverseHits before
    // the evaluation reads the table.
    return hits->add(position);
}

void SearchNode::reverseHits(SearchNode *node)
{
    if (node == nullptr)
        return;
    if (node->hits != nullptr)
        node->hits->reverse();
    reverseHits(node->left);
    reverseHits(node->right);
}

void SearchNode::setFilterDoc(SearchNode *node, int32_t doc)
{
    if (node == nullptr)
        return;
    if (node->type == connXFilter) {
        // This puts the filter's answer where matchesDoc and setWindow look for it, so it must run
        // before them for each document.
        node->currentDoc = node->filterBits.test(doc) != 0 ? doc : 0;
        return;
    }
    setFilterDoc(node->left, doc);
    setFilterDoc(node->right, doc);
}

int SearchNode::matchesDoc(SearchNode *node, int32_t doc, CiteTable *collector)
{
    if (node == nullptr)
        return 0;
    switch (node->type) {
    case connWord:
    case connPhrase: {
        // An ignored word counts as present, so that it cannot make an AND fail.
        int ok = node->currentDoc == doc || node->ignored != 0;
        // The earlier words are checked without the collector: their single hits are not hits of
        // the phrase.
        if (ok && node->type == connPhrase && node->left != nullptr)
            ok = matchesDoc(node->left, doc, nullptr);
        if (ok && collector != nullptr && node->hits != nullptr)
            collector->unionWith(*node->hits);
        return ok;
    }
    case connContains:
    case connAnd:
    case connWithin:
    case connTo: {
        // Both sides are walked before they are combined, since a short circuit would skip the
        // right side's hits. The collector can therefore hold hits of a connector that turns out
        // false.
        const int l = matchesDoc(node->left, doc, collector);
        const int r = matchesDoc(node->right, doc, collector);
        return l && r;
    }
    // Document ids cannot show how far apart the operands are, so the right one is left to the
    // position evaluation.
    case connNotWithin:
        return matchesDoc(node->left, doc, collector);
    case connOr: {
        const int l = matchesDoc(node->left, doc, collector);
        const int r = matchesDoc(node->right, doc, collector);
        return l || r;
    }
    // The child may hold the document by id and still fail by position; answering 0 here could
    // lose a match that nextNot would find.
    case connNot:
        return 1;
    case connXFilter:
        return node->currentDoc == doc;
    default:
        return 0;
    }
}

namespace {

// matchesWithoutTerms and selectsDoc in one walk; doc < 0: no document.
int withoutTerms(const SearchNode *node, int32_t doc)
{
    if (node == nullptr)
        return 0;
    // Words and phrases count as absent here: (not a) and (not b) gives 1, while a and (not b)
    // gives 0.
    switch (node->type) {
    case connContains:
    case connAnd:
    case connWithin:
    case connTo:
        return withoutTerms(node->left, doc) && withoutTerms(node->right, doc);
    case connOr:
        return withoutTerms(node->left, doc) || withoutTerms(node->right, doc);
    case connNot:
        return !withoutTerms(node->left, doc);
    case connXFilter:
        return doc < 0 ? 1 : node->filterBits.test(doc) != 0;
    default:
        return 0;
    }
}

}  // namespace

int SearchNode::matchesWithoutTerms(const SearchNode *node) { return withoutTerms(node, -1); }

int SearchNode::selectsDoc(const SearchNode *node, int32_t doc)
{
    // A negative id would mean no document to the walk and make each filter answer 1, so it is
    // turned into 0.
    return withoutTerms(node, doc < 0 ? 0 : doc);
}

int SearchNode::isRemovable(const SearchNode *node)
{
    if (node == nullptr)
        return 1;
    if (node->type == connWord)
        return node->ignored;
    // An ignored phrase node speaks for its last word only; the walk goes on to left, and one live
    // earlier word keeps the phrase.
    if (node->type == connPhrase && node->ignored == 0)
        return 0;
    // NOTWITHIN returns positions of its left operand alone, so without that operand the node
    // goes, even if the right one is live.
    if (node->type == connNotWithin && (node->left == nullptr || isRemovable(node->left)))
        return 1;
    if (node->type == connXFilter)
        return 0;
    if (node->left != nullptr && !isRemovable(node->left))
        return 0;
    if (node->right != nullptr && !isRemovable(node->right))
        return 0;
    return 1;
}

SearchNode *SearchNode::prune(SearchNode *node)
{
    if (node == nullptr || isRemovable(node))
        return nullptr;
    // Other types, such as phrases, CONTAINS and NOT, are kept whole because their children have
    // fixed roles.
    if (node->type != connAnd && node->type != connWithin && node->type != connNotWithin &&
        node->type != connOr)
        return node;
    SearchNode *l = prune(node->left);
    SearchNode *r = prune(node->right);
    // A connector with one live side gives way to that side: with "the" ignored, (the and cat)
    // becomes cat. Nothing is freed, because the tree's list owns the nodes.
    if (l == nullptr && r == nullptr)
        return nullptr;
    if (l == nullptr)
        return r;
    if (r == nullptr)
        return l;
    return node;
}

int SearchNode::evaluateHits(SearchNode *root, CiteTable &out, int32_t doc, int32_t &hitCount)
{
    HitEvaluation evaluation(doc);
    return evaluation.run(root, out, hitCount);
}

// ---- position evaluation ---------------------------------------------------

namespace {

// Named access to the slots of counters. Window bounds are inclusive; the range pair serves
// CONTAINS.
inline int32_t &lowOf(SearchNode *n) { return n->counters[0]; }
inline int32_t &highOf(SearchNode *n) { return n->counters[1]; }
inline int32_t &rangeStart(SearchNode *n) { return n->counters[2]; }
inline int32_t &rangeEnd(SearchNode *n) { return n->counters[3]; }
inline bool inWindow(SearchNode *n, int32_t p) { return p >= lowOf(n) && p <= highOf(n); }

}  // namespace

int HitEvaluation::run(SearchNode *root, CiteTable &out, int32_t &hitCount)
{
    out.clear();
    hitCount = 0;
    if (root == nullptr)
        return 0;
    // The order matters: the reset gives ignored nodes the document id that prepareHits tests, and
    // prepareHits supplies the upper end of the root window.
    resetHitState(root);
    const int32_t maxPos = prepareHits(root);
    setWindow(root, 1, maxPos);
    int32_t last = 0;
    for (int32_t p = nextHit(root); p != 0; p = nextHit(root)) {
        // When both operands stand at 7, mergeNext returns 7 and holds the other 7 for the next
        // call; the repeat is dropped here.
        if (p != last)
            out.add(p);
        last = p;
    }
    hitCount = out.count();
    out.reverse();
    // NOT and XFILTER can hold without yielding a position, so a document may match with a hit
    // count of 0.
    return hitCount > 0 || root->state1 != 0 ? 1 : 0;
}

void HitEvaluation::resetHitState(SearchNode *node)
{
    if (node == nullptr)
        return;
    node->state1 = node->state2 = node->state3 = node->state4 = 0;
    node->docCounter = 0;
    node->window = NodeWindow();
    node->nearHits.clear();
    node->recentHits.clear();
    node->phraseRest = 0;
    rangeStart(node) = rangeEnd(node) = 0;
    if (node->isTerm && node->hits != nullptr)
        node->hits->rewind();
    if (node->ignored)
        node->currentDoc = doc_;
    resetHitState(node->left);
    resetHitState(node->right);
}

int32_t HitEvaluation::prepareHits(SearchNode *node)
{
    if (node == nullptr || node->type == connXFilter)
        return 0;
    // Children come first because the tables of OR terms and phrases are built from theirs.
    int32_t m = std::max(prepareHits(node->left), prepareHits(node->right));
    if (!node->isTerm)
        return m;
    CiteTable *table = node->hits;
    if (table != nullptr) {
        if (node->type == connOr) {
            SearchNode *l = node->left;
            SearchNode *r = node->right;
            const bool lHas = l != nullptr && l->currentDoc == doc_ && l->hits != nullptr;
            const bool rHas = r != nullptr && r->currentDoc == doc_ && r->hits != nullptr;
            node->currentDoc = doc_;
            if (lHas && rHas)
                table->setUnion(*l->hits, *r->hits);
            else if (lHas)
                table->copyFrom(*l->hits);
            else if (rHas)
                table->copyFrom(*r->hits);
            else {
                table->clear();
                node->currentDoc = 0;
            }
        } else if (node->type == connPhrase && node->left != nullptr) {
            if (node->currentDoc != doc_)
                return m;
            SearchNode *l = node->left;
            if (l->hits != nullptr) {
                // A phrase's table holds the positions of its last word. For "big red" with big at
                // 4 and 9 and red at 5 and 12, big shifts to 5 and 10, and the intersection leaves
                // 5.
                l->hits->addOffset(1);
                if (!node->ignored) {
                    // If all the earlier words are ignored, their table has no say and the last
                    // word's own hits stand.
                    if (!SearchNode::isRemovable(l))
                        table->intersectWith(*l->hits);
                } else {
                    // With the last word ignored, the shifted positions of the earlier words mark
                    // where it would stand, so the table still refers to the phrase's end.
                    table->copyFrom(*l->hits);
                }
            } else if (!node->ignored) {
                table->clear();
            }
            if (table->isEmpty())
                node->currentDoc = 0;
        }
        // Tables run in decreasing order, so the first stored position is the largest.
        m = std::max(m, table->firstStored());
        table->rewind();
    }
    return m;
}

void HitEvaluation::setWindow(SearchNode *node, int32_t low, int32_t high)
{
    if (node == nullptr)
        return;
    node->state1 = node->state3 = node->state2 = 0;
    lowOf(node) = low;
    highOf(node) = high;
    // A phrase may begin up to its length before the window and reach in.
    const int32_t back = node->isTerm && node->phraseWords > 1 ? node->phraseWords - 1 : 0;
    // For a phrase of 3 words and low 10 the reach is 8; it does not go below position 1.
    const int32_t reach = back < low ? low - back : 1;
    // A held position was read but not yet used. It survives the change of window, because the
    // table's iterator does not go back, unless it now lies before the reach.
    if (node->state4 && node->docCounter < reach)
        node->state4 = 0;
    if (node->type == connXFilter) {
        node->state1 = node->currentDoc == doc_ ? 1 : 0;
        return;
    }
    if (!node->isTerm) {
        // Positions collected for the old window must not leak into the new one.
        node->window = NodeWindow();
        node->nearHits.clear();
        node->recentHits.clear();
        setWindow(node->left, low, high);
        setWindow(node->right, low, high);
        return;
    }
    if (node->currentDoc != doc_ || node->hits == nullptr) {
        node->state2 = 1;
        return;
    }
    // The position last read may lie in an overlapping new window; it still holds there although
    // the iterator has passed it.
    if (node->docCounter != 0 && inWindow(node, node->docCounter))
        node->state1 = 1;
    lowOf(node) = reach;
    // A phrase that reaches into the window from before it holds there
    // with all its words.
    // A phrase that begins before that ends before the window: its later
    // words are passed over with it.
    auto startOf = [node](int32_t at) {
        // In a phrase of 3 words standing at 11 with 1 word to come, the start is 11 - (2 - 1) =
        // 10.
        return node->phraseWords > 1 ? at - (node->phraseWords - 1 - node->phraseRest) : at;
    };
    int32_t p = nextHit(node);
    while (p != 0 && startOf(p) < lowOf(node)) {
        node->phraseRest = 0;
        p = nextTermHit(node);
    }
    // Testing the window has used up this hit, so it is held and the first nextHit returns it
    // again.
    if (p != 0 && p >= lowOf(node) && p <= high) {
        node->state4 = 1;
        node->state1 = 1;
    }
}

int32_t HitEvaluation::nextHit(SearchNode *node)
{
    if (node == nullptr || node->state2 || node->state3)
        return 0;
    // A held position is given out once. If it lies outside the window the node is done for now,
    // but state4 stays set so that a later window can use it.
    if (node->state4) {
        if (node->docCounter != 0 && inWindow(node, node->docCounter)) {
            node->state4 = 0;
            return node->docCounter;
        }
        node->state3 = 1;
        return 0;
    }
    int32_t p = 0;
    switch (node->type) {
    case connWord:
    case connPhrase:
        p = nextTermHit(node);
        break;
    case connContains:
        p = nextContains(node);
        break;
    case connAnd:
        p = nextAnd(node);
        break;
    case connWithin:
        p = nextWithin(node);
        break;
    case connNotWithin:
        p = nextNotWithin(node);
        break;
    case connOr:
        p = node->isTerm ? nextTermHit(node) : nextOr(node);
        break;
    case connNot:
        p = nextNot(node);
        break;
    case connXFilter:
        return 0;
    default:
        p = 0;
        break;
    }
    // The end is remembered until setWindow clears it, so further calls do not read past the
    // window.
    if (p == 0)
        node->state3 = 1;
    return p;
}

int32_t HitEvaluation::nextTermHit(SearchNode *node)
{
    if (node->state2 || node->hits == nullptr)
        return 0;
    if (node->phraseRest >= 1) {
        // The later words of a phrase follow one by one and are not tested against the window, so
        // a phrase that crosses its end comes out complete.
        --node->phraseRest;
        return ++node->docCounter;
    }
    const int32_t p = node->hits->getNext();
    if (p == 0)
        return 0;
    node->docCounter = p;
    if (node->phraseWords > 1) {
        // The stored position is the last word's: 12 in a phrase of 3 words gives 10 now, then 11
        // and 12 through phraseRest.
        node->docCounter = std::max(1, p - node->phraseWords + 1);
        node->phraseRest = static_cast<uint8_t>(node->phraseWords - 1);
    }
    // The hit belongs to a later window. Holding it, with phraseRest untouched, lets that window
    // begin with the whole phrase.
    if (node->docCounter > highOf(node)) {
        node->state4 = 1;
        node->state3 = 1;
        return 0;
    }
    if (node->docCounter >= lowOf(node))
        node->state1 = 1;
    return node->docCounter;
}

int32_t HitEvaluation::mergeNext(SearchNode *node, int32_t l, int32_t r)
{
    if (l == 0)
        return r;
    if (r == 0)
        return l;
    // The smaller position goes out and the other is held for the next call, which keeps the
    // merged order rising.
    if (l < r) {
        node->right->state4 = 1;
        return l;
    }
    node->left->state4 = 1;
    return r;
}

int32_t HitEvaluation::nextAnd(SearchNode *node)
{
    if (node->left == nullptr || node->right == nullptr)
        return 0;
    const int32_t l = nextHit(node->left);
    const int32_t r = nextHit(node->right);
    // state1 stays set for the whole window, so an operand that has run out still counts. With one
    // at 3 and 8 and the other at 5, the result is 3, 5, 8.
    if (node->left->state1 && node->right->state1) {
        node->state1 = 1;
        node->docCounter = mergeNext(node, l, r);
        return node->docCounter;
    }
    return 0;
}

int32_t HitEvaluation::nextOr(SearchNode *node)
{
    if (node->left == nullptr || node->right == nullptr)
        return 0;
    const int32_t l = nextHit(node->left);
    const int32_t r = nextHit(node->right);
    // One side is enough, and a side that holds without positions makes the OR true even when the
    // merge gives 0.
    if (node->left->state1 || node->right->state1) {
        node->state1 = 1;
        node->docCounter = mergeNext(node, l, r);
        return node->docCounter;
    }
    return 0;
}

int32_t HitEvaluation::nextNot(SearchNode *node)
{
    if (node->left == nullptr)
        return 0;
    // One read settles whether the child holds in this window. The answer goes into state1, as NOT
    // has no positions of its own.
    nextHit(node->left);
    if (node->left->state2 || !node->left->state1)
        node->state1 = 1;
    return 0;
}

// W/N yields, rising, every position of either operand that lies within N
// of a position of the other; a phrase counts as one operand position that
// covers its words, and a near phrase gives all of them. The simple operand
// is read once; for each of its positions (each phrase) the other is asked
// within N of it. A found position is returned once no later position of
// the simple operand can add a smaller one. The other operand's positions
// of the last window are kept (a phrase's later words may lie past the
// window), because an iterator does not go back for the next, overlapping
// window.
int32_t HitEvaluation::nextWithin(SearchNode *node)
{
    SearchNode *first = node->firstOperand;
    SearchNode *second = node->secondOperand;
    if (node->left == nullptr || node->right == nullptr || first == nullptr || second == nullptr)
        return 0;
    NodeWindow &w = node->window;  // leftPos: the next position of first; pending: first ended
    const int32_t n = std::max<int32_t>(node->distance, 0);
    std::vector<int32_t> &found = node->nearHits;
    std::vector<int32_t> &recent = node->recentHits;
    std::vector<int32_t> words;  // the simple operand's position, all a phrase's words
    for (;;) {
        if (!w.pending && w.leftPos == 0) {
            w.leftPos = nextHit(first);
            if (w.leftPos == 0)
                w.pending = 1;
        }
        // With N 3 and the next position at 20, the next window starts at 17: 16 can go out, while
        // 17 waits for what that window adds.
        const bool settled =
            !found.empty() && (w.pending || int64_t{found.front()} < int64_t{w.leftPos} - n);
        if (settled) {
            node->docCounter = found.front();
            found.erase(found.begin());
            node->state1 = 1;
            return node->docCounter;
        }
        if (w.pending)
            return 0;
        const int32_t p = w.leftPos;
        w.leftPos = 0;
        words.assign(1, p);
        // The rest of a phrase is read now, so that one window spans from N before its first word
        // to N after its last.
        while (first->isTerm && first->phraseRest > 0) {
            const int32_t q = nextHit(first);
            if (q == 0)
                break;
            words.push_back(q);
        }
        const int32_t lo = std::max(p > n ? p - n : 1, lowOf(node));
        // The sum is formed in 64 bits so that a large position cannot wrap before it is cut to
        // the window.
        const int32_t hi = static_cast<int32_t>(std::min<int64_t>(int64_t{words.back()} + n, highOf(node)));
        // With N 5, first at 6 and 10 and second at 8, the window 1 to 11 reads 8; the window 5 to
        // 15 cannot read it again and finds it here.
        recent.erase(
            std::remove_if(recent.begin(), recent.end(), [lo](int32_t r) { return r < lo; }),
            recent.end());
        // What the other operand gives in the window holds there: a word
        // inside it, a phrase reaching into it with all its words.
        setWindow(second, lo, hi);
        // The comparison keeps the list rising and skips a position that is already in it.
        for (int32_t r = nextHit(second); r != 0; r = nextHit(second))
            if (recent.empty() || r > recent.back())
                recent.push_back(r);
        found.insert(found.end(), recent.begin(), recent.end());
        if (!recent.empty())
            found.insert(found.end(), words.begin(), words.end());
        // Overlapping windows can find the same position twice, and the front must be the smallest
        // for the test above.
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
    }
}

int32_t HitEvaluation::nextNotWithin(SearchNode *node)
{
    SearchNode *l = node->left;
    SearchNode *r = node->right;
    if (l == nullptr || r == nullptr)
        return 0;
    NodeWindow &w = node->window;
    const int32_t n = node->distance;
    for (;;) {
        if (w.leftPos == 0) {
            w.leftPos = nextHit(l);
            if (w.leftPos == 0)
                return 0;
            // A right position still within N rules out this left position without a new window.
            // With N 3, right at 10 and left at 8, 12 and 20, 8 and 12 are skipped; 20 drops the
            // 10 and searches 17 to 23.
            if (w.rightPos != 0 && std::abs(w.leftPos - w.rightPos) > n)
                w.rightPos = 0;
        }
        if (w.rightPos == 0) {
            const int32_t lo = std::max(w.leftPos > n ? w.leftPos - n : 1, lowOf(node));
            const int32_t hi = std::min(w.leftPos + n, highOf(node));
            setWindow(r, lo, hi);
            w.rightPos = nextHit(r);
        }
        if (w.rightPos == 0) {
            node->state1 = 1;
            node->docCounter = w.leftPos;
            w.leftPos = 0;
            return node->docCounter;
        }
        // The left position is rejected, but rightPos is kept for comparison with the next one.
        w.leftPos = 0;
    }
}

void HitEvaluation::findRange(SearchNode *node)
{
    SearchNode *to = node->left;
    SearchNode *s = to->left;
    SearchNode *e = to->right;
    // The search starts after the end of the last range, so ranges do not overlap; rangeEnd must
    // therefore outlive a cleared rangeStart.
    setWindow(to, std::max(lowOf(node), rangeEnd(node) + 1), highOf(node));
    rangeStart(node) = nextHit(s);
    if (rangeStart(node) != 0) {
        // Ends before the start are passed over: start 5 with ends 3 and 9 gives the range 5 to 9.
        // Without an end there is no range.
        do
            rangeEnd(node) = nextHit(e);
        while (rangeEnd(node) != 0 && rangeEnd(node) < rangeStart(node));
    }
    if (rangeEnd(node) == 0)
        rangeStart(node) = 0;
}

int32_t HitEvaluation::nextContains(SearchNode *node)
{
    SearchNode *to = node->left;
    if (to == nullptr || node->right == nullptr || to->type != connTo || to->left == nullptr ||
        to->right == nullptr)
        return 0;
    int32_t p = 0;
    do {
        if (rangeStart(node) == 0) {
            findRange(node);
            if (rangeStart(node) == 0)
                return 0;
            // The right operand sees only the part of the range that lies in this node's own
            // window.
            setWindow(node->right, std::max(rangeStart(node), lowOf(node)),
                      std::min(rangeEnd(node), highOf(node)));
        }
        p = nextHit(node->right);
        // The range is used up, so the next turn of the loop looks for another.
        if (p == 0)
            rangeStart(node) = 0;
        // The right operand may hold in a range without giving a position; that still counts as
        // found, while the loop goes on through the later ranges.
        if (node->right->state1)
            node->state1 = 1;
    } while (p == 0);
    node->docCounter = p;
    return p;
}
