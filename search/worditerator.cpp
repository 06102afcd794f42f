/*
 * Walks the word keys for one term pattern by pattern. Construction formats the term into pattern_
 * and, for a term with the synonym mark, sets up the synonym list from the thesauruses that the
 * flags choose. step() runs a key search over the current pattern and, when that is used up,
 * formats the next synonym into pattern_. next() sits on top, drops the keys the flags rule out
 * and copies the rest to the caller.
 */
#include "search/worditerator.h"

#include "objects/status/abortcheck.h"
#include "search/searchservices.h"
#include "search/synonymiterator.h"
#include "search/thesaurusinterface.h"
#include "search/userthesaurus.h"

WordIterator::WordIterator(KeyFile *keyFile, const char *term, AbortCheck *abortCheck,
                           int32_t flags)
    : WordIterator(keyFile, SearchWord(term == nullptr ? "" : term), abortCheck, flags)
{
}

WordIterator::WordIterator(KeyFile *keyFile, const SearchWord &term, AbortCheck *abortCheck,
                           int32_t flags)
    : KeySearch(keyFile, abortCheck, kWordKeyType), searching_(false), term_(term), flags_(flags),
      synonyms_(nullptr), returned_(20, 10), abortCheck_(abortCheck)
{
    setUp();
}

WordIterator::~WordIterator() { delete synonyms_; }

void WordIterator::setUp()
{
    term_.format(pattern_);
    // A single pattern is searched here, so the list of returned words is not needed: flags 3
    // become 2, and flags 1 become 0, which sends next() down its short path.
    if (term_.synonyms == 0) {
        flags_ &= ~WordIteratorFlags::kEachWordOnce;
        return;
    }
    synonyms_ = new SynonymIterator(nullptr);
    SearchEngineServices &services = searchServices();
    if (flags_ & WordIteratorFlags::kUserSynonyms) {
        if (UserThesaurus *user = services.getUserThesaurus())
            synonyms_->add(*user, pattern_.c_str(), 0);
    }
    // Either bit brings WordNet in, and both together still make one add call, with 1 as its last
    // argument.
    if (flags_ & (WordIteratorFlags::kWordNetSynonyms | WordIteratorFlags::kWordNetRelated)) {
        if (ThesaurusInterface *wordNet = services.getWordNet())
            synonyms_->add(*wordNet, pattern_.c_str(),
                           (flags_ & WordIteratorFlags::kWordNetRelated) ? 1 : 0);
    }
    term_.synonyms = 0;
}

bool WordIterator::step()
{
    if (searching_) {
        if (KeySearch::next() != -1)
            return true;
        searching_ = false;
    }
    for (;;) {
        if (!pattern_.isEmpty()) {
            // The pattern is copied and cleared before the search, so one without a match is not
            // tried again and the loop moves on to the next synonym.
            const XString pattern(pattern_);
            pattern_.clear();
            if (first(pattern.c_str()) != -1) {
                searching_ = true;
                return true;
            }
        }
        if (synonyms_ == nullptr)
            return false;
        const char *word = synonyms_->next();
        if (word == nullptr)
            return false;
        // The term's other marks (stemming, fuzziness...) apply to the
        // synonym too.
        SearchWord synonym(term_);
        synonym.setText(word);
        synonym.synonyms = 0;
        synonym.format(pattern_);
    }
}

int WordIterator::next(XString &word, int32_t values[3])
{
    if (flags_ == 0) {
        if (!step())
            return -1;
    } else {
        for (;;) {
            // Asked once per key tried, so a long run of skipped words can still be stopped.
            if (abortCheck_ != nullptr && abortCheck_->check() != 0)
                return -1;
            if (!step())
                return -1;
            const XString &key = getKey();
            if ((flags_ & WordIteratorFlags::kSkipAttributeWords) && key.c_str()[0] == '!')
                continue;
            // One word can match both the term and a synonym's pattern; returned_ holds the words
            // already handed out and is filled only after a key has passed both tests.
            if ((flags_ & WordIteratorFlags::kEachWordOnce) && returned_.find(key) >= 0)
                continue;
            break;
        }
        if (flags_ & WordIteratorFlags::kEachWordOnce)
            returned_.add(getKey());
    }
    word = getKey();
    if (values != nullptr)
        for (int32_t i = 0; i < 3; ++i)
            values[i] = getValues()[i];
    return 0;
}
