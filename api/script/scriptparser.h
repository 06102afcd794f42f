// ScriptParser: reads a script one logical line at a time and splits each
// line into words with their keyword codes, for the script runner
// (api/script/scriptrunner.h). A script is any document the import layer
// reads (plain text, RTF, Word, HTML...); the parser asks the reader for
// formatted lines and joins the pieces the formatter wrapped, so a physical
// line reaches the parser whole however long it is.
//
// Logical lines: white space trimmed at both ends, %NAME% references to
// environment variables replaced by their values, blank lines skipped, a
// trailing backslash joining the next line (a blank in its place). Words:
// separated by blanks, "=", tabs, line feeds, carriage returns and form
// feeds; a word that begins with a double quote runs to the next one and
// loses both quotes.
#ifndef API_SCRIPT_SCRIPTPARSER_H
#define API_SCRIPT_SCRIPTPARSER_H

#include "objects/containers/memblock.h"
#include "objects/strings/xstring.h"

#include <cstdint>

class ImportFile;

// The keyword codes of the script language.
namespace ScriptCode {
constexpr int32_t kNone = 0;
constexpr int32_t kUnindexedSearch = 1;
constexpr int32_t kSet = 2;
constexpr int32_t kAdd = 3;
constexpr int32_t kCompress = 4;
constexpr int32_t kCreate = 5;
constexpr int32_t kRemoveDeleted = 6;
constexpr int32_t kComment = 7;
constexpr int32_t kSearch = 10;
constexpr int32_t kSystem = 11;
constexpr int32_t kList = 12;
constexpr int32_t kTest = 13;
constexpr int32_t kWindow = 14;
constexpr int32_t kQuit = 15;
constexpr int32_t kVerify = 16;
constexpr int32_t kOption = 17;
constexpr int32_t kReport = 18;
constexpr int32_t kRemoveListed = 19;
constexpr int32_t kIndexName = 24;
constexpr int32_t kIndexPath = 25;
constexpr int32_t kDocPath = 26;
constexpr int32_t kInclude = 27;
constexpr int32_t kExclude = 28;
constexpr int32_t kLib = 29;
constexpr int32_t kArchive = 30;
constexpr int32_t kAccent = 31;
constexpr int32_t kCase = 32;
constexpr int32_t kRequest = 33;
constexpr int32_t kResults = 34;
constexpr int32_t kListing = 35;
constexpr int32_t kDetail = 36;
constexpr int32_t kOn = 37;
constexpr int32_t kOff = 38;
constexpr int32_t kSort = 39;
constexpr int32_t kName = 40;
constexpr int32_t kHits = 41;
constexpr int32_t kDate = 42;
constexpr int32_t kAscending = 43;
constexpr int32_t kDescending = 44;
constexpr int32_t kIndexes = 45;
constexpr int32_t kInfo = 46;
constexpr int32_t kFiles = 47;
constexpr int32_t kCancelled = 48;
constexpr int32_t kMem = 49;
constexpr int32_t kHeader = 50;
constexpr int32_t kAppend = 51;
constexpr int32_t kMax = 52;
constexpr int32_t kMin = 53;
constexpr int32_t kNormal = 54;
constexpr int32_t kHide = 55;
constexpr int32_t kWord = 56;
constexpr int32_t kCount = 57;
constexpr int32_t kTime = 58;
constexpr int32_t kText = 60;
constexpr int32_t kMatch = 61;
constexpr int32_t kTextrova = 62;
constexpr int32_t kScript = 63;
constexpr int32_t kEnv = 64;
}  // namespace ScriptCode

class ScriptParser {
public:
    static constexpr int32_t kMaxWords = 1000;
    static constexpr int32_t kTokenStoreSize = 30000;
    static constexpr int32_t kLineCapacity = 30000;
    // The width the reader formats to; wrapped pieces are joined again.
    static constexpr int32_t kReaderColumns = 250;
    static constexpr const char *kSeparators = " =\n\r\t\f";

    // Over an open reader (not owned; null gives no lines). The reader's
    // line width is the caller's (ScriptRunner gives it 250 columns).
    explicit ScriptParser(ImportFile *reader);
    ScriptParser(const ScriptParser &) = delete;
    ScriptParser &operator=(const ScriptParser &) = delete;

    // The next logical line, read and split: 0, or -1 at the end of the
    // script with nothing read. A last line ending in a backslash still
    // comes; the call after it gives -1.
    int readLine();
    // Splits text into the line's words (the count starts at 0; more than
    // 1000 words, or words beyond the token store, are dropped). The first
    // word's code, 0 when there is none.
    int32_t split(const char *text);
    // The code of a word (keywords in any case), 0 for no keyword.
    static int32_t lookupKeyword(const char *word);

    int32_t command() const { return count_ > 0 ? codes_[0] : ScriptCode::kNone; }
    int32_t subcommand() const { return count_ > 1 ? codes_[1] : ScriptCode::kNone; }
    // The line behind its first n words and the separators after them (the
    // end of the line when nothing is left). Quotes are not treated apart.
    const char *restOfLine(int32_t n) const;
    bool has(int32_t code) const { return find(code) >= 0; }
    // Index of the first word with the code, -1 when none.
    int32_t find(int32_t code) const;

    int32_t count() const { return count_; }
    // "" out of range.
    const char *word(int32_t i) const { return i >= 0 && i < count_ && i < kMaxWords ? words_[i] : ""; }
    int32_t code(int32_t i) const { return i >= 0 && i < count_ && i < kMaxWords ? codes_[i] : ScriptCode::kNone; }
    const XString &line() const { return line_; }

private:
    // One physical line of the script, its wrapped pieces joined: 0, or -1
    // when the reader had nothing more.
    int readPhysicalLine(XString &out);

    MemBlock tokens_;
    ImportFile *reader_;
    bool readerDone_ = false;
    int32_t codes_[kMaxWords];
    const char *words_[kMaxWords];
    int32_t count_ = 0;
    XString line_;
};

#endif
