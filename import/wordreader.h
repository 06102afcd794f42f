// WordReader: delivers a document's words to the indexer, the index
// inspector and the hypertext link resolver. Each call returns the words of
// the next line that has words, each with its text normalised through the
// alphabet, its word number in the document and its field: words split by a
// hyphen at a line end are joined when the hyphens option is 4, and words in
// a field are tagged with the field number unless the options suppress it.
#ifndef IMPORT_WORDREADER_H
#define IMPORT_WORDREADER_H

#include "import/hyphenator.h"
#include "import/wordbuffer.h"
#include "objects/text/alphabet.h"
#include "objects/memory/safenew.h"

#include <cstdint>

class FieldMarker;
class ImportFile;

class WordReader : public SafeObject {
public:
    // Neither the document nor the marker (which may be null) is owned;
    // both must outlive the reader. The alphabet is copied.
    WordReader(ImportFile *document, FieldMarker *fieldMarker, const Alphabet &alphabet);
    virtual ~WordReader();
    WordReader(const WordReader &) = delete;
    WordReader &operator=(const WordReader &) = delete;

    void setAlphabet(const Alphabet &alphabet) { alphabet_ = alphabet; }
    // Starts a pass: the document rewound, no word waiting for its hyphen
    // partner, the formatter in fixed-width mode. Call before the first
    // readWords.
    virtual void rewind();
    // The next line's words, or null at the end of the document. The
    // buffer belongs to the reader and is valid until the next call.
    WordBuffer *readWords();
    // Words delivered so far, before joining and tagging.
    int32_t getTotalWords() const { return totalWords_; }

private:
    FieldMarker *fieldMarker_;
    ImportFile *document_;
    Alphabet alphabet_;
    int32_t totalWords_;
    WordBuffer lineWords_;
    Hyphenator hyphenator_;
    WordBuffer taggedWords_;
};

#endif
