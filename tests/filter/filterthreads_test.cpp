// Several server threads run requests through the filter at once while the
// viewer host registers again and again. Run under ThreadSanitizer, this
// shows that registration, the catalogue look-ups (whose current record the
// fake host leaves unguarded, as a real one does) and the per-connection
// state keep the threads apart. A host that calls the filter back from
// inside its own catalogue is refused rather than dead-locked.
#include "filter/contentfilter.h"
#include "filter/contentfilterapp.h"
#include "filter/privatecopies.h"

#include "filter/contentroot.h"
#include "filter/fakeserver.h"
#include "filter/fakeviewer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

DocEntry Record(int32_t id, const std::string &source, const std::string &extension, uint32_t expires)
{
    return ::Record(id, source, extension, "", "", expires, 784111777);
}

TEST(FilterThreads, RequestsWhileTheViewerRegistersAgain)
{
    TempContentRoot files;
    files.write("docs/nbx00001/nbx00123.gif", TempContentRoot::pattern(20000));
    files.write("docs/nbx00001/nbx00124.htm", "<html>news</html>");
    files.write("index.htm", "<html>index</html>");
    files.write("readme.txt", "read me");

    FakeCatalog catalogA;
    FakeCatalog catalogB;
    for (FakeCatalog *catalog : {&catalogA, &catalogB})
        catalog->records = {Record(0x123, "http://www.example.com/logo.gif", "gif", 0),
                            Record(0x124, "http://www.example.com/news.htm", "htm", 1000)};
    FakeSupport supportA(files.root(), &catalogA);
    FakeSupport supportB(files.root(), &catalogB);
    supportA.mode = 3;
    supportB.mode = 0;
    RecordingLauncher launcher;
    RecordingNotifier notifier;
    theApp.SetLauncher(&launcher);
    theApp.SetNotifier(&notifier);
    // The documents handed to the desktop are copied beside the test's root.
    TempContentRoot copyBase;
    PrivateCopies copies(copyBase.root());
    theApp.SetCopies(&copies);
    ASSERT_EQ(theApp.RegisterSupport(1, &supportA), &supportA);

    std::atomic<bool> stop{false};
    std::thread registrar([&] {
        for (int round = 0; !stop; ++round) {
            FakeSupport &next = round % 2 == 0 ? supportB : supportA;
            theApp.RegisterSupport(1, &next);
            next.mode = round % 3 == 0 ? 3 : 4;
        }
    });

    const char *const urls[] = {
        "http://www.example.com/logo.gif",
        "http://local.nubix/nbx00001/nbx00123.gif",
        "http://www.example.com/news.htm",
        "http://content.nubix/index.htm",
        "http://direct.nubix/readme.txt",
        "http://options.nubix/",
        "http://live.nubix/http://www.example.com/",
        "http://www.example.com/uncatalogued.htm",
    };
    constexpr int kThreads = 8;
    constexpr int kRequests = 200;
    std::atomic<int> answered{0};
    std::atomic<int> passed{0};
    std::vector<std::thread> servers;
    for (int t = 0; t < kThreads; ++t) {
        servers.emplace_back([&, t] {
            for (int i = 0; i < kRequests; ++i) {
                FakeConnection connection;
                connection.set("url", urls[(t + i) % 8]);
                connection.set("Referer:", "http://content.nubix/index.htm");
                connection.set("If-Modified-Since:", i % 2 == 0 ? "Sun, 06 Nov 1994 08:49:37 GMT" : "");
                const uint32_t result = connection.preprocHeaders();
                if (result == SF_STATUS_REQ_FINISHED) {
                    ++answered;
                } else {
                    ++passed;
                    if (connection.slotEntry() != nullptr && i % 3 != 0)
                        connection.sendRawData(i % 2 == 0 ? "HTTP/1.1 304 Not Modified" : "HTTP/1.1 200 OK");
                }
                connection.endOfNetSession();
                EXPECT_EQ(connection.slotEntry(), nullptr);
            }
        });
    }
    for (std::thread &server : servers)
        server.join();
    stop = true;
    registrar.join();
    theApp.SetLauncher(nullptr);
    theApp.SetNotifier(nullptr);
    theApp.SetCopies(nullptr);

    EXPECT_EQ(answered + passed, kThreads * kRequests);
    EXPECT_GT(answered, 0);
    EXPECT_GT(passed, 0);
    EXPECT_EQ(launcher.calls.size(), static_cast<size_t>(kThreads * kRequests / 8));
    EXPECT_EQ(notifier.calls.size(), static_cast<size_t>(kThreads * kRequests / 8));
}

}  // namespace

namespace {

// A catalogue that, inside its first find by URL, calls every entry point
// of the filter back on the same thread, as a careless host might.
class CallingBackCatalog final : public ViewerCatalog {
public:
    FakeCatalog inner;
    FakeSupport *support = nullptr;
    bool calledBack = false;
    uint32_t requestResult = 0;
    ViewerSupport *registerResult = nullptr;
    bool versionResult = true;

    int32_t GetId() override { return inner.GetId(); }
    const char *GetSourceUrl() override { return inner.GetSourceUrl(); }
    const char *GetExtension() override { return inner.GetExtension(); }
    const char *GetMimeType() override { return inner.GetMimeType(); }
    void reservedSlot4() override {}
    uint32_t GetExpires() override { return inner.GetExpires(); }
    uint32_t GetLastModified() override { return inner.GetLastModified(); }
    const char *GetReplacementUrl() override { return inner.GetReplacementUrl(); }
    int32_t FindById(int32_t id) override { return inner.FindById(id); }
    int32_t FindByUrl(const char *url) override
    {
        if (!calledBack) {
            calledBack = true;
            FakeConnection connection;
            connection.set("url", url);
            requestResult = connection.preprocHeaders();
            registerResult = theApp.RegisterSupport(1, support);
            FilterVersionRecord version{};
            versionResult = theFilter.GetFilterVersion(&version);
        }
        return inner.FindByUrl(url);
    }
};

// 0 when every call back was refused and the filter went on serving; else
// the number of the first check that failed.
int CallBackAndServeAgain()
{
    TempContentRoot files;
    files.write("docs/nbx00001/nbx00123.gif", "GIF89a");
    CallingBackCatalog catalog;
    catalog.inner.records = {Record(0x123, "http://www.example.com/logo.gif", "gif", 0)};
    FakeSupport support(files.root(), &catalog);
    catalog.support = &support;
    if (theApp.RegisterSupport(1, &support) != &support)
        return 1;
    FakeConnection first;
    first.set("url", "http://www.example.com/logo.gif");
    if (first.preprocHeaders() != SF_STATUS_REQ_FINISHED || first.body() != "GIF89a")
        return 2;
    if (!catalog.calledBack || catalog.requestResult != SF_STATUS_REQ_ERROR)
        return 3;
    if (catalog.registerResult != nullptr || catalog.versionResult)
        return 4;
    std::string body;
    std::thread other([&body] {
        FakeConnection next;
        next.set("url", "http://www.example.com/logo.gif");
        if (next.preprocHeaders() == SF_STATUS_REQ_FINISHED)
            body = next.body();
    });
    other.join();
    return body == "GIF89a" ? 0 : 5;
}

TEST(FilterThreads, CallFromInsideTheCatalogueIsRefused)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A dead-lock ends the child here instead of hanging the test.
        alarm(20);
        _exit(CallBackAndServeAgain());
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child was ended by signal "
                                   << (WIFSIGNALED(status) ? strsignal(WTERMSIG(status)) : "?");
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
