/*
 * Keeps a list of viewer names with file-name patterns and puts each pair onto the matching node
 * of the global viewer table. Text arrives through readText, add or set, is split by fill, and
 * reaches the registry through applyEntry; restoreViewer undoes that from the node's registered
 * pattern text and a confidence saved before the first change. readText only fills the table, so
 * apply must follow before the entries take effect. The saved confidences are shared by every
 * table in the process. isProtectedFile stands apart and judges a file by its type code and name.
 */
#include "import/filetypetable.h"

#include "import/importfile.h"
#include "import/viewertable.h"
#include "objects/strings/cstrings.h"
#include "objects/messages/messagehandler.h"
#include "objects/messages/messagenumbers.h"
#include "objects/setup/optionsbuf.h"
#include "objects/setup/workfilename.h"

#include <istream>
#include <map>
#include <ostream>
#include <string>

namespace {

// joinPatterns writes a blank between patterns and the blank is in this set, so a joined line
// splits into single patterns again when it is read back.
constexpr const char *kPatternSeparators = " ,;";
// How the registry splits a viewer's registered pattern text.
constexpr const char *kRegistrySeparators = " ;,\t";

// The confidence each viewer had before the table first changed it, by
// lower-cased viewer name (a name stays valid when a plug-in is unloaded,
// a node would not).
std::map<std::string, int32_t> &registeredConfidence()
{
    // Built on the first call, so it does not depend on the order in which static objects of other
    // sources are set up.
    static std::map<std::string, int32_t> table;
    return table;
}

std::string lowerName(const char *name)
{
    XString text(name);
    text.toLower();
    return text.c_str();
}

// The node an entry of this name applies to: of several nodes of the name
// the first without registered patterns (so the "Ansi" fallback with its
// "*" is never taken), else the first.
ViewerNode *targetNode(const char *name)
{
    ViewerNode *first = nullptr;
    for (ViewerNode *node = ViewerTable::global().first(); node != nullptr; node = node->next) {
        if (XString(node->name()).compareNoCase(name) != 0)
            continue;
        if (node->patternText.isBlank())
            return node;
        if (first == nullptr)
            first = node;
    }
    return first;
}

// Must run before a caller writes patternConfidence: the first call for a name stores the value
// found in the node, and later calls return the stored one. If an entry has raised 20 to 50, the
// next call still gives 20.
int32_t originalConfidence(ViewerNode &node)
{
    auto &saved = registeredConfidence();
    const std::string key = lowerName(node.name());
    auto it = saved.find(key);
    if (it == saved.end())
        it = saved.emplace(key, node.info.patternConfidence).first;
    return it->second;
}

void joinPatterns(const StringSet &patterns, XString &out)
{
    out.clear();
    for (int32_t i = 0; i < patterns.count(); ++i) {
        if (i > 0)
            out << ' ';
        out << patterns.getString(i);
    }
}

} // namespace

FileTypeTableEntry::FileTypeTableEntry() : patterns(FileTypeTable::kPatternTextSize)
{
    typeName[0] = '\0';
}

FileTypeTable::FileTypeTable() : GlobalSetupObject(kFileFileTypes), count_(0)
{
    setTextForm(1);
}

FileTypeTable::FileTypeTable(const FileTypeTable &other) : GlobalSetupObject(other), count_(0)
{
    *this = other;
}

FileTypeTable &FileTypeTable::operator=(const FileTypeTable &other)
{
    if (this == &other)
        return *this;
    GlobalSetupObject::operator=(other);
    count_ = other.count_;
    // Runs over the unused slots as well, so no old name or pattern stays behind in this table
    // when the other one is shorter.
    for (int32_t i = 0; i < kSlots; ++i) {
        strCopy(entries_[i].typeName, other.entries_[i].typeName, FileTypeTableEntry::kNameSize);
        entries_[i].patterns.copyFrom(other.entries_[i].patterns);
    }
    return *this;
}

FileTypeTable::~FileTypeTable() = default;

FileTypeTable &FileTypeTable::global()
{
    static FileTypeTable table;
    return table;
}

const char *FileTypeTable::getTypeName(int32_t i) const
{
    return i >= 0 && i < count_ ? entries_[i].typeName : "";
}

// The pattern text is cut to 79 characters before it is split, so a longer list loses patterns at
// its end and the last one kept may be shortened.
void FileTypeTable::fill(FileTypeTableEntry &entry, const char *typeName, const char *patternText)
{
    strCopy(entry.typeName, typeName, FileTypeTableEntry::kNameSize);
    char text[kPatternTextSize];
    strCopy(text, patternText, sizeof text);
    entry.patterns.clear();
    entry.patterns.split(text, kPatternSeparators);
}

void FileTypeTable::writeText(std::ostream &out)
{
    OptionsBuf block(kTitle);
    block.putShort("Count", count_);
    XString patterns(kPatternTextSize);
    for (int32_t i = 0; i < count_; ++i) {
        block.beginSection(i);
        block.putString("Type", entries_[i].typeName);
        joinPatterns(entries_[i].patterns, patterns);
        block.putString("Pattern", patterns.c_str());
    }
    out << kTitle << "\r\n";
    const char *p = block.text().c_str();
    while (*p != '\0') {
        const char *end = p;
        while (*end != '\0' && *end != '\n')
            ++end;
        if (end > p) {
            out.write(p, end - p);
            out << "\r\n";
        }
        // Steps over the line feed, but stays on the terminating zero when the last line has none,
        // so that the outer loop ends there.
        p = *end == '\n' ? end + 1 : end;
    }
}

int FileTypeTable::readText(std::istream &in)
{
    OptionsBuf block(kTitle);
    std::string line;
    bool found = false;
    while (std::getline(in, line)) {
        // getline takes off the line feed only; the CR of the endings that writeText produces has
        // to go here, or it would become part of the values.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        if (!found) {
            // Only the start of the line has to match, so text after the title is accepted, while
            // a line shorter than the title compares unequal.
            found = line.compare(0, std::string(kTitle).size(), kTitle) == 0;
            continue;
        }
        if (line.size() >= OptionsBuf::kLineSize)
            line.resize(OptionsBuf::kLineSize - 1);
        if (!line.empty())
            block.appendText(line.c_str());
    }
    // Leaves before count_ is touched, so the table keeps its present entries when the title is
    // not found.
    if (!found)
        return -1;
    int32_t stored = 0;
    block.getLong("Count", stored);
    // The count comes from the file: no more sections than its text can
    // hold ("\n[i]" takes four bytes at least) are looked for.
    const int32_t possible = block.text().length() / 4;
    if (stored > possible)
        stored = possible;
    count_ = 0;
    char name[FileTypeTableEntry::kNameSize];
    char patterns[kPatternTextSize];
    // A negative count makes no pass. A section that cannot be selected uses no slot: with Count 3
    // and only sections 0 and 2 present, section 2 becomes entry 1.
    for (int32_t i = 0; i < stored && count_ < kSlots; ++i) {
        if (block.selectSection(i) != 0)
            continue;
        name[0] = patterns[0] = '\0';
        block.getString("Type", name, sizeof name);
        block.getString("Pattern", patterns, sizeof patterns);
        fill(entries_[count_], name, patterns);
        ++count_;
    }
    block.selectAll();
    return 0;
}

bool FileTypeTable::applyEntry(const FileTypeTableEntry &entry)
{
    ViewerNode *node = targetNode(entry.typeName);
    if (node == nullptr)
        return false;
    const int32_t original = originalConfidence(*node);
    // The node's own patterns are taken from its registered text, not from node->patterns, so
    // patterns of an earlier application do not pile up when an entry is applied again.
    StringSet patterns(entry.patterns);
    if (!node->patternText.isBlank()) {
        StringSet own(node->patternText.c_str(), kRegistrySeparators);
        patterns.appendMissing(own);
    }
    node->patterns.copyFrom(patterns);
    // A node without registered patterns gets 50 whatever it had. Otherwise the higher of 50 and
    // the saved value counts: 30 becomes 50, 80 stays 80. Starting from the saved value makes
    // repeated application give the same result.
    node->info.patternConfidence = node->patternText.isBlank() || original < kConfidence ? kConfidence : original;
    return true;
}

// Rebuilds the patterns from patternText, which applyEntry leaves alone, so it can be repeated and
// also works for a viewer that no entry has changed.
bool FileTypeTable::restoreViewer(const char *typeName)
{
    ViewerNode *node = targetNode(typeName);
    if (node == nullptr)
        return false;
    const int32_t original = originalConfidence(*node);
    node->patterns.clear();
    if (!node->patternText.isBlank())
        node->patterns.split(node->patternText.c_str(), kRegistrySeparators);
    node->info.patternConfidence = original;
    return true;
}

int FileTypeTable::add(const char *typeName, const char *patternText)
{
    // The limit is below the array size; a table read from a stream may already hold 10 entries,
    // and then nothing can be added either.
    if (count_ >= kMaxAdded)
        return -1;
    fill(entries_[count_], typeName, patternText);
    // The result is not passed on: an entry whose viewer is not registered is still kept, and a
    // later apply can reach the viewer once it is.
    applyEntry(entries_[count_]);
    ++count_;
    return 0;
}

int FileTypeTable::set(int32_t i, const char *typeName, const char *patternText)
{
    // The new entry then lands at count_ and not at i, and the result can be -1 when the table is
    // full.
    if (i < 0 || i >= count_)
        return add(typeName, patternText);
    fill(entries_[i], typeName, patternText);
    applyEntry(entries_[i]);
    return 0;
}

void FileTypeTable::remove(int32_t i)
{
    if (i < 0 || i >= kSlots)
        return;
    // Copied because the shift below overwrites the slot, while the name is needed once more after
    // it.
    char removed[FileTypeTableEntry::kNameSize];
    strCopy(removed, entries_[i].typeName, sizeof removed);
    // Has to come before the loop at the end: a restore after it would take away the patterns that
    // a remaining entry gives the same viewer.
    restoreViewer(removed);
    if (i >= count_)
        return;
    // Closes the gap: with 4 entries and i = 1, slots 2 and 3 move to 1 and 2, and slot 3 is then
    // emptied.
    for (int32_t j = i; j + 1 < count_; ++j) {
        strCopy(entries_[j].typeName, entries_[j + 1].typeName, FileTypeTableEntry::kNameSize);
        entries_[j].patterns.copyFrom(entries_[j + 1].patterns);
    }
    --count_;
    entries_[count_].typeName[0] = '\0';
    entries_[count_].patterns.clear();
    // Another entry may name the same viewer: it keeps its patterns.
    for (int32_t j = 0; j < count_; ++j)
        if (XString(entries_[j].typeName).compareNoCase(removed) == 0)
            applyEntry(entries_[j]);
}

void FileTypeTable::getPatterns(int32_t i, char *buffer, int32_t size) const
{
    if (buffer == nullptr || size < 1)
        return;
    // Set before the index is checked, so an index not in use yields an empty string and not the
    // buffer's old contents.
    buffer[0] = '\0';
    if (i < 0 || i >= count_)
        return;
    XString text(kPatternTextSize * 4);
    joinPatterns(entries_[i].patterns, text);
    strCopy(buffer, text.c_str(), size);
}

// When two entries lead to the same node the later one wins, since applyEntry replaces the node's
// patterns.
void FileTypeTable::apply()
{
    for (int32_t i = 0; i < count_; ++i)
        applyEntry(entries_[i]);
}

// Only the registry is put back; the entries and count_ stay, so apply can install them again.
void FileTypeTable::clearAll()
{
    for (int32_t i = 0; i < count_; ++i)
        if (!restoreViewer(entries_[i].typeName))
            break;
}

// Compares slot by slot, so the same entries in another order are unequal; type names that differ
// only in case are equal.
bool FileTypeTable::operator==(const FileTypeTable &other) const
{
    if (count_ != other.count_)
        return false;
    for (int32_t i = 0; i < count_; ++i) {
        if (XString(entries_[i].typeName).compareNoCase(other.entries_[i].typeName) != 0)
            return false;
        if (!entries_[i].patterns.equals(other.entries_[i].patterns))
            return false;
    }
    return true;
}

int32_t isProtectedFile(const char *name, int32_t quiet)
{
    ImportFile file;
    if (name == nullptr || file.openFile(name) != 0)
        return 0;
    const int32_t code = file.getTypeCode();
    file.close();
    bool isProtected = code == 100 || code == 101 || code == 201 || code == 205 || code == 206 ||
                       (code >= 209 && code <= 220) || code == 222;
    if (!isProtected) {
        // The whole name: a long path cut short would hide its extension.
        XString text(name);
        // The patterns below are in capitals, so "setup.exe" has to become "SETUP.EXE" to match
        // whatever wildcardMatch does about case.
        text.toUpper();
        for (const char *pattern : {"*.EXE", "*.COM", "*.OVL", "*.OBJ"})
            isProtected = isProtected || wildcardMatch(text.c_str(), pattern);
    }
    if (isProtected && !quiet)
        messageHandler.showMsg(msgProtectedFileType);
    return isProtected ? 1 : 0;
}
