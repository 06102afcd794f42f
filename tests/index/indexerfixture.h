// The indexer tests' fixtures: a recording index job over the fake host
// (its report callback receives every report and answers the abort
// queries), a new index made by IndexMaker with english.stop as its noise
// list, and small helpers for the file lists.
#ifndef TESTS_INDEX_INDEXERFIXTURE_H
#define TESTS_INDEX_INDEXERFIXTURE_H

#include "fakehost.h"
#include "index/canceldocinfo.h"
#include "index/docaddinfo.h"
#include "index/indexdefaults.h"
#include "index/indexer.h"
#include "index/indexlibrary.h"
#include "index/indexmaker.h"
#include "index/indexprogress.h"
#include "index/sortjob.h"
#include "io/iotestdir.h"
#include "objects/setup/workfilename.h"
#include "objects/status/abortcheck.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace indexerfixture {

const std::string kDataDir = TRV_TEST_DATA_DIR;
const std::string kSourceDir = TRV_SOURCE_DIR;

// What the job saw at one report.
struct Seen {
    int32_t code;
    int32_t filesFound;
    int32_t filesChecked;
    int32_t filesToIndex;
    uint32_t bytesToIndex;
    int32_t docsRemoved;
    uint32_t fileBytesRead;
    int32_t fileWordCount;
    int16_t filePercentDone;
    std::string fileName;
    std::string fileType;
    std::string fileInfoText;
};

// An index job that reports through the fake host's callback and records
// every report; the abort query asks the callback too (its answer is
// `host.reportAnswer`, or what `answerAbort` says).
class RecordingIndexerJob : public IndexerJob {
public:
    explicit RecordingIndexerJob(FakeHost &host) : host_(host)
    {
        job.pReportCallBack = &FakeHost::reportCallback;
        job.pReportData = &host;
    }

    trvIndexProgressInfo &progress() override { return progress_; }
    SortFigures &sortFigures() override { return progress_; }
    void report(int32_t code) override
    {
        progress_.updateType = code;
        const trvIndexProgressInfo &p = progress_;
        seen.push_back({code, p.filesFound, p.filesChecked, p.filesToIndex, p.bytesToIndex, p.docsRemoved,
                        p.fileBytesRead, p.fileWordCount, p.filePercentDone, p.fileName, p.fileType,
                        p.fileInfoText});
        if (job.pReportCallBack != nullptr) {
            int32_t record[6] = {0, 0, 0, 0, 0, code};
            job.pReportCallBack(job.pReportData, record);
        }
        if (code != 1003)
            abort_.forceCheck();
    }
    int checkDiskSpace() override
    {
        if (diskShort)
            job.cancelFlag = kCancelImmediate;
        return diskShort ? 1 : 0;
    }
    int32_t cancelFlag() const override { return job.cancelFlag; }
    void setCancelFlag(int32_t flag) override { job.cancelFlag = flag; }
    int32_t maxMergeFileSize() const override { return job.maxMergeFileSize; }
    trvIndexJob &record() override { return job; }
    IndexProgress &indexProgress() override { return progress_; }
    int32_t checkAbort() override
    {
        ++abortQueries;
        int32_t answer = 0;
        if (answerAbort)
            answer = answerAbort(seen.empty() ? 0 : seen.back().code);
        job.cancelFlag = answer;
        return job.cancelFlag;
    }
    AbortCheck &abortCheck() override { return abort_; }

    std::vector<int32_t> codes() const
    {
        std::vector<int32_t> out;
        for (const Seen &s : seen)
            out.push_back(s.code);
        return out;
    }
    int32_t count(int32_t code) const
    {
        int32_t n = 0;
        for (const Seen &s : seen)
            n += s.code == code ? 1 : 0;
        return n;
    }

    trvIndexJob job;
    std::vector<Seen> seen;
    std::function<int32_t(int32_t lastCode)> answerAbort;
    int32_t abortQueries = 0;
    bool diskShort = false;

private:
    static int32_t askJob(void *data) { return static_cast<RecordingIndexerJob *>(data)->checkAbort(); }

    FakeHost &host_;
    IndexProgress progress_;
    AbortCheck abort_{this, &RecordingIndexerJob::askJob, 100};
};

// A home and work folder, the index library kept in the work folder and
// english.stop as the default noise list; `makeIndex` creates an index.
class IndexerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.ok());
        std::filesystem::create_directories(dir.file("work"));
        std::filesystem::create_directories(dir.file("home"));
        ASSERT_EQ(setFolders(dir.file("home").c_str(), dir.file("work").c_str()), 0);
        std::memcpy(savedUser, indexDefaults().userName, sizeof savedUser);
        std::strcpy(indexDefaults().userName, "Tester");
        IndexLibrary::setRelativePaths(false);
        indexLibrary().clear();
        indexLibrary().setFile(dir.file("work/IXLIB.ILB").c_str());
        std::filesystem::copy_file(kDataDir + "/index/english.stop", dir.file("home/TEXTROVA.NOI"));
        folder = dir.file("ix");
        docs = dir.file("docs");
        std::filesystem::create_directories(docs);
    }
    void TearDown() override
    {
        indexLibrary().clear();
        std::memcpy(indexDefaults().userName, savedUser, sizeof savedUser);
        setFolders(nullptr, nullptr);
    }
    void makeIndex(uint8_t relativePaths = 0)
    {
        IndexMaker maker;
        maker.name = "Tested";
        maker.path = folder.c_str();
        maker.addToLibrary = 0;
        maker.relativePaths = relativePaths;
        ASSERT_EQ(maker.make(), 0);
    }
    // A job adding the files of `where` (with sub-folders).
    void addFolder(RecordingIndexerJob &job, const std::string &where)
    {
        std::strcpy(job.job.indexPath, folder.c_str());
        job.job.action.add = 1;
        std::snprintf(job.job.toAdd.dir, sizeof job.job.toAdd.dir, "%s<+>", where.c_str());
    }
    std::vector<DocAddInfo> readList(const char *name)
    {
        std::vector<DocAddInfo> out;
        std::ifstream in(folder + "/" + name);
        DocAddInfo e;
        while (e.readFull(in) == 0)
            out.push_back(e);
        return out;
    }
    std::string read(const std::string &path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void write(const std::string &path, const std::string &bytes)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

    FakeHost host;
    IoTestDir dir;
    std::string folder;
    std::string docs;
    char savedUser[sizeof indexDefaults().userName];
};

} // namespace indexerfixture

#endif
