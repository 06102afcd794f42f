// Streams of Office documents for the tests and fuzz targets of the Excel
// and PowerPoint viewers: a stream taken out of a compound file, and the
// whole text a text-block viewer delivers for bytes held in memory.
#ifndef TESTS_IMPORT_OFFICESTREAMS_H
#define TESTS_IMPORT_OFFICESTREAMS_H

#include "compoundsource.h"
#include "import/genericviewer.h"
#include "memorydocument.h"
#include "trvdll.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace officetest {

inline std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The bytes of the named stream of a compound file; "" when it is missing.
inline std::string streamOf(const std::string &compound, const char *name)
{
    compoundtest::BytesSource source(compound);
    CompoundFile file(source);
    if (!file.isOk())
        return "";
    const int32_t entry = file.findEntry(name);
    InputFromCF stream;
    if (entry < 0 || stream.openEntry(file, entry) != 0)
        return "";
    std::string out;
    char block[4096];
    int32_t n;
    while ((n = stream.read(block, sizeof block)) > 0)
        out.append(block, static_cast<size_t>(n));
    return out;
}

struct Delivery {
    bool made = false;      // the factory gave a viewer
    std::string text;       // every block, joined
    int32_t blocks = 0;     // blocks with text
    bool ended = false;     // a block of length 0 came within the limit
};

// Builds the viewer over the bytes, reads its blocks of `blockSize` to the
// end, goes back to the start and reads them again (the second reading
// must give the same text; `again` tells whether it did).
inline Delivery deliver(trvViewerHandle (*make)(trvInputSource *), const std::string &bytes,
                        uint32_t blockSize = GenericViewer::kBlockSize, bool *again = nullptr,
                        int32_t maxBlocks = 10000)
{
    Delivery d;
    memorydoc::Memory memory{reinterpret_cast<const uint8_t *>(bytes.data()), static_cast<int32_t>(bytes.size()), 0};
    trvInputSource source = memorydoc::sourceOver(memory, "memory.stream");
    GenericViewer *viewer = GenericViewer::fromHandle(make(&source));
    if (viewer == nullptr)
        return d;
    d.made = true;
    std::vector<char> buffer(blockSize);
    for (int pass = 0; pass < 2; ++pass) {
        std::string text;
        bool ended = false;
        for (int32_t i = 0; i < maxBlocks; ++i) {
            ViewerTextBlock block;
            block.buffer = buffer.data();
            block.bufferSize = blockSize;
            viewer->readTextBlock(block);
            if (block.length == 0) {
                ended = true;
                break;
            }
            if (pass == 0)
                ++d.blocks;
            text.append(buffer.data(), block.length < blockSize ? block.length : blockSize);
        }
        if (pass == 0) {
            d.text = text;
            d.ended = ended;
        } else if (again != nullptr) {
            *again = text == d.text && ended == d.ended;
        }
        ViewerBookMark start;
        viewer->gotoBookMark(start);
    }
    delete viewer;
    return d;
}

} // namespace officetest

#endif
