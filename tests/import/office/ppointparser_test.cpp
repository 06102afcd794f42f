// The PowerPoint viewer over "PowerPoint Document" streams: streams built
// here for each rule, generated streams saved twice and with a looping
// chain of edits, the corpus presentation against an independent
// extraction, and damaged copies.
#include "import/office/ppointparser.h"

#include "tests/import/damagedcopies.h"
#include "import/inputfromisource.h"
#include "import/office/ppfile.h"
#include "import/viewertable.h"
#include "tests/import/officestreams.h"
#include "tests/import/wordrecall.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

std::string dataPath(const std::string &name) { return std::string(TRV_TEST_DATA_DIR) + "/import/" + name; }

// The low byte goes first, so 0x0FA8 becomes A8 0F; u32 puts its low half first in the same way.
// Each helper below builds on these two, so the whole stream is little-endian on any host.
std::string u16(uint16_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
std::string u32(uint32_t v) { return u16(static_cast<uint16_t>(v)) + u16(static_cast<uint16_t>(v >> 16)); }
// Eight header bytes precede the data: a word that is 0xF for a container and 0 for an atom, the
// type, and the length of the data without the header. A container's data is just further records
// joined together, which is why callers can nest rec calls.
std::string rec(uint16_t type, const std::string &data, bool container = false)
{
    return u16(container ? 0xF : 0) + u16(type) + u32(static_cast<uint32_t>(data.size())) + data;
}
std::string bytesAtom(const std::string &t) { return rec(4008, t); }
// Each UTF-16 unit is written as two bytes, so the record length is twice the number of units.
std::string charsAtom(const std::u16string &t)
{
    std::string out;
    for (char16_t c : t)
        out += u16(static_cast<uint16_t>(c));
    return rec(4000, out);
}
// The data is 20 bytes long: the number that the persist directory maps to an offset, then 16 zero
// bytes as filler.
std::string slidePersist(uint32_t number) { return rec(1011, u32(number) + std::string(16, '\0')); }
std::string slide(const std::string &atoms) { return rec(1006, rec(1007, std::string(24, '\0')) + atoms, true); }

// A stream of one edit: a document container (with `documentAtoms`), the
// slides, a persist directory (document 1, slides 2...) and the edit.
struct Deck {
    std::string bytes;
    int32_t edit = 0;
};
// Offsets are taken from the size of the stream just before each record is appended, so records
// must be added before the directory that lists them, and the directory before the edit that
// points to it. The leading atom fills bytes 0 to 7, which puts the document at offset 8. A
// documentNumber with no directory entry gives a stream whose document cannot be found.
Deck oneEdit(const std::string &documentAtoms, const std::vector<std::string> &slides, uint32_t documentNumber = 1)
{
    Deck d;
    d.bytes = std::string(8, '\0'); // a leading atom of type 0
    std::map<uint32_t, uint32_t> directory;
    directory[1] = static_cast<uint32_t>(d.bytes.size());
    d.bytes += rec(1000, rec(1001, std::string(40, '\0')) + documentAtoms, true);
    for (size_t i = 0; i < slides.size(); ++i) {
        directory[static_cast<uint32_t>(i + 2)] = static_cast<uint32_t>(d.bytes.size());
        d.bytes += slides[i];
    }
    // Each entry is one word with a run length of 1 above bit 20 and the number below it, then one
    // offset. The document gives 0x00100001 followed by 8. Slides are numbered from 2 in the order
    // of the vector.
    std::string words;
    for (const auto &[number, offset] : directory)
        words += u32((1u << 20) | number) + u32(offset);
    const uint32_t dirAt = static_cast<uint32_t>(d.bytes.size());
    d.bytes += rec(6002, words);
    d.edit = static_cast<int32_t>(d.bytes.size());
    // The edit is written last and carries dirAt and documentNumber, the two values through which
    // the document is reached. The two-byte string is given its length because it starts with a
    // NUL, which would otherwise end it at once.
    d.bytes += rec(4085, u32(0x100) + u16(0) + std::string("\x00\x03", 2) + u32(0) + u32(dirAt) + u32(documentNumber) + u32(3) + u16(1) + u16(0));
    return d;
}

std::string textOf(const std::string &stream, bool *made = nullptr)
{
    const officetest::Delivery d = officetest::deliver(&makePPointParser, stream);
    if (made != nullptr)
        *made = d.made;
    return d.text;
}

const std::string kSep = "\n\f\n";

TEST(PPointParser, EditsSlidesAndTextAtoms)
{
    // Texts follow the slidePersist record of the slide they belong to, inside one container. The
    // slides themselves hold other texts, so the first case can tell the two sources apart and
    // check that neither is repeated.
    const std::string list = rec(4080, slidePersist(2) + bytesAtom("List one") + slidePersist(3) + bytesAtom("List two"), true);
    struct Case {
        const char *what;
        std::string stream;
        bool made;
        std::string text;
    };
    std::string notSupported = oneEdit("", {}).bytes;
    // Six bytes replace six, so every later offset still holds and only the start of the stream
    // differs from a readable one.
    notSupported.replace(0, 6, std::string("\x03\x00\x00\x00\xFF\xFF", 6));
    std::string noDocument = oneEdit("", {}).bytes;
    // The document record starts at 8 and its type is in bytes 10 and 11. 1000 is 0x03E8, so
    // changing the high byte from 03 to 13 gives 0x13E8, and the directory still leads to this
    // record.
    noDocument[11] = 0x13; // the document container's type becomes 5096
    // A separator comes before the first slide's text even if the document itself has none. In the
    // invalid offset case the directory holds only 1, 2 and 3: slide 3 gives "x", number 7 is not
    // found, and slide 2 after it is no longer read.
    const std::vector<Case> cases = {
        {"text in the slide list and in the slides, each once in its place",
         oneEdit(list, {slide(bytesAtom("Slide one")), slide(bytesAtom("Slide two"))}).bytes, true,
         "List one\n" + kSep + "List two\n" + kSep + "Slide one\n" + kSep + "Slide two\n" + kSep},
        {"U+00E9 and U+4E00 in the ANSI page", oneEdit(slidePersist(2), {slide(charsAtom(u"caf\u00e9 \u4e00!"))}).bytes, true,
         kSep + "caf\xE9 ?!\n" + kSep},
        {"a NUL becomes a blank", oneEdit(slidePersist(2), {slide(charsAtom(std::u16string(u"a\0b", 3)))}).bytes, true,
         kSep + "a b\n" + kSep},
        {"a slide without text adds no separator", oneEdit(slidePersist(2) + slidePersist(3), {slide(""), slide(bytesAtom("b"))}).bytes,
         true, kSep + "b\n" + kSep},
        {"an invalid slide offset keeps the text so far",
         oneEdit(slidePersist(3) + slidePersist(7) + slidePersist(2), {slide(bytesAtom("not reached")), slide(bytesAtom("x"))}).bytes,
         true,
         kSep + "x\n" + kSep},
        {"03 00 00 00 FF FF is not supported", notSupported, false, ""},
        {"no user edit", std::string(8, '\0') + rec(1000, "", true), false, ""},
        {"the document container is missing from the directory", oneEdit("", {}, 9).bytes, false, ""},
        {"the record there is no document", noDocument, false, ""},
        {"empty stream", "", false, ""},
    };
    for (const Case &c : cases) {
        bool made = false;
        // This call also fills made, so it has to come before the check of made.
        EXPECT_EQ(c.text, textOf(c.stream, &made)) << c.what;
        EXPECT_EQ(c.made, made) << c.what;
    }
}

TEST(PPointParser, NewerEditsWinAndLoopingChainsEnd)
{
    std::string longText;
    // The filler reaches exactly 2995 characters. With "Newer " in front it is cut back to 2995,
    // which ends in a whole "word", and "Omega" brings it to 3000. A text cut short anywhere would
    // lose that last word.
    while (longText.size() < 2995)
        longText += "word ";
    longText = ("Newer " + longText).substr(0, 2995) + "Omega";
    const std::string want = "Outline title\n" + kSep + "Newer slide\n" + longText + "\n" + kSep;
    // Both fixtures are bare streams, so they go to the viewer without being taken out of a
    // compound file. The looping one must give the same text, with nothing read twice.
    EXPECT_EQ(want, textOf(officetest::readFile(dataPath("ppt-twoedits.ppt"))));
    EXPECT_EQ(want, textOf(officetest::readFile(dataPath("ppt-loop.ppt"))));
}

TEST(PPointParser, LongTextIsDeliveredOverSeveralBlocks)
{
    const std::string big(5000, 'a');
    const std::string stream = oneEdit(slidePersist(2), {slide(bytesAtom(big))}).bytes;
    bool again = false;
    const officetest::Delivery d = officetest::deliver(&makePPointParser, stream, 1024, &again);
    EXPECT_EQ(kSep + big + "\n" + kSep, d.text);
    // The separators add 3 characters each and the line end 1, so 5007 are delivered: four blocks
    // of 1023 make 4092 and the fifth holds the last 915.
    EXPECT_EQ(5, d.blocks); // 1023 characters a block
    EXPECT_TRUE(d.ended);
    EXPECT_TRUE(again);
}

TEST(PPointParser, CorpusPresentationGivesEveryLine)
{
    const std::string stream = officetest::streamOf(officetest::readFile(dataPath("lo-slides.ppt")), "PowerPoint Document");
    ASSERT_FALSE(stream.empty());
    bool made = false;
    const std::string text = textOf(stream, &made);
    ASSERT_TRUE(made);
    // The viewer delivers ANSI text, so the expected UTF-8 is converted before any comparison.
    const std::string expected = wordrecall::toWindows1252(officetest::readFile(dataPath("lo-slides.expected.txt")));
    ASSERT_FALSE(expected.empty());
    const auto isBreak = [](char c) { return c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    // Where each expected line stands whole in the text.
    std::vector<size_t> places;
    size_t start = 0;
    while (start < expected.size()) {
        size_t stop = expected.find('\n', start);
        if (stop == std::string::npos)
            stop = expected.size();
        const std::string line = expected.substr(start, stop - start);
        start = stop + 1;
        // An empty line would be found at any position and say nothing about order.
        if (line.empty())
            continue;
        // A match counts only between breaks or the ends of the text, so "art" inside "Part" is
        // passed over and the search goes on one character later. Every line is searched from the
        // start of the text; a line repeated within a run would get the same place twice and fail
        // the strict order below.
        size_t at = text.find(line);
        while (at != std::string::npos
               && !((at == 0 || isBreak(text[at - 1])) && (at + line.size() == text.size() || isBreak(text[at + line.size()]))))
            at = text.find(line, at + 1);
        ASSERT_NE(std::string::npos, at) << "missing: " << line << "\n" << text;
        places.push_back(at);
    }
    // The expected text puts each slide's notes after the slide; the file
    // holds all notes pages after all slides. Some point of the text must
    // split the lines into two runs, each in the expected order.
    bool inOrder = false;
    // With places 0, 40, 10, 50 the split at 40 gives the runs 0, 10 and 40, 50, both rising. The
    // added value lies beyond every place and stands for no split at all.
    std::vector<size_t> splits(places);
    splits.push_back(text.size() + 1);
    for (const size_t split : splits) {
        size_t lastBefore = 0;
        size_t lastAfter = 0;
        bool ok = true;
        for (const size_t p : places) {
            size_t &last = p < split ? lastBefore : lastAfter;
            // Adding 1 lets a line at place 0 pass against the starting value 0.
            ok = ok && p + 1 > last;
            last = p + 1;
        }
        inOrder = inOrder || ok;
    }
    EXPECT_TRUE(inOrder) << text;
    EXPECT_GE(wordrecall::bagRecall(wordrecall::wordsOf(expected), wordrecall::wordsOf(text)), 0.99);
}

TEST(PPointParser, DamagedStreamsEndWithAResultOrNoViewer)
{
    std::vector<std::string> originals = {officetest::readFile(dataPath("ppt-twoedits.ppt")),
                                          officetest::readFile(dataPath("ppt-loop.ppt"))};
    originals.push_back(officetest::streamOf(officetest::readFile(dataPath("lo-slides.ppt")), "PowerPoint Document"));
    for (const std::string &original : originals) {
        ASSERT_FALSE(original.empty());
        for (const damagedcopies::Copy &copy : damagedcopies::of(original, 5, 20)) {
            const officetest::Delivery d = officetest::deliver(&makePPointParser, copy.bytes, 4096);
            // A refused stream is as good as one read to its end; a viewer that was made but never
            // reports the end fails. The text itself is not compared.
            EXPECT_TRUE(!d.made || d.ended) << copy.what;
        }
    }
}

TEST(PPointParser, RegistersForTheStreamName)
{
    // The table is global, so it is emptied before the test, to find only this registration, and
    // again at the end, so that later tests do not inherit it.
    ViewerTable::global().clear();
    registerPowerPointViewer();
    ViewerNode *node = ViewerTable::global().findByName("Microsoft PowerPoint");
    ASSERT_NE(nullptr, node);
    EXPECT_EQ(230, node->info.typeId);
    EXPECT_EQ(trvViewerAnsi, node->info.flags);
    EXPECT_EQ(GenericViewer::kBlockSize, node->info.blockSize);
    // With no signature to compare, the choice rests on the name pattern alone.
    EXPECT_EQ(0, node->info.sig.signatureLength);
    EXPECT_EQ(100, node->info.patternConfidence);
    ASSERT_EQ(1, node->patterns.count());
    // Chosen by the member's name, whatever its bytes.
    const std::string bytes = oneEdit("", {}).bytes;
    // The bytes are the same for all three names, and "PowerPoint" alone scores 0, so a shared
    // beginning is not a match.
    for (const char *name : {"PowerPoint Document", "Workbook", "PowerPoint"}) {
        memorydoc::Memory memory{reinterpret_cast<const uint8_t *>(bytes.data()), static_cast<int32_t>(bytes.size()), 0};
        trvInputSource source = memorydoc::sourceOver(memory, name);
        trvInputSourceReader reader(source);
        InputFromISource probe(source);
        EXPECT_EQ(std::strcmp(name, "PowerPoint Document") == 0 ? 100 : 0,
                  ViewerTable::global().confidence(*node, reader, probe))
            << name;
    }
    EXPECT_EQ(&makePPointParser, node->info.makeViewer);
    ViewerTable::global().clear();
}

} // namespace
