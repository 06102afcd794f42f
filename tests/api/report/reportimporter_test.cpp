// The engine reads its own reports: once trvsDoInit has registered the
// built-in importers, a report made from a results file opens as a
// "Search Report" of type 101 through the engine's own importer, and the
// conversion of it shows the report's text.
#include "api/convert/convertfile.h"
#include "api/dllinterface.h"
#include "api/report/searchreport.h"
#include "import/importfile.h"
#include "import/retrdocinfo.h"
#include "import/typecodes.h"
#include "io/iotestdir.h"
#include "io/openmode.h"
#include "search/searchresultsfile.h"
#include "trvdll.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// One small document is taken through the whole chain: a results file with a single hit is written
// by hand, makeSearchReport turns it into a report, ImportFile opens that report, and
// trvsConvertFile renders it as HTML into a buffer of the caller's. The engine must be initialised
// first, because that call registers the importers which the last two steps use.
TEST(ReportImporter, TheEngineRegistersItsReportImporter)
{
    // The starting folder is kept so that the last step can return the process to it.
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    IoTestDir dir;
    trvInitInfo init;
    std::strcpy(init.privateDir, dir.path().c_str());
    std::strcpy(init.homeDir, dir.path().c_str());
    int16_t result = 7;
    trvsDoInit(&init, &result);
    ASSERT_EQ(result, 0);

    const std::string doc = dir.write("doc.txt", "alpha beta gamma delta\n");
    const std::string results = dir.file("SRCH1.SRS");
    {
        SearchResultsFile file;
        ASSERT_EQ(file.create(results.c_str()), 0);
        RetrDocInfo record;
        record.clear();
        record.FileName = doc.c_str();
        // Hits are word numbers counted from 1, so 2 is "beta", the word that the HTML shows in
        // bold.
        record.hits().add(2);
        record.HitCount = 1;
        ASSERT_EQ(record.write(file), 0);
        file.setTotals("beta", 1, 1, 1, 1);
        ASSERT_EQ(file.close(), 0);
    }
    SearchResultsFile file;
    ASSERT_EQ(file.open(results.c_str(), kModeRead), 0);
    const std::string report = dir.file("beta.srs");
    // Thirty words of context are more than the document has, so the passage is its whole line.
    ASSERT_EQ(makeSearchReport(file, report.c_str(), 30, nullptr, 0), 0);

    ImportFile document;
    ASSERT_EQ(document.openFile(report.c_str()), 0);
    EXPECT_EQ(document.getTypeCode(), TypeCode::kSearchReport);
    document.close();

    // The vector starts filled with zeros, so a text shorter than the buffer can be read as a C
    // string below.
    std::vector<char> buffer(1 << 16);
    trvFileConvertJob job;
    job.inputFile = report.c_str();
    job.outputFormat = trvFormatHTML;
    job.outputBuf = buffer.data();
    job.outputBufSize = static_cast<uint32_t>(buffer.size());
    trvsConvertFile(&job, &result);
    EXPECT_EQ(result, 0);
    const std::string html(buffer.data());
    EXPECT_NE(html.find("<title>Search Report: &quot;beta&quot;</title>"), std::string::npos) << html;
    EXPECT_NE(html.find("* alpha <B>beta</B> gamma delta"), std::string::npos) << html;

    while (dllInterface::current != nullptr)
        trvsDoShutDown(&result);
    ASSERT_EQ(chdir(cwd), 0);
}

} // namespace
