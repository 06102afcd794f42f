// The lists of a real index for the reader tests: the system's licence
// texts, added by three jobs (so that a word's list is a chain of pieces),
// and one document of all of them joined four times, whose common words
// have cite blocks larger than any reader's buffer.
#ifndef TESTS_TRIE_LICENCELISTS_H
#define TESTS_TRIE_LICENCELISTS_H

#include "index/indexerfixture.h"

#include "index/indexjob.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

class RealLists : public indexerfixture::IndexerTest {
protected:
    int addJob(const std::string &from, bool create)
    {
        trvIndexJob j;
        std::strcpy(j.indexName, "Lists");
        std::snprintf(j.indexPath, sizeof j.indexPath, "%s", folder.c_str());
        j.action.create = create ? 1 : 0;
        j.action.add = 1;
        std::snprintf(j.toAdd.dir, sizeof j.toAdd.dir, "%s<+>", from.c_str());
        IndexJob job(j);
        return job.execute();
    }

    // Builds the index (false when the system has no licence texts) and
    // gives every word key with its list's offset.
    bool build(std::vector<std::pair<std::string, int32_t>> &offsets)
    {
        std::vector<std::pair<std::string, std::string>> texts;
        std::error_code error;
        for (const std::filesystem::directory_entry &entry :
             std::filesystem::directory_iterator("/usr/share/common-licenses", error)) {
            if (!entry.is_regular_file() || std::filesystem::is_symlink(entry.path()))
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            texts.emplace_back(entry.path().filename().string() + ".txt",
                               std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
        }
        if (texts.size() < 6)
            return false;
        std::string joined;
        for (int copy = 0; copy < 4; ++copy)
            for (const auto &[name, text] : texts)
                joined += text + "\n";
        // Three folders, three jobs: every common word's list gets a piece
        // from each.
        for (int part = 0; part < 3; ++part) {
            const std::string from = dir.file("part" + std::to_string(part));
            std::filesystem::create_directories(from);
            for (size_t i = static_cast<size_t>(part); i < texts.size(); i += 3)
                write(from + "/" + texts[i].first, texts[i].second);
            if (part == 2)
                write(from + "/joined.txt", joined);
            EXPECT_EQ(addJob(from, part == 0), 0) << "part " << part;
        }
        TextDB index;
        EXPECT_EQ(index.openIndex(folder.c_str(), kIndexModeRead, kIndexContentMask), 0);
        KeyFile &keys = index.keyFile;
        if (keys.findFirst(0) == -1)
            return true;
        do {
            if (!keys.currentIsType(0))
                break;
            XString key;
            keys.getKey(key);
            int32_t values[3];
            keys.getValues(values);
            if (values[0] != 0)
                offsets.emplace_back(key.c_str(), values[0]);
        } while (keys.findNext(0) == 0);
        return true;
    }
};

#endif
