// Results files for the search tests: documents made from a few fields and
// written through RetrDocInfo, as a search writes them.
#ifndef TESTS_SEARCH_RESULTSTESTFILE_H
#define TESTS_SEARCH_RESULTSTESTFILE_H

#include "import/retrdocinfo.h"
#include "io/openmode.h"
#include "objects/messages/datetime.h"
#include "search/searchresultsfile.h"
#include "trie/citetable.h"

#include <cstdint>
#include <string>
#include <vector>

struct TestDoc {
    std::string fileName;
    std::string shortName;
    int32_t score = 0;
    std::vector<int32_t> hits;
    int32_t year = 2001;
    int32_t day = 1;
};

inline void fillDoc(RetrDocInfo &doc, const TestDoc &d)
{
    doc.clear();
    doc.FileName = d.fileName.c_str();
    doc.ShortName = d.shortName.c_str();
    doc.Score = d.score;
    doc.HitCount = static_cast<int32_t>(d.hits.size());
    for (const int32_t hit : d.hits)
        doc.hits().add(hit);
    doc.ModDate.clear();
    doc.ModDate.year = static_cast<int16_t>(d.year);
    doc.ModDate.month = 3;
    doc.ModDate.day = static_cast<int8_t>(d.day);
    doc.ModDate.hour = 10;
    doc.FileSize = 1000 + d.score;
    doc.WordCount = 100;
}

// A closed results file at path holding the documents in order, with the
// totals of the search set. False when it could not be written.
inline bool writeResultsFile(const std::string &path, const std::vector<TestDoc> &docs,
                             const char *request = "alpha and beta")
{
    SearchResultsFile file;
    if (file.create(path.c_str()) != 0)
        return false;
    RetrDocInfo doc;
    int32_t hits = 0;
    int32_t maxScore = 0;
    int32_t minScore = 0;
    for (size_t i = 0; i < docs.size(); ++i) {
        fillDoc(doc, docs[i]);
        if (doc.write(file) != 0)
            return false;
        hits += doc.HitCount;
        maxScore = i == 0 || docs[i].score > maxScore ? docs[i].score : maxScore;
        minScore = i == 0 || docs[i].score < minScore ? docs[i].score : minScore;
    }
    file.setTotals(request, hits, static_cast<int32_t>(docs.size()), maxScore, minScore);
    return file.close() == 0;
}

// The short names of the file's records in file order; empty when it
// cannot be opened.
inline std::vector<std::string> shortNames(const std::string &path)
{
    std::vector<std::string> names;
    SearchResultsFile file;
    if (file.open(path.c_str(), kModeRead) != 0)
        return names;
    for (int r = file.first(); r == 0; r = file.next())
        names.push_back(file.item().ShortName.c_str());
    return names;
}

#endif
