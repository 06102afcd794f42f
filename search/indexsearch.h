// IndexSearch: the search of one index folder for the searcher's current
// tree. It opens the folder through the searcher's TextDB, looks every term
// up in the word keys (RefControl), merges the document-id lists, largest
// id first, decides per document on ids alone whether the tree can hold,
// collects or evaluates the hit positions, scores, reads the document
// record when the searcher will use it (its callback hears the names, the
// results writer keeps the document; else only the record's cancel state,
// which the TextDB remembers) and hands every live document to
// Searcher::writeFound. Documents
// that may satisfy the tree without any of its terms (NOT requests, file
// filters) are kept in a bit vector of candidates and reported, without
// hits, after the merge in rising id order.
//
// A failing index is reported to the user (messages 1, 112, 137, 209) and
// skipped; documents reported before stay reported. The files of the index
// are treated as hostile: ids outside the document table, ids that do not
// fall and records that cannot be read are passed over, never reported.
//
// Built and deleted by Searcher::searchIndex, on the searcher's thread; the
// index stays open in the searcher's TextDB afterwards.
#ifndef SEARCH_INDEXSEARCH_H
#define SEARCH_INDEXSEARCH_H

#include "import/docinfo.h"
#include "import/retrdocinfo.h"
#include "objects/containers/bitvector.h"
#include "search/indexsearchscratch.h"
#include "search/refcontrol.h"
#include "trie/citetable.h"

#include <cstdint>
#include <vector>

class Searcher;
class SearchNode;
class SearchTree;
class TextDB;

class IndexSearch {
public:
    // Over the searcher's tree and index object; ok is 0 (after message 112)
    // when the reader table could not be had.
    IndexSearch(Searcher *searcher, TextDB *db, const char *folder);
    ~IndexSearch();
    IndexSearch(const IndexSearch &) = delete;
    IndexSearch &operator=(const IndexSearch &) = delete;

    // The search of the index: 0, or -1 when the index was skipped or its
    // search broken off (the searcher goes on with the next folder either
    // way and does not use the result).
    int doSearch();
    // The candidates the merge did not visit, in rising id order, each
    // without hits (count and score 0), until the abort check says stop.
    void reportCandidates();

    // The XFILTER nodes of the subtree get their filter bits: one bit per
    // document that the node's constraints select.
    static void fillFilterBits(SearchNode *node, TextDB &db);

    int32_t ok = 0;
    Searcher *searcher;
    SearchTree *tree;
    SearchNode *root;
    TextDB *db;
    // The searcher's scratch, cleared when the search is made.
    CiteTable &docHits;
    RetrDocInfo &found;
    DocInfo &docInfo;
    BitVector candidates;
    int32_t useCandidates = 0;
    RefControl refs;
    const char *indexName = "?????";
    const char *indexPath;

private:
    // The highest document id that may be read: the information's count,
    // held to the records the document table really has.
    int32_t lastDocId() const;
    // Whether a document the merge has still to deliver may pass the
    // Boolean test of the subtree (SearchNode::matchesDoc): the test with
    // every term present that still has a reader, and every other term
    // absent. The test only ever rises with more terms present, so 0 means
    // none of them can.
    int canStillHold(const SearchNode *node) const;
    // Marks the terms (by their number in the term array) that every
    // document passing the subtree's Boolean test holds: those that
    // SearchNode::matchesDoc needs present on every way to a match. A node
    // that is no term of the array marks nothing.
    void markRequired(const SearchNode *node, std::vector<uint8_t> &required) const;
    // Reads document d; false when it cannot be read or is cancelled.
    bool readLiveDoc(int32_t d);
    // found from docInfo with the given hits, count and score, then
    // Searcher::writeFound.
    void report(const CiteTable *hits, int32_t hitCount, int32_t score);
    // Document d, live and matched, to Searcher::writeFound: its record is
    // read only when the searcher needs it for this score (else found keeps
    // the fields of the document before it, which nothing reads); a
    // cancelled or unreadable document is passed over either way.
    void reportFound(int32_t d, const CiteTable *hits, int32_t hitCount, int32_t score);
    // Reports document d, live by its cancellation state alone, without its
    // record or hits: for a document the searcher will not read.
    void reportUnread(int32_t d, int32_t hitCount, int32_t score);
    // Reports live document d without reading its record, which the
    // results writer asks for at the end if it still keeps the document:
    // for a search whose record can wait (Searcher::recordCanWait).
    void reportWaiting(int32_t d, const CiteTable *hits, int32_t hitCount, int32_t score);
    // The records of the documents still kept that reportWaiting handed
    // on, read before the index is left.
    void fillWaitingRecords();
};

#endif
