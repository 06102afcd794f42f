// IndexSearchOptions: what the searcher, the index search and the file scan
// read of the engine's option set above them: how many reference-list
// readers one term may open ("searchOptions.maxWordsToRetrieve"), after how
// many found documents the user is asked to halt ("searchOptions.searchLimit"),
// whether the file scan heeds case and accents and whether it reads files
// recognised as skipped binaries. The engine interface installs its own
// implementation over its option set; until it does (and in tests) a
// stand-in with the options' defaults is used. Also the weight of a ranked
// term.
//
// Read between jobs and during searches on the caller's thread; not
// synchronised.
#ifndef SEARCH_INDEXSEARCHOPTIONS_H
#define SEARCH_INDEXSEARCHOPTIONS_H

#include <cstdint>

class IndexSearchOptions {
public:
    static constexpr int32_t kDefaultMaxWords = 500;
    virtual ~IndexSearchOptions();
    // The option as set (any value).
    virtual int32_t maxWordsToRetrieve() const = 0;
    // Found documents before the halt question; 0 or less: never asked.
    virtual int32_t searchLimit() const = 0;
    virtual bool caseSensitive() const = 0;
    virtual bool accentSensitive() const = 0;
    // The file scan reads files recognised as skipped binaries.
    virtual bool searchSkippedBinaries() const = 0;
};

class DefaultIndexSearchOptions : public IndexSearchOptions {
public:
    int32_t maxWordsToRetrieve() const override { return maxWords_; }
    void setMaxWordsToRetrieve(int32_t n) { maxWords_ = n; }
    int32_t searchLimit() const override { return searchLimit_; }
    void setSearchLimit(int32_t n) { searchLimit_ = n; }
    bool caseSensitive() const override { return caseSensitive_; }
    void setCaseSensitive(bool on) { caseSensitive_ = on; }
    bool accentSensitive() const override { return accentSensitive_; }
    void setAccentSensitive(bool on) { accentSensitive_ = on; }
    bool searchSkippedBinaries() const override { return skippedBinaries_; }
    void setSearchSkippedBinaries(bool on) { skippedBinaries_ = on; }

private:
    int32_t maxWords_ = kDefaultMaxWords;
    int32_t searchLimit_ = 0;
    bool caseSensitive_ = false;
    bool accentSensitive_ = false;
    bool skippedBinaries_ = true;
};

// The options in force: the installed ones, else the process-wide stand-in.
IndexSearchOptions &indexSearchOptions();
DefaultIndexSearchOptions &defaultIndexSearchOptions();
// Installs the engine's options (not owned; they must outlive their use);
// null goes back to the stand-in.
void setIndexSearchOptions(IndexSearchOptions *options);

// The reader limit: the option held to 100..32767. The upper end is the
// most entries the 16-bit heap of readers holds; with at most limit - 1
// readers open, entry indexes stay below its 0xFFFF sentinel.
constexpr int32_t kMinReaderLimit = 100;
constexpr int32_t kMaxReaderLimit = 32767;
int32_t readerLimit(int32_t maxWordsToRetrieve);
int32_t readerLimit();

// Weight of a ranked term in an index of N documents that occurs in n of
// them on average: 10 x ln(N / n) squared, truncated toward zero; 0 when
// N or n is 0 (or negative).
int32_t termWeight(int32_t documentCount, int32_t averageFrequency);

#endif
