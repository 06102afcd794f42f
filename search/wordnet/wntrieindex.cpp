/*
 * Keeps a word's data locations in a key file, three to a key, and gathers them again on lookup.
 * Writing goes through create, then store for each chunk, then closeFile, whose result tells
 * whether the index can be used. Reading goes through open and find, which walks the numbered
 * chunks of a plain word directly and hands anything else to a key search. Both sides build their
 * keys with chunkKey, so a stored chunk is found under the same text.
 */
#include "search/wordnet/wntrieindex.h"

#include "io/fileops.h"
#include "io/openmode.h"
#include "objects/status/abortcheck.h"
#include "objects/strings/xfilename.h"
#include "objects/text/searchchars.h"
#include "objects/text/searchword.h"
#include "trie/keysearch.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t kWordKeys = 0;

// The chunk number after the field separator, -1 when the text after it
// is not a hexadecimal number.
int32_t chunkOf(const char *afterSeparator)
{
    if (afterSeparator == nullptr || afterSeparator[0] == '\0')
        return -1;
    // The 64-bit value is checked after each digit, so it is at most INT32_MAX before the next
    // multiplication and cannot overflow. "1f" gives 1 * 16 + 15 = 31.
    int64_t value = 0;
    for (const char *p = afterSeparator; *p != '\0'; ++p) {
        int32_t d;
        if (*p >= '0' && *p <= '9')
            d = *p - '0';
        else if (*p >= 'a' && *p <= 'f')
            d = *p - 'a' + 10;
        else if (*p >= 'A' && *p <= 'F')
            d = *p - 'A' + 10;
        else
            return -1;
        value = value * 16 + d;
        if (value > INT32_MAX)
            return -1;
    }
    return static_cast<int32_t>(value);
}

// Zero marks an unused slot and is skipped, so a last chunk holding one location adds just that
// one.
void addSlots(wnLocations &locations, const int32_t values[3])
{
    for (int32_t i = 0; i < wnTrieIndex::kSlots; ++i)
        if (values[i] != 0)
            locations.add(wnDataLocation::unpack(static_cast<uint32_t>(values[i])));
}

// Plain means that SearchWord strips nothing from the word and that it has no wildcard, range or
// field separator. Only such a word can serve unchanged as the start of a chunk key.
bool isPlainWord(const char *word)
{
    const SearchWord term(word);
    return term.text() == word && std::strpbrk(word, "*?") == nullptr &&
           SearchChars::findRange(word) < 0 && std::strchr(word, SearchChars::kFieldSeparator) == nullptr;
}

}  // namespace

wnTrieIndex::~wnTrieIndex()
{
    close();
}

int wnTrieIndex::open(const char *folder, wnFileNames)
{
    close();
    XFilename name(folder != nullptr ? folder : "");
    if (name.append(kFileName) != 0)
        return -1;
    if (keys_.open(name.c_str(), kModeReadShared) != 0)
        return -1;
    open_ = true;
    return 0;
}

void wnTrieIndex::close()
{
    closeFile();
}

int wnTrieIndex::closeFile()
{
    // A file that is not open counts as closed successfully, so close may be called repeatedly, as
    // open, create and the destructor do.
    const int result = keys_.isOpen() ? keys_.close() : 0;
    open_ = false;
    return result;
}

int wnTrieIndex::create(const char *folder)
{
    close();
    XFilename name(folder != nullptr ? folder : "");
    if (name.append(kFileName) != 0)
        return -1;
    // An old index is removed first, so no keys from an earlier build can mix with the new ones.
    if (fileSize(name.c_str()) >= 0)
        deleteFile(name.c_str());
    if (keys_.create(name.c_str(), kMaxKeyLength) != 0)
        return -1;
    open_ = true;
    return 0;
}

void wnTrieIndex::chunkKey(XString &out, const char *word, int32_t chunk)
{
    out.clear();
    // Chunk 0 is the bare word, so a word with up to three locations needs no numbered key at all.
    if (chunk <= 0) {
        out << word;
        return;
    }
    SearchWord::encodeField(out, word, chunk);
    // The chunk number is written in hexadecimal; the string goes back to decimal so that numbers
    // the caller adds later are not affected.
    out.setDecimal();
}

int wnTrieIndex::store(const char *word, int32_t chunk, const wnDataLocation *locations, int32_t count)
{
    if (!keys_.isOpen() || word == nullptr || word[0] == '\0' || locations == nullptr)
        return -1;
    XString key;
    chunkKey(key, word, chunk);
    if (key.length() > kMaxKeyLength)
        return -1;
    // Slots beyond count stay zero and read back as empty: two locations are stored as {first,
    // second, 0}. Locations past the third are ignored, so the caller must split longer lists.
    int32_t values[kSlots] = {0, 0, 0};
    for (int32_t i = 0; i < count && i < kSlots; ++i)
        values[i] = static_cast<int32_t>(locations[i].pack());
    int32_t previous[kSlots];
    return keys_.insert(kWordKeys, key.c_str(), values, previous);
}

int wnTrieIndex::find(const char *word, wnLocations &locations, AbortCheck *abort)
{
    locations.clear();
    if (!open_ || word == nullptr || word[0] == '\0')
        return -1;
    if (isPlainWord(word))
        findPlain(word, locations);
    else
        findPattern(word, locations, abort);
    // Both helpers return 0 even when nothing matched; the outcome is judged by the list alone.
    return locations.count() > 0 ? 0 : -1;
}

int32_t wnTrieIndex::chunkCount(const char *word)
{
    if (!keys_.isOpen() || word == nullptr || word[0] == '\0')
        return 0;
    XString key;
    const int32_t limit = keys_.keyCount();
    int32_t chunk = 0;
    // The first missing chunk ends the count, so chunks must be stored without gaps. With chunks 0
    // and 1 present the loop stops at 2, which is both the count and the next free number.
    for (; chunk <= limit; ++chunk) {
        chunkKey(key, word, chunk);
        if (key.length() > kMaxKeyLength || keys_.find(kWordKeys, key.c_str()) != 0)
            break;
    }
    return chunk;
}

int wnTrieIndex::findPlain(const char *word, wnLocations &locations)
{
    XString key;
    int32_t values[kSlots];
    // A word has at most one chunk per three of its senses; the key file's
    // size bounds the walk, since every chunk is a key of its own.
    const int32_t limit = keys_.keyCount();
    for (int32_t chunk = 0; chunk <= limit; ++chunk) {
        chunkKey(key, word, chunk);
        if (key.length() > kMaxKeyLength || keys_.find(kWordKeys, key.c_str()) != 0 ||
            keys_.getValues(values) != 0)
            break;
        addSlots(locations, values);
    }
    return 0;
}

int wnTrieIndex::findPattern(const char *pattern, wnLocations &locations, AbortCheck *abort)
{
    // Matches are collected before any location is added, because the search delivers keys in text
    // order and the chunks need sorting first.
    struct Found {
        std::string word;
        int32_t chunk;
        int32_t values[kSlots];
    };
    std::vector<Found> found;
    KeySearch search(&keys_, abort, kWordKeys);
    for (int32_t value = search.first(pattern); value != -1; value = search.next()) {
        const char *key = search.getKey().c_str();
        const char *separator = std::strchr(key, SearchChars::kFieldSeparator);
        Found item;
        item.word.assign(key, separator != nullptr ? static_cast<size_t>(separator - key) : std::strlen(key));
        item.chunk = separator != nullptr ? chunkOf(separator + 1) : 0;
        std::memcpy(item.values, search.getValues(), sizeof item.values);
        // A key whose suffix is not a valid chunk number is left out.
        if (item.chunk >= 0)
            found.push_back(item);
        // A stop request ends the search but keeps the matches so far, which are still sorted and
        // returned.
        if (abort != nullptr && abort->check() != 0)
            break;
    }
    // Key order puts "word\x0410" (chunk 16) before "word\x042": the
    // chunks of one word go back into their numeric order.
    std::stable_sort(found.begin(), found.end(), [](const Found &a, const Found &b) {
        return a.word != b.word ? a.word < b.word : a.chunk < b.chunk;
    });
    for (const Found &item : found)
        addSlots(locations, item.values);
    return 0;
}
