// ResultsOptions: what the results writer reads of the engine's option set
// above it: the counter of the numbered results files ("SRCH%d.SRS") and how
// many of them are kept. The engine interface installs its own
// implementation over its option set; until it does (and in tests) a
// stand-in with the options' defaults is used.
//
// Read and written between jobs on the caller's thread; not synchronised.
#ifndef SEARCH_RESULTSOPTIONS_H
#define SEARCH_RESULTSOPTIONS_H

#include <cstdint>

class ResultsOptions {
public:
    static constexpr int32_t kDefaultResultsToKeep = 20;

    virtual ~ResultsOptions();
    // The number of the results file named last.
    virtual int32_t resultsCount() const = 0;
    virtual void setResultsCount(int32_t count) = 0;
    // How many numbered results files are cycled through.
    virtual int32_t resultsToKeep() const = 0;
};

class DefaultResultsOptions : public ResultsOptions {
public:
    int32_t resultsCount() const override { return count_; }
    void setResultsCount(int32_t count) override { count_ = count; }
    int32_t resultsToKeep() const override { return keep_; }
    void setResultsToKeep(int32_t keep) { keep_ = keep; }

private:
    int32_t count_ = 0;
    int32_t keep_ = kDefaultResultsToKeep;
};

// The options in force: the installed ones, else the process-wide stand-in.
ResultsOptions &resultsOptions();
DefaultResultsOptions &defaultResultsOptions();
// Installs the engine's options (not owned; they must outlive their use);
// null goes back to the stand-in.
void setResultsOptions(ResultsOptions *options);

#endif
