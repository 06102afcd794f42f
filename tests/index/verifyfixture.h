// The verifier's and the inspector's fixtures: an index of the licence
// texts of sample/ made by the index job, and the means of damaging a copy
// of it the way a broken disk or program would: a field of a record or of
// the information rewritten, a key added or re-pointed, a list appended to
// the reference file through the list writer.
#ifndef TESTS_INDEX_VERIFYFIXTURE_H
#define TESTS_INDEX_VERIFYFIXTURE_H

#include "indexerfixture.h"
#include "indexfixture.h"
#include "index/indexjob.h"
#include "trie/refwriter.h"

#include <filesystem>
#include <string>
#include <vector>

namespace verifyfixture {

using namespace indexerfixture;

const std::string kSampleDir = std::string(TRV_SOURCE_DIR) + "/sample";

class LicenceIndexTest : public IndexerTest {
protected:
    void SetUp() override
    {
        IndexerTest::SetUp();
        for (const auto &e : std::filesystem::directory_iterator(kSampleDir))
            if (e.is_regular_file())
                std::filesystem::copy_file(e.path(), docs + "/" + e.path().filename().string());
    }
    // Creates the index of docs by an index job: 0 or the job's result.
    int runJob(bool create = true)
    {
        trvIndexJob j;
        std::strcpy(j.indexName, "Licences");
        std::strcpy(j.indexPath, folder.c_str());
        j.action.create = create ? 1 : 0;
        j.action.add = 1;
        std::snprintf(j.toAdd.dir, sizeof j.toAdd.dir, "%s<+>", docs.c_str());
        IndexJob job(j);
        return job.execute();
    }
    // The file name (or, with shortName, the short name) of record id.
    std::string recordName(int32_t id, bool shortName = false)
    {
        TextDB reader;
        DocInfo d;
        if (reader.openIndex(folder.c_str(), kIndexModeRead, kIndexContentMask) != 0 ||
            reader.getDocInfo(id, d, true) != 0)
            return "";
        return shortName ? d.ShortName.c_str() : d.FileName.c_str();
    }
    void readInfo(IndexInfo &i) { i.read((folder + "/INDEX_I.IX").c_str()); }
    int32_t docCount()
    {
        IndexInfo i;
        readInfo(i);
        return i.docCount;
    }
    // One long field of a record of the document table rewritten in place.
    void setRecordField(int32_t id, const char *field, int32_t value)
    {
        vlrFile table;
        ASSERT_EQ(table.open((folder + "/INDEX_D.IX").c_str(), kModeReadWrite, true), 0);
        const int32_t f = table.findField(field);
        ASSERT_GE(f, 0);
        ASSERT_EQ(table.gotoRecord(id), 0);
        ASSERT_EQ(table.setLong(f, value), 0);
        ASSERT_EQ(table.putRecord(id), 0);
        table.close();
    }
    // A key of the type set to a value area (added when missing).
    void setKey(int32_t type, const std::string &key, const int32_t values[3])
    {
        KeyFile keys;
        ASSERT_EQ(keys.open((folder + "/INDEX_K.IX").c_str(), kModeReadWrite), 0);
        int32_t previous[3];
        ASSERT_EQ(keys.insert(type, key.c_str(), values, previous), 0);
        ASSERT_EQ(keys.close(), 0);
    }
    // The value area of a word key.
    std::vector<int32_t> wordValues(const std::string &word)
    {
        KeyFile keys;
        std::vector<int32_t> out;
        if (keys.open((folder + "/INDEX_K.IX").c_str(), kModeRead) != 0)
            return out;
        if (keys.find(0, word.c_str()) == 0) {
            int32_t v[3];
            keys.getValues(v);
            out.assign(v, v + 3);
        }
        keys.close();
        return out;
    }
    // One run of ids, each with its hit positions in stored order.
    using Run = std::vector<std::pair<int32_t, std::vector<int32_t>>>;
    // Appends a list of the runs to the reference file and points the word
    // at it; gives the list's offset.
    int32_t appendList(const std::string &word, const std::vector<Run> &runs)
    {
        const int32_t offset = static_cast<int32_t>(std::filesystem::file_size(folder + "/INDEX_R.IX"));
        {
            IOFile file;
            EXPECT_EQ(file.open((folder + "/INDEX_R.IX").c_str(), kModeReadWrite), 0);
            RefWriter writer;
            writer.attach(&file);
            writer.open(offset);
            for (const Run &run : runs) {
                for (const auto &[id, positions] : run) {
                    writer.putId(id);
                    CiteTable cites;
                    for (int32_t p : positions)
                        cites.add(p);
                    writer.writeCites(cites);
                }
                writer.endRun();
            }
            writer.endList(0);
            file.flush();
            file.close();
        }
        std::vector<int32_t> v = wordValues(word);
        EXPECT_EQ(v.size(), 3u) << word;
        if (v.size() == 3) {
            v[0] = offset;
            setKey(0, word, v.data());
        }
        return offset;
    }
    // The texts the run showed, in order.
    std::vector<std::string> shown() const
    {
        std::vector<std::string> out;
        for (const FakeHost::Message &m : host.messages())
            out.push_back(m.text());
        return out;
    }
};

} // namespace verifyfixture

#endif
