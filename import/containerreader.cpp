/*
 * Wraps a viewer's table of functions and its handle as one open container. Listing and lookup
 * calls clear the caller's record, let the viewer fill it and pass it through settle, while
 * extract turns such a record into an ExtractedFile held in memory or in a temporary file. A
 * function the viewer does not supply is a null pointer, and each is tested before it is called.
 * After close the null handle stops the listing and extraction calls from reaching the viewer.
 */
#include "import/containerreader.h"

#include "import/extractedfile.h"
#include "import/extractor.h"
#include "io/fileops.h"
#include "objects/messages/debuglog.h"
#include "objects/strings/xfilename.h"
#include "objects/strings/xstring.h"

#include <cstring>
#include <new>

namespace {

// The last byte is overwritten whatever it holds, so a text that fills the field completely loses
// its last character.
void terminate(char *field, std::size_t size) { field[size - 1] = '\0'; }

void terminate(trvFileInfo &info)
{
    terminate(info.filename, sizeof info.filename);
    terminate(info.displayName, sizeof info.displayName);
    terminate(info.title, sizeof info.title);
    terminate(info.typeName, sizeof info.typeName);
}

} // namespace

ContainerReader::ContainerReader(const trvViewerInfo &viewer, trvViewerHandle handle)
    : viewer_(viewer), handle_(handle)
{
    if (handle_ != nullptr && viewer_.getFileInfo != nullptr) {
        trvFileInfo own;
        viewer_.getFileInfo(handle_, &own);
        terminate(own);
        setFileInfo(own);
    }
    getCount();
    isContainerLike = 1;
    isContainer = 1;
    const std::size_t n = strnlen(viewer_.name, sizeof typeName - 1);
    std::memcpy(typeName, viewer_.name, n);
    typeName[n] = '\0';
    typeId = viewer_.typeId;
}

ContainerReader::~ContainerReader() { close(); }

void ContainerReader::close()
{
    if (handle_ == nullptr)
        return;
    if (viewer_.destroyViewer != nullptr)
        viewer_.destroyViewer(handle_);
    // Cleared so that the destructor's close, coming after an explicit one, does not destroy the
    // handle twice.
    handle_ = nullptr;
}

int32_t ContainerReader::getCount()
{
    // itemCount_ is -1 until the viewer has answered; a negative answer is stored as 0, so it is
    // not asked for again.
    if (itemCount_ >= 0)
        return itemCount_;
    if (handle_ == nullptr || viewer_.getCount == nullptr)
        return 0;
    const int32_t count = viewer_.getCount(handle_);
    itemCount_ = count > 0 ? count : 0;
    return itemCount_;
}

// The texts are terminated on failure as well, because the viewer may have written to the record
// before giving up. All negative results become -1, others pass unchanged.
int32_t ContainerReader::settle(int32_t result, trvContainerItemInfo &item)
{
    terminate(item.fileInfo);
    terminate(item.itemName, sizeof item.itemName);
    return result < 0 ? -1 : result;
}

int32_t ContainerReader::getFirst(trvContainerItemInfo &item)
{
    current_ = 0;
    item.clear();
    if (handle_ == nullptr || viewer_.getFirst == nullptr)
        return -1;
    return settle(viewer_.getFirst(handle_, &item), item);
}

int32_t ContainerReader::getNext(trvContainerItemInfo &item)
{
    // Counts the calls since getFirst, including the one that finds the end: after a full pass
    // over three members getIndex gives 3.
    ++current_;
    item.clear();
    if (handle_ == nullptr || viewer_.getNext == nullptr)
        return -1;
    return settle(viewer_.getNext(handle_, &item), item);
}

int32_t ContainerReader::getInfoByIndex(int32_t index, trvContainerItemInfo &item)
{
    item.clear();
    if (handle_ == nullptr || viewer_.getInfoByIndex == nullptr)
        return -1;
    return settle(viewer_.getInfoByIndex(handle_, index, &item), item);
}

int32_t ContainerReader::getInfoByName(const char *name, trvContainerItemInfo &item)
{
    item.clear();
    if (handle_ == nullptr || viewer_.getInfoByName == nullptr || name == nullptr)
        return -1;
    return settle(viewer_.getInfoByName(handle_, name, &item), item);
}

ExtractedFile *ContainerReader::extract(trvContainerItemInfo &item)
{
    if (handle_ == nullptr)
        return nullptr;
    if (item.fileInfo.itemFlags & (trvItemEncrypted | trvItemNoExtract))
        return nullptr;
    const uint32_t size = item.fileInfo.size;
    // The size is the one in the item record: 63999 bytes still go to memory, 64000 to a file. If
    // the memory way fails, null is returned without trying a file.
    if (viewer_.canExtractToMem != 0 && size < kMemoryLimit && viewer_.extractToMem != nullptr) {
        auto *file = new (std::nothrow) ExtractedFile(static_cast<int32_t>(size), item);
        if (file == nullptr)
            return nullptr;
        // isReady comes first, so the viewer is handed the buffer only when the object reports
        // that it is usable.
        if (!file->isReady() || viewer_.extractToMem(handle_, &item, file->memoryData(), size) < 0) {
            delete file;
            return nullptr;
        }
        return file;
    }
    if (viewer_.extractToFile == nullptr)
        return nullptr;
    XFilename temp;
    if (Extractor::makeTempName(temp) != 0)
        return nullptr;
    ExtractedFile *file = nullptr;
    // Only 0 counts as success here, while extraction to memory accepts any result that is not
    // negative.
    if (viewer_.extractToFile(handle_, &item, temp.c_str()) == 0) {
        file = new (std::nothrow) ExtractedFile(temp.c_str(), item);
        if (file != nullptr && !file->isReady()) {
            delete file; // deletes the temporary file with it
            return nullptr;
        }
        if (file != nullptr)
            return file;
    }
    debugLog("ContainerReader::extract -- extraction to a file failed: ", item.itemName);
    // Reached when the viewer failed or the object could not be allocated. In both cases nothing
    // owns the temporary file, so it is deleted by name.
    deleteFile(temp.c_str());
    return nullptr;
}
