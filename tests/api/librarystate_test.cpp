// The load-time state: built in order, usable at once, and unloading gives
// back the cite-table pool without harming a later rebuild.
#include "api/librarystate.h"

#include "api/useroptions.h"
#include "index/indexoptions.h"
#include "search/connectortable.h"

#include "objects/strings/casetable.h"
#include "objects/messages/enumstringtable.h"
#include "trie/citetable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <dlfcn.h>

namespace {

TEST(LibraryState, BuildsTheProcessWideObjectsAndTearsThemDown)
{
    {
        LibraryState state;
        EXPECT_EQ(citeTablePool().initial(), 5);
        EXPECT_TRUE(CaseTable::isUpper('A'));
        EXPECT_STRNE(messageTextTable().getText(143), "");
        CiteTable *table = citeTablePool().take();
        ASSERT_NE(table, nullptr);
        citeTablePool().giveBack(table);
        // The index code reads the option set through its interface.
        EXPECT_NE(&indexOptions(), &defaultIndexOptions());
        userOptions().maxWordLength = 20;
        EXPECT_EQ(indexOptions().maxWordLength(), 20);
    }
    // A second load in the same process (a host that unloads and reloads).
    LibraryState again;
    CiteTable *table = citeTablePool().take();
    ASSERT_NE(table, nullptr);
    citeTablePool().giveBack(table);
}

// The connector table fills from the option set's connector list.
TEST(LibraryState, TheConnectorTableReadsTheOptionSet)
{
    LibraryState state;
    ConnectorTable &table = ConnectorTable::global();
    userOptions().connectors = "{UND AND}";
    table.reset();
    EXPECT_EQ(table.lookup("UND"), connAnd);
    EXPECT_EQ(table.lookup("AND"), connWord);
    userOptions().connectors = "";
    table.reset();
    EXPECT_EQ(table.lookup("AND"), connAnd);
}

}  // namespace

namespace {

// The shared library builds its state at load; a host that unloads and
// loads it again finds it whole (it stays mapped until the process ends).
TEST(LibraryState, TheSharedLibraryLoadsAndUnloads)
{
    for (int round = 0; round < 2; ++round) {
        void *library = dlopen(TRV_ENGINE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        EXPECT_NE(dlsym(library, "_trvRegisterViewer"), nullptr);
        EXPECT_EQ(dlclose(library), 0);
    }
}

}  // namespace
