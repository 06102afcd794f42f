#include "search/indexsearch.h"

#include "index/constraintset.h"
#include "index/indexfiles.h"
#include "index/textdb.h"
#include "objects/messages/debuglog.h"
#include "objects/messages/messagehandler.h"
#include "objects/messages/messagenumbers.h"
#include "objects/strings/xstring.h"
#include "search/connectortable.h"
#include "search/indexsearchoptions.h"
#include "search/searcher.h"
#include "search/searchnode.h"
#include "search/searchresultswriter.h"
#include "search/searchtree.h"
#include "trie/keysearch.h"
#include "trie/refreader.h"

void Searcher::searchIndex(const char *folder)
{
    debugLog("Searcher::searchIndex");
    {
        IndexSearch search(this, db_, folder);
        if (search.ok == 1)
            search.doSearch();
    }
    debugLog("Searcher::searchIndex Done searching index ", folder);
}

namespace {

SearchNode *const *termArray(const SearchTree *tree)
{
    return tree != nullptr ? tree->terms().data() : nullptr;
}

int32_t termCountOf(const SearchTree *tree) { return tree != nullptr ? tree->termCount() : 0; }

// A tree of ANDs and ORs over words of the index's text (no field, no
// phrase, none ignored), each collecting its hits: a document's hits are
// the union of those of the words on it.
bool plainWordsOnly(const SearchNode *node)
{
    if (node == nullptr)
        return false;
    switch (node->type) {
    case connWord:
        return node->ignored == 0 && node->hasField == 0 && node->hits != nullptr;
    case connAnd:
    case connOr:
        return plainWordsOnly(node->left) && plainWordsOnly(node->right);
    default:
        return false;
    }
}

// The highest document id that can be read. Record 0 of the table is no
// document; an information record that claims more documents than the table
// holds is not believed.
int32_t readableDocs(const TextDB &db)
{
    const int32_t records = db.docTable.isOpen() ? db.docTable.getRecordCount() : 0;
    const int32_t last = records > 1 ? records - 1 : 0;
    return db.info.docCount < last ? db.info.docCount : last;
}

}  // namespace

IndexSearch::IndexSearch(Searcher *owner, TextDB *index, const char *folder)
    : searcher(owner),
      tree(owner->tree()),
      root(tree != nullptr ? tree->root() : nullptr),
      db(index),
      docHits(owner->scratch().docHits),
      found(owner->scratch().found),
      docInfo(owner->scratch().docInfo),
      refs(index, termArray(tree), termCountOf(tree), readerLimit()),
      indexPath(folder)
{
    // As made anew: the record file may be another one since the last
    // search, with its fields in another order.
    docHits.clear();
    found.clear();
    found.forgetFieldIds();
    docInfo.clear();
    docInfo.forgetFieldIds();
    // A document's position map reaches a host that hears it found (the
    // notification's checkpoints) and a results file (its records hold
    // it); a results table keeps none of it.
    docInfo.setReadsMap(owner->job() == nullptr || owner->job()->pReportCallBack != nullptr ||
                        owner->writer() == nullptr || owner->writer()->resultsFile() != nullptr);
    if (tree == nullptr || db == nullptr || folder == nullptr)
        return;
    if (refs.ok != 1) {
        messageHandler.showMsg(msgNotEnoughMemory);
        return;
    }
    ok = 1;
}

IndexSearch::~IndexSearch() { docHits.clear(); }

int32_t IndexSearch::lastDocId() const { return readableDocs(*db); }

bool IndexSearch::readLiveDoc(int32_t d)
{
    if (db->getDocInfo(d, docInfo, true) != 0) {
        debugLogValue("IndexSearch -- no document record for id ", d);
        return false;
    }
    if (docInfo.isCancelled != 0) {
        debugLog("Retrieved but cancelled -- ", docInfo.FileName.c_str());
        return false;
    }
    return true;
}

void IndexSearch::report(const CiteTable *hits, int32_t hitCount, int32_t score)
{
    found.DocInfo::copyFrom(docInfo);
    found.hits().clear();
    if (hits != nullptr)
        found.hits().copyFrom(*hits);
    found.HitCount = hitCount;
    found.Score = score;
    searcher->writeFound(found);
}

void IndexSearch::reportFound(int32_t d, const CiteTable *hits, int32_t hitCount, int32_t score)
{
    if (searcher->needsRecord(score)) {
        if (searcher->recordCanWait()) {
            reportWaiting(d, hits, hitCount, score);
            return;
        }
        if (readLiveDoc(d))
            report(hits, hitCount, score);
        return;
    }
    reportUnread(d, hitCount, score);
}

void IndexSearch::reportUnread(int32_t d, int32_t hitCount, int32_t score)
{
    // Nothing will read the record: only whether the document is live, which
    // the index object remembers from one search to the next.
    if (db->docCancelled(d) != 0)
        return;
    found.DocId = d;
    found.hits().clear();
    found.HitCount = hitCount;
    found.Score = score;
    searcher->writeFound(found);
}

void IndexSearch::reportWaiting(int32_t d, const CiteTable *hits, int32_t hitCount, int32_t score)
{
    // The same test of liveness as reportUnread's; the record itself is
    // read by fillWaitingRecords if the document is still kept then.
    if (db->docCancelled(d) != 0)
        return;
    found.DocInfo::clear();
    found.DocId = d;
    found.hits().clear();
    if (hits != nullptr)
        found.hits().copyFrom(*hits);
    found.HitCount = hitCount;
    found.Score = score;
    searcher->writeFound(found, true);
}

void IndexSearch::fillWaitingRecords()
{
    SearchResultsWriter *writer = searcher->writer();
    if (writer == nullptr)
        return;
    writer->fillRecords([this](RetrDocInfo &doc) {
        if (db->getDocInfo(doc.DocId, docInfo, true) != 0)
            return false;
        doc.DocInfo::copyFrom(docInfo);
        return true;
    });
}

int IndexSearch::doSearch()
{
    debugLog("IndexSearch::doSearch() 1");
    if (db->openIndex(indexPath, kIndexModeRead, kIndexSearchMask) != 0) {
        db->logIndexDirectory();
        // A reader lock left behind would keep writers out of a broken index
        // until the searcher searches another folder.
        db->close(kIndexWhole);
        return -1;
    }
    indexName = db->info.name;
    if (db->open(kIndexModeRead, kIndexFileK) != 0) {
        messageHandler.showMsgf(msgUnableToAccessIndex, indexPath);
        db->close(kIndexWhole);
        return -1;
    }
    debugLog("IndexSearch::doSearch() 2");
    db->open(kIndexModeRead, kIndexFileN);
    searcher->notifyName(searchSourceStarts, indexName, 0, 0);

    for (int32_t i = 0; i < tree->termCount(); ++i)
        if (refs.addTerm(tree->term(i), i, searcher) == -1)
            return -1;

    root = SearchNode::prune(root);
    if (root == nullptr)
        return 0;

    refs.start();
    if (tree->hasFilter != 0)
        fillFilterBits(root, *db);

    debugLog("IndexSearch::doSearch() 3");
    useCandidates = SearchNode::matchesWithoutTerms(root);
    if (useCandidates != 0) {
        const int32_t last = lastDocId();
        candidates.resize(last + 20);
        if (candidates.isGood() == 0) {
            messageHandler.showMsg(msgNotEnoughMemory);
            useCandidates = 0;
        } else if (tree->hasFilter == 0) {
            candidates.setAll();
        } else if (root->type == connXFilter) {
            if (root->filterBits.isGood() != 0)
                candidates = root->filterBits;
            else
                candidates.clearAll();
        } else {
            for (int32_t d = 1; d <= last; ++d)
                if (SearchNode::selectsDoc(root, d) != 0)
                    candidates.set(d);
        }
    }

    debugLog("IndexSearch::doSearch() 4");
    debugLogValue("NPO = ", tree->needsPositions);

    // Nobody hears the abort queries or the log's count of the documents
    // taken, and no candidate waits for the merge to pass it: the merge may
    // end as soon as no document that is left can satisfy the tree.
    const bool mayEndEarly = useCandidates == 0 && tree->hasFilter == 0 && searcher->job() != nullptr &&
                             searcher->job()->pReportCallBack == nullptr && !debugLogIsHeard();
    // A request of one word whose count alone is its score: a document that
    // nothing will read needs only the count of its hits, which the list
    // gives without its positions.
    const bool countsSuffice = tree->needsPositions == 0 && tree->hasRanked == 0 && tree->hasUserWeights == 0 &&
                               tree->hasFilter == 0 && useCandidates == 0 && tree->termCount() == 1 &&
                               root == tree->term(0) && root->type == connWord && root->ignored == 0 &&
                               root->hits != nullptr;
    // Distinct words, each of one key: no position of a document holds two
    // of them, so the count of the union of their hits is the sum of their
    // counts, which the lists mostly give without the positions.
    const bool countsAdd = !countsSuffice && tree->needsPositions == 0 && tree->hasRanked == 0 &&
                           tree->hasUserWeights == 0 && tree->hasFilter == 0 && useCandidates == 0 &&
                           plainWordsOnly(root) && refs.distinctKeys();
    // Where nobody hears which documents the merge passes, one that lacks a
    // term every match holds is passed over inside the lists, without its
    // turn through the tree.
    std::vector<uint8_t> required;
    bool passUnmatched = false;
    if (mayEndEarly && tree->termCount() >= 2 && refs.count <= RefControl::kMostToPass) {
        required.assign(static_cast<size_t>(tree->termCount()), 0);
        markRequired(root, required);
        for (const uint8_t r : required)
            passUnmatched = passUnmatched || r != 0;
    }
    bool countsWorthIt = false;
    int32_t taken = 0;
    bool broken = false;
    for (;;) {
        if (passUnmatched)
            refs.passBelowRequired(required.data());
        if (mayEndEarly && refs.takeTermRanOut() && canStillHold(root) == 0)
            break;
        if (searcher->checkAbort() != 0 || refs.isEmpty())
            break;
        ++taken;
        SearchNode::resetForDocument(root);
        const int32_t d = refs.nextDoc();
        if (d < 0) {
            errorHandler.show("s_index: Negative docId");
            broken = true;
            break;
        }
        if (useCandidates != 0)
            candidates.clear(d);
        if (tree->hasFilter != 0)
            SearchNode::setFilterDoc(root, d);
        docHits.clear();
        if (SearchNode::matchesDoc(root, d, nullptr) == 0) {
            refs.advance(true);
            continue;
        }
        int32_t counted = 0;
        // A count is worth having only once some count would not be kept:
        // the searcher keeps the higher scores first, so one that keeps a
        // single hit keeps every count, and the positions are read at once.
        // The best N only fill up and rise, so once a single hit is not
        // kept it is never kept again.
        if (!countsWorthIt && (countsSuffice || countsAdd))
            countsWorthIt = !searcher->needsRecord(1);
        const bool peeked =
            countsWorthIt && (countsSuffice ? refs.peekHitCount(counted) : refs.countHits(counted));
        if (peeked && counted > 0 && !searcher->needsRecord(counted)) {
            refs.advance(true);
            reportUnread(d, counted, counted);
            continue;
        }
        refs.advance(false);
        int32_t hitCount = 0;
        int matched = 0;
        if (tree->needsPositions == 0) {
            matched = SearchNode::matchesDoc(root, d, &docHits);
            if (matched != 0)
                hitCount = docHits.count();
        } else {
            matched = SearchNode::evaluateHits(root, docHits, d, hitCount);
        }
        if (matched == 0)
            continue;
        if (tree->hasRanked != 0) {
            // The relevance needs the record's word count.
            if (readLiveDoc(d))
                report(&docHits, hitCount, tree->relevance(docHits, docInfo.WordCount));
            continue;
        }
        const int32_t score = tree->hasUserWeights != 0 ? tree->calcScore(docHits) : hitCount;
        reportFound(d, &docHits, hitCount, score);
    }

    debugLogValue("IndexSearch::doSearch() 5, ec = ", taken);
    if (useCandidates != 0 && !broken)
        reportCandidates();
    fillWaitingRecords();
    debugLog("IndexSearch::doSearch() 6");
    return broken ? -1 : 0;
}

int IndexSearch::canStillHold(const SearchNode *node) const
{
    if (node == nullptr)
        return 0;
    switch (node->type) {
    case connWord:
    case connPhrase: {
        if (node->ignored != 0)
            return node->type == connPhrase && node->left != nullptr ? canStillHold(node->left) : 1;
        // A node that is no term of the array is not known to be absent.
        int present = 1;
        for (int32_t i = 0; i < tree->termCount(); ++i)
            if (tree->term(i) == node) {
                present = refs.termLive(i) ? 1 : 0;
                break;
            }
        if (present != 0 && node->type == connPhrase && node->left != nullptr)
            present = canStillHold(node->left);
        return present;
    }
    case connContains:
    case connAnd:
    case connWithin:
    case connTo:
        return canStillHold(node->left) != 0 && canStillHold(node->right) != 0 ? 1 : 0;
    case connNotWithin:
        return canStillHold(node->left);
    case connOr:
        return canStillHold(node->left) != 0 || canStillHold(node->right) != 0 ? 1 : 0;
    case connNot:
    case connXFilter:
        return 1;
    default:
        return 0;
    }
}

void IndexSearch::markRequired(const SearchNode *node, std::vector<uint8_t> &required) const
{
    if (node == nullptr)
        return;
    switch (node->type) {
    case connWord:
    case connPhrase:
        if (node->ignored == 0)
            for (int32_t i = 0; i < tree->termCount(); ++i)
                if (tree->term(i) == node) {
                    required[static_cast<size_t>(i)] = 1;
                    break;
                }
        if (node->type == connPhrase)
            markRequired(node->left, required);
        return;
    case connContains:
    case connAnd:
    case connWithin:
    case connTo:
        markRequired(node->left, required);
        markRequired(node->right, required);
        return;
    case connNotWithin:
        markRequired(node->left, required);
        return;
    default:
        // An OR holds with either side, a NOT and a filter without any term.
        return;
    }
}

void IndexSearch::reportCandidates()
{
    const int32_t last = lastDocId();
    BitVectorIter bits(candidates);
    for (int32_t d = bits.first(); d != 0 && d <= last; d = bits.next()) {
        if (searcher->checkAbort() != 0)
            break;
        reportFound(d, nullptr, 0, 0);
    }
}

void IndexSearch::fillFilterBits(SearchNode *node, TextDB &db)
{
    if (node == nullptr)
        return;
    if (node->type != connXFilter) {
        fillFilterBits(node->left, db);
        fillFilterBits(node->right, db);
        return;
    }
    const int32_t last = readableDocs(db);
    node->filterBits.release();
    node->filterBits.resize(last + 20);
    if (node->filterBits.isGood() == 0) {
        messageHandler.showMsg(msgNotEnoughMemory);
        return;
    }
    BitVector work(last + 1);
    if (work.isGood() == 0) {
        messageHandler.showMsg(msgNotEnoughMemory);
        return;
    }
    if (node->constraints == nullptr)
        return;
    RefReader reader;
    reader.attach(&db.refFile);
    KeySearch search(&db.keyFile, nullptr, 0);
    XString pattern;
    for (int32_t k = 0; k < node->constraints->count(); ++k) {
        char op = 0;
        node->constraints->getConstraint(k, pattern, op);
        work.clearAll();
        for (int32_t offset = search.first(pattern.c_str()); offset >= 0; offset = search.next()) {
            if (offset == 0 || reader.open(offset) != 0)
                continue;
            // Ids fall strictly; a list that rises again is damaged.
            int32_t previous = 0;
            for (int32_t id = reader.getId(); id != 0; id = reader.getId()) {
                if (previous > 0 && id > 0 && id >= previous)
                    break;
                work.set(id);
                reader.skipCites();
                previous = id;
            }
        }
        if (k == 0) {
            if (op == ConstraintSet::kNot)
                work.invert();
            node->filterBits = work;
        } else if (op == ConstraintSet::kAnd) {
            node->filterBits &= work;
        } else if (op == ConstraintSet::kOr) {
            node->filterBits |= work;
        } else if (op == ConstraintSet::kNot) {
            work.invert();
            node->filterBits &= work;
        }
    }
    reader.attach(nullptr);
}
