/*
 * Walks the listing of a container reader and turns each member into an open ImportFile for the
 * callback. forEach fetches the records into item_, and visit names the member, extracts it, opens
 * it and either calls back or runs a nested iterator over it. Each iterator has its own item_, so
 * a nested run does not disturb the outer listing, while the abort record is shared by all depths.
 */
#include "import/containeriterator.h"

#include "import/containerreader.h"
#include "import/extractedfile.h"
#include "import/importfile.h"
#include "import/importfromcontainer.h"
#include "objects/messages/debuglog.h"
#include "objects/strings/cstrings.h"

#include <cstring>
#include <new>

ContainerIterator::ContainerIterator(ImportFile &file, const char *path) : path_(path), file_(&file)
{
    init();
}

ContainerIterator::~ContainerIterator()
{
    if (ownsFile_)
        delete file_;
}

void ContainerIterator::init()
{
    current_ = 0;
    // A file whose importer is no container, or has no reader, leaves reader_ null and the count
    // 0, and forEach then returns at once.
    ImportFromContainer *container = asContainerImporter(file_->importer());
    if (container == nullptr || container->getReader() == nullptr)
        return;
    reader_ = container->getReader();
    isContainer_ = 1;
    count_ = reader_->getCount();
}

void ContainerIterator::forEach(Callback callback, void *context, bool recurse, AbortCheck &abort)
{
    debugLog("CI::forEach -- ", path_.c_str());
    if (!isContainer_ || reader_ == nullptr || callback == nullptr)
        return;
    // The next record is fetched before the abort result is tested, so one more getNext runs after
    // a stop.
    for (int32_t fetched = reader_->getFirst(item_); fetched >= 0 && abort.lastResult == 0;
         fetched = reader_->getNext(item_)) {
        current_ = reader_->getIndex();
        visit(callback, context, recurse, abort);
        // A nested iteration that was told to stop stops this one too.
        if (abort.lastResult == 0)
            abort.forceCheck();
    }
}

void ContainerIterator::visit(Callback callback, void *context, bool recurse, AbortCheck &abort)
{
    debugLog("CI::forEach: extracting... #", item_.itemName);
    if (std::strchr(item_.itemName, '>') != nullptr) {
        debugLog("CI::forEach: a member name holding '>' cannot be named, passed over: ", item_.itemName);
        return;
    }
    ContainerFilename memberPath(path_);
    if (memberPath.appendLevel(item_.itemNumber, item_.itemName) != 0) {
        debugLog("CI::forEach: the member's path does not fit, passed over: ", item_.itemName);
        return;
    }
    // Written before the flags are looked at, so the callback for an encrypted member gets the
    // full path too.
    strCopy(item_.fileInfo.filename, memberPath.c_str(), static_cast<int32_t>(sizeof item_.fileInfo.filename));

    // Tested ahead of trvItemNoExtract: a member with both flags is still reported, with a null
    // file.
    if (item_.fileInfo.itemFlags & trvItemEncrypted) {
        callback(context, nullptr, item_);
        return;
    }
    if (item_.fileInfo.itemFlags & trvItemNoExtract)
        return;
    ExtractedFile *extracted = reader_->extract(item_);
    if (extracted == nullptr)
        return;
    debugLog("CI::forEach: processing extracted item ", item_.itemName);
    auto *member = new (std::nothrow) ImportFile;
    if (member == nullptr) {
        // No member exists to take over the extracted source, so it is freed here.
        delete extracted;
        return;
    }
    if (member->attachSource(extracted, memberPath.c_str()) == 0) {
        // A path that already has ten levels has no room for an eleventh, so a container found
        // there is not descended into.
        if (member->isContainer() && recurse && memberPath.getLevelCount() < ContainerFilename::kMaxLevels) {
            ContainerIterator nested(*member, memberPath.c_str());
            nested.forEach(callback, context, true, abort);
        } else {
            callback(context, member, item_);
        }
    }
    delete member; // closes the member and removes its temporary file
}
