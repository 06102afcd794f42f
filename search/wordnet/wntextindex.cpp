/*
 * Looks a word up in up to four sorted index files and joins the hits into one list of data
 * locations, nouns first, then verbs, adjectives and adverbs.
 */
#include "search/wordnet/wntextindex.h"

#include "objects/text/searchword.h"
#include "search/wordnet/wnindexentry.h"

namespace {
const char kLetters[wnTextIndex::kFiles] = {'n', 'v', 'a', 'r'};
}

char wnTextIndex::letterOf(int32_t i)
{
    return i >= 0 && i < kFiles ? kLetters[i] : ' ';
}

wnTextIndex::~wnTextIndex()
{
    close();
}

int wnTextIndex::open(const char *folder, wnFileNames names)
{
    close();
    int opened = 0;
    for (int32_t i = 0; i < kFiles; ++i)
        if (files_[i].open(folder, kLetters[i], ".idx", names) == 0)
            ++opened;
    // A partly opened set counts as open; find passes over a file that yields no entry.
    if (opened == 0)
        return -1;
    open_ = true;
    return 0;
}

void wnTextIndex::close()
{
    if (open_)
        for (wnFile &f : files_)
            f.close();
    open_ = false;
}

int wnTextIndex::find(const char *word, wnLocations &locations, AbortCheck *)
{
    locations.clear();
    if (!open_ || word == nullptr)
        return -1;
    const SearchWord term(word);
    const char *text = term.text().c_str();
    wnIndexEntry entry;
    for (int32_t i = 0; i < kFiles; ++i) {
        if (files_[i].findIndexEntry(text, entry) != 0)
            continue;
        // The entry's own letter wins and the file's letter fills in for a blank one, because the
        // letter later selects the data file to read.
        const char letter = entry.partOfSpeech != ' ' ? entry.partOfSpeech : kLetters[i];
        for (int32_t k = 0; k < entry.offsets.count(); ++k)
            locations.add(wnDataLocation(letter, entry.offsets[k]));
    }
    return locations.count() > 0 ? 0 : -1;
}
