// Indexer: listed files, container members and the host's data source
// become records and words.
#include "index/indexer.h"

#include "import/containerfilename.h"
#include "import/docinfo.h"
#include "import/engineservices.h"
#include "import/fieldmarker.h"
#include "import/importfileexception.h"
#include "import/importfileinfo.h"
#include "import/importmap.h"
#include "import/importposition.h"
#include "import/indexfieldtable.h"
#include "import/textfieldtable.h"
#include "import/wordbuffer.h"
#include "import/wordreader.h"
#include "index/constraintset.h"
#include "index/documentwords.h"
#include "index/importrecording.h"
#include "index/fileconstraint.h"
#include "index/indexoptions.h"
#include "index/indexprogress.h"
#include "index/memberwalk.h"
#include "index/rbtsorter.h"
#include "index/sortjob.h"
#include "index/xwordsorter.h"
#include "objects/messages/debuglog.h"
#include "objects/messages/debugstatestack.h"
#include "objects/messages/messagehandler.h"
#include "objects/messages/messagenumbers.h"
#include "objects/memory/paramcheck.h"
#include "objects/status/abortcheck.h"
#include "objects/strings/cstrings.h"

#include <cstdio>
#include <cstring>
#include <optional>

namespace {

// The binaryFiles() setting at which indexWordsFrom passes over a binary document; with any other
// value its words are indexed like those of other documents.
constexpr int32_t kBinarySkip = 3;
// Size of addWord's copy of a word: at most 1023 bytes and the closing zero.
constexpr int32_t kWordBufferSize = 1024;

// Closes an import file when the scope ends, also through an exception.
class ClosingFile {
public:
    explicit ClosingFile(ImportFile &file) : file_(file) {}
    ~ClosingFile() { file_.close(); }
    // A copy would close the same file a second time.
    ClosingFile(const ClosingFile &) = delete;
    ClosingFile &operator=(const ClosingFile &) = delete;

private:
    ImportFile &file_;
};

// For a container member the place shown is the container file itself; for any other name it is
// the file's directory.
void folderOf(const char *name, XString &out)
{
    out.clear();
    if (ContainerFilename::isContainerName(name)) {
        ContainerFilename member(name);
        member.getContainerFile(out);
        return;
    }
    XFilename path(name);
    path.getDirectory(out);
}

} // namespace

// Only counts and shows the failure. The caller stores the cancelled record, so that the document
// still leaves a trace in the index.
void Indexer::noteFailure(const char *name, const char *text)
{
    debugLog("Import file exception ", name);
    ++progress->openFailures;
    progress->setFileInfoText(text);
}

// A document that could not be read is stored cancelled by this update, so
// that no later update finds a live record without a name key: it is looked
// up as new and indexed again, and the failed record is counted obsolete.
void Indexer::cancelStoredFailure(DocInfo &d)
{
    // Must be set before the record is stored: storeDoc writes a name key only while CancelVer is
    // 0.
    d.CancelVer = index.info.updateCount;
    ++index.info.obsoleteCount;
}

// Failures while a document is read are already handled in indexDocFrom. What arrives here is
// raised outside it, above all by a file that indexFile could not open.
int Indexer::indexListedFile(DocInfo &d)
{
    DebugStateLabel label("Index::indexFile", d.FileName.c_str());
    // Copied first, because the name in the record can change while the document is indexed and
    // stored, while the replaced records are kept under the listed name.
    const std::string listed = d.FileName.c_str();
    int r = 0;
    try {
        r = indexFile(d);
    } catch (const ImportFileException &e) {
        noteFailure(d.FileName.c_str(), e.message());
        d.SubDocCt = 0;
        d.WordCount = 0;
        cancelStoredFailure(d);
        // currentDocId may still belong to the document before this one, so the failed record
        // takes a fresh id.
        const int32_t id = newDocId();
        index.putDocInfo(id, d, true);
        job->report(kReportDocFailed);
        // Counts as handled: 0 and 3011 both pass the test below, so the old record is cancelled
        // even when the new version failed or was skipped as binary. Only -1 keeps it.
        r = 0;
    }
    // A file not reached (the job stopped) keeps its old version.
    if (r != -1)
        cancelReplaced(listed.c_str());
    return r;
}

void Indexer::showFileStarting(const DocInfo &d)
{
    XString location;
    folderOf(d.FileName.c_str(), location);
    progress->setFileName(d.FileName.c_str());
    progress->setFileLocation(location.c_str());
    progress->fileSize = IndexProgress::saturated(d.FileSize);
    progress->fileBytesRead = 0;
    progress->fileWordCount = 0;
    // Stands until indexWordsFrom puts in the type the source names, so a file that fails to open
    // stays "Unknown".
    progress->setFileType("Unknown");
    progress->setFileInfoText("");
}

int Indexer::indexFile(DocInfo &d)
{
    debugLog("Indexer::indexFile ", d.FileName.c_str());
    showFileStarting(d);
    // Moving empties the member, so a recording serves one document only and cannot be taken for
    // the next file, whichever way this method ends.
    std::unique_ptr<ImportRecording> recorded = std::move(recorded_);
    // A log that became heard since would miss the import's own entries.
    if (recorded != nullptr && debugLogIsHeard())
        recorded.reset();
    if (recorded != nullptr) {
        ++docsReadAhead;
        if (recorded->hasFileInfo())
            d.setFileInfo(recorded->fileInfo());
        // This branch never reaches indexContainer, so a recording must be that of a single
        // document.
        const int r = indexDoc(d, *recorded);
        ++progress->filesDone;
        progress->addBytesDone(d.FileSize);
        progress->computePercent();
        return r;
    }
    // The closing guard is not in place yet, so a failed open is closed by hand before the
    // exception goes up to indexListedFile.
    if (importFile.openFile(d.FileName.c_str()) != 0) {
        importFile.close();
        throw ImportFileException(d.FileName.c_str(), importFile.errorText().c_str());
    }
    int r = 0;
    {
        // The inner scope closes the file before the progress is counted, and also when the
        // indexing throws.
        ClosingFile closing(importFile);
        if (importFile.isContainer()) {
            r = indexContainer(d);
        } else {
            // Without file information from the import, the record keeps what it was listed with.
            if (importFile.fileInfo() != nullptr)
                d.setFileInfo(*importFile.fileInfo());
            r = indexDoc(d, importFile);
        }
    }
    ++progress->filesDone;
    progress->addBytesDone(d.FileSize);
    progress->computePercent();
    return r;
}

// Members are stored first, each with its own id, and the container's record follows with the next
// one. Example: with docCount at 10 and three members stored, the members get 11 to 13, SubDocCt
// becomes 3 and the container gets 14.
int Indexer::indexContainer(DocInfo &d)
{
    DebugStateLabel label("Index::indexContainer", d.FileName.c_str());
    debugLog("Indexer::indexContainer ", d.FileName.c_str(), " ...");
    if (importFile.fileInfo() != nullptr)
        d.setFileInfo(*importFile.fileInfo());
    const int32_t before = index.info.docCount;
    ContainerContext context{this, d.PathId};
    walkMembers(importFile, d.FileName.c_str(), &Indexer::indexContainerItem, &context, true, job->abortCheck());
    // Must be taken before the newDocId below, which would count the container as one of its own
    // members. Members that are skipped take no id and so are not counted.
    d.SubDocCt = index.info.docCount - before;
    currentDocId = newDocId();
    d.WordCount = 0;
    // A walk cut short: the next update takes the container again.
    if (job->abortCheck().lastResult != 0)
        d.ModDate.clear();
    storeDoc(&importFile, d);
    // 0 even after a walk cut short, so indexListedFile still cancels the old container record;
    // the cleared date brings the container back in the next update.
    return 0;
}

// The result of indexDoc is dropped and 0 returned in each case, so a failed or skipped member is
// not reported to the walk as an error.
int32_t Indexer::indexContainerItem(void *context, ImportFile *file, trvContainerItemInfo &item)
{
    ContainerContext &c = *static_cast<ContainerContext *>(context);
    Indexer &self = *c.indexer;
    IndexProgress &p = *self.progress;
    DocInfo d;
    d.setFileInfo(item.fileInfo);
    p.setFileName(item.fileInfo.filename);
    if (ContainerFilename::isContainerName(item.fileInfo.filename)) {
        XString container;
        folderOf(item.fileInfo.filename, container);
        p.setFileLocation(container.c_str());
    }
    // A member that could not be opened is only counted and reported: it gets no id and no record.
    // The encrypted flag decides whether it counts as skipped or as a failure.
    if (file == nullptr) {
        self.job->report(kReportDocBegins);
        ++p.docsDone;
        if ((item.fileInfo.itemFlags & trvItemEncrypted) == 0) {
            p.setFileType(messageHandler.messageText(msgNotFoundLabel));
            ++p.openFailures;
            self.job->report(kReportDocFailed);
        } else {
            ++p.encryptedSkipped;
            p.setFileType(messageHandler.messageText(msgEncryptedLabel));
            self.job->report(kReportEncryptedSkipped);
        }
        return 0;
    }
    d.PathId = c.pathId;
    // Keeps storeDoc from writing a name key for the member, which is reached through its
    // container.
    d.isContainerItem = 1;
    self.indexDoc(d, *file);
    return 0;
}

int Indexer::indexDoc(DocInfo &d, ImportFile &file)
{
    return indexDocFrom(d, &file, nullptr);
}

int Indexer::indexDoc(DocInfo &d, ImportRecording &recorded)
{
    return indexDocFrom(d, nullptr, &recorded);
}

int Indexer::indexWords(DocInfo &d, ImportFile &file)
{
    return indexWordsFrom(d, &file, nullptr);
}

// Exactly one of file and recorded is set. Stores the record unless the word loop returns -1 or
// 3011; an import exception is turned into a cancelled record and 0, so one bad document does not
// end the job.
int Indexer::indexDocFrom(DocInfo &d, ImportFile *file, DocumentWords *recorded)
{
    DebugStateLabel label("Index::indexDoc", d.FileName.c_str());
    // Any cancel flag, not just the immediate one, keeps a new document from being started.
    if (cancelFlag() != 0)
        return -1;
    // 0 until the word loop gives the document its id: a failure before
    // that must not store the record over the previous document's.
    currentDocId = 0;
    int r = 0;
    try {
        r = indexWordsFrom(d, file, recorded);
        if (r != -1 && r != kReportBinarySkipped) {
            ++progress->docsDone;
            storeDoc(file, d);
            job->report(kReportDocDone);
        }
    } catch (const ImportFileException &e) {
        noteFailure(d.FileName.c_str(), e.message());
        cancelStoredFailure(d);
        // If the failure came after the id was given out, the same id is kept: words already
        // recorded under it then belong to this cancelled record.
        if (currentDocId == 0)
            currentDocId = newDocId();
        storeDoc(file, d);
        job->report(kReportDocFailed);
        r = 0;
    }
    return r;
}

// Reads the document line by line and records its words under a new id. The record itself is
// stored by indexDocFrom, which needs the WordCount and Title set at the end here.
int Indexer::indexWordsFrom(DocInfo &d, ImportFile *file, DocumentWords *recorded)
{
    TextFieldTable fields(importServices().getTextFieldTable());
    FieldMarker marker(index.info.fieldTable(), fields, job->record().storedFields);
    fields.selectForFile(d.FileName.c_str());
    // For a recording, file is null and this reader goes unused; only LiveDocumentWords reads
    // through it.
    WordReader reader(file, &marker, index.alphabet);
    std::optional<LiveDocumentWords> live;
    if (file != nullptr)
        live.emplace(*file, reader);
    // From here on live and recorded documents take the same path, which is what makes their
    // results equal. A live source refers to the local object above and must not outlive this
    // call.
    DocumentWords &source = file != nullptr ? static_cast<DocumentWords &>(*live) : *recorded;

    debugLog("Indexer::indexDoc ", d.FileName.c_str(), " ...");
    progress->setFileType(source.typeName());
    // Set again although showFileStarting did so, because container members come here without
    // passing through it.
    progress->fileSize = IndexProgress::saturated(d.FileSize);
    progress->fileWordCount = 0;
    progress->fileBytesRead = 0;
    progress->filePercentDone = 0;
    progress->fileTypeId = source.hasViewer() ? static_cast<uint16_t>(source.typeCode()) : 0;
    progress->setFileInfoText("");
    progress->wordsInIndex = index.keyFile.getCount(0);
    // Live documents only: 100 documents with 8 obsolete show as 92.
    progress->docsInIndex = index.info.docCount - index.info.obsoleteCount;
    job->report(kReportDocBegins);

    // Tested before newDocId, so a skipped document uses up no id and leaves no record. It is
    // counted as done here, since indexDocFrom counts only the documents it stores.
    if (source.isBinary() != 0 && indexOptions().binaryFiles() == kBinarySkip) {
        ++progress->docsDone;
        ++progress->binarySkipped;
        job->report(kReportBinarySkipped);
        return kReportBinarySkipped;
    }

    // recordWord files each word under currentDocId, so the id must be set before the first marker
    // word goes out.
    currentDocId = newDocId();
    d.map().reset();
    d.map().setDate(d.ModDate);
    source.startIndexing();
    // Marks the start of the document at position 1; storeDoc adds the matching end marker. Both
    // go straight to recordWord, past the noise list. 10 is the length of the text.
    recordWord("xfirstword", 10, 1);

    CheckpointClock clock;
    int32_t n = 0;
    while (source.readLine(n)) {
        // The map entry, the progress report and the cancel test are made only when the clock says
        // so, not for each line.
        if (clock.lineRead(n)) {
            ImportPosition position;
            const bool positioned = source.getPosition(position) != -1;
            if (positioned)
                d.map().add(position);
            if (clock.progressDue(positioned)) {
                // In thousandths. With a fileSize of 8,000,000 and p at 500 the product is
                // 4,000,000,000, too large for a signed 32-bit number, hence the 64-bit step; the
                // result is 4,000,000 bytes and 50 percent.
                const int32_t p = source.progress();
                progress->fileBytesRead =
                    static_cast<uint32_t>(static_cast<int64_t>(progress->fileSize) * p / 1000);
                progress->filePercentDone = static_cast<int16_t>(p / 10);
                progress->fileWordCount = source.totalWords();
                job->report(kReportDocReading);
            }
            // Only an immediate cancel leaves a document half read; its record is then not stored.
            // With any other flag the document is finished, and indexDocFrom refuses the next one.
            const int32_t flag = cancelFlag();
            if (flag == kCancelImmediate) {
                logStep("indexDoc -- trvAbortImmediate");
                return -1;
            }
            if (flag != 0)
                logStep("indexDoc -- abort (not immediate)");
        }
        for (int32_t i = 0; i < n; ++i)
            addWord(source.word(i));
    }
    // The last checkpoint usually falls before the end of the text, so the final figures are set
    // here.
    progress->fileWordCount = source.totalWords();
    progress->fileBytesRead = progress->fileSize;
    progress->filePercentDone = 100;
    d.WordCount = source.totalWords();
    source.getTitle(d.Title);
    XString line(64);
    line << "Done, id = " << currentDocId;
    logStep(line.c_str());
    return 0;
}

// The single way to the sorter for words, numbers, markers and attributes. Without a sorter the
// word is dropped, and longer text is cut to the sorter's limit.
void Indexer::recordWord(const char *text, int32_t length, int32_t position)
{
    if (sorter == nullptr)
        return;
    if (length > RBT_Sorter::kMaxWordLength)
        length = RBT_Sorter::kMaxWordLength;
    sorter->addWord(text, static_cast<int16_t>(length), currentDocId, position);
    // A merge can thus happen in the middle of a document. If it fails, the immediate cancel set
    // here is seen at the next checkpoint of the word loop.
    if (sorter->mergeNeeded()) {
        sorter->merge();
        if (!sorter->isGood())
            job->setCancelFlag(kCancelImmediate);
    }
}

void Indexer::addWord(const InputWord &w)
{
    if (w.text == nullptr || w.length <= 0)
        return;
    char text[kWordBufferSize];
    // A word of 2000 bytes is cut to 1023. The copy is needed because the noise and number tests
    // take zero-terminated text.
    const int32_t n = w.length < kWordBufferSize - 1 ? w.length : kWordBufferSize - 1;
    std::memcpy(text, w.text, static_cast<size_t>(n));
    text[n] = '\0';
    // Tested before the cut to maxWordLength, so a long word is not dropped just because its
    // shortened form is a noise word.
    if (index.noiseTable.isNoise(text))
        return;
    const int32_t length = n < maxWordLength ? n : maxWordLength;
    // The first character alone decides: "3rd" is treated as a number and is left out when numbers
    // are not indexed.
    if (text[0] < '0' || text[0] > '9') {
        recordWord(text, length, w.position);
        return;
    }
    if (indexOptions().indexNumbers() == 0)
        return;
    // A number gets two entries at the same position: its text as written, and the key addNumber
    // makes from its value.
    recordWord(text, length, w.position);
    addNumber(text, currentDocId, w.position);
}

// Skips a number whose value, position and document all equal those of the last one added, so the
// same key is not recorded twice in a row.
void Indexer::addNumber(const char *text, int32_t docId, int32_t position)
{
    const int32_t v = IntegerConstraint::wordValue(text);
    if (v == lastNumber && position == lastNumberPosition && docId == lastNumberDocId)
        return;
    XString word(kWordBufferSize);
    IntegerConstraint::wordKey(word, text);
    // recordWord has no id parameter, so the document is swapped in for the one call and put back
    // afterwards.
    const int32_t saved = currentDocId;
    currentDocId = docId;
    recordWord(word.c_str(), word.length(), position);
    currentDocId = saved;
    lastNumber = v;
    lastNumberPosition = position;
    lastNumberDocId = docId;
}

// Goes in whole, up to the sorter's limit: no noise test, no maxWordLength and no number handling.
void Indexer::addAttributeWord(const char *text, int32_t position)
{
    recordWord(text, static_cast<int32_t>(std::strlen(text)), position);
}

// Needs currentDocId already set by the caller. Serves indexed documents, containers and failed
// documents alike.
void Indexer::storeDoc(ImportFile *, DocInfo &d)
{
    d.DocId = currentDocId;
    StringSet stored(256);
    index.info.fieldTable().getStoredValues(stored);
    for (int32_t i = 0; i < stored.count(); ++i)
        d.UserFields.append(stored.getString(i));
    // The attribute words carry the full name, which the record is about
    // to lose when the index stores relative paths.
    StringSet values(1024);
    ConstraintSet::documentValues(d, values);
    index.putDocInfo(d.DocId, d, true);
    XString line(2048);
    line << "  Doc stored in index.  Name = " << d.FileName.c_str() << "Id = " << d.DocId
         << "MapPtr = " << d.MapPtr;
    debugLog(line.c_str());
    if (d.isContainerItem == 0 && d.CancelVer == 0)
        index.putNameKey(d);
    // The end marker sits at the last word's position: 500 for 500 words. An empty document or a
    // container has 0 words and gets 1, as positions here start at 1.
    recordWord("xlastword", 9, d.WordCount < 1 ? 1 : d.WordCount);
    for (int32_t i = 0; i < values.count(); ++i)
        addAttributeWord(values.getString(i), 1);
}

// The structure and its callbacks come from the host as a bare pointer, so they are probed before
// use; if a probe or the rewind fails, nothing is indexed and no merge is made.
void Indexer::indexDataSource()
{
    void *pointer = job->record().dataSource;
    if (pointer == nullptr || isBadReadPtr(pointer, static_cast<int32_t>(sizeof(trvDataSource)))) {
        debugLog("Indexer::indexDataSource -- the data source cannot be read");
        return;
    }
    const trvDataSource &source = *static_cast<const trvDataSource *>(pointer);
    if (source.rewind == nullptr || source.nextItem == nullptr ||
        isBadCodePtr(reinterpret_cast<const void *>(source.rewind)) ||
        isBadCodePtr(reinterpret_cast<const void *>(source.nextItem))) {
        debugLog("Indexer::indexDataSource -- the data source's callbacks are no code");
        return;
    }
    if (source.rewind(source.userData) == -1)
        return;
    debugLog("Indexer::indexDataSource...");
    trvInputSource item;
    bool ranOut = false;
    // Any cancel flag ends the loop between two items; -1 from nextItem means there are no more.
    while (cancelFlag() == 0) {
        if (source.nextItem(source.userData, &item) == -1) {
            ranOut = true;
            break;
        }
        const bool named = item.name != nullptr && isGoodText(item.name, XFilename::kCapacity);
        if (named)
            indexDataSourceItem(item);
        else
            debugLog("Indexer::indexDataSource -- an item without a usable name is passed over");
        debugLog("Releasing input source ", named ? item.name : "");
        // Also done for items passed over. It comes after the indexing, when importFile is closed
        // and no longer reads from the item.
        if (item.release != nullptr && !isBadCodePtr(reinterpret_cast<const void *>(item.release)))
            item.release(item.userData);
    }
    debugLog(ranOut ? "Indexer::IndexDataSource: Done indexing input source"
                    : "Indexer::IndexDataSource: Done indexing input source -- cancel requested");
    // As after the listed files: a merge that fails leaves the key file
    // half filled, and the update is rolled back.
    if (cancelFlag() != kCancelImmediate && sorter != nullptr && sorter->merge() != 0)
        job->setCancelFlag(kCancelImmediate);
    debugLog("Indexer::indexDataSource... Done");
}

// An item is indexed when it is new, when its date differs from the stored one in either
// direction, or when alwaysAdd is set.
void Indexer::indexDataSourceItem(const trvInputSource &s)
{
    debugLog("Indexer::indexDataSourceItem: ", s.name);
    DocInfo old;
    const bool found = index.getDocInfoByName(old, s.name) == 0;
    DateTime date;
    date.fromPacked(s.modified);
    if (alwaysAdd == 0 && found && old.ModDate == date) {
        debugLog("     --> Not indexed because file with same name and date was already indexed");
        return;
    }
    if (!found) {
        // The reason in the other branch is logged only without alwaysAdd, since with it the two
        // dates may well be equal.
        debugLog("New file added to index: ", s.name);
    } else if (debugLogIsOn() && alwaysAdd == 0) {
        XString line(2048);
        line << s.name << " reindexed because ";
        old.ModDate.appendText(line);
        line << " != ";
        date.appendText(line);
        debugLog(line.c_str());
    }
    DocInfo d;
    if (importFile.openInputSource(s) != 0) {
        // The old version stays live: nothing replaces it.
        importFile.close();
        debugLog("     --> Error accessing input source ", s.name);
        return;
    }
    // Done only once the new version is open, so an item that cannot be opened does not lose its
    // old record.
    if (found)
        putOnCancelList(old);
    {
        ClosingFile closing(importFile);
        if (importFile.fileInfo() != nullptr)
            d.setFileInfo(*importFile.fileInfo());
        // A reindexed item keeps the path id of its old record.
        d.PathId = old.PathId;
        showFileStarting(d);
        // The item is indexed as one document, without the container test that indexFile makes.
        // Import exceptions are caught inside.
        indexDoc(d, importFile);
    }
    ++progress->filesDone;
    progress->addBytesDone(d.FileSize);
    progress->computePercent();
}
