// Shared pieces of the container tests: a fixture with the ustar test
// viewer and the plain test importer registered and a work folder of its
// own, archives built by GNU tar (run without a shell), and tar's own
// listing of an archive as the oracle.
#ifndef TESTS_IMPORT_CONTAINERTESTHELPERS_H
#define TESTS_IMPORT_CONTAINERTESTHELPERS_H

#include "import/viewertable.h"
#include "importtesthelpers.h"
#include "objects/setup/workfilename.h"
#include "ustartestviewer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace containertest {

// Runs the program with the arguments, its output into `out` when given;
// the exit status, -1 when it could not run.
inline int run(const std::vector<std::string> &args, std::string *out = nullptr)
{
    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    pid_t pid;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    close(pipeFds[0]);
    if (spawned != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    if (out != nullptr)
        *out = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A ustar archive of the named files of `folder`, in that order, dated
// 2020-01-02 03:04:05 local time.
inline bool tar(const std::string &archive, const std::string &folder, const std::vector<std::string> &names)
{
    std::vector<std::string> args{"tar", "--format=ustar", "--mtime=2020-01-02 03:04:05", "-cf", archive, "-C", folder,
                                  "--"};
    args.insert(args.end(), names.begin(), names.end());
    return run(args) == 0;
}

struct Listed {
    std::string name;
    uint32_t size;
};

// tar's own listing (tar -tvf, names unquoted).
inline std::vector<Listed> tarListing(const std::string &archive)
{
    std::string text;
    std::vector<Listed> listed;
    if (run({"tar", "--quoting-style=literal", "-tvf", archive}, &text) != 0)
        return listed;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // mode owner size date time name
        std::istringstream fields(line);
        std::string mode, owner, date, time;
        uint32_t size = 0;
        fields >> mode >> owner >> size >> date >> time;
        std::string name;
        std::getline(fields, name);
        listed.push_back({name.substr(1), size});
    }
    return listed;
}

// Text of words numbered from `first`, exactly `size` bytes long.
inline std::string words(size_t size, int first = 0)
{
    std::string text;
    for (int i = first; text.size() < size; ++i)
        text += "w" + std::to_string(i) + (i % 10 == 9 ? "\n" : " ");
    text.resize(size);
    return text;
}

class ContainerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ViewerTable::global().clear();
        ustartest::registerUstarTestViewer(true);
        importtest::registerPlainTestImporter("Plain Test", "*", 20);
        std::filesystem::create_directories(dir.file("home"));
        work = dir.file("work");
        ASSERT_EQ(0, setFolders(dir.file("home").c_str(), work.c_str()));
        ASSERT_TRUE(std::filesystem::create_directories(dir.file("src")));
    }
    void TearDown() override
    {
        ViewerTable::global().clear();
        setFolders(nullptr, nullptr);
        EXPECT_EQ(0, ustartest::liveHandles());
    }
    std::string source(const std::string &name, const std::string &bytes) { return dir.write("src/" + name, bytes); }
    // The temporary files left in the work folder's XTMP.
    std::vector<std::string> tempFiles() const
    {
        std::vector<std::string> names;
        std::error_code ignored;
        for (const auto &entry : std::filesystem::directory_iterator(work + "/XTMP", ignored))
            names.push_back(entry.path().filename().string());
        return names;
    }

    IoTestDir dir;
    std::string work;
};

} // namespace containertest

#endif
