// A block cache over a byte vector, for testing the bit streams and lists
// without files. Small blocks make the tests cross block boundaries often.
#ifndef TESTS_TRIE_MEMORYBUFFER_H
#define TESTS_TRIE_MEMORYBUFFER_H

#include "io/iobuffer.h"

#include <cstring>
#include <vector>

class MemoryBuffer : public IOBuffer {
public:
    explicit MemoryBuffer(int32_t blockSize = 64) : IOBuffer(blockSize) {
        restart();
        length_ = 0;
        seek(0);
    }
    explicit MemoryBuffer(const std::vector<uint8_t> &bytes, int32_t blockSize = 64)
        : MemoryBuffer(blockSize) {
        load(bytes);
    }
    ~MemoryBuffer() override {
        if (isModified()) flush();
    }

    void load(const std::vector<uint8_t> &bytes) {
        data_ = bytes;
        restart();
        length_ = static_cast<int32_t>(bytes.size());
        blockStart_ = -1;
        seek(0);
    }
    // The bytes as the storage holds them after writing back the block.
    const std::vector<uint8_t> &bytes() {
        if (isModified()) flush();
        data_.resize(static_cast<size_t>(length_));
        return data_;
    }

    int32_t refill() override { return IOBuffer::refill(); }
    int open(const char *, int32_t) override { return 0; }
    void getDateTime(DateTime &) override {}
    const char *getName() override { return "memory"; }
    int close() override { return 0; }

    int readBlock(int32_t position) override {
        std::memset(buffer_, 0, static_cast<size_t>(bufferSize_));
        for (int32_t i = 0; i < bufferSize_; ++i) {
            const size_t at = static_cast<size_t>(position) + static_cast<size_t>(i);
            if (at < data_.size()) buffer_[i] = data_[at];
        }
        return 0;
    }
    int32_t writeBlock(int32_t position, int32_t n) override {
        const size_t end = static_cast<size_t>(position) + static_cast<size_t>(n);
        if (data_.size() < end) data_.resize(end);
        std::memcpy(data_.data() + position, buffer_, static_cast<size_t>(n));
        return n;
    }

private:
    std::vector<uint8_t> data_;
};

#endif
