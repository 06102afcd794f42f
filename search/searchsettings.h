// The search subsystem's process-wide settings that the option set writes:
// the six switches of a results listing, the macro character, and the
// characters that the request lexer lets stand inside a token. Written only
// while the options are applied (so between jobs), read by searches on the
// caller's thread without a lock.
#ifndef SEARCH_SEARCHSETTINGS_H
#define SEARCH_SEARCHSETTINGS_H

#include <cstdint>

// What a results listing shows of each document.
struct ListingSwitches {
    uint8_t showHits = 1;
    uint8_t showName = 1;
    uint8_t showTitle = 1;
    uint8_t showDate = 1;
    uint8_t showTime = 0;
    uint8_t showDir = 1;
};
ListingSwitches &listingSwitches();

// The character that introduces a macro name in a request ('@' until the
// options set it); NUL switches macros off.
char macroChar();
void setMacroChar(char c);

// The characters besides letters and hyphens that may stand inside a
// token: '?' and '*', then the stemming, phonic, fuzzy, synonym and weight
// characters of the search words ("?*~#%&:" by default). A NUL character
// is left out.
const char *lexerSpecials();
// Rebuilds lexerSpecials from the search words' current characters.
void setLexerSpecials();

#endif
