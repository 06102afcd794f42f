// Property codes of SearchResultsFile::getProperty:
//   0  the request into the buffer (at most size characters)      -> 0
//   1  the number of records
//   3  the data file's name into the buffer (at most size)         -> 0
//   4  the data file's date and time into the buffer (DateTime)    -> 0
//   5  the data file's length      6  its read position
//   7  the current record number
//   8  "Search Report" or "Search Results" into the buffer          -> 0
//   10 the 804-byte header block into the buffer                  -> 0
//   11 the record at the offset into the buffer (a RetrDocInfo)    -> 0 / -1
//   any other code -> -1
#include "search/searchresultsfile.h"

#include "io/file.h"
#include "io/fileops.h"
#include "io/filefinder.h"
#include "io/iofile.h"
#include "io/openmode.h"
#include "io/vlrsorter.h"
#include "import/containerfilename.h"
#include "objects/messages/datetime.h"
#include "objects/messages/debuglog.h"
#include "objects/messages/messagehandler.h"
#include "objects/messages/messagenumbers.h"
#include "objects/setup/workfilename.h"
#include "objects/strings/cstrings.h"
#include "objects/strings/dstring.h"
#include "objects/strings/xfilename.h"
#include "objects/strings/xstring.h"
#include "search/listingflags.h"
#include "search/listingtext.h"
#include "trie/citetable.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

// A mode with only one of these bits still writes; it takes both to create a file, so writes()
// tests for either and creates() for the pair.
constexpr int32_t kWritingBits = kOpenWrite | kOpenCreate;
// A listing read for comparison is a text of lines; more than this is no
// listing the engine wrote.
constexpr int32_t kMaxListingBytes = 64 * 1024 * 1024;
constexpr int32_t kTemporaryTries = 20;

bool writes(int32_t mode) { return (mode & kWritingBits) != 0; }
bool creates(int32_t mode) { return (mode & kWritingBits) == kWritingBits; }

// A size of 0 or less leaves the buffer untouched, and getProperty still answers 0 for it.
// Otherwise size is the bound handed to strCopy.
void copyText(void *buffer, int32_t size, const char *text)
{
    if (size > 0)
        strCopy(static_cast<char *>(buffer), text, size);
}

}  // namespace

// ---------------------------------------------------------------- life

SearchResultsFile::SearchResultsFile() = default;

// Inside a destructor the virtual close() resolves to this class's version, so an override in a
// derived class does not run here. A derived class that has its own work to do at close must do it
// in its own destructor.
SearchResultsFile::~SearchResultsFile()
{
    if (isOpen())
        close();
}

int SearchResultsFile::open(const char *name, int32_t mode)
{
    // The mode is cleared first and set again only once the base open has succeeded, so a failed
    // open cannot leave a writing mode behind for close() to act on.
    openMode_ = 0;
    if (vlrFile::open(name, mode, false) != 0) {
        debugLog("vlrFile open failed ", name);
        return -1;
    }
    openMode_ = mode;
    // The creating bits alone do not make a file new: it must also hold no records and be no
    // longer than the record file's own header. An existing results file opened in a creating mode
    // therefore goes to readHeader() below and keeps its content.
    if (creates(mode) && getRecordCount() == 0 &&
        getDataFile()->getLength() <= getHeader().diskSize()) {
        if (item_.defineFields(*this) != 0) {
            // The base close is called directly because this class's close() would first store
            // header_, which at this point does not belong to the file.
            vlrFile::close();
            openMode_ = 0;
            return -1;
        }
        // Both are needed for the file to open again: readHeader() compares this type name and
        // tests the two tags that reset() sets.
        setTypeName(kTypeName);
        header_.reset();
        writeHeader();
        return 0;
    }
    if (readHeader() != 0) {
        // A refused file is left as it was found.
        openMode_ = 0;
        vlrFile::close();
        return -1;
    }
    return 0;
}

int SearchResultsFile::attach(IOFile *file)
{
    openMode_ = 0;
    if (vlrFile::attach(file) != 0)
        return -1;
    // A file that reports no mode is taken as open for reading, so close() will not store a header
    // in it.
    openMode_ = file->getMode() != 0 ? file->getMode() : kOpenRead;
    if (readHeader() != 0) {
        openMode_ = 0;
        vlrFile::close();
        return -1;
    }
    return 0;
}

// Closing a closed file gives 0, so create(), createTemporary() and the destructor may call this
// at any time. The header has to be stored before the base close, while there is still an open
// file to take it.
int SearchResultsFile::close()
{
    if (!isOpen())
        return 0;
    if (writes(openMode_))
        writeHeader();
    openMode_ = 0;
    return vlrFile::close();
}

// The object's own file is closed and its state cleared before the name is looked at, so even a
// blank name, which gives -1, leaves the object closed and empty.
int SearchResultsFile::create(const char *name)
{
    close();
    clearAll();
    header_.reset();
    if (isBlank(name))
        return -1;
    if (fileExists(name))
        deleteFile(name);
    return open(name, kModeCreateExclusive);
}

int SearchResultsFile::createTemporary(XFilename &name)
{
    close();
    clearAll();
    header_.reset();
    if (name.isBlank())
        return -1;
    // Each round asks makeUnique() for a name and tries to create it, at most 20 times. A failed
    // create with no file of that name present has some other cause, which another name would not
    // cure, so the loop gives up at once.
    for (int32_t attempt = 0; attempt < kTemporaryTries; ++attempt) {
        if (name.makeUnique() != 0)
            return -1;
        if (open(name.c_str(), kModeCreateExclusive | kOpenCreateNew) == 0)
            return 0;
        // Another process may have taken the name between the test and the
        // create; only then is a further name worth a try.
        if (!fileExists(name.c_str()))
            return -1;
    }
    return -1;
}

// ---------------------------------------------------------------- header

int SearchResultsFile::readHeader() { return readHeaderAs(kTypeName); }

// The header is decoded before anything is judged, so header_ holds what the file had even when
// the answer is -1. Derived classes pass their own type name here.
int SearchResultsFile::readHeaderAs(const char *typeName)
{
    uint8_t area[SearchResultsHeader::kPropertySize];
    getUserArea(area, sizeof area);
    header_.decodeStored(area, sizeof area);
    // The type name is a field of fixed width that may fill all its bytes without a terminator.
    // The extra byte supplies one, so strcmp stays inside the array.
    char type[vlrTypeNameSize + 1];
    std::memcpy(type, getHeader().typeName, vlrTypeNameSize);
    type[vlrTypeNameSize] = 0;
    return std::strcmp(type, typeName) == 0 && header_.isValid() ? 0 : -1;
}

void SearchResultsFile::writeHeader()
{
    uint8_t stored[SearchResultsHeader::kStoredSize];
    header_.encodeStored(stored);
    setUserArea(stored, sizeof stored);
}

// This changes only the header in memory. It reaches the file through writeHeader(), which close()
// calls in a writing mode, so totals set on a file opened for reading are not kept.
void SearchResultsFile::setTotals(const char *request, int32_t hitCount, int32_t fileCount,
                                  int32_t maxScore, int32_t minScore)
{
    header_.setRequest(request);
    header_.hitCount = hitCount;
    header_.fileCount = fileCount;
    header_.maxScore = maxScore;
    header_.minScore = minScore;
    // The low 32 bits, read back unsigned: good until 2106.
    header_.searchTime = static_cast<uint32_t>(static_cast<uint64_t>(std::time(nullptr)));
}

// ---------------------------------------------------------------- records

int SearchResultsFile::getItem(RetrDocInfo &doc, int32_t offset)
{
    // The document is emptied before the checks, so a refused offset does not leave the previous
    // record's data in it.
    doc.clear();
    // Records lie behind the record file's header and before the end of the data, so an offset
    // outside that range is refused before anything is read.
    if (!isOpen() || offset < getHeader().diskSize() || offset >= getDataFile()->getLength())
        return -1;
    if (readRecordAt(0, offset) != 0)
        return -1;
    // The -1 stands in place of a record number: doc takes the record that readRecordAt() has just
    // loaded. sort() reads its records the same way.
    return doc.read(*this, -1);
}

int SearchResultsFile::first()
{
    if (!isOpen() || getRecordCount() <= 0)
        return -1;
    return item_.read(*this, 0);
}

// The place in the walk is the base class's current record number, so reading another record
// between two calls moves the walk. With 3 records and number 2 current, n is 3 and the answer is
// -1. A current number of -1 gives n = 0, which is refused too: record 0 comes from first().
int SearchResultsFile::next()
{
    if (!isOpen())
        return -1;
    const int32_t n = getRecordNumber() + 1;
    if (n <= 0 || n >= getRecordCount())
        return -1;
    return item_.read(*this, n);
}

// Codes that fill a buffer answer 0, the others answer with the value itself. For a length or
// position -1 means that no file is open.
int32_t SearchResultsFile::getProperty(int32_t code, void *buffer, int32_t sizeOrOffset)
{
    switch (code) {
    case kPropRequest:
        if (buffer == nullptr)
            return -1;
        copyText(buffer, sizeOrOffset, header_.request);
        return 0;
    case kPropRecordCount:
        return getRecordCount();
    case kPropFileName:
        if (buffer == nullptr)
            return -1;
        copyText(buffer, sizeOrOffset, getFileName().c_str());
        return 0;
    case kPropFileDate:
        if (buffer == nullptr || !isOpen())
            return -1;
        // The buffer must be an existing DateTime object, since it is used as one and not as raw
        // bytes.
        getDataFile()->getDateTime(*static_cast<DateTime *>(buffer));
        return 0;
    case kPropFileLength:
        return isOpen() ? getDataFile()->getLength() : -1;
    case kPropReadPosition:
        return isOpen() ? getDataFile()->position() : -1;
    case kPropRecordNumber:
        return getRecordNumber();
    case kPropKind:
        if (buffer == nullptr)
            return -1;
        copyText(buffer, sizeOrOffset, header_.isReport != 0 ? "Search Report" : "Search Results");
        return 0;
    case kPropHeader: {
        if (buffer == nullptr)
            return -1;
        // The encoder takes an array of exactly 804 bytes, so the block is built locally and then
        // copied. sizeOrOffset plays no part here: the caller's buffer must have room for the
        // whole block.
        uint8_t block[SearchResultsHeader::kPropertySize];
        header_.encodeProperty(block);
        std::memcpy(buffer, block, sizeof block);
        return 0;
    }
    case kPropRecordAt:
        if (buffer == nullptr)
            return -1;
        // The buffer must be a constructed RetrDocInfo, because getItem() begins by calling
        // clear() on it.
        return getItem(*static_cast<RetrDocInfo *>(buffer), sizeOrOffset) == 0 ? 0 : -1;
    default:
        return -1;
    }
}

// ---------------------------------------------------------------- sort

int SearchResultsFile::sort(int32_t key, bool ascending)
{
    if (!isOpen())
        return -1;
    const int32_t count = getRecordCount();
    if (count > vlrSorter::kMaxRecords) {
        XString text;
        text << "Search results too large to sort: " << count << " records";
        logEvent(text.c_str());
        return -1;
    }
    // Key 8 sorts by date and key 16 by score; any other value falls back to the short name.
    const char *primary = key == 8 ? "ModDate" : key == 16 ? "Score" : "ShortName";
    vlrSorter sorter(*this);
    if (sorter.addSortKey(primary, ascending ? 1 : 0) != 0)
        return -1;
    // Equal dates or scores are ordered by short name, increasing even when the main key is
    // descending. When the short name is the main key, no second key is needed.
    if (std::strcmp(primary, "ShortName") != 0 && sorter.addSortKey("ShortName", 1) != 0)
        return -1;
    if (sorter.sort() != 0) {
        logEvent("Unable to sort search results: the records cannot be read");
        return -1;
    }

    const XFilename name(getFileName());
    XFilename tempName;
    {
        WorkFilename inWork(kFileRetrievedTemp);
        tempName = inWork;
        if (tempName.isBlank()) {
            // Without a work folder the copy goes beside the file itself.
            XString dir;
            XString base;
            nameForType(kFileRetrievedTemp, base);
            name.getDirectory(dir);
            tempName = dir;
            tempName.append(base.c_str());
        }
    }

    SearchResultsFile sorted;
    if (sorted.createTemporary(tempName) != 0) {
        debugLog("Unable to create the sort file ", tempName.c_str());
        return -1;
    }
    // The copy has to follow createTemporary(), which resets the header of the new file.
    // sorted.close() then stores it, so request and totals survive the sort.
    sorted.header_ = header_;
    bool ok = true;
    const int32_t *offsets = sorter.getOffsets();
    RetrDocInfo doc;
    for (int32_t i = 0; ok && i < sorter.getCount(); ++i) {
        if (readRecordAt(i, offsets[i]) != 0 || doc.read(*this, -1) != 0) {
            ok = false;
            break;
        }
        // Ids follow the sorted order: the record at offsets[0] becomes 1, the next one 2,
        // whatever ids they had before.
        doc.DocId = i + 1;
        if (doc.write(sorted) != 0)
            ok = false;
    }
    // The copy is closed even after a failed loop, so that it can be deleted. Closing also stores
    // the header, so an error here counts as a failed copy.
    if (sorted.close() != 0)
        ok = false;
    if (!ok) {
        deleteFile(tempName.c_str());
        return -1;
    }

    // Opened again for reading only; never with the bits that would empty
    // the sorted file or refuse it for existing.
    const int32_t mode = openMode_ & ~(kWritingBits | kOpenTruncate | kOpenCreateNew);
    // The mode is taken before this call because close() sets openMode_ to 0. The file is closed
    // so that this object no longer holds it when the rename replaces it.
    close();
    if (renameFile(tempName.c_str(), name.c_str()) != 0) {
        debugLog("Unable to replace the results file by its sorted copy ", name.c_str());
        // After a failed rename the copy is removed and the unsorted file opened again, so the
        // caller can go on with it, though now for reading only.
        deleteFile(tempName.c_str());
        open(name.c_str(), mode);
        return -1;
    }
    if (open(name.c_str(), mode) != 0) {
        errorHandler.showf("Error sorting results -- unable to open %s", name.c_str());
        return -1;
    }
    return 0;
}

// ---------------------------------------------------------------- listing

int SearchResultsFile::writeListing(const char *listingName, uint32_t flags)
{
    File file;
    const int opened = listingtext::openListing(file, listingName, flags);
    if (opened != 0 || !file.isOpen())
        return opened != 0 ? opened : -1;
    logEvent("Listing search results: ");

    std::string out;
    if ((flags & kListHeading) != 0) {
        DateTime when;
        // The heading shows the time stored with the search, not the time of the listing.
        when.fromTimeT(static_cast<std::time_t>(header_.searchTime));
        listingtext::heading(out, header_.request, when, header_.fileCount, header_.hitCount);
    }
    // kListCountAndPositions turns on both parts, while the other two flags turn on one each. A
    // document with 12 hits gets "   12 " before its name; hit positions 3 and 40 give a second
    // line "     {3 40 }".
    const bool showCount = (flags & (kListCountAndPositions | kListHitCount)) != 0;
    const bool showHits = (flags & (kListCountAndPositions | kListHitPositions)) != 0;
    int result = 0;
    for (int found = first(); found == 0; found = next()) {
        std::string line;
        if (showCount)
            listingtext::appendNumber(line, "%5ld ", item_.HitCount);
        listingtext::listedName(item_.FileName.c_str(), line);
        line += '\n';
        if (showHits) {
            line += "     {";
            CiteTable &hits = item_.hits();
            // A 0 ends the hit positions, so 0 itself is never listed as one.
            for (int32_t hit = hits.getFirstForward(); hit != 0; hit = hits.getNextForward())
                listingtext::appendNumber(line, "%ld ", hit);
            line += "}\n";
        }
        debugLog(line.c_str());
        out += line;
        if (out.size() >= 65536 && !listingtext::flush(file, out))
            result = -1;
    }
    if (!listingtext::flush(file, out))
        result = -1;
    if (file.close() != 0)
        result = -1;
    return result;
}

// ---------------------------------------------------------------- comparison

namespace {

// Adds the file's lines to `lines`, stripped of trailing white space, so a line ending in "\r\n"
// compares like one ending in "\n". Empty lines in the middle are kept, but a final newline adds
// none: "a\n\nb\n" gives "a", "" and "b".
bool readLines(const char *name, std::vector<std::string> &lines)
{
    File file;
    if (isBlank(name) || file.open(name, kModeRead) != 0)
        return false;
    const int32_t length = file.length();
    // The length is tested before the buffer is allocated, so a huge or negative value never
    // becomes a string size.
    if (length < 0 || length > kMaxListingBytes)
        return false;
    std::string text(static_cast<size_t>(length), '\0');
    int32_t got = 0;
    while (got < length) {
        const int32_t n = file.read(&text[static_cast<size_t>(got)], length - got);
        if (n <= 0)
            break;
        got += n;
    }
    // If reading stops early, the text is cut to what arrived, so the filler zeros do not count as
    // content.
    text.resize(static_cast<size_t>(got));
    file.close();
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        // The cast matters: isspace is undefined for negative values, which a plain char above 127
        // can give.
        while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
            line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return true;
}

bool containsNoCase(const std::string &line, const char *item)
{
    XString text(static_cast<int32_t>(line.size()) + 1);
    text = line.c_str();
    return text.findNoCase(item) >= 0;
}

}  // namespace

// Looks for the one line that contains the item, then checks the numbers on the line after it
// against `expected`. The listing must have been written with hit positions, since the following
// line is read as the hit line whatever it holds.
int SearchResultsFile::compareListing(const char *listingName, const char *item, const int32_t *expected,
                                      XString &error)
{
    error.clear();
    std::vector<std::string> lines;
    if (!readLines(listingName, lines)) {
        error << "Unable to open file " << (listingName != nullptr ? listingName : "");
        return -1;
    }
    const char *wantedItem = item != nullptr ? item : "";
    bool wanted = true;
    if (*wantedItem == '~') {
        ++wantedItem;
        wanted = false;
    }
    bool matched = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string &line = lines[i];
        // Lines that begin with '*' are never taken as a listed document.
        if (!line.empty() && line[0] == '*')
            continue;
        if (!containsNoCase(line, wantedItem))
            continue;
        // The item matches as part of a line and without regard to case, so it must be specific
        // enough: "doc1" matches both "doc1.txt" and "DOC10.txt", and the second one is reported
        // as a duplicate.
        if (matched) {
            error << "Duplicate item: " << wantedItem << " in " << line.c_str();
            return -1;
        }
        matched = true;
        if (!wanted) {
            error << "Item should not be retrieved: " << wantedItem;
            return -1;
        }
        std::string hitLine;
        if (i + 1 < lines.size()) {
            // Advancing i here also takes the hit line out of the outer loop, so it is not
            // searched for the item. One empty line between name and hits is skipped.
            hitLine = lines[++i];
            if (hitLine.empty() && i + 1 < lines.size())
                hitLine = lines[++i];
        }
        int32_t next = 0;    // index into expected
        size_t pos = 0;
        while (pos < hitLine.size()) {
            const size_t start = hitLine.find_first_not_of("{} ", pos);
            if (start == std::string::npos)
                break;
            size_t end = hitLine.find_first_of("{} ", start);
            if (end == std::string::npos)
                end = hitLine.size();
            const std::string piece = hitLine.substr(start, end - start);
            pos = end;
            // The index cannot run past the list's closing 0: once it is reached, want is 0 and
            // any further number fails below. A null list behaves like an empty one.
            const int32_t want = expected != nullptr ? expected[next] : 0;
            char *stop = nullptr;
            errno = 0;
            const long value = std::strtol(piece.c_str(), &stop, 10);
            // The whole piece must be a number: "12x" stops at the x and is refused. The range
            // test is needed where long is wider than 32 bits.
            const bool number = stop != piece.c_str() && *stop == '\0' && errno == 0 &&
                                value >= INT32_MIN && value <= INT32_MAX;
            if (!number || want == 0 || value != want) {
                error << "Hits mismatch: " << piece.c_str() << " != " << want << " in " << hitLine.c_str();
                return -1;
            }
            ++next;
        }
        // Catches a listing with too few hits: with 3, 40, 0 expected and "{3 }" listed, next is 1
        // and 40 is reported as not found.
        if (expected != nullptr && expected[next] != 0) {
            error << "Hit not found: " << expected[next] << " in " << hitLine.c_str();
            return -1;
        }
    }
    if (wanted && !matched) {
        error << "Not retrieved: " << wantedItem;
        return -1;
    }
    return 0;
}
