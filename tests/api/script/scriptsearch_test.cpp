// SEARCH and UNINDEXEDSEARCH in a script find what the search tests'
// oracle (tests/search/oracle.py) says each request of its table must
// find in a folder of real plain-text documents: the same number of
// documents and, where the oracle counts them, of hits.
#include "scriptrunnertest.h"

#include "commandoutput.h"

#include <filesystem>
#include <map>

namespace fs = std::filesystem;

namespace {

struct Row {
    // "scan" leaves out the check of the indexed search and "index" that of the scan; with any
    // other value both are checked.
    std::string where;
    // When false, just the number of documents is compared.
    bool compareHits;
    std::string request;
    int32_t files = 0;
    int32_t hits = 0;
};

// Reads lines of tab-separated cells: where, "1" to compare hits, the request, then one cell for
// each document found, ending in a colon and its hits. Document cells "a.txt:2" and "b.txt:3" give
// files 2 and hits 5; a row without such cells expects nothing to be found.
std::vector<Row> oracleTable(const std::string &folder)
{
    std::vector<Row> rows;
    std::istringstream in(commandOutput("python3 '" + std::string(TRV_SOURCE_DIR) + "/tests/search/oracle.py' table '" +
                                        folder + "'"));
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::size_t start = 0;
        for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
            cells.push_back(line.substr(start, tab - start));
        // The last cell has no tab behind it, so the loop leaves it over.
        cells.push_back(line.substr(start));
        // Without its three fixed cells a line is no row; an empty line gives a single empty cell
        // and is skipped here.
        if (cells.size() < 3)
            continue;
        Row row{cells[0], cells[1] == "1", cells[2]};
        for (std::size_t i = 3; i < cells.size(); ++i) {
            ++row.files;
            // Searching from the end finds the colon before the count even when the path holds
            // one.
            row.hits += std::stoi(cells[i].substr(cells[i].rfind(':') + 1));
        }
        rows.push_back(row);
    }
    return rows;
}

TEST_F(ScriptRunnerTest, SearchesFindWhatTheOracleFinds)
{
    const std::string docs = dir.file("docs");
    const std::string data = TRV_TEST_DATA_DIR;
    fs::create_directories(docs);
    for (const char *folder : {"copyright", "licences"})
        fs::copy(data + "/search/" + folder, docs + "/" + folder, fs::copy_options::recursive);
    fs::copy_file(data + "/import/text-cp1252-crlf.txt", docs + "/text-cp1252-crlf.txt");
    // The oracle reads the folder that the script will index, so every document must be in place
    // by now. The minimum size below matters because an empty table would let the test pass
    // without comparing anything.
    const std::vector<Row> table = oracleTable(docs);
    ASSERT_GE(table.size(), 20u);

    std::string script = "TEXTROVA SCRIPT\n"
                         "SET INDEXNAME oracle\n"
                         "SET INDEXPATH " + dir.file("ix") + "\n"
                         "SET DOCPATH " + docs + "<+>\n"
                         "CREATE\nADD\n"
                         // The oracle's terms carry no marks: no stemming, no synonyms.
                         "OPTION SearchOptions.AutoStemming = No\n"
                         "OPTION SearchOptions.UserSynonyms = No\n"
                         "OPTION SearchOptions.WordNetSynonyms = No\n"
                         "SET INDEXES " + dir.file("ix") + "\n";
    // Both listings are overwritten for each row; the test reads the counts from the output lines
    // instead.
    for (const Row &row : table)
        script += "SET REQUEST \"" + row.request + "\"\nSEARCH > indexed.txt\nUNINDEXEDSEARCH > scanned.txt\n";
    ASSERT_EQ(run(script), 0);

    // Each request's two "Retrieved" lines, in order.
    std::vector<std::pair<int32_t, int32_t>> retrieved;
    std::vector<std::string> requests;
    for (const std::string &line : shown()) {
        int32_t hits = 0, files = 0;
        // Both numbers must be read for the line to count. "Retrieved: 5 hits in 4 files" is kept
        // as (5, 4): hits first, documents second.
        if (std::sscanf(line.c_str(), "Retrieved: %d hits in %d files", &hits, &files) == 2)
            retrieved.emplace_back(hits, files);
        // The prefix is 15 characters long, so the rest is the request as the runner understood
        // it.
        if (line.rfind("Searching for: ", 0) == 0)
            requests.push_back(line.substr(15));
    }
    // Has to stop the test on failure, since the loop indexes up to 2 * table.size() - 1.
    ASSERT_EQ(retrieved.size(), 2 * table.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        const Row &row = table[i];
        SCOPED_TRACE(row.request);
        // Confirms that the pairing has not slipped and that the request came through the script's
        // quoting unchanged.
        EXPECT_EQ(requests[2 * i], row.request);
        const auto &indexed = retrieved[2 * i];
        const auto &scanned = retrieved[2 * i + 1];
        if (row.where != "scan") {
            EXPECT_EQ(indexed.second, row.files);
            if (row.compareHits) {
                EXPECT_EQ(indexed.first, row.hits);
            }
        }
        if (row.where != "index") {
            EXPECT_EQ(scanned.second, row.files);
            if (row.compareHits) {
                EXPECT_EQ(scanned.first, row.hits);
            }
        }
    }
}

}  // namespace
