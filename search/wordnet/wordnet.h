// WordNet: the WordNet lexical database as a source of synonyms and related
// words for search terms, read straight from WordNet's published data and
// index files. For a term it finds the synsets (one per sense) through the
// fast index "txwdnet.ix" when there is one, else through the text index,
// and, when asked, the synsets their pointers lead to, and answers the
// search as a thesaurus (addSynonyms). The engine instance opens one WordNet
// from the "WordNet" folder under the home folder, once per instance.
//
// A folder holds a database when it holds "noun.dat" (the DOS names) or
// "data.noun" (the names of a Unix installation, such as Debian's
// /usr/share/wordnet); the names found are the names used. One thread at a
// time.
#ifndef SEARCH_WORDNET_H
#define SEARCH_WORDNET_H

#include "objects/memory/safenew.h"
#include "objects/strings/xfilename.h"
#include "search/thesaurusinterface.h"
#include "search/wordnet/wnfile.h"
#include "search/wordnet/wnsynset.h"
#include "search/wordnet/wntextindex.h"
#include "search/wordnet/wntrieindex.h"

#include <iosfwd>

struct AbortCheck;

class WordNet : public ThesaurusInterface, public SafeObject {
public:
    WordNet();
    ~WordNet() override;   // closes
    WordNet(const WordNet &) = delete;
    WordNet &operator=(const WordNet &) = delete;

    // Locates the database from the path (see locate) and opens its data
    // files and an index: the fast index when it opens, else the text
    // index. 0 when an index is active, else -1 (WordNet stays closed).
    int open(const char *path);
    // Closes both indexes and the four data files.
    void close();
    // Open means an index is active.
    bool isOpen() const { return active_ != nullptr; }
    bool usesFastIndex() const { return active_ == &trieIndex_; }
    const XFilename &folder() const { return folder_; }
    wnFileNames fileNames() const { return names_; }

    // Finds the folder, trying in this order: the path when not blank; the
    // path cut twice at its last '/', then "/WORDNET"; the environment
    // variable "WNSEARCHDIR" when set and not blank; the current folder;
    // the current folder and "/DICT". 0 with folder() set, or -1 ("WordNet
    // not found " logged).
    int locate(const char *path);
    // True when the folder holds a database; names tells which names.
    static bool qualifies(const char *folder, wnFileNames &names);

    // Appends the word's synsets (blanks looked up as '_'), each marked
    // with the "sy" row. 0, or -1 when WordNet is not open or nothing was
    // found. The abort-check record goes to the index; it may be null.
    int lookup(const char *word, SynsetList &synsets, AbortCheck *abort);
    // The synset at offset in the data file of the letter ('a' and 's' the
    // adjective file, 'n', 'v', 'r'). 0, or -1 for any other letter, a
    // missing file or a line that does not hold that synset.
    int readSynset(char partOfSpeech, int32_t offset, Synset &out);
    // Appends the synsets the pointers lead to, in pointer order, each
    // marked with its pointer's relation row; targets that cannot be read
    // are left out.
    void addRelated(const Synset &synset, SynsetList &synsets);
    // lookup, then every direct synset followed, when related is set, by
    // its related synsets. 0, or -1 as lookup.
    int lookupWithRelated(const char *word, SynsetList &synsets, bool related);
    // What the thesaurus asks for a term: the term lower-cased with blanks
    // as '_', looked up with the abort-check record; then, asking the
    // record before each synset and stopping on a yes, each direct synset
    // and (with related) the synsets it leads to. The caller turns each
    // into a synonym set (Synset::synonymWords). 0, or -1 as lookup.
    int collectSynonyms(const char *term, SynsetList &synsets, AbortCheck *abort, bool related);
    // The thesaurus' answer for a term: collectSynonyms, then each synset as
    // a synonym set (no entry word; source its description, relation and
    // symbol its relation row's, label its part-of-speech name, part of
    // speech its type letter, words as synonymWords gives them). The
    // searcher context carries no abort check of its own yet, so none is
    // asked.
    void addSynonyms(const char *term, SynonymIterator &iterator, Searcher *context,
                     int32_t related) override;

    // Builds the fast index in the database folder from the text index,
    // reporting its progress to out; the text index stays the active one.
    // 0, or -1 when the index file cannot be created or written.
    int buildFastIndex(std::ostream &out);
    // The console: asks for a folder ("WordNet directory: ") until WordNet
    // opens, then for words ("Enter word, blank line to quit: ") and prints
    // each word's synsets with their related synsets. Ends at a blank line
    // or the end of the input.
    void runConsole(std::istream &in, std::ostream &out);
    // One synset as the console shows it.
    static void printSynset(std::ostream &out, const Synset &synset);

private:
    int collectSynonyms(const char *term, SynsetList &synsets, AbortCheck *abort, bool related,
                        bool lower);
    wnFile *dataFile(char partOfSpeech);
    int addIndexFile(int32_t i, std::ostream &out);

    XFilename folder_;
    wnFileNames names_;
    wnFile noun_;
    wnFile verb_;
    wnFile adjective_;
    wnFile adverb_;
    wnTextIndex textIndex_;
    wnTrieIndex trieIndex_;
    wnIndexBase *active_;   // one of the two, or null
};

#endif
