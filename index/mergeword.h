// MergeWord: the word record a track reader of the merge has read last.
// The word buffer holds the longest index word (512 bytes) and its NUL;
// the merge never reads a longer word into it.
#ifndef INDEX_MERGEWORD_H
#define INDEX_MERGEWORD_H

#include "objects/memory/safenew.h"

#include <cstdint>

struct MergeWord : public SafeObject {
    static constexpr int32_t kMaxWordLength = 512;

    char word[kMaxWordLength + 1] = {};   // NUL-terminated
    int16_t len = 0;
    int32_t refLen = 0;       // reference bytes after the three counts
    int32_t citeCount = 0;    // positions in the references
    int32_t docIdCount = 0;   // documents in the references
    uint32_t firstId = 0;     // the references' first (highest) and last (lowest) document
    uint32_t lastId = 0;
};

#endif
