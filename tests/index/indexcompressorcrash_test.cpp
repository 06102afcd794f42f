// Compressions killed at their worst moments: inside each copy stage and
// between every two steps of the replacement of the index's files. The next
// writer's lock must leave the index as it was before the compression or as
// the compression made it, never a mix, and a compression run afterwards
// must give what a clean one gives.
#include "index/indexcompressor.h"

#include "compressfixture.h"
#include "index/indexbackup.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace compressfixture;

namespace {

struct KillPoint {
    const char *name;
    int32_t report;       // the 3013 report at which the child dies (0: none)
    int32_t step;         // the replacement step after which it dies (-1: none)
    bool replaced;        // the index is the compressed one afterwards
};

int32_t gReportsLeft = 0;

int32_t killAtReport(void *, void *record)
{
    const trvMessage *m = static_cast<const trvMessage *>(record);
    if (m->code == 3013 && --gReportsLeft == 0)
        raise(SIGKILL);
    return 0;
}

int32_t gKillStep = -1;

void killAtStep(int32_t step)
{
    if (step == gKillStep)
        raise(SIGKILL);
}

class IndexCompressorCrashTest : public CompressTest, public ::testing::WithParamInterface<KillPoint> {};

TEST_P(IndexCompressorCrashTest, TheNextWriterFindsTheOldIndexOrTheNewOne)
{
    const KillPoint point = GetParam();
    const std::string folder = dir.file("ix");
    ASSERT_EQ(buildIndex(folder, copyTexts("docs")), 0);
    cancel(folder, {1, 8, 30});
    const std::string before = dumpIndex(folder).text();
    const std::string clean = dir.file("clean");
    fs::copy(folder, clean, fs::copy_options::recursive);
    ASSERT_EQ(compress(clean), 0);
    const std::string after = dumpIndex(clean).text();
    ASSERT_NE(before, after);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        gReportsLeft = point.report;
        gKillStep = point.step;
        setReplaceStepHook(&killAtStep);
        compress(folder, point.report != 0 ? &killAtReport : nullptr);
        _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << point.name << " never came";

    {
        TextDB writer;
        ASSERT_EQ(writer.openIndex(folder.c_str(), kIndexModeUpdate, kIndexFileI), 0) << writer.lastError.c_str();
        writer.close(kIndexWhole);
    }
    EXPECT_FALSE(fs::exists(folder + "/INDEX_X.IX"));
    EXPECT_FALSE(IndexBackup::exists(folder.c_str()));
    EXPECT_EQ(dumpIndex(folder).text(), point.replaced ? after : before);

    // A compression after the repair gives what a clean one gives.
    ASSERT_EQ(compress(folder), 0);
    EXPECT_EQ(dumpIndex(folder).text(), after);
    EXPECT_FALSE(fs::exists(folder + "/TMP"));
}

INSTANTIATE_TEST_SUITE_P(
    Points, IndexCompressorCrashTest,
    ::testing::Values(KillPoint{"in the documents stage", 2, -1, false},
                      KillPoint{"in the name key stage", 8, -1, false},
                      KillPoint{"in the word stage", 20, -1, false},
                      KillPoint{"after the undo record", 0, 0, false},
                      KillPoint{"after the reference file was set aside", 0, 1, false},
                      KillPoint{"after the document table was set aside", 0, 2, false},
                      KillPoint{"after its record index was set aside", 0, 3, false},
                      KillPoint{"after the key file was set aside", 0, 4, false},
                      KillPoint{"after the new reference file came", 0, 5, false},
                      KillPoint{"after the new document table came", 0, 6, false},
                      KillPoint{"after the new record index came", 0, 7, false},
                      KillPoint{"after the new key file came", 0, 8, false},
                      KillPoint{"after the new information", 0, 9, true},
                      KillPoint{"after the backups went", 0, 10, true}),
    [](const auto &info) {
        std::string name = info.param.name;
        for (char &c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

} // namespace
