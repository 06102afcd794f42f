// IndexOptions: what the index code reads of the engine's option set above
// it: the binary-file handling, whether numbers are indexed, the longest
// word indexed, and the numeric tuning values hidden in the user-name text
// ("cibs=4000", "mem 64", "MergeNW=" ...). The engine interface installs
// its own implementation over its option set; until it does (and in tests
// and tools) a default one stands in with the options' defaults.
//
// Values are read each time they are needed. Not synchronised: options
// change only between jobs.
#ifndef INDEX_INDEXOPTIONS_H
#define INDEX_INDEXOPTIONS_H

#include <cstdint>
#include <string>

class IndexOptions {
public:
    static constexpr int16_t kDefaultBinaryFiles = 2;
    static constexpr uint8_t kDefaultIndexNumbers = 1;
    static constexpr int16_t kDefaultMaxWordLength = 32;
    static constexpr int16_t kMaxWordLimit = 128;
    static constexpr int16_t kMinWordLimit = 4;

    virtual ~IndexOptions();

    virtual int16_t binaryFiles() const = 0;
    virtual uint8_t indexNumbers() const = 0;
    virtual int16_t maxWordLength() const = 0;
    // The length the indexer cuts every word to, so its longest key: the
    // option held to kMinWordLimit..kMaxWordLimit, a value above the limit
    // giving one below it. A search term is cut the same way.
    int16_t recordedWordLength() const;
    // The tuning value after `key` (see numberAfter); `out` is left
    // untouched when the key is absent, so callers preset their default.
    virtual void getNumberAfter(const char *key, int32_t &out) const = 0;
};

// The tuning value of `key` in `text`: at the key's first occurrence
// anywhere in the text (case-sensitive), white space after the key is
// skipped and the decimal number that follows is stored (optional sign and
// digits, clamped to 32 bits; no digits give 0). A null or empty key or
// text, or a key the text lacks, leaves `out` untouched; false then.
bool numberAfter(const char *text, const char *key, int32_t &out);

// The stand-in used until the engine installs its own: the defaults, and
// a settable tuning text (empty at first).
class DefaultIndexOptions : public IndexOptions {
public:
    int16_t binaryFiles() const override { return binaryFiles_; }
    uint8_t indexNumbers() const override { return indexNumbers_; }
    int16_t maxWordLength() const override { return maxWordLength_; }
    void getNumberAfter(const char *key, int32_t &out) const override;

    void setBinaryFiles(int16_t value) { binaryFiles_ = value; }
    void setIndexNumbers(uint8_t value) { indexNumbers_ = value; }
    void setMaxWordLength(int16_t value) { maxWordLength_ = value; }
    void setTuningText(const char *text) { tuning_ = text != nullptr ? text : ""; }

private:
    int16_t binaryFiles_ = kDefaultBinaryFiles;
    uint8_t indexNumbers_ = kDefaultIndexNumbers;
    int16_t maxWordLength_ = kDefaultMaxWordLength;
    std::string tuning_;
};

// The options in force: the installed ones, else the process-wide stand-in.
IndexOptions &indexOptions();
DefaultIndexOptions &defaultIndexOptions();
// Installs the engine's options (not owned; they must outlive their use);
// null goes back to the stand-in.
void setIndexOptions(IndexOptions *options);

#endif
