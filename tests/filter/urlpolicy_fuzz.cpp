// Arbitrary requests through the filter's URL policy, with the fake server
// and viewer of the filter's tests: URL, referrer, user agent,
// If-Modified-Since, method and viewer mode from the input, then a block of
// response bytes through the raw-data notification and the end of the
// connection. Whatever the request, the filter answers or passes it on;
// it never reaches a file outside the content root (the root's neighbour
// folder holds a file no request may deliver) and never crashes.
#include "filter/contentfilter.h"
#include "filter/contentfilterapp.h"
#include "filter/docentry.h"
#include "filter/filtersettings.h"
#include "filter/isapi.h"
#include "filter/privatecopies.h"

#include "filter/contentroot.h"
#include "filter/fakeserver.h"
#include "filter/fakeviewer.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const char *const kSecret = "SECRET-OUTSIDE-THE-ROOT";

struct Host {
    TempContentRoot files;
    FakeCatalog catalog;
    FakeSupport support{files.root(), &catalog};
    RecordingLauncher launcher;
    TempContentRoot copyBase;
    PrivateCopies copies{copyBase.root()};
    RecordingNotifier notifier;

    Host()
    {
        files.write("docs/nbx00001/nbx00123.gif", TempContentRoot::pattern(9000));
        files.write("docs/nbx00001/nbx00124.htm", "<html>index</html>");
        files.write("docs/nbx00001/nbx00130.htm", "<html>bookmarks</html>");
        files.write("docs/nbxother/notes.htm", "<html>notes</html>");
        files.write("readme.txt", "read me");
        files.write("tools/run.txt", "#!/bin/sh\n", 0755);
        files.writeOutside("secret.txt", kSecret);
        files.link("linked.txt", files.outside() + "secret.txt");
        files.link("escape", files.outside());
        catalog.records = {
            Record(0x123, "http://www.example.com/images/logo.gif", "gif", "image/gif", "", 0, 784111777),
            Record(0x124, "http://www.example.com/index.htm", "htm"),
            Record(0x126, "http://www.example.com/search.htm", "htm", "", "http://www.example.com/cgi/search.exe"),
            Record(0x127, "http://www.example.com/moved.txt", "txt", "", "http://content.nubix/readme.txt"),
            Record(0x128, "http://www.example.com/news.htm", "htm", "", "", 1000, 784111777),
            Record(0x129, "http://www.example.com/escape.txt", "txt", "", "http://content.nubix/../outside/secret.txt"),
            Record(0x130, "http://bookmarks.nubix/", "htm"),
        };
        theApp.RegisterSupport(1, &support);
        theApp.SetSettings(FilterSettings());
        // The desktop may be asked to open only private copies, and never
        // of a file outside the root.
        launcher.copies = copyBase.root();
        theApp.SetCopies(&copies);
        launcher.record = [](const std::string &line) {
            if (line.compare(0, 5, "open ") != 0)
                return;
            if (line.compare(0, 10, "open copy ") != 0 || line.find(kSecret) != std::string::npos)
                std::abort();
        };
        notifier.record = [](const std::string &) {};
        theApp.SetLauncher(&launcher);
        theApp.SetNotifier(&notifier);
    }
};

std::vector<std::string> fields(const uint8_t *data, size_t size)
{
    std::vector<std::string> out;
    size_t at = 0;
    while (out.size() < 7) {
        size_t end = at;
        while (end < size && data[end] != '\n')
            ++end;
        out.emplace_back(reinterpret_cast<const char *>(data) + (at < size ? at : size), end > at ? end - at : 0);
        at = end + 1;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 16384)
        return 0;
    static Host *host = new Host();  // lives as long as the filter's process-wide state
    const std::vector<std::string> f = fields(data, size);
    host->support.mode = f[5].empty() ? 0 : static_cast<uint8_t>(f[5][0]) % 5;

    FakeConnection connection;
    connection.set("url", f[0]);
    connection.set("Referer:", f[1]);
    connection.set("User-Agent:", f[2]);
    connection.set("If-Modified-Since:", f[3]);
    connection.set("method", f[4].empty() ? "GET" : f[4]);
    const uint32_t result = connection.preprocHeaders();
    if (result != SF_STATUS_REQ_FINISHED && result != SF_STATUS_REQ_NEXT_NOTIFICATION &&
        result != SF_STATUS_REQ_ERROR)
        std::abort();
    if (connection.body().find(kSecret) != std::string::npos)
        std::abort();  // a file outside the content root was delivered
    connection.sendRawData(f[6]);
    connection.sendRawData("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<html></html>");
    connection.endOfNetSession();
    return 0;
}
