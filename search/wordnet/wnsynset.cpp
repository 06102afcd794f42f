/*
 * Turns one line of a data file into a synset, reading strictly from left to right: each call on
 * the tokenizer uses up a token, so a field is found only when all fields before it were read in
 * order. A parse empties the object first, so one synset can be reused for many lines. It leaves
 * the relation at the blank row; the code that found the synset sets it afterwards.
 */
#include "search/wordnet/wnsynset.h"

#include "search/wordnet/wnlinetokens.h"

#include <cstring>

Synset::Synset() : lexIds(20, 20), pointers(20, 20), words(512), description(1024)
{
    clear();
}

Synset &Synset::operator=(const Synset &other)
{
    if (this == &other)
        return *this;
    relation = other.relation;
    offset = other.offset;
    lexFile = other.lexFile;
    synsetType = other.synsetType;
    std::memcpy(posName, other.posName, sizeof posName);
    lexIds = other.lexIds;
    pointers = other.pointers;
    words = other.words;
    // One byte more than the length is asked for, for the terminator: a text of 1500 characters
    // needs a capacity of 1501.
    if (description.capacity() < other.description.length() + 1)
        description.reserve(other.description.length() + 1);
    description.assign(other.description);
    return *this;
}

void Synset::clear()
{
    relation = relationOf(" ");
    offset = 0;
    lexFile = 0;
    synsetType = ' ';
    posName[0] = '\0';
    lexIds.clear();
    pointers.clear();
    words.clear();
    description.clear();
}

int Synset::parse(const char *line, int32_t length)
{
    clear();
    if (line == nullptr || length <= 0)
        return -1;
    const char *end = line + length;
    // The gloss begins at the first '|'; the tokens stand before it, so a
    // pointer count larger than the pointers never eats into the gloss.
    const char *bar = static_cast<const char *>(std::memchr(line, '|', static_cast<size_t>(length)));
    wnLineTokens tokens(line, bar != nullptr ? bar : end);

    char token[512];
    if (!tokens.next(token, sizeof token) || token[0] < '0' || token[0] > '9')
        return -1;
    // The offset was taken as text to check its first digit, so a second tokenizer over that token
    // alone turns it into a number.
    wnLineTokens number(token, token + std::strlen(token));
    offset = number.nextDecimal();
    lexFile = static_cast<int16_t>(tokens.nextDecimal());
    if (!tokens.next(token, sizeof token) || token[1] != '\0')
        return -1;
    synsetType = token[0];
    partOfSpeechName(synsetType, posName, kPosNameSize);

    // Hexadecimal, unlike the pointer count further down: "10" means sixteen words here but ten
    // pointers there.
    const int32_t wordCount = tokens.nextHex();
    for (int32_t i = 0; i < wordCount && tokens.next(token, sizeof token); ++i) {
        for (char *p = token; *p != '\0'; ++p)
            if (*p == '_')
                *p = ' ';
        words.append(token);
        lexIds.add(static_cast<int16_t>(tokens.nextHex()));
    }

    const int32_t pointerCount = tokens.nextDecimal();
    for (int32_t i = 0; i < pointerCount && tokens.next(token, sizeof token); ++i) {
        SynsetPointer pointer;
        // The synset type must be known by now, because it decides which row "~" and "@" get.
        pointer.relation = relationOf(token, synsetType);
        pointer.targetOffset = tokens.nextDecimal();
        if (tokens.next(token, sizeof token))
            pointer.targetPartOfSpeech = token[0];
        // Two hexadecimal digits per side: "0102" gives source word 1 and target word 2.
        const int32_t field = tokens.nextHex();
        pointer.sourceWord = static_cast<int16_t>((field >> 8) & 0xFF);
        pointer.targetWord = static_cast<int16_t>(field & 0xFF);
        pointers.add(pointer);
    }

    // The description: the words, then the gloss when there is one.
    const int32_t n = words.count();
    if (bar == nullptr) {
        for (int32_t i = 0; i < n; ++i) {
            if (i > 0)
                description << ", ";
            description << words.getString(i);
        }
        return 0;
    }
    // At most three words stand before a gloss: five words give "a, b, c: gloss", one word gives
    // "a: gloss". Without a gloss the branch above lists them all.
    const int32_t shown = n < 3 ? n : 3;
    for (int32_t i = 0; i < shown; ++i)
        description << words.getString(i) << (i + 1 < shown ? ", " : ": ");
    const char *gloss = bar + 1;
    while (gloss < end && (*gloss == ' ' || *gloss == '\t'))
        ++gloss;
    const char *glossEnd = end;
    while (glossEnd > gloss && (glossEnd[-1] == ' ' || glossEnd[-1] == '\t' ||
                                glossEnd[-1] == '\r' || glossEnd[-1] == '\n'))
        --glossEnd;
    const int32_t glossLength = static_cast<int32_t>(glossEnd - gloss);
    if (description.length() + glossLength + 1 > description.capacity())
        description.reserve(description.length() + glossLength + 1);
    description.append(gloss, glossLength);
    return 0;
}

void Synset::synonymWords(StringSet &out) const
{
    XString word;
    for (int32_t i = 0; i < words.count(); ++i) {
        word = words.getString(i);
        const int32_t paren = word.find('(');
        // "galore(ip)" has its bracket at position 6 and becomes "galore". A bracket at position 0
        // is left, since cutting there would empty the word.
        if (paren > 0) {
            word.truncate(paren);
            word.trimRight();
        }
        out.append(word.c_str());
    }
}
