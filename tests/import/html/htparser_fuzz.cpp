// Reads arbitrary bytes behind the hypertext signature line: first straight
// from the viewer in blocks of a size the first byte chooses, twice (a
// rewind must give the same RTF, which never outgrows what the bytes can
// make), then through the registry as the engine reads it: word by word,
// back to a saved position, line by line, and again after a rewind. A
// document that does not end within a bound its size allows is a fault.
#include "import/html/htparser.h"
#include "import/memorydocument.h"
#include "import/viewertable.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void *viaRegistry(trvInputSource *source) { return ViewerTable::global().findViewer(source); }

std::string allBlocks(HtParser &parser, uint32_t blockSize, size_t maxBlocks)
{
    std::vector<char> buffer(blockSize);
    ViewerTextBlock block;
    block.buffer = buffer.data();
    block.bufferSize = blockSize;
    std::string all;
    for (size_t i = 0;; ++i) {
        if (i > maxBlocks)
            std::abort();
        parser.readTextBlock(block);
        if (block.length == 0)
            return all;
        if (block.length >= blockSize)
            std::abort();
        all.append(buffer.data(), block.length);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    static const bool registered = [] {
        registerHtViewer();
        return true;
    }();
    (void)registered;
    const std::string bytes = "TEXTROVA HYPERTEXT\r\n" + std::string(reinterpret_cast<const char *>(data), size);

    memorydoc::Memory memory{reinterpret_cast<const uint8_t *>(bytes.data()), static_cast<int32_t>(bytes.size()), 0};
    trvInputSource source = memorydoc::sourceOver(memory, "fuzz.htx");
    auto *parser = static_cast<HtParser *>(makeHtParser(&source));
    if (parser == nullptr)
        return 0;
    const uint32_t blockSize = size > 0 && data[0] < 0x80 ? 2u + data[0] : GenericViewer::kBlockSize;
    // Each byte gives at most four of RTF ("\'hh"), each line a paragraph
    // mark of six.
    const size_t limit = 10 * bytes.size() + 100;
    const std::string first = allBlocks(*parser, blockSize, limit);
    if (first.size() > limit)
        std::abort();
    parser->gotoBookMark(ViewerBookMark());
    if (allBlocks(*parser, blockSize, limit) != first)
        std::abort();
    delete parser;

    const int32_t maxLines = 4 * static_cast<int32_t>(bytes.size()) + 100;
    if (memorydoc::readToEnd(viaRegistry, bytes, maxLines) == memorydoc::Outcome::kRunaway)
        std::abort();
    return 0;
}
