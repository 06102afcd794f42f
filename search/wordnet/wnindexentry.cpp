/*
 * Reads an index line from left to right through wnLineTokens, so each count is taken before the
 * list it governs. parse() clears the entry first, which lets one object serve many lines.
 */
#include "search/wordnet/wnindexentry.h"

#include "search/wordnet/wnlinetokens.h"

wnIndexEntry::wnIndexEntry()
    : word(256), pointerSymbols(20, 20), offsets(20, 20)
{
    clear();
}

void wnIndexEntry::clear()
{
    word.clear();
    partOfSpeech = ' ';
    polysemyCount = 0;
    pointerCount = 0;
    pointerSymbols.clear();
    synsetCount = 0;
    offsets.clear();
}

int wnIndexEntry::parse(const char *line, int32_t length)
{
    clear();
    if (line == nullptr || length <= 0)
        return -1;
    wnLineTokens tokens(line, line + length);
    char token[256];
    if (!tokens.next(token, sizeof token))
        return -1;
    word = token;
    if (tokens.next(token, sizeof token))
        partOfSpeech = token[0];
    polysemyCount = tokens.nextDecimal();
    pointerCount = tokens.nextDecimal();
    // A symbol without a row of its own is stored as the "None" relation, so the list keeps one
    // item per token read.
    for (int32_t i = 0; i < pointerCount && tokens.next(token, sizeof token); ++i)
        pointerSymbols.add(relationOf(token));
    synsetCount = tokens.nextDecimal();
    if (synsetCount <= 0)
        return 0;
    const int32_t left = tokens.remaining();
    // With synsetCount 2, three tokens left mean an extra count and two offsets. The sum is 64-bit
    // because synsetCount can be INT32_MAX.
    if (static_cast<int64_t>(left) == static_cast<int64_t>(synsetCount) + 1)
        tokens.nextDecimal();   // WordNet 3.0's tagged-sense count
    for (int32_t i = 0; i < synsetCount && !tokens.atEnd(); ++i)
        offsets.add(tokens.nextDecimal());
    return 0;
}
