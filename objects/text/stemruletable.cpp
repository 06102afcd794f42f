#include "objects/text/stemruletable.h"

#include "objects/strings/cstrings.h"
#include "objects/messages/debuglog.h"
#include "objects/strings/xstring.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

bool isWhite(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Copies text[begin, end) trimmed at both ends into out (of kMaxAffix + 1
// bytes); false when the trimmed text does not fit.
bool takeTrimmed(const char *begin, const char *end, char *out, int16_t &length)
{
    while (begin < end && isWhite(*begin))
        ++begin;
    while (end > begin && isWhite(end[-1]))
        --end;
    const std::ptrdiff_t n = end - begin;
    if (n > StemRuleTable::kMaxAffix)
        return false;
    std::memcpy(out, begin, static_cast<size_t>(n));
    out[n] = '\0';
    length = static_cast<int16_t>(n);
    return true;
}

bool endsWith(const XString &word, const char *tail, int32_t tailLength)
{
    const int32_t n = word.length();
    return n >= tailLength &&
           std::memcmp(word.c_str() + n - tailLength, tail, static_cast<size_t>(tailLength)) == 0;
}

// Replaces the last `oldLength` characters of the word by `replacement`.
void replaceTail(XString &word, int32_t oldLength, const char *replacement)
{
    word.truncate(word.length() - oldLength);
    word << replacement;
}

int32_t commonPrefix(const XString &a, const XString &b)
{
    int32_t n = 0;
    while (n < a.length() && n < b.length() && a.c_str()[n] == b.c_str()[n])
        ++n;
    return n;
}

// Reads one line whole, so that the end of a long line can neither pose as
// a line of its own nor lose a rule its arrow; beyond kMaxLineRead
// characters the rest is passed over.
bool readRuleLine(std::istream &in, std::string &line)
{
    line.clear();
    std::streambuf *buffer = in.rdbuf();
    bool any = false;
    for (;;) {
        const int c = buffer->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            if (!any)
                in.setstate(std::ios::eofbit);
            break;
        }
        any = true;
        if (c == '\n')
            break;
        if (line.size() < StemRuleTable::kMaxLineRead)
            line += static_cast<char>(c);
    }
    while (!line.empty() && isWhite(line.back()))
        line.pop_back();
    return any;
}

enum class LineKind { EndOfRules, Skipped, Rule };

// What the reader makes of a line, trailing white space already trimmed.
LineKind classifyLine(const std::string &line)
{
    if (line.find("-----") != std::string::npos)
        return LineKind::EndOfRules;
    if (line.size() < 5 || line[0] == '*')
        return LineKind::Skipped;
    return LineKind::Rule;
}

bool sameRule(const StemRuleTable::Rule &a, const StemRuleTable::Rule &b)
{
    return a.minStem == b.minStem && a.suffixLength == b.suffixLength &&
           a.replacementLength == b.replacementLength && std::strcmp(a.suffix, b.suffix) == 0 &&
           std::strcmp(a.replacement, b.replacement) == 0;
}

}  // namespace

StemRuleTable::StemRuleTable() : fileName_{}, minLength_{}, rules_{}, count_(0)
{
    buildMinimumLengths();
}

StemRuleTable &StemRuleTable::instance()
{
    static StemRuleTable table;
    return table;
}

int StemRuleTable::addRuleText(const char *line)
{
    const char *text = line;
    int16_t minStem = 0;
    if (std::strchr(line, '+') != nullptr) {
        const long n = std::strtol(line, nullptr, 10);
        if (n != 0) {
            minStem = static_cast<int16_t>(n < -32768 ? -32768 : n > 32767 ? 32767 : n);
            text = std::strchr(line, '+') + 1;
        }
    }
    const char *arrow = std::strstr(text, "->");
    if (arrow == nullptr)
        return -1;
    if (count_ >= kMaxRules)
        return 1;
    Rule rule {};
    rule.minStem = minStem;
    // The character before the arrow (the blank of " -> ") is dropped.
    const char *suffixEnd = arrow > text ? arrow - 1 : arrow;
    if (!takeTrimmed(text, suffixEnd, rule.suffix, rule.suffixLength) ||
        !takeTrimmed(arrow + 2, arrow + std::strlen(arrow), rule.replacement,
                     rule.replacementLength) ||
        rule.suffixLength == 0)
        return 1;
    rules_[count_++] = rule;
    buildMinimumLengths();
    return 0;
}

int StemRuleTable::load(const char *fileName)
{
    count_ = 0;
    strCopy(fileName_, fileName, sizeof fileName_);
    buildMinimumLengths();
    if (fileName == nullptr)
        return -1;
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        return -1;
    std::string line;
    while (readRuleLine(in, line)) {
        const LineKind kind = classifyLine(line);
        if (kind == LineKind::EndOfRules)
            break;
        if (kind == LineKind::Skipped)
            continue;
        const int added = addRuleText(line.c_str());
        if (added < 0) {
            debugLog("StemRuleTable::load -- no \"->\" in rule line: ", line.c_str());
            return -1;
        }
        if (added > 0)
            debugLog("StemRuleTable::load -- rule not stored: ", line.c_str());
    }
    return 0;
}

int StemRuleTable::save(const char *fileName) const
{
    if (fileName == nullptr)
        return -1;
    // Every line is read back before the file is touched. A line the reader
    // would skip (too short, or taken for a comment) gets a leading blank,
    // which the reader trims; a rule no line can carry ("-----" or a line
    // feed in it) fails the save and leaves the file as it was.
    std::string lines;
    for (int32_t i = 0; i < count_; ++i) {
        const Rule &r = rules_[i];
        std::string line;
        if (r.minStem != 0)
            line = std::to_string(r.minStem) + "+";
        line += std::string(r.suffix) + " -> " + r.replacement;
        bool carried = false;
        for (int attempt = 0; attempt < 2 && !carried; ++attempt) {
            if (attempt == 1)
                line.insert(0, 1, ' ');
            std::string read = line;
            while (!read.empty() && isWhite(read.back()))
                read.pop_back();
            StemRuleTable scratch;
            carried = read.find('\n') == std::string::npos && classifyLine(read) == LineKind::Rule &&
                      scratch.addRuleText(read.c_str()) == 0 && sameRule(scratch.rules_[0], r);
        }
        if (!carried) {
            debugLog("StemRuleTable::save -- a rule file cannot hold the rule: ", r.suffix);
            return -1;
        }
        lines += line;
        lines += '\n';
    }
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    if (!out)
        return -1;
    out << lines;
    out.flush();
    return out ? 0 : -1;
}

void StemRuleTable::buildMinimumLengths()
{
    std::memset(minLength_, 0xFF, sizeof minLength_);
    for (int32_t i = 0; i < count_; ++i) {
        const Rule &r = rules_[i];
        const uint8_t last = static_cast<uint8_t>(r.suffix[r.suffixLength - 1]);
        const int32_t n = r.minStem + r.suffixLength;
        if (n < minLength_[last])
            minLength_[last] = static_cast<uint8_t>(n < 0 ? 0 : n);
    }
}

bool StemRuleTable::appliesTo(const Rule &rule, const XString &word)
{
    return word.length() - rule.suffixLength >= rule.minStem &&
           endsWith(word, rule.suffix, rule.suffixLength);
}

int StemRuleTable::applyRule(const Rule &rule, XString &word)
{
    if (!appliesTo(rule, word))
        return -1;
    replaceTail(word, rule.suffixLength, rule.replacement);
    return 0;
}

int StemRuleTable::applyRuleReversed(const Rule &rule, XString &word)
{
    if (rule.replacementLength == 0 ||
        word.length() - rule.replacementLength < rule.minStem ||
        !endsWith(word, rule.replacement, rule.replacementLength))
        return -1;
    replaceTail(word, rule.replacementLength, rule.suffix);
    return 0;
}

int StemRuleTable::stem(XString &word) const
{
    if (count_ == 0)
        return 0;
    const uint8_t last =
        word.isEmpty() ? 0 : static_cast<uint8_t>(word.c_str()[word.length() - 1]);
    if (word.length() < minLength_[last])
        return -1;
    // Rules that undo each other would loop for ever: a rule's 513th
    // application within one call ends the call instead.
    int32_t applied[kMaxRules] = {};
    for (;;) {
        int32_t i = 0;
        while (i < count_ && !appliesTo(rules_[i], word))
            ++i;
        if (i == count_ || applied[i] == kMaxApplications)
            return 0;
        ++applied[i];
        replaceTail(word, rules_[i].suffixLength, rules_[i].replacement);
    }
}

int32_t StemRuleTable::stemPrefix(XString &word) const
{
    XString stemmed(word.capacity());
    stemmed.assign(word);
    stem(stemmed);
    int32_t n = commonPrefix(word, stemmed);
    XString form(word.capacity());
    for (int32_t i = 0; i < count_; ++i) {
        form.assign(stemmed);
        if (applyRuleReversed(rules_[i], form) == 0) {
            const int32_t common = commonPrefix(form, stemmed);
            if (common < n)
                n = common;
        }
    }
    word.assign(stemmed);
    word.truncate(n);
    return n;
}
