// Fuzz targets whose reader takes a file name hand it their input through a
// scratch file of their own process.
#ifndef TESTS_FUZZSCRATCH_H
#define TESTS_FUZZSCRATCH_H

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

// "<TMPDIR or /tmp>/<stem>_<pid><extension>": no other process uses it.
inline std::string fuzzScratchPath(const char *stem, const char *extension)
{
    const char *tmp = std::getenv("TMPDIR");
    return std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/" + stem + "_" +
           std::to_string(getpid()) + extension;
}

// Replaces the file's contents with the bytes; false when that fails.
inline bool writeFuzzScratch(const std::string &path, const uint8_t *data, size_t size)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

#endif
