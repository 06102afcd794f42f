// wnTrieIndex: the engine's fast word index of a WordNet database, a key
// file "txwdnet.ix" in the database folder that maps each lemma to its data
// locations. WordNet::buildFastIndex makes it from the text index.
//
// Keys are words (key type 0), as written in the WordNet index files. Each
// key's value area holds three location slots (wnDataLocation::pack; a zero
// slot is empty): a word's first three locations are stored under the word
// itself, locations 4 to 6 under the word, the field separator (byte 4) and
// the chunk number 1 in hexadecimal, 7 to 9 under chunk 2, and so on. The
// key file is created with a longest key of 128 characters.
#ifndef SEARCH_WNTRIEINDEX_H
#define SEARCH_WNTRIEINDEX_H

#include "search/wordnet/wnindexbase.h"
#include "trie/keyfile.h"

class XString;

class wnTrieIndex : public wnIndexBase {
public:
    static constexpr char kFileName[] = "txwdnet.ix";
    static constexpr int32_t kMaxKeyLength = 128;
    static constexpr int32_t kSlots = 3;

    ~wnTrieIndex() override;

    // Opens "txwdnet.ix" in the folder for reading; -1 when it is missing
    // or not a key file. The names argument is not used.
    int open(const char *folder, wnFileNames names) override;
    void close() override;
    // close() with the key file's result: -1 when pages could not be
    // written (a new index is then unusable).
    int closeFile();
    // A plain word is looked up key by key (the word, then chunk 1, 2 ...
    // until one is missing); a term with marks, wildcards or a range goes
    // through a key search with the whole pattern, asking the abort-check
    // record after each key. Either way each word's chunks come in chunk
    // order (numeric, so chunk 16, "10", after chunk 2), words in key order.
    int find(const char *word, wnLocations &locations, AbortCheck *abort) override;

    // Deletes any file of that name in the folder and creates an empty key
    // file, open for writing. 0 or -1.
    int create(const char *folder);
    // Stores up to three locations under the word's chunk key (the word
    // alone for chunk 0). 0, or -1 when the key cannot be stored (the file
    // is not open for writing, or the key would pass the longest key).
    int store(const char *word, int32_t chunk, const wnDataLocation *locations, int32_t count);

    // The number of chunk keys the word has (chunks 0, 1 ... up to the
    // first missing one): the builder's next chunk number. Counting
    // locations instead would put a part of speech into the last chunk of
    // the one before when that chunk is not full, and overwrite it.
    int32_t chunkCount(const char *word);

    // The key text of a chunk of a word.
    static void chunkKey(XString &out, const char *word, int32_t chunk);

private:
    int findPlain(const char *word, wnLocations &locations);
    int findPattern(const char *pattern, wnLocations &locations, AbortCheck *abort);

    KeyFile keys_;
};

#endif
