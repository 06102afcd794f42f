// SearchTree: one job's search request made into a checked tree of
// SearchNode objects that the index search and the file scan walk for
// every document. Parsing joins the request with the job's file
// conditions, expands macros, lexes the text, binds connectors by
// parenthesis depth and precedence (XFILTER, NLQ, TO, NOT, OR, NOTWITHIN,
// W/N, AND, CONTAINS; chains group to the left), rewrites NOT W/N into
// NOTWITHIN, makes a quoted text of several words the phrase of its words
// (each quoted), expands natural-language requests and synonyms into balanced
// OR lists, adds the job's marks to every term, writes field names into
// the terms, turns XFILTER expressions into constraint sets, collects the
// terms with their hit tables and reports request errors to the user.
//
// Bounds: a request of 8192 characters or more (after joining and macro
// expansion), more than 127 nested parentheses, a phrase of more than 255
// words or a tree deeper than kMaxHeight gives message 135 and -1; walks
// over a tree are bounded by that height.
//
// A tree belongs to one searcher and is used on its thread only; the parse
// reads the process-wide connector table, macros, alphabet and thesauri
// and changes none of them.
#ifndef SEARCH_SEARCHTREE_H
#define SEARCH_SEARCHTREE_H

#include "objects/strings/xstring.h"
#include "search/searchnode.h"

#include <cstdint>
#include <vector>

class Alphabet;
class CiteTable;
class Searcher;
struct trvSearchJob;

class SearchTree {
public:
    static constexpr int32_t kRequestCapacity = 8192;
    static constexpr int32_t kStartCapacity = 256;   // the request's, grown as needed
    static constexpr int32_t kMaxDepth = 127;        // nested parentheses
    static constexpr int32_t kMaxPhraseWords = 255;
    static constexpr int32_t kMaxHeight = 256;
    static constexpr int32_t kReportCapacity = 10240;

    // Error flags of the checks.
    enum RequestError : uint32_t {
        errParentheses = 0x01,
        errMissingWords = 0x02,
        errWithin = 0x04,
        errTo = 0x10,
        errContains = 0x20,
    };

    // For the job (not owned; it must outlive the parse); `searcher` is
    // handed to the thesauri as an opaque context and may be null.
    SearchTree(const trvSearchJob *job, Searcher *searcher);
    ~SearchTree();
    SearchTree(const SearchTree &) = delete;
    SearchTree &operator=(const SearchTree &) = delete;

    // 0 when the tree is ready; -1 after a macro error (its message), for an
    // empty request (no message), for a request past the bounds (message
    // 135), when a hit table cannot be had (message 112) or for request
    // errors (message 116, the tree keeping its nodes); no memory for a
    // node gives message 112 and -1.
    int parse();

    // Deletes every node; no root, no terms.
    void clear();
    // A new empty node in the node list (owned by the tree). Throws
    // std::bad_alloc when no memory is left.
    SearchNode *newNode();

    SearchNode *root() const { return root_; }
    int32_t termCount() const { return static_cast<int32_t>(terms_.size()); }
    SearchNode *term(int32_t i) const
    {
        return i >= 0 && i < termCount() ? terms_[static_cast<size_t>(i)] : nullptr;
    }
    const std::vector<SearchNode *> &terms() const { return terms_; }
    int32_t nodeCount() const { return static_cast<int32_t>(nodes_.size()); }
    const XString &request() const { return request_; }
    uint32_t errors() const { return errors_; }
    Searcher *searcher() const { return searcher_; }

    int32_t hasRanked = 0;
    int32_t hasUserWeights = 0;
    int32_t needsPositions = 0;
    int32_t hasFilter = 0;

    // The printed tree as the error report shows it: the root, then any
    // subtrees the connectors left unbound, " ??? " between them.
    void print(XString &out) const;

    // Weighted hit count of a document: per term node with a table (not an
    // OR term), weight (userWeight when the tree has user weights) times its
    // hits (those also in docHits when positions are evaluated); NOT and
    // XFILTER subtrees count nothing. Summed in 64 bits, held to 32.
    int32_t calcScore(const CiteTable &docHits) const;
    // 100 x calcScore / sqrt(wordCount), a count below 1 counting 1.
    int32_t relevance(const CiteTable &docHits, int32_t wordCount) const;

private:
    struct Marks {
        int32_t fuzziness;
        int32_t phonic;
        int32_t stemming;
        int32_t synonyms;
    };

    int parseRequest();
    int tooLong();
    int makeNodes(const Alphabet &alphabet, const char *conditions, bool insertAnd);
    void unlink(SearchNode *node);
    int buildStructure();
    void rewriteNotWithin(SearchNode *node);
    void expandNatural(SearchNode *node, const Alphabet &alphabet);
    int splitQuotedPhrases(SearchNode *node);
    void expandOneNatural(SearchNode *node, const Alphabet &alphabet);
    void addAlternative(SearchNode *node, SearchNode *spare, SearchNode *w);
    void addMarks(SearchNode *node, const Marks &marks);
    void expandSynonyms(SearchNode *node);
    void expandOneSynonym(SearchNode *node);
    SearchNode *fixfields(SearchNode *node, const char *field);
    void buildConstraints(SearchNode *node);
    void collectTerms(SearchNode *node);
    void setFlags(const SearchNode *node);
    void markSimple(SearchNode *node);
    void checkNodes(SearchNode *node);
    SearchNode *missingWord(SearchNode *parent);
    int64_t scoreOf(const SearchNode *node, const CiteTable &docHits) const;

    const trvSearchJob *job_;
    Searcher *searcher_;
    std::vector<SearchNode *> nodes_;
    std::vector<SearchNode *> terms_;
    std::vector<SearchNode *> leftovers_;  // top-level subtrees after the root
    SearchNode *root_ = nullptr;
    XString request_;
    uint32_t errors_ = 0;
    uint16_t flags_ = 0;
    class UserThesaurus *userThesaurus_ = nullptr;
    class ThesaurusInterface *wordNet_ = nullptr;
};

#endif
