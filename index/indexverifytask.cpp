/*
 * Checks an index by walking its key file three times: folder keys, document-name keys, then word
 * keys with the reference lists they point to. run opens the index and then starts the stages in
 * that order, asking before each whether the user has stopped the check. The walks share failure_,
 * which is filled with the current item's text before the item is tested, so a failure at that
 * point already has its wording. After each walk keyFileDamaged decides whether it ended because
 * the keys ran out or because the key file failed.
 */
#include "index/indexverifytask.h"

#include "import/docinfo.h"
#include "import/docnamekey.h"
#include "index/indexfiles.h"
#include "index/indexlibrary.h"
#include "objects/messages/debuglog.h"
#include "objects/messages/messagehandler.h"
#include "objects/messages/messagenumbers.h"
#include "objects/messages/messagetexts.h"
#include "objects/status/statushandler.h"
#include "objects/status/textdrawbase.h"
#include "objects/strings/cstrings.h"
#include "objects/strings/xstringf.h"

namespace {

constexpr int32_t kWordKeys = 0;
constexpr int32_t kNameKeys = 1;
constexpr int32_t kFolderKeys = 2;
// Above every document id a list can hold.
constexpr int32_t kFirstPreviousId = 134217727;
constexpr int32_t kStatusAttribute = 6;

// Turns a number without a text into an empty string, so the line formatting below does not
// receive a null pointer.
const char *text(int32_t number)
{
    const char *t = findMessageText(number);
    return t != nullptr ? t : "";
}

} // namespace

IndexVerifyTask::IndexVerifyTask() : TaskControl(60, 3, msgHaltVerify, text(msgVerifyIndexTitle)) {}

IndexVerifyTask::~IndexVerifyTask()
{
    // A failed open has already closed the index and left opened_ false, so it is not closed a
    // second time here.
    if (opened_)
        index_.close(kIndexWhole);
}

void IndexVerifyTask::getText(TextDrawBase &target)
{
    target.useAttribute(kStatusAttribute);
    target.setLineIndex(0);
    XStringf line;
    line << "%s:  %s" << text(msgIndexLabel) << name_;
    target.drawLine(line.c_str());
    target.setLineIndex(1);
    line.setFormat(text(msgVerifyPercent));
    line << percentage(visited_, total_);
    target.drawLine(line.c_str());
    target.setLineIndex(2);
    // The cut is made on a copy; item_ keeps the full text for currentItem.
    XString shown(item_);
    shown.truncate(kItemShown);
    line.setFormat(text(msgCheckingFile));
    line << shown;
    target.drawLine(line.c_str());
}

// The item is stored and counted before update, so the viewer draws the new state. checkAbort
// comes last, and the walks then test stopped() before they go to the next key.
void IndexVerifyTask::setItem(const char *text)
{
    item_ = text;
    ++visited_;
    update();
    checkAbort();
}

// Settles name and folder first, then opens for reading. The progress total comes from the header
// counts, so it can be set only after openIndex has succeeded.
int IndexVerifyTask::open(const char *indexName, const char *indexPath)
{
    name_ = "";
    path_ = "";
    if (indexName != nullptr && indexLibrary().findName(indexName) >= 0) {
        name_ = indexName;
        path_ = indexLibrary().pathForName(indexName);
    }
    if (indexPath != nullptr)
        path_ = indexPath;
    // A name that the library does not know leaves name_ empty and fails the open, even when a
    // folder was given with it.
    const bool known = indexName == nullptr || !name_.isEmpty();
    if (!known || path_.isEmpty() ||
        index_.openIndex(path_.c_str(), kIndexModeRead, kIndexContentMask) != 0) {
        index_.close(kIndexWhole);
        messageHandler.showMsgf(msgUnableToAccessIndex, indexPath != nullptr ? indexPath : path_.c_str());
        return -1;
    }
    opened_ = true;
    if (name_.isEmpty())
        name_ = index_.info.name;
    refs_.attach(&index_.refFile);
    const IndexInfo &info = index_.info;
    // The sum is formed in 64 bits and clamped afterwards, as three large counts could pass the
    // 32-bit range. With 100 documents, 5 folders, 1000 words and 10 obsolete entries the total is
    // 1095.
    total_ = clamp32(static_cast<int64_t>(info.docCount) + info.dirCount + info.wordCount - info.obsoleteCount);
    visited_ = 0;
    item_ = "";
    return 0;
}

int IndexVerifyTask::keyFileDamaged()
{
    if (index_.keyFile.getError() == kTrieErrorNone)
        return 0;
    // failure_ is still empty when no walk has reached an item yet; the text then needs a subject
    // of its own.
    if (failure_.isEmpty())
        failure_ = "Key file";
    failure_ << " Key file damaged";
    return reportCorrupt();
}

void IndexVerifyTask::walkPaths()
{
    KeyFile &keys = index_.keyFile;
    if (keys.findFirst(kFolderKeys) == -1)
        return;
    XString key;
    do {
        if (!keys.currentIsType(kFolderKeys))
            break;
        keys.getKey(key);
        setItem(key.c_str());
        // Nothing is tested here, but the text is kept so that keyFileDamaged can name the last
        // folder reached.
        failure_ = "Path: \"";
        failure_ << key << "\"";
    } while (!stopped() && keys.findNext(kFolderKeys) == 0);
}

int IndexVerifyTask::checkDocs()
{
    KeyFile &keys = index_.keyFile;
    if (keys.findFirst(kNameKeys) == -1)
        return 0;
    XString key(DocNameKey::kSize + 1);
    do {
        if (!keys.currentIsType(kNameKeys))
            break;
        keys.getKey(key);
        if (checkDocKey(key.c_str(), keys.getValue()) != 0)
            return reportCorrupt();
    } while (!stopped() && keys.findNext(kNameKeys) == 0);
    return 0;
}

// Compares a name key with the record its value points to. A key for folder 3 and name "a.txt"
// with value 7 needs record 7 to hold DocId 7, PathId 3 and a ShortName such as "A.TXT". The
// caller reports a mismatch, using the text set here.
int IndexVerifyTask::checkDocKey(const char *key, int32_t id)
{
    DocNameKey nameKey;
    nameKey.setFromKey(key);
    DocInfo d;
    index_.getDocInfo(id, d, true);
    setItem(nameKey.getName());
    failure_ = "Document: \"";
    failure_ << nameKey.getName() << "\"";
    if (id > index_.info.docCount)
        return -1;
    if (d.DocId != id)
        return -1;
    if (d.PathId != nameKey.getPathId())
        return -1;
    if (d.ShortName.compareNoCase(nameKey.getName()) != 0)
        return -1;
    return 0;
}

int IndexVerifyTask::checkWords()
{
    KeyFile &keys = index_.keyFile;
    if (keys.findFirst(kWordKeys) == -1)
        return 0;
    // Starts empty, so the first word must sort above the empty string; an empty key or a repeated
    // one fails the comparison below.
    XString previous;
    XString key;
    do {
        if (!keys.currentIsType(kWordKeys))
            break;
        keys.getKey(key);
        // In the keys that MergeFile::addKey writes, these are the list's position, its hit count
        // and its document count.
        int32_t values[3] = {0, 0, 0};
        keys.getValues(values);
        setItem(key.c_str());
        failure_ = "Word: \"";
        failure_ << key << "\"";
        if (key.compare(previous) <= 0) {
            failure_ << " Word out of order";
            return reportCorrupt();
        }
        if (values[0] > 0) {
            if (checkRefs(key, values[0]) != 0)
                return reportCorrupt();
            // checkRefs has replaced the text with its pointer details. It is set back so that key
            // file damage met on the next step is reported against the plain word.
            failure_ = "Word: \"";
            failure_ << key << "\"";
        }
        previous = key;
    } while (!stopped() && keys.findNext(kWordKeys) == 0);
    return 0;
}

// Follows one list from its position, with an id of 0 as the end, and adds the exact finding to
// failure_ before returning -1.
int IndexVerifyTask::checkRefs(const XString &word, int32_t position)
{
    failure_ = "Word \"";
    failure_ << word << "\" Ref Pointer: " << position;
    if (refs_.open(position) != 0) {
        failure_ << " List damaged";
        return -1;
    }
    int32_t previousId = kFirstPreviousId;
    for (int32_t id = refs_.getId(); id != 0; id = refs_.getId()) {
        if (id > index_.info.docCount) {
            failure_ << " id > docCount: id = " << id;
            return -1;
        }
        // Equal ids pass, because a document cut by a merge ends one list and begins the older one
        // linked to it. Ids 9, 7, 7, 3 are accepted; 9, 3, 7 stops at 7 because it is above 3.
        if (id > previousId) {
            DocInfo d;
            index_.getDocInfo(previousId, d, true);
            failure_ << " Id out of order: " << id << " > " << previousId << " Prev Document = " << d.FileName
                     << " (id = " << previousId << ")";
            return -1;
        }
        cites_.clear();
        // Leaves the loop instead of returning, so that the damage test after it adds the text.
        if (refs_.readCites(cites_) != 0)
            break;
        int32_t before = 0;
        for (int32_t cite = cites_.getFirst(); cite != 0; cite = cites_.getNext()) {
            if (cite < before) {
                DocInfo d;
                index_.getDocInfo(id, d, true);
                failure_ << " Cite out of order: " << cite << " < " << before << " Document = " << d.FileName
                         << " (id = " << id << ")";
                return -1;
            }
            before = cite;
        }
        previousId = id;
    }
    // A list that ends early or leaves the file is as corrupt as one out of
    // order, though the ids read before the damage were sound.
    if (refs_.isDamaged()) {
        failure_ << " List damaged";
        return -1;
    }
    return 0;
}

// Its fixed result of -1 lets the callers report and return in one statement.
int IndexVerifyTask::reportCorrupt()
{
    logEvent(failure_.c_str());
    messageHandler.showMsg(msgIndexCorrupted);
    messageHandler.show(failure_.c_str());
    return -1;
}

int IndexVerifyTask::run(const char *indexName, const char *indexPath)
{
    debugLog("Verifying index (begin)");
    if (open(indexName, indexPath) != 0)
        return -1;
    // A page the key file refuses ends a walk as if its keys were all
    // seen: its sticky error tells the two apart.
    failure_ = "";
    if (!stopped()) {
        debugLog("Verifying index (paths)");
        walkPaths();
        if (keyFileDamaged() != 0)
            return -1;
    }
    if (!stopped()) {
        debugLog("Verifying index (docs)");
        if (checkDocs() != 0 || keyFileDamaged() != 0)
            return -1;
    }
    if (!stopped()) {
        debugLog("Verifying index (words)");
        if (checkWords() != 0 || keyFileDamaged() != 0)
            return -1;
    }
    debugLog("Verifying index (done)");
    if (!stopped())
        messageHandler.showMsg(msgIndexOk);
    return 0;
}

int verifyIndex(const char *indexPath)
{
    IndexVerifyTask task;
    int result;
    {
        // The handler holds a pointer to the task, so the inner block ends the handler's life
        // while the task still exists.
        StatusHandler status(&task, nullptr);
        result = task.run(nullptr, indexPath != nullptr ? indexPath : "");
    }
    return result;
}
