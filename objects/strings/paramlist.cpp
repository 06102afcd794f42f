/*
 * Stores named values as text in the XString and finds them again by searching that text, with no
 * index beside it. The put functions format a value and append an entry, while the get functions
 * let find locate the value's offsets and then copy or parse that stretch. As find takes the first
 * match, putting a name a second time does not change what is read back.
 */
#include "objects/strings/paramlist.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

ParamList::ParamList() = default;

ParamList::ParamList(const char *text) : XString(text) {}

void ParamList::put(const char *name, const char *value)
{
    *this << '{' << (name != nullptr ? name : "") << '=' << (value != nullptr ? value : "") << "} ";
}

bool ParamList::find(const char *name, int32_t &start, int32_t &end) const
{
    if (name == nullptr)
        return false;
    // The brace and the equals sign are part of the key, so "ab" does not match "{abc=1}". In
    // "{a=1} {b=22} " the name b is found at 6, and its value runs from 9 to 11.
    const std::string key = std::string("{") + name + "=";
    const std::string_view text(c_str(), static_cast<size_t>(length()));
    const size_t at = text.find(key);
    if (at == std::string_view::npos)
        return false;
    const size_t from = at + key.size();
    const size_t close = text.find('}', from);
    start = static_cast<int32_t>(from);
    end = static_cast<int32_t>(close == std::string_view::npos ? text.size() : close);
    return true;
}

int ParamList::get(const char *name, XString &out) const
{
    int32_t start = 0;
    int32_t end = 0;
    if (!find(name, start, end))
        return -1;
    out.clear();
    out.append(c_str() + start, end - start);
    return 0;
}

void ParamList::putLong(const char *name, int32_t value)
{
    const std::string digits = std::to_string(value);
    put(name, digits.c_str());
}

int32_t ParamList::getLong(const char *name) const
{
    int32_t start = 0;
    int32_t end = 0;
    if (!find(name, start, end))
        return 0;
    const std::string value(c_str() + start, static_cast<size_t>(end - start));
    return static_cast<int32_t>(std::strtol(value.c_str(), nullptr, 10));
}

void ParamList::putLongArray(const char *name, const int32_t *values, int32_t count)
{
    std::string text;
    for (int32_t i = 0; i < count && values != nullptr; ++i)
        text += std::to_string(values[i]) + " ";
    put(name, text.c_str());
}

int32_t ParamList::getLongArray(const char *name, int32_t *values, int32_t capacity) const
{
    int32_t start = 0;
    int32_t end = 0;
    if (!find(name, start, end))
        return 0;
    const std::string value(c_str() + start, static_cast<size_t>(end - start));
    const char *p = value.c_str();
    int32_t n = 0;
    for (;;) {
        char *next = nullptr;
        const long number = std::strtol(p, &next, 10);
        // A parse that consumes nothing marks the end of the numbers or a text that is not one.
        if (next == p)
            break;
        if (n < capacity && values != nullptr)
            values[n] = static_cast<int32_t>(number);
        // Counting goes on past the capacity, so a result above it tells the caller that values
        // were left out.
        ++n;
        p = next;
    }
    return n;
}
