// The exported conversion: trvsConvertFile converts through the engine and
// writes the result, and its stdcall twin hands each chunk to the host's
// own function with the host's own data. (The refusals of bad job records
// are in the exports' table, exports_test.)
#include "api/dllinterface.h"
#include "io/iotestdir.h"
#include "trvdll.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Chunks {
    void *data = nullptr;
    std::string text;
    int calls = 0;
};
Chunks received;

int32_t TRV_STDCALL stdcallOutput(void *data, const char *text, int32_t count)
{
    received.data = data;
    received.text.append(text, static_cast<std::size_t>(count));
    ++received.calls;
    return 0;
}

class ConvertExportsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        savedCwd_ = cwd;
        trvInitInfo init;
        std::strcpy(init.privateDir, dir_.path().c_str());
        std::strcpy(init.homeDir, dir_.path().c_str());
        int16_t result = 7;
        trvsDoInit(&init, &result);
        ASSERT_EQ(result, 0);
        received = Chunks();
    }
    void TearDown() override
    {
        int16_t result = 0;
        while (dllInterface::current != nullptr)
            trvsDoShutDown(&result);
        ASSERT_EQ(chdir(savedCwd_.c_str()), 0);
    }

    IoTestDir dir_;
    std::string savedCwd_;
};

TEST_F(ConvertExportsTest, ConvertsIntoTheCallersBufferAndThroughTheStdcallFunction)
{
    const std::string doc = dir_.write("doc.txt", "Alpha beta gamma\n");
    const int32_t hits[] = {2};
    std::vector<char> buffer(4096, 'x');
    trvFileConvertJob job;
    job.inputFile = doc.c_str();
    job.outputFormat = trvFormatHTML;
    job.outputBuf = buffer.data();
    job.outputBufSize = static_cast<uint32_t>(buffer.size());
    job.hits = hits;
    job.hitCount = 1;
    int16_t result = 7;
    trvsConvertFile(&job, &result);
    EXPECT_EQ(result, 0);
    const std::string html(buffer.data());
    EXPECT_NE(html.find("Alpha <B>beta</B> gamma\n"), std::string::npos) << html;

    int hostData = 0;
    trvFileConvertJobStdcall twin;
    twin.inputFile = doc.c_str();
    twin.outputFormat = trvFormatHTML;
    twin.hits = hits;
    twin.hitCount = 1;
    twin.outputFunctionStdcall = stdcallOutput;
    twin.outputFunctionDataStdcall = &hostData;
    result = 7;
    tx_ConvertFile(&twin, &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(received.text, html);
    EXPECT_EQ(received.data, &hostData);

    // A document that does not open: -1, and the text says so.
    job.inputFile = "/no/such/document.txt";
    trvsConvertFile(&job, &result);
    EXPECT_EQ(result, -1);
    EXPECT_STREQ(buffer.data(), "Unable to convert file");
}

} // namespace
