// MemBlock: one block of memory handed out piece by piece from its front
// and given back all at once (string stores, option texts, page slots).
// LinkedMemBlock chains blocks for MemAllocator. Pieces follow each other
// without alignment.
#ifndef OBJECTS_MEMBLOCK_H
#define OBJECTS_MEMBLOCK_H

#include "objects/memory/safenew.h"

#include <cstdint>

class XString;

class MemBlock : public SafeObject {
public:
    MemBlock() = default;
    // Allocates the block at once; isAllocated tells whether it worked.
    explicit MemBlock(int32_t size);
    virtual ~MemBlock();
    MemBlock(const MemBlock &) = delete;
    MemBlock &operator=(const MemBlock &) = delete;

    // Obtains a zero-filled block of `size` bytes: 0, or -1 when a block is
    // already held, the size is negative or no memory is left (size and
    // free 0 then). The second form names the allocation site.
    int32_t allocate(int32_t size);
    int32_t allocate(int32_t size, const char *module, int32_t line);

    // Frees the block; base null, size and free 0.
    void release();

    // The next n bytes, or null when fewer than n are free (or n < 0); a
    // piece handed out is remembered for undoLast.
    void *alloc(int32_t n)
    {
        if (base_ == nullptr || n < 0 || n > free_)
            return nullptr;
        char *piece = next_;
        next_ += n;
        free_ -= n;
        lastSize_ = n;
        return piece;
    }
    void *allocZeroed(int32_t n);

    // Gives back the last n bytes handed out (at most what is in use).
    void giveBack(int32_t n);
    // Gives back the most recent piece.
    void undoLast();
    // Everything free again.
    void reset();

    // A copy of the text with its NUL inside the block; null when it does
    // not fit. A null text copies as "".
    char *strdup(const char *text);
    char *strdup(const XString &text);

    int32_t getUsed() const { return size_ - free_; }
    int32_t getFree() const { return free_; }
    int32_t getSize() const { return size_; }
    char *base() const { return base_; }
    bool isAllocated() const { return base_ != nullptr; }
    int32_t isMarked() const { return marked_; }
    void setMarked(int32_t marked) { marked_ = marked; }

private:
    char *base_ = nullptr;
    int32_t size_ = 0;
    int32_t free_ = 0;        // bytes not yet handed out
    char *next_ = nullptr;    // where the next piece starts
    int32_t lastSize_ = 0;    // size of the most recent piece
    int32_t marked_ = 0;      // set by HugeBuffer on its blocks
};

class LinkedMemBlock : public MemBlock {
public:
    LinkedMemBlock(int32_t size, LinkedMemBlock *link) : MemBlock(size), link_(link) {}
    ~LinkedMemBlock() override;

    LinkedMemBlock *link() const { return link_; }  // the block made before

private:
    LinkedMemBlock *link_;
};

#endif
