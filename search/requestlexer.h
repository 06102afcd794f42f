// RequestLexer: cuts one search request into tokens for the search tree:
// words (with their wildcard and mark characters), double-quoted phrases,
// and connector words, each with its parenthesis depth. The tree makes one
// lexer per request (and one more for the text of a natural-language
// request), copies the tokens into its nodes and deletes the lexer.
//
// How a request is cut:
// - 'W/' followed by a digit is first written 'WI' ('W/5' becomes the one
//   token 'WI5'); then the text is mapped through the alphabet (quoted parts
//   and the special search characters stay, blanks and parentheses
//   survive, letters are folded as the alphabet says).
// - A token starts at a double quote, a letter or hyphen of the alphabet,
//   '-' or one of the lexer special characters (searchsettings.h); other
//   characters (blanks, parentheses, punctuation) are skipped.
// - A quoted token runs to the next double quote or the end of the text and
//   keeps its opening quote; any other token runs while its characters could
//   start a token other than a quote. The character that ends a token is
//   consumed, and the token's depth is the parenthesis count after it: in
//   'apple (pie OR tart)' the word tart, ended by ')', stands at depth 0.
//
// There are no errors: unbalanced parentheses only give odd depths, an
// unclosed quote runs to the end. Not synchronised: one thread at a time.
#ifndef SEARCH_REQUESTLEXER_H
#define SEARCH_REQUESTLEXER_H

#include "h/arrayasvector.h"
#include "objects/strings/xstring.h"
#include "objects/text/alphabet.h"
#include "search/requesttoken.h"

#include <cstdint>

class RequestLexer {
public:
    static constexpr int32_t kRequestCapacity = 8192;  // longer requests are cut
    static constexpr int32_t kStartCapacity = 256;     // grown to a longer request

    // An empty lexer mapping through `alphabet` (the process-wide one unless
    // the caller works on a copy); the alphabet must outlive the lexer.
    explicit RequestLexer(const Alphabet &alphabet = Alphabet::global());
    ~RequestLexer();  // frees all tokens
    RequestLexer(const RequestLexer &) = delete;
    RequestLexer &operator=(const RequestLexer &) = delete;

    // Replaces the tokens of an earlier call by those of `request` (null
    // counts as empty). current() becomes the index of the last token that
    // begins at or before `cursor` in the mapped text (0 when none does).
    // Reads the process-wide connector table and lexer special characters.
    // Throws std::bad_alloc when no memory is left for a token.
    void tokenize(const char *request, int32_t cursor);
    // Frees all tokens; count 0.
    void clear();

    int32_t count() const { return tokens_.count(); }
    // Token i, owned by the lexer until clear() or its end; null when i is
    // not in 0..count-1.
    RequestToken *token(int32_t i) const { return i >= 0 && i < count() ? tokens_.at(i) : nullptr; }
    int32_t current() const { return current_; }
    // The lexer's working copy of the request (mapped, with NULs where
    // tokens ended).
    const XString &request() const { return request_; }

private:
    bool isTokenChar(char c) const;

    const Alphabet &alphabet_;
    int32_t current_ = 0;
    XString request_;
    ArrayAsVector<RequestToken *> tokens_;
};

#endif
