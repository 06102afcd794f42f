// tools/importdump reads a search report as the engine does: through the
// search-report importer, its text from the report's first line.
#include "commandoutput.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <unistd.h>

namespace {

// The tool is built next to the test programs.
std::string dump(const std::string &file)
{
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    const std::string here = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string();
    const std::string tool = here.substr(0, here.rfind('/') + 1) + "importdump";
    return commandOutput("'" + tool + "' '" + file + "' 2>&1");
}

TEST(ImportDumpReport, ReadsAReportAsASearchReport)
{
    const std::string out = dump(std::string(TRV_TEST_DATA_DIR) + "/fuzz/api_importsearchreport/bsd-report.srs");
    EXPECT_NE(out.find("importer: Search Report\ntype code: 101\n"), std::string::npos) << out.substr(0, 300);
    EXPECT_NE(out.find("    1 |Search Request:   \"copyright AND software\"|\n"), std::string::npos);
}

} // namespace
