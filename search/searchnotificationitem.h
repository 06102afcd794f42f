// SearchNotificationItem: the record of one found document that the
// searcher hands to the host with notification 2004. The host sees the
// public part (trvSearchNotificationItem of include/trvdll.h) and walks the
// document's hit positions through its getNextHit function; the engine
// keeps the private block around it: a tag, the public part, a restart
// flag and the document's hit table.
//
// An item lives on the stack of Searcher::writeFound for one notification.
// getNextHit accepts only the item that is being delivered on the calling
// thread at that moment (a Delivery is in scope for it), so that a host
// that keeps an item past its call, copies it or hands in anything else
// gets -1 instead of reading freed memory.
#ifndef SEARCH_SEARCHNOTIFICATIONITEM_H
#define SEARCH_SEARCHNOTIFICATIONITEM_H

#include "include/trvdll.h"

#include <cstdint>

class CiteTable;
class RetrDocInfo;

class SearchNotificationItem {
public:
    static constexpr uint32_t kTag = 0x1234;

    // The public part filled from the document; the index number's low 16
    // bits go into it. The texts, the user fields, the checkpoints and the
    // hit table are the document's: REQUIRES the document outlives the item
    // and keeps its hits in index order (largest first), as every hit
    // table handed to the searcher does.
    SearchNotificationItem(RetrDocInfo &doc, int32_t indexNumber);
    // The tag is cleared, so the block no longer passes as an item.
    ~SearchNotificationItem();
    SearchNotificationItem(const SearchNotificationItem &) = delete;
    SearchNotificationItem &operator=(const SearchNotificationItem &) = delete;

    // The address the host receives.
    trvSearchNotificationItem *publicPart() { return &block_.item; }

    // The host's getNextHit: the next hit position in increasing order (the
    // first call after creation starts from the lowest), 0 after the last.
    // -1, with a validation error in the debug log, for an item that is not
    // the one being delivered on this thread, or whose handler no longer
    // names its private block.
    static int32_t getNextHit(trvSearchNotificationItem *item);

    // Makes the item the one being delivered on this thread while the
    // object is in scope; the previous one (a search run from inside a
    // callback) comes back after it.
    class Delivery {
    public:
        explicit Delivery(SearchNotificationItem &item);
        ~Delivery();
        Delivery(const Delivery &) = delete;
        Delivery &operator=(const Delivery &) = delete;

    private:
        const void *previous_;
    };

#pragma pack(push, 1)
    // The private block, as the handler field points at it.
    struct Block {
        uint32_t tag;                 // kTag while the item lives
        trvSearchNotificationItem item;
        int32_t restart;              // 1: rewind the hits at the next call
        CiteTable *hits;              // the document's, not owned
    };
#pragma pack(pop)
    static_assert(sizeof(Block) == 4 + sizeof(trvSearchNotificationItem) + 4 + sizeof(void *),
                  "private block layout");

private:
    Block block_;
};

#endif
