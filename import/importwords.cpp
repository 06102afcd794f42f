/*
 * Hands a run of a line's words to addWord one by one; with firstWord 10, index 0 becomes word 11.
 */
#include "import/importwords.h"

#include "import/textline.h"

void ImportWordSink::addLineWords(const TextLine &line, int32_t from, int32_t to, int32_t maxLength)
{
    for (int32_t i = from; i < to; ++i) {
        addWord(reinterpret_cast<const char *>(line.text + line.wordStart[i]), line.wordBytes(i, maxLength),
                line.firstWord + i + 1, 0);
    }
}
