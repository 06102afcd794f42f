/*
 * Compares, splits and decodes URL and path text one byte at a time; nothing is kept between
 * calls, and results come back as new values. The case-blind tests fold both sides through
 * LowerAscii, and the program, page and single-slash checks are built on them. Splitting and
 * decoding do not report errors: a bad port falls back to a default and a malformed escape is
 * copied through.
 */
#include "filter/urltext.h"

#include <cstddef>

char LowerAscii(char c)
{
    // Bytes outside A to Z, including those of UTF-8 sequences, pass unchanged.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string ToLowerAscii(const std::string &text)
{
    std::string lower(text);
    for (char &c : lower)
        c = LowerAscii(c);
    return lower;
}

bool EqualsNoCase(const std::string &a, const std::string &b)
{
    // With equal lengths, a matching prefix is the whole text.
    return a.size() == b.size() && StartsWithNoCase(a, b);
}

bool StartsWithNoCase(const std::string &text, const std::string &part)
{
    // Keeps the index below inside `text`; an empty `part` matches anything.
    if (part.size() > text.size())
        return false;
    for (size_t i = 0; i < part.size(); ++i) {
        if (LowerAscii(text[i]) != LowerAscii(part[i]))
            return false;
    }
    return true;
}

bool EndsWithNoCase(const std::string &text, const std::string &part)
{
    if (part.size() > text.size())
        return false;
    const size_t start = text.size() - part.size();
    for (size_t i = 0; i < part.size(); ++i) {
        if (LowerAscii(text[start + i]) != LowerAscii(part[i]))
            return false;
    }
    return true;
}

bool IsProgramUrl(const std::string &url)
{
    // Without a '?' find gives npos and substr takes the whole URL. "/a.dll?x=b.htm" is judged by
    // "/a.dll".
    const std::string beforeQuery = url.substr(0, url.find('?'));
    return EndsWithNoCase(beforeQuery, ".dll") || EndsWithNoCase(beforeQuery, ".exe");
}

bool IsPageExtension(const std::string &extension)
{
    return EqualsNoCase(extension, "htm") || EqualsNoCase(extension, "cla") ||
           EqualsNoCase(extension, "pdf");
}

std::string RepairSingleSlash(const std::string &url)
{
    if (url.size() > 6 && StartsWithNoCase(url, "http:/") && url[6] != '/')
        return url.substr(0, 6) + "/" + url.substr(6);
    return url;
}

bool HasUrlScheme(const std::string &url)
{
    auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (url.empty() || !isLetter(url[0]))
        return false;
    for (size_t i = 1; i < url.size(); ++i) {
        const char c = url[i];
        if (c == ':')
            return true;
        // A '/' before any ':' ends the search, so "docs/a:b" has no scheme.
        if (!isLetter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.')
            return false;
    }
    return false;
}

UrlParts SplitUrl(const std::string &url)
{
    UrlParts parts;
    const size_t scheme = url.find("://");
    const std::string rest = scheme == std::string::npos ? url : url.substr(scheme + 3);
    const size_t slash = rest.find('/');
    parts.host = rest.substr(0, slash);
    parts.path = slash == std::string::npos ? "/" : rest.substr(slash);
    const size_t colon = parts.host.find(':');
    if (colon != std::string::npos) {
        const std::string digits = parts.host.substr(colon + 1);
        parts.host.erase(colon);
        uint32_t port = 0;
        // Five digits reach at most 99999, which fits; longer runs may wrap in the loop, but are
        // already marked invalid.
        bool valid = !digits.empty() && digits.size() <= 5;
        for (char c : digits) {
            if (c < '0' || c > '9') {
                valid = false;
                break;
            }
            port = port * 10 + static_cast<uint32_t>(c - '0');
        }
        // ":8080" gives 8080, while ":0" and ":70000" give 80. The port text has left the host
        // either way.
        parts.port = valid && port >= 1 && port <= 65535 ? port : 80;
    }
    return parts;
}

namespace {

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // Not 0, which is a valid digit value.
    return -1;
}

}  // namespace

std::string PercentDecode(const std::string &text)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
            HexValue(text[i + 2]) >= 0) {
            decoded += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            // Skips both digits, so output is never decoded again: "%2541" gives "%41".
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

std::string ExtensionOf(const std::string &path)
{
    const size_t separator = path.find_last_of("/\\");
    const size_t start = separator == std::string::npos ? 0 : separator + 1;
    const size_t dot = path.rfind('.');
    // A dot in a folder name does not count: "/a.b/c" has its dot at 2 but its last component
    // starts at 5.
    if (dot == std::string::npos || dot < start)
        return std::string();
    return path.substr(dot + 1);
}
