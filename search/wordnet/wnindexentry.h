// wnIndexEntry: one line of a WordNet index file as read: the lemma, its
// part of speech, the counts, the pointer symbols and the offsets of its
// synsets in the data file of that part of speech. The text index parses
// the line it finds; the fast-index builder parses every line.
//
// Index line layout (tokens between blanks): lemma (lower case, '_' for
// blanks), part-of-speech letter, polysemy count, pointer count, that many
// pointer symbols, synset count c, then the offsets. WordNet 3.0 puts a
// tagged-sense count between c and the offsets; the older layout does not.
// So after c: when c + 1 tokens follow, the first is that count and is
// skipped; otherwise the offsets are read from the next token on. Never
// more offsets than the tokens there are, and nothing is sized from a
// count.
#ifndef SEARCH_WNINDEXENTRY_H
#define SEARCH_WNINDEXENTRY_H

#include "h/arrayasvector.h"
#include "objects/strings/xstring.h"
#include "search/wordnet/wnrelation.h"

#include <cstdint>

class wnIndexEntry {
public:
    wnIndexEntry();

    void clear();
    // Parses a line of `length` bytes; a missing numeric token reads as 0,
    // a missing text token as empty. 0, or -1 when the line has no lemma.
    int parse(const char *line, int32_t length);

    XString word;
    char partOfSpeech;
    int32_t polysemyCount;
    int32_t pointerCount;
    ArrayAsVector<const WordNetRelation *> pointerSymbols;
    int32_t synsetCount;
    ArrayAsVector<int32_t> offsets;   // at most synsetCount, in line order
};

#endif
