// Arbitrary requests cut into tokens, with the default connectors or a
// user's connector list, through the default alphabet or one that folds to
// upper case. Input layout: a flag byte (bit 0: the next line is the
// connector list; bit 1: fold to upper case), a cursor byte, then the
// request (a NUL ends it, as in C callers). Every token must be sound: a
// known code, a distance only on W/N and NOTWITHIN, quoted tokens starting
// with their quote; a second lexer must give the same tokens.
#include "objects/text/alphabet.h"
#include "search/connectortable.h"
#include "search/requestlexer.h"
#include "search/requesttoken.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

std::string g_list;
const char *userList() { return g_list.c_str(); }

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

bool knownCode(int32_t code) { return code >= connWord && code <= connXFilter && code != 4; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2 || size > 20000)
        return 0;
    const uint8_t flags = data[0];
    const int32_t cursor = data[1];
    std::string rest(reinterpret_cast<const char *>(data + 2), size - 2);
    g_list.clear();
    if ((flags & 1) != 0) {
        const size_t end = rest.find('\n');
        g_list = rest.substr(0, end);
        rest = end == std::string::npos ? std::string() : rest.substr(end + 1);
    }
    g_list.erase(std::strlen(g_list.c_str()));
    const std::string request(rest.c_str());

    ConnectorTable &table = ConnectorTable::global();
    table.setListSource(userList);
    table.reset();

    Alphabet alphabet;
    alphabet.setFoldUpper((flags & 2) != 0);
    RequestLexer lexer(alphabet);
    lexer.tokenize(request.c_str(), cursor);
    RequestLexer again(alphabet);
    again.tokenize(request.c_str(), cursor);

    check(lexer.count() == again.count());
    check(lexer.count() == 0 ? lexer.current() == 0 : lexer.current() >= 0 && lexer.current() < lexer.count());
    check(lexer.token(lexer.count()) == nullptr);
    for (int32_t i = 0; i < lexer.count(); ++i) {
        const RequestToken *t = lexer.token(i);
        const RequestToken *u = again.token(i);
        check(t != nullptr && u != nullptr);
        check(std::strcmp(t->text.c_str(), u->text.c_str()) == 0 && t->code == u->code &&
              t->distance == u->distance && t->depth == u->depth && t->quoted == u->quoted);
        check(t->text.length() > 0);
        check(knownCode(t->code));
        check(takesDistance(t->code) ? t->distance >= 0 : t->distance == 0);
        check(t->quoted == 0 || t->text.c_str()[0] == '"');
        table.nameOf(t->code);
        XString bare(t->text.c_str());
        stripQuotes(bare);
        check(bare.length() <= t->text.length());
    }
    table.allConnectors(request.c_str());
    return 0;
}
