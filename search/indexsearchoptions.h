// IndexSearchOptions: what the index search reads of the engine's option set
// above it: how many reference-list readers one term may open
// ("searchOptions.maxWordsToRetrieve"). The engine interface installs its
// own implementation over its option set; until it does (and in tests) a
// stand-in with the option's default, 500, is used. Also the weight of a
// ranked term.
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
};

class DefaultIndexSearchOptions : public IndexSearchOptions {
public:
    int32_t maxWordsToRetrieve() const override { return maxWords_; }
    void setMaxWordsToRetrieve(int32_t n) { maxWords_ = n; }

private:
    int32_t maxWords_ = kDefaultMaxWords;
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
