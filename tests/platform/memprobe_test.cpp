// memoryExecutable answers for the engine's own code without asking the
// kernel; every answer must still be the one the process's maps file gives,
// for the engine's code, another library's code and memory that holds no
// code.
#include "platform/memprobe.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The execute right of the mapping that holds the address, read from
// /proc/self/maps; false when no mapping holds it.
bool mapsSayExecutable(const void *address)
{
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    FILE *maps = std::fopen("/proc/self/maps", "re");
    if (maps == nullptr)
        return false;
    char line[1024];
    bool executable = false;
    while (std::fgets(line, sizeof line, maps) != nullptr) {
        unsigned long low = 0;
        unsigned long high = 0;
        char perms[5] = {0};
        if (std::sscanf(line, "%lx-%lx %4s", &low, &high, perms) != 3)
            continue;
        if (at >= low && at < high) {
            executable = perms[2] == 'x';
            break;
        }
    }
    std::fclose(maps);
    return executable;
}

int ownFunction(int x) { return x + 1; }

const char kOwnText[] = "read-only bytes of the engine's own image";
int gOwnData = 7;

TEST(MemProbe, ExecutableAnswersAsTheMapsFileSays)
{
    int onStack = 0;
    std::vector<char> onHeap(64);
    struct Case {
        const char *what;
        const void *address;
        int code;   // 1 code, 0 no code, -1 either (the linker's layout decides)
    };
    const Case cases[] = {
        {"own function", reinterpret_cast<const void *>(&ownFunction), 1},
        {"own memoryExecutable", reinterpret_cast<const void *>(&memoryExecutable), 1},
        {"libc function", reinterpret_cast<const void *>(&std::qsort), 1},
        {"own read-only data", kOwnText, -1},
        {"own data", &gOwnData, 0},
        {"stack", &onStack, 0},
        {"heap", onHeap.data(), 0},
    };
    for (const Case &c : cases) {
        const bool maps = mapsSayExecutable(c.address);
        EXPECT_EQ(memoryExecutable(c.address), maps) << c.what;
        if (c.code >= 0) {
            EXPECT_EQ(maps, c.code == 1) << c.what;
        }
    }
    EXPECT_FALSE(memoryExecutable(nullptr));
    EXPECT_EQ(ownFunction(1), 2);
}

} // namespace
