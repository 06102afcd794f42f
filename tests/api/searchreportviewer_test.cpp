/*
 * Checks the search report viewer's record, then registers it after the plain-text fallback and
 * opens two files to see which viewer claims each.
 */
#include "api/searchreportviewer.h"

#include "import/importfile.h"
#include "import/text/plaintextviewers.h"
#include "io/iotestdir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(SearchReportViewerTest, RecordAndRegistration)
{
    trvViewerInfo info;
    fillSearchReportViewerInfo(info, makeAnsiImport);
    EXPECT_STREQ(info.name, "Search Report");
    // Unary plus passes a copy, since a reference to a packed field may be misaligned.
    EXPECT_EQ(+info.typeId, 101);
    EXPECT_EQ(+info.flags, 0x2400u);
    EXPECT_EQ(+info.sig.signatureOffset, 0u);
    EXPECT_EQ(+info.sig.signatureLength, 23);
    EXPECT_EQ(+info.sig.signatureConfidence, 100);
    // The length is 1 + 8 + 1 + 13 = 23; a string compare would stop at the embedded zero.
    EXPECT_EQ(std::memcmp(info.sig.signature, "\xFFQMZ-VLRD\0SearchReport5", 23), 0);
    EXPECT_NE(info.version[0], '\0');

    EXPECT_EQ(registerSearchReportViewer(nullptr), -1);
    registerAnsiFallbackViewer();
    ASSERT_EQ(registerSearchReportViewer(makeAnsiImport), 0);
    IoTestDir dir;
    const std::string report = dir.write("REPORT.SRP", std::string("\xFFQMZ-VLRD\0SearchReport5 rest", 28));
    ImportFile file;
    ASSERT_EQ(file.openFile(report.c_str()), 0);
    EXPECT_STREQ(file.getTypeName(), "Search Report");
    EXPECT_EQ(file.getTypeCode(), 101);
    // Agrees with the signature for 18 bytes, then has 's' instead of 'p', so the fallback takes
    // it.
    const std::string other = dir.write("other.txt", std::string("\xFFQMZ-VLRD\0SearchResults", 24));
    ImportFile plain;
    ASSERT_EQ(plain.openFile(other.c_str()), 0);
    EXPECT_STREQ(plain.getTypeName(), "Ansi");
}

} // namespace
