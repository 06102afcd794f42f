/*
 * Prints readable listings of one open index for a person who inspects it, either from single
 * calls or from an interactive loop. run() reads a line and hands it to command() if it starts
 * with a dot, otherwise to listWords(). The listings share one TextDB, whose key file supplies the
 * words and folders, and one RefReader that walks a word's reference list. That reader is attached
 * only between a successful open() and close(), so open() has to come first. The option commands
 * change only flags and caseSensitive, which later listings consult.
 */
#include "search/indexdumper.h"

#include "import/docinfo.h"
#include "index/indexfiles.h"
#include "index/indexlibrary.h"
#include "index/indexverifytask.h"
#include "index/viewindexinfo.h"
#include "objects/messages/debuglog.h"
#include "objects/messages/messagenumbers.h"
#include "objects/memory/safenew.h"
#include "objects/status/abortcheck.h"
#include "objects/status/statushandler.h"
#include "objects/status/waitbox.h"
#include "objects/strings/cstrings.h"
#include "objects/strings/xstring.h"
#include "objects/text/alphabet.h"
#include "objects/text/wordmatcher.h"
#include "search/worditerator.h"
#include "search/worditeratorflags.h"
#include "trie/citetable.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <istream>
#include <ostream>
#include <string>

namespace {

// Key types in the index's key file. A walk starts with findFirst on a type and must stop once
// currentIsType says the cursor has left it.
constexpr int32_t kWordKeys = 0;
constexpr int32_t kFolderKeys = 2;
constexpr const char *kWaitStyle = "WB_SMALL";
constexpr const char *kNotOpen = "*** Index is not open ***\n";

const char *const kHelp[] = {
    "Word     {, id} Dump cites for word {for targetId only}",
    ".F xx    List files with name matching xx",
    ".R[-]    Turn detailed listings on [off]",
    ".C[-]    Turn case sensitivity on [off]",
    ".X[-]    Turn listing of cancelled docs on [off]",
    ".V       Verify index",
    ".I       Display index info",
    ".D       Index/Document size info",
    ".S       Cite/Id size statistics",
    ".L       List contents of index library",
    ".M       Dump contents of merge file",
    ".P {pat} List path keys {matching pattern}",
    ".O #     Open index",
};

// Null counts as blank, so callers can pass an optional pattern straight through. The cast matters
// because isspace is undefined for negative char values.
bool isBlankText(const char *text)
{
    if (text == nullptr)
        return true;
    for (; *text != '\0'; ++text)
        if (!std::isspace(static_cast<unsigned char>(*text)))
            return false;
    return true;
}

// A whole decimal number other than 0, else 0.
int32_t entryNumber(const char *text)
{
    char *end = nullptr;
    const long n = std::strtol(text, &end, 10);
    // Text without digits, trailing characters and numbers outside 1 to kMaxEntries all give 0,
    // which the ".O" command takes to mean a folder name. So "3" is entry 3, while "3x" is a
    // folder.
    if (end == text || *end != '\0' || n < 1 || n > IndexLibrary::kMaxEntries)
        return 0;
    return static_cast<int32_t>(n);
}

} // namespace

IndexDumper::IndexDumper() : index_(new TextDB) {}

// Closing comes before the delete because refs_ is attached to a file inside *index_ and, being a
// member, is destroyed only after this body has run.
IndexDumper::~IndexDumper()
{
    close();
    delete index_;
}

int IndexDumper::open(const char *folder)
{
    close();
    if (index_->openIndex(folder, kIndexModeRead, kIndexContentMask) != 0) {
        // open_ is still false here, so close() would return at once. Whatever openIndex left open
        // has to be closed directly.
        index_->close(kIndexWhole);
        return -1;
    }
    refs_.attach(&index_->refFile);
    open_ = true;
    return 0;
}

// The open_ test makes repeated calls harmless: open(), run() and the destructor each call this
// without knowing the state. Detaching refs_ keeps it from holding on to the file of a closed
// index.
void IndexDumper::close()
{
    if (!open_)
        return;
    index_->close(kIndexWhole | kIndexFileP | kIndexFileF);
    refs_.attach(nullptr);
    open_ = false;
}

bool IndexDumper::isOpen(std::ostream &out)
{
    if (!open_)
        out << kNotOpen;
    return open_;
}

int32_t IndexDumper::listWords(const char *pattern, std::ostream &out)
{
    WaitBox box(40, 1, msgHalt, "Listing Words", kWaitStyle);
    if (!isOpen(out))
        return 0;
    // A blank pattern becomes "*", so text holds at least one character and text[0] below can be
    // read.
    std::string text = isBlankText(pattern) ? "*" : pattern;
    int32_t target = 0;
    // The search starts at the second character, so a leading comma belongs to the pattern.
    // "word,17" gives term "word" and target 17. A suffix that is no number gives target 0, which
    // means every document.
    const std::size_t comma = text.find(',', 1);
    if (comma != std::string::npos) {
        target = static_cast<int32_t>(std::strtol(text.c_str() + comma + 1, nullptr, 10));
        text.erase(comma);
    }
    XString term(static_cast<int32_t>(text.size()) + 1);
    term = text.c_str();
    int32_t options = 0;
    if (text[0] != '!') {
        // This is a copy, so switching off folding for a case-sensitive listing leaves the open
        // index's own alphabet as it was.
        Alphabet alphabet = index_->alphabet;
        if (caseSensitive != 0) {
            alphabet.setFoldLower(false);
            alphabet.setFoldUpper(false);
        }
        alphabet.mapString(term);
        options = WordIteratorFlags::kEachWordOnce | WordIteratorFlags::kSkipAttributeWords;
    }
    AbortCheck noCallback;
    // A pattern that starts with "!" arrives here unmapped and with options 0, so neither repeated
    // words nor attribute words are filtered out for it.
    WordIterator words(&index_->keyFile, term.c_str(), &noCallback, options);
    XString word;
    int32_t values[3];
    int32_t count = 0;
    TempCiteTable cites;
    DocInfo d;
    while (words.next(word, values) == 0) {
        out << word.c_str();
        box.setLine(0, word.c_str());
        if (box.checkAbort() != 0)
            return count;
        ++count;
        // values[0] is where the word's reference list starts, values[1] its hits and values[2]
        // its documents. A start of 0 marks a noise word, which has no list to open.
        if (values[0] == 0) {
            out << " [noise word]";
        } else {
            if ((flags & kShowHits) != 0)
                out << ' ' << values[1];
            if ((flags & kShowDocsAndPos) != 0) {
                char hex[kLongToHexSize + 1];
                std::snprintf(hex, sizeof hex, "%x", static_cast<uint32_t>(values[0]));
                out << " occurrances in " << values[2] << " files @" << hex;
            }
        }
        out << '\n';
        if ((flags & kDetail) == 0 || values[0] <= 0 || !cites)
            continue;
        if (refs_.open(values[0]) != 0)
            continue;
        // An id of 0 ends the list. After each id its positions must be consumed, by skipCites or
        // readCites, before getId can deliver the next one.
        for (int32_t id = refs_.getId(); id != 0; id = refs_.getId()) {
            // Another document than the target: its record and positions
            // are not needed.
            if (target != 0 && id != target) {
                if (refs_.skipCites() != 0)
                    break;
                continue;
            }
            cites->clear();
            const int sound = refs_.readCites(*cites);
            index_->getDocInfo(id, d, true);
            out << "  " << id << " = " << d.FileName.c_str() << ": \n      ";
            cites->dump(out);
            out << '\n';
            // The positions that could be read have been printed by now. After a failed read the
            // reader is not known to stand at the next id, so the rest of this word's list is
            // given up.
            if (sound != 0)
                break;
        }
    }
    if (count == 0)
        out << text << " not found\n";
    return count;
}

int32_t IndexDumper::listFiles(const char *pattern, std::ostream &out)
{
    WaitBox box(40, 1, msgHalt, "Listing Files", kWaitStyle);
    if (!isOpen(out))
        return 0;
    memCheck(__FILE__, __LINE__, "IndexDumper::listFiles");
    XString text(pattern == nullptr ? "*" : pattern);
    // Pattern and names are both lowered to ignore case. The names are lowered in the copies
    // shortName and fileName, so the listing still prints them as stored in d.
    if (caseSensitive == 0)
        text.toLower();
    WordMatcher matcher;
    matcher.setPattern(text.c_str());
    int32_t count = 0;
    DocInfo d;
    XString shortName;
    XString fileName(XFilename::kCapacity);
    const int32_t last = index_->lastDocId();
    // Document ids start at 1 and lastDocId() is included. Ids without a readable record or a file
    // name are passed over without being counted.
    for (int32_t id = 1; id <= last; ++id) {
        if (index_->getDocInfo(id, d, true) != 0 || d.FileName.isBlank())
            continue;
        shortName = d.ShortName;
        fileName = d.FileName.c_str();
        if (caseSensitive == 0) {
            shortName.toLower();
            fileName.toLower();
        }
        if (matcher.matches(shortName.c_str()) == 0 && matcher.matches(fileName.c_str()) == 0)
            continue;
        if (d.isCancelled != 0 && (flags & kListCancelled) == 0)
            continue;
        showFile(d, out);
        box.setLine(0, d.FileName.c_str());
        if (box.checkAbort() != 0)
            return count;
        ++count;
    }
    return count;
}

// Without kDetail a document takes one line. In the full block, the cancel version and the
// subdocument count appear only when they are not 0.
void IndexDumper::showFile(const DocInfo &d, std::ostream &out)
{
    if ((flags & kDetail) == 0) {
        out << d.FileName.c_str() << '\n';
        return;
    }
    XString created;
    XString modified;
    d.CreateDate.toString(created);
    d.ModDate.toString(modified);
    out << "File: " << d.FileName.c_str() << '\n';
    out << "    Short Name:   " << d.ShortName.c_str() << '\n';
    out << "    Display Name: " << d.DisplayName.c_str() << '\n';
    out << "    Title:        " << d.Title.c_str() << '\n';
    out << "    DocId:        " << d.DocId << (d.isCancelled != 0 ? " (obsolete)" : "") << '\n';
    if (d.CancelVer != 0)
        out << "    Cancel Ver:   " << d.CancelVer << '\n';
    if (d.SubDocCt != 0)
        out << "    SubDocCount:  " << d.SubDocCt << '\n';
    out << "    PathId:       " << d.PathId << '\n';
    out << "    Created:      " << created.c_str() << '\n';
    out << "    Modified:     " << modified.c_str() << '\n';
    out << "    Words:        " << d.WordCount << '\n';
    out << "    Size:         " << d.FileSize << '\n';
    out << "    Map:          " << d.MapPtr << '\n';
    out << '\n';
}

void IndexDumper::listPathKeys(std::ostream &out, const char *pattern)
{
    KeyFile &keys = index_->keyFile;
    // Tests the key file itself instead of calling isOpen(), so a closed index yields no output at
    // all, not even the "not open" message.
    if (!keys.isOpen() || keys.findFirst(kFolderKeys) == -1)
        return;
    XString key(XFilename::kCapacity);
    do {
        if (!keys.currentIsType(kFolderKeys))
            break;
        keys.getKey(key);
        if (isBlankText(pattern) || wildcardMatch(key.c_str(), pattern))
            out << keys.getValue() << " = " << key.c_str() << '\n';
    } while (keys.findNext(kFolderKeys) == 0);
}

void IndexDumper::showSizes(std::ostream &out)
{
    if (!isOpen(out))
        return;
    int64_t s = index_->indexSize();
    int64_t d = index_->totalDocSize();
    out << "Index size:  " << s << '\n';
    out << "Documents:   " << d << '\n';
    const int64_t wholeS = s;
    const int64_t wholeD = d;
    // Both figures are divided together, so their ratio is kept apart from rounding. An index of
    // 2,500,000 against documents of 10,000,000 ends as 25,000 against 100,000.
    while (s > 100000) {
        s /= 10;
        d /= 10;
    }
    // Scaling keeps the figures small; a documents' total that scaling
    // brought to 0 is taken whole instead, and no documents give no ratio.
    if (d == 0) {
        s = wholeS;
        d = wholeD;
    }
    if (d <= 0) {
        out << "Ratio:       n/a\n";
        return;
    }
    // r is the ratio in tenths of a percent, which gives one decimal without floating point. With
    // 25,000 and 100,000 it is 250, printed as "25.0%".
    const int64_t r = s * 1000 / d;
    out << "Ratio:       " << r / 10 << '.' << r % 10 << "%\n";
}

void IndexDumper::showStatistics(std::ostream &out)
{
    if (!isOpen(out))
        return;
    int64_t ids = 0;
    int64_t idBits = 0;
    int64_t citeCount = 0;
    int64_t citeBits = 0;
    int32_t words = 0;
    int64_t histogram[kHistogramSize] = {};
    TempCiteTable cites;
    KeyFile &keys = index_->keyFile;
    // Without a cite table or any word key the walk is skipped, and the report below still appears
    // with zeros.
    if (cites && keys.findFirst(kWordKeys) != -1) {
        XString key;
        do {
            if (!keys.currentIsType(kWordKeys))
                break;
            keys.getKey(key);
            int32_t values[3] = {0, 0, 0};
            keys.getValues(values);
            ++words;
            if (words % kEchoEvery == 0)
                debugLog("IndexDumper::showStatistics: ", key.c_str());
            // A noise word's entry has no list.
            if (values[0] <= 0 || refs_.open(values[0]) != 0)
                continue;
            for (int32_t id = refs_.getId(); id != 0; id = refs_.getId()) {
                ++ids;
                // The width is taken while the reader stands at this id's run, before readCites
                // moves it on.
                idBits += refs_.runWidth();
                cites->clear();
                const int sound = refs_.readCites(*cites);
                const int32_t n = cites->count();
                // Ids with 25 or more positions have no bucket. They count in the totals only, so
                // the histogram may add up to less than the number of ids.
                if (n < kHistogramSize)
                    ++histogram[n];
                citeCount += n;
                const int32_t width = log2(cites->firstStored());
                // The bits are computed, not measured: each position is charged the log2 of the
                // table's first stored value, at least 1. Three positions at width 6 add 18 bits.
                citeBits += static_cast<int64_t>(n) * (width < 1 ? 1 : width);
                if (sound != 0)
                    break;
            }
        } while (keys.findNext(kWordKeys) == 0);
    }
    out << ids << " ids totalling " << idBits << " bits.\n";
    out << citeCount << " cites totalling " << citeBits << " bits\n";
    out << words << " words\n";
    out << "Cites per id: \n";
    // Five rows of five cover exactly the kHistogramSize of 25 buckets, so a change to that
    // constant needs a change to these loops.
    for (int32_t row = 0; row < 5; ++row) {
        for (int32_t n = row * 5; n < row * 5 + 5; ++n)
            out << n << ": " << histogram[n] << "  ";
        out << '\n';
    }
}

void IndexDumper::showInfo(std::ostream &out)
{
    if (!isOpen(out))
        return;
    ViewIndexInfo view;
    view.fill(*index_);
    XString line;
    // The lines of the summary are numbered from 1, not 0.
    for (int32_t n = 1; n <= 7; ++n) {
        view.getLine(n, line);
        out << line.c_str() << '\n';
    }
}

int IndexDumper::verify()
{
    if (!open_)
        return -1;
    IndexVerifyTask task;
    StatusHandler status(&task, nullptr);
    const XFilename folder(index_->indexDir);
    return task.run(nullptr, folder.c_str());
}

// The reason comes from index_->lastError, so call this straight after the failure, before another
// operation on the index can replace it.
void IndexDumper::writeOpenFailure(const char *folder, std::ostream &out)
{
    out << "Unable to open index \"" << (folder != nullptr ? folder : "") << "\"\n";
    out << "Why = " << index_->lastError.c_str() << '\n';
}

int IndexDumper::openAndShow(const char *folder, std::ostream &out)
{
    if (open(folder) != 0) {
        writeOpenFailure(folder, out);
        return -1;
    }
    showInfo(out);
    return 0;
}

// Needs no open index. The numbers printed start at 1 and are the ones ".O" accepts; command()
// subtracts 1 again for getPath.
void IndexDumper::listLibrary(std::ostream &out)
{
    IndexLibrary &library = indexLibrary();
    for (int32_t i = 0; i < library.count(); ++i) {
        const char *path = library.getPath(i);
        char line[48];
        std::snprintf(line, sizeof line, "%d. ", i + 1);
        XString name(library.getName(i));
        name.padTo(30, ' ');
        out << line << name.c_str() << ' ' << (path != nullptr ? path : "") << '\n';
    }
}

void IndexDumper::writeHelp(std::ostream &out)
{
    out << '\n';
    for (const char *line : kHelp)
        out << line << '\n';
}

// The first character is taken to be the dot and is not tested, since run() sends only such lines
// here. The command letter works in either case, and the space after it is optional: ".F*.txt"
// equals ".F *.txt".
void IndexDumper::command(const char *line, std::ostream &out)
{
    if (line == nullptr || line[0] == '\0' || line[1] == '\0') {
        writeHelp(out);
        return;
    }
    // The argument keeps its letter case: folders on this file system are
    // named in the case given, and word patterns fold through the alphabet.
    XString argument(XFilename::kCapacity);
    argument = line + 2;
    argument.trimLeft();
    // Only the first character of the argument decides: "-" turns an option off, and anything
    // else, including nothing, turns it on.
    const bool off = argument.c_str()[0] == '-';
    switch (std::toupper(static_cast<unsigned char>(line[1]))) {
    case 'C':
        caseSensitive = off ? 0 : 1;
        out << (off ? "Case sensitivity turned OFF\n" : "Case sensitivity turned ON\n");
        break;
    case 'D':
        showSizes(out);
        break;
    case 'F':
        // A blank argument is passed as null because listFiles replaces only null with "*"; an
        // empty string would be used as the pattern itself.
        listFiles(argument.isBlank() ? nullptr : argument.c_str(), out);
        break;
    case 'I':
        showInfo(out);
        break;
    case 'L':
        listLibrary(out);
        break;
    case 'M':
        out << "Dumping merge file " << argument.c_str() << " to C:\\MERGE.DMP\n";
        out << "Done\n";
        break;
    case 'O': {
        const int32_t n = entryNumber(argument.c_str());
        if (n == 0) {
            openAndShow(argument.c_str(), out);
            break;
        }
        const char *path = indexLibrary().getPath(n - 1);
        if (path == nullptr) {
            // A missing entry leaves the dumper closed, just as a failed open() does. The message
            // is set after close(), so nothing done while closing can overwrite it.
            close();
            index_->lastError = "No such entry in the index library";
            writeOpenFailure(argument.c_str(), out);
            break;
        }
        const XFilename folder(path);
        openAndShow(folder.c_str(), out);
        break;
    }
    case 'P':
        listPathKeys(out, argument.c_str());
        break;
    case 'R':
        flags = off ? flags & ~kDetail : flags | kDetail;
        out << (off ? "Reference listing turned OFF\n" : "Reference listing turned ON\n");
        break;
    case 'S':
        showStatistics(out);
        break;
    case 'V':
        verify();
        break;
    case 'X':
        flags = off ? flags & ~kListCancelled : flags | kListCancelled;
        out << (off ? "Cancelled doc listing turned OFF\n" : "Cancelled doc listing turned ON\n");
        break;
    default:
        writeHelp(out);
        break;
    }
}

void IndexDumper::run(std::istream &in, std::ostream &out)
{
    std::string line;
    for (;;) {
        out << "\nIndex Inspector\nEnter a word or dot command.  .? for help --> " << std::flush;
        if (!std::getline(in, line))
            break;
        // Stripping trailing white space also removes the carriage return of a line that ended in
        // CR LF. Leading spaces stay, so a line that begins with one is a word pattern even if a
        // dot follows.
        while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
            line.pop_back();
        // Quitting is handled here because command() has no case for it. Only the first two
        // characters count, so ".quit" ends the loop too.
        if (line.size() >= 2 && line[0] == '.' && (line[1] == 'q' || line[1] == 'Q'))
            break;
        if (!line.empty() && line[0] == '.')
            command(line.c_str(), out);
        else
            listWords(line.c_str(), out);
    }
    close();
}
