#include "objects/containers/allocpool.h"

#include <cstddef>

#include "objects/messages/debuglog.h"
#include "objects/memory/enginealloc.h"
#include "objects/memory/xcriticalsection.h"

// Every item is one block: two bytes of padding, the packed header, then
// the caller's bytes. The padding puts the caller's bytes at offset 16, so
// they are aligned for any scalar, and leaves the header's pointer on an
// 8-byte boundary.
namespace {

#pragma pack(push, 1)
struct ItemHeader {
    uint16_t size;      // itemSize of the pool that made it
    uint32_t serial;    // from the one counter all pools share
    ItemHeader *next;   // next free item; meaningful on the free list only
};
#pragma pack(pop)
static_assert(sizeof(ItemHeader) == 14, "packed item header");

constexpr const char *kModule = "objects\\XSTRING";
constexpr size_t kPadding = 2;
constexpr size_t kItemOffset = kPadding + sizeof(ItemHeader);
static_assert(kItemOffset == 16, "caller's bytes start on a 16-byte boundary");

// Serial numbers of all pools' items; guarded by globalCriticalSection.
uint32_t gNextSerial = 0;

// A broken pool invariant is reported through the engine's assertion check
// (logged, and the host asked whether to end the process); when the process
// goes on, the operation is refused rather than run on a broken pool.
bool poolCheck(bool ok, const char *condition, int line)
{
    if (!ok)
        debugAssert(0, kModule, line, condition);
    return ok;
}

inline ItemHeader *headerOf(void *p) { return static_cast<ItemHeader *>(p); }

}  // namespace

AllocPool::AllocPool(int32_t itemSize, int32_t initialItems, int32_t growBy)
    : itemsMade_(0),
      freeCount_(0),
      valid_(kValidPool),
      itemSize_(itemSize < 1 ? 1 : itemSize),
      growBy_(growBy < 1 ? 1 : growBy),
      freeList_(nullptr)
{
    XCriticalSection::Lock lock(globalCriticalSection());
    for (int32_t i = 0; i < initialItems; ++i)
        if (!makeItem())
            break;
}

AllocPool::~AllocPool()
{
    XCriticalSection::Lock lock(globalCriticalSection());
    valid_ = 0;
    while (freeList_ != nullptr) {
        ItemHeader *item = headerOf(freeList_);
        freeList_ = item->next;
        engineFree(reinterpret_cast<char *>(item) - kPadding);
    }
    freeCount_ = 0;
}

bool AllocPool::makeItem()
{
    char *block = static_cast<char *>(
        engineAlloc(kItemOffset + static_cast<size_t>(itemSize_), kModule, __LINE__));
    if (block == nullptr)
        return false;
    ItemHeader *item = reinterpret_cast<ItemHeader *>(block + kPadding);
    item->size = static_cast<uint16_t>(itemSize_);
    item->serial = gNextSerial++;
    item->next = nullptr;
    ++itemsMade_;
    free(block + kItemOffset);
    return true;
}

void *AllocPool::alloc()
{
    XCriticalSection::Lock lock(globalCriticalSection());
    if (!poolCheck(valid_ == kValidPool, "valid == validPool", __LINE__))
        return nullptr;
    if (freeList_ == nullptr) {
        for (int32_t i = 0; i < growBy_; ++i)
            if (!makeItem())
                break;
        if (freeList_ == nullptr)
            return nullptr;
        return alloc();
    }
    if (!poolCheck(freeCount_ > 0, "freeCount >= 0", __LINE__))
        return nullptr;
    ItemHeader *item = headerOf(freeList_);
    freeList_ = item->next;
    item->next = nullptr;
    --freeCount_;
    return reinterpret_cast<char *>(item) + sizeof(ItemHeader);
}

void AllocPool::free(void *address)
{
    if (address == nullptr)
        return;
    XCriticalSection::Lock lock(globalCriticalSection());
    if (valid_ == 0)
        return;
    ItemHeader *item = reinterpret_cast<ItemHeader *>(static_cast<char *>(address) - sizeof(ItemHeader));
    // The header keeps 16 bits of the size; an item is still made whole.
    if (!poolCheck(item->size == static_cast<uint16_t>(itemSize_), "item->size == itemSize", __LINE__))
        return;
    item->next = headerOf(freeList_);
    freeList_ = item;
    ++freeCount_;
}
