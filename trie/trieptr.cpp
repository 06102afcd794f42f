/*
 * Moves a cursor down the crit-bit trie, from node to node inside a record page and across links
 * to other pages, comparing a key with the node prefixes on the way. The cursor keeps its current
 * page locked in the cache. Each step saves the position it left, which allows one step back. A
 * failed step sets a flag that makes later steps refuse.
 */
#include "trie/trieptr.h"

#include "trie/triefile.h"
#include "trie/triekey.h"

TriePtr::TriePtr(const TriePtr &other)
    : file_(other.file_), pageId_(other.pageId_), page_(other.page_), nodeOffset_(other.nodeOffset_),
      savedPageId_(other.savedPageId_), savedOffset_(other.savedOffset_), failed_(other.failed_)
{
    // Each cursor unlocks its page on release, so a copy needs a lock of its own.
    if (page_ != nullptr)
        file_->cache_.lock(page_);
}

TriePtr::~TriePtr() { release(); }

void TriePtr::release()
{
    if (page_ != nullptr)
        file_->cache_.unlock(page_);
    page_ = nullptr;
    pageId_ = 0;
}

bool TriePtr::moveTo(uint32_t pageId, uint8_t *page, int32_t nodeOffset)
{
    // The new page is locked before the old one is let go, and staying on the same page changes no
    // lock. The fields are set afterwards because release clears two of them.
    if (page != page_) {
        file_->cache_.lock(page);
        release();
    }
    pageId_ = pageId;
    page_ = page;
    nodeOffset_ = nodeOffset;
    return true;
}

bool TriePtr::node(TrieRecord::Node &out) const
{
    return onNode() && TrieRecord(page_).getNode(nodeOffset_, out);
}

bool TriePtr::startAt(uint32_t pageId)
{
    uint8_t *page = file_->fetchPage(pageId, TrieFile::PageKind::Record);
    TrieRecord::Node root;
    if (page == nullptr || !TrieRecord(page).getNode(0, root)) {
        if (page != nullptr)
            file_->fail(kTrieErrorDamaged, "a record page without a root node");
        failed_ = true;
        return false;
    }
    // Page id 0 with offset -1 means that no position is saved, which is what stepBack tests.
    savedPageId_ = 0;
    savedOffset_ = -1;
    return moveTo(pageId, page, 0);
}

bool TriePtr::step(int side)
{
    TrieRecord::Node from;
    if (failed_ || !node(from)) {
        failed_ = true;
        return false;
    }
    TrieRecord::Node to;
    return stepFrom(from, side, to);
}

bool TriePtr::stepFrom(const TrieRecord::Node &from, int side, TrieRecord::Node &to)
{
    // `to` may be `from` itself: what is needed of it is taken first.
    const uint32_t link = side != 0 ? from.right : from.left;
    const int32_t fromBit = from.bit;
    // Links below the first page id are node offsets in the current page; larger ones are page
    // ids.
    if (link < kTrieFirstPageId) {
        // Bits must grow along every link, so a damaged link cannot send the walk round in a
        // circle.
        if (!TrieRecord(page_).getNode(static_cast<int32_t>(link), to) || to.bit <= fromBit) {
            file_->fail(kTrieErrorDamaged, "a trie link inside a page that goes nowhere or back");
            failed_ = true;
            return false;
        }
        savedPageId_ = pageId_;
        savedOffset_ = nodeOffset_;
        nodeOffset_ = static_cast<int32_t>(link);
        return true;
    }
    uint8_t *page = file_->fetchPage(link, TrieFile::PageKind::Any);
    if (page == nullptr) {
        failed_ = true;
        return false;
    }
    // Stays -1 for a page that is not a record page, where there is no node to stand on.
    int32_t offset = -1;
    if (page[0] == kTrieRecordType) {
        if (!TrieRecord(page).getNode(0, to) || to.bit <= fromBit) {
            file_->fail(kTrieErrorDamaged, "a trie link to a page that goes nowhere or back");
            failed_ = true;
            return false;
        }
        offset = 0;
    }
    savedPageId_ = pageId_;
    savedOffset_ = nodeOffset_;
    return moveTo(link, page, offset);
}

bool TriePtr::stepBack()
{
    if (failed_ || savedPageId_ == 0 || savedOffset_ < 0)
        return false;
    const uint32_t id = savedPageId_;
    const int32_t offset = savedOffset_;
    // The saved position is used up, so a second step back in a row returns false.
    savedPageId_ = 0;
    savedOffset_ = -1;
    if (id == pageId_) {
        nodeOffset_ = offset;
        return true;
    }
    uint8_t *page = file_->fetchPage(id, TrieFile::PageKind::Record);
    TrieRecord::Node check;
    if (page == nullptr || !TrieRecord(page).getNode(offset, check)) {
        failed_ = true;
        return false;
    }
    return moveTo(id, page, offset);
}

// Returns the first bit where the key leaves the path, -1 when the walk ends without a difference,
// or -2 on failure.
int32_t TriePtr::walk(const uint8_t *key, int32_t length, int32_t limitBit)
{
    int32_t verified = 0;
    TrieRecord::Node current;
    // Bits grow at every step, so a walk takes at most 4096 of them. Each
    // node is read from its page once: a step hands on the node it reached.
    bool onCurrent = node(current);
    while (onCurrent && current.bit < limitBit) {
        // Resumes where the last node's check ended. After a node at bit 9 verified is 8, so a
        // node at bit 20 compares bytes 1 and 2, and in byte 2 only bits 16 to 19 count.
        const int32_t bit = trieFirstDifferingBit(key, length, current.prefix, current.prefixLength,
                                                  verified, current.bit - 1);
        if (bit >= 0)
            return bit;
        verified = current.bit - 1;
        if (failed_ || !stepFrom(current, trieKeyBit(key, length, current.bit), current))
            return -2;
        onCurrent = onNode();
    }
    if (failed_ || page_ == nullptr)
        return -2;
    // The loop also ends when the starting node cannot be read; reading it again tells that apart
    // from a regular stop.
    if (onNode() && !node(current)) {
        file_->fail(kTrieErrorDamaged, "a trie node outside its page");
        failed_ = true;
        return -2;
    }
    return -1;
}
