// The private copies the desktop opens: made from the checked descriptor in
// a folder only this user can enter, outside the content root; the folders
// of ended processes removed; and, against the system's launcher with a
// stand-in desktop program that records the path it was given and what the
// path held when it ran, nothing from outside the root while someone swaps
// a folder inside it for a link between the checks and the open.
#include "filter/privatecopies.h"

#include "filter/contentfile.h"
#include "filter/contentfilter.h"
#include "filter/contentfilterapp.h"
#include "filter/filtersettings.h"
#include "filter/isapi.h"

#include "filter/contentroot.h"
#include "filter/fakeserver.h"
#include "filter/fakeviewer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

mode_t modeOf(const std::string &path)
{
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 ? info.st_mode : 0;
}

TEST(PrivateCopies, CopiesLieInAFolderOfTheUsersOwnOutsideTheRoot)
{
    TempContentRoot files;
    TempContentRoot base;
    const std::string body = TempContentRoot::pattern(200000);
    files.write("docs/report.txt", body);
    ContentFile file;
    ASSERT_TRUE(file.Open(files.root(), "docs/report.txt"));
    PrivateCopies copies(base.root());
    EXPECT_EQ(copies.Folder(), "");
    std::string first;
    std::string second;
    FileIdentity identity;
    ASSERT_TRUE(copies.Make(file, "report.txt", files.root(), first, identity));
    ASSERT_TRUE(copies.Make(file, "report.txt", files.root(), second, identity));
    const std::string folder = copies.Folder();
    EXPECT_EQ(folder.rfind(base.root() + "tfcfe-copies-" + std::to_string(getpid()) + "-", 0), 0u) << folder;
    EXPECT_EQ(modeOf(folder) & 0777, 0700u);
    EXPECT_EQ(first.rfind(folder + "/", 0), 0u);
    EXPECT_NE(first, second);
    EXPECT_EQ(fs::path(first).filename(), "report.txt");
    EXPECT_EQ(readFile(first), body);
    EXPECT_EQ(modeOf(first) & 0777, 0600u);
    EXPECT_TRUE(PathStillNames(second, identity));
    // A name that is not one path component is refused.
    for (const char *name : {"", ".", "..", "a/b"})
        EXPECT_FALSE(copies.Make(file, name, files.root(), first, identity)) << name;
    ContentFile closed;
    EXPECT_FALSE(copies.Make(closed, "x.txt", files.root(), first, identity));
}

TEST(PrivateCopies, AFolderInsideTheRootIsRefused)
{
    TempContentRoot files;
    files.write("doc.txt", "text");
    fs::create_directory(files.root() + "tmp");
    ContentFile file;
    ASSERT_TRUE(file.Open(files.root(), "doc.txt"));
    PrivateCopies copies(files.root() + "tmp");
    std::string path;
    FileIdentity identity;
    EXPECT_FALSE(copies.Make(file, "doc.txt", files.root(), path, identity));
    // Nothing is made there.
    EXPECT_EQ(copies.Folder(), "");
    EXPECT_TRUE(fs::is_empty(files.root() + "tmp"));
}

TEST(PrivateCopies, TheFoldersOfEndedProcessesAreRemovedAtTheFirstCopy)
{
    TempContentRoot files;
    TempContentRoot base;
    files.write("doc.txt", "text");
    files.writeOutside("kept.txt", "kept");
    // A process that has ended.
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    ASSERT_GT(child, 0);
    waitpid(child, nullptr, 0);
    const std::string dead = base.root() + "tfcfe-copies-" + std::to_string(child) + "-AbCdEf";
    const std::string alive = base.root() + "tfcfe-copies-" + std::to_string(getppid()) + "-GhIjKl";
    const std::string linked = base.root() + "tfcfe-copies-" + std::to_string(child) + "-MnOpQr";
    fs::create_directories(dead + "/Xy12Ab");
    std::ofstream(dead + "/Xy12Ab/old.txt") << "old";
    fs::create_directories(alive + "/Xy12Ab");
    fs::create_symlink(files.outside(), linked);
    fs::create_directories(base.root() + "other");

    ContentFile file;
    ASSERT_TRUE(file.Open(files.root(), "doc.txt"));
    PrivateCopies copies(base.root());
    std::string path;
    FileIdentity identity;
    ASSERT_TRUE(copies.Make(file, "doc.txt", files.root(), path, identity));
    EXPECT_FALSE(fs::exists(fs::symlink_status(dead)));
    EXPECT_TRUE(fs::exists(alive + "/Xy12Ab"));
    EXPECT_TRUE(fs::is_symlink(linked));
    EXPECT_EQ(readFile(files.outside() + "kept.txt"), "kept");
    EXPECT_TRUE(fs::exists(base.root() + "other"));
    EXPECT_TRUE(fs::exists(path));
    // This process's own folder stays while it runs.
    copies.RemoveOld();
    EXPECT_TRUE(fs::exists(path));
}

// The race of the swap test made certain, against the system's launcher: a
// stand-in "xdg-open" first on PATH plays the local user who can write
// inside the root and swaps the document's folder for a link to an outside
// folder holding a file of the same name, after the filter's checks and
// before the desktop program opens the path; then it reads the path it was
// given, records it and the bytes, and swaps the folders back.
TEST(PrivateCopies, TheDesktopProgramNeverReadsAByteFromOutsideTheRoot)
{
    TempContentRoot files;
    TempContentRoot base;
    TempContentRoot desktop;
    const std::string inside = "inside " + std::string(100, 'i');
    files.write("docs/sub/page.txt", inside);
    files.writeOutside("page.txt", "SECRET-OUTSIDE-THE-ROOT");
    files.link("docs/hold", files.outside());
    const std::string records = desktop.outside();
    std::ofstream(desktop.root() + "xdg-open")
        << "#!/bin/sh\n"
           "cd \"$TFCFE_DOCS\" && mv sub spare && mv hold sub && mv spare hold\n"
           "printf '%s' \"$1\" > \"$TFCFE_DESKTOP/$$.path\"\n"
           "cat \"$1\" > \"$TFCFE_DESKTOP/$$.body\"\n"
           "mv sub spare && mv hold sub && mv spare hold\n"
           "mv \"$TFCFE_DESKTOP/$$.body\" \"$TFCFE_DESKTOP/$$.done\"\n";
    chmod((desktop.root() + "xdg-open").c_str(), 0755);
    const char *path = std::getenv("PATH");
    const std::string savedPath = path != nullptr ? path : "";
    setenv("PATH", (desktop.root() + ":" + savedPath).c_str(), 1);
    setenv("TFCFE_DESKTOP", records.c_str(), 1);
    setenv("TFCFE_DOCS", (files.root() + "docs").c_str(), 1);

    FakeCatalog catalog;
    FakeSupport support(files.root(), &catalog);
    ASSERT_EQ(theApp.RegisterSupport(1, &support), &support);
    theApp.SetSettings(FilterSettings());
    PrivateCopies copies(base.root());
    theApp.SetCopies(&copies);
    theApp.SetLauncher(nullptr);  // the system's own

    auto finished = [&records] {
        size_t done = 0;
        for (const auto &entry : fs::directory_iterator(records))
            done += entry.path().extension() == ".done" ? 1 : 0;
        return done;
    };
    constexpr size_t kRounds = 20;
    for (size_t i = 0; i < kRounds; ++i) {
        FakeConnection connection;
        connection.set("url", "http://direct.nubix/docs/sub/page.txt");
        connection.set("Referer:", "http://content.nubix/index.htm");
        connection.preprocHeaders();
        // One program at a time, each finding the folders as they began.
        for (int wait = 0; wait < 3000 && finished() <= i; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(finished(), i + 1);
    }
    theApp.SetCopies(nullptr);
    setenv("PATH", savedPath.c_str(), 1);
    unsetenv("TFCFE_DESKTOP");
    unsetenv("TFCFE_DOCS");

    // What the program read, then where: a copy in the private folder.
    const std::string folder = copies.Folder();
    for (const auto &entry : fs::directory_iterator(records)) {
        if (entry.path().extension() != ".done")
            continue;
        const std::string given = readFile(entry.path().parent_path() / (entry.path().stem().string() + ".path"));
        EXPECT_EQ(readFile(entry.path()), inside) << given;
        EXPECT_FALSE(folder.empty());
        EXPECT_EQ(given.rfind(folder + "/", 0), 0u) << given;
    }
}

}  // namespace
