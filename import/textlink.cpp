/*
 * Converts a link between its parts and its encoded option string, and finds the file a link
 * names. setPosition(), setItemNumber(), setJump() and setImage() each start from an empty link
 * and raise the flag for what they store; format() writes items according to those flags and the
 * filled names, and parse() rebuilds the state from such a text. An image link packs its four
 * parts into the file name field, which getImage() takes apart again. Positions and item numbers
 * share one value and are told apart by their flags.
 */
#include "import/textlink.h"

#include "import/importfile.h"
#include "import/importfileinfo.h"
#include "import/optionparser.h"
#include "import/retrdocinfo.h"
#include "import/textformat.h"
#include "objects/strings/cstrings.h"

#include <sys/stat.h>

#include <cstring>

namespace {

// Leading-digit conversion of a link number, clamped to 32 bits.
int32_t linkNumber(const char *text)
{
    const char *p = text;
    while (*p == ' ' || *p == '\t')
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        // The cap is one above INT32_MAX so that "-2147483648" keeps its exact value; without a
        // minus sign the same digits are brought down to 2147483647 below. Capping at each digit
        // also keeps the 64-bit value from overflowing on a long run of digits.
        if (value > INT32_MAX + int64_t{1})
            value = INT32_MAX + int64_t{1};
    }
    if (negative)
        value = -value;
    if (value > INT32_MAX)
        value = INT32_MAX;
    return static_cast<int32_t>(value);
}

// Doubles a '*' in the value so that parse() does not take it for the start of an item: 'F' with
// "a*b" gives "*Fa**b ".
void putItem(XString &out, char letter, const char *value)
{
    out << '*' << letter;
    optionQuote(out, value, '*');
    out << ' ';
}

void putItem(XString &out, char letter, int32_t value)
{
    out << '*' << letter << value << ' ';
}

// Looks the whole name up, never as a pattern: a Linux name may hold '*'.
bool pathExists(const char *path)
{
    // stat() follows symbolic links and succeeds for folders too, so a name that leads to a folder
    // counts as existing.
    struct stat st;
    return path[0] != '\0' && stat(path, &st) == 0;
}

} // namespace

// record_ is declared before hits_ and map_ and so is initialized first; the two pointers are
// taken from it and stay valid as long as the record does.
TextLink::TextLink()
    : record_(new RetrDocInfo), hits_(&record_->hits()), map_(&record_->map()), info_(new ImportFileInfo)
{
    clear();
}

TextLink::~TextLink()
{
    clear();
    delete record_;
    delete info_;
}

TextLink &TextLink::operator=(const TextLink &other)
{
    if (this == &other)
        return *this;
    // The contents are copied into this link's own record, so hits_ and map_ keep pointing to the
    // right place and need no assignment.
    record_->copyFrom(*other.record_);
    wValue_ = other.wValue_;
    hitCount_ = other.hitCount_;
    fileName_ = other.fileName_;
    jumpName_ = other.jumpName_;
    altName_ = other.altName_;
    flags_ = other.flags_;
    value_ = other.value_;
    spare_ = other.spare_;
    return *this;
}

void TextLink::clear()
{
    record_->clear();
    value_ = 0;
    wValue_ = 0;
    hitCount_ = 0;
    fileName_.clear();
    jumpName_.clear();
    altName_.clear();
    flags_ = 0;
    spare_ = 0;
}

void TextLink::setPosition(int32_t position)
{
    // clear() also empties the names and the record, so a file name for this link has to be set
    // after this call.
    clear();
    value_ = position;
    flags_ |= kPosition;
}

void TextLink::setPositionFlag(bool on)
{
    if (on)
        flags_ |= kPosition;
    else
        flags_ &= ~kPosition;
}

void TextLink::setItemNumber(int32_t number)
{
    clear();
    value_ = number;
    flags_ |= kItemNumber;
}

// The arguments must not come from this link's own names, since clear() empties those before they
// are read.
void TextLink::setJump(const char *jumpName, const char *fileName)
{
    clear();
    flags_ |= kJump;
    fileName_ = fileName;
    jumpName_ = jumpName;
}

void TextLink::setImage(const ImageLinkInfo &image)
{
    clear();
    flags_ |= kImage;
    // image.type may fill all its 8 bytes without a terminator; the copy is cut to 7 characters
    // and terminated before it is appended as a string.
    char type[sizeof image.type];
    std::memcpy(type, image.type, sizeof type);
    type[sizeof type - 1] = '\0';
    XString field(XFilename::kCapacity + 64);
    field << image.fileName << kImageSeparator;
    // Offset and length go out in hex, so offset 4096 and length 32 appear as "1000" and "20", the
    // form getImage() reads back with hexToLong().
    field.setHex();
    field << image.offset << kImageSeparator << image.length << kImageSeparator;
    field.setDecimal();
    field << type;
    fileName_ = field;
}

int TextLink::getImage(ImageLinkInfo &image) const
{
    if (!isImage())
        return -1;
    const char *text = fileName_.c_str();
    const char *first = std::strchr(text, kImageSeparator);
    const char *second = first != nullptr ? std::strchr(first + 1, kImageSeparator) : nullptr;
    const char *third = second != nullptr ? std::strchr(second + 1, kImageSeparator) : nullptr;
    // All three separators must be found before anything is written to image, which leaves it
    // untouched on failure.
    if (third == nullptr)
        return -1;
    XString part(XFilename::kCapacity);
    part.append(text, static_cast<int32_t>(first - text));
    image.fileName = part;
    part.clear();
    part.append(first + 1, static_cast<int32_t>(second - first - 1));
    image.offset = hexToLong(part.c_str());
    part.clear();
    part.append(second + 1, static_cast<int32_t>(third - second - 1));
    image.length = hexToLong(part.c_str());
    // Zeroing first and copying at most 7 characters leaves the type terminated, even when the
    // field holds a longer one.
    std::memset(image.type, 0, sizeof image.type);
    std::strncpy(image.type, third + 1, sizeof image.type - 1);
    return 0;
}

void TextLink::format(XString &out) const
{
    // Just one name is written: the image field, else the file name, else the alternate name,
    // which is therefore lost in the encoded form when a file name is present. A file "a.txt" with
    // position 12 gives "*Fa.txt *@12 ".
    out.clear();
    if (isImage())
        putItem(out, 'G', fileName_.c_str());
    else if (!fileName_.isBlank())
        putItem(out, 'F', fileName_.c_str());
    else if (!altName_.isBlank())
        putItem(out, 'E', altName_.c_str());
    if (hasCFlag())
        out << "*C ";
    if (hasItemNumber())
        putItem(out, 'X', value_);
    if (hasPosition())
        putItem(out, '@', value_);
    // Zero needs no item, because parse() starts from clear() and so yields 0 when W is absent.
    if (wValue_ != 0)
        putItem(out, 'W', wValue_);
    if (hasJump())
        putItem(out, 'J', jumpName_.c_str());
}

void TextLink::parse(const char *text)
{
    clear();
    if (text == nullptr)
        return;
    if (std::strchr(text, '*') == nullptr) {
        fileName_ = text;
        return;
    }
    OptionParser options;
    options.setSeparator('*');
    const int32_t count = options.parse(text);
    for (int32_t i = 0; i < count; ++i) {
        const char *value = options.valueAt(i);
        switch (options.letterAt(i)) {
        case '@':
            // '@' and 'X' both store into value_; if a text holds both, both flags are set and the
            // later item's number remains.
            value_ = linkNumber(value);
            flags_ |= kPosition;
            break;
        case 'C':
            flags_ |= kCFlag;
            break;
        case 'E':
            altName_ = value;
            break;
        case 'F':
            fileName_ = value;
            break;
        case 'G':
            fileName_ = value;
            flags_ |= kImage;
            break;
        case 'J':
            flags_ |= kJump;
            jumpName_ = value;
            break;
        case 'W':
            wValue_ = linkNumber(value);
            break;
        case 'X':
            value_ = linkNumber(value);
            flags_ |= kItemNumber;
            break;
        default:
            break;
        }
    }
}

void makeImageLink(const ImageLinkInfo &image, TextFormat &format)
{
    TextLink link;
    link.setImage(image);
    XString text(XFilename::kCapacity + 80);
    link.format(text);
    format.putImageLink(text.c_str());
}

int resolveLinkFile(XString &name, const char *base)
{
    if (name.isBlank())
        return 0;
    const ImportFileHooks::ContainerName isContainer = ImportFile::hooks().isContainerName;
    // Container paths are returned before the backslashes are translated, so they keep their exact
    // spelling.
    if (isContainer != nullptr && isContainer(name.c_str()))
        return 0;
    // Links written on Windows name folders with '\'.
    name.translate("\\", "/");
    if (pathExists(name.c_str()))
        return 0;
    XString baseFolder(XFilename::kCapacity), baseName(XFilename::kCapacity);
    XFilename(base != nullptr ? base : "").split(baseFolder, baseName);
    XString linkFolder(XFilename::kCapacity), linkName(XFilename::kCapacity);
    XFilename(name).split(linkFolder, linkName);
    char candidate[XFilename::kCapacity];
    // With base "/docs/a/main.htm" and name "img/x.gif", this tries "/docs/a/img/x.gif"; the
    // sibling step after it tries "/docs/a/x.gif", for documents whose linked files were gathered
    // into one folder.
    if (!baseFolder.isBlank() &&
        makeAbsolutePath(candidate, sizeof candidate, baseFolder.c_str(), name.c_str()) == 0 &&
        pathExists(candidate)) {
        name = candidate;
        return 0;
    }
    XFilename sibling(baseFolder);
    if (!linkName.isBlank() && sibling.append(linkName.c_str()) == 0 && pathExists(sibling.c_str())) {
        name = sibling;
        return 0;
    }
    return -1;
}
