// Reads arbitrary bytes as an alphabet file, in the text form and in the
// 1539-byte binary form, from memory and through the file layer, then maps
// words and search text with what was read and writes it back.
#include "fuzzscratch.h"
#include "io/iofile.h"
#include "io/openmode.h"
#include "objects/text/alphabet.h"
#include "objects/strings/xstring.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

const std::string &scratchPath()
{
    static const std::string path = fuzzScratchPath("alphabet_fuzz", ".dat");
    return path;
}

bool writeScratch(const uint8_t *data, size_t size)
{
    return writeFuzzScratch(scratchPath(), data, size);
}

// What the engine does with a loaded alphabet: word keys, search text and
// the word breaker's class table; then the text form must read back.
void use(const Alphabet &alphabet, const uint8_t *data, size_t size)
{
    char word[64];
    std::string sample(reinterpret_cast<const char *>(data), size < 200 ? size : 200);
    for (char &c : sample)
        if (c == '\0')
            c = ' ';
    char out[64];
    std::strncpy(word, sample.c_str(), sizeof word - 1);
    word[sizeof word - 1] = '\0';
    alphabet.mapWord(out, word, static_cast<int32_t>(sizeof out - 1));
    alphabet.mapLetters(out, word, static_cast<int32_t>(sizeof out - 1));
    XString search(128);
    alphabet.mapSearchText(search, sample.c_str());
    alphabet.mapSearchText(search, "\"quoted part\" alpha* +beta ~3 gamma");
    uint8_t classes[256];
    alphabet.getCharClassTable(classes);

    std::ostringstream text;
    alphabet.write(text);
    Alphabet again;
    std::istringstream back(text.str());
    if (again.read(back) != 0)
        std::abort();  // what write wrote must read back

    uint8_t binary[Alphabet::kBinarySize];
    alphabet.toBinary(binary);
    Alphabet fromBytes;
    if (fromBytes.fromBinary(binary, Alphabet::kBinarySize) != 0)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The text form from a stream, as the setup reads it.
    {
        Alphabet alphabet;
        std::istringstream in(std::string(reinterpret_cast<const char *>(data), size));
        if (alphabet.read(in) == 0)
            use(alphabet, data, size);
    }
    // The binary form from memory: whatever the size, a wrong size or mark
    // must be refused without reading past the bytes.
    {
        Alphabet alphabet;
        alphabet.fromBinary(data, static_cast<int32_t>(size));
        use(alphabet, data, size);
        if (size >= 2) {
            Alphabet shorter;
            shorter.fromBinary(data + 1, static_cast<int32_t>(size - 1));
        }
    }
    // Both forms through the file layer.
    if (writeScratch(data, size)) {
        Alphabet alphabet;
        if (alphabet.readFile(scratchPath().c_str()) == 0)
            use(alphabet, data, size);
        IOFile file;
        if (file.open(scratchPath().c_str(), kModeRead) == 0) {
            Alphabet binary;
            binary.readBinary(file);
            use(binary, data, size);
            file.close();
        }
        unlink(scratchPath().c_str());
    }
    return 0;
}
