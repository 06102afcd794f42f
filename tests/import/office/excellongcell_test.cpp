// A cell longer than one record (its string in the shared-string table,
// carried on by CONTINUE records) is delivered whole, over as many blocks as
// it takes, whatever the block size.
#include "import/office/excelparser.h"

#include "tests/import/officestreams.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string dataPath(const std::string &name) { return std::string(TRV_TEST_DATA_DIR) + "/import/" + name; }

TEST(ExcelLongCell, ACellOf20000CharactersComesWhole)
{
    // Written by Gnumeric from the CSV beside it: the second cell of the
    // second row holds 20,000 characters.
    const std::string csv = officetest::readFile(dataPath("excel-longcell.csv"));
    const size_t start = csv.find("cell0000");
    ASSERT_NE(start, std::string::npos);
    const std::string cell = csv.substr(start, csv.find(',', start) - start);
    ASSERT_EQ(cell.size(), 20000u);
    const std::string stream = officetest::streamOf(officetest::readFile(dataPath("excel-longcell.xls")), "Workbook");
    ASSERT_FALSE(stream.empty());
    for (uint32_t blockSize : {static_cast<uint32_t>(GenericViewer::kBlockSize), 2048u + biff::kMaxData * 2, 100000u}) {
        SCOPED_TRACE(blockSize);
        bool again = false;
        const officetest::Delivery d = officetest::deliver(&makeExcelParser, stream, blockSize, &again);
        EXPECT_TRUE(d.ended);
        EXPECT_TRUE(again);
        EXPECT_NE(d.text.find("\nfirst\tsecond\nbefore\t" + cell + "\tafter\nlast row"), std::string::npos)
            << d.text.size();
    }
}

}  // namespace
