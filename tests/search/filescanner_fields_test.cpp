// Field searches of the unindexed scan over mail-like files with a field
// table: a term restricted to a field matches only words inside a field of
// that name, whatever letters the name is made of.
#include "search/filescanner.h"

#include "filescannertest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using filescannertest::ScanTest;
using Found = std::map<std::string, int32_t>;

class FileScannerFieldsTest : public ScanTest {
protected:
    void SetUp() override
    {
        ScanTest::SetUp();
        const std::string data = filescannertest::kDataDir + "/search/";
        defaultImportServices().setFieldTableFile((data + "FIELDS.DAT").c_str());
        for (const char *name : {"m1.eml", "m2.eml"})
            std::filesystem::copy_file(data + "mail/" + name, docs + "/" + name);
    }
};

TEST_F(FileScannerFieldsTest, AFieldTermMatchesOnlyInsideItsField)
{
    struct Case {
        const char *request;
        Found found;
    };
    const Case cases[] = {
        // m1 has apple in its subject and body, m2 in its body only.
        {"apple", {{"m1.eml", 2}, {"m2.eml", 1}}},
        {"subject contains apple", {{"m1.eml", 1}}},
        {"subject contains harvest", {{"m1.eml", 1}, {"m2.eml", 1}}},
        {"subject contains (apple or pear)", {{"m1.eml", 1}, {"m2.eml", 1}}},
        // A name of hexadecimal letters is a name, not an id.
        {"cc contains bob", {{"m1.eml", 1}}},
        {"cc contains carol", {}},
        {"bob", {{"m1.eml", 2}, {"m2.eml", 1}}},
        // No field of that name in any document.
        {"abstract contains apple", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(scan(c.request).found, c.found) << c.request;
}

}  // namespace
