// The files of a benchmark corpus folder: every regular file below it (links
// left out), in byte order of their paths, so that every benchmark reads a
// folder in the same order on every run. A folder that cannot be read gives
// what was listed before the error.
#ifndef BENCH_CORPUSFILES_H
#define BENCH_CORPUSFILES_H

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

inline std::vector<std::string> corpusFiles(const std::string &folder)
{
    std::vector<std::string> paths;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (error)
            break;
        if (it->is_regular_file(error) && !it->is_symlink(error))
            paths.push_back(it->path().string());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

#endif
