// The index job end to end over the fake host: the reports a host sees,
// stops by the host's answers, the disk check, bad jobs, the index log and
// the history.
#include "index/indexjob.h"

#include "indexerfixture.h"

#include "objects/messages/debuglog.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace indexerfixture;

namespace {

// The host of the tests: the fake host's callback, plus the code of every
// call (the message record lives only during the call) and a script of
// answers to the abort queries.
struct ReportLog {
    // Not owned. It must be set before a job runs, because the callback forwards each record to
    // it.
    FakeHost *host = nullptr;
    // Runs parallel to progress: entry i of both comes from the same call, so the two are filled
    // together.
    std::vector<int32_t> codes;
    std::vector<const void *> progress;
    // Answers the query that follows the report `afterCode` (the first
    // such report) with `answer`; every other query gets 0.
    int32_t afterCode = 0;
    // Given once at most; answered then stays true until the log is replaced, and later queries
    // get 0.
    int32_t answer = 0;
    bool answered = false;

    // Static, so that it can be handed over as a plain function pointer; the log itself comes back
    // through data, which addJob sets to the fixture's log.
    static int32_t callback(void *data, void *record)
    {
        ReportLog *self = static_cast<ReportLog *>(data);
        const trvMessage *m = static_cast<const trvMessage *>(record);
        FakeHost::reportCallback(self->host, record);
        // Has to be read before the push below, or it would be the code of this very call. With
        // the codes ending in 3007 and a 1001 coming in, previous is 3007 and the scripted answer
        // goes out.
        const int32_t previous = self->codes.empty() ? 0 : self->codes.back();
        self->codes.push_back(m->code);
        // The record is packed: its pointer is copied, not bound.
        const void *pointer = nullptr;
        std::memcpy(&pointer, reinterpret_cast<const char *>(m) + offsetof(trvMessage, pointer), sizeof pointer);
        self->progress.push_back(pointer);
        if (m->code != 1001)
            return 0;
        if (!self->answered && self->afterCode != 0 && previous == self->afterCode) {
            self->answered = true;
            return self->answer;
        }
        return 0;
    }
};

// Every key of the index with its counts and list, as one text.
std::string keyDump(const std::string &folder)
{
    // One line for each word: the word, its two counts, then each document with its positions, so
    // a list {{1, {3}}} adds " 1:3,". Two dumps can be compared as plain strings.
    std::string out;
    for (const auto &[word, e] : indexWords(folder)) {
        out += word + " " + std::to_string(e.cites) + " " + std::to_string(e.docs);
        for (const Doc &d : e.list) {
            out += " " + std::to_string(d.first) + ":";
            for (int32_t p : d.second)
                out += std::to_string(p) + ",";
        }
        out += "\n";
    }
    return out;
}

// Gives the same figure for any path, so the disk check does not depend on the machine that runs
// the test.
int32_t freeSpaceOf1500K(const char *) { return 1536; }

// Gives each test a job over the fixture's folder whose reports land in log, and helpers that read
// the result back from the files and the log.
class IndexJobTest : public IndexerTest {
protected:
    void SetUp() override
    {
        IndexerTest::SetUp();
        log.host = &host;
    }
    void TearDown() override
    {
        // Takes back the replacement made by the test of short space, so that it does not reach
        // the tests after it.
        setFreeSpaceFunction(nullptr);
        IndexerTest::TearDown();
    }
    // Only fills the record and runs nothing, so a test can still change it. The job keeps the
    // address of log; a test may therefore assign a new value to log but the object must outlive
    // the run.
    trvIndexJob addJob(const std::string &where, bool create)
    {
        trvIndexJob j;
        j.pReportCallBack = &ReportLog::callback;
        j.pReportData = &log;
        std::strcpy(j.indexName, "Tested");
        std::strcpy(j.indexPath, folder.c_str());
        j.action.create = create ? 1 : 0;
        j.action.add = 1;
        std::snprintf(j.toAdd.dir, sizeof j.toAdd.dir, "%s<+>", where.c_str());
        return j;
    }
    int run(const trvIndexJob &j)
    {
        // The job is destroyed before this returns, so its last code, 1003, is already in the log
        // when the test looks.
        IndexJob job(j);
        return job.execute();
    }
    // Opens the index afresh and so counts what was really stored, without the cancelled
    // documents; -1 means that it could not be opened, unlike 0 for an empty index.
    int32_t docCount()
    {
        TextDB reader;
        if (reader.openIndex(folder.c_str(), kIndexModeRead, kIndexFileI) != 0)
            return -1;
        return reader.info.docCount - reader.info.obsoleteCount;
    }
    int32_t count(int32_t code) const
    {
        int32_t n = 0;
        for (int32_t c : log.codes)
            n += c == code ? 1 : 0;
        return n;
    }
    // The codes without the abort queries; each report but 1003 must be
    // followed by exactly one query.
    std::vector<int32_t> reportsOnly() const
    {
        std::vector<int32_t> out;
        for (std::size_t i = 0; i < log.codes.size(); ++i) {
            if (log.codes[i] == 1001)
                continue;
            out.push_back(log.codes[i]);
            // Code 1003 is exempt because it comes from the job's destruction, when there is
            // nothing left to stop. A missing query marks the test as failed but the list is still
            // returned.
            if (log.codes[i] != 1003)
                EXPECT_TRUE(i + 1 < log.codes.size() && log.codes[i + 1] == 1001) << "no query after " << log.codes[i];
        }
        return out;
    }

    ReportLog log;
};

// Gives n lines from two changing letters: 0 is "wordaa", 25 "wordza", 26 "wordab". After 26 * 26
// = 676 lines the words repeat, so 1200 lines hold 676 different words.
std::string wordsText(int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += "word" + std::string(1, static_cast<char>('a' + i % 26)) + std::string(1, static_cast<char>('a' + i / 26 % 26)) + "\n";
    return out;
}

TEST_F(IndexJobTest, CreatingAnIndexAndAddingOneFileGivesTheReportSequence)
{
    write(docs + "/one.txt", "alpha beta gamma\r\n");
    ASSERT_EQ(run(addJob(docs, true)), 0);
    // Begin, creation, checking (its start, the listing's start, the
    // check's end), the document, the sorted run, the merge's start and
    // end, the end, the destruction.
    EXPECT_EQ(reportsOnly(), (std::vector<int32_t>{3001, 3003, 3004, 3004, 3004, 3007, 3009, 4003, 4004, 3012, 3012, 3002, 1003}));
    EXPECT_EQ(docCount(), 1);
    // Document numbers and word positions both count from 1; "gamma" is the third word.
    EXPECT_EQ(indexWords(folder).at("gamma").list, (List{{1, {3}}}));
    // Every report carries the job's progress record; the queries none.
    for (std::size_t i = 0; i < log.codes.size(); ++i)
        EXPECT_EQ(log.progress[i] == nullptr, log.codes[i] == 1001) << i;
    for (const char *name : {"CNCL.TMP", "TOINDEX.TMP", "FILELIST.TMP"})
        EXPECT_FALSE(std::filesystem::exists(folder + "/" + name)) << name;
}

TEST_F(IndexJobTest, AStopAfterTheFirstDocumentKeepsItAndReportsTheEnd)
{
    write(docs + "/a.txt", "alpha\r\n");
    write(docs + "/b.txt", "beta\r\n");
    log.afterCode = 3007;
    // The answer -1 means stop and save: the job still returns 0, reports its end with 3002 and
    // keeps the document already read.
    log.answer = -1;
    ASSERT_EQ(run(addJob(docs, true)), 0);
    EXPECT_EQ(count(3007), 1);
    EXPECT_EQ(count(3002), 1);
    EXPECT_EQ(docCount(), 1);
    const std::string history = read(folder + "/History.ix");
    EXPECT_EQ(history.find("***** "), 0u);
    EXPECT_NE(history.find("\r\nIndex job aborted (save)\r\n"), std::string::npos);
}

TEST_F(IndexJobTest, AStopAtOnceInsideADocumentRollsTheUpdateBack)
{
    write(docs + "/a.txt", "alpha beta\r\n");
    ASSERT_EQ(run(addJob(docs, true)), 0);
    // Taken before the second job, since the document count alone would not show words left behind
    // by a document read halfway.
    const std::string before = keyDump(folder);
    const std::string more = dir.file("more");
    write(more + "/long.txt", wordsText(1200));
    // Starts a fresh log, so that the counts below cover the second job alone.
    log = ReportLog{&host};
    log.afterCode = 3008;
    // The answer -2 stops at once, here on a report from within the long document: the job fails,
    // no 3002 comes and the index is as before.
    log.answer = -2;
    EXPECT_EQ(run(addJob(more, false)), -1);
    EXPECT_EQ(count(3008), 1);
    EXPECT_EQ(count(3002), 0);
    EXPECT_EQ(docCount(), 1);
    EXPECT_EQ(keyDump(folder), before);
    EXPECT_NE(read(folder + "/History.ix").find("Index job aborted (immediate)"), std::string::npos);
}

TEST_F(IndexJobTest, AnInvalidAnswerStopsLikeASave)
{
    write(docs + "/a.txt", "alpha\r\n");
    write(docs + "/b.txt", "beta\r\n");
    log.afterCode = 3007;
    // Neither 0 nor one of the two stop answers. The job ends as after -1, with one document kept,
    // but the history gets no line about an abort.
    log.answer = 7;
    ASSERT_EQ(run(addJob(docs, true)), 0);
    EXPECT_EQ(count(3007), 1);
    EXPECT_EQ(count(3002), 1);
    EXPECT_EQ(docCount(), 1);
    EXPECT_EQ(read(folder + "/History.ix").find("aborted"), std::string::npos);
}

TEST_F(IndexJobTest, AFailedSetupGivesNoEnd)
{
    // No index in the folder and no creation: the lock fails.
    std::filesystem::create_directories(folder);
    write(docs + "/a.txt", "alpha\r\n");
    EXPECT_EQ(run(addJob(docs, false)), -1);
    // The start is reported and then the destruction, with no 3002 between them, since the job
    // never got as far as its work.
    EXPECT_EQ(reportsOnly(), (std::vector<int32_t>{3001, 1003}));
}

TEST_F(IndexJobTest, AJobWithoutCallbackRunsToTheEnd)
{
    write(docs + "/a.txt", "alpha\r\n");
    trvIndexJob j = addJob(docs, true);
    // The data pointer stays set, so an empty log shows that nothing was called through it.
    j.pReportCallBack = nullptr;
    EXPECT_EQ(run(j), 0);
    EXPECT_TRUE(log.codes.empty());
    EXPECT_EQ(docCount(), 1);
}

TEST_F(IndexJobTest, ShortSpaceStopsTheJobWithMessage159)
{
    write(docs + "/a.txt", "alpha\r\n");
    // The index must exist first, as the job does not create one and would otherwise fail at the
    // lock instead of the disk check.
    makeIndex();
    setFreeSpaceFunction(&freeSpaceOf1500K);
    // Drops the messages from making the index, so that exactly one shown text can be expected
    // from the job.
    host.clear();
    EXPECT_EQ(run(addJob(docs, false)), -1);
    EXPECT_EQ(count(3002), 0);
    EXPECT_EQ(count(3007), 0);
    int shown = 0;
    for (const FakeHost::Message &m : host.messages())
        if (m.text().find("Not enough space on drive") != std::string::npos)
            ++shown;
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(docCount(), 0);
}

TEST_F(IndexJobTest, BadJobsGiveOnlyTheLastMessage)
{
    trvIndexJob unknown = addJob(docs, false);
    unknown.indexPath[0] = '\0';
    std::strcpy(unknown.indexName, "No such index");
    EXPECT_EQ(run(unknown), -1);
    // Not even 3001 comes, so the job is refused before its start is reported.
    EXPECT_EQ(log.codes, (std::vector<int32_t>{1003}));

    log.codes.clear();
    trvIndexJob unterminated = addJob(docs, true);
    // Fills the array to its last byte and leaves no terminator; the job must refuse the path and
    // not read on past it.
    std::memset(unterminated.indexPath, 'a', sizeof unterminated.indexPath);
    EXPECT_EQ(run(unterminated), -1);
    EXPECT_EQ(log.codes, (std::vector<int32_t>{1003}));
}

TEST_F(IndexJobTest, ProblemsGoToTheIndexLog)
{
    makeIndex();
    trvIndexJob j = addJob(docs, false);
    // The job is not executed; the test calls report directly, with the log opened by hand.
    IndexJob job(j);
    job.openIndexLog(folder.c_str());
    IndexProgress &p = job.indexProgress();
    p.setFileName("a.bin");
    p.setFileLocation("/docs");
    job.report(3011);
    // The location is not set again, so "/docs" from the first file still holds in the second
    // entry.
    p.setFileName("b.doc");
    p.setFileInfoText("bad header");
    job.report(3010);
    job.openIndexLog(nullptr);
    const std::string text = read(folder + "/INDEXLOG.DAT");
    // The first line is skipped without a check of its text; the comparison starts two bytes after
    // its end is found.
    const std::size_t firstEnd = text.find("\r\n");
    ASSERT_NE(firstEnd, std::string::npos);
    EXPECT_EQ(text.substr(firstEnd + 2), "Binary file not indexed:    a.bin in /docs\r\n"
                                         "File could not be accessed: b.doc in /docs\n"
                                         "    Additional information: bad header\r\n");
}

TEST_F(IndexJobTest, HistoryKeepsTheNewestEntryFirstAndCutsTheOld)
{
    std::filesystem::create_directories(folder);
    write(folder + "/History.ix", std::string(25000, 'x'));
    ASSERT_EQ(addHistory("entry text", folder.c_str()), 0);
    const std::string text = read(folder + "/History.ix");
    const std::size_t head = text.find(" *****\r\nentry text\r\n");
    ASSERT_NE(head, std::string::npos);
    EXPECT_EQ(text.find("***** "), 0u);
    // The text searched for is 20 characters long: 6 for " *****", 2 for the line end, 10 for the
    // entry and 2 for its line end. The old content follows, cut from 25000 characters to its
    // first 19920.
    EXPECT_EQ(text.substr(head + 20), std::string(19920, 'x'));
    // The old content's right end is trimmed.
    write(folder + "/History.ix", "old entry\r\n\r\n  ");
    ASSERT_EQ(addHistory("new", folder.c_str()), 0);
    const std::string again = read(folder + "/History.ix");
    EXPECT_EQ(again.substr(again.find("\r\nnew\r\n")), "\r\nnew\r\nold entry");
}

TEST(IndexJobPercent, ReadingCounts70AndMerging30)
{
    trvIndexProgressInfo p;
    // Zeroes the fields that the test does not set, so that they cannot change the result.
    std::memset(&p, 0, sizeof p);
    p.bytesToIndex = 1000;
    p.bytesDone = 1000;
    p.bytesAtLastMerge = 0;
    p.mergePercent = 50;
    // All 1000 of 1000 bytes are read, which gives the full 70, and half of the merge adds 30 * 50
    // / 100 = 15.
    EXPECT_EQ(indexPercentDone(p), 85);
}

} // namespace
