// TuningValues: the numeric tuning values hidden in the option set's user
// name text, read and held to their sound ranges in one place for the
// merge, the indexer and the index compression.
//
//   "MergeNW=", "MergeNR=", "MergeBW="  diagnostic switches that would make
//       the merge skip recording words, skip or drop reference bytes; an
//       index built so is incomplete, so they always read as 0 and a log
//       line names each one that was set.
//   "mem"    heap checks at every indexer step: 0 or 1 (any other number
//            is 1).
//   "cibs="  size in bytes of the document-id table of compression: absent
//            or 0 keeps the default of 1,048,576; anything else is held to
//            400..1,048,576 (below 4 bytes the table has no entry).
//   "ixthreads="  threads that read and import the next documents of an
//            index job ahead of it: absent or 0 gives the number of cores
//            up to 8; anything else is held to 1..16. 1 reads every document
//            on the job's own thread.
#ifndef INDEX_TUNINGVALUES_H
#define INDEX_TUNINGVALUES_H

#include <cstdint>

class IndexOptions;

struct TuningValues {
    static constexpr int32_t kMinCiteTableBytes = 400;
    static constexpr int32_t kMaxCiteTableBytes = 1048576;   // the engine's default cache size
    static constexpr int32_t kDefaultMaxIndexThreads = 8;
    static constexpr int32_t kMaxIndexThreads = 16;

    int32_t mergeNoWords = 0;        // "MergeNW=": always 0
    int32_t mergeNoReferences = 0;   // "MergeNR=": always 0
    int32_t mergeNoWrites = 0;       // "MergeBW=": always 0
    int32_t memCheck = 0;            // "mem": 0 or 1
    int32_t citeTableBytes = kMaxCiteTableBytes;   // "cibs="
    bool citeTableSizeSet = false;   // "cibs=" present and not 0 (compression's diagnostics)
    int32_t indexThreads = 1;        // "ixthreads=": 1..16
};

// Reads the values from the options (the installed ones by default) and
// logs each ignored merge switch that was set.
TuningValues readTuningValues(const IndexOptions &options);
TuningValues readTuningValues();

#endif
