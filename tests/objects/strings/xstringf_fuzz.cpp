// Arbitrary message formats filled with arbitrary values of every kind the
// engine passes: the text must stay within its buffer and terminated
// whatever the placeholders ask for.
#include "objects/strings/xstringf.h"
#include "objects/strings/xstring.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Reads the fuzzer's bytes front to back without owning them, so the buffer must outlive the
// object. at_ stops at size_, and byte() then yields 0: a word() with only 01 02 left returns
// 0x01020000.
class Input {
public:
    Input(const uint8_t *data, size_t size) : data_(data), size_(size) {}
    bool empty() const { return at_ >= size_; }
    uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    uint32_t word()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = v << 8 | byte();
        return v;
    }
    // Up to the next NUL (or the end).
    std::string text()
    {
        std::string out;
        while (at_ < size_ && data_[at_] != 0)
            out += static_cast<char>(data_[at_++]);
        // Steps over the NUL, so the next read starts behind it and an empty text still uses up a
        // byte.
        if (at_ < size_)
            ++at_;
        return out;
    }

private:
    const uint8_t *data_;
    size_t size_;
    size_t at_ = 0;
};

// abort() is what reports a failure to the fuzzer. The range of length() is tested first because
// it is then used as an index.
void check(const XString &s)
{
    if (s.length() < 0 || s.length() >= s.capacity() || s.c_str()[s.length()] != '\0' ||
        std::strlen(s.c_str()) > static_cast<size_t>(s.length()))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 8192)
        return 0;
    Input in(data, size);
    XStringf message;
    const std::string format = in.text();
    message << format.c_str();
    check(message);
    // Each round spends at least its selector byte, and 64 rounds bound the work for one input.
    for (int n = 0; n < 64 && !in.empty(); ++n) {
        switch (in.byte() % 12) {
        case 0: message << in.text().c_str(); break;
        case 1: message << static_cast<const char *>(nullptr); break;
        case 2: message << static_cast<char>(in.byte()); break;
        case 3: message << static_cast<int16_t>(in.word()); break;
        case 4: message << static_cast<uint16_t>(in.word()); break;
        case 5: message << static_cast<int32_t>(in.word()); break;
        case 6: message << in.word(); break;
        case 7: message << static_cast<long>(static_cast<int64_t>(in.word()) << 32 | in.word()); break;
        case 8: message << static_cast<unsigned long>(static_cast<uint64_t>(in.word()) << 32 | in.word()); break;
        case 9: {
            // The capacity runs from 2 to 257, so the text assigned next may be longer than it.
            XString value(static_cast<int32_t>(in.byte()) + 2);
            value = in.text().c_str();
            message << value;
            break;
        }
        case 10: message.setFormat(in.text().c_str()); break;
        // Only remainder 11 gets here; the text has 600 to 855 characters, and n = 27 fills it
        // with 'B'.
        default: {
            // A long value: more than the 480 characters a text value keeps.
            const std::string longText(600 + in.byte(), static_cast<char>('A' + n % 26));
            message << longText.c_str();
            break;
        }
        }
        check(message);
    }
    return 0;
}
