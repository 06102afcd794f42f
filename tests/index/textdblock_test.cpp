/*
 * Checks how processes share an index: who waits for the lock, who is refused at once, and which
 * files are left behind when holders go. The other party usually runs in a child process, which
 * either holds what it opened until it is finished or killed, or does its work and reports a
 * status. Mode 1 opens for reading, 7 for exclusive writing and 0x407 for writing beside readers.
 * The later tests cover the key file copy a shared writer leaves, the undo record and the text of
 * the lock file.
 */
#include "index/textdb.h"

#include "index/indexfixture.h"
#include "index/indexdefaults.h"
#include "index/undocheck.h"
#include "platform/sharedfile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// ---- locking across processes ------------------------------------------------------

TEST_F(IndexFolderTest, ReaderWaitsBesideAnExclusiveWriterAndAWriterDoesNot)
{
    HoldingChild writer([&] {
        // Static, so that the object and its lock outlive the lambda; a local would be destroyed
        // on return, while the child is meant to go on holding.
        static TextDB db;
        return db.openIndex(folder.c_str(), 7, 0x40);
    });
    ASSERT_TRUE(writer.holding());
    FakeHost host;
    TextDB reader;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(reader.openIndex(folder.c_str(), 1, 0x40), -1);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Only a lower bound is checked, as a busy machine may take longer.
    EXPECT_GE(seconds, 1.4);
    for (int i = 2; i <= 7; ++i)
        EXPECT_TRUE(hasLine(host, "trying again, iteration = " + std::to_string(i))) << i;
    EXPECT_FALSE(hasLine(host, "iteration = 8"));
    EXPECT_TRUE(hasLine(host, "Timeout waiting for index to unlock"));
    EXPECT_NE(reader.lastError.find("Unable to access index in directory"), -1);

    // The reader's "trying again" lines must go, or the check that writers do not retry would find
    // them.
    host.clear();
    for (const int32_t mode : {7, 0x407}) {
        TextDB other;
        EXPECT_EQ(other.openIndex(folder.c_str(), mode, 0x40), -1);
    }
    EXPECT_FALSE(hasLine(host, "trying again"));
    EXPECT_TRUE(isIndexAccessDenied(folder.c_str()));
}

TEST_F(IndexFolderTest, TenReadersAndASharedWriterShareTheLock)
{
    std::vector<std::unique_ptr<HoldingChild>> readers;
    for (int i = 0; i < 10; ++i) {
        readers.emplace_back(new HoldingChild([&] {
            static TextDB db;
            return db.openIndex(folder.c_str(), 1, 0xF0);
        }));
        ASSERT_TRUE(readers.back()->holding()) << i;
    }
    {
        TextDB writer;
        ASSERT_EQ(writer.openIndex(folder.c_str(), 0x407, 0x40), 0);
        // The child returns 0 only if it got the exclusive lock, so a nonzero status is the
        // refusal expected while readers and a shared writer are in.
        EXPECT_NE(inChild([&] {
                      TextDB exclusive;
                      return exclusive.openIndex(folder.c_str(), 7, 0x40) == 0 ? 0 : 1;
                  }),
                  0);
        // The mask names more than was opened; the result holds only the part that was open, 0x40.
        EXPECT_EQ(writer.close(0xB8F0), 0x40);
    }
    // The shared writer is gone by now, so the readers alone cause the denial.
    EXPECT_TRUE(isIndexAccessDenied(folder.c_str()));
    for (auto &reader : readers)
        reader->kill9();    // a holder killed frees the lock
    EXPECT_FALSE(isIndexAccessDenied(folder.c_str()));
    TextDB exclusive;
    EXPECT_EQ(exclusive.openIndex(folder.c_str(), 7, 0x40), 0);
}

TEST_F(IndexFolderTest, ReadersNeverSeeARecordMixedFromTwoUpdates)
{
    const int updates = 25;
    const pid_t writer = fork();
    if (writer == 0) {
        for (int n = 1; n <= updates; ++n) {
            // A writer tries once; one that meets a reader in the middle of
            // reading the record is refused, so this one asks again, as a
            // host would run its job again.
            TextDB db;
            for (int tries = 0; db.openIndex(folder.c_str(), 0x407, 0x40) != 0; ++tries) {
                // With 2 ms between tries this gives up after at least a second of waiting. The
                // child leaves through _exit so that it does not run the exit handlers copied from
                // the test program.
                if (tries == 500)
                    _exit(1);
                usleep(2000);
            }
            // All four counters get the same number, so a record mixed from two updates would show
            // as a difference between them.
            db.info.docCount = n;
            db.info.dirCount = n;
            db.info.fragmentCount = n;
            db.info.obsoleteCount = n;
            if (db.close(0xB8F0) < 0)
                _exit(2);
        }
        _exit(0);
    }
    int seen = 0;
    int status = 0;
    // waitpid gives 0 while the writer runs; the call that ends the loop also fills in status for
    // the check below.
    while (waitpid(writer, &status, WNOHANG) == 0) {
        TextDB db;
        if (db.openIndex(folder.c_str(), 1, 0x40) != 0)
            continue;
        const IndexInfo &i = db.info;
        ASSERT_EQ(i.dirCount, i.docCount);
        ASSERT_EQ(i.fragmentCount, i.docCount);
        ASSERT_EQ(i.obsoleteCount, i.docCount);
        // The update count starts one ahead and each close adds one: after the third update
        // docCount is 3 and updateCount 4.
        ASSERT_EQ(i.updateCount, i.docCount + 1);
        ++seen;
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Without one successful open the comparisons in the loop would have proved nothing.
    EXPECT_GT(seen, 0);
    TextDB db;
    ASSERT_EQ(db.openIndex(folder.c_str(), 1, 0x40), 0);
    EXPECT_EQ(db.info.docCount, updates);
}

TEST_F(IndexFolderTest, SharedWriterKeyFileCopyAndCKF)
{
    TextDB reader;
    ASSERT_EQ(reader.openIndex(folder.c_str(), 1, 0xF0), 0);
    // The statuses 1, 2 and 3 tell which step failed: opening, inserting into the new key file, or
    // closing.
    ASSERT_EQ(inChild([&] {
                  TextDB writer;
                  if (writer.openIndex(folder.c_str(), 0x407, 0xF0) != 0)
                      return 1;
                  if (writer.newKeyFileVersion != 1 || writer.keyFile.insert(0, "fresh", 5) != 0)
                      return 2;
                  return writer.close(0xB8F0) < 0 ? 3 : 0;
              }),
              0);
    IndexInfo onDisk;
    ASSERT_EQ(onDisk.read(dir.file("INDEX_I.IX").c_str()), 0);
    EXPECT_EQ(onDisk.keyFileVersion, 1);
    EXPECT_EQ(onDisk.wordCount, 1);
    // The open reader keeps version 0 and its old key file, although the record on disk already
    // names version 1.
    EXPECT_EQ(reader.info.keyFileVersion, 0);
    EXPECT_NE(reader.keyFile.find(0, "fresh"), 0);

    // A reader holds the index: nothing is renamed yet.
    TextDB::CKF(folder.c_str());
    EXPECT_EQ(access(dir.file("IXK1.IX").c_str(), F_OK), 0);
    EXPECT_EQ(access(dir.file("INDEX_K.IX").c_str(), F_OK), 0);
    reader.close(0xB8F0);

    dir.write("IXK7.IX", "a newer copy");    // above the version: a writer's work
    dir.write("IXKA.IX", "held");            // number 0, obsolete but held
    dir.write("ixk0.ix", "stale");           // number 0, obsolete
    HoldingChild holder([&] {
        uint32_t error = 0;
        return sharedFileOpen(dir.file("IXKA.IX").c_str(), kGenericRead, kFileShareRead, kOpenExisting,
                              &error) >= 0
                   ? 0
                   : 1;
    });
    ASSERT_TRUE(holder.holding());
    // With the reader gone the current copy, number 1, takes the place of INDEX_K.IX. Higher
    // numbers stay, and obsolete ones go unless another process has them open.
    TextDB::CKF(folder.c_str());
    holder.finish();
    EXPECT_EQ(access(dir.file("IXK1.IX").c_str(), F_OK), -1);
    EXPECT_EQ(access(dir.file("IXK7.IX").c_str(), F_OK), 0);
    EXPECT_EQ(access(dir.file("IXKA.IX").c_str(), F_OK), 0);
    EXPECT_EQ(access(dir.file("ixk0.ix").c_str(), F_OK), -1);
    TextDB db;
    ASSERT_EQ(db.openIndex(folder.c_str(), 1, 0xF0), 0);
    // The version is back at 0, and the word with value 5 shows that the writer's copy became the
    // main key file.
    EXPECT_EQ(db.info.keyFileVersion, 0);
    EXPECT_EQ(db.keyFile.find(0, "fresh"), 0);
    EXPECT_EQ(db.keyFile.getValue(), 5);
}

TEST_F(IndexFolderTest, NoRecordNoAttemptAndTheUndoSeam)
{
    IoTestDir empty;
    empty.write("INDEX_U.IX", "Textrova Lock File\nx\n");
    FakeHost host;
    TextDB db;
    EXPECT_EQ(db.openIndex(empty.path().c_str(), 1, 0x40), -1);
    EXPECT_TRUE(hasLine(host, "Index does not exist, lockIndex returning FAIL"));
    EXPECT_FALSE(hasLine(host, "trying again"));

    // Until the repair is installed a leftover undo record counts as absent.
    dir.write("INDEX_X.IX", "undo");
    {
        TextDB reader;
        EXPECT_EQ(reader.openIndex(folder.c_str(), 1, 0x40), 0);
    }
    // Static, so the lambda can set it without a capture. It starts as true, so false later proves
    // that the check ran and was told of a reader.
    static bool sawWriter = true;
    setUndoCheck([](TextDB &, const char *path, bool writer) {
        sawWriter = writer;
        return std::string(path).find("INDEX_X.IX") != std::string::npos ? -1 : 0;
    });
    {
        TextDB reader;
        // lockIndex2 is called directly here, without openIndex, so the folder is set by hand.
        reader.indexDir = folder.c_str();
        EXPECT_EQ(reader.lockIndex2(0x401), -1);
        EXPECT_FALSE(sawWriter);
        EXPECT_FALSE(reader.isLocked());
        EXPECT_NE(reader.lastError.find("Indexing was interrupted.  Index is unusable."), -1);
        EXPECT_EQ(reader.lastError.find("$E Indexing"), -1);
    }
    // The check is global and would refuse the writer below and later tests if it stayed
    // installed.
    setUndoCheck(nullptr);
    dir.write("INDEX_X.IX", "");    // an empty record is no record
    TextDB writer;
    EXPECT_EQ(writer.openIndex(folder.c_str(), 7, 0x40), 0);
}

TEST_F(IndexFolderTest, WriterLockFileText)
{
    // The defaults are shared by the whole process, so the entire array is saved and put back for
    // other tests.
    char saved[sizeof indexDefaults().userName];
    std::memcpy(saved, indexDefaults().userName, sizeof saved);
    // A name of blanks counts as no name.
    std::strcpy(indexDefaults().userName, "  ");
    {
        TextDB writer;
        ASSERT_EQ(writer.openIndex(folder.c_str(), 0x407, 0x40), 0);
        EXPECT_EQ(dir.read("INDEX_U.IX"), "Textrova Lock File\nNo user specified\n");
    }
    std::memcpy(indexDefaults().userName, saved, sizeof saved);
    TextDB reader;
    ASSERT_EQ(reader.openIndex(folder.c_str(), 1, 0x40), 0);
    // Opening for reading leaves the writer's text as it was.
    EXPECT_EQ(dir.read("INDEX_U.IX"), "Textrova Lock File\nNo user specified\n");
}

} // namespace
