// trvconsole: the engine's debug console on the terminal. It starts the
// engine with a private folder of its own for the run
// ("$TMPDIR/trvconsole-UID/run-XXXXXX", removed at the end, so that two
// consoles never share one) and runs the debug menu over standard input and
// output; "I" enters the index inspector and its ".Q" comes back to the menu.
//
//   trvconsole                   the debug menu
//   trvconsole --inspect DIR     the index inspector on the index in DIR
//
// Information messages of the engine (an inspector's ".V" verdict, say) go
// to standard output, errors to standard error; questions are answered no.
#include "api/debugconsole.h"
#include "api/librarystate.h"
#include "include/trvdll.h"
#include "search/indexdumper.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void showInfo(void *, const char *textList)
{
    if (textList != nullptr)
        std::cout << textList << std::endl;
}

void showError(void *, const char *textList)
{
    if (textList != nullptr)
        std::cerr << "trvconsole: " << textList << std::endl;
}

int32_t answerNo(void *, const char *) { return 0; }
void beep(void *) {}

void usage() { std::cerr << "usage: trvconsole [--inspect INDEXDIR]\n"; }

// A folder of this user's alone, made when missing: true when it is one.
bool ownFolder(const std::string &path)
{
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat s;
    return lstat(path.c_str(), &s) == 0 && S_ISDIR(s.st_mode) && s.st_uid == getuid();
}

void removeFolder(const std::string &path)
{
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

void setField(char *field, std::size_t size, const std::string &value)
{
    std::snprintf(field, size, "%s", value.c_str());
}

} // namespace

int main(int argc, char **argv)
{
    const char *inspect = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--inspect") == 0 && i + 1 < argc && inspect == nullptr) {
            inspect = argv[++i];
        } else {
            usage();
            return 2;
        }
    }

    const char *tmp = std::getenv("TMPDIR");
    const std::string work = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/trvconsole-" +
                             std::to_string(static_cast<long>(getuid()));
    std::string privateDir = work + "/run-XXXXXX";
    trvInitInfo init;
    if (privateDir.size() >= sizeof init.privateDir) {
        std::cerr << "trvconsole: TMPDIR is too long\n";
        return 2;
    }
    if (!ownFolder(work) || mkdtemp(&privateDir[0]) == nullptr) {
        std::cerr << "trvconsole: cannot make a private folder in " << work << '\n';
        return 2;
    }

    const LibraryState state;
    std::memset(static_cast<void *>(&init), 0, sizeof init);
    init.structSize = sizeof init;
    setField(init.privateDir, sizeof init.privateDir, privateDir);
    init.pShowErrorFn = showError;
    init.pShowInfoFn = showInfo;
    init.pAskYesNoFn = answerNo;
    init.pAskYesNoAllFn = answerNo;
    init.pBeepFn = beep;
    int16_t result = -1;
    trvsDoInit(&init, &result);
    if (result != 0) {
        std::cerr << "trvconsole: the engine did not start: "
                  << (init.lastErrorText != nullptr ? init.lastErrorText : "") << '\n';
        trvsDoShutDown(&result);
        removeFolder(privateDir);
        return 2;
    }

    int status = 0;
    if (inspect != nullptr) {
        IndexDumper dumper;
        if (dumper.openAndShow(inspect, std::cout) != 0)
            status = 1;
        else
            dumper.run(std::cin, std::cout);
    } else {
        DebugConsole console(std::cin, std::cout);
        console.run();
    }
    std::cout << std::endl;
    trvsDoShutDown(&result);
    removeFolder(privateDir);
    return status;
}
