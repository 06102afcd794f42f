#include "search/userthesaurus.h"

#include "io/iofile.h"
#include "io/openmode.h"
#include "io/replacementfile.h"
#include "objects/containers/stringset.h"
#include "objects/strings/dstring.h"
#include "objects/messages/debuglog.h"
#include "objects/strings/xstring.h"
#include "objects/text/wordmatcher.h"
#include "search/synonymiterator.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr const char *kWordSeparators = " \r\n";

// Removes the blanks and carriage returns at the end: other white space
// there may end a word written without quotes.
void trimLineEnd(XString &line)
{
    int32_t n = line.length();
    while (n > 0 && (line.c_str()[n - 1] == ' ' || line.c_str()[n - 1] == '\r'))
        --n;
    line.setLength(n);
}

// The next line of the file into line, up to its capacity (the rest of
// an overlong line is dropped; NUL bytes are left out), its line end and
// trailing blanks removed. True when the line was ended by a line feed;
// false for a last line without one, or at the end of the file.
bool readLine(IOFile &file, XString &line)
{
    line.clear();
    const int32_t room = line.capacity() - 1;
    while (file.position() < file.getLength()) {
        const int c = file.getc();
        if (file.atEnd())
            break;
        if (c == '\n') {
            trimLineEnd(line);
            return true;
        }
        if (c != 0 && line.length() < room)
            line.addChar(static_cast<char>(c));
    }
    trimLineEnd(line);
    return false;
}

bool isBlankLine(const XString &line) { return line.isBlank(); }

// The words joined with blanks, each word that holds white space (as
// isBlank counts it) in double quotes, so that the reader, which splits
// lines at blanks and trims them, gives it back whole. A word with a double
// quote in it can hold no blank (no quoted word holds a quote, no other a
// blank) and goes as it is: the quote is an ordinary character inside a
// word.
void setLine(const StringSet &words, XString &line)
{
    line.clear();
    for (int32_t w = 0; w < words.count(); ++w) {
        const char *word = words.getString(w);
        const bool quoted = std::strchr(word, '"') == nullptr && std::strpbrk(word, " \t\n\v\f\r") != nullptr;
        if (w > 0)
            line << ' ';
        if (quoted)
            line << '"';
        line << word;
        if (quoted)
            line << '"';
    }
}

// "set position": two decimal numbers and one blank between them.
bool parseEntryLine(const char *text, int32_t &set, int32_t &position)
{
    char *end = nullptr;
    const long s = std::strtol(text, &end, 10);
    if (end == text || *end != ' ')
        return false;
    const char *second = end + 1;
    const long p = std::strtol(second, &end, 10);
    if (end == second || (*end != '\0' && *end != ' ' && *end != '\t'))
        return false;
    if (s < 0 || p < 0 || s > INT32_MAX || p > INT32_MAX)
        return false;
    set = static_cast<int32_t>(s);
    position = static_cast<int32_t>(p);
    return true;
}

}  // namespace

UserThesaurus::UserThesaurus() : entries_(20, 5), sets_(20, 5) {}

UserThesaurus::UserThesaurus(const UserThesaurus &other) : entries_(20, 5), sets_(20, 5)
{
    copyFrom(other);
}

UserThesaurus &UserThesaurus::operator=(const UserThesaurus &other)
{
    if (this != &other) {
        clear();
        copyFrom(other);
    }
    return *this;
}

UserThesaurus::~UserThesaurus() { clear(); }

void UserThesaurus::copyFrom(const UserThesaurus &other)
{
    for (int32_t s = 0; s < other.sets_.count(); ++s)
        sets_.add(new StringSet(*other.sets_[s]));
    for (int32_t i = 0; i < other.entries_.count(); ++i) {
        UserThesaurusEntry e = other.entries_[i];
        e.word = sets_[e.set]->getString(e.position);
        entries_.ArrayAsVector<UserThesaurusEntry>::add(e);
    }
}

void UserThesaurus::clear()
{
    for (int32_t s = 0; s < sets_.count(); ++s)
        delete sets_[s];
    sets_.clear();
    entries_.clear();
}

int32_t UserThesaurus::lowerBound(const char *word) const
{
    int32_t lo = 0;
    int32_t hi = entries_.count();
    while (lo < hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        if (std::strcmp(entries_[mid].word, word) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

int32_t UserThesaurus::find(const char *word) const
{
    if (word == nullptr)
        return -1;
    const int32_t i = lowerBound(word);
    return i < entries_.count() && std::strcmp(entries_[i].word, word) == 0 ? i : -1;
}

void UserThesaurus::insertEntriesOf(int32_t set)
{
    const StringSet &words = *sets_[set];
    for (int32_t w = 0; w < words.count(); ++w) {
        UserThesaurusEntry e;
        e.word = words.getString(w);
        e.position = w;
        e.set = set;
        entries_.add(e);
    }
}

void UserThesaurus::rebuildEntries()
{
    entries_.clear();
    for (int32_t s = 0; s < sets_.count(); ++s)
        insertEntriesOf(s);
}

void UserThesaurus::addSet(const StringSet &words)
{
    StringSet *copy = new StringSet(kWordListSize);
    int32_t bytes = 1;
    XString word;
    for (int32_t w = 0; w < words.count(); ++w) {
        word = words.getString(w);
        word.translate("\r\n\t", "   ");
        if (word.isBlank())
            continue;
        // The set's word list holds 512 bytes; what does not fit is left out.
        if (bytes + word.length() + 1 > kWordListSize)
            break;
        bytes += word.length() + 1;
        copy->append(word.c_str());
    }
    if (copy->count() == 0 || sets_.add(copy) < 0) {
        delete copy;
        return;
    }
    insertEntriesOf(sets_.count() - 1);
}

int UserThesaurus::removeSetOf(int32_t wordNum)
{
    if (!(wordNum > -1 && wordNum < entryCount())) {
        debugAssert(0, __FILE__, __LINE__, "(wordNum > -1) && (wordNum < getEntryCount())");
        return -1;
    }
    const int32_t removed = entries_[wordNum].set;
    SortedArray<UserThesaurusEntry> kept(20, 5);
    for (int32_t i = 0; i < entries_.count(); ++i) {
        UserThesaurusEntry e = entries_[i];
        if (e.set == removed)
            continue;
        if (e.set > removed)
            --e.set;
        kept.ArrayAsVector<UserThesaurusEntry>::add(e);
    }
    entries_ = kept;
    delete sets_[removed];
    ArrayAsVector<StringSet *> sets(20, 5);
    for (int32_t s = 0; s < sets_.count(); ++s)
        if (s != removed)
            sets.add(sets_[s]);
    sets_ = sets;
    return 0;
}

int UserThesaurus::verify(XString &error) const
{
    error.clear();
    const int32_t n = entries_.count();
    for (int32_t i = 0; i < n; ++i) {
        const UserThesaurusEntry &e = entries_[i];
        if (i + 1 < n && std::strcmp(e.word, entries_[i + 1].word) > 0) {
            error << "Items out of order: # " << i << " and # " << (i + 1);
            return -1;
        }
        const bool inRange = e.set >= 0 && e.set < sets_.count() && e.position >= 0 &&
                             e.position < sets_[e.set]->count();
        if (!inRange || std::strcmp(e.word, sets_[e.set]->getString(e.position)) != 0) {
            error << "Pointer mismatch at item # " << i;
            return -1;
        }
    }
    for (int32_t s = 0; s < sets_.count(); ++s)
        for (int32_t w = 0; w < sets_[s]->count(); ++w)
            if (find(sets_[s]->getString(w)) < 0) {
                error << "Missing word: " << sets_[s]->getString(w);
                return -1;
            }
    return 0;
}

bool UserThesaurus::eachWordListedOnce(XString &error) const
{
    std::vector<std::vector<char>> listed(static_cast<size_t>(sets_.count()));
    for (int32_t s = 0; s < sets_.count(); ++s)
        listed[static_cast<size_t>(s)].assign(static_cast<size_t>(sets_[s]->count()), 0);
    for (int32_t i = 0; i < entries_.count(); ++i) {
        char &seen =
            listed[static_cast<size_t>(entries_[i].set)][static_cast<size_t>(entries_[i].position)];
        if (seen) {
            error.clear();
            error << "Word listed twice at item # " << i;
            return false;
        }
        seen = 1;
    }
    for (int32_t s = 0; s < sets_.count(); ++s)
        for (int32_t w = 0; w < sets_[s]->count(); ++w)
            if (!listed[static_cast<size_t>(s)][static_cast<size_t>(w)]) {
                error.clear();
                error << "No entry for word " << w << " of set " << s;
                return false;
            }
    return true;
}

int UserThesaurus::load(const char *fileName)
{
    IOFile file;
    if (fileName == nullptr || file.open(fileName, kModeRead) != 0)
        return -1;
    XString line(kLineLength + 1);
    const bool ended = !readLine(file, line);
    if (line != kHeader) {
        file.close();
        return -1;
    }
    // Read into a new thesaurus, so that a failure leaves this one whole.
    UserThesaurus loaded;
    bool done = ended;
    while (!done) {
        if (!readLine(file, line)) {
            done = true;
            break;
        }
        if (isBlankLine(line))
            break;
        // A carriage return inside quotes would end the word's line when
        // it is written again.
        line.translate("\r", " ");
        StringSet split(kWordListSize);
        split.splitQuoted(line.c_str(), kWordSeparators, '"');
        // Words of white space alone are no words (addSet drops them too),
        // and a set left without words is none.
        StringSet *words = new StringSet(kWordListSize);
        for (int32_t w = 0; w < split.count(); ++w)
            if (!isBlank(split.getString(w)))
                words->append(split.getString(w));
        if (words->count() == 0 || loaded.sets_.add(words) < 0)
            delete words;
    }
    int32_t entryLines = 0;
    while (!done && readLine(file, line) && !isBlankLine(line)) {
        int32_t set = 0;
        int32_t position = 0;
        if (!parseEntryLine(line.c_str(), set, position) || set >= loaded.sets_.count() ||
            position >= loaded.sets_[set]->count())
            continue;
        UserThesaurusEntry e;
        e.word = loaded.sets_[set]->getString(position);
        e.position = position;
        e.set = set;
        loaded.entries_.ArrayAsVector<UserThesaurusEntry>::add(e);
        ++entryLines;
    }
    file.close();
    XString error;
    if (entryLines == 0) {
        loaded.rebuildEntries();
    } else if (loaded.verify(error) != 0 || !loaded.eachWordListedOnce(error)) {
        debugLog("User thesaurus entries rebuilt from its sets: ", fileName, error.c_str());
        loaded.rebuildEntries();
    }
    *this = loaded;
    return 0;
}

int UserThesaurus::write(const char *fileName) const
{
    // The new text replaces the file in one rename, so a failed write
    // leaves the old thesaurus whole.
    ReplacementFile replacement;
    if (fileName == nullptr || replacement.open(fileName) != 0)
        return -1;
    IOFile &file = replacement.file();
    XString line(kLineLength + 2);
    file.writeString(kHeader);
    file.writeString("\n");
    for (int32_t s = 0; s < sets_.count(); ++s) {
        setLine(*sets_[s], line);
        file.writeString(line.c_str());
        file.writeString("\n");
    }
    file.writeString("\n");
    for (int32_t i = 0; i < entries_.count(); ++i) {
        line.clear();
        line << entries_[i].set << ' ' << entries_[i].position << '\n';
        file.writeString(line.c_str());
    }
    file.writeString("\n");
    if (file.writeFailed())
        return -1;
    return replacement.commit();
}

void UserThesaurus::addSynonyms(const char *term, SynonymIterator &iterator, Searcher *,
                                int32_t)
{
    XString text;
    SynonymIterator::searchText(text, term);
    WordMatcher matcher;
    matcher.setPattern(text.c_str());
    XString start;
    matcher.getStartKey(start);
    for (int32_t i = lowerBound(start.c_str()); i < entries_.count(); ++i) {
        const UserThesaurusEntry &e = entries_[i];
        if (matcher.isPastRange(e.word))
            break;
        if (!matcher.matches(e.word))
            continue;
        SynonymSet set;
        set.word = e.word;
        set.source = kSource;
        set.relation = kRelation;
        set.relationSymbol = kRelationSymbol;
        const StringSet &words = *sets_[e.set];
        for (int32_t w = 0; w < words.count(); ++w)
            if (set.words.find(words.getString(w)) < 0)
                set.words.append(words.getString(w));
        iterator.addSet(set);
    }
}
