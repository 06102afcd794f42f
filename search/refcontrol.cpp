#include "search/refcontrol.h"

#include "import/indexfieldtable.h"
#include "index/indexoptions.h"
#include "index/textdb.h"
#include "io/iofile.h"
#include "objects/messages/debuglog.h"
#include "objects/messages/messagehandler.h"
#include "objects/messages/messagenumbers.h"
#include "objects/strings/inlinestring.h"
#include "objects/strings/xstring.h"
#include "objects/text/searchchars.h"
#include "objects/text/searchword.h"
#include "search/indexsearchoptions.h"
#include "search/searcher.h"
#include "search/searchnode.h"
#include "trie/citetable.h"
#include "trie/keysearch.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

namespace {

// Keys the indexer adds beside the words of the text: "xfirstword" and
// "xlastword" at every document's first and last word, and the document's
// attributes (names, size, dates) and numbers as constraint texts that begin
// with '!'. A term reaches them only through a wildcard ('x*', '*txt'),
// which would then find every document through them where the file scan,
// reading the text, finds none. A term that names such a key itself (a
// marker, which the noise table takes first, or a quoted numeric range
// "!i...") still matches it.
bool isOutsideTheText(const XString &key, const XString &term)
{
    const char *text = key.c_str();
    if (text[0] == '!')
        return term.c_str()[0] != '!';
    if (std::strcmp(text, TextDB::kMarkerWords[0]) == 0 || std::strcmp(text, TextDB::kMarkerWords[1]) == 0)
        return key.compare(term) != 0;
    return false;
}

// The indexer records a word by its first recordedWordLength characters:
// a longer plain term is cut so, or it would never meet its key. A pattern
// keeps its form (it already matches the cut keys it can match).
void cutToRecordedLength(XString &key)
{
    const int32_t longest = indexOptions().recordedWordLength();
    if (key.length() <= longest)
        return;
    for (const char *p = key.c_str(); *p != '\0'; ++p)
        if (SearchChars::isSpecialChar(*p))
            return;
    key.truncate(longest);
}

constexpr int32_t kLargeReaders = 16;
constexpr int32_t kLargeReaderBuffer = 4096;

}  // namespace

RefTableEntry::~RefTableEntry()
{
    // The reader holds a pointer to the buffer: detach it first.
    reader.attach(nullptr);
    delete file;
}

RefControl::RefControl(TextDB *index, SearchNode *const *termArray, int32_t numberOfTerms, int32_t limit)
    : db(index), terms(termArray), termCount(numberOfTerms), maxRefs(limit)
{
    if (termCount > 0) {
        liveReaders_ = static_cast<int32_t *>(
            SafeNew::allocObject(static_cast<size_t>(termCount) * sizeof(int32_t), std::nothrow));
        termTop_ = static_cast<int32_t *>(
            SafeNew::allocObject(static_cast<size_t>(termCount) * sizeof(int32_t), std::nothrow));
    }
    ok = (termCount <= 0 || (liveReaders_ != nullptr && termTop_ != nullptr)) &&
                 (terms != nullptr || termCount == 0)
             ? 1
             : 0;
}

RefControl::~RefControl()
{
    for (int32_t e = 0; e < capacity_; ++e)
        delete table[e];
    SafeNew::release(table);
    SafeNew::release(slots_);
    SafeNew::release(pending_);
    SafeNew::release(liveReaders_);
    SafeNew::release(termTop_);
}

void RefControl::heapPush(uint16_t e)
{
    if (heapCount_ >= maxRefs)
        return;   // cannot be: the merge has fewer readers than places
    const int32_t id = table[e]->currentId;
    int32_t i = ++heapCount_;
    while (i > 1 && slots_[i / 2].id <= id) {
        slots_[i] = slots_[i / 2];
        i /= 2;
    }
    slots_[i] = Slot{id, e};
}

uint16_t RefControl::heapPop()
{
    const uint16_t topEntry = slots_[1].entry;
    const Slot x = slots_[heapCount_];
    const int32_t n = --heapCount_;
    int32_t i = 1;
    while (i <= n / 2) {
        int32_t j = 2 * i;
        if (j < n && slots_[j].id < slots_[j + 1].id)
            ++j;
        if (!(x.id < slots_[j].id))
            break;
        slots_[i] = slots_[j];
        i = j;
    }
    if (n > 0)
        slots_[i] = x;
    return topEntry;
}

int32_t RefControl::addTerm(SearchNode *node, int32_t i, Searcher *searcher)
{
    node->weight = 0;
    node->ignored = 0;
    const char *termText = node->termText();
    const size_t termLength = termText != nullptr ? std::strlen(termText) : 0;
    InlineString text(termLength + 1 > static_cast<size_t>(XString::kDefaultCapacity)
                          ? static_cast<int32_t>(termLength < INT32_MAX ? termLength + 1 : INT32_MAX)
                          : XString::kDefaultCapacity);
    text = termText != nullptr ? termText : "";
    if (text.isBlank())
        return 0;

    if (node->hasField != 0) {
        InlineString word;
        InlineString field;
        SearchWord::splitField(word, field, text.c_str());
        const int32_t id = db->info.fieldTable().findField(field.c_str());
        debugLogValue("Field search: id = ", id);
        if (id == -1)
            return 0;
        SearchWord::encodeField(text, word.c_str(), id);
        debugLog("Encoded field search for: ", text.c_str());
    }

    InlineString key;
    db->alphabet.mapTermText(key, text.c_str());
    key.stripQuotes();
    // The markers are in every index's noise table, so that no text word
    // makes them, but named as a term they are looked up as the indexer
    // stores them.
    InlineString bare(std::max(key.length() + 1, XString::kDefaultCapacity));
    bare.assign(key);
    bare.trim();
    const char *marker = nullptr;
    for (int32_t m = 0; m < 2; ++m)
        if (bare.compareNoCase(TextDB::kMarkerWords[m]) == 0)
            marker = TextDB::kMarkerWords[m];
    if (marker != nullptr)
        key = marker;
    else
        cutToRecordedLength(key);
    if (marker == nullptr && db->noiseTable.isNoise(key.c_str())) {
        node->ignored = 1;
        return 0;
    }

    int32_t keys = 0;
    int64_t docs = 0;
    bool seenEmpty = false;
    KeySearch search(&db->keyFile, &searcher->abortCheck, 0);
    for (int32_t offset = search.first(key.c_str()); offset >= 0; offset = search.next()) {
        if (searcher->checkAbort() != 0)
            break;
        if (isOutsideTheText(search.getKey(), key))
            continue;
        if (offset == 0) {
            seenEmpty = true;
            continue;
        }
        ++keys;
        const int32_t documents = search.getValues()[2];
        docs += documents > 0 ? documents : 0;
        if (addReader(i, offset) != 0)
            return -1;
    }
    if (keys > 0 && node->ranked != 0) {
        const int64_t average = docs / keys;
        const int32_t weight = termWeight(db->info.docCount, average > INT32_MAX ? INT32_MAX : static_cast<int32_t>(average));
        node->weight = static_cast<int16_t>(weight > INT16_MAX ? INT16_MAX : weight);
    }
    if (keys == 0 && seenEmpty)
        node->ignored = 1;
    if (count >= maxRefs) {
        messageHandler.showMsgf(msgTooManyWordsRetrieved, db->info.name);
        count = -1;
    }
    return count;
}

int RefControl::addReader(int32_t i, int32_t offset)
{
    if (count < 0 || count >= maxRefs) {
        messageHandler.showMsgf(msgTooManyWordsRetrieved, db->info.name);
        debugLogValue("Too many words retrieved -- maxrefs = ", maxRefs);
        return -1;
    }
    if (count >= capacity_ && grow() != 0) {
        messageHandler.showMsgf(msgNotEnoughMemoryFor, "SI1");
        return -1;
    }
    if (table[count] == nullptr)
        table[count] = new (std::nothrow) RefTableEntry;
    if (table[count] == nullptr) {
        messageHandler.showMsgf(msgNotEnoughMemoryFor, "SI1");
        return -1;
    }
    RefTableEntry &entry = *table[count];
    entry.termIndex = i;
    entry.refOffset = offset;
    entry.currentId = 0;
    // The lists of the first readers (the words of most requests) are read
    // in larger pieces; the many keys of a wildcard keep small buffers.
    IOFile *file = new (std::nothrow) IOFile(count < kLargeReaders ? kLargeReaderBuffer : 512);
    // Attached where the list starts: the block read is the list's own.
    if (file == nullptr || file->attach(db->refFile.file(), offset) != 0) {
        delete file;
        messageHandler.showMsgf(msgNotEnoughMemoryFor, "SI1");
        return -1;
    }
    ++count;
    entry.file = file;
    entry.reader.attach(file);
    entry.reader.open(offset);
    return 0;
}

int RefControl::grow()
{
    // Most requests attach a few readers: the table starts small and
    // doubles, up to the limit.
    int32_t wanted = capacity_ < 8 ? 8 : capacity_ * 2;
    if (wanted > maxRefs)
        wanted = maxRefs;
    if (wanted <= capacity_)
        return -1;
    // The heap and the readers taken off it grow with the table: no more
    // readers than places are ever in them.
    auto *bigger = static_cast<RefTableEntry **>(
        SafeNew::allocObject(static_cast<size_t>(wanted) * sizeof(RefTableEntry *), std::nothrow));
    auto *slots = static_cast<Slot *>(SafeNew::allocObject((static_cast<size_t>(wanted) + 1) * sizeof(Slot), std::nothrow));
    auto *pending = static_cast<uint16_t *>(SafeNew::allocObject(static_cast<size_t>(wanted) * sizeof(uint16_t), std::nothrow));
    if (bigger == nullptr || slots == nullptr || pending == nullptr) {
        SafeNew::release(bigger);
        SafeNew::release(slots);
        SafeNew::release(pending);
        return -1;
    }
    for (int32_t e = 0; e < wanted; ++e)
        bigger[e] = e < capacity_ ? table[e] : nullptr;
    if (capacity_ > 0) {
        std::memcpy(slots, slots_, (static_cast<size_t>(capacity_) + 1) * sizeof(Slot));
        std::memcpy(pending, pending_, static_cast<size_t>(capacity_) * sizeof(uint16_t));
    }
    SafeNew::release(table);
    SafeNew::release(slots_);
    SafeNew::release(pending_);
    slots_ = slots;
    pending_ = pending;
    table = bigger;
    capacity_ = wanted;
    return 0;
}

int32_t RefControl::nextIdOf(RefTableEntry &entry)
{
    const int32_t previous = entry.currentId;
    const int32_t id = entry.reader.getId();
    // Lists fall strictly; one that rises again is damaged, and reading on
    // would deliver a document twice.
    if (id != 0 && previous > 0 && id > 0 && id >= previous) {
        debugLogValue("RefControl -- document ids out of order at ", id);
        return 0;
    }
    return id;
}

void RefControl::start()
{
    pendingCount_ = 0;
    for (int32_t t = 0; t < termCount; ++t)
        liveReaders_[t] = 0;
    for (int32_t e = 0; e < count; ++e) {
        RefTableEntry &entry = *table[e];
        entry.currentId = 0;
        entry.currentId = nextIdOf(entry);
        if (entry.currentId != 0) {
            heapPush(static_cast<uint16_t>(e));
            if (entry.termIndex >= 0 && entry.termIndex < termCount)
                ++liveReaders_[entry.termIndex];
        }
    }
    termRanOut_ = false;
    for (int32_t t = 0; t < termCount; ++t)
        if (liveReaders_[t] == 0)
            termRanOut_ = true;
    if (!isEmpty())
        top = static_cast<int16_t>(heapTop());
}

bool RefControl::isEmpty() const { return pendingCount_ == 0 && heapEmpty(); }

int32_t RefControl::nextDoc()
{
    top = static_cast<int16_t>(heapTop());
    currentId = table[static_cast<uint16_t>(top)]->currentId;
    // The readers standing on the id leave the heap now; advance() moves
    // them on and puts them back.
    pendingCount_ = 0;
    while (!heapEmpty() && heapTopId() == currentId) {
        const uint16_t e = heapPop();
        pending_[pendingCount_++] = e;
        SearchNode *term = terms[table[e]->termIndex];
        // A term the pruning took out of the tree is not reset with it; its
        // table must not grow from document to document.
        if (term->currentDoc != currentId && term->hits != nullptr)
            term->hits->clear();
        term->currentDoc = currentId;
    }
    return currentId;
}

bool RefControl::peekHitCount(int32_t &count)
{
    // With several keys on the id the term unites their positions, and a
    // union's count is not the sum of theirs.
    if (pendingCount_ != 1)
        return false;
    return countHits(count);
}

bool RefControl::countHits(int32_t &count)
{
    if (pendingCount_ == 0)
        return false;
    int64_t sum = 0;
    for (int32_t k = 0; k < pendingCount_; ++k) {
        RefTableEntry &entry = *table[pending_[k]];
        // A term without a table unites nothing: its hits are no part of
        // the document's count.
        if (terms[entry.termIndex]->hits == nullptr)
            return false;
        RefReader &reader = entry.reader;
        int32_t one = 0;
        // A block in the buffer tells its count without moving; a longer one
        // is passed over, and advance comes back for it when it is read.
        if (!reader.peekCiteCount(one))
            reader.countCites(one);
        sum += one;
    }
    if (sum > INT32_MAX)
        return false;
    count = static_cast<int32_t>(sum);
    return true;
}

bool RefControl::distinctKeys() const
{
    if (count <= 0)
        return false;
    for (int32_t a = 0; a < count; ++a) {
        const RefTableEntry &one = *table[a];
        for (int32_t b = 0; b < a; ++b)
            if (table[b]->termIndex == one.termIndex || table[b]->refOffset == one.refOffset)
                return false;
    }
    return true;
}

void RefControl::passBelowRequired(const uint8_t *required)
{
    if (pendingCount_ != 0 || count > kMostToPass)
        return;
    for (int32_t t = 0; t < termCount; ++t)
        termTop_[t] = 0;
    for (int32_t e = 0; e < count; ++e) {
        const RefTableEntry &entry = *table[e];
        if (entry.termIndex >= 0 && entry.termIndex < termCount && entry.currentId > termTop_[entry.termIndex])
            termTop_[entry.termIndex] = entry.currentId;
    }
    int32_t reach = INT32_MAX;
    for (int32_t t = 0; t < termCount; ++t)
        if (required[t] != 0 && termTop_[t] < reach)
            reach = termTop_[t];
    if (reach <= 0 || reach == INT32_MAX)
        return;
    while (!heapEmpty() && heapTopId() > reach) {
        const uint16_t e = heapPop();
        RefTableEntry &entry = *table[e];
        while (entry.currentId > reach) {
            entry.currentId = entry.reader.passAbove(reach);
            if (entry.currentId <= reach)
                break;
            entry.reader.skipCites();
            entry.currentId = nextIdOf(entry);
        }
        if (entry.currentId != 0)
            heapPush(e);
        else if (entry.termIndex >= 0 && entry.termIndex < termCount && --liveReaders_[entry.termIndex] == 0)
            termRanOut_ = true;
    }
    if (!heapEmpty())
        top = static_cast<int16_t>(heapTop());
}

void RefControl::advance(bool skip)
{
    for (int32_t k = 0; k < pendingCount_; ++k) {
        const uint16_t e = pending_[k];
        RefTableEntry &entry = *table[e];
        SearchNode *term = terms[entry.termIndex];
        if (skip || term->hits == nullptr) {
            entry.reader.skipCites();
        } else if (term->hits->isEmpty()) {
            term->hits->addFromReader(entry.reader);   // the first key: nothing to unite with
        } else {
            // A further key of the term: its positions go behind those
            // read, and the runs are united once every key has delivered.
            if (runStarts_.size() < static_cast<size_t>(termCount))
                runStarts_.resize(static_cast<size_t>(termCount));
            std::vector<int32_t> &starts = runStarts_[static_cast<size_t>(entry.termIndex)];
            if (starts.empty()) {
                uniting_.push_back(entry.termIndex);
                starts.push_back(0);
            }
            starts.push_back(term->hits->count());
            entry.reader.readCites(*term->hits);
        }
        entry.currentId = nextIdOf(entry);
        if (entry.currentId != 0)
            heapPush(e);
        else if (entry.termIndex >= 0 && entry.termIndex < termCount && --liveReaders_[entry.termIndex] == 0)
            termRanOut_ = true;
    }
    pendingCount_ = 0;
    for (const int32_t t : uniting_) {
        std::vector<int32_t> &starts = runStarts_[static_cast<size_t>(t)];
        terms[t]->hits->uniteRuns(starts.data(), static_cast<int32_t>(starts.size()));
        starts.clear();
    }
    uniting_.clear();
    if (!heapEmpty())
        top = static_cast<int16_t>(heapTop());
}

