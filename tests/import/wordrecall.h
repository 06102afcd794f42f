// Recall of a reader's words against the text that was put into the
// document: every word of the source text, in order, must be among the words
// the engine reads. Extra words (labels such as "Footnote", field texts) are
// allowed. The source side is split by its own rule, written here apart from
// the engine's word breaking: runs of Windows-1252 letters and digits.
#ifndef TESTS_IMPORT_WORDRECALL_H
#define TESTS_IMPORT_WORDRECALL_H

#include "import/importfile.h"
#include "import/wordbuffer.h"
#include "import/wordreader.h"

#include <cstdint>
#include <fstream>
#include <iconv.h>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace wordrecall {

// Windows-1252 bytes lower-cased; the marks of 0x80-0x9F that are letters
// keep their own lower forms.
inline unsigned char foldByte(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return static_cast<unsigned char>(c + 32);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return static_cast<unsigned char>(c + 32);
    if (c == 0x8A || c == 0x8C || c == 0x8E)
        return static_cast<unsigned char>(c + 16);
    if (c == 0x9F)
        return 0xFF;
    return c;
}

inline bool isWordByte(unsigned char c)
{
    c = foldByte(c);
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || (c >= 0xDF && c != 0xF7) || c == 0x9A
           || c == 0x9C || c == 0x9E;
}

inline std::string fold(const std::string &word)
{
    std::string out;
    for (unsigned char c : word)
        out += static_cast<char>(foldByte(c));
    return out;
}

// UTF-8 text as Windows-1252; characters the code page lacks become '?'
// (which splits words, as no reader could deliver them either).
inline std::string toWindows1252(const std::string &utf8)
{
    iconv_t cd = iconv_open("WINDOWS-1252//TRANSLIT", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return utf8;
    std::string out;
    std::vector<char> in(utf8.begin(), utf8.end());
    char *inp = in.data();
    size_t inLeft = in.size();
    char buffer[4096];
    while (inLeft > 0) {
        char *outp = buffer;
        size_t outLeft = sizeof buffer;
        const size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
        out.append(buffer, sizeof buffer - outLeft);
        if (r == static_cast<size_t>(-1) && outLeft > 16) {
            out += '?';
            ++inp;
            --inLeft;
            while (inLeft > 0 && (static_cast<unsigned char>(*inp) & 0xC0) == 0x80) {
                ++inp;
                --inLeft;
            }
        }
    }
    iconv_close(cd);
    return out;
}

// The words of a Windows-1252 text, folded.
inline std::vector<std::string> wordsOf(const std::string &text)
{
    std::vector<std::string> words;
    std::string current;
    for (unsigned char c : text) {
        if (isWordByte(c)) {
            current += static_cast<char>(foldByte(c));
        } else if (!current.empty()) {
            words.push_back(current);
            current.clear();
        }
    }
    if (!current.empty())
        words.push_back(current);
    return words;
}

// The words of a UTF-8 .source.txt file; empty when it cannot be read.
inline std::vector<std::string> sourceWords(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string utf8((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return wordsOf(toWindows1252(utf8));
}

// Every word the engine reads from an opened document, folded, in order.
inline std::vector<std::string> engineWords(ImportFile &document, const Alphabet &alphabet)
{
    std::vector<std::string> out;
    WordReader reader(&document, nullptr, alphabet);
    reader.rewind();
    while (WordBuffer *words = reader.readWords()) {
        for (int32_t i = 0; i < words->getCount(); ++i) {
            const InputWord &w = words->at(i);
            out.push_back(fold(std::string(w.text, static_cast<size_t>(w.length))));
        }
    }
    return out;
}

struct Recall {
    size_t found = 0;
    size_t total = 0;
    std::string firstMissing;   // the first source word not found, with the words before it
    bool complete() const { return found == total; }
};

// How many source words are found in order among the engine's words. A
// source word may lie inside an engine word (the engine joins across
// characters it ignores, such as apostrophes), and several source words may
// lie in one engine word, left to right.
inline Recall recall(const std::vector<std::string> &source, const std::vector<std::string> &engine)
{
    Recall r;
    r.total = source.size();
    size_t word = 0;
    size_t offset = 0;
    for (size_t i = 0; i < source.size(); ++i) {
        size_t w = word;
        size_t o = offset;
        bool hit = false;
        for (; w < engine.size(); ++w, o = 0) {
            const size_t at = engine[w].find(source[i], o);
            if (at != std::string::npos) {
                word = w;
                offset = at + source[i].size();
                hit = true;
                break;
            }
        }
        if (hit) {
            ++r.found;
        } else if (r.firstMissing.empty()) {
            for (size_t k = i >= 3 ? i - 3 : 0; k < i; ++k)
                r.firstMissing += source[k] + " ";
            r.firstMissing += "[" + source[i] + "]";
        }
    }
    return r;
}

// The share of the source words (with repeats) that are among the engine's
// words, in any order; 1 for an empty source.
inline double bagRecall(const std::vector<std::string> &source, const std::vector<std::string> &engine)
{
    if (source.empty())
        return 1.0;
    std::map<std::string, size_t> left;
    for (const std::string &w : engine)
        ++left[w];
    size_t found = 0;
    for (const std::string &w : source) {
        auto it = left.find(w);
        if (it != left.end() && it->second > 0) {
            --it->second;
            ++found;
        }
    }
    return static_cast<double>(found) / static_cast<double>(source.size());
}

// The share of the source words that the engine's words hold in the same
// order: the longest common subsequence over the source's length, so a word
// missing or out of place costs only itself. 1 for an empty source.
inline double inOrderRecall(const std::vector<std::string> &source, const std::vector<std::string> &engine)
{
    if (source.empty())
        return 1.0;
    std::vector<size_t> previous(engine.size() + 1, 0);
    std::vector<size_t> current(engine.size() + 1, 0);
    for (const std::string &s : source) {
        for (size_t j = 0; j < engine.size(); ++j)
            current[j + 1] = s == engine[j] ? previous[j] + 1
                                            : (previous[j + 1] > current[j] ? previous[j + 1] : current[j]);
        std::swap(previous, current);
    }
    return static_cast<double>(previous[engine.size()]) / static_cast<double>(source.size());
}

}  // namespace wordrecall

#endif
