/*
 * Gathers synonym sets from thesauri and flattens them lazily: adding a set only marks the word
 * list stale, and the next request for a word rebuilds it first.
 */
#include "search/synonymiterator.h"

#include "objects/strings/casetable.h"
#include "objects/text/searchword.h"
#include "search/thesaurusinterface.h"

#include <cstring>

SynonymIterator::SynonymIterator(Searcher *context)
    : sets_(20, 5), words_(20, 5), current_(0), dirty_(0), context_(context)
{
}

void SynonymIterator::searchText(XString &out, const char *term)
{
    SearchWord word(term == nullptr ? "" : term);
    word.synonyms = 0;
    word.format(out);
    CaseTable::translate(out.ptrAt(0), CaseTable::kLower);
}

void SynonymIterator::add(ThesaurusInterface &thesaurus, const char *term, int32_t related)
{
    XString text;
    searchText(text, term);
    thesaurus.addSynonyms(text.c_str(), *this, context_, related);
    dirty_ = 1;
}

int32_t SynonymIterator::addSet(const SynonymSet &set)
{
    const int32_t index = sets_.add(set);
    if (index >= 0)
        dirty_ = 1;
    return index;
}

// Leaves current_ alone: sets are only appended, so words already handed out keep their indexes.
// With 3 words handed out, a new set of 2 makes 5 and next() goes on at index 3.
void SynonymIterator::rebuild()
{
    words_.clear();
    for (int32_t s = 0; s < sets_.count(); ++s) {
        const StringSet &words = sets_[s].words;
        for (int32_t w = 0; w < words.count(); ++w)
            words_.add(words.getString(w));
    }
    dirty_ = 0;
}

const char *SynonymIterator::next()
{
    if (dirty_)
        rebuild();
    if (current_ >= words_.count())
        return nullptr;
    return words_[current_++];
}
