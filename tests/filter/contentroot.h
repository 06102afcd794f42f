// A content root for the filter's tests: a fresh folder under the system's
// temporary folder, filled by the test and removed with everything in it.
#ifndef TESTS_FILTER_CONTENTROOT_H
#define TESTS_FILTER_CONTENTROOT_H

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

// Exchanges two names in one step where the file system can, else in three
// renames through a third name (the swapper of the swap tests).
inline void Exchange(const std::string &a, const std::string &b)
{
#ifdef SYS_renameat2
    if (syscall(SYS_renameat2, AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), 2 /* RENAME_EXCHANGE */) == 0)
        return;
#endif
    const std::string spare = a + ".spare";
    std::rename(a.c_str(), spare.c_str());
    std::rename(b.c_str(), a.c_str());
    std::rename(spare.c_str(), b.c_str());
}

class TempContentRoot {
public:
    TempContentRoot()
    {
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/tfcfe.XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        base_ = std::filesystem::canonical(pattern).string();
        std::filesystem::create_directory(base_ + "/root");
        std::filesystem::create_directory(base_ + "/outside");
    }
    TempContentRoot(const TempContentRoot &) = delete;
    TempContentRoot &operator=(const TempContentRoot &) = delete;
    ~TempContentRoot()
    {
        std::error_code ignored;
        std::filesystem::remove_all(base_, ignored);
    }

    // The root with its trailing '/'; fully resolved.
    std::string root() const { return base_ + "/root/"; }
    // A folder beside the root, for paths that must not be reached.
    std::string outside() const { return base_ + "/outside/"; }

    // Writes `content` to root + `relative`, creating folders on the way.
    void write(const std::string &relative, const std::string &content, mode_t mode = 0644) const
    {
        writeAt(root() + relative, content, mode);
    }
    void writeOutside(const std::string &relative, const std::string &content) const
    {
        writeAt(outside() + relative, content, 0644);
    }
    void link(const std::string &relative, const std::string &target) const
    {
        std::filesystem::create_symlink(target, root() + relative);
    }

    // `length` bytes of a pattern that shows a misplaced block.
    static std::string pattern(size_t length)
    {
        std::string text(length, '\0');
        for (size_t i = 0; i < length; ++i)
            text[i] = static_cast<char>('a' + (i * 7 + i / 8192) % 26);
        return text;
    }

private:
    static void writeAt(const std::string &path, const std::string &content, mode_t mode)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << content;
        chmod(path.c_str(), mode);
    }

    std::string base_;
};

#endif
