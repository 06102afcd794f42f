// NoiseWordMatcher: the character trie through which an index's noise list
// (NoiseTable, index/noisetable.h) decides whether a word is a noise word.
// Entries are words or patterns: '?' stands for any one character, '*' for
// any rest of the word. A word is noise exactly when some entry matches it:
// its first byte equals the entry's (a first '?' or '*' is a literal), each
// later literal character equals the word's (case-sensitive), '?' takes one
// character, and the rest from a '*' on matches the rest of the word as a
// case-insensitive wildcard pattern. A word ends at its NUL or at a byte 4
// (the field separator and a number's decimal point).
//
// All nodes and pattern texts live in the matcher's own pool (MemAllocator,
// 512-byte blocks) and link to each other by 32-bit references into that
// pool, never by pointers. A node is 9 bytes: its character, the reference
// of the following node (for a '*' node: of the copy of the pattern's rest
// from the '*' on), then the reference of the next alternative at the same
// depth; a chain ends with a node of character 0 or with a '*' node.
//
// One thread at a time; match may run on several threads while nothing is
// inserted.
#ifndef INDEX_NOISEWORDMATCHER_H
#define INDEX_NOISEWORDMATCHER_H

#include "h/arrayasvector.h"
#include "objects/containers/memallocator.h"

#include <cstdint>

class NoiseWordMatcher : public MemAllocator {
public:
    static constexpr int32_t kBlockSize = 512;
    // Longest entry the trie takes, in bytes; longer ones are refused
    // (longer than any word the indexer produces).
    static constexpr int32_t kMaxEntryLength = 255;

    NoiseWordMatcher();
    ~NoiseWordMatcher() = default;

    // Adds one word or pattern. Nothing is added for a null, empty or
    // overlong text, for a plain word the matcher already judges noise, or
    // for an entry already held. false only when the pool ran out of memory
    // (the trie stays sound, the entry is missing).
    bool insert(const char *pattern);

    // True when some entry matches the word (rules above). Null and empty
    // words are not noise.
    bool match(const char *word) const;

    // Forgets every entry: roots cleared, pool freed and set up again.
    void clear();
    // Forgets every entry and frees the pool (until the next insert).
    void release();

    // Nodes held (each 9 bytes in the pool).
    int32_t nodeCount() const { return nodeCount_; }

private:
    using Ref = uint32_t;                         // 0 = none
    static constexpr int32_t kNodeSize = 9;

    // A pointer to the bytes of a reference; null for 0.
    uint8_t *at(Ref ref) const;
    // n bytes (n <= kBlockSize) from the pool, or 0 when memory ran out.
    Ref allocate(int32_t n);
    Ref newNode(uint8_t c);
    uint8_t nodeChar(Ref node) const { return *at(node); }
    Ref following(Ref node) const;
    Ref alternative(Ref node) const;
    void setFollowing(Ref node, Ref to);
    void setAlternative(Ref node, Ref to);
    const char *patternRest(Ref starNode) const;
    // The chain for text (may be empty: then only an end node); 0 when
    // memory ran out (nothing of the chain stays linked).
    Ref buildChain(const char *text);
    // Matches the word's rest s (length n) from the level that starts at
    // node; depth-first over every alternative.
    bool matchLevel(Ref node, const char *s, int32_t n) const;
    static bool starRestMatches(const char *pattern, const char *s, int32_t n);

    Ref roots_[256];                // one chain per first byte
    ArrayAsVector<uint8_t *> pages_; // the pool's blocks, numbered from 1
    int32_t pageUsed_ = kBlockSize;  // bytes taken of the newest block
    int32_t nodeCount_ = 0;
};

#endif
