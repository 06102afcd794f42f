// Hyphenator: joins words split by a hyphen at a line end (the engine's
// hyphens option 4). A word that ends in a hyphen waits for the next word,
// which may come in the next call (the next line); both are then indexed at
// both positions, with and without the hyphen, so that "data-" + "base"
// finds "data-base" and "database".
#ifndef IMPORT_HYPHENATOR_H
#define IMPORT_HYPHENATOR_H

#include "import/wordbuffer.h"
#include "objects/strings/xstring.h"

#include <cstdint>

class Alphabet;

class Hyphenator : public WordBuffer {
public:
    Hyphenator();
    ~Hyphenator() override;
    Hyphenator(const Hyphenator &) = delete;
    Hyphenator &operator=(const Hyphenator &) = delete;

    // Drops the waiting word.
    void resetPending();
    bool hasPending() const { return pendingFlag_ != 0; }
    // Clears this buffer and fills it from `from`: a word after a waiting
    // one gives five entries (waiting-word and waitingword at the position
    // before it and at its own, then the word itself); a word whose last
    // character is of the alphabet's hyphen class loses the hyphen and
    // waits. Every other word is copied.
    void join(const WordBuffer &from, const Alphabet &alphabet);

private:
    int32_t pendingFlag_;   // a word that ended in a hyphen waits
    XString pendingText_;   // that word without its hyphen
};

#endif
