// Catalogue look-ups: what is copied, and what is left alone.
#include "filter/doccatalog.h"

#include "filter/fakeviewer.h"

#include <gtest/gtest.h>

namespace {

// Records the order in which the filter reads the current record.
class OrderCatalog final : public ViewerCatalog {
public:
    // Each method appends its own digit, its position in this class counting from 0, so the string
    // spells out the call order.
    std::string reads;
    // The comma operator appends the digit first and then yields the value to return.
    int32_t GetId() override { return reads += "0", 0x123; }
    const char *GetSourceUrl() override { return reads += "1", "http://www.example.com/a.gif"; }
    const char *GetExtension() override { return reads += "2", "gif"; }
    const char *GetMimeType() override { return reads += "3", "image/gif"; }
    void reservedSlot4() override { reads += "4"; }
    uint32_t GetExpires() override { return reads += "5", 100u; }
    uint32_t GetLastModified() override { return reads += "6", 200u; }
    const char *GetReplacementUrl() override { return reads += "7", nullptr; }
    int32_t FindById(int32_t id) override { return reads += "8", id == 0x123; }
    // Wrapping the pointer in a string compares the text; comparing two char pointers would
    // compare addresses.
    int32_t FindByUrl(const char *url) override { return reads += "9", std::string(url) == "http://www.example.com/a.gif"; }
};

TEST(CatalogLookup, CopiesTheRecordInOrder)
{
    OrderCatalog catalog;
    DocEntry entry;
    entry.clientCurrent = 1;
    ASSERT_EQ(LookupDocById(&catalog, 0x123, entry), 1);
    // The find (8) must come first, as it selects the record; then id, source URL, MIME type,
    // extension, replacement URL, expiry and modification time. No 4 appears, so the reserved slot
    // is not called.
    EXPECT_EQ(catalog.reads, "80132756");
    EXPECT_EQ(entry.id, 0x123);
    EXPECT_EQ(entry.sourceUrl, "http://www.example.com/a.gif");
    EXPECT_EQ(entry.extension, "gif");
    EXPECT_EQ(entry.mimeType, "image/gif");
    EXPECT_EQ(entry.replacementUrl, "");  // a null string reads as empty
    EXPECT_EQ(entry.expires, 100u);
    EXPECT_EQ(entry.lastModified, 200u);
    EXPECT_EQ(entry.clientCurrent, 1u);  // not touched
    // Without this the second look-up's digits would follow the first's.
    catalog.reads.clear();
    DocEntry byUrl;
    ASSERT_EQ(LookupDocByUrl(&catalog, "http://www.example.com/a.gif", byUrl), 1);
    EXPECT_EQ(catalog.reads, "90132756");
    EXPECT_EQ(byUrl.id, 0x123);
}

TEST(CatalogLookup, NotFoundLeavesTheEntry)
{
    OrderCatalog catalog;
    DocEntry entry;
    // Preset values make a partial copy visible after the failed look-ups.
    entry.id = 5;
    entry.sourceUrl = "kept";
    EXPECT_EQ(LookupDocById(&catalog, 0x124, entry), 0);
    EXPECT_EQ(LookupDocByUrl(&catalog, "http://elsewhere/", entry), 0);
    // The id here would match, so the 0 comes from the null catalogue alone.
    EXPECT_EQ(LookupDocById(nullptr, 0x123, entry), 0);
    EXPECT_EQ(LookupDocByUrl(nullptr, "http://www.example.com/a.gif", entry), 0);
    EXPECT_EQ(entry.id, 5);
    EXPECT_EQ(entry.sourceUrl, "kept");
    // One digit for each failed find: no getter runs after a miss, and the null look-ups add
    // nothing.
    EXPECT_EQ(catalog.reads, "89");
}

}  // namespace
