// MergeWord: the word record a track reader of the merge has read last.
// The word buffer holds the longest index word (512 bytes) and its NUL;
// the merge never reads a longer word into it.
#ifndef INDEX_MERGEWORD_H
#define INDEX_MERGEWORD_H

#include "objects/memory/safenew.h"

#include <cstdint>
#include <cstring>

struct MergeWord : public SafeObject {
    static constexpr int32_t kMaxWordLength = 512;

    char word[kMaxWordLength + 1] = {};   // NUL-terminated
    uint64_t prefix = 0;      // the word's first 8 bytes (zero beyond its end), the first highest
    int16_t len = 0;
    int32_t refLen = 0;       // reference bytes after the three counts
    int32_t citeCount = 0;    // positions in the references
    int32_t docIdCount = 0;   // documents in the references
    uint32_t firstId = 0;     // the references' first (highest) and last (lowest) document
    uint32_t lastId = 0;

    // The prefix of a word of len bytes (no NUL inside).
    static uint64_t prefixOf(const char *word, int32_t len)
    {
        uint64_t prefix = 0;
        const int32_t n = len < 8 ? len : 8;
        for (int32_t i = 0; i < n; ++i)
            prefix = (prefix << 8) | static_cast<uint8_t>(word[i]);
        return n == 0 ? 0 : prefix << (8 * (8 - n));
    }
    // The sign of strcmp(word, other.word): the prefixes decide unless they
    // are equal and the words go on beyond them.
    int compare(const MergeWord &other) const
    {
        if (prefix != other.prefix)
            return prefix < other.prefix ? -1 : 1;
        if ((prefix & 0xFF) == 0)
            return 0;
        return std::strcmp(word + 8, other.word + 8);
    }
};

#endif
