// A word record of the merge file holds, after its length, word and counts,
// the very bytes RefWriter and the cite blocks give its references, however
// large it grows: records around and far beyond the writer's buffer, long
// documents and wide positions are compared byte for byte with the same
// documents written through RefWriter into a file of their own, and merged
// into lists that read back as they were given.
#include "index/mergefile.h"

#include "io/iofile.h"
#include "io/openmode.h"
#include "mergefixture.h"
#include "objects/setup/workfilename.h"
#include "trie/citetable.h"
#include "trie/refwriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace mergefixture;

namespace {

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Shape {
    const char *name;
    int32_t docs;        // ids docs down to 1
    int32_t positions;   // per document, highest first
    int32_t step;        // between two positions
};

List makeDocs(const Shape &shape)
{
    List docs;
    for (int32_t id = shape.docs; id >= 1; --id) {
        std::vector<int32_t> positions;
        for (int32_t p = shape.positions; p >= 1; --p)
            positions.push_back(p * shape.step);
        docs.emplace_back(id, positions);
    }
    return docs;
}

// The record as the word's references come out of RefWriter: length,
// word, counts, then one run of the documents with their cite blocks.
std::string recordThroughRefWriter(const std::string &path, const std::string &word, const List &docs)
{
    IOFile out;
    EXPECT_EQ(out.open(path.c_str(), kModeCreateTruncate), 0);
    out.writeShort(static_cast<int16_t>(word.size()));
    out.write(word.data(), static_cast<int32_t>(word.size()));
    const uint8_t zeros[12] = {};
    out.write(zeros, 12);
    const int32_t refStart = out.position();
    RefWriter refs;
    refs.attach(&out);
    refs.open(refStart);
    int32_t cites = 0;
    for (const Doc &d : docs) {
        CiteTable table;
        for (int32_t p : d.second)
            table.add(p);
        cites += table.count();
        EXPECT_EQ(refs.putId(d.first), 0);
        refs.writeCites(table);
    }
    refs.endRun();
    const int32_t counts[3] = {out.position() - refStart, cites, static_cast<int32_t>(docs.size())};
    uint8_t bytes[12];
    for (int i = 0; i < 3; ++i)
        for (int b = 0; b < 4; ++b)
            bytes[4 * i + b] = static_cast<uint8_t>(static_cast<uint32_t>(counts[i]) >> (8 * b));
    out.writeAt(refStart - 12, bytes, 12);
    out.close();
    return readFile(path);
}

class MergeRecordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedHome_ = homeFolder();
        savedWork_ = workFolder();
        setFolders(savedHome_.c_str(), index.dir.path().c_str());
    }
    void TearDown() override { setFolders(savedHome_.c_str(), savedWork_.c_str()); }

    TestIndex index;
    OpenIndexFiles target{index.keys, index.refs};
    RecordingJob job;

private:
    std::string savedHome_, savedWork_;
};

TEST_F(MergeRecordTest, RecordsOfEverySizeHoldRefWritersBytesAndMergeWhole)
{
    std::vector<Shape> shapes = {
        {"one", 1, 1, 1},
        {"few", 3, 2, 7},
        {"longdocument", 2, 9000, 3},      // one document's positions fill several cite blocks
        {"widepositions", 40, 30, 60000000},
        {"manydocuments", 30000, 2, 1},    // a record of many times the writer's buffer
    };
    // Records of about 16 KB, each a few bytes longer than the one before.
    for (int32_t docs = 6540; docs <= 6575; ++docs)
        shapes.push_back({"boundary", docs, 1, 1});

    MergeFile merge(target, &job);
    ASSERT_EQ(merge.setName(index.path("MERGE.TMP").c_str()), 0);
    ASSERT_EQ(merge.openFileBuffer(), 0);
    std::string expected;
    std::vector<std::string> words;
    ASSERT_EQ(merge.startTrack(), 0);
    for (size_t i = 0; i < shapes.size(); ++i) {
        const std::string word = "w" + std::to_string(1000 + i) + shapes[i].name;
        words.push_back(word);
        const List docs = makeDocs(shapes[i]);
        ASSERT_EQ(merge.putWord(word.c_str(), static_cast<int16_t>(word.size())), 0);
        for (const Doc &d : docs) {
            ASSERT_EQ(merge.putDoc(d.first), 0);
            for (int32_t p : d.second)
                ASSERT_EQ(merge.putPosition(p), 0);
        }
        expected += recordThroughRefWriter(index.path("expected.bin"), word, docs);
    }
    ASSERT_EQ(merge.endTrack(), 0);
    const int32_t trackEnd = static_cast<int32_t>(merge.maxLen() - merge.getSpaceLeft());
    ASSERT_EQ(merge.merge(nullptr), 0);
    const std::string written = readFile(index.path("MERGE.TMP"));
    ASSERT_GE(written.size(), expected.size());
    EXPECT_TRUE(written.compare(0, expected.size(), expected) == 0) << "the records differ from RefWriter's bytes";
    EXPECT_GT(trackEnd, static_cast<int32_t>(expected.size()));

    for (size_t i = 0; i < shapes.size(); ++i) {
        Entry e;
        ASSERT_TRUE(index.entry(words[i], e)) << words[i];
        EXPECT_EQ(e.docs, shapes[i].docs) << words[i];
        EXPECT_EQ(e.cites, shapes[i].docs * shapes[i].positions) << words[i];
        EXPECT_TRUE(e.list == makeDocs(shapes[i])) << words[i];
    }
}

} // namespace
