// UserThesaurus: the small thesaurus of synonym sets that the user keeps in
// "THESAUR.DAT". Each set is a list of words; one entry per word, sorted by
// the word, leads from a term to the sets that hold it. The engine instance
// loads it when a search first needs it and keeps it until shutdown;
// searches read it without a lock.
//
// THESAUR.DAT (text; lines end with a line feed, a CR before it is
// accepted; lines are read up to 8192 characters):
//   Textrova User Thesaurus
//   <one line per set: its words separated by blanks, a word holding a
//    blank in double quotes>
//   <blank line>
//   <one line per entry, in ascending order of the words: the set index,
//    a blank, the position of the word within the set>
//   <blank line>
// A line ended by the end of the file rather than a line feed is not used.
#ifndef SEARCH_USERTHESAURUS_H
#define SEARCH_USERTHESAURUS_H

#include "h/arrayasvector.h"
#include "h/sortedarray.h"
#include "search/thesaurusinterface.h"

#include <cstdint>
#include <cstring>

class StringSet;
class XString;

// One word of one set; ordered by the word's bytes (duplicates allowed).
struct UserThesaurusEntry {
    const char *word = "";   // into the word list of its set
    int32_t position = 0;    // of the word within its set
    int32_t set = 0;         // index of the set

    bool operator<(const UserThesaurusEntry &o) const { return std::strcmp(word, o.word) < 0; }
    bool operator==(const UserThesaurusEntry &o) const { return std::strcmp(word, o.word) == 0; }
};

class UserThesaurus : public ThesaurusInterface {
public:
    static constexpr const char *kHeader = "Textrova User Thesaurus";
    static constexpr const char *kSource = "User-defined synonyms";
    static constexpr const char *kRelation = "Synonym (user-defined)";
    static constexpr const char *kRelationSymbol = "sy";
    static constexpr int32_t kLineLength = 8192;
    static constexpr int32_t kWordListSize = 512;

    UserThesaurus();
    // Deep copies: the sets are copied and the entries point at the copies.
    UserThesaurus(const UserThesaurus &other);
    UserThesaurus &operator=(const UserThesaurus &other);
    ~UserThesaurus() override;

    // 0, or -1 when the file cannot be opened or its first line is not the
    // header (the thesaurus is then left as it was). Entry lines pointing
    // outside the sets are skipped; when there are none, or they do not
    // pass verify or leave a word without its one entry (logged), the
    // entries are built from the sets.
    int load(const char *fileName);
    // 0, or -1 when the file cannot be created or written.
    int write(const char *fileName) const;

    // Adds a set for every entry that matches the term as a search pattern
    // (wildcards and the term's other marks apply), with the distinct
    // words of the entry's set, the term itself among them.
    void addSynonyms(const char *term, SynonymIterator &iterator, Searcher *context,
                     int32_t related) override;

    int32_t entryCount() const { return entries_.count(); }
    const UserThesaurusEntry &entry(int32_t i) const { return entries_[i]; }
    int32_t setCount() const { return sets_.count(); }
    // REQUIRES: 0 <= i < setCount().
    const StringSet &set(int32_t i) const { return *sets_[i]; }

    // Index of the first entry whose word equals word (exact), or -1.
    int32_t find(const char *word) const;
    // A new set of the non-blank words (line ends made blanks, at most
    // 512 bytes of words), one entry per word; nothing when none is left.
    void addSet(const StringSet &words);
    // Removes the set of entry `wordNum` with all its entries; the entries
    // of later sets move down one set. -1 (after an assertion report) for
    // an index outside the entries, else 0.
    int removeSetOf(int32_t wordNum);
    // 0, or -1 with the first problem in `error`: entries out of order,
    // an entry whose word is not the word at its set and position, a word
    // of a set that find does not find.
    int verify(XString &error) const;
    void clear();

private:
    // Index of the first entry whose word does not sort below word.
    int32_t lowerBound(const char *word) const;
    // True when every word of every set has exactly one entry (verify
    // passes entries that leave out one of two equal words); else false
    // with the first word that has none or two in `error`. REQUIRES: the
    // entries point within the sets.
    bool eachWordListedOnce(XString &error) const;
    // Every word of every set, in sorted position.
    void rebuildEntries();
    void insertEntriesOf(int32_t set);
    void copyFrom(const UserThesaurus &other);

    SortedArray<UserThesaurusEntry> entries_;
    ArrayAsVector<StringSet *> sets_;   // owned
};

#endif
