/*
 * Counts words with two tables of 256 entries filled from the formatter's classes; addChar is
 * where the count rises, and both forms of addText feed it byte by byte.
 */
#include "api/convert/wordcounter.h"

#include "import/textformat.h"

#include <cstring>

WordCounter::WordCounter()
{
    for (int32_t c = 0; c < 256; ++c) {
        const auto byte = static_cast<uint8_t>(c);
        const bool letter = TextFormat::charClass(byte) == TextFormat::kClassLetter;
        word_[c] = letter ? 1 : 0;
        // What is neither a letter nor kept inside a word ends one: spaces,
        // kept hyphens, and the control bytes.
        separator_[c] = !letter && !TextFormat::isWordMaterial(byte) ? 1 : 0;
    }
    reset();
}

void WordCounter::reset()
{
    count_ = 0;
    inWord_ = false;
}

int32_t WordCounter::addChar(unsigned char c)
{
    if (word_[c]) {
        if (inWord_)
            return 0;
        inWord_ = true;
        ++count_;
        return 1;
    }
    // A byte in neither table changes nothing: inside a word it keeps the word going, outside one
    // it starts none.
    if (separator_[c])
        inWord_ = false;
    return 0;
}

int32_t WordCounter::addText(const char *text, std::size_t length)
{
    int32_t started = 0;
    for (std::size_t i = 0; i < length; ++i)
        started += addChar(static_cast<unsigned char>(text[i]));
    return started;
}

int32_t WordCounter::addText(const char *text) { return addText(text, std::strlen(text)); }
