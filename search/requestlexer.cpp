#include "search/requestlexer.h"

#include "search/searchsettings.h"

#include <cstring>
#include <new>

namespace {

bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// 'W/' before a digit becomes 'WI', so that W/N is one token ('W/' alone
// would end a token at the slash).
void rewriteWithin(XString &text)
{
    for (int32_t i = 1; i < text.length(); ++i) {
        const char c = text.c_str()[i];
        const char before = text.c_str()[i - 1];
        if (c == '/' && (before == 'W' || before == 'w') && isAsciiDigit(text.c_str()[i + 1]))
            text.setCharAt('I', i);
    }
}

}  // namespace

RequestLexer::RequestLexer(const Alphabet &alphabet)
    : alphabet_(alphabet), request_(kStartCapacity), tokens_(20, 5)
{
}

RequestLexer::~RequestLexer() { clear(); }

void RequestLexer::clear()
{
    for (int32_t i = 0; i < tokens_.count(); ++i)
        delete tokens_.at(i);
    tokens_.clear();
}

bool RequestLexer::isTokenChar(char c) const
{
    // A quote ends a word even where the alphabet counts it as a letter.
    if (c == '\0' || c == '"')
        return false;
    return c == '-' || alphabet_.isLetter(c) || alphabet_.isHyphen(c) || std::strchr(lexerSpecials(), c) != nullptr;
}

void RequestLexer::tokenize(const char *request, int32_t cursor)
{
    clear();
    current_ = 0;
    // Room for the request as far as the lexer takes it; neither rewriting
    // nor mapping lengthens a text.
    const size_t taken = request != nullptr ? strnlen(request, kRequestCapacity - 1) : 0;
    request_.reserve(static_cast<int32_t>(taken) + 1);
    request_ = request;
    rewriteWithin(request_);
    alphabet_.mapString(request_);

    char *text = request_.ptrAt(0);
    const int32_t length = request_.length();
    // The parenthesis count after each character, taken as the scan moves
    // on (ends only grow, and each is counted before it is overwritten).
    int32_t counted = 0;
    int32_t depth = 0;
    auto depthAt = [&](int32_t position) {
        for (; counted <= position && counted < length; ++counted) {
            if (text[counted] == '(')
                ++depth;
            else if (text[counted] == ')')
                --depth;
        }
        return depth;
    };

    int32_t at = 0;
    while (at < length && text[at] != '\0') {
        const char first = text[at];
        if (first != '"' && !isTokenChar(first)) {
            ++at;
            continue;
        }
        if (at <= cursor)
            current_ = tokens_.count();
        int32_t end = at + 1;
        if (first == '"') {
            while (end < length && text[end] != '"')
                ++end;
        } else {
            while (end < length && isTokenChar(text[end]))
                ++end;
        }
        const int32_t tokenDepth = depthAt(end);
        text[end] = '\0';
        RequestToken *token = new RequestToken;
        token->set(text + at, tokenDepth);
        token->quoted = first == '"' ? 1 : 0;
        if (tokens_.add(token) < 0) {
            delete token;
            throw std::bad_alloc();
        }
        at = end + 1;
    }
}
