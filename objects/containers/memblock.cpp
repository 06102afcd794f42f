/*
 * Serves pieces by moving a pointer forward through one allocation, so next_ stands at base_ plus
 * the used bytes and free_ counts the rest. allocate refuses while a block is held, so release has
 * to come before another one, whereas reset keeps the memory for new pieces. Apart from that,
 * memory comes back only from the tail, through giveBack or undoLast.
 */
#include "objects/containers/memblock.h"

#include "objects/memory/enginealloc.h"
#include "objects/strings/xstring.h"

#include <cstring>

MemBlock::MemBlock(int32_t size)
{
    allocate(size, "objects\\MEMBLOCK", __LINE__);
}

MemBlock::~MemBlock()
{
    release();
}

int32_t MemBlock::allocate(int32_t size)
{
    return allocate(size, "objects\\MEMBLOCK", __LINE__);
}

int32_t MemBlock::allocate(int32_t size, const char *module, int32_t line)
{
    if (base_ != nullptr)
        return -1;
    if (size < 0) {
        size_ = free_ = 0;
        return -1;
    }
    base_ = static_cast<char *>(engineAlloc(static_cast<std::size_t>(size), module, line));
    if (base_ == nullptr) {
        size_ = free_ = 0;
        return -1;
    }
    size_ = free_ = size;
    next_ = base_;
    lastSize_ = 0;
    return 0;
}

void MemBlock::release()
{
    if (base_ != nullptr) {
        SafeNew::setCaller("objects\\MEMBLOCK", __LINE__);
        engineFree(base_);
    }
    base_ = next_ = nullptr;
    size_ = free_ = lastSize_ = 0;
}

// Clears the piece itself, because after reset or giveBack the bytes may still hold earlier
// contents.
void *MemBlock::allocZeroed(int32_t n)
{
    void *piece = alloc(n);
    if (piece != nullptr)
        std::memset(piece, 0, static_cast<std::size_t>(n));
    return piece;
}

void MemBlock::giveBack(int32_t n)
{
    if (n <= 0)
        return;
    // Keeps next_ from moving in front of base_: with 30 bytes used, a request to give back 50
    // gives back 30.
    if (n > getUsed())
        n = getUsed();
    next_ -= n;
    free_ += n;
}

void MemBlock::undoLast()
{
    giveBack(lastSize_);
    // A second call in a row gives back nothing, as older sizes are not remembered.
    lastSize_ = 0;
}

void MemBlock::reset()
{
    next_ = base_;
    free_ = size_;
    lastSize_ = 0;
}

char *MemBlock::strdup(const char *text)
{
    if (text == nullptr)
        text = "";
    const std::size_t length = std::strlen(text);
    if (length >= static_cast<std::size_t>(INT32_MAX))
        return nullptr;
    char *copy = static_cast<char *>(alloc(static_cast<int32_t>(length + 1)));
    if (copy != nullptr)
        std::memcpy(copy, text, length + 1);
    return copy;
}

char *MemBlock::strdup(const XString &text)
{
    return strdup(text.c_str());
}

LinkedMemBlock::~LinkedMemBlock() = default;
