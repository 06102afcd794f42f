// Loads the built filter library as a web server would, and drives its three
// exported entry points through the symbols it exports.
#include "filter/isapi.h"

#include <gtest/gtest.h>

#include <cstring>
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

}  // namespace
