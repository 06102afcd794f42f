/*
 * Opens, locks, saves and closes one index folder and tidies its files. openIndex sets the folder;
 * open takes the lock, under which the information record is read, and then has openFile open the
 * files asked for, with openFiles holding a bit for each open one. A writer sharing the index
 * changes a numbered copy of the key file, which putIndexInfo makes current by storing its number.
 * suspend lets a reader give up the lock but keep its state, which the next open either vouches
 * for or drops. close gives up the lock last.
 */
#include "index/textdb.h"

#include "import/docinfo.h"
#include "index/indexlibrary.h"
#include "io/file.h"
#include "io/filefinder.h"
#include "io/fileops.h"
#include "io/openmode.h"
#include "objects/containers/stringset.h"
#include "objects/messages/datetime.h"
#include "objects/messages/debuglog.h"
#include "objects/messages/messagehandler.h"
#include "objects/messages/messagenumbers.h"
#include "objects/setup/optionsbuf.h"
#include "objects/strings/cstrings.h"
#include "objects/strings/dstring.h"
#include "objects/strings/tokenstring.h"
#include "objects/strings/xstringf.h"
#include "platform/memprobe.h"
#include "platform/sharedfile.h"
#include "platform/win32error.h"

#include "include/trvdll.h"

#include <atomic>
#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace {

// Atomic because objects may be made and destroyed on several threads at once.
std::atomic<int32_t> liveTextDBs{0};

// Lengths without the closing NUL; the strCopy calls add 1 to get the field size back.
constexpr int32_t kNameChars = IndexInfo::kNameSize - 1;
constexpr int32_t kDocRootChars = IndexInfo::kDocRootSize - 1;
constexpr int32_t kIndexTagChars = IndexInfo::kIndexTagSize - 1;
constexpr const char *kPatternSeparators = " ,;";

void logCount(int32_t count)
{
    XString line;
    line << "TextDB::TextDB count = " << count;
    debugLog(line.c_str());
}

// The number of a key-file copy's name: the decimal value after "IXK"
// (either case), 0 for any other name or no digits.
int32_t copyNumber(const char *name)
{
    if (std::strlen(name) < 3 || std::toupper(static_cast<unsigned char>(name[0])) != 'I' ||
        std::toupper(static_cast<unsigned char>(name[1])) != 'X' ||
        std::toupper(static_cast<unsigned char>(name[2])) != 'K')
        return 0;
    int64_t value = 0;
    for (const char *p = name + 3; *p >= '0' && *p <= '9'; ++p) {
        // The sum is 64-bit and checked after each digit, so a long run of digits stops at
        // INT32_MAX instead of overflowing. "ixk12" gives 12.
        value = value * 10 + (*p - '0');
        if (value > INT32_MAX)
            return INT32_MAX;
    }
    return static_cast<int32_t>(value);
}

void logListing(const char *label, const char *folder)
{
    debugLog(label);
    debugLogDirectoryListing(folder);
}

void packTime(int32_t seconds, trvFileDate &out)
{
    // Zero stands for no date and leaves the target as it was, so the caller decides what an unset
    // date looks like.
    if (seconds == 0)
        return;
    DateTime date;
    // Going through uint32_t reads a negative count as a late date: -2147483648 becomes 2147483648
    // seconds, in January 2038, not a day in 1901.
    date.fromTimeT(static_cast<std::time_t>(static_cast<uint32_t>(seconds)));
    date.toPacked(out);
}

// The patterns joined by blanks, a pattern holding a blank in quotes.
void joinPatterns(const StringSet &set, XString &out)
{
    out.clear();
    for (int32_t i = 0; i < set.count(); ++i) {
        const char *pattern = set.getString(i);
        if (i > 0)
            out << ' ';
        // The patterns *.txt and my file.doc come out as *.txt "my file.doc", which trvIndexInfo
        // splits again with the same quote character.
        if (std::strchr(pattern, ' ') != nullptr)
            out << '"' << pattern << '"';
        else
            out << pattern;
    }
}

} // namespace

constexpr const char *TextDB::kMarkerWords[4];

TextDB::TextDB()
    : docInfo(nullptr), newKeyFileVersion(0), lastError(kLastErrorSize), accessMode(0),
      openFiles(0), keepName(0), alphabet(Alphabet::global())
{
    logCount(++liveTextDBs);
}

TextDB::~TextDB()
{
    if (openFiles != 0) {
        XString line;
        line.setHex();
        line << "Deallocating index, openflags = " << openFiles;
        debugLog(line.c_str());
    }
    // A destructor can't return a failure, so a lost save shows up only in the log. accessMode is
    // reset after this, because putIndexInfo writes nothing without write access.
    if (close(kIndexWhole) < 0)
        debugLog("TextDB::~TextDB -- the index information could not be saved");
    lock.unlock();
    accessMode = 0;
    if (docInfo != nullptr) {
        delete docInfo;
        docInfo = nullptr;
    }
    // A handle kept by a caller after this no longer passes safeCast.
    info.signature = 0;
    logCount(--liveTextDBs);
}

int32_t TextDB::liveCount()
{
    return liveTextDBs.load();
}

// Checks a handle from a caller before it is used. The memory is probed for the whole object
// first, since reading the signature through a stray pointer could fault; a null pointer is logged
// and refused like a bad one.
TextDB *TextDB::safeCast(void *pointer)
{
    TextDB *db = static_cast<TextDB *>(pointer);
    if (pointer != nullptr && memoryReadable(pointer, sizeof(TextDB)) &&
        db->info.signature == kSignature)
        return db;
    char text[40];
    std::snprintf(text, sizeof text, "%p", pointer);
    debugLog("TextDB::safeCast -- invalid pointer ", text);
    return nullptr;
}

int TextDB::indexFileName(XFilename &out, uint32_t typeBit) const
{
    return ::indexFileName(out, indexDir.c_str(), typeBit);
}

int TextDB::indexFileName(char *buffer, int32_t size, uint32_t typeBit) const
{
    if (buffer == nullptr || size < 1)
        return -1;
    XFilename path;
    // The length must stay below size to leave room for the NUL: a buffer of 32 takes a path of up
    // to 31 characters. A failure leaves an empty string, not a cut path that would name another
    // file.
    if (indexFileName(path, typeBit) != 0 || path.length() >= size) {
        buffer[0] = '\0';
        return -1;
    }
    strCopy(buffer, path.c_str(), size);
    return 0;
}

int TextDB::openIndex(const char *folder, int32_t mode, uint32_t mask)
{
    if (isBlank(folder)) {
        debugLog("TextDB::openIndex -- no index folder given");
        return -1;
    }
    XFilename path(folder);
    if (path.isEmpty()) {
        debugLog("TextDB::openIndex -- folder name too long: ", folder);
        return -1;
    }
    // Folder names are compared exactly: this file system tells case apart.
    if (openFiles != 0 && std::strcmp(indexDir.c_str(), path.c_str()) != 0)
        close(kIndexWhole);
    debugLog("Opening index in ", folder);
    indexDir = path;
    return open(mode, mask);
}

// Gives 0 only when every bit of the mask was opened, so a mask with a bit other than the five
// handled here gives -1. After a partial failure the files that did open stay open and recorded
// until close: if D opens and K fails, the D bit remains set.
int TextDB::open(int32_t mode, uint32_t mask)
{
    if (mask < kIndexMinimumMask) {
        errorHandler.show("ERROR TextDB::open(flags < 16)");
        return -1;
    }
    if (indexDir.isBlank()) {
        debugLog("TextDB::open -- no index folder");
        return -1;
    }
    // Without write access the open is a shared one. A writer has to ask for sharing itself, and
    // openKeyFile then gives it a copy of the key file to work on.
    if ((mode & kIndexAccessWrite) == 0)
        mode |= kIndexAccessShared;
    accessMode |= mode;

    uint32_t opened = 0;
    // The lock is taken once and serves later calls, so a lock already held is not changed to
    // another mode here; it has to be closed first.
    if (!lock.isLocked()) {
        if (lockIndex(mode) != 0)
            return -1;
        openFiles |= kIndexFileI;
        // Must follow lockIndex: it compares the record as it stands under the new lock with the
        // figures noted by suspend. It must also come before the files are opened, so that
        // outdated ones are closed and not found "already open".
        resumeSuspended();
    }
    // The information record came with the lock, so its bit needs no further work.
    if (mask & kIndexFileI)
        opened |= kIndexFileI;
    for (const uint32_t bit : {kIndexFileD, kIndexFileK, kIndexFileR, kIndexFileN})
        if (mask & bit)
            opened |= openFile(mode, bit);
    openFiles |= opened;
    if (opened == mask)
        return 0;
    debugLog("Index open failed -- contents of index directory: ");
    debugLogDirectoryListing(indexDir.c_str());
    return -1;
}

// Gives the type bit when the file is open, else 0, so that open can add up the results and
// compare them with its mask.
uint32_t TextDB::openFile(int32_t mode, uint32_t typeBit)
{
    // A file already open needs no name unless the log hears about it (a
    // searcher opens its index again for every job).
    if ((openFiles & typeBit) != 0 && !debugLogIsHeard())
        return typeBit;
    XFilename path;
    if (indexFileName(path, typeBit) != 0)
        return 0;
    debugLog("TextDB::openFile -- ", path.c_str());
    if (openFiles & typeBit) {
        debugLog("    already open");
        return typeBit;
    }
    int result = -1;
    switch (typeBit) {
    case kIndexFileI:
        result = GetIndexInfo(path.c_str(), mode);
        break;
    case kIndexFileK:
        result = openKeyFile(mode);
        if (result == 0) {
            // Slot 0 of the key file carries the word count and slot 1 the document count. They
            // are set after openKeyFile, which may have refreshed info, and close and putIndexInfo
            // take slot 0 back into info.
            keyFile.setCount(0, info.wordCount);
            keyFile.setCount(1, info.docCount);
        }
        break;
    case kIndexFileR:
        result = refFile.open(path.c_str(), mode);
        // A reader (a searcher above all, kept from job to job) reads the
        // same lists and records again: what it reads by a jump is kept.
        if (result == 0 && (mode & kIndexAccessWrite) == 0 && refFile.file() != nullptr)
            refFile.file()->keepReads(kKeptListBlocks, kKeptListPageSize);
        break;
    case kIndexFileD:
        // Document states kept from an earlier table must not outlive it.
        dropDocStates();
        result = docTable.open(path.c_str(), mode, true);
        if (result == 0 && (mode & kIndexAccessWrite) == 0)
            docTable.keepReads(kKeptRecordBlocks);
        break;
    case kIndexFileN:
        // The outcome of the load is not looked at: this case counts as opened either way, and the
        // table then holds at least the marker words. They go in before prepare.
        noiseTable.load(path.c_str());
        for (const char *word : kMarkerWords)
            noiseTable.add(word);
        noiseTable.prepare();
        result = 0;
        break;
    default:
        break;
    }
    if (result == 0) {
        debugLog("TextDB::openFile succeeded: ", path.c_str());
        return typeBit;
    }
    debugLog("TextDB::openFile failed: ", path.c_str());
    return 0;
}

// Opens the key file that info names. A writer that shares the index, or has copyKeyFile set, gets
// a copy numbered one higher: with version 3 current it works on copy 4 while readers go on using
// 3, until putIndexInfo stores 4. Other writers open the current file itself.
int TextDB::openKeyFile(int32_t mode)
{
    XFilename path;
    if (keyFileName(path, indexDir.c_str(), info.keyFileVersion) != 0)
        return -1;
    int result;
    const bool sharedWriter = ((mode & kIndexAccessShared) != 0 || copyKeyFile != 0) && (mode & kIndexAccessWrite);
    if (sharedWriter) {
        newKeyFileVersion = info.keyFileVersion + 1;
        XFilename copy;
        // copyFile takes the target first and the source second, the reverse of renameFile in CKF.
        if (keyFileName(copy, indexDir.c_str(), newKeyFileVersion) != 0 ||
            copyFile(copy.c_str(), path.c_str(), nullptr, nullptr) != 0) {
            debugLog("TextDB::openKeyFile -- unable to copy the key file to ", copy.c_str());
            // Back to 0, which means no copy is pending; otherwise putIndexInfo would make current
            // a version that was never completed.
            newKeyFileVersion = 0;
            return -1;
        }
        result = keyFile.open(copy.c_str(), mode);
        if (result != 0)
            newKeyFileVersion = 0;
    } else {
        result = keyFile.open(path.c_str(), mode);
        // A reader's record can be out of date when the key file it names has been replaced. The
        // record is read again and the version it now names is tried once more; a writer gets no
        // second try.
        if (result != 0 && (mode & kIndexAccessWrite) == 0) {
            debugLog("TextDB::openKeyFile, trying again (read-access)");
            XFilename infoPath;
            IndexInfo fresh;
            if (indexFileName(infoPath, kIndexFileI) == 0 && fresh.read(infoPath.c_str()) == 0) {
                // The record of the writer that made another version current;
                // the counters go with its key file.
                info.keyFileVersion = fresh.keyFileVersion;
                info.docCount = fresh.docCount;
                info.dirCount = fresh.dirCount;
                info.obsoleteCount = fresh.obsoleteCount;
                info.fragmentCount = fresh.fragmentCount;
                info.wordCount = fresh.wordCount;
                info.updateCount = fresh.updateCount;
            }
            if (keyFileName(path, indexDir.c_str(), info.keyFileVersion) == 0)
                result = keyFile.open(path.c_str(), mode);
        }
    }
    if (result == 0)
        openFiles |= kIndexFileK;
    return result;
}

// Lets a reader give up its lock between uses without losing its state. The bits in openFiles stay
// set, so the next open finds the files there unless the index has changed. A writer, or an object
// without a lock, is closed completely instead.
void TextDB::suspend()
{
    if (hasWriteAccess() || !lock.isLocked()) {
        close(kIndexWhole);
        return;
    }
    suspended_ = true;
    // These three figures are what resumeSuspended compares; they must be noted while the lock
    // still keeps the record steady.
    suspendedUpdateCount_ = info.updateCount;
    suspendedKeyFileVersion_ = info.keyFileVersion;
    suspendedDocCount_ = info.docCount;
    if (openFiles & kIndexFileD)
        docTable.suspend();
    if (openFiles & kIndexFileK)
        keyFile.suspend();
    if (openFiles & kIndexFileR)
        refFile.suspend();
    // The files are suspended before the lock goes, so none is still in use when another process
    // gets in.
    unlockIndex(true);
    debugLog("TextDB::suspend -- index released until its next use");
}

void TextDB::resumeSuspended()
{
    if (!suspended_)
        return;
    // Cleared only now, after the lock, because GetIndexInfo needs the flag to tell that the
    // record it holds may be kept.
    suspended_ = false;
    if (info.updateCount == suspendedUpdateCount_ && info.keyFileVersion == suspendedKeyFileVersion_ &&
        info.docCount == suspendedDocCount_) {
        // No update ended since: what the reader kept of its lists and
        // records stands without the files being taken again for it.
        if ((openFiles & kIndexFileR) && refFile.file() != nullptr)
            refFile.file()->vouchKeptReads();
        if (openFiles & kIndexFileD)
            docTable.vouchKeptReads();
        return;
    }
    debugLog("TextDB::open -- the index changed since its last use; its files are opened again");
    // The counts just read stand: closing the key file must not put its
    // older word count in their place.
    const int32_t words = info.wordCount;
    // The information bit is left out: closing it would give up the lock that open has just taken.
    // open then opens again the files in its mask, and the others stay closed.
    close(openFiles & (kIndexFileD | kIndexFileK | kIndexFileR | kIndexFileN));
    info.wordCount = words;
}

// Closes those files of the mask that are open and gives their bits, so a second close gives 0. It
// gives -1 when the information could not be saved, although the files are closed by then. The
// lock is held until the mask includes the information bit.
int32_t TextDB::close(uint32_t mask)
{
    if (openFiles != 0 && debugLogWouldBeHeard()) {
        XString line;
        line.setHex();
        line << "Closing index, flags = " << openFiles;
        debugLog(line.c_str());
    }
    const uint32_t closing = mask & openFiles;
    int saved = 0;
    if (closing & kIndexFileD) {
        docTable.close();
        dropDocStates();
    }
    if (closing & kIndexFileK) {
        // The count has to be fetched before the key file closes, since putIndexInfo can ask only
        // an open key file and otherwise relies on info.
        info.wordCount = keyFile.getCount(0);
        keyFile.close();
    }
    if (closing & kIndexFileR)
        refFile.close();
    if (closing & kIndexFileN)
        noiseTable.release();
    openFiles &= ~closing;
    if (openFiles == 0)
        suspended_ = false;
    // Last, so that the data files are closed and the word count is in info before the record is
    // saved and others may take the lock.
    if (closing & kIndexFileI)
        saved = unlockIndex();
    return saved != 0 ? -1 : static_cast<int32_t>(closing);
}

// ---- information ----------------------------------------------------------

void TextDB::logSummary() const
{
    if (!debugLogIsOn())
        return;
    XString text(2048);
    text << "\nIndex:\n";
    text << "    Name:           " << info.name << "\n";
    text << "    Location:       " << indexDir.c_str() << "\n";
    text << "    Updates:        " << info.updateCount << "\n";
    text << "    KeyFileVersion: " << info.keyFileVersion << "\n";
    // docCount includes the obsolete documents: 100 documents with 7 obsolete show as 93.
    text << "    Doc Count:      " << (info.docCount - info.obsoleteCount) << "\n";
    text << "    Obsolete Count: " << info.obsoleteCount << "\n";
    text << "    Word Count:     " << info.wordCount << "\n";
    text << "    Dir Count:      " << info.dirCount << "\n";
    text << "    Fragmentation:  " << (info.fragmentCount - 1) << "\n";
    text << "    Flags:          ";
    if (info.stripAccents == 0)
        text << "accent_sensitive ";
    if (info.foldCase == 0)
        text << "case_sensitive ";
    text << (info.relativePaths ? "relative_paths " : "absolute_paths") << "\n";
    debugLog(text.c_str());
}

// Lays the settings of the options file over the record just read. A missing file or entry leaves
// the record's value standing.
void TextDB::applyOptionsSection()
{
    XFilename path;
    if (indexFileName(path, kIndexFileO) != 0)
        return;
    OptionsBuf section(kIndexOptionsSection);
    section.setWholeNames(true);
    if (section.readFile(path.c_str()) != 0)
        return;
    XString text(OptionsBuf::kLineSize + 1);
    if (section.getXString("Name", text) == 0) {
        text.trim();
        strCopy(info.name, text.c_str(), kNameChars + 1);
    }
    if (section.getXString("DocRoot", text) == 0) {
        text.trim();
        // A root that is too long is ignored, not cut like the name, because a cut path would
        // point to a different folder.
        if (text.length() > kDocRootChars)
            debugLog("TextDB::GetIndexInfo -- DocRoot too long, ignored: ", path.c_str());
        else
            strCopy(info.docRoot, text.c_str(), kDocRootChars + 1);
    }
    uint8_t value = 0;
    if (section.getYesNo("RelativePaths", value) == 0)
        info.relativePaths = value;
    // The file speaks of sensitivity and the record of folding, so the value is turned round: a
    // yes for CaseSensitive sets foldCase to 0. putIndexInfo turns it back when writing.
    if (section.getYesNo("CaseSensitive", value) == 0)
        info.foldCase = value ? 0 : 1;
    if (section.getYesNo("AccentSensitive", value) == 0)
        info.stripAccents = value ? 0 : 1;
}

void TextDB::setUpAlphabet()
{
    // Starts from the global alphabet each time, so nothing set for a previously opened index
    // carries over. Folding goes to lower case only.
    alphabet = Alphabet::global();
    alphabet.setStripAccents(info.stripAccents != 0);
    alphabet.setFoldUpper(false);
    alphabet.setFoldLower(info.foldCase != 0);
}

void TextDB::setPathBase()
{
    // A document root set by the user takes the place of the index folder.
    if (!isBlank(info.docRoot))
        pathBase = info.docRoot;
    else
        pathBase = indexDir;
}

// Reads the information record and what depends on it. The steps after the read build on one
// another: the options may change folding, accents and document root, which setUpAlphabet and
// setPathBase then use.
int TextDB::GetIndexInfo(const char *path, int32_t /*mode*/)
{
    // A reader back after a suspension whose files are as it read them
    // keeps what it read: the information is replaced whole, by a rename,
    // whenever it changes.
    XFilename optionsPath;
    indexFileName(optionsPath, kIndexFileO);
    // Both identities are taken before the files are read. If one is replaced during the read, the
    // older identity is kept, so the next comparison differs and the file is read again.
    const FileIdentity infoNow = fileIdentity(path);
    const FileIdentity optionsNow = fileIdentity(optionsPath.c_str());
    if (suspended_ && infoNow.size >= 0 && infoNow == infoRead_ && optionsNow == optionsRead_) {
        debugLog("TextDB::GetIndexInfo -- unchanged since the last use");
        return 0;
    }
    // Forgotten until the read has succeeded, so a failure below leaves no identity that would
    // pass for a good read.
    infoRead_ = FileIdentity();
    optionsRead_ = FileIdentity();
    newKeyFileVersion = 0;
    dropDocStates();
    debugLog("TextDB::GetIndexInfo");
    if (info.read(path) != 0)
        return -1;
    logSummary();
    const int32_t major = info.version / 100;
    // The version counts in hundreds: 400 to 599 are accepted, while 399 gives 3 and 600 gives 6,
    // and both are refused.
    if (major < 4 || major > 5) {
        const int shown = messageHandler.showMsgf(msgIncompatibleIndexFormat, path);
        info.clear();
        // The message's own answer is passed on, but a 0 becomes -1 so that the refusal can't look
        // like success.
        return shown != 0 ? shown : -1;
    }
    applyOptionsSection();
    setUpAlphabet();
    setPathBase();
    // The library's name for this folder wins over the one in the record and the options file,
    // unless keepName is set.
    if (keepName == 0) {
        const char *libraryName = indexLibrary().nameForPath(indexDir.c_str());
        if (libraryName != nullptr)
            strCopy(info.name, libraryName, kNameChars + 1);
    }
    infoRead_ = infoNow;
    optionsRead_ = optionsNow;
    return 0;
}

// Saves the record and the options section. Without write access there is nothing to save, which
// counts as success. The result is that of the record alone.
int TextDB::putIndexInfo()
{
    if (!hasWriteAccess())
        return 0;
    debugLog("TextDB::putIndexInfo...");
    // An open key file has the latest word count; once it is closed, the count that close put into
    // info stands.
    if (keyFile.isOpen())
        info.wordCount = keyFile.getCount(0);
    if (newKeyFileVersion != 0) {
        XString line;
        line << "    KeyFileVersion: " << info.keyFileVersion << " ==> " << newKeyFileVersion;
        debugLog(line.c_str());
        // The switch to the writer's copy: once the record is written with this number, openers of
        // the index go to the copy. The data in it must be complete by then.
        info.keyFileVersion = newKeyFileVersion;
    }
    XFilename path;
    int result = indexFileName(path, kIndexFileI) == 0 ? info.write(path.c_str()) : -1;
    logSummary();
    OptionsBuf section(kIndexOptionsSection);
    section.putString("Name", info.name);
    // The document root comes only from this section: writing it back
    // keeps a root that the user set.
    if (!isBlank(info.docRoot))
        section.putString("DocRoot", info.docRoot);
    section.putYesNo("RelativePaths", info.relativePaths);
    section.putYesNo("CaseSensitive", info.foldCase == 0);
    section.putYesNo("AccentSensitive", info.stripAccents == 0);
    if (indexFileName(path, kIndexFileO) == 0)
        section.writeFile(path.c_str());
    debugLog("TextDB::putIndexInfo...Done");
    if (result != 0)
        debugLog("TextDB::putIndexInfo -- the index information was not saved");
    return result;
}

void TextDB::fillIndexInfo(::trvIndexInfo &out)
{
    out.docCount = info.docCount - info.obsoleteCount;
    out.wordCount = info.wordCount;
    out.dirCount = info.dirCount;
    // Fragmentation is the number of pieces beyond the first: 5 pieces give 4, and a count of 0 or
    // 1 gives 0.
    out.fragmentation = info.fragmentCount > 1 ? info.fragmentCount - 1 : 0;
    out.obsoleteCount = info.obsoleteCount;
    strCopy(out.name, info.name, sizeof out.name);
    // A date that was never set leaves its field in the record untouched, so the caller should
    // hand in a cleared record.
    packTime(info.created, out.created);
    packTime(info.updated, out.updated);
    packTime(info.compressed, out.compressed);
    out.accentSensitive = info.stripAccents == 0 ? 1 : 0;
    out.caseSensitive = info.foldCase == 0 ? 1 : 0;
    out.relativePaths = info.relativePaths;
    const int64_t size = indexSize(indexDir.c_str(), kIndexWhole);
    // The public field has 32 bits, so a 5 GB index shows as 4294967295 and not as the remainder
    // of a wrapped number.
    out.indexSize = size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(size);
    std::memset(out.infoText, 0, sizeof out.infoText);
    strCopy(out.infoText, info.indexTag, kIndexTagChars + 1);
}

// ---- whole folders ----------------------------------------------------------

int64_t TextDB::indexSize(const char *folder, uint32_t mask)
{
    int64_t total = 0;
    for (const uint32_t bit : {kIndexFileI, kIndexFileK, kIndexFileR, kIndexFileD, kIndexFileN,
                               kIndexFileL, kIndexFileS, kIndexFileT, kIndexFileU}) {
        if ((mask & bit) == 0)
            continue;
        XFilename path;
        if (::indexFileName(path, folder, bit) != 0)
            continue;
        const int32_t size = fileSize(path.c_str());
        // Only positive sizes count, so a negative result for one file can't lower the total.
        if (size > 0)
            total += size;
        // The document table has a second file, which is counted with it and has no entry of its
        // own in the list above.
        if (bit == kIndexFileD && ::indexFileName(path, folder, kIndexFileDI) == 0) {
            const int32_t indexSize = fileSize(path.c_str());
            if (indexSize > 0)
                total += indexSize;
        }
    }
    return total;
}

// Shows why the index can't be used, preferring a specific error noted earlier to the general
// message. It gives -1 in both cases, so a caller can return its result directly.
int TextDB::logIndexDirectory()
{
    if (!lastError.isBlank())
        errorHandler.show(lastError.c_str());
    else
        messageHandler.showMsgf(msgUnableToAccessIndex, indexDir.c_str());
    return -1;
}

// Tidies the key-file copies left by shared writers, in two passes. Under a read lock, copies
// older than the current version are deleted; under an update lock, the current copy is then
// renamed to the plain key file. With version 5 current, copies 3 and 4 go, copy 5 becomes version
// 0 and the record is saved to match.
void TextDB::CKF(const char *folder)
{
    if (isBlank(folder))
        return;
    logListing("TextDB::CKF... contents of index directory", folder);
    TextDB db;
    if (db.openIndex(folder, kIndexModeRead, kIndexFileI) != 0) {
        debugLog("Unable to get read lock for CKF");
        return;
    }
    const int32_t version = db.info.keyFileVersion;
    debugLogValue("    KeyFileVersion = ", version);

    XFilename pattern(folder);
    pattern.append(kIndexKeyFilePattern);
    FileFinder finder;
    for (int found = finder.findFirst(pattern.c_str()); found == 0; found = finder.findNext()) {
        const FindFileInfo &entry = finder.current();
        debugLog("    Found keyfile = ", entry.name.c_str());
        // A copy above the current version is a shared writer's work in
        // progress; only older ones are obsolete.
        if (copyNumber(entry.name.c_str()) < version) {
            // copyNumber is never negative, so nothing is deleted when version is 0. A matching
            // name without a number counts as 0 and is therefore older than any numbered version.
            debugLog("    Deleting obsolete keyfile ", entry.path.c_str());
            deleteFile(entry.path.c_str());   // refused while anyone holds it
        }
    }
    finder.close();
    // The read lock has to go before the next openIndex: open takes a lock only when none is held,
    // so the update lock would otherwise not be asked for.
    db.close(kIndexWhole);

    if (version != 0) {
        debugLog("    CKF 2...");
        if (db.openIndex(folder, kIndexModeUpdate, kIndexFileI) != 0) {
            debugLog("Unable to get exclusive lock for CKF 2");
            return;
        }
        // The version of now: a writer between the two locks may have made
        // a newer copy current, and only that one may become "INDEX_K.IX".
        const int32_t current = db.info.keyFileVersion;
        if (current == 0) {
            logListing("TextDB::CKF... Skipped -- contents of index directory ", folder);
            db.close(kIndexWhole);
            return;
        }
        XFilename k0;
        XFilename kv;
        keyFileName(k0, folder, 0);
        keyFileName(kv, folder, current);
        // The plain key file is deleted only when the current copy exists and is not held, so the
        // index is not left without a key file.
        if (fileExists(k0.c_str()) && fileExists(kv.c_str()) && !sharedFileIsHeld(kv.c_str()))
            deleteFile(k0.c_str());
        // Asked again because the deletion may have been refused; the rename must not run into a
        // plain file that is still there.
        if (!fileExists(k0.c_str()) && fileExists(kv.c_str()) && !sharedFileIsHeld(kv.c_str())) {
            debugLog("    Rename: ", kv.c_str(), " ==> ");
            debugLog("            ", k0.c_str());
            if (::renameFile(kv.c_str(), k0.c_str()) == 0) {
                debugLog("  ...OK");
                // Saved at once under the same lock, as the old record names a file that no longer
                // exists. No copy is pending in this object, so putIndexInfo stores the 0 as it
                // is.
                db.info.keyFileVersion = 0;
                db.putIndexInfo();
            } else {
                debugLogValue("  ... failed, errno = ", static_cast<int32_t>(lastWin32Error()));
            }
        }
        db.close(kIndexWhole);
    }
    logListing("TextDB::CKF... Done -- contents of index directory ", folder);
}

// ---- the index job editor's files --------------------------------------------

int TextDB::writeJobFiles(const char *folder, const StringSet &include, const StringSet &exclude,
                          const char *listLine)
{
    XFilename settings;
    XFilename list;
    if (isBlank(folder) || ::indexFileName(settings, folder, kIndexFileS) != 0 ||
        ::indexFileName(list, folder, kIndexFileL) != 0)
        return -1;
    XString text(4096);
    XString line(4096);
    // joinPatterns clears its target first, so the same buffer serves both pattern sets.
    joinPatterns(include, text);
    line << "I " << text;
    joinPatterns(exclude, text);
    StringSet lines;
    lines.append(line.c_str());
    line.clear();
    line << "E " << text;
    lines.append(line.c_str());
    int result = lines.writeToFile(settings.c_str());
    StringSet listLines;
    listLines.append(listLine != nullptr ? listLine : "");
    // The list file is written even when the settings file failed; either failure gives -1.
    if (listLines.writeToFile(list.c_str()) != 0)
        result = -1;
    return result;
}

// Gives the public figures of an index and reads back what writeJobFiles stored. The sets and the
// list line are emptied before anything can fail, but out is filled only once the index has
// opened. A missing settings or list file is no error and leaves its part empty.
int TextDB::trvIndexInfo(const char *folder, ::trvIndexInfo &out, StringSet &include,
                         StringSet &exclude, XString &listLine)
{
    include.clear();
    exclude.clear();
    listLine.clear();
    TextDB db;
    if (db.openIndex(folder, kIndexModeRead, kIndexFileI) != 0)
        return -1;
    db.fillIndexInfo(out);
    db.close(kIndexWhole);

    XFilename path;
    IOFile file;
    if (::indexFileName(path, folder, kIndexFileS) == 0 && file.open(path.c_str(), kModeRead) == 0) {
        XString line(4096);
        while (file.readLine(line) >= 0) {
            line.trim();
            // Skipping empty lines guarantees that there is a first character to take as the kind.
            // It may be in either case, and lines of another kind are ignored.
            if (line.isEmpty())
                continue;
            const char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(line.c_str()[0])));
            XString rest(4096);
            line.substringFrom(rest, 1);
            rest.trim();
            if (kind == 'I')
                include.splitQuoted(rest.c_str(), kPatternSeparators, '"');
            else if (kind == 'E')
                exclude.splitQuoted(rest.c_str(), kPatternSeparators, '"');
        }
        file.close();
    }
    if (::indexFileName(path, folder, kIndexFileL) == 0 && file.open(path.c_str(), kModeRead) == 0) {
        XString line(4096);
        if (file.readLine(line) >= 0) {
            // Only the end is trimmed, so blanks at the start of the list line survive.
            line.trimRight();
            listLine = line;
        }
        file.close();
    }
    return 0;
}
