// RequestToken: one token of a search request as the request lexer cuts
// it: its text, its connector code (search/connectortable.h), the distance
// of a W/N or NOTWITHIN connector and the parenthesis depth it stands at.
// The search tree copies tokens into its nodes; the lexer owns them.
#ifndef SEARCH_REQUESTTOKEN_H
#define SEARCH_REQUESTTOKEN_H

#include "objects/memory/safenew.h"
#include "objects/strings/xstring.h"

#include <cstdint>

class RequestToken : public SafeObject {
public:
    RequestToken() = default;
    RequestToken(const RequestToken &) = delete;
    RequestToken &operator=(const RequestToken &) = delete;

    // Fills text, code, distance and depth (quoted is the lexer's): a text
    // that begins with an ASCII digit and holds the range separator (the
    // stemming mark twice, '10~~20') becomes the integer-range key it
    // searches, in double quotes ('"!i0000000a~~!i00000014"', an empty or
    // zero upper end being open); any other text is copied (cut at the
    // text's capacity). The code is the connector table's for the text
    // (filling the process-wide table when needed); for W/N and NOTWITHIN
    // the distance is the number right after the connector word that
    // matched ('WI5' gives 5, 'NOTWITHIN12' gives 12), held to 32 bits.
    // A null text counts as empty.
    void set(const char *text, int32_t depth);

    XString text;          // a quoted token keeps its opening quote only
    int32_t code = 0;      // ConnectorCode; 0 a plain word
    int32_t distance = 0;  // of W/N and NOTWITHIN, else 0
    int32_t depth = 0;     // parenthesis depth at the character that ended it
    uint8_t quoted = 0;    // 1 when the token began with a double quote
};

// Removes one leading and one trailing double quote, each when present
// (term texts of quoted tokens and ranges).
void stripQuotes(XString &text);

#endif
