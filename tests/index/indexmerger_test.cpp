// Merging indexes built by the index job from real texts. The merged target
// must hold what one index built from all the sources' files (in list
// order) holds: the same records, keys, lists and positions. The edge cases
// come as a table; refusals, a host's stop, containers, field words and a
// word that sorts above every key of the engine's walks follow.
#include "index/indexmerger.h"

#include "compressfixture.h"
#include "fakehost.h"
#include "import/indexfieldtable.h"
#include "import/ustartestviewer.h"
#include "index/fixindexinfo.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

using namespace compressfixture;

namespace {

// Gives each test 40 copied texts in a fixed order. Tests pick slices with range(), turn them into
// indexes with indexFiles(), join these with merge() and compare the outcome with an index built
// directly. Document ids follow the order of the list, which lets tests predict them.
class IndexMergerTest : public CompressTest {
protected:
    void SetUp() override
    {
        CompressTest::SetUp();
        // Working on copies lets touch() move file dates without changing the test data.
        texts = copyTexts("docs", 40);
        for (const auto &e : fs::directory_iterator(texts + "/copyright"))
            files.push_back(e.path().string());
        // The order of a directory walk is unspecified, and the ids depend on the order of the
        // files.
        std::sort(files.begin(), files.end());
        // range() does not check its limits, and tests use it up to 40.
        ASSERT_EQ(files.size(), 40u);
    }

    // The files [from, to) of the texts.
    std::vector<std::string> range(std::size_t from, std::size_t to) const
    {
        // range(10, 25) gives the 15 paths files[10] to files[24].
        return std::vector<std::string>(files.begin() + static_cast<std::ptrdiff_t>(from),
                                        files.begin() + static_cast<std::ptrdiff_t>(to));
    }

    // An index job over a list of files, creating the index when asked.
    int indexFiles(const std::string &folder, const std::vector<std::string> &list, bool create = true)
    {
        // The list lies beside the index folder, not in it, so it does not show up among the
        // index's files. The inner scope closes it before the job reads it.
        const std::string listFile = folder + ".list";
        {
            std::ofstream out(listFile);
            for (const std::string &f : list)
                out << f << "\n";
        }
        trvIndexJob j = jobFor(folder);
        // With create off, the job adds to the index already in the folder.
        j.action.create = create ? 1 : 0;
        j.action.add = 1;
        std::snprintf(j.toAdd.fileListName, sizeof j.toAdd.fileListName, "%s", listFile.c_str());
        IndexJob job(j);
        return job.execute();
    }

    // The merge of the folders, the target at position `target`.
    int merge(const std::vector<std::string> &folders, int32_t target, bool clear = false,
              trvReportCallBackFn callback = nullptr, void *data = nullptr)
    {
        // The folders t and a become t, 0, a, 0, 0: the extra zero byte is an empty entry that
        // ends the list.
        std::string list;
        for (const std::string &f : folders)
            list += f + std::string(1, '\0');
        list += std::string(1, '\0');
        trvIndexMergeJob job;
        job.indexesToMerge = list.c_str();
        job.iTargetIndex = target;
        job.fClearTarget = clear ? 1 : 0;
        job.pReportCallBack = callback;
        job.pReportData = data;
        // 7 is neither success nor failure, so a merge that never sets its result is noticed.
        job.mergeResult = 7;
        mergeIndexes(job);
        return job.mergeResult;
    }

    // A merged index and one built in the usual way store their lists at different places, so
    // offsets are dropped before the comparison. The two counts go in front so that a wrong total
    // shows up first.
    static std::string comparable(const std::string &folder)
    {
        IndexDump d = dumpIndex(folder);
        forgetOffsets(d);
        return "docs " + std::to_string(d.docCount) + " words " + std::to_string(d.wordCount) + "\n" + d.text(false);
    }

    // Moves the date on from its present value, so a second call adds another hour. Indexes made
    // before the call keep the old date.
    void touch(const std::string &file)
    {
        fs::last_write_time(file, fs::last_write_time(file) + std::chrono::hours(1));
    }

    std::string texts;
    std::vector<std::string> files;
};

// A case builds its four indexes itself, because both the order of the jobs and the moment a file
// is touched can matter.
struct MergeCase {
    const char *name;
    // Builds the target and the sources; builds `expected` as one index.
    std::function<void(IndexMergerTest &, const std::string &t, const std::string &a, const std::string &b,
                       const std::string &expected)>
        build;
};

class MergeCases : public IndexMergerTest {
public:
    using IndexMergerTest::indexFiles;
    using IndexMergerTest::range;
    using IndexMergerTest::touch;
    using IndexMergerTest::files;
};

TEST_F(MergeCases, TheTargetHoldsWhatOneIndexOfAllTheFilesHolds)
{
    // The first list is taken by value, so the caller's list stays as it was.
    const auto cat = [](std::vector<std::string> a, const std::vector<std::string> &b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const MergeCase cases[] = {
        {"target A B: ids in list order, lists linked",
         [&](IndexMergerTest &, const std::string &t, const std::string &a, const std::string &b,
             const std::string &all) {
             // The target gets ids 1 to 10, A brings 11 to 25 and B 26 to 40. The expected index
             // takes the same files in the same order, in two jobs.
             ASSERT_EQ(indexFiles(t, range(0, 10)), 0);
             ASSERT_EQ(indexFiles(a, range(10, 25)), 0);
             ASSERT_EQ(indexFiles(b, range(25, 40)), 0);
             ASSERT_EQ(indexFiles(all, range(0, 10)), 0);
             ASSERT_EQ(indexFiles(all, range(10, 40), false), 0);
         }},
        {"a document of the same date is skipped",
         [&](IndexMergerTest &, const std::string &t, const std::string &a, const std::string &b,
             const std::string &all) {
             // A starts with files 5, 6 and 7, which the target already has with the same date.
             // Only its other ten may be added, so the result has 10 + 10 + 10 = 30 documents.
             ASSERT_EQ(indexFiles(t, range(0, 10)), 0);
             ASSERT_EQ(indexFiles(a, cat(range(5, 8), range(10, 20))), 0);
             ASSERT_EQ(indexFiles(b, range(20, 30)), 0);
             ASSERT_EQ(indexFiles(all, range(0, 10)), 0);
             ASSERT_EQ(indexFiles(all, range(10, 30), false), 0);
         }},
        {"a later document replaces the target's",
         [&](IndexMergerTest &, const std::string &t, const std::string &a, const std::string &b,
             const std::string &all) {
             // The target and the expected index must be built before the file is touched, so that
             // both hold the old date. A is built afterwards and carries the newer one. The second
             // job for the expected index then replaces file 3 at the same point in the order as
             // the merge does.
             ASSERT_EQ(indexFiles(t, range(0, 10)), 0);
             ASSERT_EQ(indexFiles(all, range(0, 10)), 0);
             touch(files[3]);
             ASSERT_EQ(indexFiles(a, cat(range(10, 15), {files[3]})), 0);
             ASSERT_EQ(indexFiles(b, range(15, 20)), 0);
             ASSERT_EQ(indexFiles(all, cat(cat(range(10, 15), {files[3]}), range(15, 20)), false), 0);
         }},
        {"every document skipped",
         [&](IndexMergerTest &, const std::string &t, const std::string &a, const std::string &b,
             const std::string &all) {
             // A and B together hold exactly the target's ten files, so the expected index is the
             // target alone.
             ASSERT_EQ(indexFiles(t, range(0, 10)), 0);
             ASSERT_EQ(indexFiles(a, range(0, 5)), 0);
             ASSERT_EQ(indexFiles(b, range(5, 10)), 0);
             ASSERT_EQ(indexFiles(all, range(0, 10)), 0);
         }},
        {"a document in two sources comes from the first",
         [&](IndexMergerTest &, const std::string &t, const std::string &a, const std::string &b,
             const std::string &all) {
             // Files 10 to 14 are in both sources. A adds ten documents and B just files 15 to 19,
             // which gives 5 + 10 + 5 = 20.
             ASSERT_EQ(indexFiles(t, range(0, 5)), 0);
             ASSERT_EQ(indexFiles(a, range(5, 15)), 0);
             ASSERT_EQ(indexFiles(b, range(10, 20)), 0);
             ASSERT_EQ(indexFiles(all, range(0, 5)), 0);
             ASSERT_EQ(indexFiles(all, range(5, 20), false), 0);
         }},
    };
    for (const MergeCase &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string t = dir.file("t"), a = dir.file("a"), b = dir.file("b"), all = dir.file("all");
        // The cases share their folder names, so the indexes of the case before must go first.
        for (const std::string &f : {t, a, b, all})
            fs::remove_all(f);
        // Dates moved by an earlier case go back.
        for (const std::string &f : files)
            fs::last_write_time(f, fs::last_write_time(kDataDir + "/search/copyright/" + fs::path(f).filename().string()));
        c.build(*this, t, a, b, all);
        // A failed ASSERT inside the build function leaves that function alone, so the test has to
        // stop itself here.
        if (HasFatalFailure())
            return;
        const IndexDump sourceA = dumpIndex(a);
        ASSERT_EQ(merge({t, a, b}, 0), 0);
        // INDEX_X.IX stays in the folder when a merge is broken off, so it must be gone after a
        // complete one.
        EXPECT_FALSE(fs::exists(t + "/INDEX_X.IX"));
        EXPECT_EQ(firstDifference(comparable(t), comparable(all)), "");
        // Sources are only read.
        EXPECT_EQ(firstDifference(dumpIndex(a).text(), sourceA.text()), "");
    }
}

TEST_F(IndexMergerTest, ListsAreLinkedToTheTargetsAndNoiseEntriesStayBehind)
{
    const std::string t = dir.file("t"), a = dir.file("a"), b = dir.file("b");
    ASSERT_EQ(indexFiles(t, range(0, 10)), 0);
    ASSERT_EQ(indexFiles(a, range(10, 20)), 0);
    ASSERT_EQ(indexFiles(b, range(20, 30)), 0);
    {
        // A noise entry of a source that the target does not know.
        TextDB db;
        ASSERT_EQ(db.openIndex(a.c_str(), kIndexModeUpdate, kIndexContentMask), 0);
        // A key with value 0 has no list, which is what makes it a noise entry.
        ASSERT_EQ(db.keyFile.insert(0, "qqqnoise", 0), 0);
        db.close(kIndexWhole);
    }
    const IndexDump before = dumpIndex(t);
    ASSERT_EQ(merge({t, a, b}, 0), 0);
    const IndexDump after = dumpIndex(t);
    EXPECT_EQ(after.words.count("qqqnoise"), 0u);
    // Two sources add a single fragment: their lists are written together, not one source after
    // the other.
    EXPECT_EQ(after.fragmentCount, before.fragmentCount + 1);
    // One new list for "copyright": B's documents (ids 21-30) first, then
    // A's (11-20), then the target's old list, positions unchanged.
    std::vector<Posting> expected;
    // The bases follow from ten documents per index: B's ids 1 to 10 become 21 to 30 and A's
    // become 11 to 20. The target has been merged by now, so its old list comes from the earlier
    // dump.
    for (const auto &[folder, base] : {std::pair<std::string, int32_t>{b, 20}, {a, 10}, {t, 0}}) {
        const IndexDump d = folder == t ? before : dumpIndex(folder);
        for (Posting p : d.words.at("copyright").list) {
            p.id += base;
            expected.push_back(p);
        }
    }
    const Word &w = after.words.at("copyright");
    // An index of ten documents gives at most ten postings, so more than 20 proves that the word
    // occurs in all three.
    EXPECT_GT(expected.size(), 20u);
    EXPECT_TRUE(w.list == expected);
    EXPECT_EQ(w.docs, static_cast<int32_t>(expected.size()));
    // The word's key now points to a new list instead of the one it had before.
    EXPECT_NE(w.offset, before.words.at("copyright").offset);
}

TEST_F(IndexMergerTest, ClearingATargetOutsideTheLibrary)
{
    const std::string t = dir.file("t"), a = dir.file("a"), all = dir.file("all");
    ASSERT_EQ(indexFiles(t, range(0, 10)), 0);
    ASSERT_EQ(indexFiles(a, range(10, 20)), 0);
    ASSERT_EQ(indexFiles(all, range(10, 20)), 0);
    // The target stands second here, which shows that its position in the list is free. Its ten
    // old documents must be gone, leaving what an index of files 10 to 19 holds.
    ASSERT_EQ(merge({a, t}, 1, true), 0);
    EXPECT_EQ(firstDifference(comparable(t), comparable(all)), "");
    // Clearing must not enter the target in the library either.
    EXPECT_EQ(indexLibrary().findPath(t.c_str()), -1);
}

TEST_F(IndexMergerTest, ARefusedClearStopsTheMerge)
{
    const std::string t = dir.file("t"), a = dir.file("a");
    ASSERT_EQ(indexFiles(t, range(0, 10)), 0);
    ASSERT_EQ(indexFiles(a, range(10, 20)), 0);
    // Being in the library is what makes clearing this target a matter for a question, unlike in
    // the test above.
    indexLibrary().addIndex("Kept", t.c_str());
    const std::string before = dumpIndex(t).text();
    FakeHost host;
    host.answer(0);   // no, do not replace the index
    EXPECT_EQ(merge({t, a}, 0, true), -1);
    EXPECT_EQ(firstDifference(dumpIndex(t).text(), before), "");
}

TEST_F(IndexMergerTest, ListsThatNameAFolderTwiceAreRefused)
{
    const std::string t = dir.file("t"), a = dir.file("a");
    ASSERT_EQ(indexFiles(t, range(0, 10)), 0);
    ASSERT_EQ(indexFiles(a, range(10, 20)), 0);
    // The bytes are compared, not the contents, so even a write that changes nothing a reader
    // would see is caught.
    const auto bytes = indexBytes(t);
    const auto sourceBytes = indexBytes(a);
    struct Case {
        const char *name;
        std::vector<std::string> list;
        int32_t target;
    };
    // Two of the spellings, the trailing slash and the detour through "..", differ as text but
    // lead to a folder already listed. The last two cases have a target position outside the list:
    // with two folders, 0 and 1 are valid.
    for (const Case &c : {Case{"the target as a source", {t, a, t}, 0}, Case{"the target again, spelt otherwise", {t, t + "/", a}, 0},
                          Case{"a source twice", {t, a, a}, 0}, Case{"a source twice through ..", {t, a, a + "/../a"}, 0},
                          Case{"no target", {t, a}, 2}, Case{"a negative target", {t, a}, -1}}) {
        SCOPED_TRACE(c.name);
        // Clearing is requested in every case, so a check that came too late would show up as an
        // emptied target.
        EXPECT_EQ(merge(c.list, c.target, true), -1);
        EXPECT_TRUE(indexBytes(t) == bytes);
        EXPECT_TRUE(indexBytes(a) == sourceBytes);
        EXPECT_FALSE(fs::exists(t + "/INDEX_X.IX"));
    }
}

TEST_F(IndexMergerTest, ASourceThatDoesNotOpenLeavesTheTargetAsItWas)
{
    const std::string t = dir.file("t"), a = dir.file("a");
    ASSERT_EQ(indexFiles(t, range(0, 10)), 0);
    ASSERT_EQ(indexFiles(a, range(10, 20)), 0);
    TextDB::CKF(t.c_str());
    const auto bytes = indexBytes(t);
    // The good source comes before the bad one, so the merge must find out that the last folder
    // does not open before it changes the target.
    EXPECT_EQ(merge({t, a, dir.file("nothing here")}, 0), -1);
    const auto now = indexBytes(t);
    // The loop names the files that are new or changed. A file that has disappeared is caught by
    // the comparison of the whole set after it.
    for (const auto &[name, content] : now)
        if (bytes.count(name) == 0 || bytes.at(name) != content)
            ADD_FAILURE() << name << (bytes.count(name) == 0 ? " is new" : " changed");
    EXPECT_TRUE(indexBytes(t) == bytes);
    EXPECT_FALSE(fs::exists(t + "/INDEX_X.IX"));
}

TEST_F(IndexMergerTest, ASourceClaimingMoreDocumentsThanItsTableHoldsIsRefused)
{
    const std::string t = dir.file("t"), a = dir.file("a");
    ASSERT_EQ(indexFiles(t, range(0, 10)), 0);
    ASSERT_EQ(indexFiles(a, range(10, 20)), 0);
    // A damaged information record; the merge must not size its work by it.
    {
        TextDB db;
        // Opened for the information file alone, since nothing but the record is rewritten.
        ASSERT_EQ(db.openIndex(a.c_str(), kIndexModeReadWrite, kIndexFileI), 0);
        // The source really has ten documents, while this claims 2147483646. Memory sized by the
        // claim would run to gigabytes.
        db.info.docCount = INT32_MAX - 1;
        ASSERT_EQ(db.putIndexInfo(), 0);
    }
    TextDB::CKF(t.c_str());
    const auto bytes = indexBytes(t);
    EXPECT_EQ(merge({t, a}, 0), -1);
    EXPECT_TRUE(indexBytes(t) == bytes);
    EXPECT_FALSE(fs::exists(t + "/INDEX_X.IX"));
}

// Lets the merge run until its stopAt-th report: with 12, reports 1 to 11 return 0 and the twelfth
// returns 1, which asks for a stop. The callback is static because the job takes a plain function
// pointer, and the object travels through the data pointer.
struct Stopper {
    int32_t reports = 0;
    int32_t stopAt = 1;
    static int32_t callback(void *data, void *record)
    {
        Stopper *self = static_cast<Stopper *>(data);
        const trvMessage *m = static_cast<const trvMessage *>(record);
        EXPECT_EQ(m->code, 0);
        const trvMergeProgressInfo *p = static_cast<const trvMergeProgressInfo *>(m->pointer);
        EXPECT_EQ(p->structSize, sizeof(trvMergeProgressInfo));
        return ++self->reports >= self->stopAt ? 1 : 0;
    }
};

TEST_F(IndexMergerTest, AHostStopLeavesTheTargetToBeRepairedAtItsNextLock)
{
    const std::string t = dir.file("t"), a = dir.file("a");
    ASSERT_EQ(indexFiles(t, range(0, 10)), 0);
    ASSERT_EQ(indexFiles(a, range(10, 20)), 0);
    const std::string before = dumpIndex(t).text();
    // The three values break off the merge at different depths. The same target serves for all of
    // them, because each pass ends with it repaired and compared with its first state.
    for (int32_t stopAt : {1, 12, 40}) {
        SCOPED_TRACE(stopAt);
        Stopper stopper;
        stopper.stopAt = stopAt;
        EXPECT_EQ(merge({t, a}, 0, false, &Stopper::callback, &stopper), -1);
        // Equality also shows that no further report came after the stop was asked for.
        EXPECT_EQ(stopper.reports, stopAt);
        EXPECT_TRUE(fs::exists(t + "/INDEX_X.IX"));
        // Readers refuse the target until a writer repaired it.
        if (stopAt == 1) {
            EXPECT_EQ(dumpIndex(t).docCount, -1);
        }
        {
            TextDB writer;
            // Opening for update takes the lock, and that is where the repair happens. The scope
            // closes the writer before the target is read again.
            ASSERT_EQ(writer.openIndex(t.c_str(), kIndexModeUpdate, kIndexFileI), 0);
        }
        EXPECT_FALSE(fs::exists(t + "/INDEX_X.IX"));
        EXPECT_EQ(firstDifference(dumpIndex(t).text(), before), "");
    }
    // The progress a host sees.
    struct Progress {
        std::vector<int32_t> steps;
        int32_t docsTotal = 0, wordsTotal = 0, docsDone = 0, wordsDone = 0;
        static int32_t callback(void *data, void *record)
        {
            Progress *self = static_cast<Progress *>(data);
            const trvMergeProgressInfo *p =
                static_cast<const trvMergeProgressInfo *>(static_cast<const trvMessage *>(record)->pointer);
            // Repeats of the same step are folded into one entry, so the list shows the order in
            // which steps began.
            if (self->steps.empty() || self->steps.back() != p->step)
                self->steps.push_back(p->step);
            self->docsTotal = p->docsTotal;
            self->wordsTotal = p->wordsTotal;
            self->docsDone = p->docsDone;
            self->wordsDone = p->wordsDone;
            return 0;
        }
    } seen;
    ASSERT_EQ(merge({t, a}, 0, false, &Progress::callback, &seen), 0);
    // A return to an earlier step would add a third entry.
    EXPECT_EQ(seen.steps, (std::vector<int32_t>{1, 3}));
    // The source's ten documents are counted, not those of the target, or the total would be 20.
    EXPECT_EQ(seen.docsTotal, 10);
    EXPECT_EQ(seen.docsDone, 10);
    EXPECT_GT(seen.wordsTotal, 100);
    EXPECT_GT(seen.wordsDone, 100);
    // The last report may come before the last word is done, so the two need not be equal.
    EXPECT_LE(seen.wordsDone, seen.wordsTotal);
}

TEST_F(IndexMergerTest, AWordAboveTheSentinelIsMerged)
{
    const std::string t = dir.file("t"), a = dir.file("a");
    const std::string odd = dir.file("odd.txt");
    std::ofstream(odd, std::ios::binary) << "plain words \xff\xff\xff and more\r\n";
    ASSERT_EQ(indexFiles(t, range(0, 3)), 0);
    ASSERT_EQ(indexFiles(a, {odd}), 0);
    // Without this the test could pass over a word that the indexer had never stored.
    ASSERT_EQ(dumpIndex(a).words.count("\xff\xff\xff"), 1u);
    ASSERT_EQ(merge({t, a}, 0), 0);
    const IndexDump after = dumpIndex(t);
    ASSERT_EQ(after.words.count("\xff\xff\xff"), 1u);
    ASSERT_EQ(after.words.at("\xff\xff\xff").list.size(), 1u);
    // The target has three documents, so the source's first becomes 4. The odd word is the third
    // in its text, after "plain" and "words".
    EXPECT_EQ(after.words.at("\xff\xff\xff").list[0].id, 4);
    EXPECT_EQ(after.words.at("\xff\xff\xff").list[0].positions, (std::vector<int32_t>{3}));
}

TEST_F(IndexMergerTest, ContainerMembersGoAndStayWithTheirContainer)
{
    // The static makes the registration happen once per process, however often the test runs.
    static const bool registered = [] {
        ustartest::registerUstarTestViewer();
        return true;
    }();
    (void)registered;
    const std::string members = dir.file("members");
    fs::create_directories(members);
    std::ofstream(members + "/m1.txt") << "apple pie\n";
    std::ofstream(members + "/m2.txt") << "pear tart\n";
    const std::string tar = dir.file("c.tar");
    ASSERT_EQ(std::system(("tar -cf '" + tar + "' -C '" + members + "' m1.txt m2.txt").c_str()), 0);
    const std::string t = dir.file("t"), a = dir.file("a"), b = dir.file("b"), all = dir.file("all");
    // Members are stored before their container, so the target has four records: files[0], m1, m2
    // and the archive.
    ASSERT_EQ(indexFiles(t, {files[0], tar}), 0);
    ASSERT_EQ(indexFiles(a, {tar, files[1]}), 0);
    const IndexDump source = dumpIndex(a);
    ASSERT_EQ(source.docCount, 4);
    // records counts from 0, so this is id 3: the archive, after its two members.
    ASSERT_EQ(source.records[2].subDocs, 2);
    // Same date: the container and its members are skipped together.
    ASSERT_EQ(merge({t, a}, 0), 0);
    // Of the source's four records just files[1] is new, which gives five, the same as indexing
    // the three files directly.
    ASSERT_EQ(indexFiles(all, {files[0], tar, files[1]}), 0);
    EXPECT_EQ(firstDifference(comparable(t), comparable(all)), "");
    // Later: the target's container and members are cancelled, the new
    // ones appended with their member count.
    touch(tar);
    // The new index must be made after the touch, or it would carry the old date and be skipped
    // like the first one.
    ASSERT_EQ(indexFiles(b, {tar}), 0);
    ASSERT_EQ(merge({t, b}, 0), 0);
    ASSERT_EQ(indexFiles(all, {tar}, false), 0);
    EXPECT_EQ(firstDifference(comparable(t), comparable(all)), "");
}

TEST_F(IndexMergerTest, NestedContainersKeepTheirMemberCounts)
{
    // The records as the indexer stores an archive inside an archive: the
    // members first, each container after them with their count (the outer
    // one counting the inner container and its members); only documents
    // outside any container have name keys.
    const std::string t = dir.file("t"), a = dir.file("a");
    ASSERT_EQ(indexFiles(t, {files[0]}), 0);
    ASSERT_EQ(indexFiles(a, {files[1]}), 0);
    const std::string outer = dir.file("outer.zip");
    // A member's name is its container's name followed by >, its number, | and its own name. The
    // names below nest this twice.
    const std::string inner = outer + ">0|inner.zip";
    struct Stored {
        std::string name;
        int32_t subDocs;
        bool member;
    };
    // The inner archive counts m1 and m2. The outer one counts those two, the inner archive and
    // m3, which makes 4.
    const Stored stored[] = {{inner + ">0|m1.txt", 0, true}, {inner + ">1|m2.txt", 0, true}, {inner, 2, true},
                             {outer + ">1|m3.txt", 0, true}, {outer, 4, false}};
    {
        TextDB db;
        ASSERT_EQ(db.openIndex(a.c_str(), kIndexModeUpdate, kIndexContentMask), 0);
        for (const Stored &r : stored) {
            DocInfo d;
            d.FileName = r.name.c_str();
            d.DisplayName = d.FileName;
            // The short name of a member follows the last |, that of the outer archive the last
            // slash.
            d.ShortName = r.name.substr(r.name.rfind(r.member ? '|' : '/') + 1).c_str();
            d.PathId = db.getPathId(r.name.c_str());
            d.SubDocCt = r.subDocs;
            d.ModDate.setNow();
            // The count is raised first, so the new records get ids 2 to 6 after the one text
            // already there.
            const int32_t id = ++db.info.docCount;
            ASSERT_EQ(db.putDocInfo(id, d, true), 0);
            if (!r.member) {
                ASSERT_EQ(db.putNameKey(d), 0);
            }
        }
        db.close(kIndexWhole);
    }
    ASSERT_EQ(merge({t, a}, 0), 0);
    IndexDump after = dumpIndex(t);
    // One document of the target and six of the source. The source's ids move up by 1, so the
    // inner archive goes from 4 to 5 and the outer one from 6 to 7.
    ASSERT_EQ(after.docCount, 7);
    EXPECT_EQ(after.records[4].subDocs, 2);   // the inner archive, id 5
    EXPECT_EQ(after.records[6].subDocs, 4);   // the outer one, id 7
    // The two texts and the outer archive; the four records inside the archive have no name key.
    EXPECT_EQ(after.names.size(), 3u);
    // Merged again: the outer archive is there with its date, so all five
    // records stay out, members of both levels with it.
    ASSERT_EQ(merge({t, a}, 0), 0);
    EXPECT_EQ(dumpIndex(t).docCount, 7);
}

TEST_F(IndexMergerTest, FieldWordsTakeTheTargetsFieldIds)
{
    const std::string t = dir.file("t"), a = dir.file("a");
    ASSERT_EQ(indexFiles(t, range(0, 3)), 0);
    ASSERT_EQ(indexFiles(a, range(3, 6)), 0);
    // Fields as an import would have made them: the target knows "title"
    // as 1; the source has "author" 1, "title" 2 and "subject" 3, with
    // field words on the lists of plain words.
    const auto addFields = [](const std::string &folder, const std::vector<std::string> &names,
                              const std::vector<std::pair<std::string, std::string>> &keys) {
        TextDB db;
        ASSERT_EQ(db.openIndex(folder.c_str(), kIndexModeUpdate, kIndexContentMask), 0);
        // A field's id follows from the order in which it is added, starting at 1.
        for (const std::string &n : names)
            db.info.fieldTable().addField(n.c_str());
        for (const auto &[key, like] : keys) {
            // The field word takes over the values of a plain word already in the index, so both
            // keys point to the same list.
            ASSERT_EQ(db.keyFile.find(0, like.c_str()), 0) << like;
            int32_t values[3];
            db.keyFile.getValues(values);
            int32_t previous[3];
            ASSERT_EQ(db.keyFile.insert(0, key.c_str(), values, previous), 0);
        }
        db.close(kIndexWhole);
    };
    addFields(t, {"title"}, {});
    // A field word is the word, the byte 4 and the field's id. The literals are split because
    // "\x041" would be read as one hexadecimal escape that swallows the digit.
    addFields(a, {"author", "title", "subject"},
              {{"copyright\x04" "1", "copyright"}, {"copyright\x04" "2", "copyright"}, {"copyright\x04" "3", "copyright"}});
    const IndexDump source = dumpIndex(a);
    ASSERT_EQ(merge({t, a}, 0), 0);
    const IndexDump after = dumpIndex(t);
    // author and subject are added to the target as 2 and 3; title is 1.
    TextDB reader;
    ASSERT_EQ(reader.openIndex(t.c_str(), kIndexModeRead, kIndexFileI), 0);
    // The source's ids 1, 2, 3 become 2, 1, 3 in the target, so its field words no longer arrive
    // in the order of the target's keys.
    EXPECT_EQ(reader.info.fieldTable().findField("title"), 1);
    EXPECT_EQ(reader.info.fieldTable().findField("author"), 2);
    EXPECT_EQ(reader.info.fieldTable().findField("subject"), 3);
    // The target has three documents, so the source's ids 1 to 3 become 4 to 6. The target had no
    // field words of its own, so the expected lists hold just the source's postings.
    const auto shifted = [](std::vector<Posting> list) {
        for (Posting &p : list)
            p.id += 3;
        return list;
    };
    const std::vector<Posting> copyright = shifted(source.words.at("copyright").list);
    EXPECT_TRUE(after.words.at("copyright\x04" "1").list == copyright);   // title
    EXPECT_TRUE(after.words.at("copyright\x04" "2").list == copyright);   // author
    EXPECT_TRUE(after.words.at("copyright\x04" "3").list == copyright);   // subject
}

} // namespace
