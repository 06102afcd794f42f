#include "search/searchnotificationitem.h"

#include "import/importmap.h"
#include "import/importposition.h"
#include "import/retrdocinfo.h"
#include "objects/memory/paramcheck.h"
#include "objects/messages/debuglog.h"
#include "trie/citetable.h"

#include <cstring>

// The checkpoints go out as the map holds them; the header promises the
// host 28 bytes each.
static_assert(sizeof(ImportPosition) == ImportPosition::kStoredSize, "checkpoint size");

namespace {

// The private block of the item being delivered on this thread, or null.
thread_local const void *delivered = nullptr;

}  // namespace

SearchNotificationItem::SearchNotificationItem(RetrDocInfo &doc, int32_t indexNumber)
{
    std::memset(static_cast<void *>(&block_), 0, sizeof block_);
    block_.tag = kTag;
    trvSearchNotificationItem &item = block_.item;
    item.size = sizeof(trvSearchNotificationItem);
    item.getNextHit = &SearchNotificationItem::getNextHit;
    item.FileName = doc.FileName.c_str();
    item.DisplayName = doc.DisplayName.c_str();
    item.Title = doc.Title.c_str();
    doc.ModDate.toPacked(item.ModDate);
    item.HitCount = doc.HitCount;
    item.WordCount = doc.WordCount;
    item.FileSize = doc.FileSize;
    item.Score = doc.Score;
    item.UserFields = doc.UserFields.getBuffer();
    item.DocId = doc.DocId;
    item.indexNumber = static_cast<int16_t>(static_cast<uint32_t>(indexNumber) & 0xFFFFu);
    const int32_t checkpoints = doc.map().count();
    item.checkpointCount = static_cast<int16_t>(checkpoints);
    item.checkpoints = checkpoints > 0 ? &doc.map().entry(0) : nullptr;
    item.handler = &block_;
    block_.restart = 1;
    block_.hits = &doc.hits();
}

SearchNotificationItem::~SearchNotificationItem() { block_.tag = 0; }

int32_t SearchNotificationItem::getNextHit(trvSearchNotificationItem *item)
{
    const Block *current = static_cast<const Block *>(delivered);
    // Only the address is compared before anything behind it is read; the
    // item being delivered is alive, so no probe of the memory is needed.
    if (item == nullptr || current == nullptr || item != &current->item) {
        debugLog("Validation error: Bad SearcnNotificationItem pointer");
        return -1;
    }
    void *handler = item->handler;  // the host may have written over it
    if (handler != current) {
        if (isBadReadPtr(handler, static_cast<int32_t>(sizeof(Block))))
            debugLog("Validation error: Bad SearchNotification pHandler pointer (1)");
        else
            debugLog("Validation error: Bad SearchNotification pHandler pointer (2)");
        return -1;
    }
    Block *block = static_cast<Block *>(handler);
    if (block->tag != kTag) {
        debugLog("Validation error: Bad SearchNotification pHandler pointer (2)");
        return -1;
    }
    CiteTable *hits = block->hits;
    if (hits == nullptr || hits->isEmpty())
        return 0;
    // The table is in index order, largest first: read backwards it rises.
    if (block->restart != 0) {
        hits->rewind();
        block->restart = 0;
    }
    return hits->getNext();
}

SearchNotificationItem::Delivery::Delivery(SearchNotificationItem &item) : previous_(delivered)
{
    delivered = &item.block_;
}

SearchNotificationItem::Delivery::~Delivery() { delivered = previous_; }
