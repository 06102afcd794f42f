// SynonymIterator: asks one or more thesauri for the synonyms of one term
// and hands the collected words out one by one, set after set. The search
// tree and the word iterator use one per term with the synonym mark.
#ifndef SEARCH_SYNONYMITERATOR_H
#define SEARCH_SYNONYMITERATOR_H

#include "h/arrayasvector.h"
#include "search/synonymset.h"

#include <cstdint>

class Searcher;
class ThesaurusInterface;
class XString;

class SynonymIterator {
public:
    // `context` is passed through to the thesauri (not owned; may be null).
    explicit SynonymIterator(Searcher *context);
    SynonymIterator(const SynonymIterator &) = delete;
    SynonymIterator &operator=(const SynonymIterator &) = delete;

    // The term's lower-case search text without the synonym mark (its
    // other marks kept), as thesauri are asked with it.
    static void searchText(XString &out, const char *term);

    // Asks the thesaurus for the term's sets (searchText of the term).
    void add(ThesaurusInterface &thesaurus, const char *term, int32_t related);
    // Appends a copy; its index, or -1 when the array cannot grow (the set
    // is dropped).
    int32_t addSet(const SynonymSet &set);
    // The next word, set after set, each set's words in order; null after
    // the last. Words added later are handed out after those already
    // handed out. The pointer stays valid until the next addSet.
    const char *next();

    int32_t setCount() const { return sets_.count(); }
    const SynonymSet &set(int32_t i) const { return sets_[i]; }
    Searcher *context() const { return context_; }

private:
    void rebuild();

    ArrayAsVector<SynonymSet> sets_;
    ArrayAsVector<const char *> words_;   // into the sets' word lists
    int32_t current_;                     // the next word to hand out
    int32_t dirty_;                       // sets were added since words_ was built
    Searcher *context_;
};

#endif
