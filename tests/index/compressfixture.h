// The compression and merge tests' fixtures: indexes built by the index job
// from real texts (Debian's copyright files and licence texts), a full dump
// of an index (its information, every record, every key and every word's
// list with its positions), cancellations made the way an update makes
// them, and the dump an index must have once its cancelled documents are
// compressed away.
#ifndef TESTS_INDEX_COMPRESSFIXTURE_H
#define TESTS_INDEX_COMPRESSFIXTURE_H

#include "import/docinfo.h"
#include "import/plaintextsetup.h"
#include "index/indexdefaults.h"
#include "index/indexinfo.h"
#include "index/indexjob.h"
#include "index/indexlibrary.h"
#include "index/textdb.h"
#include "io/iofile.h"
#include "io/iotestdir.h"
#include "io/openmode.h"
#include "objects/setup/workfilename.h"
#include "trie/citetable.h"
#include "trie/refreader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace compressfixture {

namespace fs = std::filesystem;

const std::string kDataDir = TRV_TEST_DATA_DIR;

// One document of a word's list: its id and positions as stored.
struct Posting {
    int32_t id = 0;
    std::vector<int32_t> positions;
    bool operator==(const Posting &o) const { return id == o.id && positions == o.positions; }
};

struct Word {
    int32_t offset = 0;   // 0: a noise entry without a list
    int32_t hits = 0;
    int32_t docs = 0;
    std::vector<Posting> list;
};

struct Record {
    std::string fileName;
    std::string title;
    int32_t wordCount = 0;
    int32_t fileSize = 0;
    int32_t pathId = 0;
    int32_t subDocs = 0;
    int32_t cancelVer = 0;
    int32_t docId = 0;
    std::string modDate;
};

struct IndexDump {
    int32_t docCount = -1;
    int32_t wordCount = -1;
    int32_t obsoleteCount = -1;
    int32_t fragmentCount = -1;
    int32_t keyFileVersion = -1;
    std::vector<Record> records;                 // ids 1 .. docCount
    std::map<std::string, int32_t> names;        // name key -> id
    std::map<std::string, int32_t> folders;      // folder key -> id
    std::map<std::string, Word> words;

    // The whole dump as text (the information's counters only when asked),
    // so that a failed comparison shows where two indexes part. Cancelled
    // records show as such, whatever update cancelled them.
    std::string text(bool withCounters = true) const
    {
        std::string out;
        if (withCounters)
            out += "info " + std::to_string(docCount) + " " + std::to_string(wordCount) + " " +
                   std::to_string(obsoleteCount) + " " + std::to_string(fragmentCount) + "\n";
        for (std::size_t i = 0; i < records.size(); ++i) {
            const Record &r = records[i];
            out += "doc " + std::to_string(i + 1) + " " + r.fileName + " |" + r.title + "| " +
                   std::to_string(r.wordCount) + " " + std::to_string(r.fileSize) + " " + std::to_string(r.pathId) +
                   " " + std::to_string(r.subDocs) + (r.cancelVer != 0 ? " cancelled " : " live ") +
                   std::to_string(r.docId) + " " + r.modDate + "\n";
        }
        for (const auto &[k, v] : names)
            out += "name " + k + " " + std::to_string(v) + "\n";
        for (const auto &[k, v] : folders)
            out += "folder " + k + " " + std::to_string(v) + "\n";
        for (const auto &[k, w] : words) {
            out += "word " + k + " " + (w.offset == 0 ? "noise" : "") + std::to_string(w.hits) + " " +
                   std::to_string(w.docs);
            for (const Posting &p : w.list) {
                out += " " + std::to_string(p.id) + ":";
                for (int32_t q : p.positions)
                    out += std::to_string(q) + ",";
            }
            out += "\n";
        }
        return out;
    }
};

template <typename F> void walkKeys(KeyFile &keys, int32_t type, F f)
{
    if (keys.findFirst(type) == -1)
        return;
    do {
        if (!keys.currentIsType(type))
            break;
        XString key;
        keys.getKey(key);
        int32_t values[3] = {0, 0, 0};
        keys.getValues(values);
        f(std::string(key.c_str()), values);
    } while (keys.findNext(type) == 0);
}

inline IndexDump dumpIndex(const std::string &folder)
{
    IndexDump out;
    TextDB db;
    if (db.openIndex(folder.c_str(), kIndexModeRead, kIndexContentMask) != 0)
        return out;
    out.docCount = db.info.docCount;
    out.wordCount = db.info.wordCount;
    out.obsoleteCount = db.info.obsoleteCount;
    out.fragmentCount = db.info.fragmentCount;
    out.keyFileVersion = db.info.keyFileVersion;
    DocInfo d;
    for (int32_t id = 1; id <= db.info.docCount; ++id) {
        Record r;
        if (db.getDocInfo(id, d, false) == 0) {
            r.fileName = d.FileName.c_str();
            r.title = d.Title.c_str();
            r.wordCount = d.WordCount;
            r.fileSize = d.FileSize;
            r.pathId = d.PathId;
            r.subDocs = d.SubDocCt;
            r.cancelVer = d.CancelVer;
            r.docId = d.DocId;
            XString date;
            d.ModDate.appendText(date);
            r.modDate = date.c_str();
        }
        out.records.push_back(r);
    }
    walkKeys(db.keyFile, 1, [&](const std::string &k, const int32_t *v) { out.names[k] = v[0]; });
    walkKeys(db.keyFile, 2, [&](const std::string &k, const int32_t *v) { out.folders[k] = v[0]; });
    walkKeys(db.keyFile, 0, [&](const std::string &k, const int32_t *v) {
        Word &w = out.words[k];
        w.offset = v[0];
        w.hits = v[0] != 0 ? v[1] : 0;
        w.docs = v[0] != 0 ? v[2] : 0;
    });
    RefReader refs;
    refs.attach(&db.refFile);
    for (auto &[k, w] : out.words) {
        if (w.offset == 0 || refs.open(w.offset) != 0)
            continue;
        for (int32_t id = refs.getId(); id != 0 && w.list.size() < 100000; id = refs.getId()) {
            CiteTable cites;
            refs.readCites(cites);
            Posting p;
            p.id = id;
            for (int32_t q = cites.getFirstForward(); q != 0; q = cites.getNextForward())
                p.positions.push_back(q);
            w.list.push_back(p);
        }
    }
    refs.attach(nullptr);
    return out;
}

// "" for equal texts, else the first line where they part, with its
// neighbours: a failed comparison of two dumps stays readable.
inline std::string firstDifference(const std::string &a, const std::string &b)
{
    if (a == b)
        return "";
    std::size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    const std::size_t start = a.rfind('\n', at) == std::string::npos ? 0 : a.rfind('\n', at) + 1;
    return "at line " + std::to_string(std::count(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(start), '\n') + 1) +
           ":\n< " + a.substr(start, 300) + "\n> " + b.substr(start, 300);
}

// What compression must make of an index whose records `gone` count as
// cancelled: survivors renumbered in order, lists and counts without the
// others, words left without a document gone, noise entries kept.
inline IndexDump compressedDump(const IndexDump &before, const std::set<int32_t> &gone)
{
    IndexDump out;
    std::map<int32_t, int32_t> newIds;
    for (int32_t id = 1; id <= static_cast<int32_t>(before.records.size()); ++id) {
        if (gone.count(id) != 0)
            continue;
        Record r = before.records[static_cast<std::size_t>(id - 1)];
        newIds[id] = static_cast<int32_t>(out.records.size()) + 1;
        r.docId = newIds[id];
        out.records.push_back(r);
    }
    for (const auto &[k, v] : before.names)
        if (newIds.count(v) != 0)
            out.names[k] = newIds[v];
    out.folders = before.folders;
    for (const auto &[k, w] : before.words) {
        if (w.offset == 0) {
            out.words[k] = w;
            continue;
        }
        Word n;
        n.offset = 1;
        for (const Posting &p : w.list) {
            if (newIds.count(p.id) == 0)
                continue;
            Posting q = p;
            q.id = newIds[p.id];
            n.list.push_back(q);
            n.hits += static_cast<int32_t>(p.positions.size());
            ++n.docs;
        }
        if (!n.list.empty())
            out.words[k] = n;
    }
    out.docCount = static_cast<int32_t>(out.records.size());
    out.wordCount = static_cast<int32_t>(out.words.size());
    out.obsoleteCount = 0;
    out.fragmentCount = 1;
    out.keyFileVersion = 0;
    return out;
}

// List offsets differ between indexes that hold the same lists.
inline void forgetOffsets(IndexDump &d)
{
    for (auto &[k, w] : d.words)
        w.offset = w.offset != 0 ? 1 : 0;
}

// A home and a work folder, the index library in the work folder and
// english.stop as the noise list.
class CompressTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.ok());
        registerPlainTextViewers();
        fs::create_directories(dir.file("work"));
        fs::create_directories(dir.file("home"));
        ASSERT_EQ(setFolders(dir.file("home").c_str(), dir.file("work").c_str()), 0);
        std::memcpy(savedUser, indexDefaults().userName, sizeof savedUser);
        std::strcpy(indexDefaults().userName, "Tester");
        IndexLibrary::setRelativePaths(false);
        indexLibrary().clear();
        indexLibrary().setFile(dir.file("work/IXLIB.ILB").c_str());
        fs::copy_file(kDataDir + "/index/english.stop", dir.file("home/TEXTROVA.NOI"));
    }
    void TearDown() override
    {
        indexLibrary().clear();
        std::memcpy(indexDefaults().userName, savedUser, sizeof savedUser);
        setFolders(nullptr, nullptr);
    }

    // The texts: the copyright files (or the first `count`) and the
    // licence texts, copied into a folder of the test.
    std::string copyTexts(const std::string &name, int32_t count = -1)
    {
        const std::string docs = dir.file(name);
        fs::create_directories(docs + "/copyright");
        std::vector<fs::path> files;
        for (const auto &e : fs::directory_iterator(kDataDir + "/search/copyright"))
            files.push_back(e.path());
        std::sort(files.begin(), files.end());
        for (std::size_t i = 0; i < files.size() && (count < 0 || static_cast<int32_t>(i) < count); ++i)
            fs::copy_file(files[i], docs + "/copyright/" + files[i].filename().string());
        if (count < 0)
            fs::copy(kDataDir + "/search/licences", docs + "/licences", fs::copy_options::recursive);
        return docs;
    }

    static trvIndexJob jobFor(const std::string &folder)
    {
        trvIndexJob j;
        std::snprintf(j.indexName, sizeof j.indexName, "%s", "Compressed");
        std::snprintf(j.indexPath, sizeof j.indexPath, "%s", folder.c_str());
        return j;
    }

    // An index job that creates the index and adds the folder's files.
    int buildIndex(const std::string &folder, const std::string &docs)
    {
        trvIndexJob j = jobFor(folder);
        j.action.create = 1;
        j.action.add = 1;
        j.addToLibrary = 0;
        std::snprintf(j.toAdd.dir, sizeof j.toAdd.dir, "%s<+>", docs.c_str());
        IndexJob job(j);
        return job.execute();
    }

    // An index job that only compresses.
    int compress(const std::string &folder, trvReportCallBackFn callback = nullptr, void *data = nullptr,
                 const char *tempDir = nullptr)
    {
        trvIndexJob j = jobFor(folder);
        j.action.compress = 1;
        j.pReportCallBack = callback;
        j.pReportData = data;
        j.tempFileDir = tempDir;
        IndexJob job(j);
        return job.execute();
    }

    // Cancels records as an update does: CancelVer in place, one more
    // obsolete document each.
    void cancel(const std::string &folder, const std::set<int32_t> &ids)
    {
        TextDB db;
        ASSERT_EQ(db.openIndex(folder.c_str(), kIndexModeUpdate, kIndexContentMask), 0);
        for (int32_t id : ids) {
            ASSERT_EQ(db.cancelRecord(id, db.info.updateCount), 1) << id;
            ++db.info.obsoleteCount;
        }
        db.close(kIndexWhole);
    }

    // Leaves the record's file name blank.
    void blankName(const std::string &folder, int32_t id)
    {
        TextDB db;
        ASSERT_EQ(db.openIndex(folder.c_str(), kIndexModeUpdate, kIndexContentMask), 0);
        DocInfo d;
        ASSERT_EQ(db.getDocInfo(id, d, false), 0);
        d.FileName.clear();
        d.DisplayName.clear();
        ASSERT_EQ(db.putDocInfo(id, d, false), 0);
        db.close(kIndexWhole);
    }

    // The bytes of the index's own files.
    static std::map<std::string, std::string> indexBytes(const std::string &folder)
    {
        std::map<std::string, std::string> out;
        for (const auto &e : fs::directory_iterator(folder)) {
            const std::string name = e.path().filename().string();
            if (!e.is_regular_file() || name == "INDEX_U.IX" || name == "History.ix" || name == "INDEXLOG.DAT")
                continue;
            std::ifstream in(e.path(), std::ios::binary);
            out[name] = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return out;
    }

    IoTestDir dir;
    char savedUser[sizeof indexDefaults().userName];
};

} // namespace compressfixture

#endif
