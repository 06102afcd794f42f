/*
 * Stores numbered records of variable-length fields, and named objects between them, in one data
 * file with an optional index of offsets. Each object is a frame with type and size at both ends,
 * so the file can be walked either way. Setters fill one record in memory, which putRecord or
 * appendRecord writes; gotoRecord reads a stored one back into the same place, where the getters
 * find it. currentNumber_ and currentOffset_ say which frame that was. Record counts are kept in
 * memory and reach the data header and the index on close().
 */
#include "io/vlrfile.h"

#include "io/openmode.h"
#include "objects/strings/casetable.h"
#include "objects/strings/cstrings.h"
#include "objects/messages/datetime.h"
#include "objects/messages/debuglog.h"
#include "objects/messages/messagehandler.h"
#include "objects/containers/stringset.h"
#include "platform/byteorder.h"
#include "platform/pathsep.h"

#include <cstring>
#include <new>
#include <type_traits>

namespace {

const char kSource[] = "io/VLRFILE";
const uint8_t kDataMagic[10] = {0xFF, 'Q', 'M', 'Z', '-', 'V', 'L', 'R', 'D', 0};
const uint8_t kIndexMagic[10] = {0xFF, 'Q', 'M', 'Z', '-', 'V', 'L', 'R', 'I', 0};
// Five bytes stand at each end of a frame: one for the type and four for the size. A body of 20
// bytes therefore takes 30 in the file.
constexpr int32_t kFrameOverhead = 10;         // type and size, before and after
// A table opened for reading only is read record by record here and there:
// its buffer holds a record's frame and the object beside it (a document's
// position map) in one read. Tables being written keep the usual 512 bytes.
constexpr int32_t kReadBufferSize = 4096;
constexpr int32_t kWriteBufferSize = 512;
// Largest record body: two 16-bit numbers (field count and data length), a 16-bit length for each
// field, then the data. Stack buffers are sized by it, so a body size from a file has to be
// checked against it before reading.
constexpr int32_t kMaxBody = 4 + 2 * vlrMaxFields + vlrMaxRecordLen;
constexpr int32_t kMaxHeader = vlrFileHeader::kFixedSize + 32 * vlrMaxFields + vlrUserAreaSize;

bool writes(int32_t mode)
{
    return (mode & kOpenWrite) != 0;
}

// Reads n bytes at pos or fails; a range that reaches past the end is refused before the file is
// touched. The sum is made in 64 bits because pos and n may come from a damaged file and overflow
// 32.
bool readExactly(IOFile &file, int32_t pos, void *bytes, int32_t n)
{
    if (pos < 0 || n < 0 || static_cast<int64_t>(pos) + n > file.getLength())
        return false;
    if (file.seek(pos) != 0)
        return false;
    return n == 0 || file.read(bytes, n) == n;
}

// A stored number field into value: an absent or empty field gives 0, a
// shorter one than the number replaces only the low bytes it has.
template <typename Signed>
void mergeNumberField(const uint8_t *bytes, int32_t length, Signed &value)
{
    using Unsigned = std::make_unsigned_t<Signed>;
    if (length == 0) {
        value = 0;
        return;
    }
    // Bytes are stored low byte first. With value 0x11223344 and a one-byte field holding 0xFF the
    // result is 0x112233FF, so callers have to give value a meaning before the call. Bytes beyond
    // the size of the number are ignored.
    uint32_t v = static_cast<Unsigned>(value);
    for (int32_t k = 0; k < length && k < static_cast<int32_t>(sizeof value); ++k)
        v = (v & ~(0xFFu << (8 * k))) | (static_cast<uint32_t>(bytes[k]) << (8 * k));
    value = static_cast<Signed>(static_cast<Unsigned>(v));
}

}  // namespace

// ------------------------------------------------------------- header ---

void vlrFileHeader::clear()
{
    std::memset(typeName, 0, sizeof typeName);
    zero1 = 0;
    recordCount = 0;
    zero2 = 0;
    fieldCount = 0;
    std::memset(fields, 0, sizeof fields);
    std::memset(userArea, 0, sizeof userArea);
}

// ------------------------------------------------------------- record ---

void vlrRecord::clear()
{
    // The data bytes stay as they are; with a dataLength of 0 and no fields nothing refers to
    // them.
    fieldCount = 0;
    dataLength = 0;
    std::memset(offsets, 0, sizeof offsets);
    std::memset(lengths, 0, sizeof lengths);
}

// Replaces field i, moving the data of later fields to make or close the gap. The size is checked
// before anything changes, so a refused call leaves the record as it was. The source must not
// point into this record's own data, which may move before the copy is made.
int vlrRecord::setField(int32_t i, const void *bytes, int32_t n)
{
    if (i < 0)
        return -1;
    if (i >= vlrMaxFields || n < 0 || bytes == nullptr) {
        debugAssert(i < vlrMaxFields, kSource, __LINE__, "i < vlrMaxFields");
        return -1;
    }
    // Zero bytes change nothing: an existing field keeps its contents and a missing one is not
    // created. Emptying a field takes clear() and a new fill.
    if (n == 0)
        return 0;
    const int32_t have = i < fieldCount ? lengths[i] : 0;
    const int32_t newLength = dataLength + (n - have);
    if (newLength >= vlrMaxRecordLen) {
        debugAssert(0, kSource, __LINE__, "recordLen + delta < vlrMaxRecordLen");
        return -1;
    }
    // Fields skipped over are added empty at the end of the data. With one field of 3 bytes,
    // setting field 2 to 4 bytes adds fields 1 and 2 at offset 3 and ends with dataLength 7.
    while (fieldCount <= i) {
        offsets[fieldCount] = dataLength;
        lengths[fieldCount] = 0;
        ++fieldCount;
    }
    const int32_t start = offsets[i];
    const int32_t tail = start + lengths[i];
    const int32_t delta = n - lengths[i];
    if (delta != 0) {
        // Source and target may overlap, hence memmove. If field 0 then grows from 3 to 5 bytes,
        // delta is 2, the 4 bytes behind it move from 3 to 5, and the offsets of fields 1 and 2
        // become 5.
        std::memmove(data + tail + delta, data + tail, static_cast<size_t>(dataLength - tail));
        for (int32_t f = i + 1; f < fieldCount; ++f)
            offsets[f] = static_cast<int16_t>(offsets[f] + delta);
        lengths[i] = static_cast<int16_t>(n);
        dataLength = static_cast<int16_t>(dataLength + delta);
    }
    std::memcpy(data + start, bytes, static_cast<size_t>(n));
    return 0;
}

// A field the record does not have gives length 0 and still a valid pointer, so callers can copy
// without testing for null. The pointer leads into the record and goes stale with the next change
// to it.
const uint8_t *vlrRecord::field(int32_t i, int32_t &length) const
{
    if (i < 0 || i >= fieldCount) {
        length = 0;
        return data;
    }
    length = lengths[i];
    return data + offsets[i];
}

// Checks the whole layout before storing any of it, so a body that is refused leaves the record
// empty. Two fields of 3 and 4 bytes are stored as 2, 7, 3, 4 in 16 bits each, with the data from
// byte 8 on: 15 bytes in all.
int vlrRecord::decode(const uint8_t *bytes, int32_t size)
{
    clear();
    const uint8_t *end = bytes + size;
    if (size < 4)
        return -1;
    const int32_t m = getI16(bytes, end);
    const int32_t length = getI16(bytes + 2, end);
    if (m < 0 || m > vlrMaxFields) {
        debugAssert(0, kSource, __LINE__, "(fieldCount >= 0) && (fieldCount <= vlrMaxFields)");
        return -1;
    }
    if (4 + 2 * m > size)
        return -1;
    int32_t sum = 0;
    for (int32_t f = 0; f < m; ++f) {
        const int32_t l = getI16(bytes + 4 + 2 * f, end);
        if (l < 0)
            return -1;
        sum += l;
    }
    // The lengths must add up to the stored total, but the body may be longer than they need: a
    // record rewritten with a shorter body leaves old bytes behind it in its frame.
    if (sum != length || length > vlrMaxRecordLen || length < 0 || 4 + 2 * m + length > size) {
        XString text;
        text << "vlrRecord::read -- recLen = " << sum << " recordLen = " << length
             << " max = " << vlrMaxRecordLen;
        logEvent(text.c_str());
        debugAssert(0, kSource, __LINE__,
                    "(recLen == recordLen) && (recordLen <= vlrMaxRecordLen)");
        return -1;
    }
    int32_t offset = 0;
    for (int32_t f = 0; f < m; ++f) {
        offsets[f] = static_cast<int16_t>(offset);
        lengths[f] = getI16(bytes + 4 + 2 * f, end);
        offset += lengths[f];
    }
    std::memcpy(data, bytes + 4 + 2 * m, static_cast<size_t>(length));
    fieldCount = static_cast<int16_t>(m);
    dataLength = static_cast<int16_t>(length);
    return 0;
}

// The caller provides at least bodySize() bytes. The layout is the one decode() reads.
void vlrRecord::encode(uint8_t *bytes) const
{
    uint8_t *end = bytes + bodySize();
    putI16(bytes, end, fieldCount);
    putI16(bytes + 2, end, dataLength);
    int32_t sum = 0;
    for (int32_t f = 0; f < fieldCount; ++f) {
        putI16(bytes + 4 + 2 * f, end, lengths[f]);
        sum += lengths[f];
    }
    debugAssert(sum == dataLength, kSource, __LINE__, "rl == recordLen");
    std::memcpy(bytes + 4 + 2 * fieldCount, data, static_cast<size_t>(dataLength));
}

// ------------------------------------------------------------- index ---

vlrRecordIndex::vlrRecordIndex() : count_(0), mode_(0), header_{} {}

// Closes the file without writing the index header, which only close() does. An index that was
// written to has to be closed by its owner first.
vlrRecordIndex::~vlrRecordIndex()
{
    if (mode_ != 0)
        file_.close();
}

int vlrRecordIndex::open(const char *name, int32_t mode)
{
    if (mode_ != 0)
        close(0);
    if (file_.open(name, mode) != 0)
        return -1;
    std::memset(header_, 0, sizeof header_);
    // Three cases: a file with the index magic is used and its count read; an empty file opened
    // with write or create access becomes a new index; anything else is closed and refused. mode_
    // is set only on success and also tells whether the index is open.
    if (file_.getLength() >= kHeaderSize && readExactly(file_, 0, header_, kHeaderSize) &&
        std::memcmp(header_, kIndexMagic, sizeof kIndexMagic) == 0) {
        count_ = static_cast<int32_t>(getU32(header_ + 10, header_ + kHeaderSize));
    } else if ((mode & (kOpenWrite | kOpenCreate)) != 0 && file_.getLength() == 0) {
        // A new index; a file of another kind is not written over.
        std::memset(header_, 0, sizeof header_);
        count_ = 0;
    } else {
        file_.close();
        return -1;
    }
    mode_ = mode;
    return 0;
}

int vlrRecordIndex::close(uint32_t recordCount)
{
    if (mode_ == 0)
        return 0;
    int result = 0;
    if (writes(mode_)) {
        // The header is written here and nowhere else, with the caller's record count and not
        // count_. A failure is remembered, but the file is still closed.
        std::memcpy(header_, kIndexMagic, sizeof kIndexMagic);
        putU32(header_ + 10, header_ + kHeaderSize, recordCount);
        if (file_.writeAt(0, header_, kHeaderSize) != 0)
            result = -1;
    }
    if (file_.close() != 0)
        result = -1;
    mode_ = 0;
    return result;
}

int vlrRecordIndex::get(int32_t r, uint32_t &offset)
{
    uint8_t bytes[4];
    // A record number from a damaged header can lie far beyond any index.
    const int64_t at = kHeaderSize + 4 * static_cast<int64_t>(r);
    if (mode_ == 0 || r < 0 || at > INT32_MAX - 4 ||
        !readExactly(file_, static_cast<int32_t>(at), bytes, 4))
        return -1;
    offset = getU32(bytes, bytes + 4);
    return 0;
}

int vlrRecordIndex::put(int32_t r, uint32_t offset)
{
    if (mode_ == 0 || r < 0 || !writes(mode_))
        return -1;
    // Entries behind the end of the file (and the header of a new file)
    // are filled with zeros first.
    int64_t at = kHeaderSize + 4 * static_cast<int64_t>(r);
    if (at > INT32_MAX - 4)
        return -1;
    const uint8_t zeros[64] = {};
    int32_t length = file_.getLength();
    // Filling starts at the present end and runs on in pieces of up to 64 bytes. For record 0 of a
    // new index it writes just the header's room; an entry left at zero means that no record is
    // there.
    if (file_.seek(length) != 0)
        return -1;
    while (length < at) {
        const int32_t n = static_cast<int32_t>(at - length < 64 ? at - length : 64);
        if (file_.write(zeros, n) != 0)
            return -1;
        length += n;
    }
    uint8_t bytes[4];
    putU32(bytes, bytes + 4, offset);
    if (file_.seek(static_cast<int32_t>(at)) != 0 || file_.write(bytes, 4) != 0)
        return -1;
    // Rewriting an earlier entry must not lower the count.
    if (r >= count_)
        count_ = r + 1;
    return 0;
}

void vlrRecordIndex::suspend()
{
    if (mode_ != 0)
        file_.suspend();
}

void vlrRecordIndex::keepReads(int32_t slots)
{
    if (mode_ != 0 && file_.file() != nullptr)
        file_.file()->keepReads(slots);
}

void vlrRecordIndex::vouchKeptReads()
{
    if (mode_ != 0 && file_.file() != nullptr)
        file_.file()->vouchKeptReads();
}

void vlrRecordIndex::truncateAfter(int32_t n)
{
    if (mode_ == 0 || !writes(mode_))
        return;
    // Entries 0 to n are kept, n + 1 of them. The cast below is in range because keep is then
    // smaller than the file's own length.
    const int64_t keep = kHeaderSize + 4 * (static_cast<int64_t>(n) + 1);
    if (keep < file_.getLength())
        file_.setLength(static_cast<int32_t>(keep));
    count_ = n + 1;
}

// -------------------------------------------------------------- file ---

vlrFile::vlrFile()
    : mode_(0), objectType_(' '), objectSize_(0), objectStart_(0),
      header_(new (std::nothrow) vlrFileHeader), record_(new (std::nothrow) vlrRecord),
      index_(new (std::nothrow) vlrRecordIndex), file_(new (std::nothrow) IOFile),
      ownsFile_(true), currentNumber_(0), currentOffset_(0), useIndex_(false),
      constructed_(false), savedPos_(0), firstObjectPos_(0), headerPos_(0)
{
    // The parts are allocated without exceptions, so a lack of memory shows only here; open() and
    // attach() then refuse to work.
    constructed_ = header_ != nullptr && record_ != nullptr && index_ != nullptr && file_ != nullptr;
    if (header_ != nullptr)
        header_->clear();
    firstObjectPos_ = header_ != nullptr ? header_->diskSize() : 0;
}

vlrFile::~vlrFile()
{
    // Closing comes before the deletes, since it writes the header and the index count through
    // these parts. An attached file stays with its owner.
    if (mode_ != 0)
        vlrFile::close();
    delete record_;
    delete header_;
    delete index_;
    if (ownsFile_)
        delete file_;
}

// Puts an 'I' before the first dot of the name: "dir/a.dat" becomes "dir/aI.dat" and "a.b.c"
// becomes "aI.b.c". Without a dot "I." is added. The search starts behind the last separator, so a
// dot in a folder name does not count.
void vlrFile::indexNameFor(XFilename &out, const char *dataName)
{
    out = dataName;
    const int32_t slash = out.findLast(kPathSeparator);
    int32_t nameDot = -1;
    for (int32_t i = slash + 1; i < out.length(); ++i)
        if (out.c_str()[i] == '.') {
            nameDot = i;
            break;
        }
    if (nameDot < 0)
        out << "I.";
    else
        out.insert('I', nameDot);
}

// Logs the damage and empties the current record, so that no caller goes on with fields of another
// one. Fields filled in for a write are lost as well when the write runs into damage. The number
// logged as ptr is a record number for index errors.
void vlrFile::damaged(const char *what, int32_t pos)
{
    XString text;
    text << "VlrFile Error -- " << what << ".  ptr = " << pos << " file = " << dataName_.c_str();
    logEvent(text.c_str());
    record_->clear();
}

int vlrFile::open(const char *name, int32_t mode)
{
    return open(name, mode, false);
}

int vlrFile::open(const char *name, int32_t mode, bool useIndex)
{
    if (!constructed_ || isBlank(name))
        return -1;
    close();
    // After attach() the file belongs to someone else and must not be reopened here, so an own one
    // is made.
    if (!ownsFile_) {
        file_ = new (std::nothrow) IOFile;
        ownsFile_ = true;
        if (file_ == nullptr) {
            constructed_ = false;
            return -1;
        }
    }
    const int32_t bufferSize = writes(mode) ? kWriteBufferSize : kReadBufferSize;
    if (file_->bufferSize() != bufferSize) {
        // Closed above: nothing of the old buffer is pending.
        if (IOFile *sized = new (std::nothrow) IOFile(bufferSize)) {
            delete file_;
            file_ = sized;
        }
    }
    dataName_ = name;
    if (file_->open(name, mode) != 0)
        return -1;
    useIndex_ = useIndex;
    mode_ = mode;
    // readHeader() works from mode_ and useIndex_, so both are set before the call and taken back
    // when it fails.
    if (readHeader() != 0) {
        file_->close();
        mode_ = 0;
        useIndex_ = false;
        return -1;
    }
    return 0;
}

// Works on a file the caller has opened, with the header expected at its present position and not
// at 0. The caller keeps ownership and has to keep the file alive while it is in use here; close()
// writes the header into it but does not close it.
int vlrFile::attach(IOFile *file)
{
    if (!constructed_ || file == nullptr)
        return -1;
    close();
    if (ownsFile_)
        delete file_;
    file_ = file;
    ownsFile_ = false;
    useIndex_ = false;
    mode_ = file->getMode();
    if (mode_ == 0)
        mode_ = kOpenRead;
    dataName_ = file->getName();
    if (readHeader() != 0) {
        mode_ = 0;
        return -1;
    }
    return 0;
}

int vlrFile::readHeader()
{
    const int32_t base = ownsFile_ ? 0 : file_->position();
    uint8_t bytes[kMaxHeader];
    // The fixed part is read first, because its field count decides how long the header is. The
    // count is checked against vlrMaxFields before the full read, as bytes holds no more than
    // kMaxHeader.
    bool sound = readExactly(*file_, base, bytes, vlrFileHeader::kFixedSize) &&
                 std::memcmp(bytes, kDataMagic, sizeof kDataMagic) == 0;
    const uint8_t *end = bytes + sizeof bytes;
    const int32_t fields = sound ? getU16(bytes + 52, end) : 0;
    if (sound && fields > vlrMaxFields)
        sound = false;
    const int32_t size = vlrFileHeader::kFixedSize + 32 * fields + vlrUserAreaSize;
    if (sound && !readExactly(*file_, base, bytes, size))
        sound = false;
    if (!sound) {
        // Only an empty file is given a header: a file of another kind, or
        // a damaged record file, is not overwritten.
        if ((mode_ & kOpenWrite) != 0 && (mode_ & kOpenCreate) != 0 && base == 0 &&
            file_->getLength() == 0) {
            header_->clear();
            headerPos_ = 0;
            if (writeHeader() != 0)
                return -1;
        } else {
            if (file_->getLength() != 0 || (mode_ & kOpenCreate) == 0)
                logEvent("VlrFile Error -- not a record file or a damaged header");
            return -1;
        }
    } else {
        header_->clear();
        std::memcpy(header_->typeName, bytes + 10, vlrTypeNameSize);
        header_->typeName[vlrTypeNameSize - 1] = '\0';
        header_->recordCount = getU32(bytes + 44, end);
        header_->fieldCount = static_cast<uint16_t>(fields);
        for (int32_t f = 0; f < fields; ++f) {
            const uint8_t *d = bytes + vlrFileHeader::kFixedSize + 32 * f;
            header_->fields[f].type = static_cast<char>(d[0]);
            std::memcpy(header_->fields[f].name, d + 4, vlrFieldNameSize);
            header_->fields[f].name[vlrFieldNameSize - 1] = '\0';
        }
        std::memcpy(header_->userArea, bytes + vlrFileHeader::kFixedSize + 32 * fields,
                    vlrUserAreaSize);
        // Record numbers are signed 32-bit values throughout, so a larger count could not be
        // addressed.
        if (header_->recordCount > static_cast<uint32_t>(INT32_MAX))
            return -1;
        // Every record takes a frame of at least 14 bytes, so a sound file
        // holds its count. A larger count comes from a damaged header; a
        // writer would number new records past the data and fill the index
        // with entries up to that number (gigabytes of them).
        const int64_t room = static_cast<int64_t>(file_->getLength()) - base - header_->diskSize();
        // With 1000 bytes behind the header, 71 records of 14 bytes fit and a count of 72 is
        // refused. Readers are not held to this; for them a missing record fails when it is read.
        if (writes(mode_) && static_cast<int64_t>(header_->recordCount) * (kFrameOverhead + 4) > room) {
            logEvent("VlrFile Error -- the record count is larger than the file can hold");
            return -1;
        }
    }
    headerPos_ = base;
    firstObjectPos_ = base + header_->diskSize();
    if (useIndex_) {
        indexNameFor(indexName_, dataName_.c_str());
        if (index_->open(indexName_.c_str(), mode_) != 0) {
            useIndex_ = false;
            return -1;
        }
    }
    record_->clear();
    currentNumber_ = 0;
    // No object can start at 0, where a header lies, so an offset below firstObjectPos_ means that
    // no record is current.
    currentOffset_ = 0;
    return 0;
}

// Writes the header from memory at headerPos_. Names are copied without their last byte into a
// zeroed buffer, so they end with a NUL in the file. Its size follows from fieldCount, which
// therefore has to stay the same once objects stand behind it.
int vlrFile::writeHeader()
{
    uint8_t bytes[kMaxHeader] = {};
    const uint8_t *end = bytes + sizeof bytes;
    std::memcpy(bytes, kDataMagic, sizeof kDataMagic);
    std::memcpy(bytes + 10, header_->typeName, vlrTypeNameSize - 1);
    putU32(bytes + 44, end, header_->recordCount);
    putU16(bytes + 52, end, header_->fieldCount);
    for (int32_t f = 0; f < header_->fieldCount; ++f) {
        uint8_t *d = bytes + vlrFileHeader::kFixedSize + 32 * f;
        d[0] = static_cast<uint8_t>(header_->fields[f].type);
        std::memcpy(d + 4, header_->fields[f].name, vlrFieldNameSize - 1);
    }
    std::memcpy(bytes + vlrFileHeader::kFixedSize + 32 * header_->fieldCount,
                header_->userArea, vlrUserAreaSize);
    return file_->writeAt(headerPos_, bytes, header_->diskSize()) == 0 ? 0 : -1;
}

// The index gets the record count, then the data header is written, then an own file is closed.
// Each step runs even if one before it failed, so that nothing stays open, and the result tells of
// the failure.
int vlrFile::close()
{
    if (!constructed_ || mode_ == 0)
        return 0;
    int result = 0;
    if (index_->isOpen() && index_->close(header_->recordCount) != 0)
        result = -1;
    if (writes(mode_) && writeHeader() != 0)
        result = -1;
    if (ownsFile_ && file_->close() != 0)
        result = -1;
    mode_ = 0;
    useIndex_ = false;
    return result;
}

// ------------------------------------------------------------- layout ---

int vlrFile::defineFields(const vlrField *table)
{
    if (!constructed_ || mode_ == 0 || !writes(mode_))
        return -1;
    if (file_->getLength() > firstObjectPos_ || getRecordCount() != 0)
        return -1;      // objects stand behind the old header: it cannot change size
    record_->clear();
    // This also wipes the type name and the user area, so setTypeName() and setUserArea() belong
    // after defineFields(). The table ends at an entry of type 0; a null table gives a file
    // without fields.
    header_->clear();
    int32_t i = 0;
    for (; table != nullptr && table[i].type != 0; ++i) {
        if (i >= vlrMaxFields) {
            debugAssert(0, kSource, __LINE__, "i < vlrMaxFields");
            break;
        }
        vlrField &d = header_->fields[i];
        d.type = CaseTable::upper(table[i].type);
        strCopy(d.name, table[i].name, vlrFieldNameSize);
        header_->fieldCount = static_cast<uint16_t>(i + 1);
    }
    if (writeHeader() != 0)
        return -1;
    firstObjectPos_ = headerPos_ + header_->diskSize();
    return 0;
}

int32_t vlrFile::findField(const char *name) const
{
    if (header_ == nullptr || name == nullptr)
        return -1;
    for (int32_t f = 0; f < header_->fieldCount; ++f)
        if (std::strcmp(header_->fields[f].name, name) == 0)
            return f;
    return -1;
}

void vlrFile::setTypeName(const char *text)
{
    if (header_ != nullptr)
        strCopy(header_->typeName, text, vlrTypeNameSize);
}

// Changes the header in memory; close() writes it. Fewer bytes than the area holds replace just
// its start, and more are cut off.
void vlrFile::setUserArea(const void *bytes, int32_t n)
{
    if (header_ == nullptr || bytes == nullptr || n <= 0)
        return;
    std::memcpy(header_->userArea, bytes, static_cast<size_t>(n > vlrUserAreaSize ? vlrUserAreaSize : n));
}

void vlrFile::getUserArea(void *buffer, int32_t n) const
{
    if (header_ == nullptr || buffer == nullptr || n <= 0)
        return;
    std::memcpy(buffer, header_->userArea, static_cast<size_t>(n > vlrUserAreaSize ? vlrUserAreaSize : n));
}

int32_t vlrFile::getRecordCount() const
{
    return header_ == nullptr ? 0 : static_cast<int32_t>(header_->recordCount);
}

// ------------------------------------------------------------ objects ---

int vlrFile::readFrameHead(int32_t pos, char &type, int32_t &bodySize, int32_t &storedSize)
{
    uint8_t head[5];
    if (pos < firstObjectPos_ || !readExactly(*file_, pos, head, 5)) {
        damaged("bad ptr", pos);
        return -1;
    }
    type = static_cast<char>(head[0]);
    const uint32_t stored = getU32(head + 1, head + 5);
    const int64_t body = type == vlrRecordObject ? static_cast<int64_t>(stored) - 1 : stored;
    // Besides refusing damaged sizes, this bounds body by the file length, so the two casts below
    // lose nothing.
    if (body < 0 || pos + kFrameOverhead + body > file_->getLength()) {
        damaged("frame beyond the end of the file", pos);
        return -1;
    }
    bodySize = static_cast<int32_t>(body);
    storedSize = static_cast<int32_t>(stored);
    return 0;
}

// Reads one whole frame and compares its two ends. A record's body is decoded into record_; the
// body of another object is passed over and only its trailer read.
int vlrFile::readObject(int32_t pos, char &type, int32_t &bodySize)
{
    int32_t stored = 0;
    if (readFrameHead(pos, type, bodySize, stored) != 0)
        return -1;
    // beginWriteObject() keeps its state in these same members, so no record may be read between
    // it and endWriteObject().
    objectType_ = type;
    objectSize_ = stored;
    const int32_t bodyStart = pos + 5;
    int result = 0;
    if (type == vlrRecordObject) {
        if (bodySize > kMaxBody) {
            damaged("record body too large", pos);
            result = -1;
        } else {
            uint8_t body[kMaxBody];
            if (!readExactly(*file_, bodyStart, body, bodySize) ||
                record_->decode(body, bodySize) != 0) {
                damaged("damaged record body", pos);
                result = -1;
            }
        }
    }
    uint8_t tail[5];
    if (!readExactly(*file_, bodyStart + bodySize, tail, 5)) {
        damaged("frame beyond the end of the file", pos);
        return -1;
    }
    const char tailType = static_cast<char>(tail[0]);
    const int32_t tailSize = static_cast<int32_t>(getU32(tail + 1, tail + 5));
    // Both ends were written from the same type and size. If they differ, the frame is damaged or
    // pos is not the start of one, and the record just decoded is dropped again.
    if (tailType != type || tailSize != stored) {
        XString text(1024);
        text << "VLR Object read error \nob.type = \"" << (tailType == 0 ? ' ' : tailType)
             << "\"\ncurrObject.type = " << type << "\nob.size = " << tailSize
             << "\ncurrObject.size = " << stored << "\nrecordPtr = ";
        text.setHex();
        text << pos;
        text << "\nfile = " << dataName_.c_str();
        errorHandler.show(text.c_str());
        debugAssert(0, kSource, __LINE__,
                    "(ob.type == currObject.type) && (ob.size == currObject.size)");
        record_->clear();
        return -1;
    }
    return result;
}

int vlrFile::readRecordAt(int32_t number, int32_t offset)
{
    if (mode_ == 0)
        return -1;
    // Zero is what the index holds for an entry never written. It gives an empty record and
    // success, and the current position stays where it was.
    if (offset == 0) {
        record_->clear();
        return 0;
    }
    if (offset < firstObjectPos_) {
        XString text;
        text << "VlrFile Error -- bad ptr.  ptr = " << offset << " num = " << number;
        logEvent(text.c_str());
        debugAssert(0, kSource, __LINE__, "ptr >= firstRecordPos");
        record_->clear();
        return -1;
    }
    char type = 0;
    int32_t size = 0;
    if (readObject(offset, type, size) != 0)
        return -1;
    if (type != vlrRecordObject) {
        damaged("no record at the offset", offset);
        return -1;
    }
    // Set only after the frame proved to be a record, so a failed read leaves the old position in
    // place.
    currentNumber_ = number;
    currentOffset_ = offset;
    return 0;
}

int vlrFile::readAt(int32_t offset)
{
    debugAssert(offset >= firstObjectPos_, kSource, __LINE__, "ptr >= firstRecordPos");
    if (offset < firstObjectPos_) {
        record_->clear();
        return -1;
    }
    return readRecordAt(0, offset);
}

// -------------------------------------------------------------- records ---

void vlrFile::clearRecord()
{
    if (record_ != nullptr)
        record_->clear();
}

void vlrFile::clearAll()
{
    clearRecord();
    if (header_ != nullptr)
        header_->clear();
}

// Builds the whole frame in memory and writes it with one call. For a body of 20 bytes the stored
// size is 21, the body takes bytes 5 to 24, the trailer starts at 25 and 30 bytes are written.
int vlrFile::writeRecordAt(int32_t pos)
{
    uint8_t frame[kMaxBody + kFrameOverhead];
    const int32_t body = record_->bodySize();
    const uint32_t stored = static_cast<uint32_t>(body + 1);
    uint8_t *end = frame + sizeof frame;
    frame[0] = vlrRecordObject;
    putU32(frame + 1, end, stored);
    record_->encode(frame + 5);
    frame[5 + body] = vlrRecordObject;
    putU32(frame + 6 + body, end, stored);
    if (file_->seek(pos) != 0 || file_->write(frame, body + kFrameOverhead) != 0)
        return -1;
    return 0;
}

// Adds the record's frame at the end of the file under the given number. changeRecord() also uses
// it to move a grown record, and then takes back the count raised here.
int vlrFile::writeNewRecord(int32_t number)
{
    if (mode_ == 0 || !writes(mode_))
        return -1;
    const int32_t pos = file_->getLength();
    if (static_cast<int64_t>(pos) + record_->bodySize() + kFrameOverhead > INT32_MAX) {
        errorHandler.show("$EThe record file would pass its size limit");
        return -1;
    }
    // The index entry goes first, so that a failure there leaves the data file untouched. The
    // count is raised only after both writes succeeded.
    if (useIndex_ && index_->put(number, static_cast<uint32_t>(pos)) != 0)
        return -1;
    if (writeRecordAt(pos) != 0)
        return -1;
    currentNumber_ = number;
    currentOffset_ = pos;
    ++header_->recordCount;
    return 0;
}

int vlrFile::appendRecord()
{
    // Numbers start at 0, so the count is also the next free number.
    return writeNewRecord(getRecordCount());
}

int vlrFile::putRecord(int32_t n)
{
    if (n < 0)
        return -1;
    const int32_t count = getRecordCount();
    if (n > count) {
        // Records are numbered without gaps: a number past the next free
        // one would leave entries that point nowhere and a wrong count.
        XString text;
        text << "VlrFile Error -- record " << n << " is beyond the next free record " << count;
        logEvent(text.c_str());
        return -1;
    }
    if (n == count)
        return writeNewRecord(n);
    return changeRecord(n);
}

// Finds the frame of a record in the cheapest way at hand: the current position, then the index,
// then a walk over the frames. The index entry is not checked against the data here;
// readFrameHead() in the caller refuses an offset that lies before the first object.
int vlrFile::locateRecord(int32_t number, int32_t &offset)
{
    if (number == currentNumber_ && currentOffset_ >= firstObjectPos_) {
        offset = currentOffset_;
        return 0;
    }
    if (useIndex_) {
        uint32_t entry = 0;
        if (index_->get(number, entry) != 0 || entry > static_cast<uint32_t>(INT32_MAX)) {
            damaged("index entry past the end", number);
            return -1;
        }
        offset = static_cast<int32_t>(entry);
        return 0;
    }
    // Without an index the frames are counted from the first one.
    int32_t pos = firstObjectPos_;
    // The walk ends at the record or, when there are too few, with the error readFrameHead() gives
    // at the end of the file.
    for (int32_t seen = 0;;) {
        char type = 0;
        int32_t body = 0, stored = 0;
        if (readFrameHead(pos, type, body, stored) != 0)
            return -1;
        // seen goes up only for records, as the right side is not evaluated for other types. With
        // a record, a named object and a record in the file, number 1 is the third frame.
        if (type == vlrRecordObject && seen++ == number) {
            offset = pos;
            return 0;
        }
        pos += body + kFrameOverhead;
    }
}

// Writes record_ over a stored record. A body that fits goes into the old frame. A larger one
// needs either the end of the file, when there is no index, or an index entry that can be pointed
// at a new frame.
int vlrFile::changeRecord(int32_t number)
{
    if (mode_ == 0 || !writes(mode_))
        return -1;
    // The record's own frame: with an index its entry; without one, the
    // frame the record was read from, not the file position (which stands
    // behind that frame, on the next record).
    int32_t pos = 0;
    if (locateRecord(number, pos) != 0)
        return -1;
    char type = 0;
    int32_t oldBody = 0, stored = 0;
    if (readFrameHead(pos, type, oldBody, stored) != 0)
        return -1;
    debugAssert(type == vlrRecordObject, kSource, __LINE__, "ob.type == vlrRecordObject");
    if (type != vlrRecordObject)
        return -1;
    const int32_t newBody = record_->bodySize();
    if (newBody > oldBody) {
        const bool last = pos + oldBody + kFrameOverhead == file_->getLength();
        if (!useIndex_ && last) {
            // The last frame can grow where it stands.
            if (writeRecordAt(pos) != 0)
                return -1;
        } else if (!useIndex_) {
            errorHandler.show("$ERecord cannot grow in a record file without an index");
            return -1;
        } else {
            logEvent("changeRecord: Appending new record to file");
            // The new frame goes to the end and the index entry now leads to it. The old frame
            // stays in the file without an entry. No record was added, so the count goes back by
            // one.
            if (writeNewRecord(number) != 0)
                return -1;
            --header_->recordCount;
            return 0;
        }
    } else {
        // The frame keeps its size: the new body goes over the old one and
        // readers skip what is left of it.
        uint8_t body[kMaxBody];
        record_->encode(body);
        // Neither size of the frame is touched, so walking in both directions still works. With an
        // old body of 30 bytes and a new one of 20, the stored size stays 31 and decode() ignores
        // the last 10 bytes.
        if (file_->seek(pos + 5) != 0 || file_->write(body, newBody) != 0)
            return -1;
    }
    currentNumber_ = number;
    currentOffset_ = pos;
    file_->seek(pos);
    return 0;
}

// Moves to the next record and reads it, passing over named objects. There is no test for the last
// record: a step past it fails as damage, so callers compare with the record count first.
int vlrFile::stepForward()
{
    // Objects are read one after another until a record has been read.
    int32_t pos = firstObjectPos_;
    // A number of -1, set by rewind(), means before the first record. Otherwise the current frame
    // is skipped by its own size: at offset 100 with a body of 20 the next one starts at 130.
    if (currentNumber_ >= 0) {
        char type = 0;
        int32_t body = 0, stored = 0;
        if (readFrameHead(currentOffset_, type, body, stored) != 0)
            return -1;
        pos = currentOffset_ + body + kFrameOverhead;
    }
    for (;;) {
        debugAssert(pos <= file_->getLength() - kFrameOverhead, kSource, __LINE__,
                    "recordFile->tell() <= recordFile->getLength() - 10");
        char type = 0;
        int32_t body = 0;
        if (readObject(pos, type, body) != 0)
            return -1;
        if (type == vlrRecordObject) {
            ++currentNumber_;
            currentOffset_ = pos;
            return 0;
        }
        pos += body + kFrameOverhead;
    }
}

// Moves to the record before the current one by means of the trailer that ends the frame in front
// of it. At least one record has to lie before the current one, or the search ends as damage at
// the first object.
int vlrFile::stepBackward()
{
    int32_t start = currentOffset_;
    for (;;) {
        uint8_t trailer[5];
        if (start - 5 < firstObjectPos_ || !readExactly(*file_, start - 5, trailer, 5)) {
            damaged("no object before the frame", start);
            return -1;
        }
        const char type = static_cast<char>(trailer[0]);
        const uint32_t stored = getU32(trailer + 1, trailer + 5);
        const int64_t body = type == vlrRecordObject ? static_cast<int64_t>(stored) - 1 : stored;
        // From start 130, a record trailer with a stored size of 21 gives a body of 20 and a frame
        // start of 130 - 10 - 20 = 100. readObject() then reads that frame from its head, which
        // also confirms the trailer.
        const int64_t previous = start - kFrameOverhead - body;
        if (body < 0 || previous < firstObjectPos_) {
            damaged("bad trailer", start);
            return -1;
        }
        char readType = 0;
        int32_t readBody = 0;
        if (readObject(static_cast<int32_t>(previous), readType, readBody) != 0)
            return -1;
        start = static_cast<int32_t>(previous);
        if (readType == vlrRecordObject) {
            --currentNumber_;
            currentOffset_ = start;
            return 0;
        }
    }
}

int vlrFile::rewind()
{
    if (mode_ == 0)
        return -1;
    file_->seek(firstObjectPos_);
    record_->clear();
    // With -1, stepForward() begins at the first object and its increment makes the first record
    // number 0. A file without records ends at number 0 with no current offset, which is a
    // success.
    currentNumber_ = -1;
    currentOffset_ = 0;
    if (getRecordCount() > 0)
        return stepForward();
    currentNumber_ = 0;
    return 0;
}

// Makes record n current and reads it. A number out of range, or a closed file, gives 0 and reads
// nothing, so a caller that needs to be sure has to compare currentNumber_ as truncateAfter()
// does.
int vlrFile::gotoRecord(int32_t n)
{
    if (mode_ == 0 || n < 0 || n >= getRecordCount())
        return 0;
    if (useIndex_) {
        record_->clear();
        uint32_t entry = 0;
        // Unlike readRecordAt(), a zero entry is an error here: n lies below the record count, so
        // the record should have an offset.
        if (index_->get(n, entry) != 0 || entry > static_cast<uint32_t>(INT32_MAX) ||
            entry == 0) {
            damaged("index entry past the end", n);
            return -1;
        }
        return readRecordAt(n, static_cast<int32_t>(entry));
    }
    debugAssert(n >= 0 && n < getRecordCount(), kSource, __LINE__,
                "(num >= 0) && (num < getRecordCount())");
    // Without an index the way leads from the current record, one step at a time, and each record
    // passed is read and checked. When none is current yet there is no frame to step from, so the
    // walk starts with rewind().
    if (n == 0 || currentOffset_ < firstObjectPos_)
        if (rewind() != 0)
            return -1;
    while (currentNumber_ < n)
        if (stepForward() != 0)
            return -1;
    while (currentNumber_ > n)
        if (stepBackward() != 0)
            return -1;
    return 0;
}

// Lets go of both files together, so that neither the data nor the index stays held. Reading goes
// on later without a new open(), as the position and the header are kept.
void vlrFile::suspend()
{
    if (mode_ == 0)
        return;
    if (file_ != nullptr)
        file_->suspend();
    if (useIndex_)
        index_->suspend();
}

// Applies the same number of slots to the data file and to the index when one is used. The call
// has no effect on a closed file, so it has to follow open().
void vlrFile::keepReads(int32_t slots)
{
    if (mode_ == 0)
        return;
    if (file_ != nullptr && file_->file() != nullptr)
        file_->file()->keepReads(slots);
    if (useIndex_)
        index_->keepReads(slots);
}

void vlrFile::vouchKeptReads()
{
    if (mode_ == 0)
        return;
    if (file_ != nullptr && file_->file() != nullptr)
        file_->file()->vouchKeptReads();
    if (useIndex_)
        index_->vouchKeptReads();
}

// Keeps records 0 to n and drops the rest. The kept records are read on the way, so what record_
// held before is gone and record n is current afterwards.
int vlrFile::truncateAfter(int32_t n)
{
    if (mode_ == 0 || !writes(mode_) || n < 0 || n >= getRecordCount())
        return -1;
    // A record kept may have been written anew behind a later one (it grew):
    // the cut goes behind the last frame that any kept record uses, so that
    // no kept record loses its bytes.
    int64_t end = 0;
    // With an index a grown record may lie anywhere, so each kept one is looked at. Without one
    // the records stand in the order of their numbers, and the end of record n is enough.
    const int32_t first = useIndex_ ? 0 : n;
    for (int32_t r = first; r <= n; ++r) {
        if (gotoRecord(r) != 0 || currentNumber_ != r)
            return -1;
        char type = 0;
        int32_t body = 0, stored = 0;
        if (readFrameHead(currentOffset_, type, body, stored) != 0)
            return -1;
        const int64_t frameEnd = static_cast<int64_t>(currentOffset_) + body + kFrameOverhead;
        // Say records 0 to 2 stood at 100, 130 and 160 with 30 bytes each, and record 0 was then
        // written anew from 190 to 240. Keeping records 0 and 1 cuts at 240, not at 160. Named
        // objects behind the cut go with it.
        if (frameEnd > end)
            end = frameEnd;
    }
    if (end < file_->getLength())
        file_->setLength(static_cast<int32_t>(end));
    header_->recordCount = static_cast<uint32_t>(n + 1);
    if (useIndex_)
        index_->truncateAfter(n);
    return 0;
}

// ------------------------------------------------------------- fields ---

int vlrFile::setBytes(int32_t field, const void *bytes, int32_t n)
{
    return record_ == nullptr ? -1 : record_->setField(field, bytes, n);
}

int vlrFile::setLong(int32_t field, int32_t value)
{
    uint8_t bytes[4];
    putI32(bytes, bytes + 4, value);
    return setBytes(field, bytes, 4);
}

int vlrFile::setShort(int32_t field, int16_t value)
{
    uint8_t bytes[2];
    putI16(bytes, bytes + 2, value);
    return setBytes(field, bytes, 2);
}

// The text is stored without its NUL. Null or empty text leaves the field as it was, since
// setField() ignores zero bytes.
int vlrFile::setString(int32_t field, const char *text)
{
    if (text == nullptr)
        return 0;
    const size_t n = std::strlen(text);
    // The limit keeps the length in the range of the cast. It does not shorten the text to fit:
    // setField() refuses a record that would reach vlrMaxRecordLen bytes.
    return setBytes(field, text, n > static_cast<size_t>(vlrMaxRecordLen) ? vlrMaxRecordLen
                                                                         : static_cast<int32_t>(n));
}

int vlrFile::setDateTime(int32_t field, const DateTime &date)
{
    const uint32_t serial = date.toSerial();
    uint32_t value;
    // The top bit marks a serial number: 45000 (0xAFC8) is stored as 0x8000AFC8. A serial that
    // needs this bit itself is stored as a DOS date and time instead, and getDateTime() tells the
    // two apart by the same bit.
    if (serial < 0x80000000u)
        value = serial | 0x80000000u;
    else
        value = date.toDosDateTimeHeld();
    uint8_t bytes[4];
    putU32(bytes, bytes + 4, value);
    return setBytes(field, bytes, 4);
}

int vlrFile::setStringSet(int32_t field, const StringSet &set)
{
    return setBytes(field, set.getBuffer(), set.bytesUsed());
}

int32_t vlrFile::fieldLength(int32_t field) const
{
    int32_t length = 0;
    if (record_ != nullptr)
        record_->field(field, length);
    return length;
}

// value is input as well as output: a field shorter than four bytes replaces just its low bytes,
// and an absent one sets it to 0.
void vlrFile::getLong(int32_t field, int32_t &value) const
{
    int32_t length = 0;
    const uint8_t *bytes = record_->field(field, length);
    mergeNumberField(bytes, length, value);
}

void vlrFile::getShort(int32_t field, int16_t &value) const
{
    int32_t length = 0;
    const uint8_t *bytes = record_->field(field, length);
    mergeNumberField(bytes, length, value);
}

void vlrFile::getBytes(int32_t field, void *buffer, int32_t size, int32_t &length) const
{
    int32_t have = 0;
    const uint8_t *bytes = record_->field(field, have);
    length = 0;
    if (buffer == nullptr || size <= 0)
        return;
    // An empty or absent field clears the whole buffer and reports length 0. Otherwise the bytes
    // behind the reported length are left as the caller had them.
    if (have == 0) {
        std::memset(buffer, 0, static_cast<size_t>(size));
        return;
    }
    length = have < size ? have : size;
    std::memcpy(buffer, bytes, static_cast<size_t>(length));
}

void vlrFile::getString(int32_t field, XString &out) const
{
    int32_t have = 0;
    const uint8_t *bytes = record_->field(field, have);
    out.clear();
    // Longer fields are cut to one byte less than the capacity of out, without an error.
    const int32_t room = out.capacity() - 1;
    out.append(bytes, have < room ? have : room);
}

void vlrFile::getDateTime(int32_t field, DateTime &out) const
{
    int32_t length = 0;
    const uint8_t *bytes = record_->field(field, length);
    uint8_t four[4] = {};
    // Missing high bytes stay zero, so a field shorter than four bytes is taken as a DOS date and
    // time, never as a serial number.
    std::memcpy(four, bytes, static_cast<size_t>(length < 4 ? length : 4));
    const uint32_t value = getU32(four, four + 4);
    if ((value & 0x80000000u) != 0)
        out.fromSerial(value & 0x7FFFFFFFu);
    else
        out.fromDosDateTime(value);
}

void vlrFile::getStringSet(int32_t field, StringSet &out) const
{
    int32_t length = 0;
    const uint8_t *bytes = record_->field(field, length);
    // Two bytes or fewer count as an empty set.
    if (length <= 2) {
        out.clear();
        return;
    }
    // A field from a damaged file may lack its final NULs.
    uint8_t list[vlrMaxRecordLen + 2];
    std::memcpy(list, bytes, static_cast<size_t>(length));
    list[length] = 0;
    list[length + 1] = 0;
    int32_t n = length;
    // The list has to end with two NULs, one for the last string and one for the list. "abc" of 3
    // bytes becomes 5, "abc" with one NUL goes from 4 to 5, and with both it stays at 5.
    if (list[n - 1] != 0)
        n += 2;
    else if (list[n - 2] != 0)
        n += 1;
    out.setData(list, n);
}

// -------------------------------------------------------- named objects ---

IOFile *vlrFile::beginWriteObject(int32_t dataSize, const char *name, int32_t &offset)
{
    if (mode_ == 0 || !writes(mode_) || dataSize < 0)
        return nullptr;
    const size_t nameLength = name == nullptr ? 0 : std::strlen(name);
    // The name length is stored in one byte that beginReadObject() reads as signed, so 127 is the
    // largest it accepts. head is sized for the same limit.
    if (nameLength > 127)
        return nullptr;
    // The stored size covers the length byte, the name and the data. For the name "map" and 100
    // bytes of data it is 104, and the whole frame takes 114.
    const int64_t stored = static_cast<int64_t>(nameLength) + 1 + dataSize;
    const int32_t pos = file_->getLength();
    if (pos + kFrameOverhead + stored > INT32_MAX)
        return nullptr;
    uint8_t head[5 + 1 + 127];
    head[0] = vlrNamedObject;
    putU32(head + 1, head + 5, static_cast<uint32_t>(stored));
    head[5] = static_cast<uint8_t>(nameLength);
    std::memcpy(head + 6, name == nullptr ? "" : name, nameLength);
    if (file_->seek(pos) != 0 || file_->write(head, static_cast<int32_t>(6 + nameLength)) != 0)
        return nullptr;
    offset = pos;
    objectType_ = vlrNamedObject;
    objectSize_ = static_cast<int32_t>(stored);
    // Points at the length byte, so that the position minus this start counts the name as well,
    // just as the stored size does.
    objectStart_ = pos + 5;
    return file_;
}

int vlrFile::endWriteObject()
{
    if (mode_ == 0 || objectType_ != vlrNamedObject)
        return -1;
    // Measured from the file position, so the caller must leave the file right behind its last
    // byte. Too much data is refused and the frame gets no trailer.
    const int32_t written = file_->position() - objectStart_;
    debugAssert(written == objectSize_, kSource, __LINE__,
                "recordFile->tell() - currObjectStart == currObject.size");
    if (written > objectSize_)
        return -1;
    const uint8_t zeros[64] = {};
    // Data that came out shorter is filled up with zeros, as the size at the head is already
    // written. With 104 bytes announced and 64 written, one pass adds 40.
    for (int32_t left = objectSize_ - written; left > 0; left -= 64)
        if (file_->write(zeros, left < 64 ? left : 64) != 0)
            return -1;
    uint8_t tail[5];
    tail[0] = vlrNamedObject;
    putU32(tail + 1, tail + 5, static_cast<uint32_t>(objectSize_));
    if (file_->seek(objectStart_ + objectSize_) != 0 || file_->write(tail, 5) != 0)
        return -1;
    // Marks the object as finished, so that a second call is refused.
    objectType_ = ' ';
    return 0;
}

// Finds the named object whose frame starts at offset, the value beginWriteObject() gave, and
// returns the file at its first data byte. The data size is not reported, so the caller has to
// know how much to read. On a failure after the first checks the old position is restored.
IOFile *vlrFile::beginReadObject(int32_t offset, XString &name)
{
    name.clear();
    if (mode_ == 0 || offset < 0 || offset > file_->getLength())
        return nullptr;
    const int32_t saved = file_->position();
    char type = 0;
    int32_t body = 0, stored = 0;
    if (readFrameHead(offset, type, body, stored) != 0 || type != vlrNamedObject || body < 1) {
        file_->seek(saved);
        return nullptr;
    }
    uint8_t head[1 + 127];
    if (!readExactly(*file_, offset + 5, head, 1)) {
        file_->seek(saved);
        return nullptr;
    }
    const int32_t k = static_cast<int8_t>(head[0]);
    // The length byte and the name have to fit in the body. A stored byte above 127 turns negative
    // in the cast and is refused, which also keeps the read inside head.
    if (k < 0 || k + 1 > body || !readExactly(*file_, offset + 6, head + 1, k)) {
        file_->seek(saved);
        return nullptr;
    }
    name.append(head + 1, k);
    // There is room for one position only, so each read has to be ended with endReadObject()
    // before the next begins.
    savedPos_ = saved;
    // Behind the five bytes of the frame head come the length byte and k name bytes: at offset 200
    // with a name of 3 the data starts at 209.
    file_->seek(offset + 6 + k);
    return file_;
}

void vlrFile::endReadObject()
{
    if (mode_ != 0)
        file_->seek(savedPos_);
}
