// ScriptParams: what a script's SET lines choose for the commands after
// them (the index, the documents and filters of ADD and unindexed searches,
// the listing switches). One lives for the length of a run.
#ifndef API_SCRIPT_SCRIPTPARAMS_H
#define API_SCRIPT_SCRIPTPARAMS_H

#include "objects/containers/stringset.h"
#include "objects/strings/xfilename.h"

#include <cstdint>

class ScriptParams {
public:
    static constexpr int32_t kSetSize = 512;

    ScriptParams();
    ScriptParams(const ScriptParams &) = delete;
    ScriptParams &operator=(const ScriptParams &) = delete;

    // The listing option bits of the three listing switches: HEADER 0x400,
    // APPEND 0x800, DETAIL 0x20.
    uint32_t listFlags() const;

    int16_t header = 1;
    int16_t detail = 0;
    int16_t append = 0;
    int16_t timeStamps = 0;
    XFilename indexName;
    XFilename indexPath;       // a full path
    StringSet docPaths;        // documents and folders to index or search
    StringSet includeFilters;
    StringSet excludeFilters;
};

#endif
