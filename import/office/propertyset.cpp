/*
 * Checks a serialized property set once, on construction, and then hands out sections and texts
 * from its own copy. The constructor accepts the stream only if the header and each section pass;
 * the section accessors rely on this and do not check the stored offsets again. visitTextFields()
 * ties the parts together: for each section it loads the names into a dictionary, looks up the ids
 * of the text properties, decodes the values and passes them to a visitor. writeFields() is the
 * same walk with a visitor that writes RTF.
 */
#include "import/office/propertyset.h"

#include "import/rtfmaker.h"
#include "objects/memory/enginealloc.h"
#include "platform/byteorder.h"
#include "platform/codepage.h"

#include <cstring>

namespace {

constexpr int32_t kHeaderSize = 0x1C;
constexpr int32_t kSectionEntrySize = 20;
constexpr uint32_t kMaxSections = 1023;

struct BuiltInName {
    int32_t id;
    const char *name;
};

const BuiltInName kSummaryNames[] = {
    {2, "Title"},           {3, "Subject"},          {4, "Author"},
    {5, "Keywords"},        {6, "Comments"},         {7, "Template"},
    {8, "Last saved by"},   {9, "Revision number"},  {10, "Total editing time"},
    {11, "Last printed"},   {12, "Created"},         {13, "Last saved"},
    {14, "Number of pages"}, {15, "Number of words"}, {16, "Number of characters"},
    {17, "Thumbnail"},      {18, "Application"},     {19, "Security"},
};

// Text of `bytes` bytes up to its terminating zero, decoded by the code
// page into out (at most `bytes` characters).
size_t decodeText(const uint8_t *p, size_t bytes, uint16_t codePage, char *out)
{
    if (codePage == PropertySection::kCodePageUtf16) {
        size_t units = 0;
        // Only a unit with both bytes zero ends the text; a letter such as 41 00 has one zero byte
        // and counts as text.
        while (units < bytes / 2 && (p[2 * units] != 0 || p[2 * units + 1] != 0))
            ++units;
        return utf16ToAnsi(p, units, out, bytes);
    }
    // Without a zero all the bytes are text, so an unterminated value still stops at its given
    // length.
    const void *zero = std::memchr(p, 0, bytes);
    const size_t n = zero != nullptr ? static_cast<size_t>(static_cast<const uint8_t *>(zero) - p) : bytes;
    if (codePage == PropertySection::kCodePageUtf8)
        return utf8ToAnsi(reinterpret_cast<const char *>(p), n, out, bytes);
    std::memcpy(out, p, n);
    return n;
}

}  // namespace

const FormatId FormatId::kSummaryInformation = {
    {0xE0, 0x85, 0x9F, 0xF2, 0xF9, 0x4F, 0x68, 0x10, 0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9}};

bool FormatId::operator==(const FormatId &other) const { return std::memcmp(bytes, other.bytes, sizeof bytes) == 0; }

// ---- PropertySection -----------------------------------------------------

int32_t PropertySection::getPropertyId(int32_t k) const
{
    if (k < 0 || k >= count_)
        return -1;
    return getI32(pairs_ + 8 * k, start_ + size_);
}

uint32_t PropertySection::getPropertyType(int32_t k) const
{
    if (k < 0 || k >= count_)
        return 0xFFFFFFFF;
    // Two steps: the second word of the pair is the value's offset from the section start, and the
    // u32 found there is the type.
    return getU32(start_ + getU32(pairs_ + 8 * k + 4, start_ + size_), start_ + size_);
}

int32_t PropertySection::findProperty(int32_t id) const
{
    for (int32_t k = 0; k < count_; ++k)
        if (getPropertyId(k) == id)
            return k;
    return -1;
}

const uint8_t *PropertySection::getPropertyData(int32_t k, int32_t *available) const
{
    if (k < 0 || k >= count_)
        return nullptr;
    // The section check keeps every value offset below size - 4.
    const int32_t offset = static_cast<int32_t>(getU32(pairs_ + 8 * k + 4, start_ + size_)) + 4;
    // Counts what is left after the 4-byte type: in a 100-byte section with a value at 40, offset
    // is 44 and 56 bytes remain.
    if (available != nullptr)
        *available = size_ - offset;
    return start_ + offset;
}

bool PropertySection::isText(int32_t k) const
{
    const uint32_t type = getPropertyType(k);
    // Wide text counts as text here, but getString() refuses it, so visitTextFields() drops such a
    // property at that call.
    return type == kTypeBstr || type == kTypeText || type == kTypeWideText;
}

uint16_t PropertySection::getCodePage() const
{
    const int32_t k = findProperty(kCodePageId);
    // A code page stored with another type is ignored. The value is read unsigned, so 65001
    // (0xFDE9) does not come out negative.
    if (k < 0 || getPropertyType(k) != kTypeI2)
        return kCodePageAnsi;
    int32_t available = 0;
    const uint8_t *data = getPropertyData(k, &available);
    return available >= 2 ? getU16(data, data + available) : kCodePageAnsi;
}

int PropertySection::getString(int32_t k, XString &out) const
{
    out.clear();
    const uint32_t type = getPropertyType(k);
    if (type != kTypeBstr && type != kTypeText)
        return -1;
    int32_t available = 0;
    const uint8_t *data = getPropertyData(k, &available);
    // Too short for the length word: this counts as an empty text, not as a failure.
    if (available < 4)
        return 0;
    const uint32_t length = getU32(data, data + available);
    // The stored length is cut to what the section holds after the length word: with 20 bytes
    // available and a length of 50, 16 are read. The test above keeps available - 4 from going
    // negative.
    const size_t bytes = length < static_cast<uint32_t>(available - 4) ? length : static_cast<size_t>(available - 4);
    if (bytes == 0)
        return 0;
    char *text = static_cast<char *>(engineAlloc(bytes, "import\\PROPSET", __LINE__));
    if (text == nullptr)
        return -1;
    const size_t n = decodeText(data + 4, bytes, getCodePage(), text);
    if (static_cast<int64_t>(n) + 1 > out.capacity() && out.reserve(static_cast<int32_t>(n) + 1) != 0) {
        engineFree(text);
        return -1;
    }
    out.append(text, static_cast<int32_t>(n));
    engineFree(text);
    return 0;
}

// ---- PropSetDictionary -----------------------------------------------------

PropSetDictionary::PropSetDictionary() : ids_(50, 50), names_(50, 50), count_(0), text_(nullptr) {}

PropSetDictionary::~PropSetDictionary() { engineFree(text_); }

void PropSetDictionary::reset()
{
    ids_.clear();
    names_.clear();
    count_ = 0;
    // Loaded names point into this buffer, so the arrays are emptied before it is freed.
    engineFree(text_);
    text_ = nullptr;
}

void PropSetDictionary::add(int32_t id, const char *name)
{
    if (ids_.add(id) < 0)
        return;
    if (names_.add(name) < 0) {
        // ids_ already holds the new id, so the arrays now differ in length and later names would
        // stand beside the wrong ids. Emptying both keeps index i the same entry in each.
        ids_.clear();
        names_.clear();
        count_ = 0;
        return;
    }
    ++count_;
}

int32_t PropSetDictionary::load(uint32_t entryCount, const uint8_t *bytes, const uint8_t *end, uint16_t codePage)
{
    reset();
    if (bytes == nullptr || end <= bytes)
        return 0;
    // Every name decodes to no more bytes than its entry takes.
    text_ = static_cast<char *>(engineAlloc(static_cast<size_t>(end - bytes), "import\\PROPSET", __LINE__));
    if (text_ == nullptr)
        return 0;
    char *out = text_;
    const uint8_t *p = bytes;
    const bool wide = codePage == PropertySection::kCodePageUtf16;
    for (uint32_t i = 0; i < entryCount && end - p >= 8; ++i) {
        const int32_t id = getI32(p, end);
        const uint32_t length = getU32(p + 4, end);
        // Doubled in 64 bits, since 2 * length can exceed 32 bits and would then pass the size
        // test below.
        const uint64_t textBytes = wide ? 2ull * length : length;
        if (length == 0 || textBytes > static_cast<uint64_t>(end - p - 8))
            break;
        const uint8_t *text = p + 8;
        // The stored length must be the text's length and its zero.
        size_t chars = 0;
        if (wide) {
            while (chars < length && (text[2 * chars] != 0 || text[2 * chars + 1] != 0))
                ++chars;
        } else {
            while (chars < length && text[chars] != 0)
                ++chars;
        }
        // For a four-letter name the length must be 5. A text without a zero leaves chars equal to
        // length and ends the loading too.
        if (chars + 1 != length)
            break;
        const size_t n = decodeText(text, static_cast<size_t>(textBytes), codePage, out);
        out[n] = '\0';
        add(id, out);
        // The dictionary keeps pointers to the names, so each stays where it was decoded and the
        // next one starts after its zero.
        out += n + 1;
        size_t step = 8 + static_cast<size_t>(textBytes);
        // A wide name of 2 letters has length 3 and 6 bytes of text; 8 + 6 = 14 is rounded up to
        // 16.
        if (wide)
            step = (step + 3) & ~static_cast<size_t>(3);
        // The last entry may lack its padding. Its name is already added, and stopping here keeps
        // p from passing end.
        if (static_cast<size_t>(end - p) < step)
            break;
        p += step;
    }
    return count_;
}

void PropSetDictionary::loadSummaryNames()
{
    reset();
    for (const BuiltInName &entry : kSummaryNames)
        add(entry.id, entry.name);
}

const char *PropSetDictionary::lookup(int32_t id) const
{
    for (int32_t i = 0; i < count_; ++i)
        if (ids_.at(i) == id)
            return names_.at(i);
    return nullptr;
}

// ---- PropertySet ---------------------------------------------------------------

PropertySet::PropertySet(const void *data, int32_t size)
    : data_(nullptr), size_(0), header_(nullptr), sections_(nullptr), valid_(false)
{
    // Each early return leaves valid_ false. The section count is then 0, so the accessors refuse
    // before they use pointers that may still be null.
    if (data == nullptr || size < kHeaderSize)
        return;
    data_ = static_cast<uint8_t *>(engineAlloc(static_cast<size_t>(size), "import\\PROPSET", __LINE__));
    if (data_ == nullptr)
        return;
    std::memcpy(data_, data, static_cast<size_t>(size));
    size_ = size;
    header_ = data_;
    sections_ = data_ + kHeaderSize;
    const uint8_t *end = data_ + size_;
    // The list of sections must fit the stream as well: 2 sections need 28 + 40 = 68 bytes.
    const uint32_t count = getU32(header_ + 0x18, end);
    if (getU16(header_, end) != 0xFFFE || getU16(header_ + 2, end) != 0 || count < 1 || count > kMaxSections ||
        kHeaderSize + static_cast<int64_t>(count) * kSectionEntrySize > size_)
        return;
    for (int32_t i = 0; i < static_cast<int32_t>(count); ++i)
        if (!checkSection(i))
            return;
    valid_ = true;
}

PropertySet::~PropertySet() { engineFree(data_); }

bool PropertySet::checkSection(int32_t index) const
{
    const uint8_t *end = data_ + size_;
    const int64_t offset = getU32(sections_ + index * kSectionEntrySize + 16, end);
    if (offset + 8 >= size_)
        return false;
    const int64_t sectionSize = getU32(data_ + offset, end);
    const int64_t count = getU32(data_ + offset + 4, end);
    // Three properties need a section of at least 8 + 24 = 32 bytes. As the section lies within
    // the stream, its size and count also fit the int32_t casts in getSection().
    if (offset + sectionSize > size_ || count < 1 || 8 + count * 8 > sectionSize)
        return false;
    const uint8_t *pairs = data_ + offset + 8;
    int64_t previous = 0;
    for (int64_t k = 0; k < count; ++k) {
        const int64_t value = getU32(pairs + 8 * k + 4, end);
        // A value must leave more than 4 bytes, so that its type can be read and getPropertyData()
        // has at least one byte to offer: in a 100-byte section the largest offset is 95.
        if (value < 1 || value >= sectionSize - 4 || value < previous)
            return false;
        previous = value;
    }
    return true;
}

int32_t PropertySet::getSectionCount() const
{
    return valid_ ? static_cast<int32_t>(getU32(header_ + 0x18, data_ + size_)) : 0;
}

int PropertySet::getSectionFormatId(int32_t index, FormatId &out) const
{
    if (index < 0 || index >= getSectionCount())
        return -1;
    std::memcpy(out.bytes, sections_ + index * kSectionEntrySize, sizeof out.bytes);
    return 0;
}

int PropertySet::getSection(int32_t index, PropertySection &out) const
{
    if (index < 0 || index >= getSectionCount())
        return -1;
    const uint8_t *end = data_ + size_;
    const uint32_t offset = getU32(sections_ + index * kSectionEntrySize + 16, end);
    out.start_ = data_ + offset;
    out.size_ = static_cast<int32_t>(getU32(out.start_, end));
    out.count_ = static_cast<int32_t>(getU32(out.start_ + 4, end));
    out.pairs_ = out.start_ + 8;
    return 0;
}

int32_t PropertySet::visitTextFields(PropertyVisitor &visitor) const
{
    int32_t visited = 0;
    PropSetDictionary names;
    PropertySection section;
    FormatId id;
    XString text;
    for (int32_t s = 0; s < getSectionCount(); ++s) {
        if (getSection(s, section) != 0 || getSectionFormatId(s, id) != 0)
            continue;
        // The summary section takes the built-in names even if it has a dictionary of its own.
        // Other sections start from an empty dictionary, so names never carry over from the
        // section before.
        if (id == FormatId::kSummaryInformation) {
            names.loadSummaryNames();
        } else {
            const int32_t k = section.findProperty(PropertySection::kDictionaryId);
            names.reset();
            if (k >= 0) {
                int32_t available = 0;
                const uint8_t *data = section.getPropertyData(k, &available);
                // The dictionary has no type field, so the word read by getPropertyType() is its
                // entry count and the data begins at its first entry.
                names.load(section.getPropertyType(k), data, data + available, section.getCodePage());
            }
        }
        for (int32_t k = 0; k < section.getCount(); ++k) {
            const int32_t pid = section.getPropertyId(k);
            if (pid == PropertySection::kDictionaryId || pid == PropertySection::kCodePageId || !section.isText(k))
                continue;
            const char *name = names.lookup(pid);
            if (name == nullptr || section.getString(k, text) != 0 || text.isBlank())
                continue;
            visitor.visit(name, pid, text.c_str());
            ++visited;
        }
    }
    return visited;
}

namespace {

class FieldWriter : public PropertyVisitor {
public:
    explicit FieldWriter(RtfMaker &rtf) : rtf_(rtf) {}
    void visit(const char *name, int32_t, const char *text) override { rtf_.putLabeledField(name, text); }

private:
    RtfMaker &rtf_;
};

} // namespace

int32_t PropertySet::writeFields(RtfMaker &rtf) const
{
    if (!valid_) {
        rtf.clear();
        return 0;
    }
    FieldWriter writer(rtf);
    return visitTextFields(writer);
}
