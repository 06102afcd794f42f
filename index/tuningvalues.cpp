/*
 * Turns numbers found in the option set into a TuningValues whose fields lie within their limits.
 * Each number starts at 0 before its lookup, so a missing key and a written 0 take the same path.
 */
#include "index/tuningvalues.h"

#include "index/indexoptions.h"
#include "objects/messages/debuglog.h"

#include <thread>

namespace {

void ignoreSwitch(const IndexOptions &options, const char *key, const char *meaning)
{
    int32_t value = 0;
    options.getNumberAfter(key, value);
    if (value != 0)
        debugLog("Tuning value ", key, meaning);
}

} // namespace

TuningValues readTuningValues(const IndexOptions &options)
{
    TuningValues values;
    // These three are looked up for the log alone; the merge fields of values keep their initial
    // 0.
    ignoreSwitch(options, "MergeNW=", " ignored: the merge records every word");
    ignoreSwitch(options, "MergeNR=", " ignored: the merge copies every reference");
    ignoreSwitch(options, "MergeBW=", " ignored: the merge writes every reference");

    int32_t mem = 0;
    options.getNumberAfter("mem", mem);
    values.memCheck = mem != 0 ? 1 : 0;

    int32_t cibs = 0;
    options.getNumberAfter("cibs=", cibs);
    if (cibs != 0) {
        values.citeTableSizeSet = true;
        // For example "cibs=100" becomes 400 and "cibs=2000000" becomes 1,048,576.
        if (cibs < TuningValues::kMinCiteTableBytes)
            cibs = TuningValues::kMinCiteTableBytes;
        if (cibs > TuningValues::kMaxCiteTableBytes)
            cibs = TuningValues::kMaxCiteTableBytes;
        values.citeTableBytes = cibs;
    }

    int32_t threads = 0;
    options.getNumberAfter("ixthreads=", threads);
    if (threads == 0) {
        const unsigned cores = std::thread::hardware_concurrency();
        // The library may answer 0 when it cannot tell the number of cores. With 12 cores the
        // default is 8, while a written "ixthreads=12" stays 12.
        threads = cores == 0 ? 1 : static_cast<int32_t>(cores);
        if (threads > TuningValues::kDefaultMaxIndexThreads)
            threads = TuningValues::kDefaultMaxIndexThreads;
    }
    if (threads < 1)
        threads = 1;
    if (threads > TuningValues::kMaxIndexThreads)
        threads = TuningValues::kMaxIndexThreads;
    values.indexThreads = threads;
    return values;
}

TuningValues readTuningValues()
{
    return readTuningValues(indexOptions());
}
