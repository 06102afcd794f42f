// Synset and SynsetPointer: one line of a WordNet data file as the engine
// reads it (a set of synonymous words for one sense, its gloss and its
// pointers to related synsets), with the relation row by which it was
// reached. WordNet (search/wordnet/wordnet.h) reads them; the thesaurus code turns
// them into synonym sets (synonymWords).
//
// Data line layout (tokens between blanks): offset (decimal), lexicographer
// file (decimal), synset type letter, word count (hexadecimal), per word the
// word ('_' for blanks, an adjective marker such as "(a)" behind it) and its
// lexical id (hexadecimal), pointer count (decimal), per pointer its symbol,
// target offset (decimal), target part-of-speech letter and a four-digit
// hexadecimal source/target field; verb frames may follow; then "|" and the
// gloss. Counts are never trusted: a count larger than the tokens that
// follow reads only the tokens there are, and nothing is sized from one.
#ifndef SEARCH_WNSYNSET_H
#define SEARCH_WNSYNSET_H

#include "h/arrayasvector.h"
#include "objects/containers/stringset.h"
#include "objects/strings/xstring.h"
#include "search/wordnet/wnrelation.h"

#include <cstdint>

struct SynsetPointer {
    const WordNetRelation *relation = nullptr;  // a row of the relation table
    int32_t targetOffset = 0;
    char targetPartOfSpeech = ' ';
    int16_t sourceWord = 0;   // read, not used
    int16_t targetWord = 0;
};

class Synset : public SafeObject {
public:
    static constexpr int32_t kPosNameSize = 10;

    Synset();
    Synset(const Synset &other) = default;
    // Keeps a long description whole (a plain string assignment would cut
    // it at this synset's capacity).
    Synset &operator=(const Synset &other);

    // Empties every field; the relation becomes the blank row.
    void clear();
    // Parses one data line of `length` bytes (it need not be terminated).
    // 0, or -1 when the line has no offset or type letter.
    int parse(const char *line, int32_t length);

    // The words as synonym words: '_' already a blank, each cut before its
    // first '(' unless that is its first character (and trailing blanks
    // then removed), appended to out.
    void synonymWords(StringSet &out) const;

    const WordNetRelation *relation;  // the row by which the synset was reached
    int32_t offset;                   // byte offset of its line
    int16_t lexFile;                  // lexicographer file number
    char synsetType;                  // the line's part-of-speech letter
    char posName[kPosNameSize];       // "noun", "adjective" ...
    ArrayAsVector<int16_t> lexIds;    // one per word
    ArrayAsVector<SynsetPointer> pointers;
    StringSet words;                  // '_' changed to blanks
    XString description;              // words and gloss

    int32_t pointerCount() const { return pointers.count(); }
};

using SynsetList = ArrayAsVector<Synset>;

#endif
