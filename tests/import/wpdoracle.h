// An independent reading of WordPerfect documents for the WordPerfect
// readers' tests: the text that Debian's libwpd-tools (`wpd2raw`) prints in
// its insertText calls, and the example documents that Debian's wp2latex
// ships (GPL-2: read where the package puts them, never copied here). Both
// are optional: a test whose inputs are missing skips.
#ifndef TESTS_IMPORT_WPDORACLE_H
#define TESTS_IMPORT_WPDORACLE_H

#include "import/wordperfect/wpcharmap.h"
#include "wordrecall.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>
#include <sys/stat.h>

namespace wpdoracle {

inline const char *kExamples = "/usr/share/doc/wp2latex/examples/";

inline bool exists(const std::string &path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

inline std::string example(const std::string &name) { return std::string(kExamples) + name; }

inline bool haveExamples() { return exists(example("test5.wp")); }

inline bool haveOracle() { return exists("/usr/bin/wpd2raw"); }

inline std::string fileBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// `wpd2raw`'s output for the file; empty when it cannot be run.
inline std::string raw(const std::string &path)
{
    std::string command = "wpd2raw '" + path + "' 2>/dev/null";
    FILE *pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return "";
    std::string out;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

// Windows-1252's characters 0x80..0x9F as Unicode (0 where it has none);
// 0xA0..0xFF are Latin-1's.
inline uint32_t cp1252Unicode(uint8_t b)
{
    static const uint16_t high[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
    };
    if (b >= 0x80 && b < 0xA0)
        return high[b - 0x80];
    return b;
}

// The oracle's text as Windows-1252: the insertText texts, with blanks for
// spaces, tabs and paragraph and cell ends; text inside headers and footers
// left out when asked; soft hyphens (U+00AD) removed; a character that no
// entry of the default character map yields becomes a blank.
inline std::string text(const std::string &rawOutput, bool withoutHeaders)
{
    WPCharMap map;
    map.setDefaults();
    std::set<uint32_t> yielded;
    for (int32_t s = 0; s < WPCharMap::kSets; ++s)
        for (int32_t n = 0; n < WPCharMap::kNumbers; ++n)
            if (map.get(s, n) >= 32)
                yielded.insert(cp1252Unicode(map.get(s, n)));
    std::string out;
    int depth = 0;   // open headers and footers
    size_t at = 0;
    while (at < rawOutput.size()) {
        size_t end = rawOutput.find('\n', at);
        if (end == std::string::npos)
            end = rawOutput.size();
        std::string line = rawOutput.substr(at, end - at);
        at = end + 1;
        const size_t lead = line.find_first_not_of(' ');
        if (lead == std::string::npos)
            continue;
        line = line.substr(lead);
        if (line.rfind("openHeader", 0) == 0 || line.rfind("openFooter", 0) == 0) {
            ++depth;
            continue;
        }
        if (line.rfind("closeHeader", 0) == 0 || line.rfind("closeFooter", 0) == 0) {
            depth = depth > 0 ? depth - 1 : 0;
            continue;
        }
        if (withoutHeaders && depth > 0)
            continue;
        if (line.rfind("insertSpace", 0) == 0 || line.rfind("insertTab", 0) == 0 ||
            line.rfind("closeParagraph", 0) == 0 || line.rfind("closeTableCell", 0) == 0 ||
            line.rfind("insertLineBreak", 0) == 0) {
            out += ' ';
            continue;
        }
        const std::string head = "insertText(text: ";
        if (line.rfind(head, 0) != 0)
            continue;
        std::string utf8 = line.substr(head.size());
        if (!utf8.empty() && utf8.back() == ')')
            utf8.pop_back();
        for (size_t i = 0; i < utf8.size();) {
            const uint8_t c = static_cast<uint8_t>(utf8[i]);
            uint32_t cp = c;
            size_t n = 1;
            if (c >= 0xF0) {
                n = 4;
                cp = c & 0x07;
            } else if (c >= 0xE0) {
                n = 3;
                cp = c & 0x0F;
            } else if (c >= 0xC0) {
                n = 2;
                cp = c & 0x1F;
            }
            for (size_t k = 1; k < n && i + k < utf8.size(); ++k)
                cp = (cp << 6) | (static_cast<uint8_t>(utf8[i + k]) & 0x3F);
            i += n;
            if (cp == 0xAD)
                continue;
            uint8_t byte = ' ';
            if (yielded.count(cp) != 0) {
                for (int b = 32; b < 256; ++b)
                    if (cp1252Unicode(static_cast<uint8_t>(b)) == cp) {
                        byte = static_cast<uint8_t>(b);
                        break;
                    }
            }
            out += static_cast<char>(byte);
        }
    }
    return out;
}

// Base64 text decoded (characters outside the alphabet skipped).
inline std::string base64(const std::string &text)
{
    std::string out;
    uint32_t bits = 0;
    int n = 0;
    for (char c : text) {
        int v = -1;
        if (c >= 'A' && c <= 'Z')
            v = c - 'A';
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            v = c - '0' + 52;
        else if (c == '+')
            v = 62;
        else if (c == '/')
            v = 63;
        if (v < 0)
            continue;
        bits = (bits << 6) | static_cast<uint32_t>(v);
        n += 6;
        if (n >= 8) {
            n -= 8;
            out += static_cast<char>((bits >> n) & 0xFF);
        }
    }
    return out;
}

// The engine's words split again by the oracle's own rule (runs of letters
// and digits): the engine keeps a hyphen or an underscore inside a word
// ("pseudo-", "x_1"), which the oracle's side splits at.
inline std::vector<std::string> resplit(const std::vector<std::string> &words)
{
    std::vector<std::string> out;
    for (const std::string &w : words)
        for (std::string &part : wordrecall::wordsOf(w))
            out.push_back(std::move(part));
    return out;
}

} // namespace wpdoracle

#endif
