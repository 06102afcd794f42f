/*
 * Turns a reader's formatted output into words with keyword codes. readLine gathers wrapped pieces
 * through readPhysicalLine, expands and joins them into line_, then hands that text to split,
 * which fills the parallel arrays words_ and codes_. The word pointers lead into the token store,
 * which split resets, so words must be used or copied before the next readLine or split.
 * restOfLine works on line_ instead, so it sees the quotes and is unaffected by a split of some
 * other text.
 */
#include "api/script/scriptparser.h"

#include "import/importfile.h"
#include "import/textline.h"
#include "objects/strings/tokenstring.h"

#include <cstring>
#include <strings.h>

namespace {

struct Keyword {
    const char *text;
    int32_t code;
};

// Matched in this order; the first match gives the code.
const Keyword kKeywords[] = {
    {"SET", ScriptCode::kSet},
    {"ADD", ScriptCode::kAdd},
    {"COMPRESS", ScriptCode::kCompress},
    {"CREATE", ScriptCode::kCreate},
    {"REMOVEDELETED", ScriptCode::kRemoveDeleted},
    {"*", ScriptCode::kComment},
    {"SEARCH", ScriptCode::kSearch},
    {"UNINDEXEDSEARCH", ScriptCode::kUnindexedSearch},
    {"TEXTROVA", ScriptCode::kTextrova},
    {"SYSTEM", ScriptCode::kSystem},
    {"LIST", ScriptCode::kList},
    {"TEST", ScriptCode::kTest},
    {"WINDOW", ScriptCode::kWindow},
    {"QUIT", ScriptCode::kQuit},
    {"VERIFY", ScriptCode::kVerify},
    {"OPTION", ScriptCode::kOption},
    {"REPORT", ScriptCode::kReport},
    {"INDEXNAME", ScriptCode::kIndexName},
    {"INDEXPATH", ScriptCode::kIndexPath},
    {"DOCPATH", ScriptCode::kDocPath},
    {"FILTER", ScriptCode::kInclude},
    {"FILTERS", ScriptCode::kInclude},
    {"INCLUDE", ScriptCode::kInclude},
    {"EXCLUDE", ScriptCode::kExclude},
    {"LIB", ScriptCode::kLib},
    {"ARCHIVE", ScriptCode::kArchive},
    {"CASE", ScriptCode::kCase},
    {"ACCENT", ScriptCode::kAccent},
    {"REQUEST", ScriptCode::kRequest},
    {"INDEXES", ScriptCode::kIndexes},
    {"RESULTS", ScriptCode::kResults},
    {"LISTING", ScriptCode::kListing},
    {"DETAIL", ScriptCode::kDetail},
    {"YES", ScriptCode::kOn},
    {"NO", ScriptCode::kOff},
    {"ON", ScriptCode::kOn},
    {"OFF", ScriptCode::kOff},
    {"HITS", ScriptCode::kHits},
    {"DATE", ScriptCode::kDate},
    {"NAME", ScriptCode::kName},
    {"NONE", ScriptCode::kNone},
    {"SORT", ScriptCode::kSort},
    {"ASCENDING", ScriptCode::kAscending},
    {"DESCENDING", ScriptCode::kDescending},
    {"FILES", ScriptCode::kFiles},
    {"CANCELLED", ScriptCode::kCancelled},
    {"MEM", ScriptCode::kMem},
    {"HEADER", ScriptCode::kHeader},
    {"APPEND", ScriptCode::kAppend},
    {"MAX", ScriptCode::kMax},
    {"MIN", ScriptCode::kMin},
    {"NORMAL", ScriptCode::kNormal},
    {"HIDE", ScriptCode::kHide},
    {"COUNT", ScriptCode::kCount},
    {"WORD", ScriptCode::kWord},
    {"WORDS", ScriptCode::kWord},
    {"TIME", ScriptCode::kTime},
    {"TEXT", ScriptCode::kText},
    {"INFO", ScriptCode::kInfo},
    {"MATCH", ScriptCode::kMatch},
    {"TEXTROVA", ScriptCode::kTextrova},
    {"SCRIPT", ScriptCode::kScript},
    {"REMOVELISTED", ScriptCode::kRemoveListed},
    {"ENV", ScriptCode::kEnv},
};
static_assert(sizeof kKeywords / sizeof kKeywords[0] == 64, "the keyword table has 64 rows");

// strchr also finds the closing NUL, so without the first test restOfLine would walk past the end
// of the line.
bool isSeparator(char c)
{
    return c != '\0' && std::strchr(ScriptParser::kSeparators, c) != nullptr;
}

}  // namespace

ScriptParser::ScriptParser(ImportFile *reader) : reader_(reader), line_(kLineCapacity)
{
    tokens_.allocate(kTokenStoreSize);
}

// NONE is a keyword whose code is 0, so the code alone does not tell it from an unknown word.
int32_t ScriptParser::lookupKeyword(const char *word)
{
    if (word == nullptr)
        return ScriptCode::kNone;
    for (const Keyword &row : kKeywords)
        if (strcasecmp(word, row.text) == 0)
            return row.code;
    return ScriptCode::kNone;
}

// Once getLine has reported the end, readerDone_ makes later calls give -1 without asking the
// reader again.
int ScriptParser::readPhysicalLine(XString &out)
{
    out.clear();
    if (reader_ == nullptr || readerDone_ || !reader_->isOpen())
        return -1;
    TextLine piece;
    XString text(4 * TextLine::kTextSize);
    for (;;) {
        piece.clear();
        const int more = reader_->getLine(piece);
        piece.getText(text);
        out << text;
        if (more != 0) {
            // The last line comes with the end.
            readerDone_ = true;
            break;
        }
        if (piece.endState != LineEnd::kWrapped)
            break;
    }
    return 0;
}

int ScriptParser::readLine()
{
    line_.clear();
    bool atEnd = false;
    XString text(kLineCapacity);
    for (;;) {
        bool continues = false;
        if (readPhysicalLine(text) != 0) {
            atEnd = true;
        } else {
            text.trim();
            text.expandEnvironment(kLineCapacity);
            // Expansion may leave blanks at the end, so they go before the backslash test; a value
            // that ends in a backslash joins the next line as well.
            text.trimRight();
            if (text.length() > 0 && text.ptrAt(text.length() - 1)[0] == '\\') {
                text.truncate(-1);
                continues = true;
            }
            line_ << text << ' ';
        }
        if (!atEnd && line_.isBlank()) {
            line_.clear();
            continue;
        }
        if (!continues || atEnd)
            break;
    }
    split(line_.c_str());
    return atEnd && line_.isBlank() ? -1 : 0;
}

int32_t ScriptParser::split(const char *text)
{
    tokens_.reset();
    count_ = 0;
    if (text == nullptr)
        return ScriptCode::kNone;
    TokenString words(text, kSeparators, '"');
    for (const char *word = words.next(); word != nullptr && count_ < kMaxWords; word = words.next()) {
        char *copy = tokens_.strdup(word);
        if (copy == nullptr)
            break;
        if (copy[0] == '"') {
            const std::size_t n = std::strlen(copy);
            // Moving n bytes takes the NUL along. For "a b" with its quotes n is 5, and after the
            // move the closing quote sits at index 3, which is n - 2. A lone quote becomes an
            // empty word.
            std::memmove(copy, copy + 1, n);
            if (n > 1 && copy[n - 2] == '"')
                copy[n - 2] = '\0';
        }
        // Looked up with its quotes still on, so a quoted "SET" gets code 0 and is plain text.
        codes_[count_] = lookupKeyword(word);
        words_[count_] = copy;
        ++count_;
    }
    return command();
}

// For the line SET INDEXPATH = /docs/a b and n = 2 this gives /docs/a b with the blank readLine
// adds at the end. The pointer leads into line_, so the next readLine invalidates it.
const char *ScriptParser::restOfLine(int32_t n) const
{
    const char *p = line_.c_str();
    for (int32_t i = 0; i < n; ++i) {
        while (isSeparator(*p))
            ++p;
        while (*p != '\0' && !isSeparator(*p))
            ++p;
    }
    while (isSeparator(*p))
        ++p;
    return p;
}

// The search includes the command word at index 0. Code 0 finds the first word that is NONE or no
// keyword.
int32_t ScriptParser::find(int32_t code) const
{
    for (int32_t i = 0; i < count_; ++i)
        if (codes_[i] == code)
            return i;
    return -1;
}
