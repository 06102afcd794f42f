#include "objects/text/wordmatcher.h"

#include "objects/strings/casetable.h"
#include "objects/strings/cstrings.h"
#include "objects/memory/enginealloc.h"
#include "objects/text/searchchars.h"
#include "objects/text/searchword.h"
#include "objects/text/stemruletable.h"

#include <cstring>

namespace {

const char kModule[] = "objects/WORDMATCHER";

// One digit per letter A to Z.
const char kPhonicDigits[] = "01230120022455012623010202";

char phonicDigit(char c)
{
    if (c >= 'a' && c <= 'z')
        return kPhonicDigits[c - 'a'];
    if (c >= 'A' && c <= 'Z')
        return kPhonicDigits[c - 'A'];
    return '\0';
}

constexpr uint16_t kNoMatch = 0xFFFF;

uint16_t plusOne(uint16_t v)
{
    return v == kNoMatch ? kNoMatch : static_cast<uint16_t>(v + 1);
}

uint16_t least(uint16_t a, uint16_t b)
{
    return a < b ? a : b;
}

}  // namespace

WordMatcher::WordMatcher()
    : fuzzyCount_(0), fuzzyStart_(0), phonetic_(0), stemming_(0), fieldId_(-1),
      rules_(&StemRuleTable::instance()), prefixRange_(false), rangeDecides_(false), deadLength_(0)
{
}

void WordMatcher::setWholeRange()
{
    highBound_.clear();
    highBound_.appendFill('\xFF', kWholeRangeLength);
}

void WordMatcher::incrementHighBound()
{
    // An empty bound (an open range such as "apple~~", a term that is only
    // marks) has no last character to raise: it stands for the end of the
    // key space.
    if (highBound_.isEmpty()) {
        setWholeRange();
        return;
    }
    const int32_t last = highBound_.length() - 1;
    const unsigned char c = static_cast<unsigned char>(highBound_.c_str()[last]);
    if (c == 0xFF)
        highBound_.fill('\xFF');
    else
        highBound_.setCharAt(static_cast<char>(c + 1), last);
}

void WordMatcher::setPattern(const char *term)
{
    text_ = term;
    text_.trim();
    pattern_.clear();
    unstemmedPattern_.clear();
    phoneticKey_.clear();
    lowBound_.clear();
    highBound_.clear();

    const SearchWord word(text_.c_str());
    fuzzyStart_ = word.fuzzyStart;
    fuzzyCount_ = word.fuzzyCount;
    phonetic_ = word.phonic;
    stemming_ = word.stemming;
    fieldId_ = word.fieldId;

    if (phonetic_ != 0)
        phonicCode(phoneticKey_, word.text().c_str());

    if (stemming_ == 0 || rules_ == nullptr) {
        // The range ends come from the parsed word, so that a weight or a
        // field written behind the range does not become part of its end.
        const int32_t range = SearchChars::findRange(word.text().c_str());
        if (stemming_ == 0 && range >= 0) {
            pattern_ = "*";
            word.text().substring(lowBound_, 0, range);
            word.text().substringFrom(highBound_, range + 2);
        } else {
            pattern_.assign(word.text());
            lowBound_.assign(word.text());
            highBound_.assign(word.text());
        }
    } else {
        unstemmedPattern_.assign(word.text());
        pattern_.assign(word.text());
        rules_->stem(pattern_);
        lowBound_.assign(word.text());
        rules_->stemPrefix(lowBound_);
        highBound_.assign(lowBound_);
    }

    // Without fuzzy marks (the fuzzy mark switched off leaves fuzzyStart
    // 0) there is no exact part to cut the bounds to.
    const int32_t exact = fuzzyCount_ != 0 ? fuzzyStart_ : -1;
    const int32_t wild = lowBound_.findFirstOf("*?");
    const int32_t cut = (wild < 0 || exact < 0) ? (wild > exact ? wild : exact)
                                                : (wild < exact ? wild : exact);
    if (cut >= 0) {
        lowBound_.truncate(cut);
        highBound_.truncate(cut);
    }
    incrementHighBound();
    if (cut == 0) {
        lowBound_.clear();
        setWholeRange();
    }
    if (phonetic_ != 0) {
        lowBound_.clear();
        if (!pattern_.isEmpty())
            lowBound_ << pattern_.c_str()[0];
        highBound_.assign(lowBound_);
        incrementHighBound();
    }

    // A range from a text to that text with its last byte raised holds
    // exactly the keys that begin with the text; a pattern that is the
    // text and one '*' then accepts every key of the range.
    const int32_t low = lowBound_.length();
    prefixRange_ = low > 0 && highBound_.length() == low &&
                   std::memcmp(lowBound_.c_str(), highBound_.c_str(), static_cast<size_t>(low - 1)) == 0 &&
                   static_cast<unsigned char>(lowBound_.c_str()[low - 1]) + 1 ==
                       static_cast<unsigned char>(highBound_.c_str()[low - 1]);
    rangeDecides_ = prefixRange_ && fuzzyCount_ == 0 && pattern_.length() == low + 1 &&
                    pattern_.c_str()[low] == SearchChars::kAnyRun &&
                    std::memcmp(pattern_.c_str(), lowBound_.c_str(), static_cast<size_t>(low)) == 0;
    wildPattern_.prepare(pattern_.c_str());
    wildUnstemmed_.prepare(unstemmedPattern_.c_str());
    deadLength_ = 0;
    for (EditRows &rows : rows_)
        rows.clear();
    if (fuzzyCount_ != 0) {
        rows_[1].prepare(pattern_.c_str(), fuzzyCount_);
        if (stemming_ != 0 && rules_ != nullptr) {
            rows_[0].prepare(unstemmedPattern_.c_str(), fuzzyCount_);
            rows_[2].prepare(unstemmedPattern_.c_str(), fuzzyCount_);
            rows_[3].prepare(pattern_.c_str(), fuzzyCount_);
        }
    }
}

void WordMatcher::getStartKey(XString &out) const
{
    out.assign(lowBound_);
}

namespace {

// Unsigned byte order of a counted text against a terminated one.
int compareCounted(const char *text, int32_t length, const XString &bound)
{
    const int32_t n = bound.length();
    const int32_t common = length < n ? length : n;
    const int c = std::memcmp(text, bound.c_str(), static_cast<size_t>(common));
    if (c != 0)
        return c;
    return length < n ? -1 : length > n ? 1 : 0;
}

}  // namespace

bool WordMatcher::inRange(const char *word, int32_t length) const
{
    if (prefixRange_) {
        const int32_t n = lowBound_.length();
        if (length < n)
            return false;
        const char *low = lowBound_.c_str();
        for (int32_t i = 0; i < n; ++i)
            if (word[i] != low[i])
                return false;
        return true;
    }
    return compareCounted(word, length, lowBound_) >= 0 && compareCounted(word, length, highBound_) < 0;
}

bool WordMatcher::fuzzyAccepts(const char *word, int32_t length, EditRows *rows) const
{
    const int32_t low = lowBound_.length();
    if (length < low || std::memcmp(word, lowBound_.c_str(), static_cast<size_t>(low)) != 0)
        return false;
    auto within = [&](EditRows &r, const XString &pattern) {
        if (r.isReady())
            return r.within(word, length);
        char buffer[XString::kDefaultCapacity];
        std::memcpy(buffer, word, static_cast<size_t>(length));
        buffer[length] = '\0';
        return withinEdits(buffer, pattern.c_str(), fuzzyCount_);
    };
    if (stemming_ != 0 && within(rows[0], unstemmedPattern_))
        return true;
    return within(rows[1], pattern_);
}

// Phonic codes and stemming need the key as a text of its own: they work on
// a copy, as every key once did.
int WordMatcher::matchesCopy(const char *key) const
{
    char buffer[XString::kDefaultCapacity];
    XString word(buffer, sizeof buffer);
    word = key;
    int32_t keyField = -1;
    const int32_t separator = word.find(SearchChars::kFieldSeparator);
    if (separator >= 0) {
        keyField = static_cast<int32_t>(hexToLong(word.c_str() + separator + 1));
        word.truncate(separator);
    }
    if (fieldId_ != -1 && fieldId_ != keyField)
        return 0;
    if (!inRange(word.c_str(), word.length()))
        return 0;
    if (phonetic_ != 0) {
        char codeBuffer[16];
        XString code(codeBuffer, sizeof codeBuffer);
        phonicCode(code, word.c_str());
        if (code == phoneticKey_)
            return 1;
    }
    if (stemming_ != 0 && rules_ != nullptr) {
        if ((fuzzyCount_ != 0 && fuzzyAccepts(word.c_str(), word.length(), rows_)) ||
            wildUnstemmed_.matches(word.c_str(), word.length()) ||
            wildPattern_.matches(word.c_str(), word.length()))
            return 1;
        rules_->stem(word);
        if (fuzzyCount_ != 0 && fuzzyAccepts(word.c_str(), word.length(), rows_ + 2))
            return 1;
        return wildPattern_.matches(word.c_str(), word.length()) ? 1 : 0;
    }
    if (fuzzyCount_ != 0 && fuzzyAccepts(word.c_str(), word.length(), rows_))
        return 1;
    return wildPattern_.matches(word.c_str(), word.length()) ? 1 : 0;
}

int WordMatcher::matches(const char *key) const
{
    deadLength_ = 0;
    if (key == nullptr)
        key = "";
    if (phonetic_ != 0 || stemming_ != 0)
        return matchesCopy(key);
    constexpr int32_t kMost = XString::kDefaultCapacity - 1;
    if (rangeDecides_ && fieldId_ == -1) {
        // A prefix term of any field: the key's first bytes decide, for the
        // bound holds no field separator.
        const char *low = lowBound_.c_str();
        const int32_t n = lowBound_.length();
        for (int32_t i = 0; i < n; ++i)
            if (key[i] != low[i])
                return 0;
        if (key[n] != SearchChars::kAnyRun || n >= kMost)
            return 1;
    }
    // Keys are short: one plain pass finds the word's end and the field.
    int32_t length = 0;
    while (length < kMost && key[length] != '\0' && key[length] != SearchChars::kFieldSeparator)
        ++length;
    int32_t keyField = -1;
    if (key[length] == SearchChars::kFieldSeparator) {
        if (static_cast<size_t>(length) + std::strlen(key + length) > static_cast<size_t>(kMost))
            return matchesCopy(key);
        keyField = static_cast<int32_t>(hexToLong(key + length + 1));
    } else if (key[length] != '\0') {
        return matchesCopy(key);   // longer than a key can be: cut as a copy would cut it
    }
    if (fieldId_ != -1 && fieldId_ != keyField)
        return 0;
    if (!inRange(key, length))
        return 0;
    // (Unless the key has a '*' where the pattern has its own: the
    // wildcard comparison then takes the two for equal characters.)
    if (rangeDecides_ && (length == lowBound_.length() || key[lowBound_.length()] != SearchChars::kAnyRun))
        return 1;
    if (fuzzyCount_ != 0) {
        // Ready rows mean a pattern without '*', whose wildcard comparison
        // accepts only keys at no edit at all: the rows answer alone.
        EditRows &rows = rows_[1];
        if (rows.isReady()) {
            const int32_t low = lowBound_.length();
            if (length < low || std::memcmp(key, lowBound_.c_str(), static_cast<size_t>(low)) != 0)
                return 0;
            if (rows.within(key, length))
                return 1;
            deadLength_ = rows.deadLength();
            return 0;
        }
        if (fuzzyAccepts(key, length, rows_))
            return 1;
    }
    return wildPattern_.matches(key, length) ? 1 : 0;
}

bool WordMatcher::nextCandidate(XString &out) const
{
    out.clear();
    if (deadLength_ <= 0)
        return false;
    char buffer[XString::kDefaultCapacity];
    const int32_t n = rows_[1].nextCandidate(buffer);
    if (n <= 0)
        return false;
    out.append(buffer, n);
    return true;
}

void WordMatcher::phonicCode(XString &out, const char *word)
{
    out.clear();
    if (word == nullptr || word[0] == '\0')
        return;
    out << word[0];
    char previous = phonicDigit(word[0]);
    int32_t digits = 0;
    for (const char *p = word + 1; *p != '\0' && digits < 3; ++p) {
        const char d = phonicDigit(*p);
        if (d != '\0' && d != '0' && d != previous) {
            out << d;
            ++digits;
        }
        previous = d;
    }
}

bool WordMatcher::wildcardMatches(const char *key, const char *pattern)
{
    const char *k = key == nullptr ? "" : key;
    const char *p = pattern == nullptr ? "" : pattern;
    while (*k != '\0' && *p != '\0' && (*k == *p || *p == SearchChars::kOneChar)) {
        ++k;
        ++p;
    }
    if (*k == '\0')
        return *p == '\0' || (p[0] == SearchChars::kAnyRun && p[1] == '\0');
    if (*p != SearchChars::kAnyRun)
        return false;
    if (p[1] == '\0')
        return true;
    // The general matcher is asked only where the rest of the pattern's
    // leading literal characters fit (it would refuse every other start),
    // which spares it most of the key positions of an infix wildcard.
    const char *rest = p + 1;
    // With another '*' behind, each start would be a full match with a memo
    // of its own, key x key x pattern steps: one match of the whole "*rest"
    // shares one memo over every start.
    if (std::strchr(rest, SearchChars::kAnyRun) != nullptr)
        return wildcardMatch(k, p);
    size_t literal = 0;
    while (rest[literal] != '\0' && rest[literal] != SearchChars::kAnyRun &&
           rest[literal] != SearchChars::kOneChar)
        ++literal;
    for (; *k != '\0'; ++k) {
        size_t i = 0;
        while (i < literal && k[i] != '\0' && CaseTable::upper(k[i]) == CaseTable::upper(rest[i]))
            ++i;
        if (i == literal && wildcardMatch(k, rest))
            return true;
    }
    return false;
}

// The edit comparison tries an extra key character, a missing one and a
// changed one wherever the two texts differ, each costing one error, while
// equal characters (and '?') are passed over and '*' takes any non-empty
// rest of the key. Tried recursively that costs 3^limit steps, and a term
// may carry any number of fuzzy marks; instead g(i, j), the fewest errors
// that match key[i..] with pattern[j..] under the same rules, is computed
// column by column from the ends, and the key matches when g(0, 0) is
// within the limit.
bool WordMatcher::withinEdits(const char *key, const char *pattern, int32_t limit)
{
    if (limit < 0)
        return false;
    const char *k = key == nullptr ? "" : key;
    const char *p = pattern == nullptr ? "" : pattern;
    const int32_t lk = static_cast<int32_t>(std::strlen(k));
    const int32_t lp = static_cast<int32_t>(std::strlen(p));
    if (std::strchr(p, SearchChars::kAnyRun) == nullptr) {
        const int32_t difference = lk > lp ? lk - lp : lp - lk;
        if (difference > limit)
            return false;
    }

    constexpr int32_t kLocal = 513;
    uint16_t local[2 * kLocal];
    uint16_t *cells = local;
    if (lk + 1 > kLocal) {
        cells = static_cast<uint16_t *>(
            engineAlloc(2 * (static_cast<size_t>(lk) + 1) * sizeof(uint16_t), kModule, __LINE__));
        if (cells == nullptr)
            return false;
    }
    std::memset(cells, 0, 2 * (static_cast<size_t>(lk) + 1) * sizeof(uint16_t));
    uint16_t *next = cells;            // column j + 1
    uint16_t *cur = cells + lk + 1;    // column j

    for (int32_t j = lp; j >= 0; --j) {
        uint16_t tailMin = kNoMatch;   // least next[t] for i <= t < lk
        for (int32_t i = lk; i >= 0; --i) {
            if (j < lp && i < lk)
                tailMin = least(tailMin, next[i]);
            uint16_t g;
            if (i < lk && j < lp && (k[i] == p[j] || p[j] == SearchChars::kOneChar)) {
                g = next[i + 1];
            } else if (i == lk && j == lp) {
                g = 0;
            } else if (j < lp && p[j] == SearchChars::kAnyRun) {
                g = j + 1 == lp ? 0 : tailMin;
            } else {
                uint16_t best = kNoMatch;
                if (i < lk)
                    best = least(best, cur[i + 1]);
                if (j < lp)
                    best = least(best, next[i]);
                if (i < lk && j < lp)
                    best = least(best, next[i + 1]);
                g = plusOne(best);
            }
            cur[i] = g;
        }
        uint16_t *swap = next;
        next = cur;
        cur = swap;
    }
    const bool result = next[0] <= limit;
    if (cells != local)
        engineFree(cells);
    return result;
}
