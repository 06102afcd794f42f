/*
 * Reduces paths to one spelling and compares the texts to tell whether one folder equals or
 * contains another; both arguments of the comparison are expected to come from comparablePath.
 */
#include "io/pathidentity.h"

#include <filesystem>
#include <system_error>

std::string comparablePath(const char *path)
{
    if (path == nullptr)
        return std::string();
    std::error_code error;
    std::filesystem::path p = std::filesystem::absolute(path, error);
    if (!error)
        p = std::filesystem::weakly_canonical(p, error);
    if (error)
        p = std::filesystem::path(path).lexically_normal();
    std::string text = p.string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

bool isSameOrAbove(const std::string &upper, const std::string &lower)
{
    if (upper.empty() || lower.empty())
        return false;
    if (upper == lower || upper == "/")
        return true;
    // The '/' test keeps "/data/ab" from counting as inside "/data/a".
    return lower.size() > upper.size() && lower.compare(0, upper.size(), upper) == 0 && lower[upper.size()] == '/';
}
