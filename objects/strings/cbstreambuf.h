// cbstreambuf: an output-only stream buffer whose text goes to a callback in
// chunks, so that text produced with stream operators reaches a host's text
// function (document conversion writes its output through it).
//
// The function receives the user data, the characters and their count; the
// characters are valid only during the call. Pending output is delivered on
// sync (flush) and when the buffer is destroyed.
#ifndef OBJECTS_CBSTREAMBUF_H
#define OBJECTS_CBSTREAMBUF_H

#include <cstdint>
#include <streambuf>

// Same shape as the host's text function of the conversion job, so that the
// job's function can be handed over unchanged. Its result is not used.
using TextCallbackFn = int32_t (*)(void *data, const char *text, int32_t count);

struct textCallback {
    TextCallbackFn function = nullptr;
    void *data = nullptr;
};

class cbstreambuf : public std::streambuf {
public:
    static constexpr int32_t kBufferSize = 1024;

    explicit cbstreambuf(const textCallback &callback);
    cbstreambuf(TextCallbackFn function, void *data);
    ~cbstreambuf() override;
    cbstreambuf(const cbstreambuf &) = delete;
    cbstreambuf &operator=(const cbstreambuf &) = delete;

protected:
    // Delivers the pending output (when there is any) and empties the put
    // and get areas. Returns 0.
    int sync() override;
    // Gives the stream a buffer when it has none (-1, the stream's failure,
    // when no memory is left), delivers what is pending, resets the put
    // area, and starts it with a character other than end-of-file.
    int_type overflow(int_type c) override;

private:
    void deliver(const char *text, int32_t count);

    textCallback callback_;
    char *buffer_;   // engine allocation of kBufferSize bytes, or null
};

#endif
