/*
 * Matches a "!name" text against one table and either writes a report into the work folder or
 * shows a text on the message channel. The lookup is shared, so the yes/no query and the run
 * cannot disagree about what counts as a command. The table's file column then picks the path:
 * null leads to the switch that shows, a name to the switch that writes. The output path is filled
 * only after a report was written.
 */
#include "api/diagnosticcommands.h"

#include "import/viewertable.h"
#include "objects/memory/safenew.h"
#include "objects/messages/messagehandler.h"
#include "objects/setup/sysservices.h"
#include "objects/setup/workfilename.h"
#include "objects/strings/xfilename.h"
#include "objects/strings/xstring.h"
#include "objects/text/alphabet.h"
#include "platform/pathsep.h"

#include <cstring>
#include <fstream>
#include <strings.h>

namespace {

enum class Command { kMem, kHeap, kViewers, kAlpha, kDirs, kMemInfo, kList };

struct Entry {
    const char *name;
    Command command;
    const char *file;   // null: a shown text
};

// Both switches end in a default: a new row with a file but no case of its own would write the
// alphabet, one without a file would show the list.
const Entry kCommands[] = {
    {"mem", Command::kMem, "MEMDUMP.TMP"},       {"heap", Command::kHeap, "HEAPDUMP.TMP"},
    {"viewers", Command::kViewers, "VIEWERS.TMP"}, {"alpha", Command::kAlpha, "ALPHA.TMP"},
    {"dirs", Command::kDirs, nullptr},            {"meminfo", Command::kMemInfo, nullptr},
    {"list", Command::kList, nullptr},            {"help", Command::kList, nullptr},
    {"debug", Command::kList, nullptr},
};

// With '/' as the separator, "/tmp/!MEM" is cut to "!MEM" and "MEM" matches "mem". The whole rest
// must match, so "!" alone and "!mem.txt" find nothing.
const Entry *findCommand(const char *text)
{
    if (text == nullptr)
        return nullptr;
    const char *name = std::strrchr(text, kPathSeparator);
    name = name != nullptr ? name + 1 : text;
    if (name[0] != '!')
        return nullptr;
    for (const Entry &e : kCommands)
        if (strcasecmp(name + 1, e.name) == 0)
            return &e;
    return nullptr;
}

bool writeMemory(const char *path)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const SafeNew::Counts c = SafeNew::counts();
    out << "Live blocks: " << c.liveBlocks << "\r\n"
        << "Live bytes: " << c.liveBytes << "\r\n"
        << "Largest live block: " << c.largestLive << "\r\n"
        << "Allocations: " << c.allocations << "\r\n"
        << "Releases: " << c.releases << "\r\n";
    return static_cast<bool>(out);
}

// An empty viewer table leaves an empty file and still counts as written; a failed open gives
// false.
bool writeViewers(const char *path)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (const ViewerNode *node = ViewerTable::global().first(); node != nullptr; node = node->next)
        out << node->name() << "  " << node->patternText.c_str() << "\r\n";
    return static_cast<bool>(out);
}

void showList()
{
    XString text(512);
    text << "$I Diagnostic commands:";
    for (const Entry &e : kCommands)
        text << " !" << e.name;
    messageHandler.show(text.c_str());
}

} // namespace

bool isDiagnosticCommand(const char *text) { return findCommand(text) != nullptr; }

DiagnosticResult runDiagnosticCommand(const char *text, XString &path)
{
    path.clear();
    const Entry *e = findCommand(text);
    if (e == nullptr)
        return DiagnosticResult::kNone;
    if (e->file == nullptr) {
        switch (e->command) {
        case Command::kDirs:
            messageHandler.showf("$I Home: %s\nWork: %s", homeFolder(), workFolder());
            break;
        case Command::kMemInfo: {
            XString report(4096);
            report << "$I ";
            XString info(4096);
            memoryInfoText(info);
            report << info;
            messageHandler.show(report.c_str());
            break;
        }
        default:
            showList();
            break;
        }
        return DiagnosticResult::kShown;
    }
    // Without a work folder the command stops here, as a bare file name would land in the
    // process's current folder.
    XFilename file(workFolder());
    if (file.isEmpty() || file.append(e->file) != 0)
        return DiagnosticResult::kFailed;
    bool written = false;
    switch (e->command) {
    case Command::kMem: written = writeMemory(file.c_str()); break;
    case Command::kHeap:
        heapReportToFile(file.c_str());
        written = true;
        break;
    case Command::kViewers: written = writeViewers(file.c_str()); break;
    // Stands for the alphabet; its 0 for success is turned into true.
    default: written = Alphabet::global().writeFile(file.c_str()) == 0; break;
    }
    if (!written)
        return DiagnosticResult::kFailed;
    path = file.c_str();
    return DiagnosticResult::kFile;
}
