// The words of a text as the line formatter splits them, mapped as the
// index keeps them: for tests that compare what a page or a report shows
// with the words an importer numbered.
#ifndef TESTS_IMPORT_FORMATTERWORDS_H
#define TESTS_IMPORT_FORMATTERWORDS_H

#include "import/textformat.h"
#include "objects/text/alphabet.h"

#include <cstdint>
#include <string>
#include <vector>

namespace formatterwords {

// The word as the index keeps it.
inline std::string mapped(const std::string &word)
{
    std::string out(word);
    out.resize(static_cast<std::size_t>(
        Alphabet::global().mapWord(&out[0], out.data(), static_cast<int32_t>(out.size()))));
    return out;
}

// The words of text by the formatter's rule, mapped: each starts at a
// letter and runs through what the formatter keeps in a word, with a
// single hyphen after it.
inline std::vector<std::string> textWords(const std::string &text)
{
    std::vector<std::string> out;
    for (std::size_t i = 0; i < text.size();) {
        if (TextFormat::charClass(static_cast<uint8_t>(text[i])) != TextFormat::kClassLetter) {
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        while (j < text.size() && TextFormat::isWordMaterial(static_cast<uint8_t>(text[j])))
            ++j;
        std::size_t length = j - i;
        if (j < text.size() && TextFormat::charClass(static_cast<uint8_t>(text[j])) == TextFormat::kClassHyphen &&
            !(j + 1 < text.size() &&
              TextFormat::charClass(static_cast<uint8_t>(text[j + 1])) == TextFormat::kClassHyphen))
            ++length;
        out.push_back(mapped(text.substr(i, length)));
        i = j;
    }
    return out;
}

} // namespace formatterwords

#endif
