/*
 * Takes a key through its whole life in the registry store: missing, created, written, closed,
 * reopened under other spellings, read, and gone after a reset. The calls answer with Win32 codes,
 * where 0 is success, 2 not found, 5 access denied, 6 a bad handle and 87 a bad parameter. The
 * store is shared state, so the test resets it at both ends.
 */
#include "platform/registrykey.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(RegistryStore, KeysValuesAndCodes)
{
    registryReset();
    RegistryHandle key = 0;
    EXPECT_EQ(registryOpenKey(kRegistryLocalMachine, "Software\\ODBC", kRegistryKeyRead, key), 2u);
    EXPECT_EQ(key, 0u);
    ASSERT_EQ(registryCreateKey(kRegistryLocalMachine, "\\Software\\ODBC\\", false, key), 0u);
    ASSERT_NE(key, 0u);
    EXPECT_EQ(registrySetValue(key, "Name", kRegistryString, "abc", 4), 0u);
    EXPECT_EQ(registryCloseKey(key), 0u);
    EXPECT_EQ(registryCloseKey(key), 6u) << "closed twice";

    RegistryHandle read = 0;
    ASSERT_EQ(registryOpenKey(kRegistryLocalMachine, "software\\odbc", kRegistryKeyRead, read), 0u)
        << "names ignore case";
    RegistryHandle parent = 0;
    ASSERT_EQ(registryOpenKey(kRegistryLocalMachine, "SOFTWARE", kRegistryKeyRead, parent), 0u)
        << "levels above are created too";
    RegistryHandle other = 0;
    EXPECT_EQ(registryOpenKey(kRegistryCurrentUser, "Software\\ODBC", kRegistryKeyRead, other), 2u)
        << "the two roots are apart";
    EXPECT_EQ(registryOpenKey(12345, "x", kRegistryKeyRead, other), 6u);

    char buffer[8];
    // The size goes in as the buffer's capacity and comes back as the value's length, terminator
    // included, so it must be set again before each query.
    uint32_t size = sizeof buffer;
    uint32_t type = 0;
    ASSERT_EQ(registryQueryValue(read, "NAME", &type, buffer, &size), 0u);
    EXPECT_EQ(type, kRegistryString);
    EXPECT_EQ(size, 4u);
    EXPECT_STREQ(buffer, "abc");
    size = 2;
    EXPECT_EQ(registryQueryValue(read, "name", &type, buffer, &size), kWin32MoreData);
    EXPECT_EQ(size, 4u);
    size = sizeof buffer;
    EXPECT_EQ(registryQueryValue(read, "missing", &type, buffer, &size), 2u);
    EXPECT_EQ(registrySetValue(read, "x", kRegistryString, "a", 2), 5u) << "opened for reading";
    EXPECT_EQ(registrySetValue(999, "x", kRegistryString, "a", 2), 6u);
    // This handle too was opened for reading, yet the null data is reported ahead of the missing
    // right.
    EXPECT_EQ(registrySetValue(parent, "x", kRegistryString, nullptr, 2), 87u);
    registryCloseKey(read);
    registryCloseKey(parent);

    registryReset();
    EXPECT_EQ(registryOpenKey(kRegistryLocalMachine, "Software\\ODBC", kRegistryKeyRead, key), 2u);
    EXPECT_EQ(registryOpenHandleCount(), 0);
}

}  // namespace
