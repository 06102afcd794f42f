/*
 * Builds, splits and converts container paths held as one text, with a small table of offsets that
 * says where each level starts. The table is derived from the text, so each constructor,
 * assignment and append ends in scanLevels, and the readers (getLevel, getDisplayName,
 * getMemberName) rely on it being current. The setters put the new path together in a separate
 * string and assign it only once it is known to fit.
 */
#include "import/containerfilename.h"

#include "objects/strings/cstrings.h"

#include <cstdio>
#include <cstring>

ContainerFilename::ContainerFilename() : XFilename()
{
    scanLevels();
}

ContainerFilename::ContainerFilename(const char *text) : XFilename(text)
{
    scanLevels();
}

ContainerFilename::ContainerFilename(const XString &text) : XFilename(text)
{
    scanLevels();
}

ContainerFilename::ContainerFilename(const ContainerFilename &other) : XFilename(other)
{
    scanLevels();
}

ContainerFilename &ContainerFilename::operator=(const char *text)
{
    XFilename::operator=(text);
    scanLevels();
    return *this;
}

ContainerFilename &ContainerFilename::operator=(const XString &text)
{
    XFilename::operator=(text);
    scanLevels();
    return *this;
}

ContainerFilename &ContainerFilename::operator=(const ContainerFilename &other)
{
    if (this != &other) {
        XFilename::operator=(other);
        scanLevels();
    }
    return *this;
}

bool ContainerFilename::isContainerName(const char *text)
{
    return text != nullptr &&
           (std::strchr(text, '>') != nullptr || std::strstr(text, kDisplaySeparator) != nullptr);
}

void ContainerFilename::displayNameOf(const char *text, XString &out)
{
    const ContainerFilename name(text);
    name.getDisplayName(out);
}

// Rebuilds the level table from the text. For "/a.zip>0|inner.zip>1a|note.txt" the '>' stand at 6
// and 18, so the levels start at 7 and 19.
void ContainerFilename::scanLevels()
{
    levelCount_ = 0;
    int32_t found = 0;
    for (int32_t i = 0; i < length(); ++i) {
        if (c_str()[i] != '>')
            continue;
        if (found < kMaxLevels)
            levelStart_[found] = static_cast<int16_t>(i + 1);
        // Counted on past the end of the table, so that a text with too many levels can be told
        // from one with exactly kMaxLevels.
        ++found;
    }
    levelCount_ = static_cast<int16_t>(found <= kMaxLevels ? found : 0);
}

int ContainerFilename::setFromDisplayName(const char *text)
{
    if (text == nullptr)
        text = "";
    const char *sep = std::strstr(text, kDisplaySeparator);
    if (sep == nullptr) {
        if (std::strlen(text) >= static_cast<size_t>(capacity()))
            return -1;
        *this = text;
        return 0;
    }
    const size_t sepLength = std::strlen(kDisplaySeparator);
    // Ample room: each four-character separator shrinks to the two characters ">|", so the
    // internal form is never longer than the display text.
    XString built(static_cast<int32_t>(std::strlen(text) * 2 + 16));
    built.append(text, static_cast<int32_t>(sep - text));
    int32_t levels = 0;
    // Each pass adds one level, the last part running to the end of the text: "/a.zip -> inner.zip
    // -> note.txt" becomes "/a.zip>|inner.zip>|note.txt". A separator at the very end still adds a
    // level, with an empty name.
    for (const char *part = sep + sepLength;; ) {
        const char *next = std::strstr(part, kDisplaySeparator);
        const int32_t n = next ? static_cast<int32_t>(next - part) : static_cast<int32_t>(std::strlen(part));
        built << ">|";
        built.append(part, n);
        ++levels;
        if (next == nullptr)
            break;
        part = next + sepLength;
    }
    if (levels > kMaxLevels || built.length() >= capacity())
        return -1;
    *this = built;
    return 0;
}

void ContainerFilename::getDisplayName(XString &out) const
{
    out.clear();
    if (levelCount_ == 0) {
        out = *this;
        return;
    }
    getContainerFile(out);
    XString name;
    for (int32_t level = 0; level < levelCount_; ++level) {
        getLevelName(level, name);
        out << kDisplaySeparator << name;
    }
}

void ContainerFilename::getContainerFile(XString &out) const
{
    out.clear();
    const int32_t cut = find('>');
    if (cut < 0)
        out = *this;
    else
        out.append(c_str(), cut);
}

int ContainerFilename::setContainerFile(const char *path)
{
    XString built(capacity() + 1);
    built << path;
    const int32_t cut = find('>');
    // Copied from the first '>' onward, so the levels keep their indexes and names.
    if (cut >= 0)
        built << ptrAt(cut);
    if (built.length() >= capacity() || (path && std::strlen(path) >= static_cast<size_t>(capacity())))
        return -1;
    *this = built;
    return 0;
}

int ContainerFilename::getLevel(int32_t level, uint32_t &index, XString &name) const
{
    index = 0;
    name.clear();
    if (level < 0 || level >= levelCount_)
        return -1;
    const int32_t start = levelStart_[level];
    // The next level's start lies just after its '>', so one less leaves that '>' out. With starts
    // 7 and 19, level 0 covers 7 up to but not including 18.
    const int32_t end = level + 1 < levelCount_ ? levelStart_[level + 1] - 1 : length();
    const char *text = c_str();
    // A level that begins with '|' has no index and keeps the 0 set above; "1a|note.txt" gives 26.
    if (start < end && text[start] != '|')
        index = hexToLong(text + start);
    // The name lies within this level: a level without '|' has none, and
    // never borrows the next level's name.
    for (int32_t i = start; i < end; ++i) {
        if (text[i] == '|') {
            name.append(text + i + 1, end - i - 1);
            break;
        }
    }
    return 0;
}

int ContainerFilename::getLevelName(int32_t level, XString &name) const
{
    uint32_t index;
    return getLevel(level, index, name);
}

void ContainerFilename::getMemberName(XString &out) const
{
    out.clear();
    if (levelCount_ > 0)
        getLevelName(levelCount_ - 1, out);
}

int ContainerFilename::appendRaw(const XString &level)
{
    // A '>' in the text together with a level count of 0 means that scanLevels found too many
    // levels, so such a path is refused as full as well.
    if (levelCount_ >= kMaxLevels || (find('>') >= 0 && levelCount_ == 0))
        return -1;
    if (length() + level.length() >= capacity())
        return -1;
    XString::operator<<(level);
    scanLevels();
    return 0;
}

int ContainerFilename::appendLevel(const char *name)
{
    XString level(static_cast<int32_t>((name ? std::strlen(name) : 0) + 8));
    level << ">|" << name;
    return appendRaw(level);
}

int ContainerFilename::appendLevel(uint32_t index, const char *name)
{
    // The 16 extra characters cover '>', '|' and the at most eight hex digits of a 32-bit index.
    XString level(static_cast<int32_t>((name ? std::strlen(name) : 0) + 16));
    char hex[16];
    std::snprintf(hex, sizeof hex, "%x", index);
    level << '>' << hex << '|' << name;
    return appendRaw(level);
}
