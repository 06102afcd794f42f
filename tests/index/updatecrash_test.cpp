// An update killed at every write, truncate, rename and unlink it makes,
// in both modes: each time the next writer's lock must take the index, and
// every key and every record must then be those of the index before the
// update or after it. The kills come from strace's fault injection, which
// runs this program again as the child that performs the update; several
// children run at once, each on its own copy of the index, and the parent
// then checks their indexes one after the other.
#include "index/indexjob.h"

#include "indexerfixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

extern char **environ;

using namespace indexerfixture;

namespace {

constexpr const char *kRootVariable = "TRV_UPDATE_CRASH_ROOT";
constexpr const char *kWorkerVariable = "TRV_UPDATE_CRASH_WORKER";
constexpr const char *kSharedVariable = "TRV_UPDATE_CRASH_SHARED";
// Children killed at once: each waits mostly on the tracer and the disk.
constexpr int kWorkers = 4;
const char *const kKilledCalls[] = {"pwrite64", "write", "ftruncate", "rename", "unlink", "unlinkat"};

// The update the child runs on the index in worker: add the new and
// changed files of root's docs, drop the documents whose files are gone.
// Every worker reads the same documents, so every index names the same
// files.
trvIndexJob updateJob(const std::string &root, const std::string &worker, bool shared)
{
    trvIndexJob j;
    std::strcpy(j.indexName, "Tested");
    std::snprintf(j.indexPath, sizeof j.indexPath, "%s/ix", worker.c_str());
    j.action.add = 1;
    j.action.removeDeleted = 1;
    j.allowConcurrentAccess = shared ? 1 : 0;
    std::snprintf(j.toAdd.dir, sizeof j.toAdd.dir, "%s/docs<+>", root.c_str());
    return j;
}

// Every key (words with their lists, names, folders), every record and the
// counts, as a reader sees them; dates and update numbers are left out, as
// they differ between any two runs.
std::string indexDump(const std::string &folder)
{
    std::string out;
    for (const auto &[word, e] : indexWords(folder)) {
        out += "w " + word + " " + std::to_string(e.cites) + " " + std::to_string(e.docs);
        for (const Doc &d : e.list) {
            out += " " + std::to_string(d.first) + ":";
            for (int32_t p : d.second)
                out += std::to_string(p) + ",";
        }
        out += "\n";
    }
    TextDB reader;
    if (reader.openIndex(folder.c_str(), kIndexModeRead, kIndexContentMask) != 0)
        return out + "not opened: " + reader.lastError.c_str();
    for (int32_t type : {1, 2}) {
        KeyFile &keys = reader.keyFile;
        if (keys.findFirst(type) == -1)
            continue;
        do {
            if (!keys.currentIsType(type))
                break;
            XString key;
            keys.getKey(key);
            out += "k" + std::to_string(type) + " " + key.c_str() + " " + std::to_string(keys.getValue()) + "\n";
        } while (keys.findNext(type) == 0);
    }
    const IndexInfo &info = reader.info;
    out += "docs " + std::to_string(info.docCount) + " obsolete " + std::to_string(info.obsoleteCount) +
           " words " + std::to_string(info.wordCount) + "\n";
    DocInfo d;
    for (int32_t id = 1; id <= info.docCount; ++id) {
        reader.getDocInfo(id, d, true);
        out += "d " + std::to_string(id) + " " + d.FileName.c_str() + " " + d.ShortName.c_str() + " " +
               std::to_string(d.FileSize) + " " + std::to_string(d.WordCount) + " " + std::to_string(d.PathId) +
               " " + std::to_string(d.SubDocCt) + (d.isCancelled ? " cancelled" : " live") + "\n";
    }
    return out;
}

std::string selfPath()
{
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

bool haveStrace()
{
    return std::system("strace -V >/dev/null 2>&1") == 0;
}

// With a seccomp filter strace stops the child only at the calls it traces,
// not at every call, which makes each of the many runs several times
// cheaper; an strace without it runs the child as before.
const char *straceFilterOption()
{
    static const char *const option =
        std::system("strace --seccomp-bpf -f -qq -o /dev/null -e trace=none true >/dev/null 2>&1") == 0
            ? "--seccomp-bpf "
            : "";
    return option;
}

// How often each killed call was made in a log of strace -f.
std::map<std::string, int> countCalls(const std::string &log)
{
    std::map<std::string, int> counts;
    std::ifstream in(log);
    std::string line;
    const std::regex call(R"(^(?:\[pid\s+\d+\]\s+|\d+\s+)?([a-z0-9_]+)\()");
    while (std::getline(in, line)) {
        std::smatch m;
        if (std::regex_search(line, m, call))
            ++counts[m[1]];
    }
    return counts;
}

class UpdateCrashTest : public IndexerTest {
protected:
    std::string root() const { return dir.path(); }
    // The folder that holds worker n's home, work and index folders.
    std::string worker(int n) const { return dir.file("w" + std::to_string(n)); }

    // Starts the update on worker's index in a child under strace (the
    // options name the kill): the child's id, or -1.
    pid_t startChild(const std::string &worker, bool shared, const std::string &straceOptions)
    {
        // The leak check of a sanitized build cannot run under a tracer.
        const char *asan = std::getenv("ASAN_OPTIONS");
        const std::string command = std::string(kRootVariable) + "='" + root() + "' " + kWorkerVariable + "='" +
                                    worker + "' " + kSharedVariable + "=" + (shared ? "1" : "0") +
                                    " ASAN_OPTIONS='" + (asan != nullptr ? std::string(asan) + ":" : "") +
                                    "detect_leaks=0' strace -f -qq " + straceFilterOption() + straceOptions + " '" +
                                    selfPath() + "' --gtest_filter=UpdateCrashChild.RunsOneUpdate >/dev/null 2>&1";
        char shell[] = "/bin/sh";
        char flag[] = "-c";
        std::vector<char> text(command.begin(), command.end());
        text.push_back('\0');
        char *argv[] = {shell, flag, text.data(), nullptr};
        pid_t pid = -1;
        return posix_spawn(&pid, shell, nullptr, nullptr, argv, environ) == 0 ? pid : -1;
    }
    // The child's exit status as std::system gives it, or -1.
    static int waitChild(pid_t pid)
    {
        int status = -1;
        while (pid > 0 && waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return pid > 0 ? status : -1;
    }
    int runChild(const std::string &worker, bool shared, const std::string &straceOptions)
    {
        return waitChild(startChild(worker, shared, straceOptions));
    }
    void restore(const std::string &snapshot, const std::string &index)
    {
        std::filesystem::remove_all(index);
        std::filesystem::copy(snapshot, index, std::filesystem::copy_options::recursive);
    }
    // The index before the update: four documents, one renamed since; then
    // one file changed, one gone and two new.
    void prepare()
    {
        makeIndex();
        for (const char *name : {"a.txt", "b.txt", "c.txt", "d.txt"})
            write(docs + "/" + name, std::string("first words of ") + name + " alpha beta\n");
        IndexJob first(updateJob(root(), root(), false));
        ASSERT_EQ(first.execute(), 0);
        std::filesystem::rename(docs + "/c.txt", docs + "/renamed.txt");
        {
            TextDB writer;
            ASSERT_EQ(writer.openIndex(folder.c_str(), kIndexModeUpdate, kIndexContentMask), 0);
            ASSERT_EQ(writer.renameFile((docs + "/c.txt").c_str(), (docs + "/renamed.txt").c_str()), 0);
        }
        TextDB::CKF(folder.c_str());
        write(docs + "/a.txt", "changed words gamma delta and more of them\n");
        std::filesystem::last_write_time(docs + "/a.txt",
                                         std::filesystem::last_write_time(docs + "/a.txt") + std::chrono::hours(1));
        std::filesystem::remove(docs + "/b.txt");
        write(docs + "/e.txt", "new words epsilon\n");
        write(docs + "/sub/f.txt", "new words in a new folder zeta\n");
    }
};

} // namespace

// The child: runs the update when the parent named its folders, else is
// skipped.
TEST(UpdateCrashChild, RunsOneUpdate)
{
    const char *root = std::getenv(kRootVariable);
    if (root == nullptr)
        GTEST_SKIP() << "run by UpdateCrashTest only";
    const char *workerFolder = std::getenv(kWorkerVariable);
    const std::string r = workerFolder != nullptr ? workerFolder : root;
    registerPlainTextViewers();
    ASSERT_EQ(setFolders((r + "/home").c_str(), (r + "/work").c_str()), 0);
    std::strcpy(indexDefaults().userName, "Tester");
    IndexLibrary::setRelativePaths(false);
    indexLibrary().clear();
    indexLibrary().setFile((r + "/work/IXLIB.ILB").c_str());
    const char *shared = std::getenv(kSharedVariable);
    IndexJob job(updateJob(root, r, shared != nullptr && std::strcmp(shared, "1") == 0));
    EXPECT_EQ(job.execute(), 0);
}

TEST_F(UpdateCrashTest, AKillAtEveryWriteLeavesTheIndexBeforeOrAfterTheUpdate)
{
    if (!haveStrace())
        GTEST_SKIP() << "strace is not installed";
    prepare();
    const std::string snapshot = dir.file("ix.before");
    std::filesystem::copy(folder, snapshot, std::filesystem::copy_options::recursive);
    const std::string before = indexDump(folder);
    ASSERT_NE(before.find("renamed.txt"), std::string::npos);

    for (int n = 0; n < kWorkers; ++n) {
        std::filesystem::create_directories(worker(n) + "/work");
        std::filesystem::copy(dir.file("home"), worker(n) + "/home", std::filesystem::copy_options::recursive);
    }

    for (bool shared : {true, false}) {
        SCOPED_TRACE(shared ? "shared update" : "exclusive update");
        restore(snapshot, folder);
        const std::string log = dir.file("calls.log");
        std::string traced = "-e trace=";
        for (const char *name : kKilledCalls)
            traced += std::string(name) + (name == kKilledCalls[5] ? "" : ",");
        ASSERT_EQ(runChild(root(), shared, "-o '" + log + "' " + traced), 0);
        const std::string after = indexDump(folder);
        ASSERT_NE(after, before);
        ASSERT_NE(after.find("renamed.txt"), std::string::npos);
        const std::map<std::string, int> counts = countCalls(log);
        ASSERT_GT(counts.count("pwrite64"), 0u);

        std::vector<std::pair<std::string, int>> killPoints;
        for (const char *name : kKilledCalls) {
            const auto found = counts.find(name);
            const int calls = found == counts.end() ? 0 : found->second;
            for (int n = 1; n <= calls; ++n)
                killPoints.emplace_back(name, n);
        }
        for (std::size_t next = 0; next < killPoints.size(); next += kWorkers) {
            const std::size_t batch = std::min<std::size_t>(kWorkers, killPoints.size() - next);
            std::vector<pid_t> children;
            for (std::size_t k = 0; k < batch; ++k) {
                const auto &[name, n] = killPoints[next + k];
                restore(snapshot, worker(static_cast<int>(k)) + "/ix");
                children.push_back(startChild(worker(static_cast<int>(k)), shared,
                                              "-o /dev/null -e inject=" + name + ":signal=KILL:when=" +
                                                  std::to_string(n)));
            }
            bool started = true;
            for (pid_t child : children)
                started = waitChild(child) != -1 && started;
            ASSERT_TRUE(started);
            for (std::size_t k = 0; k < batch; ++k) {
                const auto &[name, n] = killPoints[next + k];
                SCOPED_TRACE(name + " " + std::to_string(n));
                const std::string index = worker(static_cast<int>(k)) + "/ix";
                {
                    TextDB writer;
                    ASSERT_EQ(writer.openIndex(index.c_str(), kIndexModeUpdate, kIndexFileI), 0)
                        << writer.lastError.c_str();
                }
                const std::string now = indexDump(index);
                if (now != before && now != after) {
                    ADD_FAILURE() << "neither before nor after:\n" << now << "\nbefore:\n" << before
                                  << "\nafter:\n" << after;
                    return;
                }
            }
        }
        EXPECT_GT(killPoints.size(), 50u);
    }
}
