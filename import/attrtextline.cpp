/*
 * Rewrites a line's text and control codes as NUL-terminated strings, closed by one more NUL. They
 * are built in a local buffer and passed to setData in one call. One control code opens a run and
 * the next, whatever it is, closes it.
 */
#include "import/attrtextline.h"

#include "import/textline.h"

void AttrTextLine::set(const TextLine &line)
{
    char out[kCapacity];
    int32_t used = 0;
    // Room is kept for the terminators of the last string and of the list.
    auto put = [&](uint8_t c) {
        if (used < kCapacity - 2)
            out[used++] = static_cast<char>(c);
    };
    // put stops at 510 bytes; one terminator here and the list's own then make exactly 512. A
    // second call adds nothing after a NUL.
    auto endString = [&]() {
        if (used > 0 && out[used - 1] != '\0')
            out[used++] = '\0';
    };
    put(kPlain);
    int32_t indent = line.indent < 0 ? 0 : (line.indent > 80 ? 80 : line.indent);
    for (int32_t i = 0; i < indent; ++i)
        put(' ');
    if ((line.flags & TextLine::kShowMarker) && line.endState == LineEnd::kParagraph)
        put((line.flags & TextLine::kMarkerStar) ? '*' : ' ');
    bool inRun = false;
    bool open = true; // a string is being filled
    auto text = [&](uint8_t c) {
        if (!open) {
            put(kPlain);
            open = true;
        }
        put(c);
    };
    const int32_t n = line.length < TextLine::kTextSize ? line.length : TextLine::kTextSize - 1;
    for (int32_t i = 0; i < n && line.text[i] != 0; ++i) {
        const uint8_t c = line.text[i];
        if (c >= TextCode::kFirstText || (c >= 9 && c <= 13)) {
            text(c);
        } else if (c == TextCode::kLiteral) {
            if (i + 1 < n)
                text(line.text[++i]);
        } else {
            endString();
            if (!inRun) {
                put(c);
                open = true;
                inRun = true;
            } else {
                // The closing code is not stored; text opens the plain string only when a
                // character follows.
                open = false;
                inRun = false;
            }
        }
    }
    endString();
    out[used++] = '\0';
    setData(out, used);
}
