/*
 * Creates, deletes, recognises, renames and copies whole index folders and keeps the index library
 * in step with them. Creation runs through make(): the name and folder are settled and checked
 * first, the folder's lock is taken, old files are deleted, and then the component files are
 * written one after another. These steps share the TextDB that the maker owns, and its lock and
 * open files are what undoCreation() unwinds when a component fails. The library gets its entry
 * after the component files are written, so a failed component leaves the library alone. The free
 * functions work from folder paths and give 0 or -1, with most refusals shown through the message
 * handler.
 */
#include "index/indexmaker.h"

#include "import/docinfo.h"
#include "index/indexdefaults.h"
#include "index/indexfiles.h"
#include "index/indexlibrary.h"
#include "index/textdb.h"
#include "io/filefinder.h"
#include "io/fileops.h"
#include "io/iofile.h"
#include "io/openmode.h"
#include "objects/messages/debuglog.h"
#include "objects/messages/messagehandler.h"
#include "objects/messages/messagenumbers.h"
#include "objects/setup/workfilename.h"
#include "objects/status/waitbox.h"
#include "objects/strings/cstrings.h"
#include "objects/strings/dstring.h"
#include "platform/win32error.h"

#include <cctype>
#include <cstring>
#include <ctime>

namespace {

// Longest name the information record takes, without the terminating zero, which is why the copies
// pass kNameChars + 1.
constexpr int32_t kNameChars = 39;
constexpr int32_t kDefaultFolderChars = 8;
constexpr int32_t kKeyFilePageArgument = 512;
// Added to the measured size of the source, so copying an index of 900000 bytes asks for 1000000
// free bytes.
constexpr int32_t kCopySpareBytes = 100000;
// The last number tried when a name is taken; counting starts at 2, so 97 numbered names are
// tried.
constexpr int32_t kMaxRecognizeSuffix = 98;
constexpr const char *kReferenceHeader = "Textrova Index File (R)";
constexpr const char *kDefaultName = "Index";

// What deleteIndexFiles removes, in order (the folder's own files).
constexpr uint32_t kDeletedFiles[] = {
    kIndexFileI, kIndexFileK, kIndexFileR, kIndexFileD, kIndexFileDI, kIndexFileX, kIndexFileN,
    kIndexFileU, kIndexFileCancel, kIndexFileMerge, kIndexFileToIndex, kIndexFileList, kIndexFileO,
};
// Deleted whether or not the job files are kept.
constexpr uint32_t kReservedFiles[] = {kIndexFileF, kIndexFileP, kIndexFileT, kIndexFileM};

void deleteIfPresent(const char *folder, uint32_t bit)
{
    XFilename path;
    if (indexFileName(path, folder, bit) == 0 && fileExists(path.c_str()))
        deleteFile(path.c_str());
}

void deleteNamedIfPresent(const char *folder, const char *name)
{
    XFilename path(folder);
    if (path.append(name) == 0 && fileExists(path.c_str()))
        deleteFile(path.c_str());
}

// The deletion itself, for a folder whose lock the caller has checked or
// holds (a held lock file stays).
void removeIndexFiles(const char *folder, bool keepJobFiles)
{
    // A folder that is not there is no error: make() calls this before it has created a new
    // folder.
    if (!isDirectory(folder))
        return;
    for (const uint32_t bit : kDeletedFiles)
        deleteIfPresent(folder, bit);
    // The new information record a killed write left beside the old one:
    // the next write drops it, but a deleted index has no next write, and
    // the folder could not be removed while it stayed.
    XFilename leftover;
    if (indexFileName(leftover, folder, kIndexFileI) == 0) {
        leftover << '~';
        if (fileExists(leftover.c_str()))
            deleteFile(leftover.c_str());
    }
    deleteNamedIfPresent(folder, "INDEXLOG.DAT");
    deleteNamedIfPresent(folder, kIndexHistoryFile);
    if (!keepJobFiles) {
        deleteIfPresent(folder, kIndexFileL);
        deleteIfPresent(folder, kIndexFileS);
    }
    for (const uint32_t bit : kReservedFiles)
        deleteIfPresent(folder, bit);
    // The temporary folder is emptied by the same routine. It gets false for keepJobFiles, so its
    // own L and S files and the folder itself go even when the caller keeps those of the outer
    // folder.
    XFilename temp(folder);
    if (temp.append(kIndexTempFolder) == 0 && isDirectory(temp.c_str()))
        removeIndexFiles(temp.c_str(), false);
    // Last, because a folder that still holds a file cannot be removed.
    if (!keepJobFiles)
        removeDirectory(folder);
}

} // namespace

// ---- names and folders -------------------------------------------------------

void cleanIndexName(XString &name)
{
    XString clean(name.length() + 1);
    for (int32_t i = 0; i < name.length(); ++i) {
        const char c = name.c_str()[i];
        // strchr also matches the terminating zero, so a zero character inside the name would be
        // dropped too. Slashes and colons are not in the set and stay.
        if (std::strchr("\"\\<>|?*", c) == nullptr)
            clean << c;
    }
    // Trimmed after the filtering, since a dropped character can bare a blank at either end: "<
    // Old >" leaves " Old " and ends as "Old".
    clean.trim();
    name = clean;
}

int makeIndexFolder(const char *folder)
{
    // A blank folder fails without a message; a folder that cannot be created is reported with the
    // system's text for the error code.
    if (isBlank(folder))
        return -1;
    const int code = makeDirectories(folder);
    if (code == 0)
        return 0;
    XString reason;
    errorCodeText(reason, static_cast<uint32_t>(code));
    // The result is -1 whatever the message returns.
    return messageHandler.showMsgf(msgUnableToCreateDirectory, folder, reason.c_str()) != 0 ? -1
                                                                                          : -1;
}

void defaultIndexFolder(const char *name, XFilename &out)
{
    char base[kDefaultFolderChars + 1] = {0};
    int32_t n = 0;
    // Stops at eight characters kept, not eight read: "Tax Law 2020-A" gives "TaxLaw20". The cast
    // is needed because isalnum is undefined for negative char values.
    for (const char *p = name != nullptr ? name : ""; *p != '\0' && n < kDefaultFolderChars; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p)))
            base[n++] = *p;
    WorkFilename folder(n > 0 ? base : "INDEX");
    out = folder;
    // Counts the name up while it is taken. The limit of 10000 and the test for an empty path make
    // sure that the loop ends.
    for (int32_t tries = 0; tries < 10000 && !out.isEmpty() && fileExists(out.c_str()); ++tries) {
        out.bumpUniqueCounter();
        // A name without an extension comes back with a bare '.'.
        if (out.length() > 0 && out.c_str()[out.length() - 1] == '.')
            out.truncate(out.length() - 1);
    }
}

int deleteIndexFiles(const char *folder, bool keepJobFiles)
{
    if (isBlank(folder))
        return -1;
    // Checked before the library is touched, so a refused deletion leaves both the entry and the
    // files as they were.
    if (isIndexAccessDenied(folder)) {
        messageHandler.showMsgf(msgIndexAccessDenied, folder);
        return -1;
    }
    IndexLibrary &library = indexLibrary();
    const int32_t entry = library.findPath(folder);
    if (entry >= 0) {
        // Copied first, so that the name does not depend on the entry that is being removed.
        const XString entryName(library.getName(entry));
        library.removeIndex(entryName.c_str());
        library.saveSelection();
    }
    removeIndexFiles(folder, keepJobFiles);
    return 0;
}

// ---- component files -------------------------------------------------------------

int createIndexFile(TextDB &index, uint32_t typeBit)
{
    XFilename path;
    if (index.indexFileName(path, typeBit) != 0)
        return -1;
    switch (typeBit) {
    case kIndexFileI: {
        // The rights are set here because the record is written without an open() before it that
        // could have set them.
        index.accessMode |= kIndexAccessWrite | kIndexAccessCreate;
        // Fills the fields every new index shares. The name, the folding flags and the tag come
        // from make(), which has to set them before this call.
        IndexInfo &info = index.info;
        info.version = IndexInfo::kVersion;
        info.signature = IndexInfo::kSignature;
        info.created = static_cast<int32_t>(std::time(nullptr));
        info.updated = 0;
        info.compressed = 0;
        strCopy(info.creator, indexDefaults().userName, IndexInfo::kCreatorSize);
        info.archive = 0;
        info.flagsValid = 1;
        return index.putIndexInfo();
    }
    case kIndexFileK: {
        KeyFile keys;
        const int result = keys.create(path.c_str(), kKeyFilePageArgument);
        // Closed at once, because writeNoiseList() opens the key file again through the TextDB.
        keys.close();
        return result;
    }
    case kIndexFileR: {
        if (index.open(kIndexModeUpdate, kIndexFileR) != 0)
            return -1;
        // Cuts off whatever the file held, so that the header line is the first thing in it.
        index.refFile.setLength(0);
        index.refFile.seek(0);
        // The header takes up offset 0, so a real reference list starts above 0. The merger relies
        // on that when it reads a list start of 0 as "no list".
        int result = index.refFile.writeLine(kReferenceHeader);
        if (index.close(kIndexFileR) < 0)
            result = -1;
        // The refFile's close reports a failed write back.
        return result;
    }
    case kIndexFileD: {
        vlrFile table;
        if (table.open(path.c_str(), kModeCreateTruncate, true) != 0)
            return -1;
        // The fields have to be defined before the empty record can be written.
        DocInfo empty;
        int result = empty.defineFields(table);
        if (result == 0)
            result = empty.write(table);
        // Closed after a failed write as well; a failed close alone is enough to give -1.
        if (table.close() != 0)
            result = -1;
        return result;
    }
    default:
        // Other components are not created here; the noise list, for one, is written by
        // writeNoiseList().
        return -1;
    }
}

// ---- IndexMaker ------------------------------------------------------------------

IndexMaker::IndexMaker() : index_(new TextDB) {}

IndexMaker::~IndexMaker()
{
    delete index_;
}

// Settles name and path in place, so the rest of make() works with a trimmed name and a full path.
// Gives 0 to go on and -1 to stop.
int IndexMaker::validate()
{
    name.trim();
    path.trim();
    if (name.isBlank()) {
        // A blank name is refused only for an index that goes into the library. This runs before
        // make() clears addToLibrary for a temporary index, so the caller's own setting counts
        // here.
        if (addToLibrary)
            return messageHandler.showMsg(msgIndexNeedsName) != 0 ? -1 : -1;
        name = kDefaultName;
    }
    // Comes after the name is settled, because the default folder is derived from it.
    if (path.isBlank())
        defaultIndexFolder(name.c_str(), path);
    if (path.isBlank() || path.makeFullPath() != 0) {
        debugLog("IndexMaker::make() -- no usable folder for ", name.c_str());
        return -1;
    }
    const int32_t freeK = freeDiskSpaceK(path.c_str());
    // A negative figure asks nothing. With the limit of 200, a drive with 199 K free brings up the
    // question and one with exactly 200 K does not.
    if (freeK >= 0 && freeK < kLowSpaceK) {
        XString root;
        path.getRoot(root);
        XString needed;
        needed << kLowSpaceK;
        XString available;
        available << freeK;
        // The message names the drive's root, or the whole path when no root can be taken from it.
        // An answer of 0 stops the creation.
        if (messageHandler.askMsgf(msgMayNotBeEnoughSpace, root.isEmpty() ? path.c_str() : root.c_str(),
                                   needed.c_str(), available.c_str()) == 0)
            return -1;
    }
    return 0;
}

// The folder and the name against the library: 0 to go on, else the result.
int IndexMaker::checkLibrary()
{
    IndexLibrary &library = indexLibrary();
    const int32_t e = library.findPath(path.c_str());
    // Negative means not listed. With e for the folder and n for the name: both negative is a free
    // place; n = 3 with e = -1 is a name used elsewhere; e = 3 with n = -1 or 5 is a folder listed
    // under another name; e = n = 3 is the same index, and the user is asked about overwriting it.
    const int32_t n = library.findName(name.c_str());
    if (n >= 0 && e < 0) {
        // The name stands for another folder: nothing is created.
        messageHandler.showMsgf(msgIndexExists, name.c_str());
        return -1;
    }
    if (e >= 0 && n != e) {
        messageHandler.showMsgf(msgDirectoryHasIndex, path.c_str(), library.getName(e));
        return -1;
    }
    if (e >= 0 && messageHandler.askMsgf(msgOverwriteIndex, name.c_str()) == 0)
        return -1;
    return 0;
}

// Puts each noise word in two places, as a line of the N file and as a key in the key file, so the
// K file must have been created before.
int IndexMaker::writeNoiseList()
{
    TextDB &db = *index_;
    HomeFilename source(indexDefaults().noiseListName);
    XFilename target;
    if (db.indexFileName(target, kIndexFileN) != 0)
        return -1;
    // The old list has to go first, since the target is opened for exclusive creation.
    if (fileExists(target.c_str()))
        deleteFile(target.c_str());
    IOFile in;
    // An index without a noise list is valid, so a missing source gives 0 and not a failure.
    if (source.isEmpty() || in.open(source.c_str(), kModeRead) != 0) {
        debugLog("IndexMaker -- no noise list to copy: ", source.c_str());
        return 0;
    }
    IOFile out;
    if (out.open(target.c_str(), kModeCreateExclusive) != 0) {
        in.close();
        return -1;
    }
    if (db.open(kIndexModeUpdate, kIndexFileK) != 0) {
        in.close();
        out.close();
        return -1;
    }
    int result = 0;
    XString line(4096);
    XString word(4096);
    while (in.readLine(line) >= 0) {
        // Mapped with the index's own alphabet, so the noise words get the same folding as this
        // index is set to use. make() must have set up the alphabet by now.
        db.alphabet.mapSearchText(word, line.c_str());
        word.trim();
        if (word.isEmpty())
            continue;
        // A failure is remembered and the loop runs on, so both files and the key file are closed
        // on a single path below.
        if (out.writeLine(word.c_str()) != 0)
            result = -1;
        // The leading 0 is the same first argument the merger passes for its words, so noise words
        // stand among the ordinary word keys.
        if (db.keyFile.insert(0, word.c_str(), 0) != 0)
            result = -1;
    }
    in.close();
    if (out.close() != 0)
        result = -1;
    if (db.close(kIndexFileK) < 0)
        result = -1;
    return result;
}

// Takes back a creation that failed after the lock was taken. madeFolder says whether make()
// created the folder; one that was there before stays, as do its job files.
void IndexMaker::undoCreation(bool madeFolder)
{
    TextDB &db = *index_;
    db.close(kIndexWhole & ~kIndexFileI);
    db.openFiles &= ~kIndexFileI;
    removeIndexFiles(path.c_str(), true);
    // Released after the deletion, so the folder stays locked while its files go.
    db.lock.remove();
    if (madeFolder)
        removeDirectory(path.c_str());
}

int IndexMaker::make()
{
    debugLog("IndexMaker::make()... creating index in ", path.c_str());
    if (validate() != 0)
        return -1;
    // A name that starts with the mark makes the index temporary, and a temporary index is kept
    // out of the library.
    if (name.c_str()[0] == kTemporaryMark)
        temporary = 1;
    if (temporary)
        addToLibrary = 0;
    cleanIndexName(name);
    // Cleaning can leave nothing of a name that validate() accepted, for example "<?>".
    if (name.isBlank())
        name = kDefaultName;

    IndexLibrary &library = indexLibrary();
    // Asked before the folder is touched, so a full library costs no old index.
    if (addToLibrary && library.isFull())
        return messageHandler.showMsg(msgLibraryFull) != 0 ? -1 : -1;

    TextDB &db = *index_;
    db.indexDir = path;
    db.keepName = temporary;
    // Noted before anything is created: it decides when the lock can be taken and whether a
    // failure removes the folder.
    const bool folderExisted = isDirectory(path.c_str());
    XFilename lockPath;
    db.indexFileName(lockPath, kIndexFileU);
    // Noted before locking, because taking the lock can itself create the file.
    const bool lockFileExisted = fileExists(lockPath.c_str());
    // The folder's lock, held from here on: an index in use is refused.
    if (folderExisted && db.lockForCreation() != 0) {
        messageHandler.showMsgf(msgIndexAccessDenied, path.c_str());
        return -1;
    }
    if (addToLibrary) {
        const int refused = checkLibrary();
        if (refused != 0) {
            // A refusal leaves the folder as it was found: a lock file that was there is just
            // unlocked, and one that came with this lock is removed.
            if (lockFileExisted)
                db.lock.unlock();
            else
                db.lock.remove();
            return refused;
        }
    }
    // Past this point the old index is gone, so every refusal by the user has to come earlier. The
    // job files stay, and so does the folder, which holds the lock.
    removeIndexFiles(path.c_str(), true);

    strCopy(db.info.name, name.c_str(), kNameChars + 1);
    if (makeIndexFolder(path.c_str()) != 0) {
        db.lock.unlock();
        return -1;
    }
    // A new folder can be locked only now, because the lock file lives inside it.
    if (!folderExisted && db.lockForCreation() != 0) {
        messageHandler.showMsgf(msgIndexAccessDenied, path.c_str());
        removeDirectory(path.c_str());
        return -1;
    }
    // The record stores the opposite of the maker's switches: caseSensitive 0 becomes foldCase 1.
    db.info.foldCase = caseSensitive ? 0 : 1;
    db.info.stripAccents = accentSensitive ? 0 : 1;
    db.info.relativePaths = relativePaths ? 1 : 0;
    db.info.updateCount = 1;
    strCopy(db.info.indexTag, indexDefaults().indexTag, IndexInfo::kIndexTagSize);
    // Starts from the global alphabet and then follows the flags just stored. It has to be ready
    // before writeNoiseList() maps its words, and folding goes to lower case if at all.
    db.alphabet = Alphabet::global();
    db.alphabet.setStripAccents(db.info.stripAccents != 0);
    db.alphabet.setFoldUpper(false);
    db.alphabet.setFoldLower(db.info.foldCase != 0);
    db.pathBase = path;

    bool written = createIndexFile(db, kIndexFileI) == 0;
    if (written) {
        db.completeCreationLock();
        // The chain stops at the first failure. The noise list comes last because it adds keys to
        // the K file.
        written = createIndexFile(db, kIndexFileD) == 0 && createIndexFile(db, kIndexFileK) == 0 &&
                  createIndexFile(db, kIndexFileR) == 0 && writeNoiseList() == 0;
    }
    if (!written) {
        debugLog("IndexMaker::make() -- a component file could not be written in ", path.c_str());
        undoCreation(!folderExisted);
        return -1;
    }

    if (addToLibrary) {
        library.addIndex(name.c_str(), path.c_str());
        library.setCurrentByName(name.c_str());
        library.save();
        library.loadSelection();
        // When no index is selected yet, the new one becomes the selection.
        if (library.firstSelected(nullptr, nullptr) < 0) {
            library.setSelected(name.c_str(), true);
            library.saveSelection();
        }
    }
    if (db.close(kIndexWhole) < 0) {
        debugLog("IndexMaker::make() -- the index information could not be saved");
        return -1;
    }
    if (!quiet)
        messageHandler.showMsg(msgIndexCreated);
    debugLog("IndexMaker::make() Done -- OK");
    return 0;
}

// ---- whole indexes ----------------------------------------------------------------

int recognizeIndex(const char *folderOrFile)
{
    IndexLibrary &library = indexLibrary();
    if (library.isFull())
        return messageHandler.showMsg(msgLibraryFull) != 0 ? -1 : -1;
    if (isBlank(folderOrFile))
        return -1;
    XFilename folder(folderOrFile);
    if (folder.isEmpty())
        return -1;
    // A path to a file inside the index is cut back to its folder.
    if (!isDirectory(folder.c_str()))
        folder.removeName();
    TextDB db;
    db.keepName = 1;
    // The information record is enough here, since just the name is needed from the index.
    if (db.openIndex(folder.c_str(), kIndexModeRead, kIndexFileI) != 0)
        return db.logIndexDirectory();
    XString name(db.info.name);
    db.close(kIndexWhole);
    if (name.isBlank())
        name = kDefaultName;
    if (library.addIndex(name.c_str(), folder.c_str()) != 0) {
        const int32_t byName = library.findName(name.c_str());
        const int32_t byPath = library.findPath(folder.c_str());
        // Numbering helps only when the name belongs to another folder. Equal results mean either
        // the same entry or, with both at -1, a failure that has nothing to do with the name;
        // byPath >= 0 means the folder is already listed.
        if (byName == byPath || byPath >= 0) {
            messageHandler.showMsgf(msgIndexExists, name.c_str());
            return -1;
        }
        bool added = false;
        // If "Tax" is taken, "Tax #2" is tried next, then "Tax #3" and so on up to "Tax #98".
        for (int32_t n = 2; n <= kMaxRecognizeSuffix && !added; ++n) {
            XString numbered;
            numbered << name.c_str() << " #" << n;
            if (library.addIndex(numbered.c_str(), folder.c_str()) == 0) {
                name = numbered;
                added = true;
            }
        }
        if (!added)
            return -1;
    }
    library.save();
    messageHandler.showMsgf(msgIndexRecognized, name.c_str(), folder.c_str());
    return 0;
}

int renameIndex(const char *oldName, const char *newName)
{
    XString clean(newName != nullptr ? newName : "");
    cleanIndexName(clean);
    if (clean.isBlank() || isBlank(oldName))
        return -1;
    IndexLibrary &library = indexLibrary();
    const char *found = library.pathForName(oldName);
    // An unknown name gives a null path, which becomes an empty folder and ends in the message
    // below.
    XFilename folder(found != nullptr ? found : "");
    TextDB db;
    if (folder.isBlank() || db.openIndex(folder.c_str(), kIndexModeUpdate, kIndexFileI) != 0) {
        messageHandler.showMsgf(msgUnableToAccessIndex, oldName);
        return -1;
    }
    strCopy(db.info.name, clean.c_str(), kNameChars + 1);
    // The close saves the record, and the library is renamed only after that has worked.
    if (db.close(kIndexWhole) < 0)
        return -1;
    if (library.renameIndex(oldName, clean.c_str()) != 0)
        return -1;
    messageHandler.showMsg(msgIndexRenamed);
    return 0;
}

int copyIndex(const char *target, const char *source, const char *name)
{
    XString clean(name != nullptr ? name : "");
    cleanIndexName(clean);
    if (clean.isBlank() || isBlank(source))
        return -1;
    XFilename to;
    if (isBlank(target))
        defaultIndexFolder(clean.c_str(), to);
    else
        to = target;
    if (to.isBlank())
        return -1;
    // Added up in 64 bits, because a large index plus the spare bytes can pass the 32-bit range.
    const int64_t needed = TextDB::indexSize(source, kIndexWhole) + kCopySpareBytes;
    const int32_t available = freeDiskSpace(to.c_str());
    if (available >= 0 && available < needed) {
        XString neededText;
        // Capped for the message, so that a need above 2147483647 shows as that number and does
        // not wrap to a negative one.
        neededText << static_cast<int32_t>(needed > INT32_MAX ? INT32_MAX : needed);
        XString availableText;
        availableText << available;
        messageHandler.showMsgf(msgIndexTooLargeForDrive, to.c_str(), neededText.c_str(),
                                availableText.c_str());
        return -1;
    }
    IndexLibrary &library = indexLibrary();
    // The library is checked before any file is copied, so a full library or a taken name costs no
    // copying.
    if (library.isFull())
        return messageHandler.showMsg(msgLibraryFull) != 0 ? -1 : -1;
    if (library.findName(clean.c_str()) >= 0) {
        messageHandler.showMsgf(msgIndexExists, clean.c_str());
        return -1;
    }
    if (makeIndexFolder(to.c_str()) != 0)
        return -1;
    WaitBox wait(0, 1, 0, "Copying Index");
    const uint32_t files[] = {kIndexFileI, kIndexFileK, kIndexFileR, kIndexFileD, kIndexFileDI,
                              kIndexFileN, kIndexFileL, kIndexFileS, kIndexFileU};
    for (const uint32_t bit : files) {
        XFilename from;
        XFilename into;
        if (indexFileName(from, source, bit) != 0 || indexFileName(into, to.c_str(), bit) != 0)
            return -1;
        // Cancelling is looked at between files; what was copied by then stays in the target
        // folder.
        if (wait.checkAbort() != 0)
            return -1;
        if (!fileExists(from.c_str()))
            continue;
        if (fileExists(into.c_str()))
            deleteFile(into.c_str());
        // For the other files, such as the noise list and the job files, a failed copy does not
        // stop the rest.
        const bool required = bit == kIndexFileI || bit == kIndexFileK || bit == kIndexFileR ||
                              bit == kIndexFileD || bit == kIndexFileDI;
        if (copyFile(into.c_str(), from.c_str(), nullptr, nullptr) != 0 && required) {
            messageHandler.showMsgf(msgUnableToWriteFile, into.c_str());
            return -1;
        }
    }
    // Entered last, so the library does not name a folder whose copy broke off.
    if (library.addIndex(clean.c_str(), to.c_str()) != 0) {
        messageHandler.showMsgf(msgIndexExists, clean.c_str());
        return -1;
    }
    messageHandler.showMsg(msgIndexCopied);
    return 0;
}
