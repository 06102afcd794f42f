// NoiseTable: the noise list of one open index, the words the indexer never
// records and the index search treats as noise. The list is the index
// folder's plain-text file "INDEX_N.IX", one word or pattern a line ('?' any
// one character, '*' any rest of the word); the folder adds its marker words
// and prepares the table when it opens the list, and releases it when it
// closes it. The decision itself is NoiseWordMatcher's
// (index/noisewordmatcher.h).
//
// The file is read as hostile input: lines are trimmed at their right end,
// blank ones skipped, lines longer than NoiseWordMatcher::kMaxEntryLength
// skipped whole (never cut into another word), at most kMaxFileWords words
// are taken, and a damaged file gives what its sound lines hold.
#ifndef INDEX_NOISETABLE_H
#define INDEX_NOISETABLE_H

#include "index/noisewordmatcher.h"
#include "objects/containers/memblock.h"

#include <cstdint>

class NoiseTable {
public:
    static constexpr int32_t kSlots = 1024;       // at most kSlots - 1 words
    static constexpr int32_t kMaxFileWords = 1000; // taken from a list file

    NoiseTable();
    ~NoiseTable() = default;
    NoiseTable(const NoiseTable &) = delete;
    NoiseTable &operator=(const NoiseTable &) = delete;

    // No words; the matcher emptied (the text block stays until release).
    void clear();
    // Reads the list file (clear first): 0, or -1 when the file cannot be
    // opened or its text block cannot be had (the table is empty then).
    int load(const char *path);
    // Appends a pointer to the caller's text, which must stay valid as long
    // as the table holds it; nothing once kSlots - 1 words are held, or for
    // a null or empty text. True when the word was taken.
    bool add(const char *word);
    // Sorts the words and builds the matcher from them. -1 when the
    // matcher ran out of memory (the words then missing are not noise).
    int prepare();
    // False for an empty table; else whether an entry matches the word.
    bool isNoise(const char *word) const;
    // Frees the text block and the matcher's nodes; no words afterwards.
    void release();

    int32_t count() const { return count_; }
    // The word at i (in prepared order after prepare), null out of range.
    const char *word(int32_t i) const { return i >= 0 && i < count_ ? words_[i] : nullptr; }

private:
    const char *words_[kSlots]; // texts in strings_ or the callers'
    MemBlock strings_;          // the texts read from the file
    int16_t count_ = 0;
    NoiseWordMatcher matcher_;
};

#endif
