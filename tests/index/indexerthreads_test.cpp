// Reading the next documents ahead on helper threads changes nothing a job
// leaves or tells: over a folder of mixed real documents (the import test
// documents, damaged ones and a container among them, and the licence
// texts), one thread and several give the same index files byte for byte
// (the update's time aside), the same reports with the same progress
// fields, the same debug log, with stops and updates alike.
#include "indexerfixture.h"

#include "import/builtin/builtinviewers.h"
#include "import/ustartestviewer.h"
#include "index/indexoptions.h"
#include "index/tuningvalues.h"
#include "objects/messages/debuglog.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace indexerfixture;

namespace fs = std::filesystem;

namespace {

constexpr size_t kUpdatedOffset = 606;   // the update's time in INDEX_I.IX

// Every field of the progress record the host is handed, as text.
std::string describe(int32_t code, const trvIndexProgressInfo &p)
{
    auto text = [](const char *s) { return std::string(s != nullptr ? s : "(null)"); };
    std::ostringstream out;
    out << code << " step " << p.step << " " << text(p.indexName) << " " << text(p.indexPath) << " "
        << text(p.indexRoot) << " pct " << p.percentDone << " toIndex " << p.bytesToIndex << "/" << p.filesToIndex
        << " found " << p.filesFound << " checked " << p.filesChecked << " done " << p.bytesDone << "/"
        << p.filesDone << "/" << p.docsDone << " file " << text(p.fileName) << " in " << text(p.fileLocation)
        << " type " << text(p.fileType) << " info " << text(p.fileInfoText) << " size " << p.fileSize << " read "
        << p.fileBytesRead << " words " << p.fileWordCount << " filePct " << p.filePercentDone << " typeId "
        << p.fileTypeId << " merge " << p.bytesAtLastMerge << "/" << p.mergePercent << " inIndex "
        << p.docsInIndex << "/" << p.wordsInIndex << " binary " << p.binarySkipped << " failed "
        << p.openFailures << " encrypted " << p.encryptedSkipped << " removed " << p.docsRemoved;
    return out.str();
}

// A recording job that also keeps every field of each report.
class FullRecordingJob : public RecordingIndexerJob {
public:
    using RecordingIndexerJob::RecordingIndexerJob;
    void report(int32_t code) override
    {
        progress().updateType = code;
        reports.push_back(describe(code, progress()));
        RecordingIndexerJob::report(code);
    }
    std::vector<std::string> reports;
};

// The text with each date and time replaced.
std::string withoutTimes(const std::string &text)
{
    static const std::regex stamp("[0-9]{2}/[0-9]{2}/[0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}");
    return std::regex_replace(text, stamp, "(time)");
}

// Log entries as they came; what the clock and other programs change
// meanwhile (the times of the folder listings, the drive's free space) is
// left out.
void captureLog(void *data, int32_t, const char *text)
{
    std::string entry = withoutTimes(text != nullptr ? text : "");
    if (entry.rfind("Free space on drive", 0) == 0)
        entry.erase(entry.find('='));
    static_cast<std::vector<std::string> *>(data)->push_back(entry);
}

// What one job run left and told.
struct Outcome {
    int result = 0;
    int32_t readAhead = 0;
    std::map<std::string, std::string> files;   // the index folder
    std::vector<std::string> reports;
    std::vector<std::string> log;
};

void expectSame(const Outcome &one, const Outcome &many, const std::string &what)
{
    EXPECT_EQ(one.result, many.result) << what;
    ASSERT_EQ(one.files.size(), many.files.size()) << what;
    for (const auto &[name, bytes] : one.files) {
        const auto other = many.files.find(name);
        ASSERT_NE(other, many.files.end()) << what << ": " << name;
        EXPECT_TRUE(bytes == other->second) << what << ": " << name << " differs";
    }
    ASSERT_EQ(one.reports.size(), many.reports.size()) << what;
    for (size_t i = 0; i < one.reports.size(); ++i)
        ASSERT_EQ(one.reports[i], many.reports[i]) << what << ": report " << i;
    for (size_t i = 0; i < one.log.size() && i < many.log.size(); ++i)
        ASSERT_EQ(one.log[i], many.log[i]) << what << ": log entry " << i;
    EXPECT_EQ(one.log.size(), many.log.size()) << what;
}

class IndexerThreadsTest : public IndexerTest {
protected:
    void SetUp() override
    {
        IndexerTest::SetUp();
        static const bool registered = [] {
            registerViewers();
            ustartest::registerUstarTestViewer(true);
            return true;
        }();
        (void)registered;
        fs::create_directories(docs + "/licences");
        for (const auto &entry : fs::directory_iterator(kDataDir + "/import"))
            if (entry.is_regular_file())
                fs::copy_file(entry.path(), docs + "/" + entry.path().filename().string());
        for (const auto &entry : fs::directory_iterator("/usr/share/common-licenses"))
            if (entry.is_regular_file() && !entry.is_symlink())
                fs::copy_file(entry.path(), docs + "/licences/" + entry.path().filename().string());
        // A container among the documents, its member a text of its own.
        write(dir.file("member/inner.txt"), "inner words of the container member\n");
        const std::string tar = "tar -cf '" + docs + "/m-container.tar' -C '" + dir.file("member") + "' inner.txt";
        ASSERT_EQ(std::system(tar.c_str()), 0);
        // A document of many lines: its checkpoints carry positions and
        // progress reports.
        std::string longText;
        for (int line = 0; line < 3000; ++line)
            longText += "line " + std::to_string(line) + " holds alpha beta gamma delta words\n";
        write(docs + "/long.txt", longText);
        stampAll(docs);
        makeIndex();
        fresh = indexFolder();
    }
    void TearDown() override
    {
        defaultIndexOptions().setTuningText("");
        setLogCallback(nullptr, nullptr);
        IndexerTest::TearDown();
    }

    // Every file gets the same time, so that each run lists the same dates.
    static void stampAll(const std::string &where)
    {
        const auto when = fs::file_time_type(std::chrono::seconds(1700000000));
        for (const auto &entry : fs::recursive_directory_iterator(where))
            if (entry.is_regular_file())
                fs::last_write_time(entry.path(), when);
    }

    // The index as SetUp made it (or as `saved` holds it). The documents
    // stay as they are: a copy would give them new creation times, which
    // the index holds.
    void restore(const std::map<std::string, std::string> *saved = nullptr)
    {
        fs::remove_all(folder);
        fs::create_directories(folder);
        for (const auto &[name, bytes] : saved != nullptr ? *saved : fresh)
            write(folder + "/" + name, bytes);
    }
    std::map<std::string, std::string> indexFolder()
    {
        std::map<std::string, std::string> out;
        for (const auto &entry : fs::directory_iterator(folder))
            out[entry.path().filename().string()] = read(entry.path().string());
        return out;
    }

    Outcome snapshot(int result, int32_t readAhead, FullRecordingJob &job, std::vector<std::string> log)
    {
        Outcome out;
        out.result = result;
        out.readAhead = readAhead;
        out.reports = job.reports;
        out.log = std::move(log);
        for (const auto &entry : fs::directory_iterator(folder)) {
            std::string bytes = read(entry.path().string());
            if (entry.path().filename() == "INDEX_I.IX" && bytes.size() >= kUpdatedOffset + 4)
                bytes.replace(kUpdatedOffset, 4, 4, '\0');
            if (entry.path().filename() == "History.ix" || entry.path().filename() == "INDEXLOG.DAT")
                bytes = withoutTimes(bytes);
            out.files[entry.path().filename().string()] = bytes;
        }
        return out;
    }

    // One adding job over the documents with `threads` threads; `prepare`
    // may set the job up further.
    Outcome run(int threads, const std::function<void(FullRecordingJob &)> &prepare = nullptr, bool logged = false)
    {
        defaultIndexOptions().setTuningText(("ixthreads=" + std::to_string(threads)).c_str());
        std::vector<std::string> log;
        if (logged)
            setLogCallback(&captureLog, &log);
        FullRecordingJob job(host);
        addFolder(job, docs);
        if (prepare)
            prepare(job);
        int result = 0;
        int32_t readAhead = 0;
        {
            Indexer indexer(job);
            result = indexer.addDocs();
            readAhead = indexer.docsReadAhead;
        }
        setLogCallback(nullptr, nullptr);
        return snapshot(result, readAhead, job, std::move(log));
    }

    std::map<std::string, std::string> fresh;
};

TEST_F(IndexerThreadsTest, OneThreadAndSeveralLeaveTheSameIndexAndReports)
{
    restore();
    const Outcome one = run(1);
    ASSERT_EQ(one.result, 0);
    EXPECT_EQ(one.readAhead, 0);
    for (int threads : {2, 8}) {
        restore();
        const Outcome many = run(threads);
        // Most documents came from the helpers: the comparison is not
        // between two single-threaded runs.
        EXPECT_GT(many.readAhead, 30) << threads;
        expectSame(one, many, std::to_string(threads) + " threads");
    }
}

TEST_F(IndexerThreadsTest, AHeardLogKeepsEveryDocumentOnTheJobsThreadAndTheSameEntries)
{
    // The first import of the process logs the set-up of its tables once.
    restore();
    run(1, nullptr, true);
    restore();
    const Outcome one = run(1, nullptr, true);
    restore();
    const Outcome many = run(8, nullptr, true);
    EXPECT_FALSE(one.log.empty());
    EXPECT_EQ(many.readAhead, 0);
    expectSame(one, many, "logged");
}

TEST_F(IndexerThreadsTest, AStopAtTheNthDocumentLeavesWhatOneThreadLeaves)
{
    struct Case {
        int32_t answer;
        int32_t atDocument;
    };
    restore();
    const size_t whole = run(1).reports.size();
    for (const Case c : {Case{-1, 1}, Case{-1, 7}, Case{-1, 40}, Case{kCancelImmediate, 5}}) {
        auto stopAt = [c](FullRecordingJob &job) {
            auto done = std::make_shared<int32_t>(0);
            job.answerAbort = [c, done](int32_t last) {
                return last == kReportDocDone && ++*done == c.atDocument ? c.answer : 0;
            };
        };
        restore();
        const Outcome one = run(1, stopAt);
        restore();
        const Outcome many = run(8, stopAt);
        const std::string what = "answer " + std::to_string(c.answer) + " at " + std::to_string(c.atDocument);
        EXPECT_LT(one.reports.size(), whole) << what;
        expectSame(one, many, what);
    }
}

TEST_F(IndexerThreadsTest, AnUpdateOfChangedAndRemovedFilesLeavesWhatOneThreadLeaves)
{
    restore();
    ASSERT_EQ(run(1).result, 0);
    const auto before = indexFolder();
    const auto when = fs::file_time_type(std::chrono::seconds(1700003600));
    write(docs + "/licences/GPL-3", "a changed licence text with new words\n");
    fs::last_write_time(docs + "/licences/GPL-3", when);
    write(docs + "/added.txt", "an added document\n");
    fs::last_write_time(docs + "/added.txt", when);
    fs::remove(docs + "/licences/Apache-2.0");
    fs::remove(docs + "/winword97.doc");
    auto update = [](FullRecordingJob &job) { job.job.action.removeDeleted = 1; };
    restore(&before);
    const Outcome one = run(1, update);
    EXPECT_EQ(one.result, 0);
    EXPECT_EQ(indexWords(folder).count("changed"), 1u);
    restore(&before);
    const Outcome many = run(8, update);
    EXPECT_GT(many.readAhead, 0);
    expectSame(one, many, "update");
}

TEST(IndexThreadsTuning, IsHeldToItsRange)
{
    const int32_t cores = static_cast<int32_t>(std::thread::hardware_concurrency());
    struct Case {
        const char *text;
        int32_t expected;
    };
    const int32_t byDefault = std::min<int32_t>(std::max<int32_t>(cores, 1), 8);
    for (const Case c : {Case{"", byDefault}, Case{"ixthreads=0", byDefault}, Case{"ixthreads=1", 1},
                         Case{"ixthreads=3 mem", 3}, Case{"ixthreads=-4", 1}, Case{"ixthreads=99", 16}}) {
        DefaultIndexOptions options;
        options.setTuningText(c.text);
        EXPECT_EQ(readTuningValues(options).indexThreads, c.expected) << c.text;
    }
}

} // namespace
