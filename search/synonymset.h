// SynonymSet: one group of words that a thesaurus gives for a search term,
// with where it comes from and how its words relate to the term. The user
// thesaurus and WordNet fill it; the synonym iterator keeps copies.
#ifndef SEARCH_SYNONYMSET_H
#define SEARCH_SYNONYMSET_H

#include "objects/containers/stringset.h"
#include "objects/strings/xstring.h"

#include <cstdint>

struct SynonymSet {
    static constexpr int32_t kWordListSize = 512;
    static constexpr int32_t kLabelSize = 20;

    // Empty texts and word list, no relation symbol, empty label, a blank
    // part of speech.
    SynonymSet();

    XString word;                    // the thesaurus entry that matched the term
    XString source;                  // "User-defined synonyms" for the user thesaurus
    XString relation;                // what the words are to the term
    StringSet words;                 // the words of the set
    const char *relationSymbol;      // static text ("sy" for synonyms), or null
    char label[kLabelSize];          // WordNet's label of the set
    char partOfSpeech;               // WordNet's letter; a blank when none
};

#endif
