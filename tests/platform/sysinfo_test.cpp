/*
 * Compares the system queries with what uname and sysinfo report when asked directly, and checks
 * file system identities on known paths.
 */
#include "platform/sysinfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/sysinfo.h>
#include <sys/utsname.h>

namespace {

TEST(SysInfo, VersionComesFromUname) {
    struct utsname names;
    ASSERT_EQ(uname(&names), 0);
    OsVersion version;
    ASSERT_EQ(readOsVersion(version), 0);
    EXPECT_STREQ(version.platform, names.sysname);
    EXPECT_STREQ(version.extra, names.version);
    int major = -1, minor = -1;
    // Reads the two leading numbers of the release text; the starting -1 remains where none is
    // found.
    std::sscanf(names.release, "%d.%d", &major, &minor);
    EXPECT_EQ(version.major, major);
    EXPECT_EQ(version.minor, minor);
}

TEST(SysInfo, MemoryStatusIsConsistent) {
    MemoryStatus memory;
    ASSERT_EQ(readMemoryStatus(memory), 0);
    struct sysinfo info;
    ASSERT_EQ(sysinfo(&info), 0);
    // totalram counts units of mem_unit bytes, and is widened before multiplying.
    EXPECT_EQ(memory.totalPhysical, static_cast<uint64_t>(info.totalram) * info.mem_unit);
    // Free memory changes between two calls, so only relations are checked.
    EXPECT_LE(memory.availablePhysical, memory.totalPhysical);
    EXPECT_GE(memory.loadPercent, 0);
    EXPECT_LE(memory.loadPercent, 100);
    EXPECT_LE(memory.availablePageFile, memory.totalPageFile);
    EXPECT_GT(memory.totalVirtual, 0u);
    EXPECT_LT(memory.availableVirtual, memory.totalVirtual);
}

TEST(SysInfo, FileSystemIdentity) {
    // The link leads to a folder on the same mount.
    EXPECT_EQ(fileSystemId("/proc/self"), fileSystemId("/proc"));
    EXPECT_EQ(fileSystemId(nullptr), 0u);
    EXPECT_EQ(fileSystemId("/no/such/place"), 0u);
}

}  // namespace
