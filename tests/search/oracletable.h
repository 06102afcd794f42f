// Helpers of the tests that hold indexes against the search oracle
// (tests/search/oracle.py): its request table, and a search's answer as
// text (each document found with its hit count and hit positions).
#ifndef TESTS_SEARCH_ORACLETABLE_H
#define TESTS_SEARCH_ORACLETABLE_H

#include "commandoutput.h"
#include "include/trvdll.h"
#include "search/searcher.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace oracletable {

namespace fs = std::filesystem;

// Inline, so that each test source including this header shares one definition. The build supplies
// both macros.
inline const std::string kDataDir = TRV_TEST_DATA_DIR;
inline const std::string kSourceDir = TRV_SOURCE_DIR;

// One request of the table with the path and hit count of each document it should find. When
// compareHits is false only the documents count.
struct Expected {
    bool compareHits = true;
    std::string request;
    std::map<std::string, int32_t> docs;
};

// Cells are separated by tabs: the second is the hit flag, the third the request, the rest are
// documents. A row of just three cells is a request that finds nothing.
inline std::vector<Expected> parseTable(const std::string &text)
{
    std::vector<Expected> out;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> cells;
        std::size_t start = 0;
        for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
            cells.push_back(line.substr(start, tab - start));
        // The loop stores only cells that a tab follows, so the last one is added here.
        cells.push_back(line.substr(start));
        if (cells.size() < 3 || cells[0] == "scan")
            continue;
        Expected e;
        e.compareHits = cells[1] == "1";
        e.request = cells[2];
        for (std::size_t i = 3; i < cells.size(); ++i) {
            // The last colon separates the count, so a path may hold colons itself: "a:b.txt:12"
            // gives "a:b.txt" and 12. stoi throws if no number follows.
            const std::size_t colon = cells[i].rfind(':');
            e.docs[cells[i].substr(0, colon)] = std::stoi(cells[i].substr(colon + 1));
        }
        out.push_back(e);
    }
    return out;
}

// A search's answer: each document with its hit count and positions.
inline std::string answer(Searcher &searcher, const std::string &index, const std::string &request,
                   std::map<std::string, int32_t> *hits = nullptr)
{
    trvSearchJob job;
    std::snprintf(job.request, sizeof job.request, "%s", request.c_str());
    job.sortFlags = 1;
    // The list ends with an empty string, hence two NULs. They are added by count because a "\0\0"
    // literal would append nothing.
    const std::string list = index + std::string(2, '\0');
    job.action.searchIndexes = 1;
    job.indexesToSearch = list.c_str();
    trvRetrievedFileTable table(400);
    job.resultsBuffer = &table;
    job.maxFilesToRetrieve = 400;
    job.output.listingFlags = trvListingToResultsBuffer;
    job.searchHandle = &searcher;
    Searcher::doSearchJob(&job);
    std::map<std::string, std::string> lines;
    for (int32_t i = 0; i < table.count; ++i) {
        const trvRetrievedFileItem *item = table.getItem(i);
        if (item == nullptr)
            continue;
        std::string line = std::to_string(item->HitCount) + " @";
        // HitCount may be larger than the number of positions listed, which stops at
        // trvMaxHitPositions.
        for (int32_t p = 0; p < item->HitPosCount && p < trvMaxHitPositions; ++p)
            line += " " + std::to_string(item->HitPos[p]);
        // Keyed by full path, so the text doesn't depend on the order of the results, and files of
        // the same name in different folders keep separate lines.
        lines[item->FileName] = line;
        if (hits != nullptr)
            (*hits)[item->FileName] = static_cast<int32_t>(item->HitCount);
    }
    std::string out;
    for (const auto &[name, line] : lines)
        out += fs::path(name).filename().string() + " " + line + "\n";
    return out;
}

// Uses file names without folders, in order of full path. Both sides of a comparison need the same
// withHits.
inline std::string names(const std::map<std::string, int32_t> &docs, bool withHits)
{
    std::string out;
    for (const auto &[path, hits] : docs)
        out += fs::path(path).filename().string() + (withHits ? ":" + std::to_string(hits) : "") + "\n";
    return out;
}

// The oracle's table for a folder of documents.
inline std::vector<Expected> oracleTable(const std::string &docs)
{
    // The single quotes keep blanks in the paths from splitting the shell's arguments.
    return parseTable(commandOutput("python3 '" + kSourceDir + "/tests/search/oracle.py' table '" + docs + "'"));
}

} // namespace oracletable

#endif
