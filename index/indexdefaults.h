// IndexDefaults: the process-wide values that new indexes take at their
// creation (creator name, noise list, tag) and the relative-path default of
// the index library. Set up when the library is loaded, written only while
// the options are applied (so between jobs), read without a lock.
#ifndef INDEX_INDEXDEFAULTS_H
#define INDEX_INDEXDEFAULTS_H

#include <cstdint>

struct IndexDefaults {
    static constexpr int32_t kUserNameSize = 40;
    static constexpr int32_t kNoiseListNameSize = 512;
    static constexpr int32_t kIndexTagSize = 32;

    // Written into new lock files and into a new index's creator field.
    char userName[kUserNameSize] = "no user specified";
    // The engine's noise list in the home folder, copied into new indexes.
    char noiseListName[kNoiseListNameSize] = "TEXTROVA.NOI";
    // The tag of a new index.
    char indexTag[kIndexTagSize] = "Textrova_5";
    // Non-zero: the index library stores paths relative to its folder (the
    // option "relativePaths" sets it; off until the options are applied).
    uint8_t relativePaths = 0;
};

IndexDefaults &indexDefaults();

#endif
