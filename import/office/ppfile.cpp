/*
 * Extracts the text of a PowerPoint document stream. readEdits() must succeed first: it follows
 * the chain of user edits from the newest to older ones, merges their persist directories into
 * persistDirectory_, keeps the newest edit's bytes in currentEdit_ and lists the document's slide
 * numbers in slides_. extractText() then turns those numbers into stream offsets and gathers the
 * text found there. Both rest on readRecord(), which stops after a container's header, so that the
 * next call reads its first child. Malformed input is reported through error(), whose flag and log
 * last until the next readEdits().
 */
#include "import/office/ppfile.h"

#include "objects/messages/debuglog.h"
#include "platform/byteorder.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace {

constexpr int32_t kEditSize = 28;
constexpr int64_t kMaxPersistNumber = 0xFFFF + 0xFFF;
constexpr char kSeparator[] = "\n\f\n";

uint32_t wordAt(const std::vector<uint8_t> &data, size_t at)
{
    return getU32(data.data() + at, data.data() + data.size());
}

} // namespace

PPFile::PPFile(BufferedISource &input, const char *streamName)
    : errorLog_(2048), input_(input), streamName_(streamName != nullptr ? streamName : "")
{
    input_.rewind();
    uint8_t start[6] = {};
    // A stream with this start is only marked here; readEdits() then refuses it without adding to
    // the error log.
    if (input_.read(start, 6) == 6 && std::memcmp(start, "\x03\x00\x00\x00\xFF\xFF", 6) == 0)
        notSupported_ = 1;
    input_.rewind();
}

// Returns -1 so that a caller can report and fail in one statement. Messages accumulate in the
// log, one per line.
int PPFile::error(const char *message, int64_t value, const char *extra)
{
    if (errorLog_.length() > 0)
        errorLog_ << " \n";
    errorLog_ << message;
    errorLog_.appendf(" %lld", static_cast<long long>(value));
    if (extra != nullptr)
        errorLog_ << " " << extra;
    errorFlag_ = 1;
    debugLog("Error parsing PPT file ", streamName_);
    debugLog("Error log = ", errorLog_.c_str());
    return -1;
}

int PPFile::seek(int64_t offset)
{
    // Checked in 64 bits before narrowing. An offset equal to the size passes, so skipping a
    // container that ends the stream succeeds.
    if (offset < 0 || offset > input_.reader().getSize())
        return -1;
    return input_.seek(static_cast<int32_t>(offset));
}

int32_t PPFile::persistOffset(int64_t number) const
{
    if (number < 0 || number >= static_cast<int64_t>(persistDirectory_.size()))
        return kUnknown;
    return persistDirectory_[static_cast<size_t>(number)];
}

int PPFile::readRecord(PPRecord &record, bool withData)
{
    record.offset = input_.tell();
    uint8_t header[pp::kHeaderSize];
    record.data.clear();
    record.text.clear();
    if (input_.read(header, pp::kHeaderSize) != pp::kHeaderSize)
        return -1;
    const uint8_t *end = header + pp::kHeaderSize;
    record.versionInstance = getU16(header, end);
    record.type = getU16(header + 2, end);
    record.length = getU32(header + 4, end);
    record.setName();
    // Uses the declared length, up to 0xFFFFFFFF, hence the 64-bit sum. The end may lie beyond the
    // stream, whereas the data read below is cut to the bytes left.
    record.endOffset = static_cast<int64_t>(record.offset) + pp::kHeaderSize + record.length;
    if (record.isContainer())
        return 0;
    const int64_t there = std::max<int64_t>(0, input_.reader().getSize() - input_.tell());
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(record.length, there));
    if (withData) {
        record.data.resize(static_cast<size_t>(n));
        record.data.resize(static_cast<size_t>(std::max(0, input_.read(record.data.data(), n))));
        record.makeText();
    } else {
        input_.read(nullptr, n);
    }
    return 0;
}

// Scans the top level only, jumping over containers by their end offset, and keeps the last match.
// A result of -1 without the error flag means that no edit was found.
int32_t PPFile::findUserEditAtom()
{
    input_.rewind();
    const int64_t size = input_.reader().getSize();
    int32_t found = -1;
    PPRecord record;
    while (readRecord(record, false) == 0) {
        if (record.type == pp::kUserEditAtom)
            found = record.offset;
        if (record.isContainer()) {
            if (record.endOffset > size) {
                error("findUserEditAtom -- bad endOfRecord ", record.endOffset);
                return -1;
            }
            seek(record.endOffset);
        }
    }
    return found;
}

int PPFile::readPersistDirectory(int32_t offset)
{
    PPRecord record;
    if (seek(offset) != 0 || readRecord(record) != 0 || record.type != pp::kPersistPtrIncrementalBlock)
        return error("Invalid Persist Directory Entry at ", offset, " Wrong record type");
    const int64_t size = input_.reader().getSize();
    const size_t words = record.data.size() / 4;
    size_t i = 0;
    while (i < words) {
        const uint32_t header = wordAt(record.data, 4 * i++);
        // The upper 12 bits are a count and the lower 20 the first number: 0x00300005 announces
        // offsets for numbers 5, 6 and 7.
        const uint32_t count = header >> 20;
        const uint32_t first = header & 0xFFFFF;
        // With a count of at most 4095, this limit keeps the directory to 69631 entries.
        if (first > 0xFFFF)
            return error("Invalid Persist Directory Entry at ", offset, "Invalid IRef");
        if (persistDirectory_.size() < first + count + 1)
            persistDirectory_.resize(first + count + 1, kUnknown);
        for (uint32_t k = 0; k < count && i < words; ++k) {
            const uint32_t at = wordAt(record.data, 4 * i++);
            if (at > size)
                return error("Invalid Persist Directory Entry at ", offset, " Invalid offset ");
            // The newest edit is read first; older edits only fill gaps.
            int32_t &entry = persistDirectory_[first + k];
            if (entry == kUnknown)
                entry = static_cast<int32_t>(at);
        }
    }
    return 0;
}

int PPFile::readEdits(int32_t offset)
{
    if (notSupported_)
        return -1;
    errorFlag_ = 0;
    errorLog_.clear();
    slides_.clear();
    persistDirectory_.clear();
    int64_t o = offset;
    // A negative offset asks for a search of the stream.
    if (o < 0) {
        o = findUserEditAtom();
        if (errorFlag_)
            return -1;
    }
    if (o < 1)
        return error("Invalid fcUserEditAtom offset ", o);
    const int64_t size = input_.reader().getSize();
    std::set<int64_t> visited;
    bool first = true;
    PPRecord record;
    // An offset of 0 ends the chain. The visited set stops edits that point back to one another,
    // which would otherwise loop forever.
    while (o >= 1 && visited.insert(o).second) {
        if (seek(o) != 0 || readRecord(record) != 0 || record.type != pp::kUserEditAtom
            || record.data.size() < static_cast<size_t>(kEditSize))
            return error("Invalid fcUserEditAtom offset ", o);
        if (first)
            std::memcpy(currentEdit_, record.data.data(), kEditSize);
        first = false;
        // The stored offset is unsigned, so it is clamped before narrowing to keep it from turning
        // negative.
        if (readPersistDirectory(static_cast<int32_t>(std::min<int64_t>(wordAt(record.data, 12), INT32_MAX))) != 0)
            return -1;
        o = wordAt(record.data, 8);
        if (o > size)
            return error("Invalid fcUserEditAtom", o);
    }
    // The edit names the document by persist number, not by offset, so the lookup has to wait
    // until the directories are merged.
    const int32_t document = persistOffset(getU32(currentEdit_ + 16, currentEdit_ + kEditSize));
    if (document == kUnknown || document >= size)
        return error("Invalid document container offset (1) ", document);
    if (seek(document) != 0 || readRecord(record) != 0 || record.type != pp::kDocument)
        return error("Invalid document container offset (2)", document);
    // The check above consumed the container's header, which collectSlides() reads again to learn
    // where the container ends.
    seek(document);
    return collectSlides();
}

int PPFile::collectSlides()
{
    PPRecord record;
    if (readRecord(record) != 0)
        return 0;
    const int64_t end = record.endOffset;
    if (!record.isContainer())
        return 0;
    // Nested containers need no recursion: reading one consumes only its header, so its children
    // come up as the next records.
    while (input_.tell() < end && readRecord(record) == 0) {
        if (record.type == pp::kSlidePersistAtom && record.data.size() >= 4)
            slides_.push_back(static_cast<int32_t>(wordAt(record.data, 0)));
    }
    return 0;
}

int PPFile::collectText(DString &text)
{
    PPRecord record;
    if (readRecord(record) != 0 || !record.isContainer())
        return 0;
    const int64_t end = record.endOffset;
    bool haveText = false;
    // recordsLeft_ is shared by the calls made for one extractText(), so once it is spent, later
    // slides add no text.
    while (input_.tell() < end && recordsLeft_-- > 0 && readRecord(record) == 0) {
        if (record.type == pp::kTextBytesAtom || record.type == pp::kTextCharsAtom) {
            text.appendString(record.text);
            text.appendChar('\n');
            haveText = true;
        } else if (record.type == pp::kSlidePersistAtom && haveText) {
            text.append(kSeparator);
        }
    }
    return 0;
}

int PPFile::extractText(DString &text)
{
    text.clear();
    const int64_t size = input_.reader().getSize();
    // Slides may share or nest their containers; twice the records the
    // stream can hold is more than any presentation walks.
    recordsLeft_ = 2 * (size / pp::kHeaderSize) + 1000;
    const int32_t document = persistOffset(getU32(currentEdit_ + 16, currentEdit_ + kEditSize));
    if (document != kUnknown && seek(document) == 0)
        collectText(text);
    text.append(kSeparator);
    for (const int32_t number : slides_) {
        if (errorFlag_)
            break;
        const int32_t at = persistOffset(number);
        // Text gathered from earlier slides stays in the caller's string when this fails.
        if (at == kUnknown || at >= size || seek(at) != 0)
            return error("Invalid slide offset ", at);
        // Comparing lengths keeps a slide without text from adding a separator of its own.
        const int32_t before = text.length();
        collectText(text);
        if (text.length() > before)
            text.append(kSeparator);
    }
    return 0;
}
