// The file-scan tests' fixture: a home and work folder, the built-in
// importers, a folder of documents written by the test, and a search job
// that scans files (or indexes) through a Searcher, recording every
// notification the job's callback receives.
#ifndef TESTS_SEARCH_FILESCANNERTEST_H
#define TESTS_SEARCH_FILESCANNERTEST_H

#include "fakehost.h"
#include "import/engineservices.h"
#include "import/plaintextsetup.h"
#include "include/trvdll.h"
#include "io/iotestdir.h"
#include "objects/setup/workfilename.h"
#include "search/indexsearchoptions.h"
#include "search/searcher.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace filescannertest {

const std::string kDataDir = TRV_TEST_DATA_DIR;

struct Note {
    int32_t code;
    int32_t first;
    intptr_t second;
    std::string text;
};

// What one search left: the found documents by their file name (without
// the folder) with their hit counts, and every notification in order.
struct Outcome {
    int result = 0;
    std::map<std::string, int32_t> found;
    std::vector<Note> notes;
    int32_t fileCount = 0;
    int32_t hitCount = 0;

    int32_t count(int32_t code) const
    {
        int32_t n = 0;
        for (const Note &note : notes)
            n += note.code == code ? 1 : 0;
        return n;
    }
};

class ScanTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.ok());
        registerPlainTextViewers();
        std::filesystem::create_directories(dir.file("work"));
        std::filesystem::create_directories(dir.file("home"));
        ASSERT_EQ(setFolders(dir.file("home").c_str(), dir.file("work").c_str()), 0);
        docs = dir.file("docs");
        std::filesystem::create_directories(docs);
        // No field definitions unless a test names them.
        defaultImportServices().setFieldTableFile(dir.file("home/none.dat").c_str());
    }
    void TearDown() override
    {
        defaultImportServices().setFieldTableFile(dir.file("home/none.dat").c_str());
        defaultImportServices().setBinaryFiles(ImportEngineServices::kDefaultBinaryFiles);
        defaultIndexSearchOptions().setSearchSkippedBinaries(true);
        setFolders(nullptr, nullptr);
    }

    std::string write(const std::string &name, const std::string &bytes)
    {
        const std::string path = docs + "/" + name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // A job over `request` that scans the docs folder (or, with listFile,
    // the files that file lists).
    void prepare(trvSearchJob &job, const std::string &request, const std::string &listFile = "")
    {
        job.clear();
        job.pReportCallBack = &ScanTest::record;
        job.pReportData = this;
        std::snprintf(job.request, sizeof job.request, "%s", request.c_str());
        // A longer request goes through request2.
        longRequest = request;
        if (request.size() >= sizeof job.request)
            job.request2 = const_cast<char *>(longRequest.c_str());
        job.action.searchFiles = 1;
        if (listFile.empty())
            std::snprintf(job.filesToSearch.dir, sizeof job.filesToSearch.dir, "%s", docs.c_str());
        else
            std::snprintf(job.filesToSearch.fileListName, sizeof job.filesToSearch.fileListName, "%s",
                          listFile.c_str());
    }

    Outcome run(trvSearchJob &job)
    {
        outcome = Outcome();
        outcome.result = Searcher::doSearchJob(&job);
        outcome.fileCount = job.fileCount;
        outcome.hitCount = job.hitCount;
        return outcome;
    }

    Outcome scan(const std::string &request, const std::string &listFile = "")
    {
        trvSearchJob job;
        prepare(job, request, listFile);
        return run(job);
    }

    static int32_t record(void *data, void *report)
    {
        ScanTest &self = *static_cast<ScanTest *>(data);
        const trvMessage &m = *static_cast<const trvMessage *>(report);
        // The record is packed: its fields are read by value.
        const int32_t code = m.code;
        const int32_t first = m.first;
        const intptr_t second = m.second;
        const char *text = m.text != nullptr ? m.text : "";
        self.outcome.notes.push_back({code, first, second, text});
        if (code == searchDocFound)
            self.outcome.found[std::filesystem::path(text).filename().string()] = first;
        if (self.onNote)
            return self.onNote(m);
        return 0;
    }

    // Names in the work folder that begin with the list file's stem.
    std::vector<std::string> listFilesLeft() const
    {
        std::vector<std::string> out;
        for (const auto &entry : std::filesystem::directory_iterator(dir.file("work")))
            if (entry.path().filename().string().rfind("~TXFL", 0) == 0)
                out.push_back(entry.path().filename().string());
        return out;
    }

    FakeHost host;
    IoTestDir dir;
    std::string docs;
    Outcome outcome;
    std::string longRequest;
    std::function<int32_t(const trvMessage &)> onNote;
};

} // namespace filescannertest

#endif
