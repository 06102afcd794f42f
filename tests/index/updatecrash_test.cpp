// An update killed at every write, truncate, rename and unlink it makes,
// in both modes: each time the next writer's lock must take the index, and
// every key and every record must then be those of the index before the
// update or after it. The kills come from strace's fault injection, which
// runs this program again as the child that performs the update.
#include "index/indexjob.h"

#include "indexerfixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <unistd.h>

using namespace indexerfixture;

namespace {

constexpr const char *kRootVariable = "TRV_UPDATE_CRASH_ROOT";
constexpr const char *kSharedVariable = "TRV_UPDATE_CRASH_SHARED";
const char *const kKilledCalls[] = {"pwrite64", "write", "ftruncate", "rename", "unlink", "unlinkat"};

// The update the child runs: add the new and changed files of docs, drop
// the documents whose files are gone.
trvIndexJob updateJob(const std::string &root, bool shared)
{
    trvIndexJob j;
    std::strcpy(j.indexName, "Tested");
    std::snprintf(j.indexPath, sizeof j.indexPath, "%s/ix", root.c_str());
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

    // Runs the update in a child under strace; the options name the kill.
    int runChild(bool shared, const std::string &straceOptions)
    {
        setenv(kRootVariable, root().c_str(), 1);
        setenv(kSharedVariable, shared ? "1" : "0", 1);
        // The leak check of a sanitized build cannot run under a tracer.
        const char *asan = std::getenv("ASAN_OPTIONS");
        const std::string sanitizer =
            std::string("ASAN_OPTIONS='") + (asan != nullptr ? std::string(asan) + ":" : "") + "detect_leaks=0' ";
        const std::string command = sanitizer + "strace -f -qq " + straceOptions + " '" + selfPath() +
                                    "' --gtest_filter=UpdateCrashChild.RunsOneUpdate >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        unsetenv(kRootVariable);
        unsetenv(kSharedVariable);
        return status;
    }
    void restore(const std::string &snapshot)
    {
        std::filesystem::remove_all(folder);
        std::filesystem::copy(snapshot, folder, std::filesystem::copy_options::recursive);
    }
    // The index before the update: four documents, one renamed since; then
    // one file changed, one gone and two new.
    void prepare()
    {
        makeIndex();
        for (const char *name : {"a.txt", "b.txt", "c.txt", "d.txt"})
            write(docs + "/" + name, std::string("first words of ") + name + " alpha beta\n");
        IndexJob first(updateJob(root(), false));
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
    const std::string r = root;
    registerPlainTextViewers();
    ASSERT_EQ(setFolders((r + "/home").c_str(), (r + "/work").c_str()), 0);
    std::strcpy(indexDefaults().userName, "Tester");
    IndexLibrary::setRelativePaths(false);
    indexLibrary().clear();
    indexLibrary().setFile((r + "/work/IXLIB.ILB").c_str());
    const char *shared = std::getenv(kSharedVariable);
    IndexJob job(updateJob(r, shared != nullptr && std::strcmp(shared, "1") == 0));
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

    for (bool shared : {true, false}) {
        SCOPED_TRACE(shared ? "shared update" : "exclusive update");
        restore(snapshot);
        const std::string log = dir.file("calls.log");
        std::string traced = "-e trace=";
        for (const char *name : kKilledCalls)
            traced += std::string(name) + (name == kKilledCalls[5] ? "" : ",");
        ASSERT_EQ(runChild(shared, "-o '" + log + "' " + traced), 0);
        const std::string after = indexDump(folder);
        ASSERT_NE(after, before);
        ASSERT_NE(after.find("renamed.txt"), std::string::npos);
        const std::map<std::string, int> counts = countCalls(log);
        ASSERT_GT(counts.count("pwrite64"), 0u);

        int kills = 0;
        for (const char *name : kKilledCalls) {
            const auto found = counts.find(name);
            const int calls = found == counts.end() ? 0 : found->second;
            for (int n = 1; n <= calls; ++n) {
                SCOPED_TRACE(std::string(name) + " " + std::to_string(n));
                restore(snapshot);
                runChild(shared, "-o /dev/null -e inject=" + std::string(name) + ":signal=KILL:when=" +
                                     std::to_string(n));
                ++kills;
                {
                    TextDB writer;
                    ASSERT_EQ(writer.openIndex(folder.c_str(), kIndexModeUpdate, kIndexFileI), 0)
                        << writer.lastError.c_str();
                }
                const std::string now = indexDump(folder);
                if (now != before && now != after) {
                    ADD_FAILURE() << "neither before nor after:\n" << now << "\nbefore:\n" << before
                                  << "\nafter:\n" << after;
                    return;
                }
            }
        }
        EXPECT_GT(kills, 50);
    }
}
