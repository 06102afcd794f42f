/*
 * Feeds one source index into a merge target, documents first and words second. open must succeed
 * first; mergeDocs then decides which records stay, appends them to the target and builds the
 * table of new ids; after that nextWord and copyRefs work through the words one at a time.
 * copyRefs depends on that table, since without it every id translates to 0 and its references are
 * dropped. Field words take a detour through the converter, which hands them back one by one
 * before the walk over the keys goes on.
 */
#include "index/indextomerge.h"

#include "import/docinfo.h"
#include "index/canceldocinfo.h"
#include "index/indexfiles.h"
#include "index/indexmerger.h"
#include "objects/memory/safenew.h"
#include "objects/messages/debuglog.h"
#include "objects/text/searchchars.h"
#include "trie/citetable.h"
#include "trie/refwriter.h"

#include <cstring>
#include <new>
#include <ostream>
#include <vector>

namespace {

constexpr const char *kModule = "indextomerge.cpp";
constexpr int32_t kKeyWords = 0;

bool isFieldKey(const XString &key) { return std::strchr(key.c_str(), SearchChars::kFieldSeparator) != nullptr; }

} // namespace

IndexToMerge::~IndexToMerge() { close(); }

int IndexToMerge::open(const char *folder, TextDB &target)
{
    folder_ = folder;
    if (index.openIndex(folder, kIndexModeRead, kIndexContentMask) != 0) {
        debugLog("Merge: the source does not open: ", folder, index.lastError.c_str());
        return -1;
    }
    // Checked before the count sizes the skip vector and bounds the loops of mergeDocs.
    if (!index.docCountFitsTable()) {
        debugLogValue("Merge: the source claims more documents than its table holds: ", index.info.docCount);
        return -1;
    }
    // One extra entry, because document ids start at 1.
    skip_.resize(index.info.docCount + 1);
    if (skip_.isGood() == 0)
        return -1;
    reader_.attach(&index.refFile);
    SafeNew::setCaller(kModule, __LINE__);
    converter_.reset(new (std::nothrow) FieldConverter(index.info.fieldTable(), target.info.fieldTable()));
    if (converter_ == nullptr)
        return -1;
    atEnd_ = false;
    return 0;
}

void IndexToMerge::close()
{
    // The reader is attached to index.refFile, so it lets go before the index closes.
    reader_.attach(nullptr);
    converter_.reset();
    table_.reset();
    index.close(kIndexWhole);
}

void IndexToMerge::logDoc(const char *label, int32_t id, DocInfo &d) const
{
    if (!debugLogIsOn())
        return;
    XString line(2048);
    line << "        " << label << " #" << id;
    // The two ids can differ when the record is the target's copy that a source document replaces.
    if (d.DocId != id)
        line << " as #" << d.DocId;
    XString date;
    d.ModDate.appendText(date);
    line << " " << d.FileName.c_str() << " " << date.c_str();
    debugLog(line.c_str());
}

int32_t IndexToMerge::newId(int32_t sourceId) const
{
    const int32_t n = table_ != nullptr ? table_->newId(sourceId) : 0;
    // 0 must stay 0: idBase + 0 would name the last document the target held before this source.
    return n != 0 ? idBase + n : 0;
}

int IndexToMerge::mergeDocs(TextDB &target, std::ostream &cancelList, IndexMerger &merger)
{
    debugLog("MergeDocs: index = ", target.indexDir.c_str());
    // Taken before anything is appended, so a source merged later has the earlier sources'
    // documents in its base.
    idBase = target.info.docCount;
    debugLogValue("    idBase = ", idBase);
    merger.progress.step = 1;
    const int32_t count = index.info.docCount;

    // What each record is before anything is decided: a container's
    // members come right before it, carry no name key, and go or stay
    // with it.
    std::vector<uint8_t> dead(static_cast<std::size_t>(count) + 1, 0);
    std::vector<int32_t> containerOf(static_cast<std::size_t>(count) + 1, 0);
    std::vector<uint8_t> skipped(static_cast<std::size_t>(count) + 1, 0);
    DocInfo d;
    for (int32_t id = 1; id <= count; ++id) {
        if (index.getDocInfo(id, d, true) != 0) {
            debugLogValue("Merge: a source record does not read, id = ", id);
            return -1;
        }
        dead[static_cast<std::size_t>(id)] = d.CancelVer != 0 || d.FileName.isBlank() ? 1 : 0;
        // A count of id or more is treated as none, which keeps id - members at 1 or above. If
        // record 3 has 1 member and record 4 has 3, record 2 belongs to 3, while 1 and 3 belong to
        // 4; an outer count thus includes the inner container's members.
        const int32_t members = d.SubDocCt > 0 && d.SubDocCt < id ? d.SubDocCt : 0;
        // Inner containers come first and keep their members; the outer one
        // takes the inner container itself.
        for (int32_t m = id - members; m < id; ++m)
            if (containerOf[static_cast<std::size_t>(m)] == 0)
                containerOf[static_cast<std::size_t>(m)] = id;
    }
    DocInfo held;
    for (int32_t id = 1; id <= count; ++id) {
        const std::size_t i = static_cast<std::size_t>(id);
        if (dead[i] != 0) {
            skipped[i] = 1;
            continue;
        }
        // Members are not looked up by name; the next pass settles them through their container.
        if (containerOf[i] != 0 || index.getDocInfo(id, d, true) != 0)
            continue;
        if (target.getDocInfoByName(held, d.FileName.c_str()) != 0)
            continue;
        if (d.ModDate <= held.ModDate) {
            skipped[i] = 1;
            continue;
        }
        if (CancelDocInfo(held).write(cancelList) != 0)
            return -1;
        logDoc("Cancelled in target", id, held);
    }
    for (int32_t id = 1; id <= count; ++id) {
        const std::size_t i = static_cast<std::size_t>(id);
        // Members come before their container, which decides for them.
        int32_t c = containerOf[i];
        // Walks outward through the enclosing containers, so a skipped outer one also drops
        // members nested deeper. The walk ends because a container's id is higher than its
        // member's.
        while (c != 0 && skipped[i] == 0) {
            if (skipped[static_cast<std::size_t>(c)] != 0)
                skipped[i] = 1;
            c = containerOf[static_cast<std::size_t>(c)];
        }
    }

    std::vector<int32_t> membersAdded(static_cast<std::size_t>(count) + 1, 0);
    int32_t next = 1;
    for (int32_t id = 1; id <= count && !merger.isCancelled(); ++id) {
        const std::size_t i = static_cast<std::size_t>(id);
        if (index.getDocInfo(id, d, true) != 0)
            return -1;
        if (skipped[i] != 0) {
            skip_.set(id);
            logDoc("Skipped", id, d);
        } else {
            // Numbers only the kept documents and must agree with what newId() returns later: with
            // idBase 100 and source document 2 of 3 skipped, 1 becomes 101 and 3 becomes 102.
            const int32_t targetId = idBase + next++;
            d.PathId = target.getPathId(d.FileName.c_str());
            if (d.PathId < 0)
                return -1;
            // The tally is complete by now, as members precede their container; dropped members
            // are no longer counted.
            if (d.SubDocCt > 0)
                d.SubDocCt = membersAdded[i];
            d.CancelVer = 0;
            if (target.putDocInfo(targetId, d, true) != 0)
                return -1;
            // Raised after the record is stored, so a failed write leaves the count as it was.
            target.info.docCount = targetId;
            if (containerOf[i] == 0 && target.putNameKey(d) != 0)
                return -1;
            // Counted in each enclosing container, because an outer count includes nested members.
            for (int32_t c = containerOf[i]; c != 0; c = containerOf[static_cast<std::size_t>(c)])
                ++membersAdded[static_cast<std::size_t>(c)];
            logDoc("Added", id, d);
        }
        merger.reportDocument(d.FileName.c_str());
    }
    // A stop is not an error, so 0 comes back with no id table built; the caller has to ask
    // isCancelled() before going on to the words.
    if (merger.isCancelled())
        return 0;

    SafeNew::setCaller(kModule, __LINE__);
    // Built after the loop, once the skipped ids are all marked in skip_.
    table_.reset(new (std::nothrow) CompressDocIdTable(skip_));
    if (table_ == nullptr || !table_->isGood())
        return -1;
    if (debugLogIsOn()) {
        debugLog("    NewId table for index ", folder_.c_str());
        for (int32_t id = 1; id <= count; ++id) {
            XString line(128);
            line << "        " << id << " --> " << newId(id);
            debugLog(line.c_str());
        }
    }
    return 0;
}

// ---- words ----------------------------------------------------------------------

int IndexToMerge::readKey(XString &key, int32_t &position)
{
    // A key that ended a run of field words is handed out before the walk moves on.
    if (pushed_) {
        pushed_ = false;
        key = pushedKey_;
        position = pushedPosition_;
        return 0;
    }
    KeyFile &keys = index.keyFile;
    while (!keysDone_) {
        bool onKey;
        if (!walking_) {
            walking_ = true;
            onKey = keys.findFirst(kKeyWords) != -1;
        } else {
            onKey = keys.findNext(kKeyWords) == 0;
        }
        if (!onKey || !keys.currentIsType(kKeyWords)) {
            keysDone_ = true;
            break;
        }
        int32_t values[3] = {0, 0, 0};
        keys.getValues(values);
        // Noise entries have no list and are not carried over.
        if (values[0] <= 0)
            continue;
        keys.getKey(key);
        position = values[0];
        return 0;
    }
    return 1;
}

int IndexToMerge::nextWord()
{
    if (converter_ == nullptr) {
        atEnd_ = true;
        return -1;
    }
    // Converted field words still waiting go out before another key is read.
    if (converter_->hasItems()) {
        converter_->next(key_, position_);
        return 0;
    }
    XString key(1024);
    int32_t position = 0;
    if (readKey(key, position) != 0) {
        atEnd_ = true;
        // Running out of keys also gives 0; atEnd() tells that from a new word.
        return index.keyFile.getError() != 0 ? -1 : 0;
    }
    if (!isFieldKey(key)) {
        key_ = key;
        position_ = position;
        return 0;
    }
    if (converter_->add(key.c_str(), position) != 0) {
        atEnd_ = true;
        return -1;
    }
    // Collects the field keys that follow into one batch. The key that ends it, an ordinary word
    // or one the converter did not take, is pushed back for a later call.
    while (readKey(key, position) == 0) {
        if (!isFieldKey(key) || converter_->add(key.c_str(), position) != 0) {
            pushedKey_ = key;
            pushedPosition_ = position;
            pushed_ = true;
            break;
        }
    }
    converter_->next(key_, position_);
    return index.keyFile.getError() != 0 ? -1 : 0;
}

int IndexToMerge::copyRefs(RefWriter &writer, CiteTable &cites, int64_t &hits, int64_t &docs)
{
    if (reader_.open(position_) != 0)
        return -1;
    int32_t previous = 0;
    for (int32_t id = reader_.getId(); id != 0; id = reader_.getId()) {
        const int32_t n = newId(id);
        if (n == 0) {
            // The skipped document's citations have to be passed over to reach the next id.
            if (reader_.skipCites() != 0)
                return -1;
            continue;
        }
        // Ids fall within a list; a list that rises again is damaged.
        if (previous != 0 && n >= previous)
            return -1;
        if (writer.putId(n) != 0)
            return -1;
        cites.clear();
        if (reader_.readCites(cites) != 0)
            return -1;
        hits += cites.count();
        ++docs;
        writer.writeCites(cites);
        previous = n;
    }
    // An id of 0 ends the loop; isDamaged() tells a broken list from its regular end.
    return reader_.isDamaged() ? -1 : 0;
}
