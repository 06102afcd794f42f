/*
 * Keeps the search settings as plain globals; the lexer's character string is rebuilt whole on
 * request, the others change singly.
 */
#include "search/searchsettings.h"

#include "objects/text/searchchars.h"

namespace {

char g_macroChar = '@';
char g_lexerSpecials[8] = "?*~#%&:";

}  // namespace

ListingSwitches &listingSwitches()
{
    static ListingSwitches switches;
    return switches;
}

char macroChar() { return g_macroChar; }
void setMacroChar(char c) { g_macroChar = c; }

const char *lexerSpecials() { return g_lexerSpecials; }

void setLexerSpecials()
{
    const char marks[] = {SearchChars::stemmingChar(), SearchChars::phoneticChar(), SearchChars::fuzzyChar(),
                          SearchChars::synonymChar(), SearchChars::weightChar()};
    int32_t n = 0;
    g_lexerSpecials[n++] = SearchChars::kOneChar;
    g_lexerSpecials[n++] = SearchChars::kAnyRun;
    // Characters set to NUL are skipped; with all five present, two wildcards, five marks and the
    // terminator fill the eight bytes exactly.
    for (const char c : marks)
        if (c != '\0')
            g_lexerSpecials[n++] = c;
    g_lexerSpecials[n] = '\0';
}
