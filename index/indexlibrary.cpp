/*
 * Keeps a fixed array of up to 100 named index folders, reads and writes it as a text file, and
 * remembers which entries are selected. Lookups turn a name or path into a position; adding,
 * renaming or removing an entry sorts the array, so positions taken earlier go stale. Those three
 * changes set dirty_ and save at once, while the selection goes to a file of its own. Resolved
 * paths are handed out through the one text scratch_. The library has to be loaded before its
 * selection, because selection lines are matched against the entries present.
 */
#include "index/indexlibrary.h"

#include "index/indexdefaults.h"

#include "io/fileops.h"
#include "io/iofile.h"
#include "io/openmode.h"
#include "io/replacementfile.h"
#include "objects/strings/cstrings.h"
#include "objects/messages/debuglog.h"
#include "objects/strings/dstring.h"
#include "objects/memory/enginealloc.h"
#include "objects/messages/messagehandler.h"
#include "objects/messages/messagenumbers.h"
#include "objects/strings/tokenstring.h"
#include "objects/setup/workfilename.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

namespace {

constexpr int32_t kNameChars = IndexLibraryEntry::kNameSize - 1;
constexpr int32_t kPathChars = IndexLibraryEntry::kPathSize - 1;
// Room for an entry line of the longest name and path with its quotes,
// separators and trailing blanks; a longer line is damaged.
constexpr int32_t kLineCapacity = 2048;
constexpr int32_t kSelectionLineChars = 79;

// std::isspace is defined for unsigned char values and EOF, so a byte of 128 or more must be cast
// first where char is signed.
bool isSpace(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Trimmed at both ends and cut to 39 characters (and trimmed again, so a
// cut never leaves a blank at the end): the form in which names are stored
// and looked up, so that a name once stored is found again.
void normalizeName(const char *name, char (&out)[IndexLibraryEntry::kNameSize])
{
    while (isSpace(*name))
        ++name;
    int32_t length = 0;
    while (length < kNameChars && name[length] != '\0')
        ++length;
    // The cut can land just after a blank: a name whose 39th character is a blank comes out with
    // 38 characters or fewer. As length is at most 39, the terminator below fits the 40-byte
    // array.
    while (length > 0 && isSpace(name[length - 1]))
        --length;
    std::memcpy(out, name, static_cast<size_t>(length));
    out[length] = '\0';
}

// Changes a to z and leaves other bytes alone, so matching and sorting do not depend on the
// locale; an accented letter in its two cases counts as two different letters.
char upperAscii(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Orders by unsigned byte value after upper-casing, so bytes from 128 up sort after ASCII. A name
// that is the start of another comes first: for "Law" and "laws" the first difference is the
// terminator against 'S', which gives -1.
int compareNamesNoCase(const char *a, const char *b)
{
    for (;; ++a, ++b) {
        const unsigned char ca = static_cast<unsigned char>(upperAscii(*a));
        const unsigned char cb = static_cast<unsigned char>(upperAscii(*b));
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (ca == '\0')
            return 0;
    }
}

// The library file holds names and paths between double quotes, one entry
// a line: a quote or a line end inside either would not read back as it was.
bool isStorable(const char *text)
{
    // Without the cast, bytes from 128 up would be negative where char is signed and would be
    // refused as control characters.
    for (; *text != '\0'; ++text)
        if (*text == '"' || static_cast<unsigned char>(*text) < 32)
            return false;
    return true;
}

// The next line into `line`; -1 at the end, 1 for a line longer than the
// text can hold (its rest consumed), else 0.
int readWholeLine(InputBuffer &in, XString &line)
{
    // The length of a line is judged by how far the input position moved, since a cut text does
    // not show that it was cut. A call that moves nothing counts as the end, which keeps loops
    // that read until -1 from running forever.
    const int32_t start = in.position();
    if (in.readLine(line) < 0)
        return -1;
    const int32_t consumed = in.position() - start;
    if (consumed <= 0)
        return -1;
    return consumed >= line.capacity() ? 1 : 0;
}

// Reads digits up to the first other character and gives 0 when there are none. The limit is
// tested after each digit, so a long row of digits cannot overflow n: with limit 100, "250" goes
// 2, 25, 250 and returns 100.
int32_t leadingNumber(const char *text, int32_t limit)
{
    while (isSpace(*text))
        ++text;
    int32_t n = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        n = n * 10 + (*text - '0');
        if (n > limit)
            return limit;
    }
    return n;
}

}  // namespace

IndexLibrary::IndexLibrary()
{
    // If this allocation fails, count_ stays 0, so loops over the entries do nothing, and isFull()
    // makes the adding methods refuse before they touch the array.
    entries_ = static_cast<IndexLibraryEntry *>(
        engineAlloc(sizeof(IndexLibraryEntry) * kMaxEntries, "index\\IXLIB", __LINE__));
    if (entries_ != nullptr)
        std::memset(entries_, 0, sizeof(IndexLibraryEntry) * kMaxEntries);
}

IndexLibrary::~IndexLibrary()
{
    engineFree(entries_);
}

// The switch is shared by all IndexLibrary objects and takes effect when a path is next made
// relative; entries already stored keep their form.
void IndexLibrary::setRelativePaths(bool on)
{
    indexDefaults().relativePaths = on ? 1 : 0;
}

bool IndexLibrary::relativePaths()
{
    return indexDefaults().relativePaths != 0;
}

// ---- lookups -----------------------------------------------------------------

int32_t IndexLibrary::findName(const char *name) const
{
    // normalizeName reads through its pointer, so null has to be turned away first; a blank name
    // would become an empty key.
    if (isBlank(name))
        return -1;
    char key[IndexLibraryEntry::kNameSize];
    normalizeName(name, key);
    // Entries read from a file or added as temporary ones may carry blanks.
    char held[IndexLibraryEntry::kNameSize];
    for (int32_t i = 0; i < count_; ++i) {
        normalizeName(entries_[i].name, held);
        if (compareNamesNoCase(held, key) == 0)
            return i;
    }
    return -1;
}

// Tries both forms of one entry before going to the next, so the first entry that matches in
// either form wins. The resolved form goes into a local buffer, so a path handed out earlier
// through scratch_ stays valid.
int32_t IndexLibrary::findPath(const char *path) const
{
    if (isBlank(path))
        return -1;
    char resolved[IndexLibraryEntry::kPathSize];
    for (int32_t i = 0; i < count_; ++i) {
        if (std::strcmp(entries_[i].path, path) == 0)
            return i;
        if (!folder_.isBlank() &&
            makeAbsolutePath(resolved, sizeof resolved, folder_.c_str(), entries_[i].path) == 0 &&
            std::strcmp(resolved, path) == 0)
            return i;
    }
    return -1;
}

const char *IndexLibrary::getName(int32_t position) const
{
    return isValid(position) ? entries_[position].name : nullptr;
}

const char *IndexLibrary::getOrigin(int32_t position) const
{
    return isValid(position) ? entries_[position].origin : nullptr;
}

int32_t IndexLibrary::getKind(int32_t position) const
{
    return isValid(position) ? entries_[position].kind : 0;
}

const char *IndexLibrary::getPath(int32_t position)
{
    return isValid(position) ? absolutePath(entries_[position].path) : nullptr;
}

// An unknown path gives position -1, which getName turns into null; pathForName relies on the same
// chain through getPath.
const char *IndexLibrary::nameForPath(const char *path) const
{
    return getName(findPath(path));
}

const char *IndexLibrary::pathForName(const char *name)
{
    return getPath(findName(name));
}

const char *IndexLibrary::relativePath(const char *path)
{
    if (path == nullptr)
        return nullptr;
    char relative[IndexLibraryEntry::kPathSize];
    if (relativePaths() && !folder_.isBlank() && !isBlank(path) &&
        makeRelativePath(relative, sizeof relative, folder_.c_str(), path) == 0)
        scratch_ = relative;
    else
        scratch_ = path;
    return scratch_.c_str();
}

const char *IndexLibrary::absolutePath(const char *path)
{
    if (path == nullptr)
        return nullptr;
    // With no folder there is nothing to resolve against, so the path goes out as stored. The
    // length test applies the same 511-character limit that the buffer sets in the other case.
    if (folder_.isBlank()) {
        if (std::strlen(path) > static_cast<size_t>(kPathChars))
            return nullptr;
        scratch_ = path;
        return scratch_.c_str();
    }
    char resolved[IndexLibraryEntry::kPathSize];
    if (makeAbsolutePath(resolved, sizeof resolved, folder_.c_str(), path) != 0)
        return nullptr;
    scratch_ = resolved;
    return scratch_.c_str();
}

// Has to run while folder_ is still the folder the paths were stored against. It neither sets
// dirty_ nor saves, so the resolved forms reach the file with the next save.
void IndexLibrary::makePathsAbsolute()
{
    if (folder_.isBlank())
        return;
    char resolved[IndexLibraryEntry::kPathSize];
    for (int32_t i = 0; i < count_; ++i)
        if (makeAbsolutePath(resolved, sizeof resolved, folder_.c_str(), entries_[i].path) == 0)
            strCopy(entries_[i].path, resolved, IndexLibraryEntry::kPathSize);
}

// Position 0 is also what an empty library gets, so current_ may not name an entry; sortByName
// tests it before use.
void IndexLibrary::setCurrent(int32_t position)
{
    current_ = isValid(position) ? position : 0;
}

void IndexLibrary::setCurrentByName(const char *name)
{
    setCurrent(findName(name));
}

// ---- changes -------------------------------------------------------------------

void IndexLibrary::sortByName()
{
    // Sorting moves whole entries, so the current one is remembered by name and looked up again
    // afterwards. An exact comparison is enough, because the sort changes no name.
    char currentName[IndexLibraryEntry::kNameSize] = "";
    const bool hadCurrent = isValid(current_);
    if (hadCurrent)
        strCopy(currentName, entries_[current_].name, sizeof currentName);
    std::sort(entries_, entries_ + count_, [](const IndexLibraryEntry &a, const IndexLibraryEntry &b) {
        return compareNamesNoCase(a.name, b.name) < 0;
    });
    current_ = 0;
    if (hadCurrent)
        for (int32_t i = 0; i < count_; ++i)
            if (std::strcmp(entries_[i].name, currentName) == 0) {
                current_ = i;
                break;
            }
}

// The result -1 does not mean that the change was undone: it stays in memory with dirty_ set, and
// open and create try the save again before they switch to another file.
int IndexLibrary::saveAfterChange()
{
    if (save() == 0)
        return 0;
    messageHandler.showMsgf(msgUnableToSaveLibrary, fileName_.c_str());
    return -1;
}

int IndexLibrary::addIndex(const char *name, const char *path)
{
    if (isBlank(name) || isBlank(path) || !isStorable(name) || !isStorable(path) ||
        std::strlen(path) > static_cast<size_t>(kPathChars))
        return -1;
    // isFull() also covers a missing array, so the slot at count_ is known to exist below.
    if (findName(name) >= 0 || isFull())
        return -1;
    bool anySelected = false;
    for (int32_t i = 0; i < count_; ++i)
        anySelected = anySelected || entries_[i].selected != 0;
    // The slot after the last entry is filled completely before count_ takes it in. Once
    // sortByName has run, this reference may name another entry, so nothing may be written through
    // it after the sort.
    IndexLibraryEntry &entry = entries_[count_];
    std::memset(&entry, 0, sizeof entry);
    normalizeName(name, entry.name);
    strCopy(entry.path, relativePath(path), IndexLibraryEntry::kPathSize);
    entry.kind = kKept;
    entry.origin = kOrigin;
    entry.selected = anySelected ? 0 : 1;
    ++count_;
    dirty_ = 1;
    sortByName();
    return saveAfterChange();
}

// Unlike addIndex, this does not test for quotes or control characters, make the path relative,
// set dirty_ or save, since save skips this kind of entry. The name keeps its surrounding blanks,
// which findName trims when it compares.
int IndexLibrary::addTemporaryIndex(const char *name, const char *path, const char *origin)
{
    if (isBlank(name) || isBlank(path) || std::strlen(path) > static_cast<size_t>(kPathChars))
        return -1;
    if (isFull() || findName(name) >= 0)
        return -1;
    IndexLibraryEntry &entry = entries_[count_];
    std::memset(&entry, 0, sizeof entry);
    strCopy(entry.name, name, IndexLibraryEntry::kNameSize);
    strCopy(entry.path, path, IndexLibraryEntry::kPathSize);
    entry.kind = kTemporary;
    entry.origin = origin;
    ++count_;
    sortByName();
    return 0;
}

int IndexLibrary::renameIndex(const char *oldName, const char *newName)
{
    if (isBlank(oldName) || isBlank(newName))
        return -1;
    const int32_t position = findName(oldName);
    if (position < 0) {
        messageHandler.showMsg(msgNoIndexSelected);
        return -1;
    }
    if (!isStorable(newName))
        return -1;
    char name[IndexLibraryEntry::kNameSize];
    normalizeName(newName, name);
    // The entry may find itself here: changing "reports" to "Reports" matches its own position and
    // goes on, whereas a match at another position is refused.
    const int32_t holder = findName(name);
    if (holder >= 0 && holder != position) {
        messageHandler.showMsgf(msgIndexExists, name);
        return -1;
    }
    // Must come before the sort, after which position may belong to another entry.
    std::memcpy(entries_[position].name, name, sizeof name);
    dirty_ = 1;
    sortByName();
    if (saveAfterChange() != 0)
        return -1;
    // The selection file lists names, so a selected entry would not be found again by
    // loadSelection if its old name stayed there. Writing it after the library means that a failed
    // library save leaves the selection file with the old name too.
    saveSelection();
    return 0;
}

int IndexLibrary::removeIndex(const char *name)
{
    const int32_t position = findName(name);
    if (position < 0)
        return -1;
    // Closes the gap by moving the later entries down one slot: with 5 entries and position 1, 3
    // entries move. For the last entry the count is 0 and nothing moves.
    std::memmove(entries_ + position, entries_ + position + 1,
                 sizeof(IndexLibraryEntry) * static_cast<size_t>(count_ - position - 1));
    --count_;
    std::memset(entries_ + count_, 0, sizeof(IndexLibraryEntry));
    // current_ has to be right before sortByName, which reads the name stored there. With current_
    // at 3, removing position 1 makes it 2.
    if (current_ == position)
        current_ = 0;
    else if (current_ > position)
        --current_;
    dirty_ = 1;
    sortByName();
    return saveAfterChange();
}

// ---- files -----------------------------------------------------------------------

void IndexLibrary::makeFileName(XFilename &out, const char *name)
{
    // An empty result means failure, also when the extension cannot be set; save refuses an empty
    // name and openOrCreate skips it.
    WorkFilename path(name);
    out = path;
    // An extension that already reads "ILB" in any case stays as written:
    // names differ by case here, and the file asked for is the one meant.
    if (!out.isEmpty() && !out.hasExtension("ILB") && out.setExtension("ILB") != 0)
        out.clear();
}

void IndexLibrary::setFile(const char *name)
{
    makeFileName(fileName_, name);
    folder_ = fileName_;
    folder_.removeName();
}

// As folder_ stays, stored relative paths go on resolving as before. The name need not carry the
// extension, because save passes it through makeFileName.
void IndexLibrary::setFileName(const char *name)
{
    fileName_ = name;
}

int IndexLibrary::load(const char *fileName)
{
    if (isBlank(fileName) || entries_ == nullptr)
        return -1;
    // The library is emptied before the file is tried, so a failed load loses the former entries.
    // open and create avoid that by loading into a second library.
    clear();
    setFile(fileName);
    IOFile in;
    if (in.open(fileName, kModeRead) != 0)
        return -1;
    XString line(kLineCapacity);
    if (readWholeLine(in, line) != 0 || compareNamesNoCase(line.c_str(), kTitle) != 0) {
        in.close();
        return -1;
    }
    int32_t n = 0;
    // A count line that is missing or too long leaves n at 0, and the load still succeeds with no
    // entries.
    if (readWholeLine(in, line) == 0)
        n = leadingNumber(line.c_str(), kMaxEntries);
    // n bounds the lines read, not the entries stored: a skipped line uses up a turn, and a file
    // that ends early ends the loop. As n is at most 100 and count_ starts at 0, the slot taken
    // below stays inside the array.
    for (int32_t i = 0; i < n; ++i) {
        const int got = readWholeLine(in, line);
        if (got < 0)
            break;
        if (got > 0)
            continue;
        TokenString tokens(line.c_str(), ", ", '"');
        const char *name = tokens.next();
        const char *path = name != nullptr ? tokens.next() : nullptr;
        // A path too long for its field is not cut into another path.
        if (name == nullptr || path == nullptr || name[0] == '\0' || path[0] == '\0' ||
            std::strlen(path) > static_cast<size_t>(kPathChars))
            continue;
        // clear() has zeroed the slots, so origin stays null and selected stays 0. Entries keep
        // the file's order until the next sort; findName does not mind, as it scans from the
        // start.
        IndexLibraryEntry &entry = entries_[count_++];
        strCopy(entry.name, name, IndexLibraryEntry::kNameSize);
        strCopy(entry.path, path, IndexLibraryEntry::kPathSize);
        entry.kind = kKept;
    }
    in.close();
    return 0;
}

int IndexLibrary::save()
{
    XFilename path;
    makeFileName(path, fileName_.c_str());
    if (path.isEmpty())
        return -1;
    // The new text replaces the library in one rename: a failure anywhere
    // leaves the old file whole.
    ReplacementFile replacement;
    if (replacement.open(path.c_str(), "IL~") != 0)
        return -1;
    IOFile &out = replacement.file();
    // load reads as many lines as the second line says, so the kept entries are counted first:
    // with 3 entries, one of them temporary, the file says 2 and two lines follow.
    int32_t kept = 0;
    for (int32_t i = 0; i < count_; ++i)
        kept += entries_[i].kind == kKept ? 1 : 0;
    // The longest entry line has 39 + 511 characters plus 6 for the quotes, comma and blank, 556
    // in all, against a capacity of 568.
    XString line(IndexLibraryEntry::kNameSize + IndexLibraryEntry::kPathSize + 16);
    // Once a write fails, ok stays false and the later writes are skipped, so an incomplete text
    // never reaches commit.
    bool ok = out.writeLine(kTitle) == 0;
    line << kept;
    ok = ok && out.writeLine(line.c_str()) == 0;
    for (int32_t i = 0; i < count_ && ok; ++i) {
        if (entries_[i].kind != kKept)
            continue;
        line.clear();
        line << '"' << entries_[i].name << "\", \"" << entries_[i].path << '"';
        ok = out.writeLine(line.c_str()) == 0;
    }
    if (!ok || replacement.commit() != 0)
        return -1;
    dirty_ = 0;
    return 0;
}

int IndexLibrary::open(const char *fileName)
{
    if (isBlank(fileName))
        return -1;
    if (dirty_ && save() != 0)
        messageHandler.showMsgf(msgUnableToSaveLibrary, fileName_.c_str());
    // Loading into a second library lets a failure leave this one untouched. The entries copied
    // over are unselected, as load sets no flags, so the selection has to be read again after a
    // switch.
    IndexLibrary other;
    if (other.load(fileName) != 0) {
        messageHandler.showMsgf(msgUnableToReadLibrary, fileName);
        return -1;
    }
    copyFrom(other);
    messageHandler.showMsgf(msgLibrarySelected, fileName);
    return 0;
}

int IndexLibrary::create(const char *fileName, bool quiet)
{
    if (isBlank(fileName))
        return -1;
    // The order of the tests matters: a dirty library is saved in quiet mode too, and quiet
    // suppresses just the message.
    if (dirty_ && save() != 0 && !quiet)
        messageHandler.showMsgf(msgUnableToSaveLibrary, fileName_.c_str());
    // The file that the save will replace is the one asked about.
    XFilename target;
    makeFileName(target, fileName);
    IndexLibrary fresh;
    if (fresh.load(target.c_str()) == 0 &&
        messageHandler.askMsgf(msgOverwriteLibrary, fileName) == 0)
        return -1;
    // The old file is replaced by the save's rename, not deleted first: a
    // failed create leaves it as it was.
    fresh.clear();
    // clear() has wiped the name that the load set, so it is set again. A successful save resets
    // the dirty_ flag set here, and copyFrom then passes that state on.
    fresh.setFile(fileName);
    fresh.dirty_ = 1;
    if (fresh.save() != 0) {
        if (!quiet)
            messageHandler.showMsgf(msgUnableToCreateLibrary, fileName);
        return -1;
    }
    copyFrom(fresh);
    if (!quiet)
        messageHandler.showMsgf(msgLibraryCreated, fileName);
    return 0;
}

int IndexLibrary::openOrCreate(const char *fileName)
{
    // Each step reads the file that its create would write: a library of
    // that name elsewhere (the current folder) must not let an empty one
    // replace the work folder's.
    XFilename named;
    makeFileName(named, isBlank(fileName) ? kDefaultFile : fileName);
    XFilename full;
    makeFileName(full, kDefaultFile);
    if (!named.isEmpty()) {
        if (load(named.c_str()) == 0)
            return 0;
        // create first saves a dirty library. With the flag cleared, it goes straight to making
        // the new file and does not write out what the failed load left behind.
        dirty_ = 0;
        if (create(named.c_str(), true) == 0)
            return 0;
    }
    if (!full.isEmpty()) {
        if (load(full.c_str()) == 0)
            return 0;
        dirty_ = 0;
        if (create(full.c_str(), true) == 0)
            return 0;
    }
    // Taken before the messages, whose own calls may change errno.
    const int errorNumber = errno;
    messageHandler.showMsgf(msgUnableToCreateLibrary, full.c_str());
    debugLog("Unable to create library ", full.c_str());
    debugLogValue("Errno = ", errorNumber);
    return -1;
}

// The array is zeroed but kept, so the library can be filled again without another allocation.
// scratch_ is not touched.
void IndexLibrary::clear()
{
    if (entries_ != nullptr)
        std::memset(entries_, 0, sizeof(IndexLibraryEntry) * kMaxEntries);
    count_ = 0;
    dirty_ = 0;
    current_ = 0;
    fileName_.clear();
    folder_.clear();
}

void IndexLibrary::copyFrom(const IndexLibrary &other)
{
    // Copying a library onto itself would give memcpy overlapping ranges, which it does not allow.
    if (this == &other || entries_ == nullptr || other.entries_ == nullptr)
        return;
    // The entries are copied as plain bytes, so both libraries share the origin texts by pointer;
    // names and paths are held inside the entries and become separate copies.
    std::memcpy(entries_, other.entries_, sizeof(IndexLibraryEntry) * kMaxEntries);
    count_ = other.count_;
    dirty_ = other.dirty_;
    current_ = other.current_;
    fileName_ = other.fileName_;
    folder_ = other.folder_;
}

// ---- selection ---------------------------------------------------------------------

bool IndexLibrary::isSelected(int32_t position) const
{
    return isValid(position) && entries_[position].selected != 0;
}

void IndexLibrary::setSelectedAt(int32_t position, bool on)
{
    if (isValid(position))
        entries_[position].selected = on ? 1 : 0;
}

void IndexLibrary::setSelected(const char *name, bool on)
{
    // An unknown name gives -1, which setSelectedAt ignores.
    setSelectedAt(findName(name), on);
}

void IndexLibrary::clearSelection()
{
    for (int32_t i = 0; i < count_; ++i)
        entries_[i].selected = 0;
}

int32_t IndexLibrary::firstSelected(char *name, char *path)
{
    return nextSelected(-1, name, path);
}

int32_t IndexLibrary::nextSelected(int32_t after, char *name, char *path)
{
    // The returned position is passed back as `after` to go on: with positions 2 and 5 selected,
    // -1 gives 2, 2 gives 5 and 5 gives -1. A change that sorts the entries in between can make
    // such a walk skip or repeat one.
    for (int32_t i = after < -1 ? 0 : after + 1; i < count_; ++i) {
        if (!entries_[i].selected)
            continue;
        if (name != nullptr)
            strCopy(name, entries_[i].name, IndexLibraryEntry::kNameSize);
        if (path != nullptr)
            strCopy(path, getPath(i), IndexLibraryEntry::kPathSize);
        return i;
    }
    return -1;
}

void IndexLibrary::getSelectedPaths(char *buffer, int32_t size)
{
    if (buffer == nullptr || size < 1)
        return;
    buffer[0] = '\0';
    int32_t used = 0;
    for (int32_t i = 0; i < count_; ++i) {
        if (!entries_[i].selected)
            continue;
        const char *path = getPath(i);
        if (path == nullptr)
            continue;
        const int32_t length = static_cast<int32_t>(std::strlen(path));
        const int32_t comma = used > 0 ? 1 : 0;
        // The sum counts the comma and the terminator. With size 10, a path of 4 characters needs
        // 5 bytes and fits; a second one of 5 would need 4 + 1 + 5 + 1 = 11, so the list ends
        // after the first.
        if (static_cast<int64_t>(used) + comma + length + 1 > size)
            return;
        // The comma overwrites the terminator of the previous path; the copy below takes length +
        // 1 bytes and so ends the text again.
        if (comma)
            buffer[used++] = ',';
        std::memcpy(buffer + used, path, static_cast<size_t>(length) + 1);
        used += length;
    }
}

void IndexLibrary::readSelection(InputBuffer &in)
{
    clearSelection();
    XString line(kLineCapacity);
    for (;;) {
        const int got = readWholeLine(in, line);
        if (got < 0)
            return;
        if (got == 0 && line.isEmpty())
            return;
        // An overlong line is passed over without ending the list. The name goes through findName,
        // so a line of 60 characters is looked up by its first 39, and names not in the library
        // select nothing.
        if (got == 0 && line.length() <= kSelectionLineChars)
            setSelected(line.c_str(), true);
    }
}

int IndexLibrary::writeSelectionTo(IOFile &out) const
{
    if (out.seek(0) != 0)
        return -1;
    bool ok = true;
    for (int32_t i = 0; i < count_ && ok; ++i)
        if (entries_[i].selected)
            ok = out.writeLine(entries_[i].name) == 0;
    // Cuts off what remains of a longer earlier list; otherwise old names after the new ones would
    // be read back as selected.
    out.truncate();
    return ok && out.flush() == 0 ? 0 : -1;
}

int IndexLibrary::writeSelection(const char *path) const
{
    if (isBlank(path))
        return -1;
    IOFile out;
    if (out.open(path, kModeCreateTruncate) != 0)
        return -1;
    const int result = writeSelectionTo(out);
    // The close counts towards the result too, so a failure there is reported even when the
    // writing went well.
    return out.close() == 0 ? result : -1;
}

int IndexLibrary::loadSelectionFrom(const char *path)
{
    IOFile in;
    if (isBlank(path) || in.open(path, kModeRead) != 0) {
        clearSelection();
        return -1;
    }
    readSelection(in);
    in.close();
    return 0;
}

int IndexLibrary::loadSelection()
{
    const WorkFilename work(kFileSearchIndexes);
    if (work.isEmpty() || fileSize(work.c_str()) <= 0) {
        const HomeFilename home(kFileSearchIndexes);
        const int result = loadSelectionFrom(home.c_str());
        // Puts the selection just read into the work folder. The result returned is that of
        // reading the home copy; the outcome of this save is not reported.
        saveSelection();
        return result;
    }
    return loadSelectionFrom(work.c_str());
}

int IndexLibrary::saveSelection() const
{
    const WorkFilename work(kFileSearchIndexes);
    return writeSelection(work.c_str());
}

IndexLibrary &indexLibrary()
{
    // The language guards the building of a local static against several threads, but not the
    // later use of the library.
    static IndexLibrary library;
    return library;
}
