/*
 * Drives a registry key object through create, write, close, open and query, then through failing
 * writes. Each test calls registryReset first, since stored keys stay when the object closes.
 * Opening for reading does not allow writing, so the key must come from create or openAll before
 * setValue can succeed. Queries for a missing name or a wrong type return -1 and leave the output
 * as it was, whereas setValue reports failure through the host's log.
 */
#include "objects/setup/registrykey.h"

#include "fakehost.h"
#include "objects/strings/xstring.h"

#include <gtest/gtest.h>

namespace {

TEST(RegistryKey, OpenCreateWriteAndRead)
{
    registryReset();
    RegistryKey key;
    EXPECT_FALSE(key.isOpen());
    EXPECT_EQ(key.openRead(RegistryKey::kLocalMachine, "Software\\ODBC"), -1);
    EXPECT_FALSE(key.isOpen());

    ASSERT_EQ(key.create(2, "Software\\Textrova\\Engine"), 0);
    key.setValue("Folder", "/srv/work");
    key.setValue("Count", -5);
    key.close();
    EXPECT_FALSE(key.isOpen());

    ASSERT_EQ(key.openRead(2, "Software\\Textrova\\Engine"), 0) << "root 2 is the current user";
    EXPECT_EQ(key.openRead(RegistryKey::kLocalMachine, "Software\\Textrova\\Engine"), -1);
    // Root number 7 leads to the same key as root 2.
    ASSERT_EQ(key.openRead(7, "Software\\Textrova\\Engine"), 0);
    XString text("kept");
    ASSERT_EQ(key.queryString("Folder", text), 0);
    EXPECT_EQ(text, "/srv/work");
    int32_t value = 0;
    ASSERT_EQ(key.queryDword("Count", &value), 0);
    EXPECT_EQ(value, -5);
    value = 9;
    EXPECT_EQ(key.queryDword("Folder", &value), -1) << "a text is no 32-bit value";
    EXPECT_EQ(value, 9);
    text = "kept";
    EXPECT_EQ(key.queryString("Missing", text), -1);
    EXPECT_EQ(text, "kept");
    ASSERT_EQ(key.queryString("Count", text), 0) << "any type reads as text";

    // A long value name is cut to 39 characters for queries.
    ASSERT_EQ(key.openAll(2, "Software\\Textrova\\Engine"), 0);
    const std::string longName(45, 'n');
    key.setValue(longName.substr(0, 39).c_str(), 1);
    ASSERT_EQ(key.queryDword(longName.c_str(), &value), 0);
    EXPECT_EQ(value, 1);
    // Too long a text for the query buffer.
    key.setValue("Long", std::string(400, 'x').c_str());
    EXPECT_EQ(key.queryString("Long", text), -1);
}

TEST(RegistryKey, FailuresAreLogged)
{
    registryReset();
    // Declared before the keys, so it is destroyed after them and can still take their log lines.
    FakeHost host;
    RegistryKey key;
    key.create(1, "Software\\ODBC");
    ASSERT_EQ(key.openRead(1, "Software\\ODBC"), 0);
    const int32_t handlesBefore = registryOpenHandleCount();
    // Only Software\ODBC was created, yet its parent opens too.
    ASSERT_EQ(key.openRead(1, "Software"), 0);
    EXPECT_EQ(registryOpenHandleCount(), handlesBefore) << "a second open closes the first key";
    // Fails because the key was opened for reading.
    key.setValue("x", "y");
    bool logged = false, code = false;
    for (const std::string &line : host.logLines()) {
        logged = logged || line == "RegistryKey::setValue failed -- x";
        code = code || line.find("   return value = 5") == 0;
    }
    EXPECT_TRUE(logged);
    EXPECT_TRUE(code);
    key.close();
    EXPECT_EQ(registryOpenHandleCount(), 0);
    RegistryKey closed;
    closed.setValue("x", 1);   // no key: logged, nothing else
}

}  // namespace
