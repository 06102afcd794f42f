// Reads arbitrary bytes as a Word for Windows document: the first two bytes
// give the length of the main stream that follows them (cut to the bytes
// there are), the rest is served as both "0Table" and "1Table". Every
// block is read, then the document is rewound and read again; a document
// whose blocks do not end within a bound its size allows, or a table stream
// left open, is a fault.
#include "import/office/winwordparser.h"
#include "import/wordstreams.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool readAll(WinWordParser &parser, size_t bound)
{
    std::vector<char> buffer(4096);
    ViewerTextBlock block;
    block.buffer = buffer.data();
    block.bufferSize = static_cast<uint32_t>(buffer.size());
    for (size_t i = 0; i < bound; ++i) {
        parser.readTextBlock(block);
        if (block.length == 0)
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2 || size > (1u << 20))
        return 0;
    const size_t wanted = static_cast<size_t>(data[0] | data[1] << 8);
    const size_t mainLength = wanted < size - 2 ? wanted : size - 2;
    wordstreams::Streams streams;
    streams.main.assign(reinterpret_cast<const char *>(data + 2), mainLength);
    const std::string table(reinterpret_cast<const char *>(data + 2 + mainLength), size - 2 - mainLength);
    streams.others["0Table"] = table;
    streams.others["1Table"] = table;
    trvInputSource source = streams.source();
    WinWordParser *parser = static_cast<WinWordParser *>(makeWinWordParser(&source));
    if (parser != nullptr) {
        // Pieces may all point at the same bytes: the text can be as long
        // as the stream for every piece the table holds.
        const size_t bound = (size / 12 + 2) * (size / 3000 + 2);
        if (!readAll(*parser, bound))
            std::abort();
        parser->gotoBookMark(ViewerBookMark());
        if (!readAll(*parser, bound))
            std::abort();
        delete parser;
    }
    if (streams.opened != 0)
        std::abort();
    return 0;
}
