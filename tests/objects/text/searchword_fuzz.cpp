// Arbitrary search terms: parsed into a SearchWord, formatted back and
// parsed again, then turned into a WordMatcher whose range bounds and
// match decisions are taken for a few words, as a key search does.
#include "objects/text/searchword.h"
#include "objects/text/wordmatcher.h"
#include "objects/strings/xstring.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string> lines(const uint8_t *data, size_t size)
{
    std::vector<std::string> out;
    size_t at = 0;
    while (at <= size && out.size() < 12) {
        size_t end = at;
        while (end < size && data[end] != '\n')
            ++end;
        std::string line(reinterpret_cast<const char *>(data + at), end - at);
        line.erase(std::strlen(line.c_str()));  // a NUL ends the text, as in C callers
        out.push_back(line);
        at = end + 1;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 4096)
        return 0;
    const std::vector<std::string> parts = lines(data, size);
    const std::string &term = parts[0];

    SearchWord word(term.c_str());
    word.fuzziness = size > 0 ? data[size - 1] % (SearchWord::kMaxFuzziness + 1) : 0;
    XString formatted(1024);
    word.format(formatted);
    SearchWord again(formatted.c_str());
    XString formattedAgain(1024);
    again.format(formattedAgain);

    XString encoded(1024);
    SearchWord::encodeField(encoded, word.text().c_str(), word.fieldId);
    XString plain(512), field(512);
    SearchWord::splitField(plain, field, encoded.c_str());
    XString marks(512);
    marks = term.c_str();
    hasSynonymMark(marks.c_str());
    removeSynonymMark(marks);

    WordMatcher matcher;
    matcher.setPattern(term.c_str());
    XString start(1024);
    matcher.getStartKey(start);
    matcher.isPastRange(start.c_str());
    matcher.matches(start.c_str());
    static const char *const kKeys[] = {"", "a", "word", "words", "wordy", "zz", "\xff\xff", ("word\x04" "1f")};
    for (const char *key : kKeys) {
        matcher.isPastRange(key);
        matcher.matches(key);
    }
    for (size_t i = 1; i < parts.size(); ++i) {
        const char *key = parts[i].c_str();
        matcher.isPastRange(key);
        matcher.matches(key);
        if (parts[i].size() <= 64 && term.size() <= 64) {
            WordMatcher::wildcardMatches(key, term.c_str());
            WordMatcher::withinEdits(key, term.c_str(), static_cast<int32_t>(i % 4));
        }
        XString code(64);
        WordMatcher::phonicCode(code, key);
    }
    // The matcher is reused for the formatted term.
    matcher.setPattern(formatted.c_str());
    matcher.getStartKey(start);
    for (size_t i = 1; i < parts.size(); ++i)
        matcher.matches(parts[i].c_str());
    return 0;
}
