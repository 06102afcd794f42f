// The index inspector over an index the index job made of the licence
// texts: a scripted session of words and dot commands compared line by
// line, word counts against a count made apart from the engine, file
// listings before and after a removal, statistics against the lists as
// read, and the closed, empty and unopenable cases.
#include "search/indexdumper.h"

#include "commandoutput.h"
#include "index/verifyfixture.h"
#include "index/viewindexinfo.h"
#include "objects/strings/cstrings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace verifyfixture;

namespace {

// The prompt opens with a newline but does not end in one, and the input is not echoed, so the
// first line a command prints stands on the prompt's own line: "... --> gpl 5 occurrances in 2
// files @1a". Expected texts are therefore built by joining kPrompt directly to each reply.
const std::string kPrompt = "\nIndex Inspector\nEnter a word or dot command.  .? for help --> ";
// Begins with an empty line, which closes the prompt line before the table starts. The session
// test compares it word for word, so a change to the inspector's help has to be made here too.
const std::string kHelp = "\n"
                          "Word     {, id} Dump cites for word {for targetId only}\n"
                          ".F xx    List files with name matching xx\n"
                          ".R[-]    Turn detailed listings on [off]\n"
                          ".C[-]    Turn case sensitivity on [off]\n"
                          ".X[-]    Turn listing of cancelled docs on [off]\n"
                          ".V       Verify index\n"
                          ".I       Display index info\n"
                          ".D       Index/Document size info\n"
                          ".S       Cite/Id size statistics\n"
                          ".L       List contents of index library\n"
                          ".M       Dump contents of merge file\n"
                          ".P {pat} List path keys {matching pattern}\n"
                          ".O #     Open index\n";

// Splits at newlines, and a final newline adds no empty element: "a\nb" and "a\nb\n" both give two
// lines. A blank line inside or at the end ("a\n\n") is kept as "". Empty text gives an empty
// vector, so callers that index the result check its size first or use at().
std::vector<std::string> lines(const std::string &text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        out.push_back(line);
    return out;
}

// Matches the place printed after "@" in a word line: lower-case hexadecimal without leading
// zeros. The cast gives %x the unsigned value it requires, so -1 would print as ffffffff; eight
// digits and the terminator fit the buffer.
std::string hex(int32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%x", static_cast<uint32_t>(value));
    return text;
}

// Number of binary digits needed for n: 5 goes 5, 2, 1, 0 and gives 3, while 0 gives 0. Shifting
// the unsigned copy guarantees that the loop ends for a negative n as well, which would count 32.
int32_t bits(int32_t n)
{
    int32_t b = 0;
    for (uint32_t v = static_cast<uint32_t>(n); v != 0; v >>= 1)
        ++b;
    return b;
}

// Gives each test a freshly built index, a way to drive the inspector with typed input, and
// expected values read through TextDB and ViewIndexInfo instead of through the dumper under test.
class InspectorTest : public LicenceIndexTest {
protected:
    void SetUp() override
    {
        LicenceIndexTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no test works on an index
        // that the job failed to build.
        ASSERT_EQ(runJob(), 0);
        // Drops what the job reported, so that any message a test finds later comes from its own
        // calls. The check of the verifier's last message relies on this.
        host.clear();
    }
    // The output of a session of input lines.
    std::string session(IndexDumper &dumper, const std::string &input)
    {
        std::istringstream in(input);
        std::ostringstream out;
        dumper.run(in, out);
        return out.str();
    }
    std::string summary()
    {
        // Reads the index through a reader of its own, so the expected summary does not depend on
        // the dumper's state. The open is checked with EXPECT because the ASSERT macros can only
        // be used in functions that return void.
        TextDB reader;
        EXPECT_EQ(reader.openIndex(folder.c_str(), kIndexModeRead, kIndexContentMask), 0);
        ViewIndexInfo view;
        view.fill(reader);
        std::string out;
        XString line;
        // The summary has seven lines, numbered from 1; tests that count the lines shown on
        // opening expect the same seven.
        for (int32_t n = 1; n <= 7; ++n) {
            view.getLine(n, line);
            out += std::string(line.c_str()) + "\n";
        }
        return out;
    }
    // Every record's file name, by id.
    std::vector<std::string> fileNames()
    {
        // Ids start at 1 and the vector at 0, so id n is found at names[n - 1].
        std::vector<std::string> out;
        for (int32_t id = 1; id <= docCount(); ++id)
            out.push_back(recordName(id));
        return out;
    }
    // Cancels record id as a removal does.
    void cancel(int32_t id)
    {
        // Works through its own writer, which is closed again before the function returns; the
        // tests call it before they open their dumper. The record is cancelled under the current
        // update count, and obsoleteCount is raised by one to keep the information record in step.
        // A failed ASSERT here leaves only this function, and the calling test goes on.
        TextDB writer;
        ASSERT_EQ(writer.openIndex(folder.c_str(), kIndexModeUpdate, kIndexContentMask), 0);
        ASSERT_EQ(writer.cancelRecord(id, writer.info.updateCount), 1);
        writer.info.obsoleteCount += 1;
        writer.close(kIndexWhole);
    }
};

TEST_F(InspectorTest, AScriptedSessionGivesThePromptsListingsAndSettings)
{
    IndexDumper dumper;
    ASSERT_EQ(dumper.open(folder.c_str()), 0);
    // The three values are the place of the word's list, its number of occurrences and its number
    // of documents, in that order; the place is printed in hexadecimal.
    const std::vector<int32_t> gpl = wordValues("gpl");
    ASSERT_EQ(gpl.size(), 3u);
    // Settings can be switched off with or without a space before the minus, so ".X -" and ".C-"
    // cover both forms. The line after ".Q" must draw neither a reply nor a prompt: twelve lines
    // are consumed and exactly twelve prompts are expected, the last one answered by ".Q" in
    // silence.
    const std::string out = session(dumper, ".I\n"
                                            "gpl\n"
                                            ".R\n"
                                            ".R-\n"
                                            ".X\n"
                                            ".X -\n"
                                            ".C\n"
                                            ".C-\n"
                                            ".M merge.tmp\n"
                                            "zzzzqqq\n"
                                            ".?\n"
                                            ".Q\n"
                                            "never read\n");
    const std::string expected = kPrompt + summary() +
                                 kPrompt + "gpl " + std::to_string(gpl[1]) + " occurrances in " + std::to_string(gpl[2]) +
                                 " files @" + hex(gpl[0]) + "\n" +
                                 kPrompt + "Reference listing turned ON\n" +
                                 kPrompt + "Reference listing turned OFF\n" +
                                 kPrompt + "Cancelled doc listing turned ON\n" +
                                 kPrompt + "Cancelled doc listing turned OFF\n" +
                                 kPrompt + "Case sensitivity turned ON\n" +
                                 kPrompt + "Case sensitivity turned OFF\n" +
                                 kPrompt + "Dumping merge file merge.tmp to C:\\MERGE.DMP\nDone\n" +
                                 kPrompt + "zzzzqqq not found\n" +
                                 kPrompt + kHelp +
                                 kPrompt;
    // Comparing vectors of lines makes a failure point at the line that differs instead of
    // printing two long strings.
    EXPECT_EQ(lines(out), lines(expected));
    EXPECT_FALSE(std::filesystem::exists("C:\\MERGE.DMP"));
    // ".Q" closed the index.
    std::ostringstream closed;
    EXPECT_EQ(dumper.listWords("gpl", closed), 0);
    EXPECT_EQ(closed.str(), "*** Index is not open ***\n");
}

TEST_F(InspectorTest, WordCountsAgreeWithACountOfTheTexts)
{
    // Runs of letters and digits, folded to lower case; a hyphen before a
    // digit stays with the word before it ("LICENSE-2.0" gives "license-").
    const std::string counted = commandOutput(
        "python3 -c \"import re,glob,sys\n"
        "c={};d={}\n"
        "for f in glob.glob(sys.argv[1]+'/*'):\n"
        "    for m in re.finditer(rb'[A-Za-z0-9]+(?:-(?=[0-9]))?',open(f,'rb').read()):\n"
        "        w=m.group().lower()\n"
        "        if w.startswith(b'lic'):\n"
        "            c[w]=c.get(w,0)+1; d.setdefault(w,set()).add(f)\n"
        "for w in sorted(c): print(w.decode(),c[w],len(d[w]))\" '" + docs + "'");
    // Without output from the script the expected text would be empty, and the comparison below
    // would say nothing about the real cause.
    ASSERT_FALSE(counted.empty());
    std::string expected;
    for (const std::string &line : lines(counted)) {
        std::istringstream fields(line);
        std::string word, hits, files;
        fields >> word >> hits >> files;
        // Only the place comes from the index, since the texts cannot tell it; both counts are the
        // script's. at(0) throws if no values come back for the word, instead of reading beyond
        // the vector.
        expected += word + " " + hits + " occurrances in " + files + " files @" + hex(wordValues(word).at(0)) + "\n";
    }
    IndexDumper dumper;
    ASSERT_EQ(dumper.open(folder.c_str()), 0);
    std::ostringstream out;
    // listWords returns the number of words it listed, which must equal the number of lines the
    // script printed.
    EXPECT_EQ(dumper.listWords("lic*", out), static_cast<int32_t>(lines(counted).size()));
    EXPECT_EQ(lines(out.str()), lines(expected));
    // Upper case folds as the index does; with case sensitivity on it does not.
    std::ostringstream upper;
    dumper.listWords("LIC*", upper);
    EXPECT_EQ(upper.str(), out.str());
    // The index holds these words in lower case, so a pattern taken literally in capitals finds
    // none of them. The message repeats the pattern as it was given.
    dumper.caseSensitive = 1;
    std::ostringstream kept;
    EXPECT_EQ(dumper.listWords("LIC*", kept), 0);
    EXPECT_EQ(kept.str(), "LIC* not found\n");
}

TEST_F(InspectorTest, DetailDumpsHitPositionsForEveryDocumentOrOneTarget)
{
    const auto words = indexWords(folder);
    const Entry &e = words.at("licensee");
    // The second document of the list is the single target further down, so one document would not
    // be enough.
    ASSERT_GE(e.list.size(), 2u);
    // Builds the detail block of one document: its id, its name, the number of hits and then the
    // positions from last to first. Positions 3 and 9 become "{9 3 }", with a space after every
    // number, including the one before the brace.
    auto block = [&](const Doc &doc) {
        std::string s = "  " + std::to_string(doc.first) + " = " + recordName(doc.first) + ": \n      CiteTable count=" +
                        std::to_string(doc.second.size()) + " {";
        for (auto p = doc.second.rbegin(); p != doc.second.rend(); ++p)
            s += std::to_string(*p) + " ";
        return s + "}\n";
    };
    const std::string head = "licensee " + std::to_string(e.cites) + " occurrances in " + std::to_string(e.docs) +
                             " files @" + hex(wordValues("licensee").at(0)) + "\n";
    IndexDumper dumper;
    ASSERT_EQ(dumper.open(folder.c_str()), 0);
    std::ostringstream none;
    // The setting stays on in this dumper, so both listings that follow are detailed.
    dumper.command(".R", none);
    std::ostringstream all;
    EXPECT_EQ(dumper.listWords("licensee", all), 1);
    std::string expected = head;
    for (const Doc &doc : e.list)
        expected += block(doc);
    EXPECT_EQ(all.str(), expected);
    const Doc &second = e.list[1];
    std::ostringstream one;
    // An id after the comma limits the blocks to that document but leaves the head line alone: it
    // still gives the totals over all documents, which is why the same head is expected again.
    EXPECT_EQ(dumper.listWords(("licensee," + std::to_string(second.first)).c_str(), one), 1);
    EXPECT_EQ(one.str(), head + block(second));
    // Without the counting flags a word stands alone on its line.
    dumper.flags = 0;
    std::ostringstream bare;
    dumper.listWords("licensee", bare);
    EXPECT_EQ(bare.str(), "licensee\n");
}

TEST_F(InspectorTest, AttributeWordsAreListedOnlyByAPatternThatBeginsWithBang)
{
    IndexDumper dumper;
    ASSERT_EQ(dumper.open(folder.c_str()), 0);
    // With no flags each word is printed bare on its own line, so the start of a line is the start
    // of a word and can be tested directly.
    dumper.flags = 0;
    std::ostringstream plain;
    dumper.listWords("*", plain);
    EXPECT_EQ(plain.str().find("\n!"), std::string::npos);
    std::ostringstream bang;
    EXPECT_GT(dumper.listWords("!n*", bang), 0);
    // rfind with position 0 can match only at the start of the string, so it serves as a "begins
    // with" test without searching the rest of the line.
    for (const std::string &line : lines(bang.str()))
        EXPECT_EQ(line.rfind("!n", 0), 0u) << line;
}

TEST_F(InspectorTest, FilesAreListedLiveByDefaultAndCancelledOnesWithX)
{
    const std::vector<std::string> names = fileNames();
    ASSERT_GE(names.size(), 8u);
    // Id 2 is names[1], the entry the loop below leaves out.
    cancel(2);
    IndexDumper dumper;
    ASSERT_EQ(dumper.open(folder.c_str()), 0);
    std::ostringstream live;
    EXPECT_EQ(dumper.listFiles(nullptr, live), static_cast<int32_t>(names.size()) - 1);
    std::string expected;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (i != 1)
            expected += names[i] + "\n";
    EXPECT_EQ(live.str(), expected);
    std::ostringstream settings;
    // Changes the same dumper that listed the live files, so the ".F" that follows, given no
    // pattern, includes the cancelled record in its place by id.
    dumper.command(".X", settings);
    std::ostringstream every;
    dumper.command(".F", every);
    expected.clear();
    for (const std::string &name : names)
        expected += name + "\n";
    EXPECT_EQ(every.str(), expected);
    // A pattern matches the short name ignoring case, or the whole name.
    std::ostringstream bsd;
    dumper.command(".F bsd", bsd);
    EXPECT_EQ(bsd.str(), docs + "/BSD\n");
    std::ostringstream gpl;
    // The short name has to match the pattern as a whole, hence the star; the lower-case pattern
    // also shows that case is ignored.
    EXPECT_EQ(dumper.listFiles("gpl*", gpl), 1);
    std::ostringstream whole;
    // A pattern holding the folder is matched against the full name. Cancelled files are still
    // switched on, so the count is that of all records.
    EXPECT_EQ(dumper.listFiles((docs + "/*").c_str(), whole), static_cast<int32_t>(names.size()));
}

TEST_F(InspectorTest, ADamagedDocumentCountListsWhatTheTableHolds)
{
    const std::vector<std::string> names = fileNames();
    IndexDumper sound;
    // The sizes are taken from the undamaged index first, and the dumper is closed before the
    // information record is rewritten.
    ASSERT_EQ(sound.open(folder.c_str()), 0);
    std::ostringstream soundSizes;
    sound.showSizes(soundSizes);
    sound.close();
    // The information record claims far more documents than the table has:
    // the listings read the table's records and stop behind the last.
    IndexInfo i;
    readInfo(i);
    // Everything else in the record stays as read. The largest int32_t is the hardest case: a
    // 32-bit id counted up to and including it could never pass the limit, so the listing must end
    // by the table instead.
    i.docCount = INT32_MAX;
    ASSERT_EQ(i.write((folder + "/INDEX_I.IX").c_str()), 0);
    IndexDumper dumper;
    ASSERT_EQ(dumper.open(folder.c_str()), 0);
    std::ostringstream files;
    EXPECT_EQ(dumper.listFiles(nullptr, files), static_cast<int32_t>(names.size()));
    std::string expected;
    for (const std::string &name : names)
        expected += name + "\n";
    EXPECT_EQ(files.str(), expected);
    std::ostringstream sizes;
    dumper.showSizes(sizes);
    EXPECT_EQ(lines(sizes.str()).at(1), lines(soundSizes.str()).at(1));
}

TEST_F(InspectorTest, DetailedFileBlocksShowTheRecord)
{
    cancel(1);
    IndexDumper dumper;
    ASSERT_EQ(dumper.open(folder.c_str()), 0);
    // Both flags are needed: kListCancelled because record 1 has just been cancelled and would
    // otherwise be left out, and kDetail to get the block instead of the bare name.
    dumper.flags |= IndexDumper::kDetail | IndexDumper::kListCancelled;
    std::ostringstream out;
    ASSERT_EQ(dumper.listFiles(recordName(1, true).c_str(), out), 1);
    const std::vector<std::string> got = lines(out.str());
    ASSERT_GE(got.size(), 12u);
    EXPECT_EQ(got[0], "File: " + recordName(1));
    EXPECT_EQ(got[1], "    Short Name:   " + recordName(1, true));
    EXPECT_EQ(got[4], "    DocId:        1 (obsolete)");
    // Only the label is compared, as the number behind it depends on the index's update count.
    EXPECT_EQ(got[5].rfind("    Cancel Ver:   ", 0), 0u);
    EXPECT_EQ(got[6], "    PathId:       1");
    const std::size_t size = std::filesystem::file_size(recordName(1));
    EXPECT_EQ(got[10], "    Size:         " + std::to_string(size));
    // A block ends with an empty line, which lines() keeps as a last empty element.
    EXPECT_EQ(got.back(), "");
}

TEST_F(InspectorTest, StatisticsTotalTheListsAsTheReferenceFileHoldsThem)
{
    int64_t ids = 0, idBits = 0, cites = 0, citeBits = 0;
    int32_t words = 0;
    // Slots 0 to 24 hold the number of documents with that many hits. A document with 25 or more
    // still counts in the totals but appears in no slot.
    std::vector<int64_t> histogram(25, 0);
    for (const auto &[word, e] : indexWords(folder)) {
        // Counted before the test for an empty list, so noise words are part of the word total
        // though they add no ids or cites.
        ++words;
        // A noise word's entry has no list.
        if (e.docs == 0)
            continue;
        // One update writes each list as one run: its width is the first id's.
        const int32_t width = bits(e.list.front().first);
        // Every id in a list is charged the same width: if the first id is 5, the width is 3 bits,
        // and four documents add 12.
        for (const Doc &doc : e.list) {
            ++ids;
            idBits += width;
            const int32_t n = static_cast<int32_t>(doc.second.size());
            cites += n;
            // A document's hits share the width of its first listed position, with at least one
            // bit each. A first position of 300 needs 9 bits, so four hits add 36; a document
            // without hits adds nothing.
            citeBits += static_cast<int64_t>(n) * std::max(1, bits(doc.second.empty() ? 0 : doc.second.front()));
            if (n < 25)
                ++histogram[n];
        }
    }
    std::string expected = std::to_string(ids) + " ids totalling " + std::to_string(idBits) + " bits.\n" +
                           std::to_string(cites) + " cites totalling " + std::to_string(citeBits) + " bits\n" +
                           std::to_string(words) + " words\nCites per id: \n";
    // Five rows of five counts, so row 1 shows 5 to 9; each entry is followed by two spaces, also
    // at the end of a row.
    for (int32_t row = 0; row < 5; ++row) {
        for (int32_t n = row * 5; n < row * 5 + 5; ++n)
            expected += std::to_string(n) + ": " + std::to_string(histogram[n]) + "  ";
        expected += "\n";
    }
    IndexDumper dumper;
    ASSERT_EQ(dumper.open(folder.c_str()), 0);
    std::ostringstream out;
    dumper.command(".S", out);
    EXPECT_EQ(out.str(), expected);
}

TEST_F(InspectorTest, SizesAndTheirRatio)
{
    IndexDumper dumper;
    ASSERT_EQ(dumper.open(folder.c_str()), 0);
    int64_t documents = 0;
    for (const std::string &name : fileNames())
        documents += static_cast<int64_t>(std::filesystem::file_size(name));
    const int64_t size = TextDB::indexSize(folder.c_str(), kIndexWhole);
    int64_t s = size, d = documents;
    // Both numbers are cut by tens until the index size is at most 100000, and the ratio is then
    // taken in tenths of a percent. Sizes 250000 and 500000 become 25000 and 50000, giving 500 and
    // the text "50.0%". Each division drops its remainder, so a ratio of the full numbers could
    // differ in the last digit; the steps have to be the same as the inspector's.
    while (s > 100000) {
        s /= 10;
        d /= 10;
    }
    const int64_t r = s * 1000 / d;
    std::ostringstream out;
    dumper.command(".D", out);
    EXPECT_EQ(out.str(), "Index size:  " + std::to_string(size) + "\nDocuments:   " + std::to_string(documents) +
                             "\nRatio:       " + std::to_string(r / 10) + "." + std::to_string(r % 10) + "%\n");
}

TEST_F(InspectorTest, AnIndexWithoutLiveDocumentsListsNothingAndDividesByNothing)
{
    // Cancelling leaves the records in the table, so this index has documents but no live ones,
    // unlike the new index made below.
    for (int32_t id = 1; id <= docCount(); ++id)
        cancel(id);
    IndexDumper dumper;
    ASSERT_EQ(dumper.open(folder.c_str()), 0);
    std::ostringstream files;
    EXPECT_EQ(dumper.listFiles(nullptr, files), 0);
    EXPECT_EQ(files.str(), "");
    std::ostringstream sizes;
    dumper.showSizes(sizes);
    const std::vector<std::string> got = lines(sizes.str());
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[1], "Documents:   0");
    // With a documents total of zero there is nothing to divide by, and the ratio is given as
    // text.
    EXPECT_EQ(got[2], "Ratio:       n/a");
    // A new index holds no documents and no words at all.
    folder = dir.file("empty");
    makeIndex();
    // The dumper still has the first index open here; opening another one replaces it.
    ASSERT_EQ(dumper.open(folder.c_str()), 0);
    std::ostringstream empty;
    dumper.showSizes(empty);
    dumper.showStatistics(empty);
    EXPECT_EQ(dumper.listWords("lic*", empty), 0);
    const std::vector<std::string> e = lines(empty.str());
    ASSERT_EQ(e.size(), 13u);
    EXPECT_EQ(e[2], "Ratio:       n/a");
    EXPECT_EQ(e[3], "0 ids totalling 0 bits.");
    EXPECT_EQ(e[4], "0 cites totalling 0 bits");
    EXPECT_EQ(e[12], "lic* not found");
    // Its noise words are listed as such.
    std::ostringstream noise;
    // A noise word counts as found, but its line has a remark in place of the counts and the
    // position.
    EXPECT_GT(dumper.listWords("the", noise), 0);
    EXPECT_EQ(noise.str(), "the [noise word]\n");
}

TEST_F(InspectorTest, OpeningByFolderByLibraryNumberAndFailing)
{
    // A folder whose name has capitals opens as it is written.
    const std::string upper = dir.file("Index-In-CAPITALS");
    std::filesystem::copy(folder, upper);
    // The first entry of the library gets number 1, the number that ".L" shows and ".O" accepts.
    ASSERT_EQ(indexLibrary().addIndex("Licences", folder.c_str()), 0);
    IndexDumper dumper;
    std::ostringstream out;
    dumper.command((".O " + upper).c_str(), out);
    EXPECT_EQ(dumper.index().indexDir.c_str(), upper);
    // A successful ".O" shows the seven-line summary at once, without a separate ".I".
    EXPECT_EQ(lines(out.str()).size(), 7u);
    std::ostringstream library;
    dumper.command(".L", library);
    char line[700];
    std::snprintf(line, sizeof line, "%d. %-30s %s\n", 1, "Licences", folder.c_str());
    EXPECT_EQ(library.str(), line);
    std::ostringstream first;
    dumper.command(".O 1", first);
    EXPECT_EQ(first.str(), summary());
    std::ostringstream second;
    // The library has one entry, so 2 names no index, and the message quotes the argument as it
    // was typed.
    dumper.command(".O 2", second);
    const std::vector<std::string> failed = lines(second.str());
    ASSERT_EQ(failed.size(), 2u);
    EXPECT_EQ(failed[0], "Unable to open index \"2\"");
    EXPECT_EQ(failed[1].rfind("Why = ", 0), 0u);
    std::ostringstream info;
    // The failed ".O 2" has also closed the index opened by ".O 1"; the dumper does not fall back
    // to it.
    dumper.command(".I", info);
    EXPECT_EQ(info.str(), "*** Index is not open ***\n");
    const std::string missing = dir.file("Missing");
    std::ostringstream none;
    EXPECT_EQ(dumper.openAndShow(missing.c_str(), none), -1);
    EXPECT_EQ(lines(none.str()).at(0), "Unable to open index \"" + missing + "\"");
}

TEST_F(InspectorTest, TheSummaryOfAnIndexInADeepFolderGivesItsSize)
{
    std::string deep = dir.file("d");
    // Each step adds 29 characters, so the path ends up between 200 and 228 characters long, well
    // beyond the 79 compared in the directory line.
    while (deep.size() < 200)
        deep += "/a-folder-name-of-some-length";
    // Only the parent folders are made here; the copy creates the last one and puts the index
    // files into it.
    std::filesystem::create_directories(std::filesystem::path(deep).parent_path());
    std::filesystem::copy(folder, deep);
    IndexDumper dumper;
    std::ostringstream out;
    ASSERT_EQ(dumper.openAndShow(deep.c_str(), out), 0);
    const std::vector<std::string> got = lines(out.str());
    ASSERT_EQ(got.size(), 7u);
    char size[32];
    formatNumber(static_cast<int32_t>(TextDB::indexSize(deep.c_str(), kIndexWhole)), size, 0);
    EXPECT_EQ(got[6], std::string(" Size:       ") + size + " bytes");
    // The label takes 13 characters, and the first 79 of the path must follow it. What the line
    // holds after that is left open.
    EXPECT_EQ(got[1].substr(0, 13 + 79), " Directory:  " + deep.substr(0, 79));
    ViewIndexInfo view;
    // Reads the same summary from the folder name alone, without a reader opened beforehand.
    EXPECT_EQ(view.read(nullptr, deep.c_str()), 0);
    EXPECT_EQ(view.docs, docCount());
}

TEST_F(InspectorTest, FolderKeysAndVerification)
{
    IndexDumper dumper;
    ASSERT_EQ(dumper.open(folder.c_str()), 0);
    std::ostringstream keys;
    dumper.command(".P", keys);
    // All the documents lie in one folder, so there is a single key, numbered 1.
    EXPECT_EQ(keys.str(), "1 = " + docs + "\n");
    std::ostringstream matching;
    // There is no star at the end, so the pattern has to reach the end of the folder name; the
    // capitals show that case is ignored.
    dumper.command(".P *DOCS", matching);
    EXPECT_EQ(matching.str(), keys.str());
    std::ostringstream other;
    dumper.command(".P *elsewhere*", other);
    EXPECT_EQ(other.str(), "");
    std::ostringstream verified;
    dumper.command(".V", verified);
    // The verifier reports through the host and not through the stream, so the stream stays empty
    // and the result is looked up among the host's messages.
    EXPECT_EQ(verified.str(), "");
    ASSERT_FALSE(host.messages().empty());
    EXPECT_EQ(host.last().text(), "$I 0165 Index is OK!");
}

TEST_F(InspectorTest, EveryListingOfAClosedDumperSaysSo)
{
    IndexDumper dumper;
    for (const char *command : {".D", ".F", ".I", ".S"}) {
        std::ostringstream out;
        dumper.command(command, out);
        EXPECT_EQ(out.str(), "*** Index is not open ***\n") << command;
    }
    std::ostringstream keys;
    // Called directly, the path key listing writes nothing on a closed dumper, unlike the four
    // commands above.
    dumper.listPathKeys(keys, nullptr);
    EXPECT_EQ(keys.str(), "");
    EXPECT_EQ(dumper.verify(), -1);
    // The end of the input ends the loop as ".Q" does.
    std::istringstream in("");
    // The dumper is still closed: the loop needs no open index and prints its prompt before it
    // finds that the input has ended.
    std::ostringstream out;
    dumper.run(in, out);
    EXPECT_EQ(out.str(), kPrompt);
}

} // namespace
