// The tests' scratch folder: a fresh folder of one test's own under the
// temporary folder (TMPDIR, else /tmp), removed with everything in it when
// the object goes. Every test folder uses this one helper.
#ifndef TESTS_IO_IOTESTDIR_H
#define TESTS_IO_IOTESTDIR_H

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

class IoTestDir {
public:
    IoTestDir()
    {
        const char *base = std::getenv("TMPDIR");
        const std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/trvtest.XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (mkdtemp(buffer.data()) != nullptr)
            path_ = buffer.data();
    }
    ~IoTestDir()
    {
        std::error_code ignored;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ignored);
    }
    IoTestDir(const IoTestDir &) = delete;
    IoTestDir &operator=(const IoTestDir &) = delete;

    // False when no folder could be made (path() is empty then).
    bool ok() const { return !path_.empty(); }
    const std::string &path() const { return path_; }
    std::string file(const std::string &name) const { return path_ + "/" + name; }

    // Replaces the file's contents with the bytes; returns its path.
    std::string write(const std::string &name, const std::string &bytes) const
    {
        std::ofstream(file(name), std::ios::binary) << bytes;
        return file(name);
    }
    std::string read(const std::string &name) const
    {
        std::ifstream in(file(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::string path_;
};

#endif
