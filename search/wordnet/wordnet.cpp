/*
 * Finds a database folder, opens its files and turns a term into synsets: the active index gives
 * data locations, and each location is read from the data file its letter selects. The relation
 * row set on each synset tells later code how it was reached, and printing and synonym sets depend
 * on it. Lookups need a successful open first, since they go through the active index pointer. The
 * same class also converts the text index into the fast one, which is picked up at the next open.
 */
#include "search/wordnet/wordnet.h"

#include "io/fileops.h"
#include "io/filefinder.h"
#include "objects/messages/debuglog.h"
#include "objects/status/abortcheck.h"
#include "objects/strings/cstrings.h"
#include "platform/pathsep.h"
#include "search/synonymiterator.h"
#include "search/synonymset.h"
#include "search/wordnet/wnindexentry.h"

#include <cstdlib>
#include <istream>
#include <ostream>
#include <string>

namespace {

// The index files write a phrase with underscores, so "ice cream" has to be looked up as
// "ice_cream".
void underscoreBlanks(XString &text)
{
    for (int32_t i = 0; i < text.length(); ++i)
        if (text.c_str()[i] == ' ')
            text.setCharAt('_', i);
}

}  // namespace

WordNet::WordNet() : names_(wnFileNames::kDos), active_(nullptr)
{
}

WordNet::~WordNet()
{
    close();
}

bool WordNet::qualifies(const char *folder, wnFileNames &names)
{
    if (folder == nullptr || folder[0] == '\0')
        return false;
    XFilename name;
    // The DOS names are tried first, so they win in a folder that holds both kinds. Only the noun
    // data file is tested, and names is left untouched when neither is there.
    for (wnFileNames candidate : {wnFileNames::kDos, wnFileNames::kUnix}) {
        if (wnFile::makeName(name, folder, 'n', ".dat", candidate) == 0 && fileSize(name.c_str()) >= 0) {
            names = candidate;
            return true;
        }
    }
    return false;
}

int WordNet::locate(const char *path)
{
    folder_ = path != nullptr ? path : "";
    auto tryFolder = [this](const XString &candidate) {
        debugLog("Checking for WordNet in ", candidate.c_str());
        wnFileNames names;
        if (!qualifies(candidate.c_str(), names))
            return false;
        // The candidate may be folder_ itself: copy before assigning.
        const XFilename found(candidate);
        folder_ = found;
        names_ = names;
        debugLog("   Found WordNet in ", candidate.c_str());
        return true;
    };

    if (!folder_.isBlank()) {
        if (tryFolder(folder_))
            return 0;
        // For "/a/b/c" this tries "/a/WORDNET".
        XFilename up(folder_);
        up.removeName();
        up.removeName();
        if (up.append("WORDNET") == 0 && tryFolder(up))
            return 0;
    }
    const char *env = std::getenv("WNSEARCHDIR");
    if (env != nullptr) {
        XFilename fromEnv(env);
        if (!fromEnv.isBlank() && tryFolder(fromEnv))
            return 0;
    }
    char cwd[XFilename::kCapacity];
    if (getCurrentDirectory(cwd, sizeof cwd) == 0) {
        XFilename current(cwd);
        current.trimRight();
        if (!current.isEmpty() && tryFolder(current))
            return 0;
        // This extends the folder just tried, so it has to come after the test of the current
        // folder itself.
        if (current.append("DICT") == 0 && tryFolder(current))
            return 0;
    }
    debugLog("WordNet not found ", path);
    return -1;
}

int WordNet::open(const char *path)
{
    debugLog("WordNet:: open in ", path);
    close();
    if (locate(path) != 0)
        return -1;
    // These results are not checked: a data file that did not open shows up later, when readSynset
    // fails and the synset is left out. Only the index decides whether the database counts as
    // open.
    adjective_.open(folder_.c_str(), 'a', ".dat", names_);
    noun_.open(folder_.c_str(), 'n', ".dat", names_);
    verb_.open(folder_.c_str(), 'v', ".dat", names_);
    adverb_.open(folder_.c_str(), 'r', ".dat", names_);
    // The text index is opened only when the fast one is not there, so just one of them is open
    // after this call.
    if (trieIndex_.open(folder_.c_str(), names_) == 0) {
        active_ = &trieIndex_;
        debugLog("WordNet::open 1");
    } else if (textIndex_.open(folder_.c_str(), names_) == 0) {
        active_ = &textIndex_;
        debugLog("WordNet::open 2");
    } else {
        debugLog("WordNet::open 3");
    }
    return isOpen() ? 0 : -1;
}

void WordNet::close()
{
    textIndex_.close();
    trieIndex_.close();
    noun_.close();
    verb_.close();
    adjective_.close();
    adverb_.close();
    // Cleared because isOpen goes by this pointer; otherwise lookups would still be sent to a
    // closed index.
    active_ = nullptr;
}

wnFile *WordNet::dataFile(char partOfSpeech)
{
    switch (partOfSpeech) {
    case 'n': return &noun_;
    case 'v': return &verb_;
    case 'a':
    case 's': return &adjective_;
    case 'r': return &adverb_;
    default: return nullptr;
    }
}

int WordNet::readSynset(char partOfSpeech, int32_t offset, Synset &out)
{
    wnFile *file = dataFile(partOfSpeech);
    return file != nullptr ? file->readSynset(offset, out) : -1;
}

int WordNet::lookup(const char *word, SynsetList &synsets, AbortCheck *abort)
{
    if (!isOpen() || word == nullptr)
        return -1;
    XString key(word);
    underscoreBlanks(key);
    wnLocations locations;
    if (active_->find(key.c_str(), locations, abort) != 0)
        return -1;
    // The caller's list may already hold synsets, so success is measured by growth. If the index
    // has the word but none of its synsets can be read, the result is -1.
    const int32_t before = synsets.count();
    Synset synset;
    for (int32_t i = 0; i < locations.count(); ++i) {
        if (readSynset(locations[i].partOfSpeech, locations[i].offset, synset) != 0)
            continue;
        // Set after the read, which resets the relation to the blank row.
        synset.relation = synonymRelation();
        synsets.add(synset);
    }
    return synsets.count() > before ? 0 : -1;
}

// Follows one level only: the pointers of the synsets added here are not followed in turn.
void WordNet::addRelated(const Synset &synset, SynsetList &synsets)
{
    Synset target;
    for (int32_t i = 0; i < synset.pointers.count(); ++i) {
        const SynsetPointer &pointer = synset.pointers[i];
        if (readSynset(pointer.targetPartOfSpeech, pointer.targetOffset, target) != 0)
            continue;
        target.relation = pointer.relation;
        synsets.add(target);
    }
}

int WordNet::lookupWithRelated(const char *word, SynsetList &synsets, bool related)
{
    // The term keeps its case on this path and no abort check is made; the public collectSynonyms
    // differs in both.
    return collectSynonyms(word, synsets, nullptr, related, false);
}

int WordNet::collectSynonyms(const char *term, SynsetList &synsets, AbortCheck *abort, bool related)
{
    return collectSynonyms(term, synsets, abort, related, true);
}

void WordNet::addSynonyms(const char *term, SynonymIterator &iterator, Searcher *, int32_t related)
{
    SynsetList synsets;
    // On failure nothing is added to the iterator, so an unknown term simply contributes no
    // synonyms.
    if (collectSynonyms(term, synsets, nullptr, related != 0) != 0)
        return;
    for (int32_t i = 0; i < synsets.count(); ++i) {
        const Synset &synset = synsets[i];
        SynonymSet set;
        set.source = synset.description.c_str();
        if (synset.relation != nullptr) {
            set.relation = synset.relation->description;
            set.relationSymbol = synset.relation->symbol;
        }
        strCopy(set.label, synset.posName, SynonymSet::kLabelSize);
        set.partOfSpeech = synset.synsetType;
        synset.synonymWords(set.words);
        iterator.addSet(set);
    }
}

int WordNet::collectSynonyms(const char *term, SynsetList &synsets, AbortCheck *abort, bool related,
                             bool lower)
{
    if (term == nullptr)
        return -1;
    XString key(term);
    underscoreBlanks(key);
    if (lower)
        key.toLower();
    // Direct hits go into a list of their own, so the synset whose pointers are being followed is
    // never an element of the list that grows meanwhile. It also lets each hit be followed at once
    // by its related synsets.
    SynsetList direct;
    if (lookup(key.c_str(), direct, abort) != 0)
        return -1;
    for (int32_t i = 0; i < direct.count(); ++i) {
        // A stop still returns 0 with the synsets gathered so far, possibly none.
        if (abort != nullptr && abort->check() != 0)
            break;
        synsets.add(direct[i]);
        if (related)
            addRelated(direct[i], synsets);
    }
    return 0;
}

void WordNet::printSynset(std::ostream &out, const Synset &synset)
{
    // Rows are compared by address, which works because every synset points into the one relation
    // table. A direct hit prints as: noun {car auto } "car, auto: ...", and a related one has its
    // relation name in front.
    if (synset.relation != synonymRelation())
        out << synset.relation->name << ' ';
    out << synset.posName << " {";
    for (int32_t i = 0; i < synset.words.count(); ++i)
        out << synset.words.getString(i) << ' ';
    out << "} \"" << synset.description.c_str() << '"';
}

void WordNet::runConsole(std::istream &in, std::ostream &out)
{
    std::string line;
    // Asks again after each folder that fails to open, and gives up only at the end of the input.
    while (!isOpen()) {
        out << "WordNet directory: " << std::flush;
        if (!std::getline(in, line))
            return;
        open(line.c_str());
    }
    for (;;) {
        out << "Enter word, blank line to quit: " << std::flush;
        if (!std::getline(in, line))
            return;
        XString word(line.c_str());
        word.trim();
        if (word.isEmpty())
            return;
        SynsetList synsets;
        // A word that is not found prints nothing and the prompt comes back.
        if (lookupWithRelated(word.c_str(), synsets, true) != 0)
            continue;
        for (int32_t i = 0; i < synsets.count(); ++i) {
            // Related synsets are indented under the direct hit they follow, which relies on the
            // order collectSynonyms appends them in.
            if (synsets[i].relation != synonymRelation())
                out << "    ";
            printSynset(out, synsets[i]);
            out << '\n';
        }
    }
}

// Copies one text index file into the fast index, which must have been created and still be open
// for writing. Returns -1 when the text file is not open.
int WordNet::addIndexFile(int32_t i, std::ostream &out)
{
    wnFile &file = textIndex_.file(i);
    if (!file.isOpen()) {
        out << "No data\n";
        return -1;
    }
    // Reading starts from the top whatever position an earlier lookup left the file in.
    file.rewind();
    wnIndexEntry entry;
    wnDataLocation chunk[wnTrieIndex::kSlots];
    int32_t lines = 0;
    while (file.readLine() >= 0) {
        ++lines;
        // The carriage return makes each progress count overwrite the one before.
        if (lines % 100 == 0)
            out << lines << "      \r";
        const char *line = file.line();
        // The notice at the head of WordNet's index files is set off by leading blanks, so such
        // lines hold no entry.
        if (line[0] == ' ' || line[0] == '\0')
            continue;
        // A cut line would yield an incomplete offset list, so the word is skipped and logged.
        if (file.lineCut()) {
            debugLog("WordNet: index line longer than the buffer skipped in ", file.name());
            continue;
        }
        if (entry.parse(line, file.lineLength()) != 0 || entry.offsets.count() == 0)
            continue;
        const char letter = entry.partOfSpeech;
        // Numbering goes on after the chunks already stored for this word by an earlier part of
        // speech. If the noun file filled chunks 0 to 2, the verbs begin at chunk 3.
        int32_t next = trieIndex_.chunkCount(entry.word.c_str());
        int32_t held = 0;
        for (int32_t k = 0; k < entry.offsets.count(); ++k) {
            chunk[held++] = wnDataLocation(letter, entry.offsets[k]);
            // A chunk is written when it is full or the offsets run out: seven offsets make chunks
            // of 3, 3 and 1.
            if (held == wnTrieIndex::kSlots || k + 1 == entry.offsets.count()) {
                if (trieIndex_.store(entry.word.c_str(), next, chunk, held) != 0)
                    debugLog("WordNet: fast index key not stored: ", entry.word.c_str());
                ++next;
                held = 0;
            }
        }
    }
    out << "\nDone\n";
    return 0;
}

int WordNet::buildFastIndex(std::ostream &out)
{
    textIndex_.close();
    trieIndex_.close();
    // The pointer may refer to either index, and both were just closed.
    active_ = nullptr;
    if (textIndex_.open(folder_.c_str(), names_) == 0)
        active_ = &textIndex_;
    out << "Creating fast index of WordNet database...\n";
    if (trieIndex_.create(folder_.c_str()) != 0) {
        out << "Unable to create index in " << folder_.c_str() << '\n';
        return -1;
    }
    // The titles must stay in the order of the text index files, since one position selects both.
    static const char *const kTitles[wnTextIndex::kFiles] = {
        "Indexing nouns...\n", "Indexing verbs...\n", "Indexing adjectives...\n", "Indexing adverbs...\n"};
    for (int32_t i = 0; i < wnTextIndex::kFiles; ++i) {
        out << kTitles[i];
        // The result is ignored on purpose of continuing: a missing file reports "No data" and the
        // remaining parts of speech are still indexed.
        addIndexFile(i, out);
    }
    // The pages reach the file only when it is closed; a failure there
    // leaves no usable index, which must not be reported as built.
    if (trieIndex_.closeFile() != 0) {
        out << "Unable to create index in " << folder_.c_str() << '\n';
        return -1;
    }
    out << "Done building index\n";
    return 0;
}
