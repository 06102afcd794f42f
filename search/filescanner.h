// FileScanner: searches files that belong to no index. The search job's
// file selection (filesToSearch) is listed into a temporary file, and each
// listed file (each member of a container file) is read through the
// importers; every word goes through the request's term matchers, and the
// tree is evaluated for the file as for a one-document index whose
// document id is 1. Matching files go to the searcher like indexed hits.
//
// Up to 32 terms are matched (a longer request is scanned with its first
// 32). A prefilter of 32 x 256 bit masks, one row per character position
// of a word (the first 31) and one bit per term, tells with one AND per
// position which terms' literal prefixes fit a word, so the full match
// runs only for those.
//
// Created for one scan on the searcher's thread; the searcher, tree and
// job must outlive it. Damaged files and members are logged and skipped.
#ifndef SEARCH_FILESCANNER_H
#define SEARCH_FILESCANNER_H

#include "import/importfile.h"
#include "import/indexfieldtable.h"
#include "objects/memory/safenew.h"
#include "objects/strings/xfilename.h"
#include "objects/text/alphabet.h"
#include "trie/citetable.h"

#include <cstdint>
#include <vector>

class IOFile;
class RetrDocInfo;
class SearchNode;
class SearchTree;
class Searcher;
class WordMatcher;
struct trvContainerItemInfo;
struct trvSearchJob;

class FileScanner : public SafeObject {
public:
    static constexpr int32_t kMaxTerms = 32;
    static constexpr int32_t kScreenedChars = 31;   // positions of a word the prefilter reads
    static constexpr int32_t kFirstProgress = 500;  // words before the first 2005
    static constexpr int32_t kProgressWords = 1000; // words between two 2005s
    static constexpr const char *kDocumentState = "Searching document (unindexed search)";
    static constexpr const char *kFileState = "Searching file (unindexed search)";
    static constexpr const char *kProblemText = "Problem searching file: ";

    // For the searcher's tree (its root and its terms; the first kMaxTerms
    // are used) and job, none owned. Not ok after message 112 when the
    // matchers cannot be had.
    FileScanner(Searcher &searcher, SearchTree &tree, trvSearchJob &job);
    ~FileScanner();
    FileScanner(const FileScanner &) = delete;
    FileScanner &operator=(const FileScanner &) = delete;

    bool ok() const { return ok_ != 0; }
    int32_t termCount() const { return termCount_; }

    // Lists the job's files and searches each in turn. 0, or -1 when the
    // scanner is not ok, the tree has no root, no file was listed, the
    // list could not be made or read, or the job was aborted. The list file
    // is gone when it returns.
    int scan();

    // The prefilter's verdict on a word of `length` bytes: bit i set when
    // term i may match it (terms without text always pass).
    uint32_t screen(const char *word, int32_t length) const;
    // The text matcher i was given (after field, alphabet and quotes).
    const char *patternOf(int32_t i) const;
    // The name the last scan used for its list ("" before the first).
    const XFilename &listName() const { return listName_; }

private:
    void prepareTerm(int32_t i);
    void setPrefilterKey(int32_t i, const char *key);
    int makeList(IOFile &list, int32_t &listed);
    void searchFile(const char *name);
    static int32_t searchMember(void *context, ImportFile *file, trvContainerItemInfo &item);
    // False when the reading was stopped by the abort check.
    bool searchDocument(ImportFile &file, RetrDocInfo &doc);
    bool readWords(ImportFile &file, RetrDocInfo &doc);
    void matchWord(const char *text, int32_t length, int32_t position);
    void addTermHit(int32_t i, int32_t position);
    void addMarkerHits(uint8_t marker, int32_t position);
    void logProblem(const char *name, const char *message, const char *exceptionFile);

    int32_t ok_ = 0;
    ImportFile importFile_;
    XFilename listName_;
    trvSearchJob *job_;
    CiteTable docHits_;
    uint32_t prefilter_[kScreenedChars][256];
    uint8_t noText_[kMaxTerms];
    uint8_t markers_[kMaxTerms];    // 1 the term is xfirstword, 2 xlastword
    int32_t lastHits_[kMaxTerms];   // the position last added in this document
    XString patterns_[kMaxTerms];
    SearchNode *const *terms_;
    int32_t termCount_ = 0;
    uint32_t textTerms_ = 0;        // bits of the terms that have text
    uint32_t deadTerms_ = 0;        // bits of the terms that can match no word
    SearchNode *root_;
    std::vector<SearchNode *> filters_;  // the XFILTER nodes
    SearchTree *tree_;
    WordMatcher *matchers_ = nullptr;
    Searcher *searcher_;
    Alphabet alphabet_;
    IndexFieldTable fields_;        // field names of the scan: words and terms share its ids
    bool wantsNumberKeys_ = false;  // a term can take the key of a number word
    bool stopped_ = false;          // the abort check said stop
    int32_t progressCountdown_ = kFirstProgress;
};

#endif
