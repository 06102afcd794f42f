// A host's whole round, ten times in one process: start the engine with a
// viewer plug-in in its home folder, index a folder holding a document
// only the plug-in reads, find that document's words, shut down. Each
// start loads the plug-in anew and each last shutdown unloads it and takes
// its viewers out of the table (the sanitizer build shows any leak or any
// call into an unloaded library).
#include "api/dllinterface.h"
#include "import/viewertable.h"
#include "io/iotestdir.h"
#include "trvdll.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Found {
    int16_t result;
    int32_t files;
    std::vector<std::string> names;
};

Found search(const std::string &index, const char *request, void *searcher)
{
    trvSearchJob job;
    std::strncpy(job.request, request, sizeof job.request - 1);
    job.action.searchIndexes = 1;
    const std::string list = index + std::string(1, '\0') + std::string(1, '\0');
    job.indexesToSearch = list.c_str();
    trvRetrievedFileTable table(10);
    job.output.listingFlags = trvListingToResultsBuffer;
    job.resultsBuffer = &table;
    job.maxFilesToRetrieve = 10;
    job.sortFlags = 1;
    job.searchHandle = searcher;
    Found found{7, 0, {}};
    trvsDoSearchJob(&job, &found.result);
    found.files = job.fileCount;
    for (int32_t i = 0; i < table.count; ++i)
        if (const trvRetrievedFileItem *item = table.getItem(i))
            found.names.emplace_back(std::filesystem::path(item->FileName).filename().string());
    return found;
}

TEST(EngineCycles, TenRoundsOfInitIndexSearchAndShutdown)
{
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    const IoTestDir scratch;
    ASSERT_TRUE(scratch.ok());
    const std::string root = scratch.path();
    const std::string home = root + "/home", work = root + "/work", docs = root + "/docs";
    for (const auto &dir : {home, work, docs, home + "/viewers"})
        ASSERT_TRUE(std::filesystem::create_directories(dir));
    std::filesystem::copy_file(TRV_TEST_VIEWER_PLUGIN, home + "/viewers/testviewer.so");
    scratch.write("docs/plugin.tpv", "TPV1\nquokka marsupial seen through the plug-in\n");
    scratch.write("docs/plain.txt", "a plain text about the wombat\n");
    const char *viewerName = "Test Plugin Viewer";

    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        trvInitInfo init;
        std::strcpy(init.homeDir, home.c_str());
        std::strcpy(init.privateDir, work.c_str());
        int16_t result = 7;
        trvsDoInit(&init, &result);
        ASSERT_EQ(result, 0);
        ASSERT_NE(ViewerTable::global().findByName(viewerName), nullptr);

        const std::string index = root + "/index" + std::to_string(round % 2);
        trvIndexJob job;
        std::strcpy(job.indexPath, index.c_str());
        std::strcpy(job.indexName, "cycles");
        std::strcpy(job.toAdd.dir, docs.c_str());
        job.action.create = round < 2 ? 1 : 0;
        job.action.add = 1;
        job.indexingFlags = trvAlwaysAdd;  // the plug-in document is read again through this load
        result = 7;
        trvsDoIndexJob(&job, &result);
        ASSERT_EQ(result, 0);

        void *searcher = round % 3 == 0 ? trvsCreateSearcher() : nullptr;
        const Found quokka = search(index, "quokka", searcher);
        EXPECT_EQ(quokka.result, 0);
        EXPECT_EQ(quokka.files, 1);
        EXPECT_EQ(quokka.names, std::vector<std::string>{"plugin.tpv"});
        const Found either = search(index, "marsupial OR wombat", searcher);
        EXPECT_EQ(either.files, 2);
        if (searcher != nullptr)
            trvsDeleteSearcher(searcher);

        trvsDoShutDown(&result);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(dllInterface::current, nullptr);
        EXPECT_EQ(ViewerTable::global().findByName(viewerName), nullptr);
        EXPECT_EQ(viewerLibraries().count(), 0);
    }
    ASSERT_EQ(chdir(cwd), 0);
}

}  // namespace
