/*
 * Makes an empty set whose zero-filled label already reads as "".
 */
#include "search/synonymset.h"

SynonymSet::SynonymSet()
    : words(kWordListSize), relationSymbol(nullptr), label{}, partOfSpeech(' ')
{
}
