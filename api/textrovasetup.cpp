#include "api/textrovasetup.h"

#include "api/textrovainstance.h"
#include "api/useroptions.h"
#include "import/builtin/builtinviewers.h"
#include "import/filetypetable.h"
#include "import/wordperfect/wpcharmap.h"
#include "index/indexlibrary.h"
#include "io/filefinder.h"
#include "io/filelock.h"
#include "io/fileops.h"
#include "io/openmode.h"
#include "objects/messages/debuglog.h"
#include "objects/messages/messagehandler.h"
#include "objects/messages/messagenumbers.h"
#include "objects/setup/workfilename.h"
#include "objects/text/alphabet.h"
#include "objects/text/stemruletable.h"
#include "search/macrotable.h"

#include <sys/stat.h>

FileLock &workDirectoryLock()
{
    static FileLock lock;
    return lock;
}

TextrovaSetup::TextrovaSetup(const SetupParams &params)
    : SetupBase(params), indexLibrary_(&::indexLibrary()), options_(&userOptions()), macros_(nullptr),
      stemRules_(&StemRuleTable::instance()), alphabet_(&Alphabet::global())
{
    // 1. The options. A missing or foreign file leaves the defaults, which
    // are applied all the same so that nothing a previous engine published
    // in this process outlives it.
    options_->setAllDefaults();
    if (options_->load() != 0)
        options_->apply();

    // 2. The alphabet, quietly: a missing file installs the built-in one.
    if (TextrovaInstance::setAlphabet(WorkFilename(options_->alphabetName.c_str()).c_str(), true) != 0)
        TextrovaInstance::setAlphabet(HomeFilename(options_->alphabetName.c_str()).c_str(), true);

    // 3-5. The index library, the stemming rules and the character map.
    loadIndexLibrary(options_->indexLibrary.c_str());
    loadStemRules(options_->stemmerName.c_str());
    loadWPCharMap();

    // 6. Every built-in importer; the registry keeps one of a registration
    // made again by a later engine.
    registerViewers();

    // 7. The user's file types over the built-in registrations.
    FileTypeTable &fileTypes = FileTypeTable::global();
    fileTypes.load();
    fileTypes.apply();

    // 8. The macros.
    macros_ = new MacroTable;
    setMacroTable(macros_);
    macros_->load();
}

TextrovaSetup::~TextrovaSetup()
{
    // Only the engine that holds the lock deletes its file: a failed check
    // leaves another engine's lock file alone.
    FileLock &lock = workDirectoryLock();
    if (lock.isLocked())
        lock.remove();
    else
        lock.unlock();
    if (::macroTable() == macros_)
        setMacroTable(nullptr);
    delete macros_;
    macros_ = nullptr;
}

int TextrovaSetup::loadIndexLibrary(const char *fileName)
{
    const WorkFilename work(fileName);
    if (indexLibrary_->load(work.c_str()) == 0)
        return 0;
    const HomeFilename home(fileName);
    if (indexLibrary_->load(home.c_str()) == 0) {
        // Changes are kept in the work folder; the home copy stays as shipped.
        indexLibrary_->setFileName(work.c_str());
        return 0;
    }
    return indexLibrary_->openOrCreate(work.c_str());
}

int TextrovaSetup::loadStemRules(const char *fileName)
{
    if (stemRules_->load(WorkFilename(fileName).c_str()) == 0)
        return 0;
    return stemRules_->load(HomeFilename(fileName).c_str());
}

void TextrovaSetup::loadWPCharMap() { setupWPCharMap(); }

int TextrovaSetup::checkWorkDir()
{
    debugLog("TextrovaSetup::checkWorkDir ", workFolder());
    if (changeDirectory(workFolder()) != 0) {
        const int code = makeDirectories(workFolder());
        if (code != 0) {
            debugLogDirectories(homeFolder(), workFolder());
            XString text;
            errorCodeText(text, static_cast<uint32_t>(code));
            errorHandler.showMsgf(msgUnableToAccessDirectory, workFolder(), text.c_str());
            return -1;
        }
        changeDirectory(workFolder());
    }

    FileLock &lock = workDirectoryLock();
    lock.lock(kLockUser, WorkFilename(kFileInUseLock).c_str(), kModeCreateShared);
    if (!lock.isLocked()) {
        debugLogDirectories(homeFolder(), workFolder());
        setErrorCode(2);
        errorHandler.showMsgf(msgUnableToUseWorkDirectory, workFolder());
        return -1;
    }

    removeTempFiles(workFolder());
    // Only a real subfolder is cleared: a link there could lead anywhere.
    XFilename temp(workFolder());
    struct stat st;
    if (temp.append(kTempFolder) == 0 && lstat(temp.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        removeTempFiles(temp.c_str());
    return 0;
}

void TextrovaSetup::removeTempFiles(const char *directory)
{
    if (directory == nullptr || XString(directory).isBlank())
        return;
    struct stat lockStat;
    const bool haveLock = workDirectoryLock().isLocked() &&
                          stat(WorkFilename(kFileInUseLock).c_str(), &lockStat) == 0;
    for (const char *pattern : kTempPatterns) {
        XFilename search(directory);
        if (search.append(pattern) != 0)
            continue;
        FileFinder finder;
        for (int found = finder.findFirstAll(search.c_str()); found == 0; found = finder.findNext()) {
            if (finder.isDotEntry())
                continue;
            const char *path = finder.current().path.c_str();
            struct stat st;
            if (lstat(path, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
                continue;
            if (haveLock && st.st_dev == lockStat.st_dev && st.st_ino == lockStat.st_ino)
                continue;
            deleteFile(path);
        }
    }
}
