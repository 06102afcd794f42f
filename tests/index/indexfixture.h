// The index tests' fixtures: an index folder written file by file through
// the landed record classes (so that TextDB is tested against files it did
// not make itself), a child process that holds an index while the test
// acts, and the debug-log capture.
#ifndef TESTS_INDEX_INDEXFIXTURE_H
#define TESTS_INDEX_INDEXFIXTURE_H

#include "import/docinfo.h"
#include "index/indexinfo.h"
#include "index/textdb.h"
#include "io/iofile.h"
#include "io/openmode.h"
#include "io/vlrfile.h"
#include "io/iotestdir.h"
#include "trie/keyfile.h"
#include "fakehost.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// An index folder with a record (version 500, the given update count), an
// empty key file, a reference file and a document table with record 0.
inline void writeTestIndex(const std::string &folder, int32_t updateCount = 1, int16_t version = 500)
{
    IndexInfo info;
    info.version = version;
    info.signature = IndexInfo::kSignature;
    info.updateCount = updateCount;
    info.foldCase = 1;
    info.stripAccents = 1;
    info.relativePaths = 1;
    info.flagsValid = 1;
    std::strcpy(info.name, "Fixture");
    std::strcpy(info.indexTag, "Textrova_5");
    info.write((folder + "/INDEX_I.IX").c_str());
    KeyFile keys;
    keys.create((folder + "/INDEX_K.IX").c_str(), 512);
    keys.close();
    IOFile ref;
    ref.open((folder + "/INDEX_R.IX").c_str(), kModeCreateTruncate);
    ref.writeLine("Textrova Index File (R)");
    ref.close();
    vlrFile table;
    table.open((folder + "/INDEX_D.IX").c_str(), kModeCreateTruncate, true);
    DocInfo empty;
    empty.defineFields(table);
    empty.write(table);
    table.close();
    IOFile lockFile;
    lockFile.open((folder + "/INDEX_U.IX").c_str(), kModeCreateTruncate);
    lockFile.writeString("Textrova Lock File\nfixture\n");
    lockFile.close();
}

// A forked child that runs `body` once, tells the parent it is ready
// (through a pipe) and waits to be told to end, or is killed.
class HoldingChild {
public:
    // body returns 0 when it holds what it should; the child then waits.
    explicit HoldingChild(const std::function<int()> &body)
    {
        int ready[2];
        int release[2];
        if (pipe(ready) != 0 || pipe(release) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            close(release[1]);
            const char status = body() == 0 ? 'y' : 'n';
            if (write(ready[1], &status, 1) != 1)
                _exit(3);
            char c;
            (void)read(release[0], &c, 1);
            _exit(0);
        }
        close(ready[1]);
        close(release[0]);
        releaseFd_ = release[1];
        char status = 'n';
        if (read(ready[0], &status, 1) == 1)
            holding_ = status == 'y';
        close(ready[0]);
    }
    ~HoldingChild() { finish(); }
    HoldingChild(const HoldingChild &) = delete;
    HoldingChild &operator=(const HoldingChild &) = delete;

    bool holding() const { return holding_; }
    // Lets the child end and waits for it.
    void finish()
    {
        if (pid_ <= 0)
            return;
        if (releaseFd_ >= 0) {
            close(releaseFd_);
            releaseFd_ = -1;
        }
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }
    void kill9()
    {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        if (releaseFd_ >= 0) {
            close(releaseFd_);
            releaseFd_ = -1;
        }
    }

private:
    pid_t pid_ = -1;
    int releaseFd_ = -1;
    bool holding_ = false;
};

// Runs body in a child process and gives its exit code (255 when it died).
inline int inChild(const std::function<int()> &body)
{
    const pid_t pid = fork();
    if (pid == 0)
        _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 255;
}

// A log entry of the host holding the text.
inline bool hasLine(const FakeHost &host, const std::string &text)
{
    for (const std::string &line : host.logLines())
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

inline bool shownText(const FakeHost &host, const std::string &text)
{
    for (const FakeHost::Message &m : host.messages())
        if (m.text().find(text) != std::string::npos)
            return true;
    return false;
}

class IndexFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.ok());
        folder = dir.path();
        writeTestIndex(folder);
    }
    IoTestDir dir;
    std::string folder;
};

#endif
