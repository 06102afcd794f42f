// The indexer tests' fixtures: a recording index job over the fake host
// (its report callback receives every report and answers the abort
// queries), a new index made by IndexMaker with english.stop as its noise
// list, and small helpers for the file lists.
#ifndef TESTS_INDEX_INDEXERFIXTURE_H
#define TESTS_INDEX_INDEXERFIXTURE_H

#include "fakehost.h"
#include "import/plaintextsetup.h"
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
#include "import/docinfo.h"
#include "index/xwordsorter.h"
#include "trie/citetable.h"
#include "trie/refreader.h"
#include "io/openmode.h"
#include <cstdio>
#include <map>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace indexerfixture {

// Runs index jobs against a throwaway home, work and document folder and reads back what they
// leave on disk. A test makes the empty index first, points a recording job at the documents, then
// drives an Indexer through a whole update. The job keeps a copy of the progress figures at each
// report, and its cancel flag decides which of the later steps still run. Afterwards the lists and
// word entries are read from the index folder itself, so checks rest on the files and not on the
// indexer's memory.
const std::string kDataDir = TRV_TEST_DATA_DIR;
const std::string kSourceDir = TRV_SOURCE_DIR;

// What the job saw at one report.
struct Seen {
    // The order matters: report() fills these by position in a braced list. The names are held as
    // strings, so later changes to the progress record leave earlier entries alone.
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
    // The host is held by reference and by pointer, so it must outlive the job.
    explicit RecordingIndexerJob(FakeHost &host) : host_(host)
    {
        job.pReportCallBack = &FakeHost::reportCallback;
        job.pReportData = &host;
    }

    // This, sortFigures() and indexProgress() give the same object, so figures set through one
    // show up in the next recorded report.
    trvIndexProgressInfo &progress() override { return progress_; }
    SortFigures &sortFigures() override { return progress_; }
    void report(int32_t code) override
    {
        progress_.updateType = code;
        const trvIndexProgressInfo &p = progress_;
        // Recorded before the callback and the abort check, so that an abort query made from here
        // on finds this code as the last one seen.
        seen.push_back({code, p.filesFound, p.filesChecked, p.filesToIndex, p.bytesToIndex, p.docsRemoved,
                        p.fileBytesRead, p.fileWordCount, p.filePercentDone, p.fileName, p.fileType,
                        p.fileInfoText});
        if (job.pReportCallBack != nullptr) {
            // The callback gets the code at index 5 and zeros elsewhere; the figures themselves
            // are found only in `seen`.
            int32_t record[6] = {0, 0, 0, 0, 0, code};
            job.pReportCallBack(job.pReportData, record);
        }
        if (code != 1003)
            abort_.forceCheck();
    }
    int checkDiskSpace() override
    {
        // A short disk also raises the immediate stop, which makes runUpdate leave out the merge
        // and the cancellations.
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
        // The last reported code, or 0 before the first report, goes to answerAbort; without one
        // the answer is 0. The answer replaces the flag even when it is 0, so a stop lasts only
        // until a query answers otherwise.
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
    // The data pointer is the job itself, cast back to this very type; checkAbort() is virtual, so
    // a derived job's own version is still reached.
    static int32_t askJob(void *data) { return static_cast<RecordingIndexerJob *>(data)->checkAbort(); }

    FakeHost &host_;
    IndexProgress progress_;
    AbortCheck abort_{this, &RecordingIndexerJob::askJob, 100};
};

// One document of a word's list: its id and positions, highest first.
using Doc = std::pair<int32_t, std::vector<int32_t>>;
using List = std::vector<Doc>;
// The two counts come from the key's values and the list from the reference file, so a test can
// hold one against the other.
struct Entry {
    int32_t cites = 0;
    int32_t docs = 0;
    List list;
};

// Every word key of an index folder with its counts and list.
inline std::map<std::string, Entry> indexWords(const std::string &folder)
{
    std::map<std::string, Entry> out;
    TextDB reader;
    // An index that does not open gives an empty map, just as one without words does.
    if (reader.openIndex(folder.c_str(), kIndexModeRead, kIndexContentMask) != 0)
        return out;
    std::vector<std::pair<std::string, int32_t>> offsets;
    KeyFile &keys = reader.keyFile;
    if (keys.findFirst(0) != -1) {
        do {
            // The walk covers the keys of type 0 and ends at the first key of another type.
            if (!keys.currentIsType(0))
                break;
            XString key;
            keys.getKey(key);
            // Value 0 is the offset of the word's list in INDEX_R.IX, 1 its cites and 2 its
            // documents.
            int32_t values[3];
            keys.getValues(values);
            Entry &e = out[key.c_str()];
            e.cites = values[1];
            e.docs = values[2];
            offsets.emplace_back(key.c_str(), values[0]);
        } while (keys.findNext(0) == 0);
    }
    IOFile in;
    // From here on a failed open costs only lists: the words and their counts are still returned.
    if (in.open((folder + "/INDEX_R.IX").c_str(), kModeReadShared) != 0)
        return out;
    for (const auto &[word, offset] : offsets) {
        RefReader refs;
        refs.attach(&in);
        if (refs.open(offset) != 0)
            continue;
        List &list = out[word].list;
        // An id of 0 ends the list, as a position of 0 ends the inner loop. The size limit stops a
        // list that never reaches its 0.
        for (int32_t id = refs.getId(); id != 0 && list.size() < 1000000; id = refs.getId()) {
            CiteTable cites;
            refs.readCites(cites);
            std::vector<int32_t> positions;
            for (int32_t p = cites.getFirstForward(); p != 0; p = cites.getNextForward())
                positions.push_back(p);
            list.emplace_back(id, positions);
        }
    }
    return out;
}

// A home and work folder, the index library kept in the work folder and
// english.stop as the default noise list; `makeIndex` creates an index.
class IndexerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.ok());
        registerPlainTextViewers();
        std::filesystem::create_directories(dir.file("work"));
        std::filesystem::create_directories(dir.file("home"));
        ASSERT_EQ(setFolders(dir.file("home").c_str(), dir.file("work").c_str()), 0);
        // The defaults outlive the test, so the whole buffer is kept for TearDown to put back.
        std::memcpy(savedUser, indexDefaults().userName, sizeof savedUser);
        std::strcpy(indexDefaults().userName, "Tester");
        IndexLibrary::setRelativePaths(false);
        indexLibrary().clear();
        indexLibrary().setFile(dir.file("work/IXLIB.ILB").c_str());
        // copy_file throws if the target exists, which is why the home folder must be new for each
        // test. The list has to be there before makeIndex runs.
        std::filesystem::copy_file(kDataDir + "/index/english.stop", dir.file("home/TEXTROVA.NOI"));
        // Only the path is set here; unlike the documents' folder, the index folder is not created
        // until makeIndex.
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
        // A failed assertion leaves this helper only, and the calling test goes on.
        ASSERT_EQ(maker.make(), 0);
    }
    // A job adding the files of `where` (with sub-folders).
    void addFolder(RecordingIndexerJob &job, const std::string &where)
    {
        std::strcpy(job.job.indexPath, folder.c_str());
        job.job.action.add = 1;
        // For example "a/docs" becomes "a/docs<+>". A path too long for the field is cut, and the
        // marker is lost first.
        std::snprintf(job.job.toAdd.dir, sizeof job.job.toAdd.dir, "%s<+>", where.c_str());
    }
    // The temporary lists that runUpdate deletes at its end can be read only from its
    // `beforeClose`.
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
        // A file that cannot be opened reads as an empty string.
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void write(const std::string &path, const std::string &bytes)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // The stream is a temporary, closed at the end of the statement, so the bytes can be read
        // back at once. An existing file is replaced.
        std::ofstream(path, std::ios::binary) << bytes;
    }

    // One update as the index job runs it: set up, removals, every listed
    // file, the merge, the data source, the cancellations, the close.
    // Gives setup's result.
    int runUpdate(RecordingIndexerJob &job, const std::function<void(Indexer &)> &beforeClose = nullptr)
    {
        int result = 0;
        {
            // The inner block destroys the indexer before the folder is worked on below.
            Indexer indexer(job);
            result = indexer.setup();
            if (result == 0) {
                if (job.job.action.removeDeleted != 0)
                    indexer.removeDeletedFiles();
                if (job.job.action.remove != 0)
                    indexer.RemoveListedFiles();
                if (job.job.action.add != 0) {
                    std::ifstream list(indexer.toIndexName.c_str());
                    DocAddInfo entry;
                    // Any nonzero flag ends the loop, and it is tested first so that no further
                    // entry is read after a stop.
                    while (job.cancelFlag() == 0 && entry.readFull(list) == 0) {
                        DocInfo d;
                        entry.copyTo(d);
                        indexer.indexListedFile(d);
                    }
                    // A stop other than the immediate one still merges, so the documents indexed
                    // before it reach the index.
                    if (job.cancelFlag() != kCancelImmediate && indexer.sorter != nullptr)
                        indexer.sorter->merge();
                    if (job.job.dataSource != nullptr)
                        indexer.indexDataSource();
                }
                if (job.cancelFlag() != kCancelImmediate)
                    indexer.cancelDocs();
                // Runs with the index still open, also after an immediate stop, but not when setup
                // failed.
                if (beforeClose)
                    beforeClose(indexer);
            }
            // Reached after a failed setup too.
            indexer.index.close(kIndexWhole);
        }
        TextDB::CKF(folder.c_str());
        // Not every run leaves all three; a missing one is no error, as the result is ignored.
        for (const char *name : {"CNCL.TMP", "TOINDEX.TMP", "FILELIST.TMP"})
            std::remove((folder + "/" + name).c_str());
        return result;
    }

    FakeHost host;
    IoTestDir dir;
    std::string folder;
    std::string docs;
    // sizeof does not call indexDefaults(); it only takes the field's size, so the copy always
    // fits.
    char savedUser[sizeof indexDefaults().userName];
};

} // namespace indexerfixture

#endif
