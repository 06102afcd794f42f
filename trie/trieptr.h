// TriePtr: a position inside the crit-bit trie of a TrieFile — a node of a
// record page, or a leaf page reached through a link — that can step down
// a link, step back once, and walk a key. It holds a cache lock on the page
// it stands on (so the page stays in memory) and lets it go when it moves
// to another page or ends; a copy takes a lock of its own.
//
// Every step checks what the file claims: a link must name a node of the
// same page or a page of the file, and the bit number must grow along every
// link, so no walk over a damaged file can loop or leave a page. A refused
// step leaves the TriePtr failed and the key file's sticky error set.
#ifndef TRIE_TRIEPTR_H
#define TRIE_TRIEPTR_H

#include "trie/trierecord.h"

#include <cstdint>

class TrieFile;

class TriePtr {
public:
    explicit TriePtr(TrieFile &file) : file_(&file) {}
    TriePtr(const TriePtr &other);
    TriePtr &operator=(const TriePtr &) = delete;
    ~TriePtr();

    // Stands on node 0 of a record page. False when that page is not sound.
    bool startAt(uint32_t pageId);
    // Steps down the left (0) or right (1) link of the current node.
    bool step(int side);
    // Back to the node that the last step left. False without one.
    bool stepBack();
    // Walks the key down from the current node while node bits are below
    // limitBit. -1: stopped at a leaf page or at a node of limitBit or more;
    // a bit number: the key leaves the current node's subtree there (the
    // position stays on that node); -2: a refused step.
    int32_t walk(const uint8_t *key, int32_t length, int32_t limitBit);

    bool onNode() const { return page_ != nullptr && nodeOffset_ >= 0; }
    bool failed() const { return failed_; }
    uint32_t pageId() const { return pageId_; }
    uint8_t *page() const { return page_; }
    int32_t nodeOffset() const { return nodeOffset_; }
    // The current node; false when not on a node.
    bool node(TrieRecord::Node &out) const;

private:
    bool moveTo(uint32_t pageId, uint8_t *page, int32_t nodeOffset);
    // step from the current node, read beforehand as `from`; `to` (which
    // may be `from`) gets the node reached, unset when that is a leaf page.
    bool stepFrom(const TrieRecord::Node &from, int side, TrieRecord::Node &to);
    void release();

    TrieFile *file_;
    uint32_t pageId_ = 0;
    uint8_t *page_ = nullptr;
    int32_t nodeOffset_ = -1;       // -1: on a leaf page
    uint32_t savedPageId_ = 0;      // the node the last step left
    int32_t savedOffset_ = -1;
    bool failed_ = false;
};

#endif
