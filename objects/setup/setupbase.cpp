/*
 * Settles the process-wide debug flags and the home and work folders, then derives the error log
 * and help file paths from them. The constructor runs these steps in a fixed order, because
 * WorkFilename and HomeFilename build on the folders that setDirectories publishes. The path
 * helpers at the end are static and rely on those published folders, not on an object's own
 * copies.
 */
#include "objects/setup/setupbase.h"

#include "objects/setup/commandline.h"
#include "objects/strings/cstrings.h"
#include "objects/messages/debuglog.h"
#include "objects/strings/dstring.h"
#include "objects/memory/safenew.h"
#include "objects/setup/workfilename.h"
#include "objects/strings/xfilename.h"

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>

namespace {

// Both flags are only ever raised here: a later SetupBase built without the switch leaves them on.
int32_t debugFlag = 0;
int32_t heapDiagnosticsFlag = 0;

// An address inside this library for dladdr.
void libraryAnchor() {}

void copyPath(char *buffer, const XString &path)
{
    if (buffer != nullptr)
        strCopy(buffer, path.c_str(), SetupBase::kPathSize);
}

// The text as a full path; an empty text stays empty.
void fullPath(XFilename &path)
{
    if (!path.isBlank())
        path.makeFullPath();
}

}  // namespace

bool setupDebugFlag() { return debugFlag != 0; }
bool setupHeapDiagnosticsFlag() { return heapDiagnosticsFlag != 0; }

SetupBase::SetupBase(const SetupParams &params)
    : initialised_(0), homeFolder_(), workFolder_(), helpFile_(), owned_(nullptr), errorCode_(0)
{
    if (debugLogIsOn())
        memCheck(__FILE__, __LINE__, "SetupBase 1");
    const char *environment = std::getenv("DBGTRV");
    // Just the first character counts: "NO" leaves debugging off, while "0" or an empty value
    // turns it on. An 'N' does not overrule the DBG switch, which is tested separately.
    const bool fromEnvironment = environment != nullptr && environment[0] != 'N' && environment[0] != 'n';
    if (fromEnvironment || (params.commandLine != nullptr && params.commandLine->hasSwitch("DBG"))) {
        debugFlag = 1;
        heapDiagnosticsFlag = 1;
    }
    helpFile_[0] = '\0';
    initialised_ = 1;
    setDirectories(params);
    // Must follow setDirectories, since the path is built from the work folder published there.
    const WorkFilename errorLog("TEXTROVA.ERR");
    if (!errorLog.isEmpty())
        SafeNew::setErrorLogPath(errorLog.c_str());
    if (debugLogIsOn())
        memCheck(__FILE__, __LINE__, "SetupBase 4");
}

SetupBase::~SetupBase()
{
    delete owned_;
    owned_ = nullptr;
}

void SetupBase::setOwned(Owned *object)
{
    // Setting the object already held must not delete it, or owned_ would point to freed memory.
    if (object != owned_)
        delete owned_;
    owned_ = object;
}

void SetupBase::libraryPath(XString &out)
{
    out.clear();
    Dl_info info;
    // A name without a slash does not say where the file lies, so it is passed over for the /proc
    // look-up below.
    if (dladdr(reinterpret_cast<void *>(&libraryAnchor), &info) != 0 && info.dli_fname != nullptr &&
        std::strchr(info.dli_fname, '/') != nullptr) {
        XFilename path(info.dli_fname);
        fullPath(path);
        out = path;
        return;
    }
    // The program itself holds this code (a static link).
    char buffer[kPathSize];
    // readlink writes no terminator, so one byte is held back for the one added below. On failure
    // out stays empty, as cleared at the start.
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n > 0) {
        buffer[n] = '\0';
        out = buffer;
    }
}

void SetupBase::setDirectories(const SetupParams &params)
{
    XFilename home;
    if (!isBlank(params.homeDir)) {
        home = params.homeDir;
    } else {
        XFilename module;
        if (!isBlank(params.modulePath))
            module = params.modulePath;
        else
            libraryPath(module);
        fullPath(module);
        module.getDirectory(home);
        // The module path is already full here, so an empty directory part is taken to mean a file
        // directly under the root.
        if (home.isEmpty() && !module.isEmpty())
            home = "/";
    }

    XFilename work;
    XString switchValue;
    // A blank value counts as absent at each step: a "dir" switch with nothing behind it falls
    // through to the private folder.
    if (params.commandLine != nullptr && params.commandLine->getSwitchValue("dir", switchValue) == 0 &&
        !switchValue.isBlank())
        work = switchValue;
    else if (!isBlank(params.privateDir))
        work = params.privateDir;
    else if (!isBlank(std::getenv("TRVDIR")))
        work = std::getenv("TRVDIR");
    else
        work = home;

    // A home folder from the record or a work folder from any source may be relative, so both are
    // completed before being published and copied. A blank one stays blank.
    fullPath(home);
    fullPath(work);
    setFolders(home.c_str(), work.c_str());
    strCopy(homeFolder_, home.c_str(), kPathSize);
    strCopy(workFolder_, work.c_str(), kPathSize);
}

void SetupBase::getHelpFile(char *buffer)
{
    // The path is built anew on each call, so it follows the home folder published at that moment.
    const HomeFilename help("TRVWIN.HLP");
    strCopy(helpFile_, help.c_str(), kPathSize);
    if (buffer != nullptr)
        strCopy(buffer, helpFile_, kPathSize);
}

void SetupBase::makeHomePath(char *buffer, const char *name) { copyPath(buffer, HomeFilename(name)); }
void SetupBase::makeWorkPath(char *buffer, const char *name) { copyPath(buffer, WorkFilename(name)); }
void SetupBase::makeHomePath(char *buffer, int32_t type) { copyPath(buffer, HomeFilename(type)); }
void SetupBase::makeWorkPath(char *buffer, int32_t type, int32_t number)
{
    copyPath(buffer, WorkFilename(type, number));
}
