// The search flags of a job (trvSearchJob::searchFlags) as the search tree
// reads them when it parses a request: which marks every term gets and
// which thesauri are asked. The same values as the public trvSearch*
// constants.
#ifndef SEARCH_SEARCHFLAGS_H
#define SEARCH_SEARCHFLAGS_H

#include <cstdint>

enum SearchFlag : uint16_t {
    searchFuzzy = 0x01,           // the job's fuzziness for terms without fuzzy marks
    searchPhonic = 0x02,          // phonic mark on every term
    searchStemming = 0x04,        // stemming mark on every term
    searchNatural = 0x08,         // the request is a natural-language request
    searchSynonyms = 0x10,        // synonym mark on every term
    searchUserSynonyms = 0x20,    // synonyms from the user thesaurus
    searchWordNet = 0x40,         // synonyms from WordNet
    searchWordNetRelated = 0x80,  // related words from WordNet
};

#endif
