// Helpers of the report tests: licence texts copied into a scratch folder,
// each read once through its importer (its words by number, its lines and
// a position map as the indexer makes one), and results files of them
// written as a search writes them.
#ifndef TESTS_API_REPORT_REPORTTESTHELPERS_H
#define TESTS_API_REPORT_REPORTTESTHELPERS_H

#include "api/report/importsearchreport.h"
#include "api/searchreportviewer.h"
#include "import/docinfo.h"
#include "import/formatterwords.h"
#include "import/importfile.h"
#include "import/importposition.h"
#include "import/plaintextsetup.h"
#include "import/retrdocinfo.h"
#include "import/textformat.h"
#include "import/textline.h"
#include "import/wordreader.h"
#include "io/iotestdir.h"
#include "objects/text/alphabet.h"
#include "search/searchresultsfile.h"
#include "trie/citetable.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace reporttest {

inline void registerImporters()
{
    static const bool done = [] {
        registerPlainTextViewers();
        registerSearchReportViewer(makeSearchReportImport);
        return true;
    }();
    (void)done;
}

using formatterwords::mapped;
using formatterwords::textWords;

struct Document {
    std::string path;
    std::vector<std::string> words;       // by number; [0] unused
    std::vector<int32_t> paragraphOf;     // of each word number
    DocInfo info;                         // name, date and position map
};

// Reads the document as the indexer does: its words by number, a
// checkpoint about every 100 words, and the paragraph of each word.
inline void readDocument(Document &doc)
{
    ImportFile file;
    if (file.openFile(doc.path.c_str()) != 0)
        return;
    doc.info.setFromImportFile(file);
    doc.info.map().reset();
    doc.info.map().setDate(doc.info.ModDate);
    WordReader reader(&file, nullptr, Alphabet::global());
    reader.rewind();
    int32_t since = 0;
    doc.words.assign(1, "");
    while (WordBuffer *words = reader.readWords()) {
        for (int32_t i = 0; i < words->getCount(); ++i) {
            const InputWord &w = words->at(i);
            if (static_cast<std::size_t>(w.position) >= doc.words.size())
                doc.words.resize(static_cast<std::size_t>(w.position) + 1);
            doc.words[static_cast<std::size_t>(w.position)] = mapped(std::string(w.text, w.length));
        }
        since += words->getCount();
        if (since > 100) {
            ImportPosition position;
            if (file.getPosition(position) != -1) {
                doc.info.map().add(position);
                since = 0;
            }
        }
    }
    file.rewind();
    doc.paragraphOf.assign(doc.words.size(), 0);
    TextLine line;
    int32_t paragraph = 0;
    for (int more = 0; more == 0;) {
        line.clear();
        more = file.getLine(line);
        for (int32_t w = line.firstWord + 1; w <= line.firstWord + line.wordCount; ++w)
            if (w > 0 && static_cast<std::size_t>(w) < doc.paragraphOf.size())
                doc.paragraphOf[static_cast<std::size_t>(w)] = paragraph;
        if (line.endState == LineEnd::kParagraph)
            ++paragraph;
        if (file.atEnd())
            break;
    }
}

// The numbers of the words equal to `word` (mapped).
inline std::vector<int32_t> positionsOf(const Document &doc, const std::string &word)
{
    std::vector<int32_t> out;
    for (std::size_t i = 1; i < doc.words.size(); ++i)
        if (doc.words[i] == mapped(word))
            out.push_back(static_cast<int32_t>(i));
    return out;
}

struct Found {
    const Document *doc;
    std::vector<int32_t> hits;   // any order
    bool withMap = true;
};

inline bool writeResults(const std::string &path, const std::vector<Found> &found, const char *request)
{
    SearchResultsFile file;
    if (file.create(path.c_str()) != 0)
        return false;
    int32_t total = 0;
    for (const Found &f : found) {
        RetrDocInfo record;
        record.clear();
        record.DocInfo::copyFrom(f.doc->info);
        if (!f.withMap)
            record.map().reset();
        std::vector<int32_t> hits = f.hits;
        std::sort(hits.begin(), hits.end(), std::greater<int32_t>());
        for (const int32_t h : hits)
            record.hits().add(h);
        record.HitCount = static_cast<int32_t>(hits.size());
        record.Score = record.HitCount;
        total += record.HitCount;
        if (record.write(file) != 0)
            return false;
    }
    file.setTotals(request, total, static_cast<int32_t>(found.size()), 10, 1);
    return file.close() == 0;
}

} // namespace reporttest

#endif
