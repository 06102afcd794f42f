// Reads arbitrary bytes as HTML through the parser: every token, its text
// handed out in pieces, tags written back, the entity log taken, then a
// rewind and a second pass that must give the same tokens.
#include "import/html/htmlparser.h"
#include "import/html/htmltag.h"
#include "tests/import/memorydocument.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

std::string pass(HtmlParser &parser)
{
    std::string out;
    XString piece(100), tag(600);
    HtmlEntityLog log;
    for (int n = 0; n < 1000000; ++n) {
        const int32_t code = parser.nextToken();
        out += std::to_string(code) + ':';
        if (code == HtmlCode::kEnd)
            break;
        while (parser.hasText()) {
            parser.getText(piece);
            out += piece.c_str();
        }
        parser.takeEntityLog(log);
        // The tag stays from the last one read (a rewind keeps it too).
        if (code != HtmlCode::kText) {
            tag.clear();
            tag << parser.tag();
            out += tag.c_str();
        }
        (void)parser.progress();
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    memorydoc::Memory memory{data, static_cast<int32_t>(size), 0};
    const trvInputSource source = memorydoc::sourceOver(memory, "fuzz.htm");
    HtmlParser parser(source);
    parser.entityLogging = size > 0 && (data[0] & 1) != 0;
    const std::string first = pass(parser);
    parser.rewind();
    parser.setPreformatted(false);
    // Back at the start with the flag as the first pass began: the same tokens.
    if (pass(parser) != first)
        std::abort();
    return 0;
}
