// The special characters of the search syntax, shared by the alphabet (which
// lets them through search-text normalisation unchanged) and by search words
// and the word matcher (which read the marks they stand for). Process-wide
// plain values: the option set writes them at initialisation or when options
// are applied, searches read them on the caller's thread without a lock.
#ifndef OBJECTS_SEARCHCHARS_H
#define OBJECTS_SEARCHCHARS_H

#include <cstdint>
#include <cstring>

namespace SearchChars {

constexpr char kAnyRun = '*';             // wildcard for any run of characters
constexpr char kOneChar = '?';            // wildcard for one character
constexpr char kFieldSeparator = '\x04';  // between a word and its field id
constexpr int32_t kSpecialMax = 15;       // characters the special set holds

namespace detail {
struct State {
    char stemming = '~';
    char phonic = '#';
    char fuzzy = '%';     // 0 switches fuzzy marks off
    char synonym = '&';
    char weight = ':';
    char special[kSpecialMax + 1] = {'@', '%', '#', '&', '~', '?', '*', '(',
                                     ')', '!', kFieldSeparator, ':', 0, 0, 0, 0};
};
inline State state;
}  // namespace detail

inline char stemmingChar() { return detail::state.stemming; }
inline char phoneticChar() { return detail::state.phonic; }
inline char fuzzyChar() { return detail::state.fuzzy; }
inline char synonymChar() { return detail::state.synonym; }
inline char weightChar() { return detail::state.weight; }

// A NUL mark would never be found in a text, so only the fuzzy mark may be
// switched off that way; the others ignore it.
inline void setStemmingChar(char c) { if (c != 0) detail::state.stemming = c; }
inline void setPhoneticChar(char c) { if (c != 0) detail::state.phonic = c; }
inline void setFuzzyChar(char c) { detail::state.fuzzy = c; }
inline void setSynonymChar(char c) { if (c != 0) detail::state.synonym = c; }
inline void setWeightChar(char c) { if (c != 0) detail::state.weight = c; }

// The characters that search-text normalisation copies unchanged.
inline const char *specialChars() { return detail::state.special; }
// Copies at most kSpecialMax characters; null empties the set.
inline void setSpecialChars(const char *text)
{
    int32_t n = 0;
    if (text != nullptr)
        for (; n < kSpecialMax && text[n] != '\0'; ++n)
            detail::state.special[n] = text[n];
    for (int32_t i = n; i <= kSpecialMax; ++i)
        detail::state.special[i] = '\0';
}
inline bool isSpecialChar(char c)
{
    return c != '\0' && std::strchr(detail::state.special, c) != nullptr;
}

// Offset of the range form (the stemming mark written twice) in text, -1
// when there is none or text is null.
inline int32_t findRange(const char *text)
{
    if (text == nullptr)
        return -1;
    const char mark = stemmingChar();
    for (int32_t i = 0; text[i] != '\0'; ++i)
        if (text[i] == mark && text[i + 1] == mark)
            return i;
    return -1;
}

}  // namespace SearchChars

#endif
