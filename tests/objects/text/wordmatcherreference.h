// The word matcher's key test written out plainly, as the matcher once ran
// it for every key: a copy of the key, the range, the phonic code, the
// wildcard comparison and the table-driven edit comparison, with nothing
// prepared and nothing kept from one key to the next. The matcher's tests
// and the key search's hold their answers against it.
#ifndef TESTS_WORDMATCHERREFERENCE_H
#define TESTS_WORDMATCHERREFERENCE_H

#include "objects/strings/cstrings.h"
#include "objects/strings/xstring.h"
#include "objects/text/stemruletable.h"
#include "objects/text/wordmatcher.h"

#include <cstring>

// The answer for a key of the matcher's prepared term (setPattern done).
inline int referenceMatches(const WordMatcher &m, const char *key,
                            const StemRuleTable *rules = &StemRuleTable::instance())
{
    XString word;
    word = key;
    int32_t keyField = -1;
    const int32_t separator = word.find('\x04');
    if (separator >= 0) {
        keyField = static_cast<int32_t>(hexToLong(word.c_str() + separator + 1));
        word.truncate(separator);
    }
    if (m.fieldId() != -1 && m.fieldId() != keyField)
        return 0;
    if (std::strcmp(m.lowBound().c_str(), word.c_str()) > 0 ||
        std::strcmp(word.c_str(), m.highBound().c_str()) >= 0)
        return 0;
    if (m.phonetic() != 0) {
        XString code;
        WordMatcher::phonicCode(code, word.c_str());
        if (code == m.phoneticKey())
            return 1;
    }
    auto fuzzy = [&m](const char *w) {
        if (std::strncmp(w, m.lowBound().c_str(), static_cast<size_t>(m.lowBound().length())) != 0)
            return false;
        if (m.stemming() != 0 && WordMatcher::withinEdits(w, m.unstemmedPattern().c_str(), m.fuzzyCount()))
            return true;
        return WordMatcher::withinEdits(w, m.pattern().c_str(), m.fuzzyCount());
    };
    if (m.stemming() != 0 && rules != nullptr) {
        if ((m.fuzzyCount() != 0 && fuzzy(word.c_str())) ||
            WordMatcher::wildcardMatches(word.c_str(), m.unstemmedPattern().c_str()) ||
            WordMatcher::wildcardMatches(word.c_str(), m.pattern().c_str()))
            return 1;
        rules->stem(word);
    }
    if (m.fuzzyCount() != 0 && fuzzy(word.c_str()))
        return 1;
    return WordMatcher::wildcardMatches(word.c_str(), m.pattern().c_str()) ? 1 : 0;
}

// Terms of every kind the matcher prepares: wildcards, fuzzy marks (with
// and without an exact part, with '?' and '*'), phonic marks, ranges,
// stemming and fields.
inline const char *const kReferenceTerms[] = {
    "inter*", "*ation*", "*ation", "a*b*c", "*a*e*i*o*u*", "?a?e*", "*'s", "c?t", "*ING",
    "*tion**", "**", "*?", "?*", "ab*ly", "*z*z*", "un*able", "*\xE9*", "s*s*s", "q*", "*Q*",
    "??", "?????", "a??*e", "*x?s", "*ED", "%%house", "hou%%se", "%tion", "%%%cat",
    "in%%%formation", "h?u%%se", "ho%%u*e", "%a", "ab%%", "Rob%ert", "%%%%%%%%%%x", "th%%%",
    "#Robert", "#Ashcraft", "#Tymczak", "#smith", "#e", "#%%house", "apple~~apricot", "x~~",
    "~~ab", "mag~~mah", "counting~", "nations~", "ponies~", "hous%e~", "*ing~", "house\x04" "b",
    "*\x04" "c", "a%%ble\x04" "c", "#house\x04" "b",
};

#endif
