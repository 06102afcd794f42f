// Arbitrary names, patterns and texts through the character-array helpers
// that take outside text: wildcard matching and ordering, token scanning,
// environment references, redirection and the bounded copies, each into
// buffers of exact sizes so that a write past them is seen.
#include "objects/strings/cstrings.h"
#include "objects/memory/enginealloc.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Splits the input at zero bytes into exactly four strings, adding empty ones when the data runs
// out. The bytes "ab", 0, "c" give "ab", "c", "" and "". No piece holds a zero byte, so c_str()
// later shows its whole length.
std::vector<std::string> pieces(const uint8_t *data, size_t size)
{
    std::vector<std::string> out;
    size_t at = 0;
    while (out.size() < 4) {
        size_t end = at;
        while (end < size && data[end] != 0)
            ++end;
        // After the last piece, at can lie beyond size, so the pointer is held at the end of the
        // data and the length becomes 0.
        out.emplace_back(reinterpret_cast<const char *>(data) + (at < size ? at : size),
                         (end > at ? end - at : 0));
        at = end + 1;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 4096)
        return 0;
    // The initializer of a static local runs once, so the variables are set only for the first
    // input that gets here.
    static bool environment = [] {
        setenv("FUZZHOME", "/home/fuzz", 1);
        setenv("FUZZLONG", std::string(700, 'L').c_str(), 1);
        return true;
    }();
    (void)environment;
    const std::vector<std::string> p = pieces(data, size);
    const char *name = p[0].c_str();
    const char *pattern = p[1].c_str();
    const char *separators = p[2].c_str();
    // The last input byte picks a size from 1 to 24, for example 30 gives 1 + 30 % 24 = 7. Empty
    // input gets 1 without touching data.
    const int32_t small = size > 0 ? 1 + data[size - 1] % 24 : 1;

    // Names against patterns; long runs of '*' must not take exponential time.
    if (p[0].size() <= 256 && p[1].size() <= 256) {
        wildcardMatch(name, pattern);
        wildcardMatch(pattern, name);
        wildcardCompare(name, pattern);
        wildcardCompare(pattern, name);
    }
    strFindNoCase(name, pattern);
    memFindText(name, static_cast<int32_t>(p[0].size()), pattern);
    bracketBalance(name, '(');

    // Tokens, into an exactly sized buffer.
    {
        std::vector<char> token(static_cast<size_t>(small));
        int32_t at = 0;
        for (int n = 0; n < 256 && at < static_cast<int32_t>(p[0].size()); ++n) {
            // The result is the amount of text consumed, which moves the start of the next scan. A
            // result of 0 or less would repeat the same scan, so it ends the loop.
            const int32_t next = nextToken(token.data(), small, name + at, separators[0] != '\0' ? separators : nullptr);
            if (next <= 0)
                break;
            at += next;
        }
        // strTokenize takes writable text, so it works on a copy and leaves p[0] whole for the
        // later calls.
        std::string copy = p[0];
        char *state = nullptr;
        int n = 0;
        for (char *t = strTokenize(copy.data(), separators, &state); t != nullptr && n < 4096;
             t = strTokenize(nullptr, separators, &state))
            ++n;
    }
    // Environment references and redirection, into exact sizes.
    {
        std::vector<char> out(static_cast<size_t>(small));
        expandEnvironmentC(out.data(), small, name);
        // One FUZZLONG value of 700 characters fits here, while two in the same text need 1400 and
        // have to be cut.
        std::vector<char> big(1024);
        expandEnvironmentC(big.data(), static_cast<int32_t>(big.size()), name);
        int32_t append = 0;
        parseRedirection(out.data(), small, &append, name);
        parseRedirection(out.data(), small, nullptr, pattern);
    }
    // Bounded copies and in-place edits.
    {
        std::vector<char> out(static_cast<size_t>(small));
        strCopy(out.data(), name, small);
        strAppend(out.data(), pattern, small);
        strCopyPackSpaces(out.data(), name, small);
        std::string text = p[0];
        stripQuotesC(text.data());
        strTrimRight(text.data());
        strTrimLeft(text.data());
        strRemoveChars(text.data(), separators);
        std::string over = p[1];
        // strOverlay is given no size, so it is called only when name is no longer than the text
        // it is laid over.
        if (std::strlen(name) <= over.size())
            strOverlay(over.data(), name);
        char hex[kLongToHexSize];
        longToHex(hex, hexToLong(name));
        char number[kFormatNumberSize];
        int32_t value = 0;
        // Inputs shorter than four bytes fill only part of value, and the rest stays zero.
        std::memcpy(&value, data, size < 4 ? size : 4);
        formatNumber(value, number, small);
        // The last argument is zero for 8 bytes of input and negative for fewer, which brings in
        // both kinds of divisor.
        mulDiv(value, small, static_cast<int32_t>(size) - 8);
        scaledMulDiv(value, static_cast<int32_t>(size) - 8, small);
        percentOf(value, small - 12);
        percentage(value, static_cast<int32_t>(size) - 8);
        log2(value);
        char *dup = strDup(name);
        // The copy must match its source, and abort makes a mismatch show up as a crash.
        if (dup == nullptr || std::strcmp(dup, name) != 0)
            std::abort();
        engineFree(dup);
    }
    return 0;
}
