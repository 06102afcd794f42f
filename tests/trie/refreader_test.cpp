// RefWriter and RefReader together: the layouts, continuation links, random
// round trips with and without hit positions, and damaged lists.
#include "trie/refreader.h"
#include "trie/refwriter.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "memorybuffer.h"
#include "objects/messages/messagehandler.h"
#include "trie/citetable.h"

namespace {

// Texts of the questions the error handler has asked since SetUp cleared them. A test counts its
// entries to learn how many times the writer complained.
std::vector<std::string> gQuestions;

// Stands in for the yes/no prompt, so an error raised in a test is recorded instead of waiting for
// a person. The 0 is the answer handed back to whoever asked.
int32_t answerNo(void *, const char *textList) {
    gQuestions.emplace_back(textList);
    return 0;
}

// Fixture that keeps the process-wide errorHandler from prompting. It starts from a copy of the
// present callbacks and replaces askYesNo alone, so the other callbacks go on working. TearDown
// must put the saved set back, since errorHandler outlives the test and later tests would
// otherwise still be answered by answerNo.
class Lists : public ::testing::Test {
protected:
    void SetUp() override {
        errorHandler.getCallbacks(saved_);
        MessageCallbacks callbacks = saved_;
        callbacks.askYesNo = answerNo;
        errorHandler.setCallbacks(callbacks);
        gQuestions.clear();
    }
    void TearDown() override { errorHandler.setCallbacks(saved_); }

    MessageCallbacks saved_;
};

// Reads a list from offset to its end without touching hit positions, so it suits lists written
// without them. Pass out to ask the reader afterwards whether it found damage; that reader stays
// attached to buffer, which must then outlive its use. The cap of 100000 ids makes a list that
// never ends fail a comparison instead of hanging the test.
std::vector<int32_t> readIds(MemoryBuffer &buffer, int32_t offset, RefReader *out = nullptr) {
    RefReader local;
    RefReader &reader = out != nullptr ? *out : local;
    reader.attach(&buffer);
    reader.open(offset);
    std::vector<int32_t> ids;
    for (int32_t id = reader.getId(); id != 0 && ids.size() < 100000; id = reader.getId())
        ids.push_back(id);
    return ids;
}

// Lists the positions in the order the table walks forward. A 0 from the table means there are no
// more, so 0 itself cannot be a position.
std::vector<int32_t> positionsOf(CiteTable &table) {
    std::vector<int32_t> out;
    for (int32_t p = table.getFirstForward(); p != 0; p = table.getNextForward()) out.push_back(p);
    return out;
}

// The bytes split into bits, high bit first, as 00100 (ids are 4 bits wide), 1001, 0100, 0001 (9,
// 4, 1) and 0000, which ends the run. That is 21 bits, filled up to three bytes: 0x24 0xA0 0x80.
// The last 0x00 is the end element: a width of 0, then a 0 bit for no link.
TEST_F(Lists, OneRunOfThreeIdsIsByteExact) {
    MemoryBuffer buffer;
    RefWriter writer;
    writer.attach(&buffer);
    writer.open(0);
    writer.putId(9);
    writer.putId(4);
    writer.putId(1);
    writer.endList(0);
    EXPECT_EQ(buffer.bytes(), (std::vector<uint8_t>{0x24, 0xA0, 0x80, 0x00}));
    EXPECT_EQ(readIds(buffer, 0), (std::vector<int32_t>{9, 4, 1}));
}

// An end element is a width of 0 in five bits and one bit telling whether a link follows. Set,
// that bit gives 00000 1 00, or 0x04, and the offset follows as four bytes, lowest first:
// 0x01020304 is stored as 04 03 02 01.
TEST_F(Lists, AnEmptyListIsOnlyItsEndElement) {
    MemoryBuffer plain;
    RefWriter writer;
    writer.attach(&plain);
    writer.open(0);
    writer.endList(0);
    EXPECT_EQ(plain.bytes(), (std::vector<uint8_t>{0x00}));

    MemoryBuffer linked;
    writer.attach(&linked);
    writer.open(0);
    writer.endList(0x01020304);
    EXPECT_EQ(linked.bytes(), (std::vector<uint8_t>{0x04, 0x04, 0x03, 0x02, 0x01}));
}

// A single getId() call has to follow several links in a row here, because none of the lists on
// the way holds an id. Such a chain is sound and must not be taken for a cycle.
TEST_F(Lists, AChainOfEndOnlyListsLeadsToTheIds) {
    MemoryBuffer buffer;
    buffer.putc(0xEE);
    RefWriter writer;
    writer.attach(&buffer);
    writer.open(1);
    writer.putId(30);
    writer.putId(20);
    writer.endList(0);
    int32_t link = 1;
    // Each pass writes a list of five bytes, 0x04 and a link to the list before it, so link ends
    // up at the newest one and the ids are five lists deep.
    for (int k = 0; k < 4; ++k) {   // four lists that are only an end element
        const int32_t at = buffer.position();
        writer.open(at);
        writer.endList(link);
        link = at;
    }
    RefReader reader;
    EXPECT_EQ(readIds(buffer, link, &reader), (std::vector<int32_t>{30, 20}));
    EXPECT_FALSE(reader.isDamaged());
}

// The list at offset 0 cannot be linked to (a link of 0 means none), so the
// tests keep a pad byte in front.
class LinkedLists : public Lists {};

// After the last id getId() must go on giving 0 however often it is called, and reaching the end
// in this way is not damage.
TEST_F(LinkedLists, EndOnlyListFollowsItsLink) {
    MemoryBuffer buffer;
    buffer.putc(0xEE);
    RefWriter writer;
    writer.attach(&buffer);
    writer.open(1);
    writer.putId(7);
    writer.putId(3);
    writer.endList(0);
    const int32_t head = buffer.position();
    writer.open(head);
    writer.endList(1);
    EXPECT_EQ(buffer.bytes()[static_cast<size_t>(head)], 0x04);
    RefReader reader;
    EXPECT_EQ(readIds(buffer, head, &reader), (std::vector<int32_t>{7, 3}));
    EXPECT_FALSE(reader.isDamaged());
    EXPECT_EQ(reader.getId(), 0);
    EXPECT_EQ(reader.getId(), 0);
}

// A list may hold several runs, each with its own id width, and a link to an older list. The
// reader joins them in stored order and does not sort: ids fall within a run, but may rise from
// one run to the next or across a link.
TEST_F(LinkedLists, RunsAndLinksReadAsOneSequence) {
    MemoryBuffer buffer;
    buffer.putc(0xEE);
    RefWriter writer;
    writer.attach(&buffer);
    writer.open(1);
    writer.putId(50);
    writer.putId(40);
    writer.endList(0);
    const int32_t newer = buffer.position();
    writer.open(newer);
    writer.putId(900);
    writer.putId(800);
    writer.endRun();
    // Opening at the position where endRun() stopped goes on with the same list. No end element
    // lies between the two runs, so the reader passes from 800 straight to 1000.
    writer.open(buffer.position());
    writer.putId(1000);   // a new run may start above the previous one
    writer.putId(2);
    writer.endList(1);
    EXPECT_EQ(readIds(buffer, newer), (std::vector<int32_t>{900, 800, 1000, 2, 50, 40}));
}

// A refused id must leave the run as it was. The 9 is still the last id after four refusals, so 4
// is accepted, and the list reads back as 9, 4 with no trace of the others. Zero has to be refused
// because a stored 0 ends a run.
TEST_F(Lists, AnIdNotBelowThePreviousIsRefused) {
    MemoryBuffer buffer;
    RefWriter writer;
    writer.attach(&buffer);
    writer.open(0);
    EXPECT_EQ(writer.putId(9), 0);
    EXPECT_EQ(writer.putId(9), -1);
    ASSERT_EQ(gQuestions.size(), 1u);
    EXPECT_NE(gQuestions[0].find("ERROR RefWriter::putId -- 9 >= 9"), std::string::npos);
    EXPECT_EQ(writer.putId(12), -1);
    EXPECT_EQ(writer.putId(0), -1);
    EXPECT_EQ(writer.putId(-4), -1);
    EXPECT_EQ(gQuestions.size(), 4u);
    EXPECT_EQ(writer.putId(4), 0);
    writer.endList(0);
    EXPECT_EQ(readIds(buffer, 0), (std::vector<int32_t>{9, 4}));
}

// Here endList() comes straight after endRun(), with no run open. It must still write the end
// element with its link, and must not add a second, empty run.
TEST_F(Lists, EndRunThenEndListKeepsTheLink) {
    MemoryBuffer buffer;
    buffer.putc(0xEE);
    RefWriter writer;
    writer.attach(&buffer);
    writer.open(1);
    writer.putId(5);
    writer.endList(0);
    const int32_t head = buffer.position();
    writer.open(head);
    writer.putId(300);
    writer.endRun();
    writer.endList(1);
    EXPECT_EQ(readIds(buffer, head), (std::vector<int32_t>{300, 5}));
}

// While reading hits the reader looks ahead to the next id, as equal ids that follow each other
// are merged. open() has to drop that pending id: if it stayed, the first id of the second list
// would come out as 50 instead of 9.
TEST_F(LinkedLists, OpeningAnotherListAfterStoppingEarlyStartsAfresh) {
    MemoryBuffer buffer;
    RefWriter writer;
    writer.attach(&buffer);
    writer.open(0);
    CiteTable hits;
    hits.add(4);
    for (int32_t id : {60, 50, 40}) {
        writer.putId(id);
        writer.writeCites(hits);
    }
    writer.endList(0);
    const int32_t second = buffer.position();
    writer.open(second);
    for (int32_t id : {9, 8}) {
        writer.putId(id);
        writer.writeCites(hits);
    }
    writer.endList(0);
    RefReader reader;
    reader.attach(&buffer);
    reader.open(0);
    EXPECT_EQ(reader.getId(), 60);
    CiteTable table;
    EXPECT_EQ(reader.readCites(table), 0);   // reads ahead to 50
    reader.open(second);                      // the caller had enough
    EXPECT_EQ(reader.getId(), 9);
    EXPECT_EQ(reader.skipCites(), 0);
    EXPECT_EQ(reader.getId(), 8);
    EXPECT_EQ(reader.readCites(table), 0);
    EXPECT_EQ(reader.readCites(table), 0);    // a second call reads nothing more
    // The table is not emptied between calls, so it holds one position from id 60 and one from id
    // 8. The repeated readCites() added none.
    EXPECT_EQ(table.count(), 2);
    EXPECT_EQ(reader.getId(), 0);
}

// ---- random round trips ---------------------------------------------------

struct Entry {
    int32_t id;
    std::vector<int32_t> cites;   // decreasing
};
using Run = std::vector<Entry>;
using Segment = std::vector<Run>;   // one list without its links

// Makes lists the writer accepts: ids above 0 that fall within a run, and hit positions above 0
// that fall within an id. The seed fixes the whole sequence, so a failing round can be repeated;
// an added or removed draw changes all data after it.
class Generator {
public:
    explicit Generator(uint32_t seed) : random_(seed) {}

    std::vector<int32_t> cites() {
        std::vector<int32_t> out;
        // About one id in six gets up to 599 positions, the others 0 to 4, so both empty and long
        // hit lists turn up.
        const int n = static_cast<int>(random_() % 6 == 0 ? random_() % 600 : random_() % 5);
        int32_t p = 1 + static_cast<int32_t>(random_() % (random_() % 2 ? 100000 : 0x7FFFFFF0));
        // Stops before p reaches 0, which would read as the end of the positions. A low start may
        // therefore give fewer than n.
        for (int i = 0; i < n && p > 0; ++i) {
            out.push_back(p);
            p -= 1 + static_cast<int32_t>(random_() % 50);
        }
        return out;
    }
    // A carryId other than 0 becomes the first id of the run, so that it repeats the last id of
    // the run before. The result has at least one entry, since n is at least 1 and the first id is
    // above 0; segment() relies on this when it takes back().back().
    Run run(int32_t carryId) {
        Run run;
        int32_t id = carryId != 0 ? carryId : 1 + static_cast<int32_t>(random_() % (random_() % 3 ? 100000 : 0x7FFFFFFE));
        const int n = 1 + static_cast<int>(random_() % 40);
        for (int i = 0; i < n && id > 0; ++i) {
            run.push_back({id, cites()});
            // Steps of 1 to 3 or 1 to 5000 give both dense and sparse runs. The step is at least 1
            // because the writer refuses an id equal to the last one.
            id -= 1 + static_cast<int32_t>(random_() % (random_() % 2 ? 3 : 5000));
        }
        return run;
    }
    Segment segment() {
        Segment segment;
        // Zero runs is a wanted case: the list is then an end element alone, which the reader must
        // pass through to the next segment.
        const int runs = static_cast<int>(random_() % 4);
        int32_t carry = 0;
        for (int r = 0; r < runs; ++r) {
            segment.push_back(run(carry));
            // Sometimes the next run begins with the id that ended this one.
            carry = random_() % 3 == 0 ? segment.back().back().id : 0;
        }
        return segment;
    }
    // Draws from the same engine as the lists, so padding and the choices made in the tests repeat
    // with the seed too.
    uint32_t next() { return static_cast<uint32_t>(random_()); }

private:
    std::mt19937 random_;
};

// Writes segments so that segment i links to segment i + 1; returns the
// offset of the first. Segments are written last first, with pad bytes.
int32_t writeChain(MemoryBuffer &buffer, const std::vector<Segment> &chain, bool withCites,
                   Generator &gen) {
    RefWriter writer;
    writer.attach(&buffer);
    int32_t link = 0;
    // Counts down because a link needs the offset of a list already written. The last segment is
    // written first with link 0, meaning none, and each earlier one links to the list just
    // written.
    for (size_t k = chain.size(); k-- > 0;) {
        const int pad = static_cast<int>(gen.next() % 3);
        // Goes on at the end of the data, which lets several chains share one buffer. The pad
        // bytes make offsets uneven, so a link that is off by a byte lands on 0x5A and not on a
        // list.
        int32_t at = static_cast<int32_t>(buffer.bytes().size());
        buffer.seek(at);
        for (int i = 0; i < pad; ++i) buffer.putc(0x5A);
        at += pad;
        if (at == 0) {
            buffer.putc(0x5A);   // offset 0 cannot be linked to
            at = 1;
        }
        writer.open(at);
        for (const Run &run : chain[k]) {
            // The writer has to start another run after endRun() with or without a fresh open() at
            // the current position. Half the runs take each way, and the bytes read back must mean
            // the same.
            if (gen.next() % 2) writer.open(buffer.position());
            for (const Entry &e : run) {
                EXPECT_EQ(writer.putId(e.id), 0);
                if (withCites) {
                    CiteTable table;
                    for (int32_t p : e.cites) table.add(p);
                    writer.writeCites(table);
                }
            }
            writer.endRun();
        }
        writer.endList(link);
        link = at;
    }
    return link;
}

// What a reader delivers: ids in order, equal neighbours merged with their
// positions joined.
// Without hit positions nothing merges them: the reader returns each id as
// stored.
std::vector<Entry> expected(const std::vector<Segment> &chain, bool merged) {
    std::vector<Entry> out;
    for (const Segment &s : chain)
        for (const Run &r : s)
            for (const Entry &e : r) {
                // Ids fall strictly within a run, so equal neighbours meet only where one run or
                // segment ends and the next begins. With 7 {90, 80} ending one run and 7 {95}
                // starting the next, one entry 7 {90, 80, 95} remains: positions are joined in
                // stored order, not sorted.
                if (merged && !out.empty() && out.back().id == e.id) {
                    out.back().cites.insert(out.back().cites.end(), e.cites.begin(), e.cites.end());
                } else {
                    out.push_back(e);
                }
            }
    return out;
}

// Several chains in one buffer are read back in each way a caller may treat hit positions: read
// them all, skip them all, or take turns. Every fourth round has no hit positions and is read for
// its ids alone, because the stored list does not tell a reader which kind it is.
TEST_F(Lists, RandomListsRoundTripReadingAndSkippingCites) {
    Generator gen(2026);
    for (int round = 0; round < 300; ++round) {
        const bool withCites = round % 4 != 3;
        MemoryBuffer buffer(round % 2 ? 32 : 512);
        std::vector<std::vector<Segment>> chains;
        std::vector<int32_t> heads;
        const int lists = 1 + static_cast<int>(gen.next() % 3);
        for (int l = 0; l < lists; ++l) {
            std::vector<Segment> chain;
            const int segments = 1 + static_cast<int>(gen.next() % 4);
            for (int s = 0; s < segments; ++s) chain.push_back(gen.segment());
            heads.push_back(writeChain(buffer, chain, withCites, gen));
            chains.push_back(chain);
        }
        buffer.bytes();
        for (size_t l = 0; l < chains.size(); ++l) {
            const std::vector<Entry> want = expected(chains[l], withCites);
            // Each mode opens the list again with a new reader, so nothing decoded in one mode can
            // help the next.
            for (int mode = 0; mode < (withCites ? 3 : 1); ++mode) {
                RefReader reader;
                reader.attach(&buffer);
                ASSERT_EQ(reader.open(heads[l]), 0);
                size_t i = 0;
                for (int32_t id = reader.getId(); id != 0; id = reader.getId(), ++i) {
                    ASSERT_LT(i, want.size());
                    ASSERT_EQ(id, want[i].id) << "round " << round << " entry " << i << " mode " << mode;
                    if (!withCites) continue;
                    if (mode == 0) {
                        CiteTable table;
                        ASSERT_EQ(reader.readCites(table), 0);
                        ASSERT_EQ(positionsOf(table), want[i].cites);
                    } else if (mode == 1) {
                        ASSERT_EQ(reader.skipCites(), 0);
                    } else if (i % 2 == 0) {
                        CiteTable table;
                        // The generator's positions end at 0x7FFFFFF0, so this one lies above them
                        // all and the falling order holds when the reader's positions are added
                        // after it. The count must then be one more than the entry has.
                        table.add(0x7FFFFFFF);
                        ASSERT_EQ(table.addFromReader(reader), 0);
                        ASSERT_EQ(table.count(), static_cast<int32_t>(want[i].cites.size()) + 1 -
                                                     (std::count(want[i].cites.begin(),
                                                                 want[i].cites.end(), 0x7FFFFFFF)));
                    } else {
                        ASSERT_EQ(reader.skipCites(), 0);
                    }
                }
                // The checks inside the loop catch a wrong or surplus id; this one catches a list
                // that ended too soon.
                ASSERT_EQ(i, want.size());
                ASSERT_FALSE(reader.isDamaged());
                ASSERT_EQ(reader.getId(), 0);
            }
        }
    }
}

// ---- against a reference reading ------------------------------------------

// The list layout read a bit at a time straight from the bytes, with none of
// the reader's shortcuts: what a sound list holds, equal neighbours merged
// when it carries hits. Lists given here are sound and their chains end.
std::vector<Entry> referenceRead(const std::vector<uint8_t> &bytes, int32_t offset, bool withCites) {
    // A position counted in bits, in 64 bits because eight times a large offset does not fit in an
    // int32_t.
    int64_t at = 8 * static_cast<int64_t>(offset);
    // Takes n bits, high bit first, and moves on; n = 0 gives 0. Past the end of the data the bits
    // are 0, which reads as the end of a run and of the list.
    auto bits = [&](int32_t n) {
        uint32_t value = 0;
        for (int32_t i = 0; i < n; ++i, ++at) {
            const size_t byte = static_cast<size_t>(at >> 3);
            value = (value << 1) | (byte < bytes.size() ? (bytes[byte] >> (7 - (at & 7))) & 1u : 0u);
        }
        return value;
    };
    // Rounds up to the next whole byte and leaves a position already on one alone: 21 becomes 24,
    // and 24 stays 24.
    auto align = [&] { at = (at + 7) & ~int64_t{7}; };
    std::vector<Entry> out;
    for (;;) {
        for (uint32_t width = bits(5); width != 0; width = bits(5)) {
            for (uint32_t id = bits(static_cast<int32_t>(width)); id != 0; id = bits(static_cast<int32_t>(width))) {
                Entry entry{static_cast<int32_t>(id), {}};
                if (withCites) {
                    // Hits are stored as a 5-bit width, then their count and the positions, each
                    // in that width. A width of 0 makes the count 0, so an id without hits costs
                    // five bits.
                    const int32_t citeWidth = static_cast<int32_t>(bits(5));
                    const uint32_t count = bits(citeWidth);
                    for (uint32_t k = 0; k < count; ++k) entry.cites.push_back(static_cast<int32_t>(bits(citeWidth)));
                }
                if (withCites && !out.empty() && out.back().id == entry.id)
                    out.back().cites.insert(out.back().cites.end(), entry.cites.begin(), entry.cites.end());
                else
                    out.push_back(entry);
            }
            // The 0 that ended the inner loop closed a run, and the next width starts on a whole
            // byte. After the link bit the same rounding is needed before the link.
            align();
        }
        const uint32_t more = bits(1);
        align();
        if (more == 0) return out;
        at = 8 * static_cast<int64_t>(bits(8) | (bits(8) << 8) | (bits(8) << 16) | (bits(8) << 24));
    }
}

// What the reader gives for a list: each id and, when asked, its positions
// (mode 0 reads them, 1 skips them, 2 neither, 3 alternates, 4 reads or
// skips them for every fifth id only, so that the reader has decoded ids
// ahead when the call comes), and whether it found damage. Stops after
// limit ids.
struct Reading {
    std::vector<Entry> entries;
    bool damaged = false;
    // Two readings are the same only if they agree on the damage verdict as well as on the ids and
    // positions. Hits that were skipped or left alone stay empty in an entry, so readings compare
    // usefully only when made in the same mode.
    bool operator==(const Reading &other) const {
        if (damaged != other.damaged || entries.size() != other.entries.size()) return false;
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].id != other.entries[i].id || entries[i].cites != other.entries[i].cites) return false;
        return true;
    }
};

Reading readAll(const std::vector<uint8_t> &bytes, int32_t blockSize, int32_t offset, int mode, size_t limit) {
    MemoryBuffer buffer(bytes, blockSize);
    RefReader reader;
    reader.attach(&buffer);
    reader.open(offset);
    Reading out;
    // The limit matters for damaged bytes, where a link may lead back and repeat ids. A reading
    // stopped by it carries the verdict as it stood at that moment.
    for (int32_t id = reader.getId(); id != 0 && out.entries.size() < limit; id = reader.getId()) {
        Entry entry{id, {}};
        const size_t i = out.entries.size();
        // The result is 0 to read, 1 to skip, 2 to do neither. Mode 4 leaves four ids alone and
        // acts on the fifth, in turn: entry 4 reads, entry 9 skips, entry 14 reads.
        const int how = mode == 3   ? static_cast<int>(i % 3)
                        : mode == 4 ? (i % 5 == 4 ? static_cast<int>(i / 5 % 2) : 2)
                                    : mode;
        if (how == 0) {
            CiteTable table;
            reader.readCites(table);
            entry.cites = positionsOf(table);
        } else if (how == 1) {
            reader.skipCites();
        }
        out.entries.push_back(entry);
    }
    out.damaged = reader.isDamaged();
    return out;
}

// Random chains read through blocks of many sizes, 64 KiB among them: the
// ids and positions are those of the reference reading. Blocks below 16
// bytes never let the reader load a word, so they also hold the fast path
// to the byte-by-byte one.
TEST_F(Lists, ReadingMatchesABitByBitReference) {
    Generator gen(31337);
    for (int round = 0; round < 150; ++round) {
        const bool withCites = round % 3 != 2;
        MemoryBuffer buffer(256);
        std::vector<Segment> chain;
        const int segments = 1 + static_cast<int>(gen.next() % 3);
        for (int s = 0; s < segments; ++s) {
            Segment segment = gen.segment();
            // Long runs too, where a batch of ids lies in one block.
            if (gen.next() % 2 == 0) {
                ::Run run;
                // The type above is written ::Run because inside a TEST_F body the plain name
                // finds the member function Run of testing::Test.
                int32_t id = 1 + static_cast<int32_t>(gen.next() % 0x7FFFFFF0);
                for (int i = 0; i < 3000 && id > 0; ++i) {
                    run.push_back({id, gen.cites()});
                    id -= 1 + static_cast<int32_t>(gen.next() % (gen.next() % 2 ? 7 : 400000));
                }
                segment.push_back(run);
            }
            chain.push_back(segment);
        }
        const int32_t head = writeChain(buffer, chain, withCites, gen);
        const std::vector<uint8_t> bytes = buffer.bytes();
        const std::vector<Entry> want = referenceRead(bytes, head, withCites);
        // The sizes lie around the 16 bytes a word load needs, with odd ones among them so that
        // ids and links fall across block borders, up to a block larger than many whole lists.
        for (const int32_t block : {1, 7, 15, 16, 17, 64, 333, 65536}) {
            // Lists without hits take mode 2, since readCites() would take the bits of the next
            // ids for hits. The limit is never reached by sound data: three segments of at most
            // 120 + 3000 ids make 9360.
            const Reading got = readAll(bytes, block, head, withCites ? 0 : 2, 1u << 20);
            ASSERT_FALSE(got.damaged) << "round " << round << " block " << block;
            ASSERT_EQ(got.entries.size(), want.size()) << "round " << round << " block " << block;
            for (size_t i = 0; i < want.size(); ++i) {
                ASSERT_EQ(got.entries[i].id, want[i].id) << "round " << round << " block " << block << " entry " << i;
                ASSERT_EQ(got.entries[i].cites, want[i].cites) << "round " << round << " entry " << i;
            }
            if (withCites) {
                const Reading skipped = readAll(bytes, block, head, 1, 1u << 20);
                ASSERT_EQ(skipped.entries.size(), want.size()) << "round " << round << " block " << block;
                for (size_t i = 0; i < want.size(); ++i) ASSERT_EQ(skipped.entries[i].id, want[i].id);
                // Hit positions read now and then, after ids read without:
                // what the reader makes of that is the same either way.
                ASSERT_TRUE(readAll(bytes, block, head, 4, 1u << 20) == readAll(bytes, 5, head, 4, 1u << 20))
                    << "round " << round << " block " << block;
            }
        }
    }
}

// Damaged lists, cut or with flipped bits: read through small blocks (byte
// by byte) and through large ones (word loads), in every mode, the reader
// gives the same ids, positions and damage verdict.
TEST_F(Lists, DamagedListsReadAlikeThroughSmallAndLargeBlocks) {
    // Two engines: gen makes the sound lists and random does the damage, so a change to one does
    // not shift the draws of the other.
    Generator gen(8080);
    std::mt19937 random(5);
    for (int round = 0; round < 600; ++round) {
        MemoryBuffer source(512);
        std::vector<Segment> chain = {gen.segment(), gen.segment()};
        ::Run run;
        for (int32_t id = 1 + static_cast<int32_t>(gen.next() % 5000000), i = 0; i < 400 && id > 0; ++i) {
            run.push_back({id, gen.cites()});
            id -= 1 + static_cast<int32_t>(gen.next() % 9000);
        }
        // The long run goes into the second list, so the reader must first come through a link to
        // reach it, and much of the damage falls in data long enough for word loads.
        chain[1].push_back(run);
        const bool withCites = round % 4 != 0;
        const int32_t head = writeChain(source, chain, withCites, gen);
        std::vector<uint8_t> bytes = source.bytes();
        if (round % 2 == 0) {
            // May cut nothing, or everything, or leave head beyond the end; opening there has to
            // give the same verdict through each block size.
            bytes.resize(random() % (bytes.size() + 1));
        } else {
            // The bound is drawn again before each pass, which gives one to four flips. The first
            // pass always runs, as 0 is below any bound.
            for (int flips = 0; flips < 1 + static_cast<int>(random() % 4); ++flips) {
                const size_t at = random() % bytes.size();
                bytes[at] = static_cast<uint8_t>(bytes[at] ^ (1u << (random() % 8)));
            }
        }
        // Every id takes at least one bit, so one pass over the data cannot give more ids than
        // this. A reading that gets there is going round in a cycle.
        const size_t limit = 8 * bytes.size() + 16;
        // Lists without hits go through the reading modes as well. What comes out then means
        // nothing, but both paths have to make the same nonsense of it.
        for (int mode = 0; mode < 5; ++mode) {
            const Reading slow = readAll(bytes, 5, head, mode, limit);
            for (const int32_t block : {64, 4096}) {
                const Reading fast = readAll(bytes, block, head, mode, limit);
                ASSERT_TRUE(fast == slow) << "round " << round << " mode " << mode << " block " << block << ": "
                                          << fast.entries.size() << " against " << slow.entries.size()
                                          << " ids, damaged " << fast.damaged << " against " << slow.damaged;
            }
        }
    }
}

// ---- damaged lists ---------------------------------------------------------

TEST_F(Lists, ACiteCountBeyondTheDataStopsTheList) {
    MemoryBuffer buffer;
    RefWriter writer;
    writer.attach(&buffer);
    writer.open(0);
    writer.putId(6);
    CiteTable table;
    for (int32_t p = 400; p > 0; --p) table.add(p);
    writer.writeCites(table);
    writer.putId(2);
    writer.endList(0);
    std::vector<uint8_t> bytes = buffer.bytes();
    bytes.resize(bytes.size() / 2);
    for (int skip = 0; skip < 2; ++skip) {
        MemoryBuffer cut(bytes);
        RefReader reader;
        reader.attach(&cut);
        reader.open(0);
        EXPECT_EQ(reader.getId(), 6);
        CiteTable back;
        // Skipping must notice the missing data just as reading does; if it only moved ahead by
        // the count, the reader would go on from beyond the end.
        EXPECT_EQ(skip ? reader.skipCites() : reader.readCites(back), -1);
        EXPECT_TRUE(reader.isDamaged());
        EXPECT_EQ(reader.getId(), 0);
        EXPECT_EQ(reader.getId(), 0);
    }
}

// No case holds an id, so getId() has to come to an end by itself while following links. In the
// last cycle the list at 1 links to 6 and the list at 6 links back to 1. A set link bit with an
// offset of 0 is damage, not a way to say that no list follows.
TEST_F(Lists, BadLinksStopTheList) {
    struct Case {
        const char *label;
        std::vector<uint8_t> bytes;
        int32_t offset;
    };
    const Case cases[] = {
        {"link beyond the data", {0x04, 0xFF, 0xFF, 0x00, 0x00}, 0},
        {"link of zero", {0x04, 0x00, 0x00, 0x00, 0x00}, 0},
        {"link cut short", {0x04, 0x01, 0x00}, 0},
        {"link to itself", {0xEE, 0x04, 0x01, 0x00, 0x00, 0x00}, 1},
        {"two lists linked to each other", {0xEE, 0x04, 0x06, 0x00, 0x00, 0x00, 0x04, 0x01, 0x00, 0x00, 0x00}, 1},
        {"open beyond the data", {0x00}, 9},
    };
    // The verdict is asked for after getId(), when the reader has had to follow the links.
    for (const Case &c : cases) {
        MemoryBuffer buffer(c.bytes);
        RefReader reader;
        reader.attach(&buffer);
        reader.open(c.offset);
        EXPECT_EQ(reader.getId(), 0) << c.label;
        EXPECT_TRUE(reader.isDamaged()) << c.label;
    }
}

// Each list in this ring gives an id, so a guard that only counts lists without ids would not end
// it. The link passed to endList() must not be 0, or no link bytes would be written for the loop
// below to overwrite.
TEST_F(Lists, ALongCycleOfListsWithIdsEnds) {
    MemoryBuffer buffer;
    buffer.putc(0xEE);
    RefWriter writer;
    writer.attach(&buffer);
    std::vector<int32_t> starts, linkAt;
    for (int k = 0; k < 7; ++k) {
        starts.push_back(buffer.position());
        writer.open(buffer.position());
        writer.putId(100 - k);
        writer.endList(1);   // patched below
        // The link is the last thing written, so it starts four bytes before the current position.
        linkAt.push_back(buffer.position() - 4);
    }
    for (int k = 0; k < 7; ++k) {
        const int32_t to = starts[static_cast<size_t>((k + 1) % 7)];
        // One byte is enough for the offset: a list of one id takes at most 14 bytes even with
        // 31-bit ids, so the seventh starts below 256.
        const uint8_t link[4] = {static_cast<uint8_t>(to), 0, 0, 0};
        buffer.writeAt(linkAt[static_cast<size_t>(k)], link, 4);
    }
    RefReader reader;
    const std::vector<int32_t> ids = readIds(buffer, starts[2], &reader);
    EXPECT_TRUE(reader.isDamaged());
    // The reader may go round a few times before it gives up, but must deliver each of the seven
    // ids first. Staying under 40 shows that the reader ended the list and not the cap in
    // readIds().
    EXPECT_LT(ids.size(), 40u);
    EXPECT_GE(ids.size(), 7u);
}

// The first bits are 00100, 0011, 0100: a width of 4, the id 3, then 4. As 4 is not below 3, the
// second getId() gives 0 and the list counts as damaged. A rise is allowed only where a new run
// begins.
TEST_F(Lists, IdsThatRiseWithinARunAreDamage) {
    // width 4: ids 3 then 9 in one run
    MemoryBuffer buffer(std::vector<uint8_t>{0x21, 0xA4, 0x00, 0x00});
    RefReader reader;
    reader.attach(&buffer);
    reader.open(0);
    EXPECT_EQ(reader.getId(), 3);
    EXPECT_EQ(reader.getId(), 0);
    EXPECT_TRUE(reader.isDamaged());
}

// Checks only that reading ends, not what it gives. Even rounds cut a sound chain, odd ones
// overwrite some bytes, and every seventh round replaces the whole with up to 63 random bytes,
// read from an offset of 0 to 7 that may lie beyond them.
TEST_F(Lists, TruncatedAndRandomBytesNeverRunAway) {
    Generator gen(99);
    std::vector<Segment> chain = {gen.segment(), gen.segment(), gen.segment()};
    MemoryBuffer source;
    const int32_t head = writeChain(source, chain, true, gen);
    const std::vector<uint8_t> good = source.bytes();
    std::mt19937 random(1);
    for (int round = 0; round < 2000; ++round) {
        std::vector<uint8_t> bytes = good;
        if (round % 2 == 0) {
            bytes.resize(random() % (bytes.size() + 1));
        } else {
            for (int flips = 0; flips < 1 + static_cast<int>(random() % 6); ++flips)
                if (!bytes.empty()) bytes[random() % bytes.size()] = static_cast<uint8_t>(random());
        }
        if (round % 7 == 0) {
            bytes.resize(random() % 64);
            for (uint8_t &b : bytes) b = static_cast<uint8_t>(random());
        }
        MemoryBuffer buffer(bytes, 16);
        RefReader reader;
        reader.attach(&buffer);
        reader.open(round % 7 == 0 ? static_cast<int32_t>(random() % 8) : head);
        int64_t steps = 0;
        // More ids than the data has bits would mean that the reader goes over the same bytes
        // without noticing.
        const int64_t limit = 8 * static_cast<int64_t>(bytes.size()) + 10;
        for (int32_t id = reader.getId(); id != 0; id = reader.getId()) {
            ASSERT_LT(++steps, limit) << "round " << round;
            CiteTable table;
            if (round % 3 == 0)
                reader.skipCites();
            else
                reader.readCites(table);
        }
    }
}

}  // namespace

// ---- hit counts without the positions ---------------------------------------

// Reads every id, asking for its hit count before reading (or, with skip,
// passing over) its positions; each count given must be the number of
// positions a full read finds. How many ids got a count is returned.
size_t readPeeking(const std::vector<uint8_t> &bytes, int32_t blockSize, int32_t offset, bool skip, size_t limit,
                   Reading &out) {
    MemoryBuffer buffer(bytes, blockSize);
    RefReader reader;
    reader.attach(&buffer);
    reader.open(offset);
    size_t counted = 0;
    for (int32_t id = reader.getId(); id != 0 && out.entries.size() < limit; id = reader.getId()) {
        Entry entry{id, {}};
        int32_t count = -1;
        // The call may decline, and count then stays -1 and is not looked at. It must come before
        // readCites() or skipCites(), while the hits of this id are still ahead.
        const bool known = reader.peekCiteCount(count);
        if (skip) {
            reader.skipCites();
        } else {
            CiteTable table;
            reader.readCites(table);
            entry.cites = positionsOf(table);
            // Merged ids are the case to watch: a count taken from the first stored id alone would
            // fall short of the positions readCites() joins from its equal neighbours.
            if (known) EXPECT_EQ(static_cast<size_t>(count), entry.cites.size()) << "id " << id;
        }
        counted += known ? 1 : 0;
        out.entries.push_back(entry);
    }
    out.damaged = reader.isDamaged();
    return counted;
}

// Sound random lists and damaged ones (cut, bits flipped): a count is the
// full read's, and asking for it changes nothing of what is read after.
TEST_F(Lists, PeekedHitCountsMatchAFullReadAndMoveNothing) {
    Generator gen(4242);
    std::mt19937 random(11);
    size_t counted = 0;
    for (int round = 0; round < 400; ++round) {
        MemoryBuffer source(512);
        std::vector<Segment> chain = {gen.segment(), gen.segment()};
        ::Run run;
        for (int32_t id = 1 + static_cast<int32_t>(gen.next() % 5000000), i = 0; i < 400 && id > 0; ++i) {
            run.push_back({id, gen.cites()});
            id -= 1 + static_cast<int32_t>(gen.next() % 9000);
        }
        chain[1].push_back(run);
        const int32_t head = writeChain(source, chain, true, gen);
        std::vector<uint8_t> bytes = source.bytes();
        if (round % 3 == 1) {
            bytes.resize(random() % (bytes.size() + 1));
        } else if (round % 3 == 2) {
            for (int flips = 0; flips < 1 + static_cast<int>(random() % 4); ++flips) {
                const size_t at = random() % bytes.size();
                bytes[at] = static_cast<uint8_t>(bytes[at] ^ (1u << (random() % 8)));
            }
        }
        const size_t limit = 8 * bytes.size() + 16;
        // Blocks of 5 bytes keep the reader on its byte-by-byte path, and the larger ones let it
        // load words.
        for (const int32_t block : {5, 64, 4096}) {
            for (const bool skip : {false, true}) {
                Reading peeking;
                counted += readPeeking(bytes, block, head, skip, limit, peeking);
                ASSERT_TRUE(peeking == readAll(bytes, block, head, skip ? 1 : 0, limit))
                    << "round " << round << " block " << block << " skip " << skip;
            }
        }
    }
    // Most ids of the long runs lie well inside a large block.
    EXPECT_GT(counted, 100000u);
}

// ---- passing over ids above a target --------------------------------------

// The ids where a merge stops, passing over every id above each target in
// turn (through passAbove, or skipCites() and getId() for each id), with
// the positions of each; an id that does not fall ends the list, as the
// merge has it.
Reading readPassing(const std::vector<uint8_t> &bytes, int32_t blockSize, int32_t offset,
                    const std::vector<int32_t> &targets, bool fast) {
    MemoryBuffer buffer(bytes, blockSize);
    RefReader reader;
    reader.attach(&buffer);
    reader.open(offset);
    Reading out;
    // Gives 0 for an id that is not below the previous one: after 40, both 40 and 55 end the list,
    // while 39 goes through. Both ways of passing use it, so they treat the start of a higher run
    // alike.
    auto next = [&reader](int32_t previous) {
        const int32_t n = reader.getId();
        return n != 0 && n >= previous ? 0 : n;
    };
    int32_t id = reader.getId();
    // With ids 50, 40, 30, 20 and targets 45 and 30, the first target passes 50 and stops at 40,
    // and the second stops at 30 without passing any. A stop is recorded even when its id is below
    // the target.
    for (const int32_t target : targets) {
        while (id > target) {
            if (fast) {
                // passAbove() may return while the id is still above the target. The skip and step
                // below then move on by one id before it is tried again, so the loop makes
                // progress even if it passes nothing.
                id = reader.passAbove(target);
                if (id <= target) break;
            }
            reader.skipCites();
            id = next(id);
        }
        // An id of 0 is at or below any target, so it leaves the inner loop too and must be told
        // apart from a real stop here.
        if (id == 0) break;
        CiteTable table;
        reader.readCites(table);
        out.entries.push_back({id, positionsOf(table)});
        id = next(id);
    }
    out.damaged = reader.isDamaged();
    return out;
}

TEST_F(Lists, PassingAboveTargetsStopsWhereSkippingEachStops) {
    Generator gen(777);
    std::mt19937 random(3);
    size_t stops = 0;
    for (int round = 0; round < 1000; ++round) {
        MemoryBuffer source(512);
        std::vector<Segment> chain = {gen.segment(), gen.segment(), gen.segment()};
        const int32_t head = writeChain(source, chain, true, gen);
        std::vector<uint8_t> bytes = source.bytes();
        if (round % 3 == 1) {
            bytes.resize(random() % (bytes.size() + 1));
        } else if (round % 3 == 2) {
            for (int flips = 0; flips < 1 + static_cast<int>(random() % 12); ++flips) {
                const size_t at = random() % bytes.size();
                bytes[at] = static_cast<uint8_t>(bytes[at] ^ (1u << (random() % 8)));
            }
        }
        const std::vector<Entry> all = expected(chain, true);
        std::vector<int32_t> targets;
        // Targets come from the sound list, one to six entries apart, and half are one less than
        // an id, so that many have no exact match. A target of 0, from an id of 1, passes over all
        // that is left.
        for (size_t k = 0; k < all.size(); k += 1 + random() % 6)
            targets.push_back(all[k].id - static_cast<int32_t>(random() % 2));
        for (const int32_t block : {5, 64, 4096}) {
            const Reading skipped = readPassing(bytes, block, head, targets, false);
            // The slow way is the measure, also for damaged bytes: passAbove() must stop at the
            // same ids, leave the same positions to be read, and come to the same verdict.
            ASSERT_TRUE(readPassing(bytes, block, head, targets, true) == skipped)
                << "round " << round << " block " << block;
            stops += skipped.entries.size();
        }
    }
    // Guards against a test that passes because the readings are nearly all empty.
    EXPECT_GT(stops, 1000u);
}
