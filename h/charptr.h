// CharPtr: a pointer to a NUL-terminated text as a container element,
// ordered and compared by strcmp of the texts. Its default value is a
// static empty text, never null.
#ifndef H_CHARPTR_H
#define H_CHARPTR_H

#include <cstring>

struct CharPtr {
    const char *text = "";

    CharPtr() = default;
    CharPtr(const char *t) : text(t != nullptr ? t : "") {}

    bool operator<(const CharPtr &other) const { return std::strcmp(text, other.text) < 0; }
    bool operator==(const CharPtr &other) const { return std::strcmp(text, other.text) == 0; }
    int compare(const CharPtr &other) const { return std::strcmp(text, other.text); }
};

#endif
