// Reads arbitrary bytes as a WordStar document, line by line and word by
// word, then saves and restores a position and rewinds. The seeds hold
// files with and without the 5.x header, so that both readings of the dot
// commands run.
#include "import/importbase.h"
#include "import/importposition.h"
#include "import/textline.h"
#include "import/wordbuffer.h"
#include "import/wordstarviewers.h"

#include <cstdint>
#include <cstring>

namespace {

struct Memory {
    const uint8_t *data;
    int32_t size;
    int32_t position;
};

int32_t memSeek(void *user, int32_t position)
{
    static_cast<Memory *>(user)->position = position;
    return 0;
}

int32_t memRead(void *user, void *buffer, int32_t count)
{
    Memory &m = *static_cast<Memory *>(user);
    const int32_t left = m.size - m.position;
    const int32_t n = m.position < 0 ? 0 : (count < left ? count : (left > 0 ? left : 0));
    if (n > 0)
        std::memcpy(buffer, m.data + m.position, static_cast<size_t>(n));
    m.position += n;
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    Memory memory{data, static_cast<int32_t>(size), 0};
    trvInputSource source;
    source.name = "fuzz.ws";
    source.size = memory.size;
    source.userData = &memory;
    source.seek = memSeek;
    source.read = memRead;
    ImportBase *importer = static_cast<ImportBase *>(makeWordStarImport(&source));
    if (importer == nullptr)
        return 0;
    WordBuffer words;
    ImportPosition saved;
    for (int32_t lines = 0; lines < 100000; ++lines) {
        words.clear();
        if (importer->getWords(words, nullptr) < 1)
            break;
        if (lines == 3)
            importer->getPosition(saved);
    }
    importer->setPosition(saved);
    TextLine line;
    for (int32_t lines = 0; lines < 100000 && importer->readLine() == 0; ++lines)
        importer->getLine(line);
    importer->rewind();
    importer->readLine();
    delete importer;
    return 0;
}
