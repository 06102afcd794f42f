// The set-up the import benchmarks share: the alphabet folding as an index's
// defaults do and only the plain-text readers registered, in their built-in
// order, so that the corpus's text files are read as an index job reads them.
#ifndef BENCH_PLAINTEXTREADING_H
#define BENCH_PLAINTEXTREADING_H

#include "import/text/plaintextviewers.h"
#include "import/textformat.h"
#include "objects/text/alphabet.h"

inline void setUpPlainTextReading()
{
    Alphabet::global().setStripAccents(true);
    Alphabet::global().setFoldUpper(true);
    TextFormat::setupAlphabet();
    registerAnsiViewer();
    registerAsciiViewer();
    registerBinaryFilteredViewer();
    registerBinarySkippedViewer();
    registerAnsiFallbackViewer();
}

#endif
