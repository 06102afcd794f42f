/*
 * Pulls one line of words at a time from the document and passes it through optional joining and
 * tagging. Each stage has its own buffer, and readWords returns the one filled last. A null
 * document yields no words.
 */
#include "import/wordreader.h"

#include "import/engineservices.h"
#include "import/fieldmarker.h"
#include "import/importbase.h"
#include "import/importfile.h"

WordReader::WordReader(ImportFile *document, FieldMarker *fieldMarker, const Alphabet &alphabet)
    : fieldMarker_(fieldMarker), document_(document), alphabet_(alphabet), totalWords_(0)
{
    // The line's words are normalised on their way in, not in a pass of
    // their own.
    lineWords_.mapWhileAdding(&alphabet_);
}

WordReader::~WordReader() = default;

void WordReader::rewind()
{
    if (document_ != nullptr) {
        document_->rewind();
        document_->control(ImportControl::kFixedWidth, 0, 0);
    }
    hyphenator_.resetPending();
    hyphenator_.clear();
}

WordBuffer *WordReader::readWords()
{
    if (document_ == nullptr)
        return nullptr;
    lineWords_.clear();
    const int32_t n = document_->getWords(lineWords_, fieldMarker_);
    if (n < 1)
        return nullptr;
    WordBuffer *current = &lineWords_;
    const ImportEngineServices &options = importServices();
    if (options.hyphens() == kHyphensJoinAtLineEnd) {
        hyphenator_.join(lineWords_, alphabet_);
        current = &hyphenator_;
    }
    if (lineWords_.hasFieldWords() && options.suppressFields() == 0) {
        taggedWords_.tagFields(*current);
        current = &taggedWords_;
    }
    // The count comes from getWords, so a line of 7 words adds 7 even if joining leaves fewer.
    totalWords_ += n;
    return current;
}
