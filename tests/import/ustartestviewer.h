// A container viewer over ustar archives, for the tests only: no built-in
// viewer is a container, so the container importer, the extractor and the
// member iteration are tried against this one, registered like a plug-in.
// It lists the regular files of the archive (its own numbering, from 0),
// reads their bytes through the document's input source when asked and
// extracts into memory or into the file the engine names.
//
// Member names starting with "locked-" are reported encrypted (item flag
// bit 0), those starting with "keep-" as not to be extracted (bit 1). The
// archive is read as hostile: every size and offset is checked against
// the document, and at most kMaxMembers members are listed.
#ifndef TESTS_IMPORT_USTARTESTVIEWER_H
#define TESTS_IMPORT_USTARTESTVIEWER_H

#include "trvdll.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace ustartest {

constexpr size_t kMaxMembers = 2000;

struct Member {
    std::string name;
    int64_t offset = 0; // of the data in the archive
    uint32_t size = 0;
    int64_t mtime = 0;
};

struct Archive {
    trvInputSource *source = nullptr;
    std::string sourceName;
    int32_t sourceSize = 0;
    std::vector<Member> members;
    size_t next = 0;
};

// Counts of the viewer's calls, for the tests that check the engine lets go.
inline int &liveHandles()
{
    static int n = 0;
    return n;
}

inline bool readAt(trvInputSource *source, int64_t offset, void *buffer, int32_t count)
{
    if (offset < 0 || offset + count > source->size || source->seek(source->userData, static_cast<int32_t>(offset)) != 0)
        return false;
    return source->read(source->userData, buffer, count) == count;
}

inline int64_t octal(const char *field, size_t width)
{
    int64_t value = 0;
    size_t i = 0;
    while (i < width && field[i] == ' ')
        ++i;
    for (; i < width && field[i] >= '0' && field[i] <= '7'; ++i) {
        value = value * 8 + (field[i] - '0');
        if (value > 0x7fffffff)
            return -1;
    }
    return value;
}

inline std::string text(const char *field, size_t width) { return std::string(field, strnlen(field, width)); }

inline trvViewerHandle makeArchive(trvInputSource *source)
{
    if (source == nullptr || source->size < 512)
        return nullptr;
    auto *archive = new Archive;
    archive->source = source;
    archive->sourceName = source->name != nullptr ? source->name : "";
    archive->sourceSize = source->size;
    char header[512];
    for (int64_t at = 0; at + 512 <= source->size && archive->members.size() < kMaxMembers;) {
        if (!readAt(source, at, header, 512))
            break;
        if (header[0] == '\0')
            break; // the end blocks
        if (std::memcmp(header + 257, "ustar", 5) != 0)
            break;
        const int64_t size = octal(header + 124, 12);
        if (size < 0 || at + 512 + size > source->size)
            break;
        const char type = header[156];
        if (type == '0' || type == '\0') {
            Member m;
            const std::string prefix = text(header + 345, 155);
            m.name = (prefix.empty() ? "" : prefix + "/") + text(header, 100);
            m.offset = at + 512;
            m.size = static_cast<uint32_t>(size);
            m.mtime = octal(header + 136, 12);
            archive->members.push_back(m);
        }
        at += 512 + (size + 511) / 512 * 512;
    }
    ++liveHandles();
    return archive;
}

inline void destroyArchive(trvViewerHandle handle)
{
    --liveHandles();
    delete static_cast<Archive *>(handle);
}

inline void packDate(int64_t mtime, trvFileDate &date)
{
    const std::time_t t = static_cast<std::time_t>(mtime);
    std::tm local{};
    localtime_r(&t, &local);
    date.year = static_cast<uint16_t>(local.tm_year + 1900);
    date.month = static_cast<uint8_t>(local.tm_mon + 1);
    date.day = static_cast<uint8_t>(local.tm_mday);
    date.hour = static_cast<uint8_t>(local.tm_hour);
    date.minute = static_cast<uint8_t>(local.tm_min);
    date.second = static_cast<uint8_t>(local.tm_sec);
}

inline int32_t fill(Archive &archive, size_t index, trvContainerItemInfo *item)
{
    if (index >= archive.members.size())
        return -1;
    const Member &m = archive.members[index];
    item->clear();
    std::snprintf(item->itemName, sizeof item->itemName, "%s", m.name.c_str());
    std::snprintf(item->fileInfo.filename, sizeof item->fileInfo.filename, "%s", m.name.c_str());
    item->fileInfo.size = m.size;
    packDate(m.mtime, item->fileInfo.modified);
    item->fileInfo.created = item->fileInfo.modified;
    if (m.name.rfind("locked-", 0) == 0)
        item->fileInfo.itemFlags |= trvItemEncrypted;
    if (m.name.rfind("keep-", 0) == 0)
        item->fileInfo.itemFlags |= trvItemNoExtract;
    item->itemNumber = static_cast<uint32_t>(index);
    return 0;
}

inline int32_t getFileInfo(trvViewerHandle handle, trvFileInfo *info)
{
    auto &archive = *static_cast<Archive *>(handle);
    info->clear();
    std::snprintf(info->filename, sizeof info->filename, "%s", archive.sourceName.c_str());
    info->size = static_cast<uint32_t>(archive.sourceSize);
    return 0;
}

inline int32_t getCount(trvViewerHandle handle)
{
    return static_cast<int32_t>(static_cast<Archive *>(handle)->members.size());
}

inline int32_t getFirst(trvViewerHandle handle, trvContainerItemInfo *item)
{
    auto &archive = *static_cast<Archive *>(handle);
    archive.next = 1;
    return fill(archive, 0, item);
}

inline int32_t getNext(trvViewerHandle handle, trvContainerItemInfo *item)
{
    auto &archive = *static_cast<Archive *>(handle);
    return fill(archive, archive.next++, item);
}

inline int32_t getInfoByIndex(trvViewerHandle handle, int32_t index, trvContainerItemInfo *item)
{
    if (index < 0)
        return -1;
    return fill(*static_cast<Archive *>(handle), static_cast<size_t>(index), item);
}

inline int32_t getInfoByName(trvViewerHandle handle, const char *name, trvContainerItemInfo *item)
{
    auto &archive = *static_cast<Archive *>(handle);
    for (size_t i = 0; i < archive.members.size(); ++i)
        if (archive.members[i].name == name)
            return fill(archive, i, item);
    return -1;
}

inline const Member *memberOf(Archive &archive, const trvContainerItemInfo *item)
{
    if (item->itemNumber >= archive.members.size())
        return nullptr;
    return &archive.members[item->itemNumber];
}

inline int32_t extractToMem(trvViewerHandle handle, trvContainerItemInfo *item, void *buffer, uint32_t size)
{
    auto &archive = *static_cast<Archive *>(handle);
    const Member *m = memberOf(archive, item);
    if (m == nullptr || m->size != size)
        return -1;
    return size == 0 || readAt(archive.source, m->offset, buffer, static_cast<int32_t>(size)) ? 0 : -1;
}

inline int32_t extractToFile(trvViewerHandle handle, trvContainerItemInfo *item, const char *fileName)
{
    auto &archive = *static_cast<Archive *>(handle);
    const Member *m = memberOf(archive, item);
    if (m == nullptr)
        return -1;
    std::vector<char> bytes(m->size);
    if (m->size > 0 && !readAt(archive.source, m->offset, bytes.data(), static_cast<int32_t>(m->size)))
        return -1;
    FILE *f = std::fopen(fileName, "wb");
    if (f == nullptr)
        return -1;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok ? 0 : -1;
}

// The viewer's record ("Ustar Test", type 300, signature "ustar" at offset
// 257); toMemory says whether it extracts small members into memory.
inline trvViewerInfo viewerInfo(bool toMemory = true)
{
    trvViewerInfo info;
    std::snprintf(info.name, sizeof info.name, "%s", "Ustar Test");
    info.typeId = 300;
    info.sig.signatureOffset = 257;
    info.sig.signatureLength = 5;
    info.sig.signature = "ustar";
    info.sig.signatureConfidence = 100;
    info.makeViewer = &makeArchive;
    info.destroyViewer = &destroyArchive;
    info.getFileInfo = &ustartest::getFileInfo;
    info.flags = trvViewerContainer;
    info.getCount = &ustartest::getCount;
    info.getFirst = &ustartest::getFirst;
    info.getNext = &ustartest::getNext;
    info.getInfoByName = &ustartest::getInfoByName;
    info.getInfoByIndex = &ustartest::getInfoByIndex;
    info.extractToMem = &ustartest::extractToMem;
    info.extractToFile = &ustartest::extractToFile;
    info.canExtractToMem = toMemory ? 1 : 0;
    return info;
}

inline void registerUstarTestViewer(bool toMemory = true)
{
    trvViewerInfo info = viewerInfo(toMemory);
    _trvRegisterViewer(&info);
}

} // namespace ustartest

#endif
