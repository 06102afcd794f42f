// The debugging allocator: its size rule, blocks, counts, checks and the
// memory-error reports with the error log's layout. Reports are counted per
// process, so every case that raises one runs in a child process of its own.
#include "objects/memory/safenew.h"

#include "objects/memory/enginealloc.h"
#include "objects/memory/safenewhooks.h"
#include "objects/strings/xstring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A missing file reads as empty text, which the tests use to show that no error log was written.
std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Where a child process leaves what it showed and logged.
std::string captureDir;

// The file is opened and closed for each entry, so the text is on disk even when the child leaves
// through _exit, which does not flush C++ streams. Entries can hold line breaks, hence the
// separator.
void appendLine(const char *file, const char *text)
{
    std::ofstream out(captureDir + "/" + file, std::ios::binary | std::ios::app);
    out << text << '\x1e';  // record separator between entries
}

void captureShow(const char *text) { appendLine("shown", text); }
void captureFatal(const char *text) { appendLine("fatal", text); }
void captureLog(const char *text) { appendLine("log", text); }
// The date and the system information are fixed so that the log can be compared word for word.
void fixedDate(char *out, std::size_t size) { std::snprintf(out, size, "12/21/2026 13:00:00"); }
void fixedSystem(char *out, std::size_t size) { std::snprintf(out, size, "SYSTEM INFO"); }

// Returns the entries in the order they were written. Text after the last separator is left out,
// and a missing file gives an empty list.
std::vector<std::string> entries(const std::string &file)
{
    std::vector<std::string> result;
    std::string all = readFile(captureDir + "/" + file);
    std::size_t start = 0;
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i] == '\x1e') {
            result.push_back(all.substr(start, i - start));
            start = i + 1;
        }
    return result;
}

// Gives each test a folder of its own and a way to run a scenario in a child process. The child
// writes its messages and the error log into the folder; the parent waits for it and then reads
// the files.
class SafeNewReport : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/safenew_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        captureDir = pattern;
        logPath = captureDir + "/TEXTROVA.ERR";
    }
    void TearDown() override
    {
        // rmdir removes only an empty folder, so a file that a new test creates there has to be
        // added to this list.
        for (const char *name : {"shown", "fatal", "log", "TEXTROVA.ERR", "heap.txt"})
            std::remove((captureDir + "/" + name).c_str());
        rmdir(captureDir.c_str());
    }

    // Runs the scenario in a child process, on a fresh thread (serial
    // counter 0), with the hooks capturing into the folder.
    void runChild(const std::function<void()> &scenario)
    {
        const std::string log = logPath;
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            SafeNewHooks hooks;
            hooks.showError = captureShow;
            hooks.fatalError = captureFatal;
            hooks.logEvent = captureLog;
            hooks.dateTimeText = fixedDate;
            hooks.systemInfoText = fixedSystem;
            // Installed after the fork, so the parent keeps its own hooks and its tests do not
            // write into the capture files.
            installSafeNewHooks(hooks);
            SafeNew::setErrorLogPath(log.c_str());
            std::thread worker(scenario);
            worker.join();
            // _exit skips the flushing of stdio buffers, so it is done by hand. Leaving through
            // _exit also keeps the child from running on into the parent's test code.
            std::fflush(nullptr);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        // A scenario signals failure with _exit and its own code, such as 3, which ends the whole
        // child from the worker thread and is noticed here. A failed assertion returns from this
        // helper only; the calling test goes on.
        ASSERT_EQ(WEXITSTATUS(status), 0);
    }

    std::string logPath;
};

// Lines of the error log, split at CR LF.
std::vector<std::string> lines(const std::string &text)
{
    std::vector<std::string> result;
    std::size_t start = 0;
    // A closing CR LF adds no empty line at the end, while one in the middle counts: "a", CR LF,
    // CR LF, "b" gives "a", "" and "b".
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            result.push_back(text.substr(start));
            break;
        }
        result.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return result;
}

// Makes each byte predictable from its offset, so the dumps can be worked out: byte 16 is 'A' + 16
// = 'Q', shown as 51.
void fillLetters(unsigned char *data, int32_t size)
{
    for (int32_t i = 0; i < size; ++i)
        data[i] = static_cast<unsigned char>('A' + i % 26);
}

// Inherits its allocation operators from SafeObject, so new and delete on it go through the
// debugging allocator.
struct Engine : SafeObject {
    char payload[40];
};

TEST(SafeNew, SizeRuleOfTheAllocationOperators)
{
    // Requests below 128 bytes are doubled, with 16 as the least size; from 128 on they are taken
    // as they are. So 10 gives 20 and 127 gives 254, but 128 stays 128.
    struct Case {
        std::size_t requested;
        int32_t size;
    } cases[] = {{0, 16}, {1, 16}, {8, 16}, {10, 20}, {100, 200}, {127, 254}, {128, 128}, {1000, 1000}};
    for (const Case &c : cases) {
        EXPECT_EQ(SafeNew::objectSize(c.requested), c.size) << c.requested;
        const SafeNew::Counts before = SafeNew::counts();
        void *block = SafeNew::allocObject(c.requested);
        const SafeNew::Counts after = SafeNew::counts();
        // The live bytes count the size after the rule, not the size asked for.
        EXPECT_EQ(after.liveBytes - before.liveBytes, c.size) << c.requested;
        SafeNew::release(block);
    }
    // 2 to the power of 33 does not fit the 32-bit size, which is answered with -1.
    EXPECT_EQ(SafeNew::objectSize(std::size_t{1} << 33), -1);
}

TEST(SafeNew, BlocksAreZeroFilledAlignedAndGuarded)
{
    for (int32_t size : {0, 1, 15, 16, 17, 100, 4096, 70000}) {
        unsigned char *data = static_cast<unsigned char *>(SafeNew::alloc(size));
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(data) % 16, 0u) << size;
        for (int32_t i = 0; i < size; ++i)
            ASSERT_EQ(data[i], 0) << size << " at " << i;
        // The guard byte follows the requested size directly, as alloc does not double. For size 0
        // it is the very first byte.
        EXPECT_EQ(data[size], 'w');
        EXPECT_EQ(SafeNew::checkBlock(data), SafeNew::kSound);
        EXPECT_EQ(SafeNew::verify(data, "sound"), 1);
        // Fills exactly the requested bytes, so the guard stays whole and the release finds a
        // sound block.
        std::memset(data, 0xAB, static_cast<std::size_t>(size));
        SafeNew::release(data);
    }
    SafeNew::release(nullptr);
}

TEST(SafeNew, HostAllocationsLeaveTheCountsAlone)
{
    const SafeNew::Counts before = SafeNew::counts();
    {
        // Containers, plain new and make_shared use the host's allocator. If the global operators
        // were replaced, these blocks would appear in the counts.
        std::vector<std::string> host(100, std::string(300, 'x'));
        std::unique_ptr<char[]> raw(new char[5000]);
        auto shared = std::make_shared<std::vector<int>>(1000);
        const SafeNew::Counts during = SafeNew::counts();
        EXPECT_EQ(during.liveBlocks, before.liveBlocks);
        EXPECT_EQ(during.allocations, before.allocations);
        EXPECT_EQ(during.liveBytes, before.liveBytes);
    }
    std::unique_ptr<Engine> engine(new Engine());
    void *buffer = engineAlloc(300, "objects\\SAFETEST", __LINE__);
    const SafeNew::Counts owned = SafeNew::counts();
    EXPECT_EQ(owned.liveBlocks, before.liveBlocks + 2);
    EXPECT_EQ(owned.allocations, before.allocations + 2);
    // The object is counted with its doubled size, while the buffer of 300 is above the doubling
    // limit and counts as 300.
    EXPECT_EQ(owned.liveBytes, before.liveBytes + SafeNew::objectSize(sizeof(Engine)) + 300);
    engineFree(buffer);
    engine.reset();
    const SafeNew::Counts after = SafeNew::counts();
    EXPECT_EQ(after.liveBlocks, before.liveBlocks);
    EXPECT_EQ(after.releases, before.releases + 2);
}

TEST(SafeNew, ArraysAndPlacementOfEngineObjects)
{
    Engine *many = new Engine[3];
    // The array's address is taken as the start of the block, which holds only while the compiler
    // puts no element count in front of the first element.
    EXPECT_EQ(SafeNew::checkBlock(many), SafeNew::kSound);
    delete[] many;
    alignas(Engine) unsigned char place[sizeof(Engine)];
    const SafeNew::Counts before = SafeNew::counts();
    // Placement new has to stay usable on a class with its own allocation operators, and it must
    // not allocate.
    Engine *placed = new (static_cast<void *>(place)) Engine();
    EXPECT_EQ(static_cast<void *>(placed), static_cast<void *>(place));
    EXPECT_EQ(SafeNew::counts().allocations, before.allocations);
    // The storage is a local array, so the object is only destroyed; a delete would hand the
    // allocator memory it never gave out.
    placed->~Engine();
}

TEST(SafeNew, LiveBlocksMakeTheHeapCheckSound)
{
    // Held during the check so that the heap has a block to look at. Where no block is sure to be
    // live, the tests here ask only for a state other than Corrupt.
    void *block = SafeNew::alloc(10);
    EXPECT_EQ(SafeNew::heapCheck(), SafeNew::HeapState::Ok);
    SafeNew::release(block);
}

TEST_F(SafeNewReport, OverrunIsReportedWithTheErrorLogLayout)
{
    runChild([] {
        // The caller is kept per thread, so it is set inside the scenario, which runs on the
        // worker, and not in the test body.
        SafeNew::setCaller("objects\\SAFETEST", 42, "overrunTest");
        unsigned char *data = static_cast<unsigned char *>(SafeNew::alloc(20));
        fillLetters(data, 20);
        // Offset 20 is the guard byte; changing its 'w' is what release reports as an overrun.
        data[20] = 'x';
        const int64_t liveBefore = SafeNew::counts().liveBlocks;
        SafeNew::release(data);
        // The block is not given back.
        if (SafeNew::counts().liveBlocks != liveBefore)
            _exit(3);
    });
    const std::vector<std::string> shown = entries("shown");
    ASSERT_EQ(shown.size(), 1u);
    // The item line shortens the module to the part after the backslash and joins it to the line
    // number, while the call line keeps the full name.
    EXPECT_EQ(shown[0],
              "Memory error.  Type: (overrun) Message: free\n"
              "Call= overrunTest Module= objects\\SAFETEST line= 42.\n"
              "Item = {   0:     SAFETEST#42         20b (over)} ");

    const std::vector<std::string> log = lines(readFile(logPath));
    const std::vector<std::string> expected = {
        std::string(72, '#'),
        std::string(43, '='),
        "Memory error detected 12/21/2026 13:00:00",
        std::string(43, '='),
        "Error #: 1",
        "Type:    (overrun)",
        "Message: free",
        "Call:    overrunTest at objects\\SAFETEST line 42",
        "Item:    {   0:     SAFETEST#42         20b (over)}",
        "",
        "Data:",
        "0000: 41 42 43 44 45 46 47 48 49 4a 4b 4c 4d 4e 4f 50    ABCDEFGHIJKLMNOP",
        "0010: 51 52 53 54                                        QRST            ",
        "",
        "SYSTEM INFO",
        "",
        "Allocation History",
        std::string(18, '='),
        "Heapcheck() reports... heap OK",
        "Heap summary info ",
    };
    // The six lines after the fixed part hold heap figures that vary from run to run, so only
    // their labels and the digit format are checked.
    ASSERT_GE(log.size(), expected.size() + 6);
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(log[i], expected[i]) << "line " << i;
    const char *labels[] = {"   Used entries: ", "   Largest used: ", "   Total used:   ",
                            "   Free entries: ", "   Largest free: ", "   Total free:   "};
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_TRUE(std::regex_match(log[expected.size() + i],
                                     std::regex(std::string(labels[i]) + "[0-9][0-9,]*")))
            << log[expected.size() + i];
}

TEST_F(SafeNewReport, LongBlocksDumpTheirFirstAndLastEightyBytes)
{
    runChild([] {
        // The line number is larger than the item column can show: it appears there as 9999 but in
        // full on the call line. The null function name leaves its place empty, hence the extra
        // blank before "at".
        SafeNew::setCaller("import\\RTFREAD.CPP", 12345, nullptr);
        unsigned char *data = static_cast<unsigned char *>(SafeNew::alloc(200));
        fillLetters(data, 200);
        data[200] = 0;
        SafeNew::release(data);
    });
    const std::vector<std::string> log = lines(readFile(logPath));
    auto at = [&](const std::string &text) {
        for (std::size_t i = 0; i < log.size(); ++i)
            if (log[i] == text)
                return static_cast<int>(i);
        return -1;
    };
    EXPECT_GE(at("Item:    {   0:     RTFREAD.CPP#9999   200b (over)}"), 0);
    EXPECT_GE(at("Call:     at import\\RTFREAD.CPP line 12345"), 0);
    const int data = at("Data:");
    ASSERT_GE(data, 0);
    // The first 80 bytes fill rows 0000 to 0040. The last 80 of 200 begin at offset 120, or 0x78,
    // inside row 0070, and run to row 00c0. With the dots that makes 5 + 1 + 6 = 12 lines.
    const char *offsets[] = {"0000: ", "0010: ", "0020: ", "0030: ", "0040: ", "     ...",
                             "0070: ", "0080: ", "0090: ", "00a0: ", "00b0: ", "00c0: "};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(log[data + 1 + i].rfind(offsets[i], 0), 0u) << log[data + 1 + i];
    // Bytes before the tail's start share its first line; the end is blank.
    EXPECT_EQ(log[data + 7].substr(6, 6), "49 4a ");
    EXPECT_EQ(log[data + 12],
              "00c0: 4b 4c 4d 4e 4f 50 51 52                            KLMNOPQR        ");
    EXPECT_EQ(log[data + 13], "");
    EXPECT_EQ(log[data + 14], "SYSTEM INFO");
}

TEST_F(SafeNewReport, SmallOverrunOfADoubledBlockGoesUnnoticed)
{
    runChild([] {
        Engine *object = new Engine();
        char *bytes = reinterpret_cast<char *>(object);
        // An object below 128 bytes gets a block of twice its size, so the guard lies at 2 *
        // sizeof(Engine) and this write does not reach it.
        bytes[sizeof(Engine)] = 'x';  // inside the doubled room
        delete object;
        char *buffer = static_cast<char *>(engineAlloc(100, "objects\\SAFETEST", 1));
        // engineAlloc doubles as well: 100 bytes get a block of 200, and offset 100 is still
        // inside it. SafeNew::alloc(100) would have its guard here.
        buffer[100] = 'x';
        engineFree(buffer);
        if (SafeNew::counts().reports != 0)
            _exit(3);
    });
    EXPECT_TRUE(entries("shown").empty());
    EXPECT_EQ(readFile(logPath), "");
}

void *reserveOnly(std::size_t count, std::size_t size);

// One memory error of each type, each the first report of its process.
TEST_F(SafeNewReport, EveryReportTypeWithItsLogLayout)
{
    // Each case raises one error through a function without captures, which therefore fits a plain
    // pointer, and lists the texts expected for it. The flag tells whether the report includes a
    // dump of the block.
    struct Case {
        const char *name;
        void (*raise)();
        const char *type;
        const char *message;
        const char *item;
        bool data;
    } cases[] = {
        {"overrun",
         [] {
             unsigned char *data = static_cast<unsigned char *>(SafeNew::alloc(20));
             data[20] = 0;
             SafeNew::release(data);
         },
         "(overrun)", "free", "   0:     SAFETEST#42         20b (over)", true},
        {"closed",
         [] {
             void *data = SafeNew::alloc(30);
             SafeNew::release(data);
             // The second release still finds the size and the module in the header of the closed
             // block, as the expected item shows them.
             SafeNew::release(data);
         },
         "(closed)", "free", "   0:     SAFETEST#42         30b (free)", true},
        {"garbage",
         [] {
             alignas(16) static unsigned char foreign[256];
             // The pointer lies in the middle of the array, so that looking for a header in front
             // of it reads the array's own zero bytes.
             SafeNew::release(foreign + 128);
         },
         "(Garbage)", "free", "   0:     (no module)#0        0b  (unk)", false},
        {"out of memory",
         [] {
             SafeNew::setRawAllocator(reserveOnly, nullptr);
             SafeNew::alloc(100);
             // The normal allocator is put back before the child goes on.
             SafeNew::setRawAllocator(nullptr, nullptr);
         },
         "(out of memory)", "alloc(100) failed", "(Null)", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The capture files are appended to, so what the previous case left has to go before the
        // next child runs.
        std::remove(logPath.c_str());
        std::remove((captureDir + "/shown").c_str());
        void (*raise)() = c.raise;
        runChild([raise] {
            SafeNew::setCaller("objects\\SAFETEST", 42, "report");
            raise();
        });
        const std::string item = c.item;
        const std::vector<std::string> shown = entries("shown");
        ASSERT_FALSE(shown.empty());
        // The last entry is compared because running out of memory first shows a warning that
        // memory is low.
        EXPECT_EQ(shown.back(), std::string("Memory error.  Type: ") + c.type + " Message: " +
                                    c.message + "\nCall= report Module= objects\\SAFETEST line= 42.\n" +
                                    "Item = {" + item + "} ");
        const std::vector<std::string> log = lines(readFile(logPath));
        const std::vector<std::string> expected = {
            std::string(72, '#'),
            std::string(43, '='),
            "Memory error detected 12/21/2026 13:00:00",
            std::string(43, '='),
            "Error #: 1",
            std::string("Type:    ") + c.type,
            std::string("Message: ") + c.message,
            "Call:    report at objects\\SAFETEST line 42",
            "Item:    {" + item + "}",
            "",
            c.data ? "Data:" : "",
        };
        ASSERT_GE(log.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(log[i], expected[i]) << "line " << i;
        EXPECT_EQ(std::find(log.begin(), log.end(), "Data:") != log.end(), c.data);
        EXPECT_NE(std::find(log.begin(), log.end(), "SYSTEM INFO"), log.end());
        EXPECT_NE(std::find(log.begin(), log.end(), "Allocation History"), log.end());
    }
}

TEST_F(SafeNewReport, VerifyReportsWithItsOwnMessage)
{
    runChild([] {
        alignas(16) static unsigned char foreign[256];
        void *sound = SafeNew::alloc(8);
        // verify answers 1 for a sound block and 0 for a bad one, and its text takes the place of
        // "free" as the message of the report.
        if (SafeNew::verify(sound, "sound") != 1 || SafeNew::verify(foreign + 128, "check") != 0)
            _exit(3);
        SafeNew::release(sound);
    });
    const std::vector<std::string> shown = entries("shown");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("Type: (Garbage) Message: check"), std::string::npos);
}

// Serves only requests with an element size of 32000 and fails the rest. The allocator can thus
// get its reserve, but no block, even after giving the reserve up.
void *reserveOnly(std::size_t count, std::size_t size)
{
    return size == 32000 ? std::calloc(count, size) : nullptr;
}

TEST_F(SafeNewReport, ExhaustedMemoryGivesUpTheReserveThenReports)
{
    runChild([] {
        SafeNew::setCaller("objects\\SAFETEST", 77, "oom");
        SafeNew::setRawAllocator(reserveOnly, nullptr);
        if (SafeNew::alloc(100) != nullptr)
            _exit(3);
        // The three ways to allocate fail differently: alloc and the nothrow form return null,
        // while a plain new throws bad_alloc.
        if (SafeNew::allocObject(10, std::nothrow) != nullptr)
            _exit(4);
        bool thrown = false;
        try {
            delete new Engine();
        } catch (const std::bad_alloc &) {
            thrown = true;
        }
        SafeNew::setRawAllocator(nullptr, nullptr);
        if (!thrown)
            _exit(5);
    });
    const std::vector<std::string> shown = entries("shown");
    // The later failures may add entries of their own, so only the first two are fixed: the
    // warning and then the report.
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[0], "Warning -- memory is very low!");
    EXPECT_EQ(shown[1],
              "Memory error.  Type: (out of memory) Message: alloc(100) failed\n"
              "Call= oom Module= objects\\SAFETEST line= 77.\nItem = {(Null)} ");
    const std::vector<std::string> logged = entries("log");
    ASSERT_GE(logged.size(), 2u);
    EXPECT_EQ(logged[0], "Low memory!");
    EXPECT_EQ(logged[1], "Out of memory!");
    const std::vector<std::string> log = lines(readFile(logPath));
    ASSERT_GT(log.size(), 12u);
    EXPECT_EQ(log[5], "Type:    (out of memory)");
    EXPECT_EQ(log[6], "Message: alloc(100) failed");
    EXPECT_EQ(log[8], "Item:    {(Null)}");
    EXPECT_EQ(log[9], "");
    // Without a block there is nothing to dump: the place of "Data:" stays empty and the system
    // information follows at once.
    EXPECT_EQ(log[10], "");
    EXPECT_EQ(log[11], "SYSTEM INFO");
}

TEST_F(SafeNewReport, NegativeLengthIsShownAndRefused)
{
    runChild([] {
        if (SafeNew::alloc(-5) != nullptr)
            _exit(3);
    });
    const std::vector<std::string> shown = entries("shown");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "SafeNew::alloc -- bad length -5");
    // A bad length is only shown. It is not a numbered report, so the error log is not even
    // started.
    EXPECT_EQ(readFile(logPath), "");
}

TEST_F(SafeNewReport, AtMostFiveReportsAndTheBannerOnlyOnce)
{
    runChild([] {
        // Seven double releases, two more than the limit, each on a block of its own so that each
        // would be an error to report.
        for (int i = 0; i < 7; ++i) {
            void *data = SafeNew::alloc(8);
            SafeNew::release(data);
            SafeNew::release(data);
        }
        if (SafeNew::counts().reports != 5)
            _exit(3);
    });
    EXPECT_EQ(entries("shown").size(), 5u);
    const std::vector<std::string> log = lines(readFile(logPath));
    int banners = 0, histories = 0, numbers = 0;
    for (const std::string &line : log) {
        banners += line == std::string(72, '#');
        histories += line == "Allocation History";
        numbers += line.rfind("Error #: ", 0) == 0;
    }
    EXPECT_EQ(log.front(), std::string(72, '#'));
    EXPECT_EQ(banners, 1);
    // Five errors are numbered, but the allocation history is written for three of them only.
    EXPECT_EQ(histories, 3);
    EXPECT_EQ(numbers, 5);
    EXPECT_NE(std::find(log.begin(), log.end(), "Error #: 5"), log.end());
    EXPECT_EQ(std::find(log.begin(), log.end(), "Error #: 6"), log.end());
}

TEST_F(SafeNewReport, MemCheckAsksTheFatalQuestionOnADamagedHeap)
{
    runChild([] {
        memCheck("objects\\SAFETEST", 10, "sound");
        unsigned char *data = static_cast<unsigned char *>(SafeNew::alloc(24));
        data[24] = 0;
        memCheck("objects\\SAFETEST", 11, "damaged");
        // Restoring the guard makes the heap sound again, so neither the third check nor the
        // release raises anything.
        data[24] = 'w';
        memCheck("objects\\SAFETEST", 12, nullptr);
        SafeNew::release(data);
    });
    const std::vector<std::string> fatal = entries("fatal");
    ASSERT_EQ(fatal.size(), 1u);
    EXPECT_EQ(fatal[0], "Heap corrupted-- AllocItem::verify called from objects\\SAFETEST line 11 "
                        "Message damaged");
    const std::vector<std::string> logged = entries("log");
    // The OK entry is expected after each call, the damaged one included, so the fatal question is
    // the only sign of damage. A null message is logged as "(none)".
    const std::vector<std::string> expected = {"memCheck... sound", "memCheck OK -- sound",
                                               "memCheck... damaged", "memCheck OK -- damaged",
                                               "memCheck... (none)", "memCheck OK -- (none)"};
    EXPECT_EQ(logged, expected);
}

TEST_F(SafeNewReport, HeapReportToFileReplacesTheFile)
{
    const std::string path = captureDir + "/heap.txt";
    {
        // The stream is closed at the end of this block, so the old text is in the file before the
        // report replaces it.
        std::ofstream old(path);
        old << "old text that must go\n";
    }
    heapReportToFile(path.c_str());
    const std::vector<std::string> report = lines(readFile(path));
    ASSERT_EQ(report.size(), 8u);
    // The state itself is left open, as no block is held live here.
    EXPECT_EQ(report[0].rfind("Heapcheck() reports... heap ", 0), 0u);
    EXPECT_EQ(report[1], "Heap summary info ");
    EXPECT_EQ(report[2].rfind("   Used entries: ", 0), 0u);
    EXPECT_EQ(report[7].rfind("   Total free:   ", 0), 0u);
}

TEST(SafeNew, HeapStatusTextMarksItsLabelsAndGroupsNumbers)
{
    // Large enough to be the largest block in use, which makes the figure below exact.
    void *block = SafeNew::alloc(1234567);
    XString text(1024);
    text = "old text";
    heapStatusText(text);
    SafeNew::release(block);
    const std::vector<std::string> status = lines(text.c_str());
    ASSERT_EQ(status.size(), 8u);
    EXPECT_EQ(status[0], "Heapcheck() reports... heap OK");
    EXPECT_EQ(status[1], "Heap summary info ");
    EXPECT_EQ(status[2].rfind("   ++++ Used entries: ", 0), 0u);
    EXPECT_EQ(status[3], "   ++++ Largest used: 1,234,567");
    // Other live blocks add to the total, so only its beginning is compared. That holds while they
    // stay below 65,433 bytes, since 1,234,567 + 65,433 is 1,300,000.
    EXPECT_EQ(status[4].rfind("   ++++ Total used:   1,2", 0), 0u);
    EXPECT_EQ(status[5].rfind("   ++++ Free entries: ", 0), 0u);
    EXPECT_EQ(status[6].rfind("   ++++ Largest free: ", 0), 0u);
    EXPECT_EQ(status[7].rfind("   ++++ Total free:   ", 0), 0u);
}

// The heap report lies below the strings but groups with their separator,
// the one the national settings put in.
TEST(SafeNew, HeapStatusGroupsWithTheStringsSeparator)
{
    // The separator is shared by the whole process, so it is put back before the check, for the
    // tests that expect commas.
    const char saved = XString::thousandsSeparator();
    XString::setThousandsSeparator('.');
    void *block = SafeNew::alloc(1234567);
    std::ostringstream report;
    heapStatusReport(report);
    SafeNew::release(block);
    XString::setThousandsSeparator(saved);
    EXPECT_NE(report.str().find("   Largest used: 1.234.567\r\n"), std::string::npos) << report.str();
}

TEST(SafeNew, ThreadsAllocateAndReleaseConcurrently)
{
    const SafeNew::Counts before = SafeNew::counts();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            SafeNew::setCaller("objects\\SAFETEST", t, "stress");
            std::vector<void *> held;
            for (int i = 0; i < 5000; ++i) {
                held.push_back(SafeNew::alloc((i * 37 + t) % 300));
                // On each third step the oldest block is released, so blocks from different times
                // are live together. The list cannot be empty here, as a block was just added. Of
                // 5000 blocks 1667 go this way and 3333 after the loop.
                if (i % 3 == 0) {
                    SafeNew::release(held.front());
                    held.erase(held.begin());
                }
            }
            for (void *block : held)
                SafeNew::release(block);
        });
    for (std::thread &t : threads)
        t.join();
    const SafeNew::Counts after = SafeNew::counts();
    EXPECT_EQ(after.liveBlocks, before.liveBlocks);
    EXPECT_EQ(after.liveBytes, before.liveBytes);
    // Four threads with 5000 blocks each. The counts are read after the join, so a lost update
    // would show as a smaller number.
    EXPECT_EQ(after.allocations - before.allocations, 20000);
    EXPECT_EQ(after.releases - before.releases, 20000);
    EXPECT_EQ(after.reports, before.reports);
    EXPECT_NE(SafeNew::heapCheck(), SafeNew::HeapState::Corrupt);
}

TEST(SafeNew, EveryThreadRecordsItsOwnCaller)
{
    void *first = nullptr;
    void *second = nullptr;
    SafeNew::setCaller("objects\\MAIN", 1, "main");
    std::thread other([&] {
        SafeNew::setCaller("objects\\OTHER", 2, "other");
        // The two pauses make the main thread allocate after the other one has set its caller.
        // With one shared record, the first block would carry the name of the other thread's
        // module.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        second = SafeNew::alloc(4);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    first = SafeNew::alloc(4);
    other.join();
    // The module sits right behind mark and size in the header.
    auto moduleOf = [](void *data) {
        const char *module;
        // The header stores the module as a pointer, 8 bytes from its start, so the name must
        // outlive the block; the literals used here do. The copy avoids reading the pointer
        // through a cast address.
        std::memcpy(&module, static_cast<char *>(data) - SafeNew::kHeaderSize + 8, sizeof module);
        return std::string(module);
    };
    EXPECT_EQ(moduleOf(first), "objects\\MAIN");
    EXPECT_EQ(moduleOf(second), "objects\\OTHER");
    SafeNew::release(first);
    SafeNew::release(second);
}

}  // namespace
