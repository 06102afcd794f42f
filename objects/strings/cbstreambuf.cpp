#include "objects/strings/cbstreambuf.h"

#include "objects/memory/enginealloc.h"

cbstreambuf::cbstreambuf(const textCallback &callback) : callback_(callback), buffer_(nullptr) {
    setp(nullptr, nullptr);
    setg(nullptr, nullptr, nullptr);
}

cbstreambuf::cbstreambuf(TextCallbackFn function, void *data)
    : cbstreambuf(textCallback{function, data}) {}

cbstreambuf::~cbstreambuf() {
    sync();
    engineFree(buffer_);
}

void cbstreambuf::deliver(const char *text, int32_t count) {
    if (callback_.function != nullptr && count > 0) callback_.function(callback_.data, text, count);
}

int cbstreambuf::sync() {
    if (buffer_ != nullptr && pptr() > pbase()) {
        deliver(pbase(), static_cast<int32_t>(pptr() - pbase()));
    }
    // The put area starts over on the whole buffer; there is never input.
    if (buffer_ != nullptr) {
        setp(buffer_, buffer_ + kBufferSize);
    } else {
        setp(nullptr, nullptr);
    }
    setg(nullptr, nullptr, nullptr);
    return 0;
}

cbstreambuf::int_type cbstreambuf::overflow(int_type c) {
    if (buffer_ == nullptr) {
        buffer_ = static_cast<char *>(engineAlloc(kBufferSize, "objects/cbstreambuf", __LINE__));
        if (buffer_ == nullptr) return traits_type::eof();
        setp(buffer_, buffer_ + kBufferSize);
    }
    sync();
    // The character starts the next chunk, so a short text written and
    // flushed reaches the function in one call.
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return 1;
}
