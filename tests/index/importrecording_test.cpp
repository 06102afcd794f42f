// A document recorded on one thread answers the indexer's word loop as
// the document itself does: the same type, lines of words, positions,
// progress, word counts, title, and a damaged document's exception at the
// same call. Documents a helper must leave to the job's thread are not
// recorded.
#include "index/importrecording.h"

#include "import/builtin/builtinviewers.h"
#include "import/fieldmarker.h"
#include "import/importfile.h"
#include "import/importfileexception.h"
#include "import/indexfieldtable.h"
#include "import/textfieldtable.h"
#include "import/ustartestviewer.h"
#include "import/wordreader.h"
#include "index/checkpointclock.h"
#include "io/iotestdir.h"
#include "objects/strings/xstring.h"
#include "objects/text/alphabet.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kDataDir = TRV_TEST_DATA_DIR;

// Everything the indexer's loop asks and is answered, as text.
std::string trace(DocumentWords &doc)
{
    std::ostringstream out;
    out << doc.typeName() << " " << doc.typeCode() << " " << doc.hasViewer() << " " << doc.isBinary() << "\n";
    // Text written before a throw stays in the stream, so two traces with an exception match only
    // if it came after the same answers.
    try {
        doc.startIndexing();
        CheckpointClock clock;
        int32_t n = 0;
        while (doc.readLine(n)) {
            out << "line " << n << ":";
            for (int32_t i = 0; i < n; ++i) {
                const InputWord &w = doc.word(i);
                // A word without text is passed over by the indexer.
                if (w.text != nullptr && w.length > 0)
                    out << " " << std::string(w.text, static_cast<size_t>(w.length)) << "@" << w.position << "/"
                        << w.field;
            }
            out << " total " << doc.totalWords() << "\n";
            // Each trace has its own clock, fed the word count of each line; the clock decides at
            // which lines a position is asked for.
            if (clock.lineRead(n)) {
                ImportPosition p;
                const int got = doc.getPosition(p);
                // Zeroed because a getPosition answer of -1 leaves the array unfilled, and the
                // array is printed either way; stray bytes would make equal documents differ.
                uint8_t bytes[ImportPosition::kStoredSize] = {};
                if (got != -1)
                    p.toBytes(bytes);
                // The length is given because the stored bytes may hold zeros, where a plain C
                // string would end.
                out << "position " << got << " " << std::string(reinterpret_cast<char *>(bytes), sizeof bytes) << "\n";
                if (clock.progressDue(got != -1))
                    out << "progress " << doc.progress() << " " << doc.totalWords() << "\n";
            }
        }
        out << "words " << doc.totalWords() << "\n";
        XString title;
        doc.getTitle(title);
        out << "title " << title.c_str() << "\n";
    } catch (const ImportFileException &e) {
        out << "exception " << e.fileName() << ": " << e.message() << "\n";
    }
    return out.str();
}

// The document read live, as the indexer reads it without help.
std::string liveTrace(const std::string &name)
{
    // Declared first and so destroyed last, after the reader and the live words built on it.
    ImportFile file;
    // A trace holds at least one line break and this text has none, so a recording of a file that
    // does not open live fails the comparison.
    if (file.openFile(name.c_str()) != 0)
        return "not opened";
    IndexFieldTable ids;
    TextFieldTable definitions;
    FieldMarker marker(ids, definitions);
    WordReader reader(&file, &marker, Alphabet::global());
    LiveDocumentWords live(file, reader);
    return trace(live);
}

class ImportRecordingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SetUp runs before each test, but a function's static is initialised once, so the viewers
        // are registered once in the process.
        static const bool registered = [] {
            registerViewers();
            ustartest::registerUstarTestViewer(true);
            return true;
        }();
        (void)registered;
        ASSERT_TRUE(dir.ok());
        limits.maxTextBytes = 1 << 24;
    }

    IoTestDir dir;
    ImportRecording::Limits limits;
    ImportRecording::Scratch scratch;
};

// Records each document, replays the recording through trace() and compares the text with a live
// reading. Documents that record() declines are skipped, so the counts at the end keep the test
// from passing on too few.
TEST_F(ImportRecordingTest, AReplayAnswersAsTheDocumentDoes)
{
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(kDataDir + "/import"))
        if (entry.is_regular_file())
            names.push_back(entry.path().string());
    // A licence text that is absent on this system is skipped like any document that cannot be
    // recorded, but still counts in names.size().
    for (const char *licence : {"GPL-3", "Apache-2.0", "Artistic"})
        names.push_back(std::string("/usr/share/common-licenses/") + licence);
    int recorded = 0;
    int withException = 0;
    int withPositions = 0;
    for (const std::string &name : names) {
        ImportRecording recording;
        if (!recording.record(name.c_str(), Alphabet::global(), limits, scratch))
            continue;
        ++recorded;
        const std::string replayed = trace(recording);
        ASSERT_EQ(replayed, liveTrace(name)) << name;
        // Counts documents, not exceptions. The leading line break ties the match to the start of
        // a trace line, so a document's own word "exception" does not count.
        withException += replayed.find("\nexception ") != std::string::npos ? 1 : 0;
        withPositions += replayed.find("\nposition 0") != std::string::npos ? 1 : 0;
    }
    // The comparison covered real work: most documents, damaged ones and
    // long ones among them.
    EXPECT_GT(recorded, static_cast<int>(names.size()) / 2);
    EXPECT_GT(withException, 0);
    EXPECT_GT(withPositions, 0);
}

TEST_F(ImportRecordingTest, WhatTheJobsThreadMustReadIsNotRecorded)
{
    // The unnamed stream is destroyed at the end of its statement, so the text is on disk before
    // tar reads it.
    const std::string member = dir.file("inner.txt");
    std::ofstream(member) << "inner words\n";
    // With -C the archive stores the bare name inner.txt, the name the member's path below uses.
    const std::string tar = "tar -cf '" + dir.file("c.tar") + "' -C '" + dir.path() + "' inner.txt";
    ASSERT_EQ(std::system(tar.c_str()), 0);
    std::string big(4096, 'x');
    // A space at each eighth byte makes 512 words of seven letters, 3584 letters in all, well over
    // the 1000 bytes allowed below.
    for (size_t i = 0; i < big.size(); i += 8)
        big[i] = ' ';
    std::ofstream(dir.file("big.txt")) << big;

    struct Case {
        std::string name;
        int64_t maxTextBytes;
        const char *why;
    };
    const Case cases[] = {
        {dir.file("missing.txt"), 1 << 24, "a file that does not open"},
        {dir.file("c.tar"), 1 << 24, "a container"},
        {dir.file("c.tar") + ">0|inner.txt", 1 << 24, "a member's path"},
        {dir.file("big.txt"), 1000, "more word text than the limit"},
    };
    for (const Case &c : cases) {
        ImportRecording recording;
        ImportRecording::Limits small;
        small.maxTextBytes = c.maxTextBytes;
        EXPECT_FALSE(recording.record(c.name.c_str(), Alphabet::global(), small, scratch)) << c.why;
    }
    // The counterpart of the refusals: the same text as a plain file is recorded, with the scratch
    // that the four refused calls have used.
    ImportRecording text;
    EXPECT_TRUE(text.record(member.c_str(), Alphabet::global(), limits, scratch));
}

} // namespace
