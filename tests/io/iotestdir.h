// A fresh temporary folder for one test, removed with everything in it.
#ifndef TESTS_IO_IOTESTDIR_H
#define TESTS_IO_IOTESTDIR_H

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

class IoTestDir {
public:
    IoTestDir()
    {
        char pattern[] = "/tmp/io_test_XXXXXX";
        if (mkdtemp(pattern) != nullptr)
            path_ = pattern;
    }
    ~IoTestDir()
    {
        if (!path_.empty())
            std::system(("rm -rf '" + path_ + "'").c_str());
    }
    IoTestDir(const IoTestDir &) = delete;
    IoTestDir &operator=(const IoTestDir &) = delete;

    const std::string &path() const { return path_; }
    std::string file(const std::string &name) const { return path_ + "/" + name; }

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
