// Damaged copies of a document for the readers' robustness tests: every
// truncation (in steps), single-bit flips spread over the bytes, and
// random bytes, all from a fixed seed so that a failure repeats.
#ifndef TESTS_IMPORT_DAMAGEDCOPIES_H
#define TESTS_IMPORT_DAMAGEDCOPIES_H

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace damagedcopies {

struct Copy {
    std::string what;
    std::string bytes;
};

// Truncations every `step` bytes, one flipped bit every `step` bytes, and
// `randoms` random documents of the same length (every second one keeps the
// original's first four bytes, so that a header still tells the format).
inline std::vector<Copy> of(const std::string &original, size_t step = 7, int randoms = 50)
{
    std::vector<Copy> copies;
    for (size_t n = 0; n < original.size(); n += step)
        copies.push_back({"truncated at " + std::to_string(n), original.substr(0, n)});
    std::mt19937 random(20261226);
    for (size_t i = 0; i < original.size(); i += step) {
        std::string flipped = original;
        const int bit = static_cast<int>(random() % 8);
        flipped[i] = static_cast<char>(flipped[i] ^ (1 << bit));
        copies.push_back({"bit " + std::to_string(bit) + " of byte " + std::to_string(i), flipped});
    }
    for (int r = 0; r < randoms; ++r) {
        std::string bytes(original.size(), '\0');
        for (char &c : bytes)
            c = static_cast<char>(random() & 0xff);
        if (r % 2 == 0)
            bytes.replace(0, original.size() < 4 ? original.size() : 4, original.substr(0, 4));
        copies.push_back({"random " + std::to_string(r), bytes});
    }
    return copies;
}

} // namespace damagedcopies

#endif
