// Loads the built filter library as a web server would, and drives its three
// exported entry points through the symbols it exports.
#include "filter/isapi.h"

#include "filter/contentroot.h"
#include "filter/fakeviewer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <dlfcn.h>
#include <string>

#ifndef TFCFE_LIBRARY_PATH
#error "TFCFE_LIBRARY_PATH names the built library"
#endif

namespace {

using GetFilterVersionFn = int32_t (*)(FilterVersionRecord *);
using HttpFilterProcFn = uint32_t (*)(FilterContextRecord *, uint32_t, void *);
using NubixSupportProcFn = void *(*)(uint32_t, void *);

class LoadedFilter : public ::testing::Test {
protected:
    void SetUp() override
    {
        handle_ = dlopen(TFCFE_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle_, nullptr) << dlerror();
    }
    void TearDown() override
    {
        if (handle_ != nullptr)
            dlclose(handle_);
    }
    template <typename Fn> Fn entry(const char *name)
    {
        return reinterpret_cast<Fn>(dlsym(handle_, name));
    }
    void *handle_ = nullptr;
};

TEST_F(LoadedFilter, ExportsItsEntryPointsAndNothingOfTheEngine)
{
    EXPECT_NE(entry<GetFilterVersionFn>("GetFilterVersion"), nullptr);
    EXPECT_NE(entry<HttpFilterProcFn>("HttpFilterProc"), nullptr);
    EXPECT_NE(entry<NubixSupportProcFn>("NubixSupportProc"), nullptr);
    // Internals stay hidden.
    EXPECT_EQ(dlsym(handle_, "theFilter"), nullptr);
    EXPECT_EQ(dlsym(handle_, "theApp"), nullptr);
    EXPECT_EQ(dlsym(handle_, "trvsDoInit"), nullptr);
}

TEST_F(LoadedFilter, FillsTheVersionRecord)
{
    auto getFilterVersion = entry<GetFilterVersionFn>("GetFilterVersion");
    ASSERT_NE(getFilterVersion, nullptr);
    FilterVersionRecord version;
    std::memset(&version, 0xFF, sizeof version);
    version.serverRevision = kFilterInterfaceRevision;
    ASSERT_EQ(getFilterVersion(&version), 1);
    EXPECT_EQ(version.dwFlags, 0x2D503u);
    EXPECT_STREQ(version.description, "Tallowfield Nubix Content Filter");
    EXPECT_EQ(getFilterVersion(nullptr), 0);
}

TEST_F(LoadedFilter, RefusesAnotherInterfaceVersionAndPassesOnRawData)
{
    auto nubixSupportProc = entry<NubixSupportProcFn>("NubixSupportProc");
    auto httpFilterProc = entry<HttpFilterProcFn>("HttpFilterProc");
    ASSERT_NE(nubixSupportProc, nullptr);
    ASSERT_NE(httpFilterProc, nullptr);
    EXPECT_EQ(nubixSupportProc(2, nullptr), nullptr);
    EXPECT_EQ(nubixSupportProc(1, nullptr), nullptr);

    FilterContextRecord context{};
    context.size = sizeof context;
    RawDataRecord raw{};
    EXPECT_EQ(httpFilterProc(&context, SF_NOTIFY_READ_RAW_DATA, &raw), SF_STATUS_REQ_NEXT_NOTIFICATION);
    EXPECT_EQ(httpFilterProc(&context, SF_NOTIFY_SEND_RAW_DATA, &raw), SF_STATUS_REQ_NEXT_NOTIFICATION);
    EXPECT_EQ(httpFilterProc(nullptr, SF_NOTIFY_READ_RAW_DATA, &raw), SF_STATUS_REQ_ERROR);
}

// The smallest server: one connection whose headers come from a map and
// whose answer is collected in a text.
struct MiniServer {
    std::map<std::string, std::string> headers;
    std::string answer;

    static MiniServer &of(FilterContextRecord *context) { return *static_cast<MiniServer *>(context->serverContext); }
    static int32_t support(FilterContextRecord *context, uint32_t, void *status, uintptr_t block, uintptr_t)
    {
        of(context).answer += std::string(status != nullptr ? static_cast<const char *>(status) : "(default)") +
                              "\n" + reinterpret_cast<const char *>(block);
        return 1;
    }
    static int32_t write(FilterContextRecord *context, const void *buffer, uint32_t *bytes, uint32_t)
    {
        of(context).answer.append(static_cast<const char *>(buffer), *bytes);
        return 1;
    }
    static int32_t getHeader(FilterContextRecord *context, const char *name, char *buffer, uint32_t *size)
    {
        const auto it = of(context).headers.find(name);
        if (it == of(context).headers.end() || it->second.size() + 1 > *size)
            return 0;
        std::memcpy(buffer, it->second.c_str(), it->second.size() + 1);
        *size = static_cast<uint32_t>(it->second.size() + 1);
        return 1;
    }
};

TEST_F(LoadedFilter, ServesTheViewerContentOnceRegistered)
{
    auto nubixSupportProc = entry<NubixSupportProcFn>("NubixSupportProc");
    auto httpFilterProc = entry<HttpFilterProcFn>("HttpFilterProc");
    ASSERT_NE(nubixSupportProc, nullptr);
    ASSERT_NE(httpFilterProc, nullptr);
    TempContentRoot files;
    files.write("index.htm", "<html>index</html>");
    FakeCatalog catalog;
    FakeSupport support(files.root(), &catalog);
    ViewerSupport *host = &support;
    ASSERT_EQ(nubixSupportProc(0x00010001, host), host);

    MiniServer server;
    server.headers["url"] = "http://content.nubix/index.htm";
    FilterContextRecord context{};
    context.size = sizeof context;
    context.serverContext = &server;
    context.ServerSupportFunction = &MiniServer::support;
    context.WriteClient = &MiniServer::write;
    PreprocHeadersRecord headers{};
    headers.GetHeader = &MiniServer::getHeader;
    EXPECT_EQ(httpFilterProc(&context, SF_NOTIFY_PREPROC_HEADERS, &headers), SF_STATUS_REQ_FINISHED);
    EXPECT_EQ(server.answer, "(default)\nContent-Type: text/html\r\nContent-Length: 18\r\n<html>index</html>");

    // The host's objects stay registered until the library goes; leave a
    // registration without this test's content root behind.
    static FakeCatalog lastCatalog;
    static FakeSupport last("", &lastCatalog);
    ASSERT_EQ(nubixSupportProc(1, static_cast<ViewerSupport *>(&last)), &last);
}

}  // namespace
