// Insertion into the trie key file: the fast path through the current leaf
// for keys that arrive in order, the split of a full leaf at the
// process-wide split percentage, the new leaf's first key added to the
// crit-bit trie, and the split of a full record page.
#include "trie/triefile.h"

#include "trie/trieleafnode.h"
#include "trie/trielog.h"
#include "trie/trieptr.h"
#include "trie/trierecord.h"

#include <atomic>
#include <cstring>

namespace {

// Process-wide; atomic so that a change from another thread is no data race.
std::atomic<int32_t> g_splitPercent{50};

// How often a full leaf may be split again for the key that did not fit
// the half that holds it; the second split is always at half, which
// leaves room for the longest entry on both sides.
constexpr int kMaxLeafSplits = 3;
constexpr int kHalf = 50;

// Record pages split when full, so a branch finds room after a split or
// two; more rounds than this mean a trie that does not hold its shape.
constexpr int kMaxBranchRounds = 8;
constexpr int32_t kMaxRecordSplitDepth = 64;

// Locks a cache page for a scope, so its address stays valid across
// further cache use.
class PageLock {
public:
    PageLock(GenericCache &cache, uint8_t *page) : cache_(cache), page_(page)
    {
        if (page_ != nullptr)
            cache_.lock(page_);
    }
    ~PageLock()
    {
        if (page_ != nullptr)
            cache_.unlock(page_);
    }
    PageLock(const PageLock &) = delete;
    PageLock &operator=(const PageLock &) = delete;

private:
    GenericCache &cache_;
    uint8_t *page_;
};

} // namespace

void TrieFile::setSplitPercent(int32_t percent) { g_splitPercent.store(percent); }

int32_t TrieFile::splitPercent() { return g_splitPercent.load(); }

int TrieFile::insert(const char *key, const int32_t values[3], int32_t previous[3])
{
    TempKeyInfo work;
    uint8_t area[kTrieValueSize];
    trieStoreValues(area, values);
    work.set(key, area);
    uint8_t old[kTrieValueSize] = {};
    const int result = insertKey(work, old);
    if (previous != nullptr)
        trieLoadValues(old, previous);
    return result;
}

int TrieFile::insert(const char *key, int32_t value, int32_t *previous)
{
    const int32_t values[3] = {value, 0, 0};
    int32_t old[3] = {0, 0, 0};
    const int result = insert(key, values, old);
    if (previous != nullptr && existed_ == 1 && result == 0)
        *previous = old[0];
    return result;
}

int TrieFile::insertKey(TempKeyInfo &work, uint8_t *previous)
{
    existed_ = 1;
    std::memset(previous, 0, kTrieValueSize);
    if (!isOpen())
        return -1;
    if (!isWritable()) {
        fail(kTrieErrorReadOnly, "an insertion into a file opened to read");
        return -1;
    }
    // Keys arriving in order mostly belong to the leaf of the one before.
    uint32_t leafId = 0;
    if (leafId_ != 0) {
        uint8_t *page = fetchPage(leafId_, PageKind::Leaf);
        if (page != nullptr && cache_.verify(page, leafId_) == 0 &&
            TrieLeafNode(page).holds(work.key, work.length)) {
            cache_.touch(page);
            leafId = leafId_;
        }
    }
    if (leafId == 0)
        leafId = findLTELeaf(work.key, work.length);
    leafId_ = 0;
    cursor_ = 0;
    leafSteps_ = 0;
    uint8_t *page = leafId != 0 ? fetchPage(leafId, PageKind::Leaf) : nullptr;
    if (page == nullptr)
        return -1;

    uint32_t chosen = leafId;
    int result;
    {
        PageLock hold(cache_, page);
        result = TrieLeafNode(page).insert(work.key, work.length, work.values, previous);
        if (result == kLeafNoRoom)
            result = splitAndInsert(leafId, work, previous, chosen);
    }
    if (result != kLeafAdded && result != kLeafReplaced)
        return -1;
    uint8_t *chosenPage = fetchPage(chosen, PageKind::Leaf);
    if (chosenPage == nullptr)
        return -1;
    if (result == kLeafAdded) {
        setHeaderU32(kOffKeyCount, headerU32(kOffKeyCount) + 1);
        existed_ = 0;
    }
    cache_.setModified(chosenPage, true);
    leafId_ = chosen;
    cursor_ = TrieLeafNode(chosenPage).cursor();
    return 0;
}

int TrieFile::splitAndInsert(uint32_t leafId, TempKeyInfo &work, uint8_t *previous, uint32_t &chosen)
{
    uint32_t target = leafId;
    for (int round = 0; round < kMaxLeafSplits; ++round) {
        uint8_t *old = fetchPage(target, PageKind::Leaf);
        if (old == nullptr)
            return kLeafBadKey;
        PageLock holdOld(cache_, old);
        uint8_t *fresh = nullptr;
        const uint32_t freshId = allocatePage(PageKind::Leaf, &fresh);
        if (freshId == 0)
            return kLeafBadKey;
        PageLock holdFresh(cache_, fresh);

        // At a high percentage the key may not fit the nearly full left
        // half that holds it; that half is then split again at half.
        const int32_t percent = round == 0 ? splitPercent() : kHalf;
        if (!TrieLeafNode::split(old, scratch_, fresh, percent, freshId)) {
            fail(kTrieErrorDamaged, "a leaf whose bounds are damaged");
            return kLeafBadKey;
        }
        std::memcpy(old, scratch_, kTriePageSize);
        cache_.setModified(old, true);
        cache_.setModified(fresh, true);

        const uint32_t after = TrieLeafNode(fresh).next();
        if (after != 0) {
            uint8_t *afterPage = fetchPage(after, PageKind::Leaf);
            if (afterPage == nullptr)
                return kLeafBadKey;
            TrieLeafNode(afterPage).setPrev(freshId);
            cache_.setModified(afterPage, true);
            if (cache_.verify(afterPage, after) != 0)
                return kLeafBadKey;
        }
        if (cache_.verify(old, target) != 0 || cache_.verify(fresh, freshId) != 0)
            return kLeafBadKey;

        TempKeyInfo separator;
        TrieLeafNode::KeyInfo first;
        if (!TrieLeafNode(fresh).getKeyInfo(0, first))
            return kLeafBadKey;
        separator.set(first.key, first.length);

        const bool left = TrieLeafNode(old).holds(work.key, work.length);
        uint8_t *into = left ? old : fresh;
        const int result = TrieLeafNode(into).insert(work.key, work.length, work.values, previous);
        if (addBranch(separator, freshId) != 0)
            return kLeafBadKey;
        chosen = left ? target : freshId;
        if (result != kLeafNoRoom)
            return result;
        target = chosen;
    }
    fail(kTrieErrorDamaged, "a leaf that no split made room in");
    return kLeafBadKey;
}

int TrieFile::addBranch(const TempKeyInfo &separator, uint32_t leafId)
{
    const uint8_t *k = separator.key;
    const int32_t kLength = separator.length;
    for (int round = 0; round < kMaxBranchRounds; ++round) {
        TriePtr p(*this);
        if (!p.startAt(rootId()) || p.walk(k, kLength, kTrieLimitBit) == -2)
            return -1;
        TriePtr q(p);
        if (!q.stepBack()) {
            fail(kTrieErrorDamaged, "a trie walk without a parent node");
            return -1;
        }
        TrieRecord page(q.page());
        if (page.isFull()) {
            if (splitRecord(q, 0) != 0)
                return -1;
            continue;
        }

        // The key the new node is told apart from: the node where the walk
        // left the trie, or the first key of the leaf it reached.
        TempKeyInfo s;
        TrieRecord::Node reached;
        if (p.node(reached)) {
            s.set(reached.prefix, reached.prefixLength);
        } else {
            TrieLeafNode::KeyInfo first;
            if (!TrieLeafNode(p.page()).getKeyInfo(0, first))
                return -1;
            s.set(first.key, first.length);
        }
        const int32_t bit = trieFirstDifferingBit(k, kLength, s.key, s.length, 0, kTrieLimitBit);
        TrieRecord::Node parent;
        if (bit < 0 || !q.node(parent) || parent.bit >= bit ||
            (p.node(reached) && reached.bit <= bit)) {
            fail(kTrieErrorDamaged, "a trie that does not order its keys");
            return -1;
        }
        const int32_t branch = page.makeBranch(k, kLength, bit);
        if (branch < 0) {
            fail(kTrieErrorDamaged, "a record page without room for a node");
            return -1;
        }
        const int side = trieKeyBit(k, kLength, parent.bit);
        const uint32_t oldLink = side != 0 ? parent.right : parent.left;
        if (side != 0)
            page.setRight(parent.offset, static_cast<uint32_t>(branch));
        else
            page.setLeft(parent.offset, static_cast<uint32_t>(branch));
        if (trieKeyBit(k, kLength, bit) == 0) {
            page.setLeft(branch, leafId);
            page.setRight(branch, oldLink);
        } else {
            page.setRight(branch, leafId);
            page.setLeft(branch, oldLink);
        }
        if (cache_.verify(q.page(), q.pageId()) != 0)
            return -1;
        cache_.setModified(q.page(), true);
        if (page.isFull())
            return splitRecord(q, 0);
        return 0;
    }
    fail(kTrieErrorDamaged, "a record page that no split made room in");
    return -1;
}

int TrieFile::splitRecord(TriePtr &q, int32_t depth)
{
    if (depth > kMaxRecordSplitDepth) {
        fail(kTrieErrorDamaged, "record pages that split without end");
        return -1;
    }
    trieDebugLog("TrieFile::splitRecord...");
    const uint32_t pageId = q.pageId();
    uint8_t *page = q.page();
    TrieRecord source(page);
    TrieRecord::Node root;
    if (page == nullptr || !source.getNode(0, root)) {
        fail(kTrieErrorDamaged, "a record page without a root node");
        return -1;
    }
    // The root's prefix as the key it stands for: up to its first zero.
    TempKeyInfo s;
    s.set(root.prefix, root.prefixLength);
    const int32_t bit = root.bit;
    uint32_t left = root.left;
    uint32_t right = root.right;

    if (right < kTrieFirstPageId) {
        uint8_t *fresh = nullptr;
        const uint32_t freshId = allocatePage(PageKind::Record, &fresh);
        if (freshId == 0)
            return -1;
        PageLock hold(cache_, fresh);
        if (TrieRecord(fresh).copySubTree(source, static_cast<int32_t>(right)) != 0) {
            fail(kTrieErrorDamaged, "a subtree that could not be moved");
            return -1;
        }
        cache_.setModified(fresh, true);
        right = freshId;
    }
    if (left < kTrieFirstPageId) {
        TrieRecord::initEmpty(scratch_, pageId);
        if (TrieRecord(scratch_).copySubTree(source, static_cast<int32_t>(left)) != 0) {
            fail(kTrieErrorDamaged, "a subtree that could not be moved");
            return -1;
        }
        uint8_t *replaced = cache_.put(scratch_, pageId, kTriePageSize);
        if (replaced == nullptr) {
            fail(kTrieErrorCache, "no cache slot for a record page");
            return -1;
        }
        cache_.setModified(replaced, true);
        left = pageId;
    }

    int result = 0;
    if (pageId == rootId()) {
        uint8_t *top = nullptr;
        const uint32_t topId = allocatePage(PageKind::Record, &top);
        if (topId == 0)
            return -1;
        TrieRecord record(top);
        const int32_t node = record.makeBranch(s.key, s.length, bit);
        record.setLeft(node, left);
        record.setRight(node, right);
        cache_.setModified(top, true);
        setHeaderU32(kOffRoot, topId);
    } else {
        result = promoteRoot(s, bit, pageId, left, right, depth);
    }
    trieDebugLog("TrieFile::splitRecord Done");
    return result;
}

int TrieFile::promoteRoot(const TempKeyInfo &s, int32_t bit, uint32_t pageId, uint32_t left, uint32_t right,
                          int32_t depth)
{
    // A page made by a split can be full before anything was added to it;
    // when the parent is such a page it is split first, and the parent is
    // looked for again.
    for (int round = 0; round < kMaxBranchRounds; ++round) {
        // The parent of the page: the node whose link led to its root.
        TriePtr t(*this);
        if (!t.startAt(rootId()) || t.walk(s.key, s.length, bit) != -1 || t.pageId() != pageId ||
            t.nodeOffset() != 0 || !t.stepBack()) {
            fail(kTrieErrorDamaged, "a record page that its parent does not lead to");
            return -1;
        }
        TrieRecord parentPage(t.page());
        TrieRecord::Node parent;
        if (!t.node(parent))
            return -1;
        if (parentPage.isFull()) {
            if (splitRecord(t, depth + 1) != 0)
                return -1;
            continue;
        }
        const int32_t node = parentPage.makeBranch(s.key, s.length, bit);
        if (node < 0) {
            fail(kTrieErrorDamaged, "a record page without room for a node");
            return -1;
        }
        parentPage.setLeft(node, left);
        parentPage.setRight(node, right);
        if (trieKeyBit(s.key, s.length, parent.bit) != 0)
            parentPage.setRight(parent.offset, static_cast<uint32_t>(node));
        else
            parentPage.setLeft(parent.offset, static_cast<uint32_t>(node));
        cache_.setModified(t.page(), true);
        return parentPage.isFull() ? splitRecord(t, depth + 1) : 0;
    }
    fail(kTrieErrorDamaged, "a record page that no split made room in");
    return -1;
}
