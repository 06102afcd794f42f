// What find(1) and realpath(3) say about a folder tree: the independent
// listing that the folder walkers' tests compare against.
#ifndef TESTS_OBJECTS_FINDLISTING_H
#define TESTS_OBJECTS_FINDLISTING_H

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

// The path with every link and "." or ".." resolved; the path itself when it
// cannot be resolved.
inline std::string realPath(const std::string &path)
{
    char buffer[PATH_MAX];
    return ::realpath(path.c_str(), buffer) != nullptr ? std::string(buffer) : path;
}

// The paths `find` prints for the arguments (NUL-separated, so that a name
// holding a line feed stays one entry).
inline std::vector<std::string> runFind(const std::string &arguments)
{
    std::vector<std::string> paths;
    FILE *pipe = ::popen(("find " + arguments + " -print0").c_str(), "r");
    if (pipe == nullptr)
        return paths;
    std::string current;
    int c;
    while ((c = std::fgetc(pipe)) != EOF) {
        if (c == '\0') {
            paths.push_back(current);
            current.clear();
        } else {
            current.push_back(static_cast<char>(c));
        }
    }
    ::pclose(pipe);
    return paths;
}

// The text's lines, without their line feeds.
inline std::vector<std::string> lines(const std::string &text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        out.push_back(line);
    return out;
}

#endif
