/*
 * Serves pieces from the newest block and adds another when that one runs short, giving up its
 * rest. Older blocks are not moved, so earlier pieces stay valid until freeAll. The constructor
 * makes the first block through init, and alloc tries again if that failed.
 */
#include "objects/containers/memallocator.h"

#include <cstring>
#include <new>

MemAllocator::MemAllocator(int32_t blockSize)
    : blockSize_(blockSize < kMinBlockSize ? kMinBlockSize : blockSize)
{
    init();
}

MemAllocator::~MemAllocator()
{
    freeAll();
}

int32_t MemAllocator::init()
{
    if (newest_ == nullptr)
        return addBlock();
    ready_ = 1;
    return 0;
}

int32_t MemAllocator::addBlock()
{
    SafeNew::setCaller("objects\\MEMALLOC", __LINE__);
    LinkedMemBlock *block = new (std::nothrow) LinkedMemBlock(blockSize_, newest_);
    // The object may exist although its memory could not be had. newest_ is untouched then, so the
    // chain stays whole.
    if (block == nullptr || !block->isAllocated()) {
        delete block;
        ready_ = 0;
        return -1;
    }
    newest_ = block;
    ready_ = 1;
    return 0;
}

void *MemAllocator::alloc(int32_t n)
{
    if (n < 0)
        return nullptr;
    if ((newest_ == nullptr || !ready_) && addBlock() != 0)
        return nullptr;
    if (n <= newest_->getFree())
        return newest_->alloc(n);
    if (n < blockSize_) {
        if (addBlock() != 0)
            return nullptr;
        return newest_->alloc(n);
    }
    if (n < kLargestPiece) {
        // The raise lasts: after a request of 200 at block size 128, later blocks have at least
        // 200 bytes, even after freeAll.
        blockSize_ = n;
        if (addBlock() != 0)
            return nullptr;
        return newest_->alloc(n);
    }
    return nullptr;
}

char *MemAllocator::strdup(const char *text)
{
    if (text == nullptr)
        text = "";
    const std::size_t length = std::strlen(text);
    if (length >= static_cast<std::size_t>(kLargestPiece))
        return nullptr;
    char *copy = static_cast<char *>(alloc(static_cast<int32_t>(length + 1)));
    if (copy != nullptr)
        std::memcpy(copy, text, length + 1);
    return copy;
}

void MemAllocator::freeAll()
{
    while (newest_ != nullptr) {
        // The link is stored in the block itself, so it is read before the delete.
        LinkedMemBlock *older = newest_->link();
        SafeNew::setCaller("objects\\MEMALLOC", __LINE__);
        delete newest_;
        newest_ = older;
    }
    ready_ = 0;
}
