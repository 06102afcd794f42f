// The body of the format readers' fuzz targets: arbitrary bytes read as a
// document through a registry factory, line by line and word by word, then
// a position saved and restored and a rewind.
#ifndef TESTS_IMPORT_READERFUZZ_H
#define TESTS_IMPORT_READERFUZZ_H

#include "import/importbase.h"
#include "import/importposition.h"
#include "import/textline.h"
#include "import/wordbuffer.h"
#include "trvdll.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace readerfuzz {

// State behind the two callbacks. The bytes are borrowed and must outlive each read.
struct Memory {
    const uint8_t *data;
    int32_t size;
    int32_t position;
};

inline int32_t memSeek(void *user, int32_t position)
{
    // Any position is accepted, even one outside the data; memRead then delivers nothing there.
    static_cast<Memory *>(user)->position = position;
    return 0;
}

inline int32_t memRead(void *user, void *buffer, int32_t count)
{
    Memory &m = *static_cast<Memory *>(user);
    const int32_t left = m.size - m.position;
    // Cuts the count to what is left: with size 10 and position 8, a request for 5 gives 2. A
    // position at or past the end, or below zero, gives 0.
    const int32_t n = m.position < 0 ? 0 : (count < left ? count : (left > 0 ? left : 0));
    if (n > 0)
        std::memcpy(buffer, m.data + m.position, static_cast<size_t>(n));
    m.position += n;
    return n;
}

inline void readDocument(void *(*make)(trvInputSource *), const char *name, const uint8_t *data, size_t size)
{
    if (size > (1u << 20))
        return;
    // The importer reads through this local state, so it has to be deleted before the function
    // returns.
    Memory memory{data, static_cast<int32_t>(size), 0};
    trvInputSource source;
    source.name = name;
    source.size = memory.size;
    source.userData = &memory;
    source.seek = memSeek;
    source.read = memRead;
    ImportBase *importer = static_cast<ImportBase *>(make(&source));
    if (importer == nullptr)
        return;
    WordBuffer words;
    ImportPosition saved;
    for (int32_t lines = 0; lines < 100000; ++lines) {
        words.clear();
        if (importer->getWords(words, nullptr) < 1)
            break;
        // Saved after the fourth successful call. A shorter document leaves the position as
        // constructed, and setPosition has to cope with that too.
        if (lines == 3)
            importer->getPosition(saved);
    }
    importer->setPosition(saved);
    TextLine line;
    for (int32_t lines = 0; lines < 100000 && importer->readLine() == 0; ++lines)
        importer->getLine(line);
    // The line loop has usually run to the end, so this read checks that the reader can start over
    // from there.
    importer->rewind();
    importer->readLine();
    delete importer;
}

} // namespace readerfuzz

#endif
