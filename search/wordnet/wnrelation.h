// The WordNet relation table: the pointer symbols of WordNet's data files
// with the name and the description text under which a related synset is
// shown ("%s" stands for the term, "___" for the related word), and the
// part-of-speech names. Synsets, their pointers and the synonym sets made
// from them point at the rows, which live as long as the process.
#ifndef SEARCH_WNRELATION_H
#define SEARCH_WNRELATION_H

#include <cstdint>

struct WordNetRelation {
    const char *symbol;
    const char *name;
    const char *description;
};

// The 19 rows: blank "None" first, "sy" (the engine's own mark for a
// synset found directly for a term) last.
constexpr int32_t kWordNetRelationCount = 19;
const WordNetRelation *wordNetRelations();

// The row of a pointer symbol from a data file. Every row but "sy" is
// searched, the backslash row "Derived from" included; an unknown symbol
// (WordNet 3.0's "@i", "+", ";c" ...) gives the blank row. Never null.
const WordNetRelation *relationOf(const char *symbol);
// The row of a pointer symbol in a synset of the given type: in a verb
// synset "~" and "@" become their verb rows "~v" and "@v".
const WordNetRelation *relationOf(const char *symbol, char synsetType);
// The "sy" row.
const WordNetRelation *synonymRelation();

// "noun", "verb", "adjective" ('a' and 's'), "adverb"; any other letter
// gives the letter itself. The text lives in out (at least 10 bytes).
void partOfSpeechName(char letter, char *out, int32_t size);

#endif
