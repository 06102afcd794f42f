/*
 * Carries a host's calls from the C records to the engine's classes and turns their results into 0
 * or -1. Initialisation installs the callbacks, builds the instance and then loads the viewer
 * plug-ins, which need the instance's home folder; the last shutdown undoes this in the order
 * instance, command line, viewers, libraries. The index, text, script and option operations do not
 * touch the instance pointer themselves but work through objects of their own or process-wide
 * ones. Failure texts gather in one static string, whose character pointer the host keeps.
 */
#include "api/dllinterface.h"

#include "api/script/scriptrunner.h"
#include "api/textrovainstance.h"
#include "api/textrovasetup.h"
#include "api/useroptions.h"
#include "import/importfile.h"
#include "import/textline.h"
#include "import/viewertable.h"
#include "index/indexjob.h"
#include "index/indexfiles.h"
#include "index/indexlibrary.h"
#include "index/indexmaker.h"
#include "index/textdb.h"
#include "io/fileops.h"
#include "io/iofile.h"
#include "io/openmode.h"
#include "objects/containers/stringset.h"
#include "objects/memory/safenew.h"
#include "objects/messages/debuglog.h"
#include "objects/messages/messagehandler.h"
#include "objects/setup/commandline.h"
#include "objects/setup/registrykey.h"
#include "objects/strings/dstring.h"
#include "objects/strings/xfilename.h"
#include "objects/strings/xstring.h"

#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <memory>
#include <new>
#include <string>
#include <sys/stat.h>

dllInterface *dllInterface::current = nullptr;

namespace {

// TextDB open mode and file masks of the index information query.
constexpr int32_t kInfoOpenMode = 1;
constexpr uint32_t kIndexInfoMask = 0x40;
// Contains the bit 0x40 of kIndexInfoMask, so the file opened for the query is among those closed.
constexpr uint32_t kCloseAllMask = 0xB8F0;

// A record's text field as a terminated text, never read past the field.
void copyField(XString &out, const char *field, std::size_t size)
{
    // The length is measured within the field, so a field filled to its last byte without a NUL is
    // taken whole.
    out.clear();
    out.append(field, static_cast<int32_t>(strnlen(field, size)));
}

void logUseCount(int16_t count)
{
    XString line("   useCount = ");
    line << count;
    logEvent(line.c_str());
}

}  // namespace

// Built at the first call and never replaced. DoInit gives its character pointer to the host, so
// the buffer must stay where it is; hence the room reserved at the start.
XString &lastErrorText()
{
    static XString text(2048);
    return text;
}

// Both blanks go in even when a part is empty, so an empty detail leaves a blank at the end. The
// constant -1 lets a caller return the call itself.
int reportFailure(const char *text, const char *name, const char *detail)
{
    XString &error = lastErrorText();
    error = text;
    error << ' ' << name << ' ' << detail;
    logEvent(error.c_str());
    return -1;
}

bool LibTable::add(void *handle)
{
    // The 19th handle goes into slot 18; the 20th is refused and the last slot stays null.
    if (count_ >= kMaxHandles - 1)
        return false;
    handles_[count_++] = handle;
    return true;
}

void LibTable::freeAll()
{
    for (int32_t i = 0; i < count_; ++i)
        dlclose(handles_[i]);
    // Makes a second call harmless: the destructor runs this again at process end, after a
    // shutdown has already unloaded everything.
    count_ = 0;
}

LibTable &viewerLibraries()
{
    static LibTable table;
    return table;
}

dllInterface::~dllInterface()
{
    // The instance was given the command line's pointer, so it goes first.
    delete instance_;
    delete commandLine_;
}

void dllInterface::installCallbacks(const trvInitInfo &init)
{
    // Starting from the current set keeps whatever the host's record does not supply; both
    // channels then receive the same set.
    MessageCallbacks callbacks;
    messageHandler.getCallbacks(callbacks);
    callbacks.beep = init.pBeepFn;
    callbacks.showInfo = init.pShowInfoFn;
    callbacks.showError = init.pShowErrorFn;
    callbacks.askYesNo = init.pAskYesNoFn;
    callbacks.askYesNoAll = init.pAskYesNoAllFn;
    callbacks.callbackData = init.userData;
    errorHandler.setCallbacks(callbacks);
    messageHandler.setCallbacks(callbacks);
}

int16_t dllInterface::DoInit(trvInitInfo &init)
{
    logEvent("dllInterface::DoInit...");
    installCallbacks(init);
    ++useCount_;
    logUseCount(useCount_);
    // A further initialisation ends here: it has replaced the message callbacks and raised the
    // count, but its folders, command line and log callback are not read.
    if (instance_ != nullptr)
        return 0;

    XString home, work;
    copyField(home, init.homeDir, sizeof init.homeDir);
    copyField(work, init.privateDir, sizeof init.privateDir);
    if (home.isBlank()) {
        // The set-up takes the library's own folder then.
        XString module;
        SetupBase::libraryPath(module);
        debugLog("Module filename: ", module.c_str());
    }
    // A failed initialisation deletes the instance but leaves its command line, which is released
    // here on the next try.
    delete commandLine_;
    commandLine_ = init.commandLine != nullptr ? new CommandLine(init.commandLine) : nullptr;
    init.errorCode = 0;
    init.lastErrorText = lastErrorText().c_str();
    setLogCallback(init.pLogFn, init.userData);

    SetupParams params;
    // The folder pointers refer to local strings and are good only until this call returns; the
    // command line outlives it as a member.
    params.commandLine = commandLine_;
    params.homeDir = home.c_str();
    params.privateDir = work.c_str();
    instance_ = new TextrovaInstance(params, &init);
    // A blank private folder is not locked. After a failed lock the null instance lets the next
    // call build anew, while the count stays raised.
    if (!work.isBlank() && instance_->checkWorkDir() != 0) {
        reportFailure("Unable to lock private directory ", work.c_str(), "");
        init.errorCode = 2;
        delete instance_;
        instance_ = nullptr;
        return -1;
    }
    debugLog("HomeDir = ", instance_->setup().homeFolder());
    debugLog("PrivateDir = ", instance_->setup().workFolder());
    loadExternalViewers();
    instance_->refresh();
    logEvent("dllInterface::DoInit OK");
    return 0;
}

int16_t dllInterface::DoShutDown()
{
    logEvent("dllInterface::DoShutDown...");
    --useCount_;
    logUseCount(useCount_);
    // After two initialisations the first shutdown goes from 2 to 1 and keeps everything; the
    // second reaches 0 and tears down.
    if (useCount_ < 1) {
        if (debugLogIsOn())
            memCheck(__FILE__, __LINE__, "DoShutDown");
        delete instance_;
        instance_ = nullptr;
        delete commandLine_;
        commandLine_ = nullptr;
        // Comes after the instance is deleted, so that its destructor still runs with the plug-in
        // code loaded.
        closeExternalViewers();
        logEvent("dllInterface::DoShutDown Done");
    }
    return 0;
}

int16_t dllInterface::DoIndexJob(const trvIndexJob &record)
{
    std::unique_ptr<IndexJob> job;
    // Only the making of the job is guarded; an exception from execute() passes to the caller.
    try {
        job.reset(new IndexJob(record));
    } catch (const std::bad_alloc &) {
        return -1;
    }
    return static_cast<int16_t>(job->execute());
}

int16_t dllInterface::DoGetFileText(const char *source, const char *target)
{
    // Creating the target would empty the document before it is read.
    if (std::strcmp(source, target) == 0 || isSameFile(source, target)) {
        debugLog("DoGetFileText -- the target is the document itself: ", target);
        return -1;
    }
    IOFile out;
    if (out.open(target, kModeCreateTruncate) != 0)
        return -1;
    ImportFile document;
    if (document.openFile(source) != 0) {
        out.writeLine("Unable to open file");
        out.close();
        return -1;
    }
    TextLine line;
    // Room for the longest line with its indent.
    XString text(4 * TextLine::kTextSize);
    int16_t result = 0;
    // The line is written before the end signal is tested, so text delivered together with that
    // signal is kept. A failed write is remembered in the result, but reading goes on to the
    // document's end.
    for (int more = 0; more == 0;) {
        line.clear();
        more = document.getLine(line);
        line.getText(text);
        if (out.writeLine(text.c_str()) != 0)
            result = -1;
    }
    // A failing close also makes the result -1, even when every line was accepted.
    return out.close() == 0 ? result : -1;
}

int16_t dllInterface::RunScript(const char *scriptName)
{
    if (isBlank(scriptName))
        return -1;
    std::unique_ptr<ScriptRunner> runner(new (std::nothrow) ScriptRunner);
    if (!runner || !runner->isReady())
        return -1;
    ScriptRunner::OutputFn output = nullptr;
    void *data = nullptr;
    // The script's output goes to the same callback and user data as the log.
    getLogCallback(output, data);
    runner->setOutput(output, data);
    if (runner->open(scriptName) != 0) {
        debugLog("Bad or missing script file: ", scriptName);
        return -1;
    }
    runner->execute();
    return 0;
}

int16_t dllInterface::GetIndexInfo(const char *indexPath, trvIndexInfo &info)
{
    std::unique_ptr<TextDB> db(new TextDB);
    if (db->openIndex(indexPath, kInfoOpenMode, kIndexInfoMask) != 0) {
        reportFailure("GetIndexInfo", indexPath, db->lastError.c_str());
        return -1;
    }
    db->fillIndexInfo(info);
    db->close(kCloseAllMask);
    return 0;
}

void dllInterface::GetIndexList(int16_t &count, char *buffer, int32_t bufSize, int32_t *needed)
{
    IndexLibrary &library = indexLibrary();
    count = static_cast<int16_t>(library.count());
    char local[128];
    if (buffer == nullptr) {
        buffer = local;
        bufSize = sizeof local;
    }
    // The list takes the buffer as it finds it: emptied first, it never
    // reads what the caller left there.
    if (bufSize > 0)
        std::memset(buffer, 0, static_cast<std::size_t>(bufSize));
    StringSet list(buffer, bufSize);
    list.clear();
    // The total starts at 5 and grows by every pair, stored or not. One entry "Docs" with path
    // "/idx" adds 4 + 1 + 4 + 1 = 10, so needed becomes 15.
    int32_t size = 5;
    for (int32_t i = 0; i < library.count(); ++i) {
        const XString name(library.getName(i));
        const char *resolved = library.getPath(i);
        const XFilename path(resolved != nullptr ? resolved : "");
        debugLog("Adding to index list: ", name.c_str(), (XString(" in ") << path.c_str()).c_str());
        // A pair goes in whole or not at all.
        const int32_t pairSize = name.length() + 1 + path.length() + 1;
        // A pair that does not fit is passed over, and a shorter one after it may still go in. The
        // count remains that of the whole library.
        if (list.bytesUsed() + pairSize <= bufSize) {
            list.append(name.c_str());
            list.append(path.c_str());
        }
        size += pairSize;
    }
    if (needed != nullptr)
        *needed = size;
}

int16_t dllInterface::DeleteIndex(const char *indexPath)
{
    if (isBlank(indexPath))
        return -1;
    deleteIndexFiles(indexPath, false);
    XFilename info;
    indexFileName(info, indexPath, kIndexInfoMask);
    struct stat st;
    // Success is judged by the information file alone. lstat does not follow links, so a link left
    // under that name counts as still there.
    return lstat(info.c_str(), &st) == 0 ? -1 : 0;
}

void dllInterface::SetOptions(const trvOptions &options)
{
    userOptions().setFromRecord(options);
    userOptions().save();
}

void dllInterface::GetOptions(trvOptions &options)
{
    userOptions().copyToRecord(options);
}

void dllInterface::getLastError(char *buffer, int32_t size) const
{
    if (buffer == nullptr || size < 1)
        return;
    // strncpy writes no NUL when the text fills the room, so the next line sets it: size 4 turns
    // "abcdef" into "abc".
    std::strncpy(buffer, lastErrorText().c_str(), static_cast<std::size_t>(size - 1));
    buffer[size - 1] = '\0';
}

void dllInterface::loadExternalViewers()
{
    if (instance_ == nullptr)
        return;
    const std::string folder = std::string(instance_->setup().homeFolder()) + "/viewers";
    DIR *dir = opendir(folder.c_str());
    if (dir == nullptr)
        return;
    while (const dirent *entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        const std::string path = folder + "/" + entry->d_name;
        // The whole path is searched, so "odbc" in the home folder's own name puts every entry
        // under this test. An entry is skipped only when both registry roots lack the key.
        if (strcasestr(path.c_str(), "odbc") != nullptr) {
            RegistryKey user, machine;
            if (user.openRead(0, "Software\\ODBC") != 0 && machine.openRead(1, "Software\\ODBC") != 0) {
                debugLog("Ignoring external viewer: ", path.c_str());
                continue;
            }
        }
        debugLog("Loading external viewer: ", path.c_str());
        // RTLD_NOW makes a library with unresolved functions fail here, not at a later call;
        // RTLD_LOCAL keeps the equally named entry points of different plug-ins apart.
        void *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            // Fetched once into a variable, because dlerror clears its message when read.
            const char *error = dlerror();
            debugLog("Load failed -- error = ", error != nullptr ? error : "");
            continue;
        }
        registerViewerLibrary(handle);
    }
    closedir(dir);
}

void dllInterface::registerViewerLibrary(void *handle)
{
    // Recorded before any viewer is registered. When the table is full the viewers are registered
    // all the same, and shutdown then removes neither them nor the library.
    viewerLibraries().add(handle);
    void *entry = dlsym(handle, "_trvMakeViewerInfo");
    if (entry == nullptr)
        entry = dlsym(handle, "trvMakeViewerInfo");
    logEvent("calling trvMakeViewerInfo...");
    if (entry == nullptr) {
        logEvent("No Register Function found");
        return;
    }
    const auto make = reinterpret_cast<trvMakeViewerInfoFn>(entry);
    trvViewerInfo info;
    // While this object lives, registrations belong to the handle, by which closeExternalViewers
    // later finds them.
    const ViewerOwnerScope scope(handle);
    // Bounded: an entry that never says "no more" must not hang the start.
    for (int32_t i = 0; i < kMaxViewersPerLibrary && make(i, &info) != -1; ++i) {
        _trvRegisterViewer(&info);
        XString name;
        copyField(name, info.name, sizeof info.name);
        debugLog("    External viewer registered: ", name.c_str());
    }
}

void dllInterface::closeExternalViewers()
{
    logEvent("Closing external viewer table...");
    LibTable &libraries = viewerLibraries();
    // The viewers go first: their code leaves with the library.
    for (int32_t i = 0; i < libraries.count(); ++i)
        ViewerTable::global().removeOwner(libraries.handle(i));
    libraries.freeAll();
    logEvent("Closing external viewer table...Done");
}
