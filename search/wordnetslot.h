// WordNetSlot: the engine instance's hold on its WordNet database, opened
// on first use from the folder "WordNet" under the home folder. The tried
// flag belongs to the slot, so one instance makes one attempt, and a later
// instance (after a shutdown and a new initialisation) makes its own.
#ifndef SEARCH_WORDNETSLOT_H
#define SEARCH_WORDNETSLOT_H

#include "search/wordnet.h"

class WordNetSlot {
public:
    WordNetSlot() = default;
    ~WordNetSlot();   // deletes the WordNet
    WordNetSlot(const WordNetSlot &) = delete;
    WordNetSlot &operator=(const WordNetSlot &) = delete;

    // The open WordNet, or null. The first call builds a WordNet and opens
    // it in homeFolder/WordNet (logging "Opening WordNet Thesaurus... " and
    // "WordNet Thesaurus opened OK"); later calls make no new attempt. The
    // object stays owned by the slot.
    WordNet *get(const char *homeFolder);
    bool tried() const { return tried_; }

private:
    WordNet *wordNet_ = nullptr;
    bool tried_ = false;
};

#endif
