/*
 * Maps WordNet pointer symbols to rows of one constant table and part-of-speech letters to names.
 * The lookups return pointers into that table, so callers free nothing, and a symbol that is not
 * found yields the first row instead of null.
 */
#include "search/wordnet/wnrelation.h"

#include <cstring>

namespace {

// Order matters at both ends: row 0 is the fallback and the last row is the synonym relation.
// kWordNetRelationCount must equal the number of rows, since a larger count would put kSynonymRow
// on a zeroed row.
const WordNetRelation kRows[kWordNetRelationCount] = {
    {" ", "None", "none"},
    {"!", "Antonym", "___ is the opposite of %s"},
    {"@", "Hypernym", "%s is a kind of ___"},
    {"~", "Hyponym", "___ is a kind of %s"},
    {"~v", "Hyponym", "Particular ways to %s"},
    {"@v", "Hypernym", "To %s is one way to ___"},
    {"#m", "Member meronym", "%s is a member of ___"},
    {"#s", "Substance meronym", "%s is made of ___"},
    {"#p", "Part meronym", "%s is a part of ___"},
    {"%m", "Member holonym", "___ is a member of %s"},
    {"%s", "Substance holonym", "___ is made of %s"},
    {"%p", "Part holonym", "___ is a part of %s"},
    {"=", "Attribute", "___ is an attribute of %s"},
    {"*", "Entailment", "%s entails ___"},
    {">", "Cause", "%s causes ___"},
    {"^", "See also", "See also ___"},
    {"&", "Similar to", "Similar to"},
    {"\\", "Derived from", "Derived from"},
    {"sy", "Synonym", "Synonym"},
};

constexpr int32_t kSynonymRow = kWordNetRelationCount - 1;

}  // namespace

const WordNetRelation *wordNetRelations()
{
    return kRows;
}

const WordNetRelation *relationOf(const char *symbol)
{
    // Stops short of the last row, so "sy" read from a file gives "None"; only synonymRelation()
    // returns that row.
    if (symbol != nullptr)
        for (int32_t i = 0; i < kSynonymRow; ++i)
            if (std::strcmp(kRows[i].symbol, symbol) == 0)
                return &kRows[i];
    return &kRows[0];
}

const WordNetRelation *relationOf(const char *symbol, char synsetType)
{
    // Verbs have their own wording for these two symbols: "~" with 'v' is looked up as "~v". Other
    // symbols and types use the plain lookup.
    if (synsetType == 'v' && symbol != nullptr) {
        if (std::strcmp(symbol, "~") == 0)
            return relationOf("~v");
        if (std::strcmp(symbol, "@") == 0)
            return relationOf("@v");
    }
    return relationOf(symbol);
}

const WordNetRelation *synonymRelation()
{
    return &kRows[kSynonymRow];
}

void partOfSpeechName(char letter, char *out, int32_t size)
{
    if (out == nullptr || size < 1)
        return;
    const char *name = nullptr;
    switch (letter) {
    case 'n': name = "noun"; break;
    case 'v': name = "verb"; break;
    case 'a':
    case 's': name = "adjective"; break;
    case 'r': name = "adverb"; break;
    default: break;
    }
    // An unknown letter is given back as its own name, or as empty text when size is 1.
    if (name == nullptr) {
        out[0] = size > 1 ? letter : '\0';
        if (size > 1)
            out[1] = '\0';
        return;
    }
    // strncpy adds no terminator when it cuts, hence the next line: "adjective" with size 5
    // becomes "adje".
    std::strncpy(out, name, static_cast<size_t>(size - 1));
    out[size - 1] = '\0';
}
