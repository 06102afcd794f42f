/*
 * Merges several source indexes into one target index, as a merge job describes it. execute()
 * checks the folder list, clears the target if asked, opens everything, and then merges documents,
 * words and cancelled documents in that order. An undo record is written before the first change
 * and committed after the target has closed, so a merge that breaks off can be cut back later. A
 * cancel request is a flag in the job, which the phases look at between their steps.
 */
#include "index/indexmerger.h"

#include "index/canceldocinfo.h"
#include "index/fixindexinfo.h"
#include "index/indexdefaults.h"
#include "index/indexfiles.h"
#include "index/indexlibrary.h"
#include "index/indexmaker.h"
#include "io/pathidentity.h"
#include "objects/containers/stringset.h"
#include "objects/memory/safenew.h"
#include "objects/messages/debuglog.h"
#include "objects/strings/cstrings.h"
#include "trie/citetable.h"
#include "trie/refwriter.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <utility>

namespace {

constexpr const char *kModule = "indexmerger.cpp";
constexpr int32_t kKeyWords = 0;
constexpr int32_t kStepDocuments = 1;
constexpr int32_t kStepWords = 3;
constexpr int32_t kMergeCancelled = 1;

} // namespace

// The outcome goes back in job.mergeResult, which execute() sets to -1 at the start and to 0 when
// all is done.
void mergeIndexes(trvIndexMergeJob &job)
{
    IndexMerger merger(job);
    merger.execute();
}

IndexMerger::IndexMerger(trvIndexMergeJob &job) : job_(job)
{
    currentWord_.clear();
    // progress.name points into currentWord_'s own text, so it is set again after every change of
    // currentWord_; a new value can move the buffer.
    progress.name = currentWord_.c_str();
    const StringSet list(job.indexesToMerge);
    for (int32_t i = 0; i < list.count(); ++i) {
        // The target is taken out and the others keep their order: with three folders and
        // iTargetIndex 1, folders 0 and 2 become sources 0 and 1. An index outside the list leaves
        // the target blank, which checkList() refuses.
        if (i == job.iTargetIndex) {
            targetPath_ = list.getString(i);
            continue;
        }
        sourcePaths_.emplace_back(list.getString(i));
        SafeNew::setCaller(kModule, __LINE__);
        // Paths and sources are added in pairs, so the same position fits both. A failed
        // allocation leaves a null here, which checkList() finds.
        std::unique_ptr<IndexToMerge> source(new (std::nothrow) IndexToMerge);
        sources_.push_back(std::move(source));
    }
    XString joined(4096);
    list.toDelimitedString(joined, ';');
    debugLog("    indexesToMerge:         ", joined.c_str());
    debugLogValue("    iTargetIndex:           ", job.iTargetIndex);
    debugLogValue("    fClearTarget:           ", job.fClearTarget);
    debugLogValue("    fAllowConcurrentAccess: ", job.fAllowConcurrentAccess);
}

IndexMerger::~IndexMerger() { close(); }

void IndexMerger::report()
{
    if (job_.pReportCallBack == nullptr)
        return;
    trvMessage message;
    message.pointer = &progress;
    message.code = 0;
    // Any answer but 0 asks for a stop. This just sets the flag; the loops end when they next look
    // at it.
    if (job_.pReportCallBack(job_.pReportData, &message) != 0) {
        debugLog("Merge cancelled");
        job_.cancelFlag = kMergeCancelled;
    }
}

void IndexMerger::reportDocument(const char *fileName)
{
    currentWord_ = fileName != nullptr ? fileName : "";
    progress.name = currentWord_.c_str();
    // Counted before the report, so the callback sees this document included.
    ++progress.docsDone;
    report();
}

int IndexMerger::checkList()
{
    if (targetPath_.isBlank()) {
        debugLog("Merge: the list names no target");
        return -1;
    }
    // Compared in a common form, so that two spellings of one folder are noticed. The target comes
    // first in the list, so a source that is also the target is found as well.
    std::vector<std::string> folders{comparablePath(targetPath_.c_str())};
    for (const XFilename &path : sourcePaths_) {
        if (path.isBlank()) {
            debugLog("Merge: a blank source folder");
            return -1;
        }
        folders.push_back(comparablePath(path.c_str()));
    }
    for (std::size_t i = 0; i < folders.size(); ++i)
        for (std::size_t j = i + 1; j < folders.size(); ++j)
            if (folders[i] == folders[j]) {
                debugLog("Merge: a folder is listed twice: ", folders[i].c_str());
                return -1;
            }
    for (const auto &source : sources_)
        if (source == nullptr)
            return -1;
    return 0;
}

int IndexMerger::createTarget()
{
    IndexMaker maker;
    maker.path = targetPath_;
    const char *name = indexLibrary().nameForPath(targetPath_.c_str());
    maker.name = name != nullptr ? name : "";
    // A target the library does not list stays unlisted; with addToLibrary at 0 the maker accepts
    // the blank name and uses its default.
    maker.addToLibrary = maker.name.isBlank() ? 0 : 1;
    maker.relativePaths = indexDefaults().relativePaths != 0 ? 1 : 0;
    // This silences the closing message only. For a listed target the maker still asks before it
    // overwrites.
    maker.quiet = 1;
    return maker.make() == 0 ? 0 : -1;
}

int IndexMerger::openIndexes()
{
    const bool shared = job_.fAllowConcurrentAccess != 0;
    // An exclusive merge works on a new key-file version, as the indexer
    // does, so that the repair can undo a merge that broke off.
    target_.copyKeyFile = shared ? 0 : 1;
    if (target_.openIndex(targetPath_.c_str(), shared ? kIndexModeSharedUpdate : kIndexModeUpdate,
                          kIndexContentMask) != 0) {
        debugLog("Merge: the target does not open: ", targetPath_.c_str(), target_.lastError.c_str());
        return -1;
    }
    // The target has to be open by now, because each source is opened against it.
    for (std::size_t i = 0; i < sources_.size(); ++i) {
        IndexToMerge &source = *sources_[i];
        if (source.open(sourcePaths_[i].c_str(), target_) != 0)
            return -1;
        // Summed in 64 bits and then limited: 2000000000 plus 500000000 documents would not fit
        // the 32-bit counter.
        progress.docsTotal = clamp32(static_cast<int64_t>(progress.docsTotal) + source.index.info.docCount);
        progress.wordsTotal = clamp32(static_cast<int64_t>(progress.wordsTotal) + source.index.info.wordCount);
    }
    // Last, so that a source that does not open leaves no list behind.
    if (target_.indexFileName(cancelPath_, kIndexFileCancel) != 0)
        return -1;
    cancelList_.open(cancelPath_.c_str(), std::ios::out | std::ios::binary | std::ios::trunc);
    if (!cancelList_.is_open()) {
        debugLog("Merge: the cancel list cannot be created: ", cancelPath_.c_str());
        return -1;
    }
    return 0;
}

int IndexMerger::execute()
{
    job_.mergeResult = -1;
    if (checkList() != 0)
        return -1;
    if (job_.fClearTarget != 0 && createTarget() != 0) {
        // Merging into the uncleared target would give what nobody asked for.
        debugLog("Merge: the target was not cleared: ", targetPath_.c_str());
        return -1;
    }
    if (openIndexes() != 0) {
        // Nothing was written yet but the target's new key-file copy, which
        // no undo record names: it goes with the failed open.
        const int32_t copy = target_.newKeyFileVersion;
        target_.accessMode &= ~kIndexAccessWrite;
        close();
        XFilename copyName;
        if (copy > 0 && keyFileName(copyName, targetPath_.c_str(), copy) == 0)
            std::remove(copyName.c_str());
        return -1;
    }
    // A shared merge works on the key file in place and so sets neither flag.
    const int32_t flags =
        job_.fAllowConcurrentAccess != 0 ? 0 : FixIndexInfo::kExclusive | FixIndexInfo::kNewKeyVersion;
    // Has to exist before the first change to the target, since it is what the repair goes by.
    FixIndexInfo undo(target_, flags);
    bool failed = !undo.written();
    if (!failed && !isCancelled()) {
        // The sources go in list order, so a later source gets higher document ids; mergeWords()
        // builds on that.
        for (auto &source : sources_) {
            if (source->mergeDocs(target_, cancelList_, *this) != 0)
                failed = true;
            if (failed || isCancelled())
                break;
        }
        if (!failed && !isCancelled())
            failed = mergeWords() != 0;
        if (!failed && !isCancelled())
            failed = applyCancels() != 0;
    }
    if (failed || isCancelled()) {
        // The target keeps the information of its last finished update, so
        // readers never see the merge's part; the next lock for writing
        // finds the undo record and cuts it back.
        if (failed)
            debugLog("Merge failed: ", targetPath_.c_str());
        target_.accessMode &= ~kIndexAccessWrite;
        close();
        return -1;
    }
    // The sources have been read to the end and are closed before the target saves its state.
    for (auto &source : sources_)
        source->close();
    if (target_.close(kIndexWhole) < 0) {
        close();
        return -1;
    }
    close();
    // Committed only after the target has closed without an error. Until then the undo record
    // stands, and a failed close leaves it in place.
    undo.commit();
    undo.release();
    job_.mergeResult = 0;
    return 0;
}

// Enters a word with its new list and gives in link the start of the list it had before, or 0. If
// a word has the values 500, 7, 3 and a list at 900 brings 4 hits in 2 documents, the key becomes
// 900, 11, 5 and link is 500.
int IndexMerger::storeWord(const char *word, int32_t listStart, int64_t hits, int64_t docs, int32_t &link)
{
    link = 0;
    KeyFile &keys = target_.keyFile;
    const int32_t values[3] = {listStart, clamp32(hits), clamp32(docs)};
    int32_t previous[3] = {0, 0, 0};
    if (keys.insert(kKeyWords, word, values, previous) != 0)
        return -1;
    // A key can exist without a list; its start is then not above 0 and there is nothing to link
    // to.
    if (keys.keyExisted() && previous[0] > 0) {
        const int32_t sums[3] = {listStart, clamp32(hits + previous[1]), clamp32(docs + previous[2])};
        if (keys.setValues(sums) != 0)
            return -1;
        link = previous[0];
    }
    return 0;
}

int IndexMerger::mergeWords()
{
    // Puts every source on its first word, as the loop below compares current keys.
    for (auto &source : sources_)
        if (source->nextWord() != 0)
            return -1;
    IOFile &refs = target_.refFile;
    RefWriter writer;
    writer.attach(&refs);
    TempCiteTable cites;
    if (!cites)
        return -1;
    progress.step = kStepWords;
    currentWord_.clear();
    progress.name = currentWord_.c_str();
    // Where the next list begins. It moves on only when a list has been stored.
    int32_t end = refs.getLength();
    bool stored = false;
    std::vector<std::size_t> matching;
    while (!isCancelled()) {
        // The smallest key of the sources not at their end, and the sources
        // that hold it, the last first: their ids are the higher ones.
        matching.clear();
        const XString *smallest = nullptr;
        for (std::size_t i = sources_.size(); i-- > 0;) {
            const IndexToMerge &s = *sources_[i];
            if (s.atEnd())
                continue;
            // With "bar", "apple" and "bar" in sources 0 to 2, source 2 is taken first, "apple"
            // then clears the list, and 1 alone remains. Once source 1 is at its end, the next
            // round gives 2 and 0.
            const int c = smallest == nullptr ? -1 : std::strcmp(s.key().c_str(), smallest->c_str());
            if (c < 0) {
                smallest = &s.key();
                matching.clear();
            }
            if (c <= 0)
                matching.push_back(i);
        }
        if (matching.empty()) {
            report();
            break;
        }
        // Copied, because smallest points into a source whose key changes with nextWord() below.
        currentWord_ = *smallest;
        progress.name = currentWord_.c_str();
        if (writer.open(end) != 0)
            return -1;
        int64_t hits = 0;
        int64_t docs = 0;
        for (std::size_t i : matching) {
            // Each source that holds the word adds its references to the same list and moves on,
            // so the word cannot come up again.
            if (sources_[i]->copyRefs(writer, *cites, hits, docs) != 0 || sources_[i]->nextWord() != 0) {
                debugLog("Merge: a damaged source list of ", currentWord_.c_str());
                return -1;
            }
            ++progress.wordsDone;
        }
        // Without hits nothing is stored and end stays put, so the next word's list is written
        // over this one.
        if (hits > 0) {
            int32_t link = 0;
            if (storeWord(currentWord_.c_str(), end, hits, docs, link) != 0)
                return -1;
            // The list ends with the link to the older one, which is why the key is stored first.
            writer.endList(link);
            writer.flush();
            if (refs.writeFailed())
                return -1;
            end = refs.position();
            stored = true;
        }
        report();
    }
    // Cuts off what a last word without hits may have left behind the final list.
    refs.setLength(end);
    if (stored)
        target_.mergeTarget().addFragment();
    return refs.flush() == 0 && target_.keyFile.getError() == 0 ? 0 : -1;
}

int IndexMerger::applyCancels()
{
    // Closed first, so that buffered entries are in the file before it is read by its path.
    cancelList_.close();
    applyCancelList(target_, cancelPath_.c_str());
    return 0;
}

void IndexMerger::close()
{
    // Also runs after a failed checkList(), when a source can still be null, and again from the
    // destructor after execute() has closed everything.
    for (auto &source : sources_)
        if (source != nullptr)
            source->close();
    if (cancelList_.is_open())
        cancelList_.close();
    target_.close(kIndexWhole);
}
