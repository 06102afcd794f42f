// Small operations on URL and path text used by the URL policy. Letter case
// is compared in ASCII, whatever the process locale.
#ifndef FILTER_URLTEXT_H
#define FILTER_URLTEXT_H

#include <cstdint>
#include <string>

char LowerAscii(char c);
std::string ToLowerAscii(const std::string &text);

bool EqualsNoCase(const std::string &a, const std::string &b);
// True when `text` begins (ends) with `part`, ignoring letter case.
bool StartsWithNoCase(const std::string &text, const std::string &part);
bool EndsWithNoCase(const std::string &text, const std::string &part);

// The URL up to its first '?' ends with ".dll" or ".exe" (any case).
bool IsProgramUrl(const std::string &url);

// The extension names a page: "htm", "cla" or "pdf" (any case; not "html").
bool IsPageExtension(const std::string &extension);

// When `url` begins with "http:/" (any case), is longer than six characters
// and its seventh character is not '/', inserts the missing '/'.
std::string RepairSingleSlash(const std::string &url);

// The address begins with a scheme ("file:", "ftp:", "http:" ...): a letter,
// then letters, digits, '+', '-' or '.', then ':'.
bool HasUrlScheme(const std::string &url);

struct UrlParts {
    std::string host;
    uint32_t port = 80;
    std::string path;  // from the first '/' on; "/" when the URL has none
};

// Splits an address after its "://" (when it has one) into host, port and
// path. A port that is not a number from 1 to 65535 counts as 80.
UrlParts SplitUrl(const std::string &url);

// Decodes %XX escapes; a '%' not followed by two hexadecimal digits stays.
std::string PercentDecode(const std::string &text);

// The extension of the last path component (after its last '.', without the
// dot); empty when it has none.
std::string ExtensionOf(const std::string &path);

#endif
