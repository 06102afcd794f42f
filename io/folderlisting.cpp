/*
 * Appends one text line for each file in a folder, walking a FileFinder and using the current
 * entry before findNext() moves on. The same routine is handed to the debug log as a plain
 * function pointer, together with two callbacks that supply the home and work directories.
 */
#include "io/folderlisting.h"

#include "io/file.h"
#include "io/filefinder.h"
#include "objects/strings/cstrings.h"
#include "objects/messages/debuglog.h"
#include "platform/pathsep.h"

#include <string>

void appendFolderListing(XString &out, const char *directory, bool withAccess)
{
    if (directory == nullptr)
        return;
    std::string pattern(directory);
    if (pattern.empty() || !isPathSeparator(pattern.back()))
        pattern += kPathSeparator;
    pattern += "*.*";
    FileFinder finder;
    for (int found = finder.findFirst(pattern.c_str()); found == 0; found = finder.findNext()) {
        const FindFileInfo &entry = finder.current();
        const int32_t start = out.length();
        if (!withAccess)
            out << "     ";
        out << entry.name.c_str();
        // start was taken before the indent, so the 20 columns include it: an indented name has 15
        // of them, an unindented one all 20.
        out.padTo(start + 20, ' ');
        out << ' ';
        entry.modified.appendText(out);
        char size[kFormatNumberSize];
        // The mask clears the top bit, so the cast to a signed number cannot turn negative.
        out << ' ' << formatNumber(static_cast<int32_t>(entry.size & 0x7FFFFFFF), size, 10) << ' ';
        if (entry.readOnly)
            out << "(ro)";
        if (entry.hidden)
            out << "(hid)";
        if (entry.system)
            out << "(sys)";
        if (withAccess) {
            // Access is found by really opening the file, so one that is held exclusively
            // elsewhere shows as denied whatever its permissions say.
            File probe;
            out << (probe.open(entry.path.c_str(), kModeRead) == 0 ? " read access" : " read denied");
            probe.close();
            out << (probe.open(entry.path.c_str(), kModeReadWrite) == 0 ? " write access" : " write denied");
            probe.close();
        }
        out << '\n';
    }
}

namespace {

void listFiles(XString &out, const char *directory, bool withAccess)
{
    appendFolderListing(out, directory, withAccess);
}

}  // namespace

void installFolderListingHooks(const char *(*homeDirectory)(), const char *(*workDirectory)())
{
    DebugLogFolderHooks hooks;
    hooks.listFiles = listFiles;
    hooks.homeDirectory = homeDirectory;
    hooks.workDirectory = workDirectory;
    installDebugLogFolderHooks(hooks);
}
