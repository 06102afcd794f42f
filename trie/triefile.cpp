/*
 * Keeps sorted keys with three values each in pages of one file: interior pages form a trie that
 * leads by key bits to leaf pages, which are chained both ways. A lookup finds the leaf for a key
 * and sets the position, leafId_ and cursor_, that next, prev and the key and value methods work
 * from. fetchPage tests a page's id, stamp and kind before handing it out. The header lives in
 * header_ and goes to the file apart from the cache, at close only after the pages. The first
 * failure stays in error_ until create or open.
 */
#include "trie/triefile.h"

#include "io/fileops.h"
#include "objects/messages/debuglog.h"
#include "objects/messages/messagehandler.h"
#include "objects/messages/messagenumbers.h"
#include "objects/strings/xstring.h"
#include "platform/byteorder.h"
#include "platform/win32error.h"
#include "trie/trieleafnode.h"
#include "trie/trielog.h"
#include "trie/trieptr.h"
#include "trie/trierecord.h"

#include <cstring>

namespace {

constexpr uint8_t kMagic[8] = {0xFF, 'Q', 'M', 'Z', ' ', 'K', 'F', 0};

// The smallest and the largest key a leaf can hold the range between.
const uint8_t kLowSentinel[1] = {0x01};
const uint8_t kHighSentinel[1] = {0xFF};
const uint8_t kTopLimit[32] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                               0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                               0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

void valueArea(uint8_t *area, int32_t first)
{
    const int32_t values[3] = {first, 0, 0};
    trieStoreValues(area, values);
}

} // namespace

TrieFile::TrieFile() : cache_(kCacheSlots)
{
    std::memset(header_, 0, sizeof header_);
    std::memset(scratch_, 0, sizeof scratch_);
    cache_.setPageFile(&pageFile_);
}

TrieFile::~TrieFile() { close(); }

// ---------------------------------------------------------------- header ---

void TrieFile::setHeaderU32(int32_t offset, uint32_t value)
{
    // Changes the copy in memory only; the file has the new value once writeHeader has run.
    putU32(header_ + offset, header_ + sizeof header_, value);
}

uint32_t TrieFile::headerU32(int32_t offset) const
{
    return getU32(header_ + offset, header_ + sizeof header_);
}

int32_t TrieFile::keyCount() const { return static_cast<int32_t>(headerU32(kOffKeyCount)); }
int32_t TrieFile::interiorCount() const { return static_cast<int32_t>(headerU32(kOffInteriorCount)); }
int32_t TrieFile::leafCount() const { return static_cast<int32_t>(headerU32(kOffLeafCount)); }
int32_t TrieFile::pageCount() const { return static_cast<int32_t>(headerU32(kOffPageCount)); }
uint32_t TrieFile::rootId() const { return headerU32(kOffRoot); }
uint32_t TrieFile::firstLeafId() const { return headerU32(kOffFirstLeaf); }
int32_t TrieFile::maxKeyLength() const { return getI16(header_ + kOffMaxKey, header_ + sizeof header_); }
int32_t TrieFile::storedPeakLocked() const
{
    return getI16(header_ + kOffPeakLocked, header_ + sizeof header_);
}

int TrieFile::writeHeader()
{
    File *file = pageFile_.file();
    if (file == nullptr || file->seek(0) != 0 || file->write(header_, kTriePageSize) != kTriePageSize) {
        fail(kTrieErrorWrite, "the header could not be written");
        return -1;
    }
    return 0;
}

// Only the first error since create or open is kept and logged; later ones change nothing. When a
// cached page could not be written, that is recorded first through a nested call, which cannot
// nest again because its error is kTrieErrorWrite.
void TrieFile::fail(int32_t error, const char *what)
{
    // The first failure is the one that explains the rest; a page that
    // could not be written explains a page later found missing.
    if (error_ == kTrieErrorNone && cache_.writeFailed() && error != kTrieErrorWrite)
        fail(kTrieErrorWrite, "a page could not be written");
    if (error_ == kTrieErrorNone) {
        error_ = error;
        // After a failure a page half made may be written: from now on the
        // file's pages are checked whenever they are read.
        cache_.trustWrites(false);
        cache_.forgetPages();
        trieShowError("ERROR TrieFile: %s (%s)", what, pageFile_.getName() != nullptr ? pageFile_.getName() : "");
    }
}

// ------------------------------------------------------------ open/close ---

int TrieFile::create(const char *name, int32_t maxKeyLength)
{
    close();
    error_ = kTrieErrorNone;
    if (!cache_.isComplete() || cache_.buildSlots() != 0)
        return messageHandler.showMsg(msgNotEnoughMemory);
    cache_.forgetPages();
    deleteFile(name);
    // Emptied as well, in case the delete was refused: nothing of an older
    // file may survive behind the new pages.
    if (pageFile_.open(name, kModeCreateTruncate) != 0)
        return -1;
    mode_ = kModeCreateExclusive;
    cache_.clearWriteFailed();
    leafId_ = 0;
    cursor_ = 0;

    std::memset(header_, 0, sizeof header_);
    std::memcpy(header_, kMagic, sizeof kMagic);
    putU16(header_ + kOffVersion, header_ + sizeof header_, kVersion);
    // A length from 512 to 32767 is stored as given, anything else as 511: 300 becomes 511, 1000
    // stays.
    putI16(header_ + kOffMaxKey, header_ + sizeof header_,
           static_cast<int16_t>(maxKeyLength >= 512 && maxKeyLength <= INT16_MAX ? maxKeyLength : 511));
    // The header counts as the first page, so the three pages below get the ids 4097, 4098 and
    // 4099 and the count ends at 4, the least open accepts.
    setHeaderU32(kOffPageCount, 1);

    uint8_t *root = nullptr;
    uint8_t *low = nullptr;
    uint8_t *high = nullptr;
    // The cache was just emptied: three pages cannot push each other out,
    // so none is locked and the stored peak stays the callers' own.
    const uint32_t rootPage = allocatePage(PageKind::Record, &root);
    const uint32_t lowLeaf = allocatePage(PageKind::Leaf, &low);
    const uint32_t highLeaf = allocatePage(PageKind::Leaf, &high);
    bool built = rootPage != 0 && lowLeaf != 0 && highLeaf != 0;
    if (built) {
        TrieRecord record(root);
        // One branch leads to the two leaves. The sentinels are not added to the header's key
        // count, so first returns -1 on a new file although it sets a position.
        const int32_t node = record.makeBranch(kHighSentinel, 1, 0);
        record.setLeft(node, lowLeaf);
        record.setRight(node, highLeaf);
        uint8_t area[kTrieValueSize];
        TrieLeafNode first(low);
        valueArea(area, -1);
        first.setLimit(kHighSentinel, 1, area);
        valueArea(area, 1);
        first.appendEntry(kLowSentinel, 1, area);
        first.setNext(highLeaf);
        TrieLeafNode second(high);
        valueArea(area, -1);
        second.setLimit(kTopLimit, sizeof kTopLimit, area);
        second.appendEntry(kHighSentinel, 1, area);
        second.setPrev(lowLeaf);
        setHeaderU32(kOffRoot, rootPage);
        setHeaderU32(kOffFirstLeaf, lowLeaf);
        cache_.setModified(root, true);
        cache_.setModified(low, true);
        cache_.setModified(high, true);
    }
    if (!built || writeHeader() != 0) {
        close();
        return -1;
    }
    leafId_ = highLeaf;
    cache_.trustWrites(true);
    return 0;
}

// A file that cannot be opened or has a bad header leaves this object closed, with -1 returned and
// error_ still at none; the reason goes to the debug log.
int TrieFile::open(const char *name, int32_t mode)
{
    close();
    error_ = kTrieErrorNone;
    leafId_ = 0;
    cursor_ = 0;
    if (!cache_.isComplete())
        return messageHandler.showMsg(msgNotEnoughMemory);
    // Mode 0 is how a closed file is told apart: it opens nothing.
    if (mode == 0)
        return -1;
    cache_.buildSlots();
    cache_.forgetPages();
    cache_.clearWriteFailed();
    if (pageFile_.open(name, mode) != 0) {
        XString text;
        text << "   Open " << name << ((mode & kOpenWrite) != 0 ? " rw" : " ro") << " failed, error = "
             << static_cast<int32_t>(pageFile_.getFileError()) << " GetLastError = "
             << static_cast<int32_t>(lastWin32Error());
        debugLog(text.c_str());
        return -1;
    }
    File *file = pageFile_.file();
    const bool read = file != nullptr && file->seek(0) == 0 && file->read(header_, kTriePageSize) == kTriePageSize;
    const uint32_t pages = headerU32(kOffPageCount);
    const auto isPage = [pages](uint32_t id) {
        // With 4 pages the ids 4097 to 4099 pass. The first test keeps the subtraction from
        // wrapping for ids below 4096.
        return id > kTrieFirstPageId && id - kTrieFirstPageId < pages;
    };
    // Every page the header names must be there: a shorter file lost pages.
    const bool sound = read && std::memcmp(header_, kMagic, sizeof kMagic) == 0 &&
                       getU16(header_ + kOffVersion, header_ + sizeof header_) == kVersion && pages >= 4 &&
                       pages <= kTrieMaxPageCount && isPage(rootId()) && isPage(firstLeafId()) &&
                       static_cast<int64_t>(pages) * kTriePageSize <= file->length();
    if (!sound) {
        pageFile_.close();
        std::memset(header_, 0, sizeof header_);
        debugLog("    Open ", name != nullptr ? name : "", " failed -- invalid header");
        return -1;
    }
    // mode_ is set last, so the file does not count as open until its header has passed.
    mode_ = mode;
    cache_.trustWrites(true);
    return 0;
}

// Returns -1 for any failure since the file was opened, not just one met here; error_ keeps it
// afterwards. Closing a closed file returns 0.
int TrieFile::close()
{
    if (!isOpen())
        return 0;
    int result = 0;
    if (isWritable()) {
        const int32_t peak = storedPeakLocked() > cache_.peakLocked() ? storedPeakLocked() : cache_.peakLocked();
        putI16(header_ + kOffPeakLocked, header_ + sizeof header_, static_cast<int16_t>(peak));
        cache_.flushAll();
        if (cache_.writeFailed())
            fail(kTrieErrorWrite, "a page could not be written");
        // A header over pages that did not all reach the file would hide
        // the loss; it is written only over a complete set.
        if (error_ != kTrieErrorWrite)
            writeHeader();
    }
    if (pageFile_.close() != 0)
        fail(kTrieErrorWrite, "the file could not be closed");
    // Once closed the file is anyone's: what it holds is checked anew.
    cache_.buildSlots();
    cache_.forgetPages();
    cache_.trustWrites(false);
    mode_ = 0;
    leafId_ = 0;
    cursor_ = 0;
    if (error_ != kTrieErrorNone)
        result = -1;
    return result;
}

void TrieFile::suspend()
{
    if (isOpen() && (mode_ & kOpenWrite) == 0)
        pageFile_.suspend();
}

// Goes through a full close and open, so the position is lost and the pages are read anew. Returns
// -1 also when the file is open again but the close had met an error.
int TrieFile::reopen()
{
    if (!isOpen())
        return -1;
    XString name;
    name = pageFile_.getName();
    const int32_t mode = mode_;
    const int closed = close();
    // What went wrong before stays known after the file is open again.
    const int32_t before = getError();
    if (open(name.c_str(), mode) != 0) {
        trieShowError("Unable to reopen keyfile");
        return -1;
    }
    error_ = before;
    return closed;
}

// ----------------------------------------------------------------- pages ---

uint8_t *TrieFile::fetchPage(uint32_t id, PageKind kind)
{
    // The pointer given back lies in a cache slot, which a later fetch or allocation may use for
    // another page unless it is locked, so callers fetch by id again instead of keeping it.
    if (!isOpen())
        return nullptr;
    if (id <= kTrieFirstPageId || id - kTrieFirstPageId >= headerU32(kOffPageCount)) {
        fail(kTrieErrorDamaged, "a link to a page that is not in the file");
        return nullptr;
    }
    uint8_t *page = cache_.get(id);
    if (page == nullptr) {
        fail(kTrieErrorCache, "no cache slot for a page");
        return nullptr;
    }
    // Byte 0 holds the page type and the four bytes after it the page's own id. A page that load
    // zeroed has id 0 there and is refused here, since ids are above 4096.
    const bool stamped = getU32(page + 1, page + kTriePageSize) == id;
    const bool kindOk = kind == PageKind::Any ? (page[0] == kTrieLeafType || page[0] == kTrieRecordType)
                        : kind == PageKind::Leaf ? page[0] == kTrieLeafType
                                                 : page[0] == kTrieRecordType;
    if (!stamped || !kindOk) {
        fail(kTrieErrorDamaged, "a page that is damaged or not of its kind");
        return nullptr;
    }
    return page;
}

uint32_t TrieFile::allocatePage(PageKind kind, uint8_t **page)
{
    *page = nullptr;
    const uint32_t pages = headerU32(kOffPageCount);
    if (pages >= kTrieMaxPageCount) {
        fail(kTrieErrorFull, "the key file cannot grow beyond 2 GiB");
        return 0;
    }
    // The count includes the header, so it is also the place of the next page: at 3 pages the new
    // id is 4099. The last page is allocated at a count of 524286.
    const uint32_t id = kTrieFirstPageId + pages;
    // A new page starts zeroed and is never read: whatever an interrupted
    // run may have left at its place is not part of this file.
    uint8_t *fresh = cache_.put(nullptr, id, 0);
    if (fresh == nullptr) {
        fail(kTrieErrorCache, "no cache slot for a new page");
        return 0;
    }
    // Raised only once the slot is there, so a failed call leaves no gap in the ids.
    setHeaderU32(kOffPageCount, pages + 1);
    if (kind == PageKind::Leaf) {
        TrieLeafNode::initEmpty(fresh, id);
        setHeaderU32(kOffLeafCount, headerU32(kOffLeafCount) + 1);
    } else {
        TrieRecord::initEmpty(fresh, id);
        setHeaderU32(kOffInteriorCount, headerU32(kOffInteriorCount) + 1);
    }
    // Marked at once: an unmarked slot could be reused without being written, and the id would
    // then name whatever the file holds there.
    cache_.setModified(fresh, true);
    *page = fresh;
    return id;
}

// ---------------------------------------------------------------- lookup ---

bool TrieFile::inKeyRange(const uint8_t *key, int32_t length) const
{
    return trieCompareKeys(key, length, kLowSentinel, 1) >= 0 &&
           trieCompareKeys(key, length, kTopLimit, sizeof kTopLimit) < 0;
}

uint32_t TrieFile::findLTELeaf(const uint8_t *key, int32_t length)
{
    TriePtr p(*this);
    if (!p.startAt(rootId()))
        return 0;
    const int32_t bit = p.walk(key, length, kTrieLimitBit);
    if (bit == -2)
        return 0;
    if (bit >= 0) {
        // The key leaves this subtree at `bit`: below it when that bit is 0,
        // so its leaf is at the subtree's left edge, else at its right edge.
        const int side = trieKeyBit(key, length, bit);
        while (p.onNode())
            if (!p.step(side))
                return 0;
    }
    if (p.failed() || p.page() == nullptr)
        return 0;
    const uint32_t candidate = p.pageId();
    if (TrieLeafNode(p.page()).holds(key, length))
        return candidate;
    // The branch bits may lead to the leaf just after the right one, so the leaf before is tried
    // too, and no other.
    const uint32_t previous = TrieLeafNode(p.page()).prev();
    if (previous != 0) {
        uint8_t *page = fetchPage(previous, PageKind::Leaf);
        if (page == nullptr)
            return 0;
        if (TrieLeafNode(page).next() != candidate) {
            fail(kTrieErrorDamaged, "leaves that do not link back");
            return 0;
        }
        if (TrieLeafNode(page).holds(key, length))
            return previous;
    }
    char shown[kTrieKeyBufferSize];
    std::memcpy(shown, key, static_cast<size_t>(length));
    shown[length] = 0;
    trieShowError("findLTELeaf Error searching for %s", shown);
    // Every storable key has its leaf in a sound file.
    if (inKeyRange(key, length))
        fail(kTrieErrorDamaged, "a key that no leaf holds");
    return 0;
}

// Returns the first value of an exact match, else -1, and sets the position in both cases as long
// as the key's leaf is found.
int32_t TrieFile::lookup(const TempKeyInfo &key, bool orLower)
{
    // Only one leaf holds a key: when it is the current one (keys looked up
    // in order), the walk from the root would end there anyway.
    uint32_t id = 0;
    if (leafId_ != 0 && isOpen()) {
        uint8_t *current = fetchPage(leafId_, PageKind::Leaf);
        if (current != nullptr && TrieLeafNode(current).holds(key.key, key.length))
            id = leafId_;
    }
    leafId_ = 0;
    cursor_ = 0;
    leafSteps_ = 0;
    if (!isOpen())
        return -1;
    if (id == 0)
        id = findLTELeaf(key.key, key.length);
    uint8_t *page = id != 0 ? fetchPage(id, PageKind::Leaf) : nullptr;
    if (page == nullptr)
        return -1;
    leafId_ = id;
    TrieLeafNode leaf(page);
    if (leaf.findGTE(key.key, key.length) == 0) {
        cursor_ = leaf.cursor();
        TrieLeafNode::KeyInfo entry;
        if (!leaf.getKeyInfo(cursor_, entry))
            return -1;
        int32_t values[3];
        trieLoadValues(entry.values, values);
        return values[0];
    }
    // Without a match the cursor stands at the first greater entry or past the end; past the end,
    // the last entry is taken: of 3 entries, slot 3 becomes 2.
    int32_t slot = leaf.cursor();
    if (slot >= leaf.keyCount())
        slot = leaf.keyCount() > 0 ? leaf.keyCount() - 1 : 0;
    if (orLower) {
        // With entries b, d and f, a search for e starts at f and steps back to d; without orLower
        // it stays at f. Slot 0 is kept even when its entry is greater.
        TrieLeafNode::KeyInfo entry;
        while (slot > 0 && leaf.getKeyInfo(slot, entry) &&
               trieCompareKeys(key.key, key.length, entry.key, entry.length) < 0)
            --slot;
    }
    cursor_ = slot;
    leaf.setCursor(slot);
    return -1;
}

int32_t TrieFile::find(const char *key)
{
    TempKeyInfo work;
    work.set(key);
    return lookup(work, false);
}

int32_t TrieFile::findLTE(const char *key)
{
    TempKeyInfo work;
    work.set(key);
    return lookup(work, true);
}

// On a file without counted keys the result is -1, yet the position stands on the first leaf, and
// currentEntry goes on from there.
int TrieFile::first()
{
    leafId_ = 0;
    cursor_ = 0;
    leafSteps_ = 0;
    if (!isOpen() || fetchPage(firstLeafId(), PageKind::Leaf) == nullptr)
        return -1;
    leafId_ = firstLeafId();
    return keyCount() >= 1 ? 0 : -1;
}

// Without a position this goes to the first entry. At the last one it returns -1 and stays there.
int TrieFile::next()
{
    if (leafId_ == 0)
        return first();
    uint8_t *page = fetchPage(leafId_, PageKind::Leaf);
    if (page == nullptr)
        return -1;
    TrieLeafNode leaf(page);
    if (cursor_ + 1 < leaf.keyCount()) {
        ++cursor_;
        return 0;
    }
    const uint32_t nextId = leaf.next();
    if (nextId == 0)
        return -1;
    // A sound chain visits each page once in one direction; more steps than
    // pages is a cycle.
    leafSteps_ = leafSteps_ < 0 ? 1 : leafSteps_ + 1;
    // Steps ahead count up from 1, steps back down from -1, and a change of direction starts over:
    // after -3 a step ahead gives 1. pageCount includes the header, so a sound chain never passes
    // the limit.
    if (leafSteps_ > pageCount()) {
        fail(kTrieErrorDamaged, "a cycle in the chain of leaves");
        return -1;
    }
    uint8_t *nextPage = fetchPage(nextId, PageKind::Leaf);
    if (nextPage == nullptr)
        return -1;
    // The position moves only after the link back has been checked, so a failure leaves it on the
    // old leaf.
    if (TrieLeafNode(nextPage).prev() != leafId_) {
        fail(kTrieErrorDamaged, "leaves that do not link back");
        return -1;
    }
    leafId_ = nextId;
    cursor_ = 0;
    return 0;
}

int TrieFile::prev()
{
    if (leafId_ == 0)
        return -1;
    if (cursor_ > 0) {
        --cursor_;
        return 0;
    }
    uint8_t *page = fetchPage(leafId_, PageKind::Leaf);
    if (page == nullptr)
        return -1;
    const uint32_t prevId = TrieLeafNode(page).prev();
    if (prevId == 0)
        return -1;
    leafSteps_ = leafSteps_ > 0 ? -1 : leafSteps_ - 1;
    if (-leafSteps_ > pageCount()) {
        fail(kTrieErrorDamaged, "a cycle in the chain of leaves");
        return -1;
    }
    uint8_t *prevPage = fetchPage(prevId, PageKind::Leaf);
    if (prevPage == nullptr)
        return -1;
    TrieLeafNode before(prevPage);
    if (before.next() != leafId_) {
        fail(kTrieErrorDamaged, "leaves that do not link back");
        return -1;
    }
    leafId_ = prevId;
    cursor_ = before.keyCount() - 1;
    return 0;
}

// Without a position it moves to the first entry, so reading works right after open. The pointer
// given back is to the entry's start in the cached page and lasts no longer than the page's slot.
uint8_t *TrieFile::currentEntry(uint8_t **pageOut)
{
    if (leafId_ == 0)
        first();
    uint8_t *page = leafId_ != 0 ? fetchPage(leafId_, PageKind::Leaf) : nullptr;
    TrieLeafNode::KeyInfo entry;
    if (page == nullptr || cursor_ < 0 || cursor_ >= TrieLeafNode(page).keyCount() ||
        !TrieLeafNode(page).getKeyInfo(cursor_, entry))
        return nullptr;
    if (pageOut != nullptr)
        *pageOut = page;
    // An entry starts with its 2-byte key length; the values follow, then the key at
    // kLeafEntryHeader.
    return entry.values - 2;
}

// -1 may also be a stored value; getValues tells the two apart by its result.
int32_t TrieFile::getValue()
{
    int32_t values[3];
    return getValues(values) == 0 ? values[0] : -1;
}

int TrieFile::getValues(int32_t values[3])
{
    uint8_t *entry = currentEntry(nullptr);
    if (entry == nullptr)
        return -1;
    trieLoadValues(entry + 2, values);
    return 0;
}

// A key that does not fit is cut and still ends in 0: with size 4, abcdef gives abc. When no entry
// is found the buffer holds an empty string.
int TrieFile::getKey(char *buffer, int32_t size)
{
    if (buffer == nullptr || size < 1)
        return -1;
    buffer[0] = 0;
    uint8_t *entry = currentEntry(nullptr);
    if (entry == nullptr)
        return -1;
    const int32_t length = getI16(entry, entry + 2);
    const int32_t n = length < size - 1 ? length : size - 1;
    std::memcpy(buffer, entry + kLeafEntryHeader, static_cast<size_t>(n));
    buffer[n] = 0;
    return 0;
}

int TrieFile::getKey(XString &out)
{
    char key[kTrieKeyBufferSize + 1];
    if (getKey(key, sizeof key) != 0)
        return -1;
    out = key;
    return 0;
}

int TrieFile::setValue(int32_t value)
{
    int32_t values[3];
    // Tested here because currentEntry would otherwise go to the first entry and that one would be
    // changed.
    if (leafId_ == 0)
        return -1;
    if (getValues(values) != 0)
        return -1;
    values[0] = value;
    return setValues(values);
}

int TrieFile::setValues(const int32_t values[3])
{
    if (leafId_ == 0)
        return -1;
    if (!isWritable()) {
        // This counts as an error of the file, so a later close returns -1.
        fail(kTrieErrorReadOnly, "a value change in a file opened to read");
        return -1;
    }
    uint8_t *page = nullptr;
    uint8_t *entry = currentEntry(&page);
    if (entry == nullptr)
        return -1;
    // The values have a fixed size, so they are overwritten in place and no entry moves; page and
    // entry come from the same fetch, so the page marked is the one changed.
    trieStoreValues(entry + 2, values);
    // The change must reach the file even when nothing else marks the page.
    cache_.setModified(page, true);
    return 0;
}
