// Fuzz target: the first block of a live answer to a revalidated
// catalogued document, read for its status line while the connection holds
// its entry. The input's first byte chooses the browser's copy (current or
// older), whether the catalogue still has the local copy and the viewer
// mode; the rest is the block. The filter answers from the catalogue or
// passes the block on, and the entry serves that block only.
#include "filter/contentfilter.h"
#include "filter/contentfilterapp.h"
#include "filter/docentry.h"
#include "filter/filtersettings.h"
#include "filter/isapi.h"

#include "filter/contentroot.h"
#include "filter/fakeserver.h"
#include "filter/fakeviewer.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

struct Host {
    TempContentRoot files;
    FakeCatalog catalog;
    FakeSupport support{files.root(), &catalog};

    Host()
    {
        files.write("docs/nbx00001/nbx00128.htm", "<html>news</html>");
        DocEntry news;
        news.id = 0x128;
        news.sourceUrl = "http://www.example.com/news.htm";
        news.extension = "htm";
        news.mimeType = "application/x-news";
        news.expires = 1000;
        news.lastModified = 784111777;
        catalog.records = {news};
        DocEntry gone = news;
        gone.id = 0x129;
        gone.sourceUrl = "http://www.example.com/gone.htm";
        catalog.records.push_back(gone);
        theApp.RegisterSupport(1, &support);
        theApp.SetSettings(FilterSettings());
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0 || size > 16384)
        return 0;
    static Host *host = new Host();  // lives as long as the filter's process-wide state
    const uint8_t choice = data[0];
    host->support.mode = static_cast<uint8_t>(3 + (choice >> 2) % 2);
    FakeConnection connection;
    connection.set("url", (choice & 2) != 0 ? "http://www.example.com/gone.htm" : "http://www.example.com/news.htm");
    connection.set("If-Modified-Since:",
                   (choice & 1) != 0 ? "Sun, 06 Nov 1994 08:49:37 GMT" : "Sat, 05 Nov 1994 08:49:37 GMT");
    connection.preprocHeaders();
    const uint32_t result = connection.sendRawData(std::string(reinterpret_cast<const char *>(data) + 1, size - 1));
    if (result != SF_STATUS_REQ_FINISHED && result != SF_STATUS_REQ_NEXT_NOTIFICATION)
        std::abort();
    if (connection.slotEntry() != nullptr)
        std::abort();  // the entry serves the first block only
    connection.endOfNetSession();
    return 0;
}
