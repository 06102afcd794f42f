// Helpers of the conversion tests: a job over a document, run into a
// buffer large enough for any test document, and the text of HTML output
// with its tags removed and its character references decoded.
#ifndef TESTS_API_CONVERT_CONVERTTESTHELPERS_H
#define TESTS_API_CONVERT_CONVERTTESTHELPERS_H

#include "api/convert/convertfile.h"
#include "import/html/htmlentitytable.h"
#include "platform/codepage.h"
#include "trvdll.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace converttest {

struct Converted {
    int32_t result;
    std::string html;
};

inline trvFileConvertJob makeJob(const std::string &input)
{
    trvFileConvertJob job;
    job.inputFile = input.c_str();
    job.outputFormat = trvFormatHTML;
    return job;
}

// The job (its own output fields replaced) converted into a buffer.
inline Converted convertToBuffer(trvFileConvertJob job, std::size_t capacity = 4 << 20)
{
    std::vector<char> buffer(capacity, '\x7F');
    job.outputBuf = buffer.data();
    job.outputBufSize = static_cast<uint32_t>(buffer.size());
    job.outputFile = nullptr;
    job.outputFunction = nullptr;
    Converted out;
    out.result = convertFile(job);
    out.html.assign(buffer.data());
    return out;
}

inline Converted convert(const std::string &input, const std::vector<int32_t> &hits = {},
                         const char *before = nullptr, const char *after = nullptr)
{
    trvFileConvertJob job = makeJob(input);
    job.hits = hits.empty() ? nullptr : hits.data();
    job.hitCount = static_cast<int32_t>(hits.size());
    job.beforeHit = before;
    job.afterHit = after;
    return convertToBuffer(job);
}

// The characters of HTML text: tags (and comments) dropped, named and
// numeric references decoded to their bytes.
inline std::string htmlText(const std::string &html)
{
    std::string out;
    for (std::size_t i = 0; i < html.size();) {
        const char c = html[i];
        if (c == '<') {
            const std::size_t end = html.find('>', i);
            i = end == std::string::npos ? html.size() : end + 1;
            continue;
        }
        if (c == '&') {
            const std::size_t end = html.find(';', i);
            if (end != std::string::npos && end - i < 12) {
                const std::string name = html.substr(i + 1, end - i - 1);
                char decoded[8] = {};
                if (!name.empty() && name[0] == '#') {
                    // The replacement character of a control byte is left
                    // out; others beyond a byte are the code page's.
                    const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
                    const long value = std::strtol(name.c_str() + (hex ? 2 : 1), nullptr, hex ? 16 : 10);
                    if (value > 0 && value < 256)
                        out += static_cast<char>(value);
                    else if (value >= 256 && value != 0xFFFD)
                        out += static_cast<char>(unicodeToAnsi(static_cast<uint32_t>(value)));
                    i = end + 1;
                    continue;
                }
                if (htmlEntityTable().lookup(decoded, name.c_str()) == 0) {
                    out += decoded;
                    i = end + 1;
                    continue;
                }
                // Any other entity of HTML 4 is its character.
                if (const int32_t code = HtmlEntityTable::codeOf(name.c_str()); code != 0) {
                    out += static_cast<char>(code < 256 ? code : unicodeToAnsi(static_cast<uint32_t>(code)));
                    i = end + 1;
                    continue;
                }
            }
        }
        out += c;
        ++i;
    }
    return out;
}

} // namespace converttest

#endif
