// Loads arbitrary bytes as a stemming rule file and stems words with the
// rules it accepted, forwards and backwards, as the word matcher does. The
// same lines go through addRuleText one by one.
#include "fuzzscratch.h"
#include "objects/text/stemruletable.h"
#include "objects/strings/xstring.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

const std::string &scratchPath()
{
    static const std::string path = fuzzScratchPath("stemruletable_fuzz", ".dat");
    return path;
}

bool writeScratch(const uint8_t *data, size_t size)
{
    return writeFuzzScratch(scratchPath(), data, size);
}

void stemWords(const StemRuleTable &rules, const uint8_t *data, size_t size)
{
    static const char *const kWords[] = {
        "running", "ponies", "caresses", "relational", "a", "", "ing", "sses",
        "happiness", "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx",
    };
    for (const char *text : kWords) {
        XString word(64);
        word = text;
        rules.stem(word);
        XString prefix(64);
        prefix = text;
        rules.stemPrefix(prefix);
    }
    // Words cut from the input itself reach the rules' own suffixes.
    size_t at = 0;
    for (int n = 0; n < 32 && at < size; ++n) {
        size_t end = at;
        while (end < size && end - at < 40 && data[end] != '\n' && data[end] != ' ' && data[end] != '\0')
            ++end;
        XString word(48);
        word = std::string(reinterpret_cast<const char *>(data + at), end - at).c_str();
        rules.stem(word);
        XString prefix(48);
        prefix = word.c_str();
        rules.stemPrefix(prefix);
        at = end + 1;
    }
    // A word at its buffer's capacity: a longer replacement must be cut.
    XString full(12);
    full = "abcdefghijk";
    rules.stem(full);
    rules.stemPrefix(full);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (writeScratch(data, size)) {
        StemRuleTable rules;
        rules.load(scratchPath().c_str());
        if (rules.count() < 0 || rules.count() > StemRuleTable::kMaxRules)
            std::abort();
        stemWords(rules, data, size);
        // What was loaded saves to a file that loads back to the same rules.
        if (rules.save(scratchPath().c_str()) != 0)
            std::abort();
        StemRuleTable again;
        if (again.load(scratchPath().c_str()) != 0 || again.count() != rules.count())
            std::abort();
        for (int32_t i = 0; i < rules.count(); ++i) {
            const StemRuleTable::Rule &a = rules.rule(i);
            const StemRuleTable::Rule &b = again.rule(i);
            if (a.minStem != b.minStem || std::strcmp(a.suffix, b.suffix) != 0 ||
                std::strcmp(a.replacement, b.replacement) != 0)
                std::abort();
        }
        stemWords(again, data, size);
        unlink(scratchPath().c_str());
    }

    StemRuleTable byLine;
    size_t at = 0;
    for (int n = 0; n < 200 && at < size; ++n) {
        size_t end = at;
        while (end < size && data[end] != '\n')
            ++end;
        const std::string line(reinterpret_cast<const char *>(data + at), end - at);
        byLine.addRuleText(line.c_str());
        at = end + 1;
    }
    stemWords(byLine, data, size);
    return 0;
}
