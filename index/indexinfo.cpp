/*
 * Converts the information record of an index to its 863 bytes and back, and keeps the field table
 * behind it in the same file. read passes the bytes through decode and then lets the table read on
 * from the same open file; write encodes once and sends record and table through a replacement
 * file until one is committed. A refused record leaves the object cleared, so callers see either a
 * sound record or zeros.
 */
#include "index/indexinfo.h"

#include "import/indexfieldtable.h"
#include "io/fileops.h"
#include "io/iofile.h"
#include "io/openmode.h"
#include "io/replacementfile.h"
#include "objects/memory/enginealloc.h"
#include "objects/messages/debuglog.h"
#include "objects/strings/xfilename.h"
#include "platform/byteorder.h"
#include "platform/win32error.h"

#include <chrono>
#include <cstring>
#include <new>
#include <thread>

namespace {

// The fields follow one another without gaps or alignment: reserved1 starts at 22 and takes 24
// bytes, so wordCount lies at 46, while updateCount falls on the odd offset 693. This is why
// encode and decode move field by field instead of copying the object's memory. Changing an offset
// would misread existing files.
constexpr int32_t kOffsetSignature = 2;
constexpr int32_t kOffsetDocCount = 6;
constexpr int32_t kOffsetDirCount = 10;
constexpr int32_t kOffsetObsolete = 14;
constexpr int32_t kOffsetFragments = 18;
constexpr int32_t kOffsetReserved1 = 22;
constexpr int32_t kOffsetWordCount = 46;
constexpr int32_t kOffsetDocRoot = 50;
constexpr int32_t kOffsetName = 562;
constexpr int32_t kOffsetCreated = 602;
constexpr int32_t kOffsetUpdated = 606;
constexpr int32_t kOffsetCompressed = 610;
constexpr int32_t kOffsetReserved2 = 614;
constexpr int32_t kOffsetCreator = 615;
constexpr int32_t kOffsetIndexTag = 646;
constexpr int32_t kOffsetArchive = 678;
constexpr int32_t kOffsetStripAccents = 679;
constexpr int32_t kOffsetFoldCase = 680;
constexpr int32_t kOffsetRelativePaths = 681;
constexpr int32_t kOffsetFlagsValid = 682;
constexpr int32_t kOffsetReserved3 = 683;
constexpr int32_t kOffsetUpdateCount = 693;
constexpr int32_t kOffsetKeyFileVersion = 697;
constexpr int32_t kOffsetReserved4 = 701;
static_assert(kOffsetReserved4 + 162 == IndexInfo::kRecordSize, "the record ends at 863");

// Beyond any version a run of shared updates reaches; a larger one is damage.
constexpr int32_t kMaxKeyFileVersion = 1000000000;
// A reader holds the record only while it reads it: a replacement it
// refuses is tried again soon, for about half a second in all.
constexpr int kWriteRetryMs = 20;
// The first attempt does not wait, so 25 attempts make 24 pauses of 20 ms, 480 ms in all.
constexpr int kWriteAttempts = 25;

// Setting the last byte first keeps strlen inside the field even when the file holds no NUL there;
// a full 40-byte name comes out as 39 characters. Bytes behind the first NUL are zeroed, so
// leftovers from the file are not kept.
void getText(char *out, int32_t size, const uint8_t *field)
{
    std::memcpy(out, field, static_cast<size_t>(size));
    out[size - 1] = '\0';
    const size_t n = std::strlen(out);
    std::memset(out + n, 0, static_cast<size_t>(size) - n);
}

// The length is capped at size - 1, so the last byte keeps the zero from memset and a longer text
// is cut.
void putText(uint8_t *field, int32_t size, const char *text)
{
    std::memset(field, 0, static_cast<size_t>(size));
    const size_t n = strnlen(text, static_cast<size_t>(size - 1));
    std::memcpy(field, text, n);
}

uint8_t flag(uint8_t value)
{
    return value != 0 ? 1 : 0;
}

} // namespace

IndexInfo::IndexInfo() : fieldTable_(nullptr)
{
    // engineAlloc may give null; clear, read and write then pass over the table.
    void *block = engineAlloc(sizeof(IndexFieldTable), "index\\INDEXINFO", __LINE__);
    if (block != nullptr)
        fieldTable_ = new (block) IndexFieldTable;
    // Must follow the setting of fieldTable_, because clear also empties the table. It gives the
    // public fields their first values.
    clear();
}

IndexInfo::~IndexInfo()
{
    if (fieldTable_ != nullptr) {
        // The table was built by placement new, so its destructor is called by hand before the
        // memory goes back to the engine's allocator; delete would not pair with engineAlloc.
        fieldTable_->~IndexFieldTable();
        engineFree(fieldTable_);
    }
}

void IndexInfo::clear()
{
    version = 0;
    signature = 0;
    docCount = dirCount = obsoleteCount = fragmentCount = 0;
    std::memset(reserved1, 0, sizeof reserved1);
    wordCount = 0;
    std::memset(docRoot, 0, sizeof docRoot);
    std::memset(name, 0, sizeof name);
    created = updated = compressed = 0;
    reserved2 = 0;
    std::memset(creator, 0, sizeof creator);
    std::memset(indexTag, 0, sizeof indexTag);
    archive = stripAccents = foldCase = relativePaths = flagsValid = 0;
    std::memset(reserved3, 0, sizeof reserved3);
    updateCount = 0;
    keyFileVersion = 0;
    std::memset(reserved4, 0, sizeof reserved4);
    if (fieldTable_ != nullptr) {
        // The table empties itself when it reads a text without a count.
        IOFile none;
        fieldTable_->read(none);
    }
}

// The caller supplies room for kRecordSize bytes. Flags are written as held; it is decode that
// brings them to 0 or 1.
void IndexInfo::encode(uint8_t *bytes) const
{
    uint8_t *const end = bytes + kRecordSize;
    std::memset(bytes, 0, kRecordSize);
    putI16(bytes, end, version);
    putI32(bytes + kOffsetSignature, end, signature);
    putI32(bytes + kOffsetDocCount, end, docCount);
    putI32(bytes + kOffsetDirCount, end, dirCount);
    putI32(bytes + kOffsetObsolete, end, obsoleteCount);
    putI32(bytes + kOffsetFragments, end, fragmentCount);
    std::memcpy(bytes + kOffsetReserved1, reserved1, sizeof reserved1);
    putI32(bytes + kOffsetWordCount, end, wordCount);
    putText(bytes + kOffsetDocRoot, kDocRootSize, docRoot);
    putText(bytes + kOffsetName, kNameSize, name);
    putI32(bytes + kOffsetCreated, end, created);
    putI32(bytes + kOffsetUpdated, end, updated);
    putI32(bytes + kOffsetCompressed, end, compressed);
    bytes[kOffsetReserved2] = reserved2;
    putText(bytes + kOffsetCreator, kCreatorSize, creator);
    putText(bytes + kOffsetIndexTag, kIndexTagSize, indexTag);
    bytes[kOffsetArchive] = archive;
    bytes[kOffsetStripAccents] = stripAccents;
    bytes[kOffsetFoldCase] = foldCase;
    bytes[kOffsetRelativePaths] = relativePaths;
    bytes[kOffsetFlagsValid] = flagsValid;
    std::memcpy(bytes + kOffsetReserved3, reserved3, sizeof reserved3);
    putI32(bytes + kOffsetUpdateCount, end, updateCount);
    putI32(bytes + kOffsetKeyFileVersion, end, keyFileVersion);
    std::memcpy(bytes + kOffsetReserved4, reserved4, sizeof reserved4);
}

int IndexInfo::decode(const uint8_t *bytes, int32_t size)
{
    // This empties the field table too, so read has to load the table after decode and not before.
    clear();
    if (bytes == nullptr || size < kRecordSize)
        return -1;
    // The bound is the end of the record, not of the buffer: a longer buffer is accepted and its
    // surplus ignored.
    const uint8_t *const end = bytes + kRecordSize;
    version = getI16(bytes, end);
    signature = getI32(bytes + kOffsetSignature, end);
    docCount = getI32(bytes + kOffsetDocCount, end);
    dirCount = getI32(bytes + kOffsetDirCount, end);
    obsoleteCount = getI32(bytes + kOffsetObsolete, end);
    fragmentCount = getI32(bytes + kOffsetFragments, end);
    std::memcpy(reserved1, bytes + kOffsetReserved1, sizeof reserved1);
    wordCount = getI32(bytes + kOffsetWordCount, end);
    // Only the options section supplies the document root.
    std::memset(docRoot, 0, sizeof docRoot);
    getText(name, kNameSize, bytes + kOffsetName);
    created = getI32(bytes + kOffsetCreated, end);
    updated = getI32(bytes + kOffsetUpdated, end);
    compressed = getI32(bytes + kOffsetCompressed, end);
    reserved2 = bytes[kOffsetReserved2];
    getText(creator, kCreatorSize, bytes + kOffsetCreator);
    getText(indexTag, kIndexTagSize, bytes + kOffsetIndexTag);
    archive = flag(bytes[kOffsetArchive]);
    stripAccents = flag(bytes[kOffsetStripAccents]);
    foldCase = flag(bytes[kOffsetFoldCase]);
    relativePaths = flag(bytes[kOffsetRelativePaths]);
    flagsValid = flag(bytes[kOffsetFlagsValid]);
    std::memcpy(reserved3, bytes + kOffsetReserved3, sizeof reserved3);
    updateCount = getI32(bytes + kOffsetUpdateCount, end);
    keyFileVersion = getI32(bytes + kOffsetKeyFileVersion, end);
    std::memcpy(reserved4, bytes + kOffsetReserved4, sizeof reserved4);

    // Without valid flags the four setting bytes of the file are disregarded and these defaults
    // stand in. Marking them valid means that the next encode stores them as explicit settings.
    if (flagsValid == 0) {
        stripAccents = 1;
        foldCase = 1;
        archive = 0;
        relativePaths = 1;
        flagsValid = 1;
    }
    // The counters are signed, so damage can show as a negative number. Obsolete records are a
    // part of the documents counted: docCount 10 with obsoleteCount 12 is refused. A key-file
    // version of 1000000000 still passes, 1000000001 does not.
    const bool sound = signature == kSignature && docCount >= 0 && dirCount >= 0 &&
                       obsoleteCount >= 0 && obsoleteCount <= docCount && fragmentCount >= 0 &&
                       wordCount >= 0 && updateCount >= 0 && keyFileVersion >= 0 &&
                       keyFileVersion <= kMaxKeyFileVersion;
    if (!sound) {
        clear();
        return -1;
    }
    return 0;
}

int IndexInfo::read(const char *path)
{
    debugLog("IndexInfo::read...");
    IOFile file;
    if (path == nullptr || file.open(path, kModeRead) != 0) {
        debugLogValue("IndexInfo::read failed -- error = ", file.getFileError());
        clear();
        return -1;
    }
    uint8_t bytes[kRecordSize];
    // A short read needs no test of its own, since decode refuses a count below 863.
    const int32_t got = file.read(bytes, kRecordSize);
    if (decode(bytes, got) != 0) {
        debugLog("IndexInfo::read -- damaged record in ", path);
        file.close();
        return -1;
    }
    // The file now stands just behind the record, where the table's text begins.
    if (fieldTable_ != nullptr)
        fieldTable_->read(file);
    file.close();
    debugLog("IndexInfo::read Done");
    return 0;
}

int IndexInfo::write(const char *path) const
{
    debugLog("IndexInfo::write...");
    if (path == nullptr)
        return -1;
    // The record goes in whole or not at all: it is written beside the old
    // one and renamed over it, so that a break at any write leaves readers
    // and the repair the old record or the new one, never new counts beside
    // an old key-file version. A copy left by a broken write is dropped
    // first (the index lock keeps other writers out).
    XFilename leftover(path);
    leftover << '~';
    if (fileSize(leftover.c_str()) >= 0)
        deleteFile(leftover.c_str());
    uint8_t bytes[kRecordSize];
    encode(bytes);
    int result = -1;
    for (int attempt = 0; attempt < kWriteAttempts && result != 0; ++attempt) {
        if (attempt > 0) {
            XString line;
            line << "   IndexInfo::write, unable to replace \"" << path << "\" GetLastError() = "
                 << lastWin32Error();
            debugLog(line.c_str());
            std::this_thread::sleep_for(std::chrono::milliseconds(kWriteRetryMs));
        }
        // Made anew for each attempt, so a retry writes record and table from the start. A failed
        // open or write is retried just like a refused commit, and result stays nonzero until a
        // commit succeeds.
        ReplacementFile replacement;
        if (replacement.open(path) != 0)
            continue;
        IOFile &file = replacement.file();
        if (file.write(bytes, kRecordSize) != 0 ||
            (fieldTable_ != nullptr && fieldTable_->write(file) != 0))
            continue;
        result = replacement.commit();
    }
    if (result == 0)
        debugLog("IndexInfo::write... Done");
    else
        debugLog("IndexInfo::write failed: ", path);
    return result;
}
