/*
 * Maps numeric file types to names and places names in the home or work folder. The folders and
 * the table are process-wide statics without locking, so setFolders and setNameForType have to
 * finish before other threads read them. The filename classes look a type up through nameForType
 * and make the result absolute against their folder. NumberedFilename builds each candidate
 * through WorkFilename and deletes an old file only after isInsideWorkFolder has accepted its
 * path.
 */
#include "objects/setup/workfilename.h"

#include "io/fileops.h"
#include "io/folderlisting.h"
#include "io/pathidentity.h"
#include "objects/strings/cstrings.h"
#include "objects/strings/dstring.h"
#include "objects/messages/messagehandler.h"
#include "objects/strings/xstringf.h"
#include "platform/pathsep.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int32_t kNameSize = 256;
constexpr int32_t kFolderSize = 512;

struct NameEntry {
    int32_t type;
    char name[kNameSize];
};

struct DefaultName {
    int32_t type;
    const char *name;
};

constexpr DefaultName kDefaultNames[] = {
    {2, "DESKTOP.DAT"},   {18, "~TXHITS.TMP"},  {5, "~TRVWAP.TMP"},   {15, "~TXFLIST.TMP"},
    {16, "~TRVRTLS.TMP"}, {4, "~TXSRT.TMP"},    {17, "SRCH%d.SRS"},   {22, "RPT%d.SRP"},
    {19, "~TXV%4.4x.TMP"}, {23, "TEXTROVA.NOI"}, {24, "DISKTREE.DAT"}, {21, "~TXP%4.4x.TMP"},
    {25, "TEXTROVA.SET"}, {46, "TEXTROVA.MNU"}, {48, "TEXTROVA.CRS"}, {47, "TRVWIN.MNU"},
    {27, "TEXTROVA.HLP"}, {45, "TRVWIN.HLP"},   {29, "~TXDIR%d.TMP"}, {30, "IXLIB.ILB"},
    {32, "~TXCLIP.TMP"},  {33, "~TXKW%d.TMP"},  {34, "~TXTOIX.TMP"},  {35, "ENGLISH.ABC"},
    {36, "INDEXLOG.DAT"}, {37, "~TRVRCH.TMP"},  {39, "TEXTROVA.MSG"}, {31, "WPCHARS.DAT"},
    {49, "MACROS.DAT"},   {50, "FILETYPE.DAT"}, {51, "APPS.DAT"},     {52, "OPTIONS.DAT"},
    {53, "SRCHDIRS.DAT"}, {54, "SRCHIX.DAT"},   {11, "~TRVRCHD.TMP"}, {12, "~TRVRCHI.TMP"},
    {1, "~TXINUSE.TMP"},  {14, "SHISTORY.DAT"}, {13, "~X%d.DAT"},
};
constexpr int32_t kEntryCount = static_cast<int32_t>(sizeof kDefaultNames / sizeof kDefaultNames[0]);

// Holds writable copies of the default names, so that setNameForType can replace them.
struct NameTable {
    NameEntry entries[kEntryCount];
    NameTable()
    {
        for (int32_t i = 0; i < kEntryCount; ++i) {
            entries[i].type = kDefaultNames[i].type;
            strCopy(entries[i].name, kDefaultNames[i].name, kNameSize);
        }
    }
};

NameTable &table()
{
    static NameTable instance;
    return instance;
}

struct Folders {
    char home[kFolderSize] = "";
    char work[kFolderSize] = "";
};

Folders &folders()
{
    static Folders instance;
    return instance;
}

// The name with its number placed, through our own placeholder filler (a
// name set from outside is never a printf format).
void formatName(XString &out, const char *name, int32_t number)
{
    // A name without a percent sign ignores the number; SRCH%d.SRS with 3 becomes SRCH3.SRS.
    if (std::strchr(name, '%') == nullptr) {
        out = name;
        return;
    }
    XStringf text;
    text << name << number;
    out = text;
}

std::string realFolder(const char *path)
{
    // realpath fails for a path that does not exist; the empty result then makes
    // isInsideWorkFolder answer false.
    char resolved[PATH_MAX];
    if (::realpath(path, resolved) == nullptr)
        return std::string();
    return std::string(resolved);
}

}  // namespace

int nameForType(int32_t type, XString &out, int32_t number)
{
    const NameTable &t = table();
    for (int32_t i = 0; i < kEntryCount; ++i) {
        if (t.entries[i].type == type) {
            formatName(out, t.entries[i].name, number);
            return 0;
        }
    }
    errorHandler.showf("Unable to find name for type %d", type);
    return -1;
}

int setNameForType(int32_t type, const char *name)
{
    if (name == nullptr || std::strlen(name) >= static_cast<size_t>(kNameSize))
        return -1;
    NameTable &t = table();
    int result = -1;
    for (int32_t i = 0; i < kEntryCount; ++i) {
        if (t.entries[i].type == type) {
            strCopy(t.entries[i].name, name, kNameSize);
            result = 0;
        }
    }
    return result;
}

int setFolders(const char *home, const char *work)
{
    // Both lengths are checked before either folder is stored, so a refusal keeps the old pair
    // together.
    if ((home != nullptr && std::strlen(home) >= static_cast<size_t>(kFolderSize)) ||
        (work != nullptr && std::strlen(work) >= static_cast<size_t>(kFolderSize)))
        return -1;
    Folders &f = folders();
    strCopy(f.home, home, kFolderSize);
    strCopy(f.work, work, kFolderSize);
    // The hooks receive the functions, not the texts, so a later call to setFolders needs no new
    // values passed on.
    installFolderListingHooks(&homeFolder, &workFolder);
    return 0;
}

const char *homeFolder() { return folders().home; }
const char *workFolder() { return folders().work; }
bool hasWorkFolder() { return !isBlank(folders().work); }

WorkFilename::WorkFilename(const char *name)
{
    if (name == nullptr)
        return;
    if (!hasWorkFolder()) {
        if (std::strchr(name, kPathSeparator) != nullptr)
            XFilename::operator=(name);
        return;
    }
    makeAbsolute(workFolder(), name);
}

WorkFilename::WorkFilename(int32_t type, int32_t number)
{
    // Tested before the lookup, so without a work folder an unknown type raises no message.
    if (!hasWorkFolder())
        return;
    XString name;
    if (nameForType(type, name, number) != 0)
        return;
    makeAbsolute(workFolder(), name);
}

HomeFilename::HomeFilename(const char *name)
{
    if (name != nullptr)
        makeAbsolute(homeFolder(), name);
}

HomeFilename::HomeFilename(int32_t type, int32_t number)
{
    XString name;
    if (nameForType(type, name, number) == 0)
        makeAbsolute(homeFolder(), name);
}

bool isInsideWorkFolder(const char *path)
{
    if (path == nullptr || !hasWorkFolder())
        return false;
    XFilename full;
    if (full.makeAbsolute(workFolder(), path) != 0 || full.makeFullPath() != 0)
        return false;
    // Only the directory part is resolved to a real folder, so the entry itself need not exist.
    XString directory;
    full.getDirectory(directory);
    XString name;
    full.getName(name);
    if (name.isEmpty() || name == "." || name == "..")
        return false;
    // Through the real folders, so that a link inside the work folder that
    // leads elsewhere does not count as inside.
    const std::string realDirectory = realFolder(directory.isEmpty() ? kPathSeparatorText : directory.c_str());
    const std::string realWork = realFolder(workFolder());
    if (realDirectory.empty() || realWork.empty())
        return false;
    // Equal folders count as well, which covers a file lying directly in the work folder.
    return isSameOrAbove(realWork, realDirectory);
}

NumberedFilename::NumberedFilename(int32_t type, int32_t &counter, int32_t count)
{
    choose(nullptr, type, counter, count);
}

NumberedFilename::NumberedFilename(const char *pattern, int32_t &counter, int32_t count)
{
    if (pattern != nullptr)
        choose(pattern, 0, counter, count);
}

void NumberedFilename::choose(const char *pattern, int32_t type, int32_t &counter, int32_t count)
{
    // Assigns the candidate to this object itself, so each return in the loop below leaves the
    // chosen name in place.
    auto nameFor = [&](int32_t number) {
        if (pattern == nullptr) {
            XFilename::operator=(WorkFilename(type, number));
            return;
        }
        XString name;
        formatName(name, pattern, number);
        name.trimRight();
        XFilename::operator=(WorkFilename(name.c_str()));
    };
    // A trial with number 0 shows whether the type or pattern gives a name at all; if not, the
    // object ends empty and the counter is untouched.
    nameFor(0);
    if (isEmpty() || !hasWorkFolder()) {
        clear();
        return;
    }
    if (count >= 1) {
        for (int32_t tried = 0; tried < count; ++tried) {
            // The sum is done in 64 bits so that a counter at the int32_t limit does not overflow,
            // and adding count lifts a negative remainder into range. With count 10, 9 steps to 0;
            // with count 3, -5 steps to 2.
            counter = static_cast<int32_t>(((static_cast<int64_t>(counter) + 1) % count + count) % count);
            nameFor(counter);
            if (!exists())
                return;
            // The location is checked before the deletion; if either fails, the file keeps its
            // name and the next number is tried.
            if (isInsideWorkFolder(c_str()) && deleteFile(c_str()) == 0)
                return;
        }
    }
    // The cycle uses 0 to count - 1, so count + 1 does not take one of its numbers. With a count
    // below 1 there is no cycle: number 1 is used and the counter stays as it was.
    nameFor(count >= 1 ? count + 1 : 1);
    makeUnique();
}
