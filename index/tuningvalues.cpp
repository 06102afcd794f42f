#include "index/tuningvalues.h"

#include "index/indexoptions.h"
#include "objects/messages/debuglog.h"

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
        if (cibs < TuningValues::kMinCiteTableBytes)
            cibs = TuningValues::kMinCiteTableBytes;
        if (cibs > TuningValues::kMaxCiteTableBytes)
            cibs = TuningValues::kMaxCiteTableBytes;
        values.citeTableBytes = cibs;
    }
    return values;
}

TuningValues readTuningValues()
{
    return readTuningValues(indexOptions());
}
