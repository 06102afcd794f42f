// ThesaurusInterface: what the search asks of a thesaurus (the user
// thesaurus, WordNet): the synonym sets it has for one term, handed to a
// SynonymIterator.
#ifndef SEARCH_THESAURUSINTERFACE_H
#define SEARCH_THESAURUSINTERFACE_H

#include <cstdint>

class Searcher;
class SynonymIterator;

class ThesaurusInterface {
public:
    virtual ~ThesaurusInterface() = default;

    // Adds the sets this thesaurus has for the term (its lower-case search
    // text without the synonym mark) to the iterator with addSet. `context`
    // is the searcher on whose behalf it is asked (may be null); `related`
    // non-zero asks for related words as well as synonyms.
    virtual void addSynonyms(const char *term, SynonymIterator &iterator, Searcher *context,
                             int32_t related) = 0;
};

#endif
