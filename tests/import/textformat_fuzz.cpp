// libFuzzer target of the line formatter: random bytes become characters,
// control codes and formatting calls; the lines must stay within their
// buffer and their word tables, and the formatter must always make progress
// (a bounded number of lines for the input).
//
// Built by the fuzz preset (build/fuzz/fuzz_import_textformat).
#include "import/textformat.h"
#include "import/textline.h"
#include "objects/strings/xstring.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    TextFormat format;
    format.charWidths().setLineWidth(1 + data[0] % 140);
    if (data[1] & 1)
        format.setWidthMode(0);
    if (data[1] & 2)
        for (int c = 'a'; c <= 'z'; ++c)
            format.charWidths().setWidth(0, static_cast<uint8_t>(c), 1 + (c + data[1]) % 4);
    size_t i = 2;
    // A generous bound: every line consumes input or ends the document.
    const size_t maxLines = 8 * size + 100;
    for (size_t lines = 0; lines < maxLines; ++lines) {
        format.startLine();
        while (!format.lineDone()) {
            if (i >= size) {
                format.putControl(TextCode::kEndOfText);
                break;
            }
            const uint8_t b = data[i++];
            if (b == 0xFF && i < size) {
                // A formatting call chosen by the next byte.
                const uint8_t op = data[i++];
                switch (op % 8) {
                case 0: format.setTempIndent(op % 30); break;
                case 1: format.setIndent(op % 20); break;
                case 2: format.setLeftMargin(op % 70); break;
                case 3: format.setJustification(op % 3); break;
                case 4: format.putLiteral(op); break;
                case 5: format.highlightWord(op % 4); break;
                case 6: format.putImageLink("image.gif"); break;
                default: format.requestCenter(); break;
                }
                continue;
            }
            format.putChar(b);
        }
        const TextLine &line = format.getLine();
        check(line.length >= 0 && line.length < TextLine::kTextSize);
        check(line.wordCount >= 0 && line.wordCount <= TextLine::kMaxWords);
        for (int32_t w = 0; w < line.wordCount; ++w)
            check(line.wordStart[w] >= 0 && line.wordStart[w] < line.length + 2);
        XString text(2048);
        line.getText(text);
        if (format.endReached())
            return 0;
    }
    std::abort(); // no progress
    return 0;
}
