/*
 * Converts a search term between its typed form, a word with marks in it, and separate fields for
 * the word, its options, weight and field id. Parsing strips each mark from the text as it records
 * it, so what remains is the bare word, except that a range form keeps its doubled mark.
 * Formatting goes the other way: it first settles a fuzziness level into a number of fuzzy marks
 * and their position, then writes the marks back in a form parsing can read. The mark characters
 * come from the process-wide settings, so both directions must run under the same ones.
 */
#include "objects/text/searchword.h"

#include "objects/strings/cstrings.h"
#include "objects/strings/inlinestring.h"
#include "objects/text/searchchars.h"

#include <cstdint>
#include <cstring>

namespace {

// By fuzziness level 0..9.
const int32_t kExactLeading[SearchWord::kMaxFuzziness + 1] = {99, 4, 3, 2, 2, 1, 1, 0, 0, 0};
const int32_t kErrorsAllowed[SearchWord::kMaxFuzziness + 1] = {0, 1, 1, 1, 2, 2, 3, 3, 4, 5};

// Removes the first occurrence of a mark; true when there was one.
bool removeFirst(XString &text, char mark)
{
    // The fuzzy mark can be NUL when it is switched off.
    if (mark == '\0')
        return false;
    const int32_t at = text.find(mark);
    if (at < 0)
        return false;
    text.remove(at, 1);
    return true;
}

}  // namespace

SearchWord::SearchWord()
    : fieldId(-1), fuzziness(0), fuzzyStart(0), fuzzyCount(0), phonic(0), stemming(0),
      synonyms(0), weight(0)
{
}

SearchWord::SearchWord(const char *text) : SearchWord()
{
    parse(text);
}

SearchWord::SearchWord(const SearchWord &other) : SearchWord()
{
    *this = other;
}

SearchWord &SearchWord::operator=(const SearchWord &other)
{
    if (this == &other)
        return *this;
    text_.assign(other.text_);
    fieldId = other.fieldId;
    fuzziness = other.fuzziness;
    fuzzyStart = other.fuzzyStart;
    fuzzyCount = other.fuzzyCount;
    phonic = other.phonic;
    stemming = other.stemming;
    synonyms = other.synonyms;
    weight = other.weight;
    return *this;
}

void SearchWord::clear()
{
    text_.clear();
    fieldId = -1;
    fuzziness = fuzzyStart = fuzzyCount = 0;
    phonic = stemming = synonyms = 0;
    weight = 1;
}

void SearchWord::parse(const char *text)
{
    clear();
    text_ = text;
    text_.trim();

    // Cut off first, so that nothing in the field id is taken for a mark or a weight. The id is
    // hexadecimal: 1F gives 31.
    const int32_t separator = text_.find(SearchChars::kFieldSeparator);
    if (separator >= 0) {
        fieldId = static_cast<int32_t>(hexToLong(text_.c_str() + separator + 1));
        text_.truncate(separator);
    }

    if (removeFirst(text_, SearchChars::phoneticChar()))
        phonic = 1;
    if (removeFirst(text_, SearchChars::synonymChar()))
        synonyms = 1;

    const int32_t mark = text_.find(SearchChars::weightChar());
    // "cat:12" leaves "cat" with weight 12, and "cat:-3" gives -3. A mark without digits gives
    // weight 0 and is removed as well.
    if (mark >= 0) {
        const char *s = text_.c_str();
        int32_t end = mark + 1;
        const bool negative = s[end] == '-';
        if (negative)
            ++end;
        // However many digits there are, the value saturates instead of
        // running over: a term can be any text a user typed.
        int64_t value = 0;
        // Once past INT32_MAX further digits are skipped but still consumed, so they do not stay
        // behind in the word.
        for (; s[end] >= '0' && s[end] <= '9'; ++end)
            if (value <= INT32_MAX)
                value = value * 10 + (s[end] - '0');
        if (negative)
            value = -value;
        weight = clamp32(value);
        text_.remove(mark, end - mark);
    }

    const char stem = SearchChars::stemmingChar();
    const int32_t last = text_.findLast(stem);
    // A doubled mark is the range form and stays in the text: "run~" becomes "run" with stemming,
    // while "a~~b" is untouched.
    if (last >= 0 && !(last > 0 && text_.c_str()[last - 1] == stem)) {
        text_.remove(last, 1);
        stemming = 1;
    }

    const char fuzzy = SearchChars::fuzzyChar();
    if (fuzzy == '\0') {
        fuzzyStart = fuzzyCount = 0;
    } else {
        // The position must be taken before the marks are removed. "ab%%cd" gives start 2 and
        // count 2; without a mark the start is -1.
        fuzzyStart = text_.find(fuzzy);
        while (removeFirst(text_, fuzzy))
            ++fuzzyCount;
    }
}

void SearchWord::applyFuzziness()
{
    // Marks already placed in the word take precedence over a general level. This also keeps a
    // second call from recomputing a count the first one set.
    if (fuzziness != 0 && fuzzyCount != 0)
        fuzziness = 0;
    if (fuzziness != 0) {
        const int32_t length = text_.length();
        // Short words get a lower level: under three characters none, three or four at most 3,
        // five at most 6.
        const int32_t cap = length < 3 ? 0 : length <= 4 ? 3 : length == 5 ? 6 : kMaxFuzziness;
        int32_t level = fuzziness > cap ? cap : fuzziness;
        if (level < 0)
            level = 0;
        fuzzyStart = kExactLeading[level];
        // A word shorter than its exact leading part gets no errors: three characters at level 1
        // need four exact ones, so the count stays 0.
        if (length >= fuzzyStart) {
            fuzzyCount = kErrorsAllowed[level];
            if (length > 6) {
                // Longer words get errors in proportion to their length. At level 9, ten
                // characters allow 10 * 5 / 7 = 7, and fourteen would give 10, which is cut to 8.
                fuzzyCount = length * fuzzyCount / 7;
                if (fuzzyCount > 8)
                    fuzzyCount = 8;
            }
        }
    }
    // A count outside the range turns fuzziness off instead of being cut down, so ten typed marks
    // count as none. It also bounds the marks format() writes.
    if (fuzzyCount > kMaxFuzziness || fuzzyCount < 0)
        fuzzyCount = 0;
}

// Not const, since it may change the fuzzy fields on the way. A range form is written as it
// stands, without options, weight or field id.
void SearchWord::format(XString &out)
{
    out.clear();
    out.setDecimal();
    if (SearchChars::findRange(text_.c_str()) >= 0) {
        out << text_;
        return;
    }
    applyFuzziness();
    InlineString word(text_.capacity());
    word.assign(text_);
    const char fuzzy = SearchChars::fuzzyChar();
    if (fuzzyCount > 0 && fuzzy != '\0') {
        // An unset start puts the marks in front of the word, and one past the end puts them
        // behind it.
        int32_t at = fuzzyStart < 0 ? 0 : fuzzyStart;
        if (at > word.length())
            at = word.length();
        InlineString marks(kMaxFuzziness + 1);
        marks.appendFill(fuzzy, fuzzyCount);
        word.insert(marks.c_str(), at);
    }
    out << word;
    if (phonic != 0)
        out << SearchChars::phoneticChar();
    if (stemming != 0)
        out << SearchChars::stemmingChar();
    if (synonyms != 0)
        out << SearchChars::synonymChar();
    // 1 is the weight parse() assumes when no mark is given, so it is left out.
    if (weight != 1)
        out << SearchChars::weightChar() << weight;
    // The field id goes last because parse() treats everything behind the separator as the id.
    // Hexadecimal is switched on for it alone, so the weight before it is written in decimal.
    if (fieldId != -1) {
        out << SearchChars::kFieldSeparator;
        out.setHex();
        out << fieldId;
        out.setDecimal();
    }
}

void SearchWord::encodeField(XString &out, const char *word, int32_t fieldId)
{
    out.clear();
    out << word << SearchChars::kFieldSeparator;
    out.setHex();
    out << fieldId;
}

// Splits at the first separator and hands the id over as text, not as a number. Without a
// separator only word is written.
void SearchWord::splitField(XString &word, XString &field, const char *text)
{
    const char *separator = text == nullptr ? nullptr : std::strchr(text, SearchChars::kFieldSeparator);
    if (separator == nullptr) {
        word = text;
        return;
    }
    word.clear();
    word.append(text, static_cast<int32_t>(separator - text));
    field = separator + 1;
}

bool hasSynonymMark(const char *text)
{
    // The setter refuses NUL for this mark, so strchr cannot report the terminator as a hit.
    return text != nullptr && std::strchr(text, SearchChars::synonymChar()) != nullptr;
}

void removeSynonymMark(XString &text)
{
    const int32_t at = text.find(SearchChars::synonymChar());
    if (at > 0)
        text.remove(at, 1);
}
