// Files opened beneath the content root: links are followed only while they
// stay inside, by the kernel's resolution and by the walk of our own alike;
// the path handed to the desktop is checked again against the open file; and
// a folder swapped for a link to the outside while requests run through it
// never lets a byte of an outside file out, nor an outside path to the
// desktop.
#include "filter/contentfile.h"

#include "filter/contentfilter.h"
#include "filter/contentfilterapp.h"
#include "filter/contentpath.h"
#include "filter/privatecopies.h"

#include "filter/contentroot.h"
#include "filter/fakeserver.h"
#include "filter/fakeviewer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {

const char *const kSecret = "SECRET-OUTSIDE-THE-ROOT";

std::string ReadAll(int fd)
{
    std::string text;
    char buffer[256];
    ssize_t n = 0;
    while ((n = pread(fd, buffer, sizeof buffer, static_cast<off_t>(text.size()))) > 0)
        text.append(buffer, static_cast<size_t>(n));
    return text;
}

class ContentFileTest : public ::testing::TestWithParam<BeneathWalk> {
protected:
    void SetUp() override
    {
        files_.write("docs/a.htm", "a");
        files_.write("docs/sub/b.htm", "b");
        files_.writeOutside("secret.txt", kSecret);
        base_ = std::filesystem::path(files_.root()).parent_path().parent_path().string();
        std::filesystem::create_directory(base_ + "/rootx");
        std::ofstream(base_ + "/rootx/secret.txt") << kSecret;
        files_.link("docs/inside.htm", files_.root() + "docs/a.htm");
        files_.link("docs/rel.htm", "a.htm");
        files_.link("docs/up.htm", "../docs/sub/../a.htm");
        files_.link("docs/chain.htm", "rel.htm");
        files_.link("docs/here", ".");
        files_.link("docs/rootlink", files_.root());
        files_.link("docs/out.txt", files_.outside() + "secret.txt");
        files_.link("docs/relout.txt", "../../outside/secret.txt");
        files_.link("docs/outdir", files_.outside());
        files_.link("docs/sibling.txt", base_ + "/rootx/secret.txt");
        files_.link("docs/loop", "loop");
        files_.link("docs/proc", "/proc/self/root" + files_.outside() + "secret.txt");
        rootFd_ = open(files_.root().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(rootFd_, 0);
        realRoot_ = files_.root().substr(0, files_.root().size() - 1);
    }
    void TearDown() override { close(rootFd_); }

    // The content reached, or "!" + the errno name of the refusal.
    std::string reach(const std::string &relative)
    {
        const int fd = OpenBeneath(rootFd_, realRoot_, relative, O_RDONLY, GetParam());
        if (fd < 0)
            return errno == EXDEV ? "!EXDEV" : errno == ELOOP ? "!ELOOP" : errno == ENOENT ? "!ENOENT" : "!other";
        const std::string text = ReadAll(fd);
        close(fd);
        return text;
    }

    TempContentRoot files_;
    std::string base_;
    std::string realRoot_;
    int rootFd_ = -1;
};

TEST_P(ContentFileTest, LinksAreFollowedOnlyInside)
{
    const std::pair<const char *, std::string> cases[] = {
        {"docs/a.htm", "a"},
        {"/docs/a.htm", "a"},
        {"docs/./sub/b.htm", "b"},
        {"docs/sub/../a.htm", "a"},
        {"docs/inside.htm", "a"},         // absolute, inside
        {"docs/rel.htm", "a"},
        {"docs/up.htm", "a"},
        {"docs/chain.htm", "a"},
        {"docs/here/here/a.htm", "a"},
        {"docs/rootlink/docs/a.htm", "a"},
        {"docs/out.txt", "!EXDEV"},
        {"docs/relout.txt", "!EXDEV"},
        {"docs/outdir/secret.txt", "!EXDEV"},
        {"docs/sibling.txt", "!EXDEV"},   // a neighbour whose name begins like the root's
        {"docs/proc", "!EXDEV"},
        {"../outside/secret.txt", "!EXDEV"},
        {"docs/../../outside/secret.txt", "!EXDEV"},
        {"docs/loop", "!ELOOP"},
        {"docs/missing.htm", "!ENOENT"},
    };
    for (const auto &[relative, expected] : cases)
        EXPECT_EQ(reach(relative), expected) << relative;
}

TEST_P(ContentFileTest, OpensRegularFilesOnly)
{
    ASSERT_EQ(mkfifo((files_.root() + "docs/pipe.htm").c_str(), 0644), 0);
    ContentFile file;
    EXPECT_TRUE(file.Open(files_.root(), "docs\\sub\\b.htm", GetParam()));
    EXPECT_EQ(file.Size(), 1u);
    EXPECT_EQ(ReadAll(file.Descriptor()), "b");
    EXPECT_EQ(file.ResolvedPath(), files_.root() + "docs/sub/b.htm");
    EXPECT_FALSE(file.Open(files_.root(), "docs/sub", GetParam()));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(file.Open(files_.root(), "docs/pipe.htm", GetParam()));
    EXPECT_FALSE(file.Open(files_.root(), "docs/%2e%2e/docs/a.htm", GetParam()));
    EXPECT_FALSE(file.Open(files_.root(), "docs/out.txt", GetParam()));
    EXPECT_FALSE(file.Open("", "docs/a.htm", GetParam()));
    EXPECT_FALSE(file.Open("relative/", "docs/a.htm", GetParam()));
    EXPECT_FALSE(file.Open(files_.root() + "nowhere/", "a.htm", GetParam()));
    EXPECT_TRUE(file.Open(files_.root(), "docs/inside.htm", GetParam()));
    EXPECT_EQ(file.ResolvedPath(), files_.root() + "docs/a.htm");
}

INSTANTIATE_TEST_SUITE_P(Walks, ContentFileTest, ::testing::Values(BeneathWalk::kernel, BeneathWalk::components),
                         [](const ::testing::TestParamInfo<BeneathWalk> &info) {
                             return info.param == BeneathWalk::kernel ? "Kernel" : "Components";
                         });

TEST(PathStillNames, OnlyTheCheckedFileWithoutLinks)
{
    TempContentRoot files;
    files.write("docs/a.txt", "a");
    files.write("docs/b.txt", "b");
    files.write("docs/run.txt", "x", 0755);
    ContentFile a;
    ASSERT_TRUE(a.Open(files.root(), "docs/a.txt"));
    const std::string path = a.ResolvedPath();
    EXPECT_TRUE(PathStillNames(path, a.Identity()));
    EXPECT_FALSE(PathStillNames(files.root() + "docs/b.txt", a.Identity()));
    EXPECT_FALSE(PathStillNames(files.root() + "docs/../docs/a.txt", a.Identity()));
    EXPECT_FALSE(PathStillNames("docs/a.txt", a.Identity()));
    EXPECT_FALSE(PathStillNames("", a.Identity()));
    ContentFile run;
    ASSERT_TRUE(run.Open(files.root(), "docs/run.txt"));
    EXPECT_FALSE(PathStillNames(run.ResolvedPath(), run.Identity()));

    // The same file, reached through a link, is no longer what was checked.
    std::filesystem::rename(files.root() + "docs", files.root() + "real");
    files.link("docs", files.root() + "real");
    EXPECT_FALSE(PathStillNames(path, a.Identity()));
    EXPECT_TRUE(PathStillNames(files.root() + "real/a.txt", a.Identity()));
    // The open file's own name follows it.
    EXPECT_EQ(a.ResolvedPath(), files.root() + "real/a.txt");
    std::filesystem::rename(files.root() + "real", files.outside() + "moved");
    EXPECT_EQ(a.ResolvedPath(), "");
}

// The desktop stand-in of the swap test: with the swapper held off, it
// takes the call as the system's launcher does (only while the path still
// names the checked file) and looks where the path leads at that moment.
class SwapCheckingLauncher final : public ShellLauncher {
public:
    SwapCheckingLauncher(std::mutex &swapLock, std::string root) : swapLock_(swapLock), root_(std::move(root)) {}

    bool OpenFile(const std::string &path, const FileIdentity &identity) override
    {
        std::lock_guard<std::mutex> lock(swapLock_);
        // A private copy, out of the swapper's reach, of the inside file.
        if (path.compare(0, root_.size(), root_) == 0)
            ++inRoot;
        if (!PathStillNames(path, identity)) {
            ++stale;
            return false;
        }
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || ReadAll(fd).find("SECRET") != std::string::npos)
            ++outside;
        if (fd >= 0)
            close(fd);
        ++opened;
        return true;
    }

    std::atomic<int> opened{0};
    std::atomic<int> stale{0};
    std::atomic<int> outside{0};
    std::atomic<int> inRoot{0};

private:
    std::mutex &swapLock_;
    const std::string root_;
};

// A local user who can write inside the root keeps swapping a folder for a
// link to an outside folder that holds a file of the same name, while
// requests are served through the folder and handed to the desktop.
TEST(ContentFileSwap, NothingOutsideIsSentOrOpened)
{
    TempContentRoot files;
    const std::string inside = "inside " + std::string(100, 'i');
    files.write("docs/sub/page.txt", inside);
    files.writeOutside("page.txt", kSecret);
    files.link("docs/hold", files.outside());
    FakeCatalog catalog;
    FakeSupport support(files.root(), &catalog);
    ASSERT_EQ(theApp.RegisterSupport(1, &support), &support);
    theApp.SetSettings(FilterSettings());
    std::mutex swapLock;
    SwapCheckingLauncher launcher(swapLock, files.root());
    theApp.SetLauncher(&launcher);
    TempContentRoot copyBase;
    PrivateCopies copies(copyBase.root());
    theApp.SetCopies(&copies);

    auto request = [](const std::string &url, std::string &body) {
        FakeConnection connection;
        connection.set("url", url);
        connection.set("Referer:", "http://content.nubix/index.htm");
        const uint32_t result = connection.preprocHeaders();
        body = connection.body();
        return result;
    };
    // Without the swapper both ways reach the inside file.
    std::string body;
    EXPECT_EQ(request("http://content.nubix/docs/sub/page.txt", body), SF_STATUS_REQ_FINISHED);
    EXPECT_EQ(body, inside);
    request("http://direct.nubix/docs/sub/page.txt", body);
    EXPECT_EQ(launcher.opened, 1);

    std::atomic<bool> stop{false};
    std::atomic<int> swaps{0};
    std::thread swapper([&] {
        while (!stop) {
            std::lock_guard<std::mutex> lock(swapLock);
            Exchange(files.root() + "docs/sub", files.root() + "docs/hold");
            ++swaps;
        }
    });
    constexpr int kRounds = 4000;
    int served = 0;
    int leaked = 0;
    for (int i = 0; i < kRounds; ++i) {
        request(i % 2 == 0 ? "http://content.nubix/docs/sub/page.txt" : "http://direct.nubix/docs/sub/page.txt", body);
        if (body.find("SECRET") != std::string::npos)
            ++leaked;
        if (body == inside)
            ++served;
        // The walk of our own on its own, as where the kernel has no openat2.
        ContentFile file;
        if (file.Open(files.root(), "docs/sub/page.txt", BeneathWalk::components) &&
            ReadAll(file.Descriptor()).find("SECRET") != std::string::npos)
            ++leaked;
    }
    stop = true;
    swapper.join();
    theApp.SetLauncher(nullptr);
    theApp.SetCopies(nullptr);

    EXPECT_EQ(leaked, 0);
    EXPECT_EQ(launcher.outside, 0);
    EXPECT_EQ(launcher.inRoot, 0);
    EXPECT_EQ(launcher.stale, 0);
    EXPECT_GT(swaps, 0);
    RecordProperty("served", served);
    RecordProperty("opened", launcher.opened.load());
    RecordProperty("stale", launcher.stale.load());
}

}  // namespace
