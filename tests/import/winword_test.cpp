/*
 * Builds Word for Windows documents in memory and checks the text the parser draws from them. A
 * Doc describes a document, build() lays out its main stream and piece table, and read() runs the
 * parser over them twice and gives the text or a marker such as "<refused>", so one string
 * comparison covers success, refusal and rewinding. Further tests take files from the test data,
 * unpacked by readStreams() where they are compound files, go through the viewer table, or read
 * damaged copies. The count of open table streams has to be back at 0 once the parser is gone.
 */
#include "import/office/winwordparser.h"

#include "import/office/compoundfile.h"
#include "import/office/inputfromcf.h"
#include "import/typecodes.h"
#include "import/viewertable.h"
#include "import/importbase.h"
#include "io/iofile.h"
#include "objects/text/alphabet.h"
#include "compoundsource.h"
#include "damagedcopies.h"
#include "importtesthelpers.h"
#include "memorydocument.h"
#include "plaintextsetup.h"
#include "wordrecall.h"
#include "wordstreams.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Low byte first: 0xA5EC gives EC A5. The braces make a string of exactly two characters, so zero
// bytes are kept, where a C string would end at them.
std::string le16(uint32_t n) { return {static_cast<char>(n & 0xff), static_cast<char>((n >> 8) & 0xff)}; }
std::string le32(uint32_t n) { return le16(n & 0xffff) + le16(n >> 16); }

// UTF-16LE bytes of a text given as code units.
std::string utf16(const std::u16string &text)
{
    std::string out;
    for (char16_t u : text)
        out += le16(u);
    return out;
}

struct Piece {
    std::string bytes;     // as stored: single bytes, or UTF-16LE units
    bool twoByte = false;
    int32_t at = -1;       // file offset; -1: placed by the builder
    // Positions in the piece table count characters, not bytes: eight stored bytes are four
    // characters of UTF-16 but eight single-byte ones.
    int32_t chars() const { return static_cast<int32_t>(twoByte ? bytes.size() / 2 : bytes.size()); }
};

// The cases fill this by position, so the order of the fields matters to each of them. firstOffset
// and endDelta take effect only in a document without pieces; tableStream, rawOffsetFor0 and
// positionsRepeat only in one with pieces.
struct Doc {
    int generation = 8;
    std::string plain;             // the text of a document that is not complex
    std::vector<Piece> pieces;     // in character order; stored last first
    uint8_t flags = 0;             // header byte 0x0A
    bool tableOne = true;          // header bit: "1Table"
    // Chosen apart from tableOne, so that a header can name one stream while the table lies in the
    // other.
    const char *tableStream = "1Table";   // the stream the table is put in
    int32_t firstOffset = 0x200;
    int32_t endDelta = 0;
    int32_t rawOffsetFor0 = -1;    // replaces piece 0's raw offset
    bool positionsRepeat = false;  // piece 1 starts where piece 0 starts
};

// Stored low byte first, these are the two-byte signatures that the Registration test expects. Any
// generation other than 1, 2 and 8 gets the value used for Word 6.
uint16_t identifier(int generation)
{
    switch (generation) {
    case 1:
        return 0xA59B;
    case 2:
        return 0xA5DB;
    case 8:
        return 0xA5EC;
    default:
        return 0xA5DC;
    }
}

// Overwrites in place and fills a gap before the position with zeros. Nothing is ever inserted, so
// offsets already written into the header stay valid.
void put(std::string &stream, size_t at, const std::string &bytes)
{
    if (stream.size() < at + bytes.size())
        stream.resize(at + bytes.size(), '\0');
    stream.replace(at, bytes.size(), bytes);
}

wordstreams::Streams build(const Doc &d)
{
    wordstreams::Streams s;
    std::string &main = s.main;
    main.assign(512, '\0');
    put(main, 0, le16(identifier(d.generation)));
    main[0x0A] = static_cast<char>(d.flags);
    main[0x0B] = d.tableOne ? 0x02 : 0x00;
    // Without pieces the text is one run, whose start stands at 0x18 and whose end at 0x1C. "Six"
    // at 0x200 ends at 0x203; an endDelta of 1 moves the end one byte past the stream.
    if (d.pieces.empty()) {
        put(main, static_cast<size_t>(d.firstOffset), d.plain);
        put(main, 0x18, le32(static_cast<uint32_t>(d.firstOffset)));
        put(main, 0x1C, le32(static_cast<uint32_t>(d.firstOffset + static_cast<int32_t>(d.plain.size()) + d.endDelta)));
        return s;
    }
    // Pieces from 0x600 on, the last one first.
    std::vector<uint32_t> raw(d.pieces.size());
    size_t next = 0x600;
    // Storing the last piece first makes the file order the reverse of the character order, so a
    // parser that read straight through would give the wrong text. For "uno " and "dos", "dos"
    // goes to 0x600 and "uno ", after three bytes and a gap of 16, to 0x613.
    for (size_t k = d.pieces.size(); k-- > 0;) {
        const Piece &p = d.pieces[k];
        const size_t at = p.at >= 0 ? static_cast<size_t>(p.at) : next;
        put(main, at, p.bytes);
        if (p.at < 0)
            next = at + p.bytes.size() + 16;
        raw[k] = static_cast<uint32_t>(at);
        // Word 97 marks a single-byte piece with bit 30 and stores twice its offset, so 0x500
        // becomes 0x40000A00. The case with pieces at 0x500 and 0xA00 gives both the same lower
        // bits, and only bit 30 tells them apart.
        if (d.generation == 8 && !p.twoByte)
            raw[k] = static_cast<uint32_t>(at * 2) | 0x40000000u;
    }
    if (d.rawOffsetFor0 >= 0)
        raw[0] = static_cast<uint32_t>(d.rawOffsetFor0);
    // A record of type 1 with three bytes of content comes first, so the parser has to step over
    // it to reach the piece table, which is type 2.
    std::string table = "\x01" + le16(3) + "abc" + "\x02";
    const uint32_t n = static_cast<uint32_t>(d.pieces.size());
    // n pieces need n + 1 positions of 4 bytes and n descriptors of 8, together 12n + 4: 40 bytes
    // for three pieces. The length itself takes two bytes before generation 6 and four from there
    // on.
    table += d.generation < 6 ? le16(12 * n + 4) : le32(12 * n + 4);
    int32_t cp = 0;
    for (size_t k = 0; k <= d.pieces.size(); ++k) {
        // The round after the last piece writes the end position. With positionsRepeat the second
        // entry is 0 in place of the running count, so "one" and "two" give 0, 0, 6 instead of 0,
        // 3, 6.
        table += le32(static_cast<uint32_t>(k == 1 && d.positionsRepeat ? 0 : cp));
        if (k < d.pieces.size())
            cp += d.pieces[k].chars();
    }
    for (uint32_t r : raw)
        table += le16(0) + le32(r) + le16(0);
    // Before generation 8 the bit 0x04 tells the parser that the text lies in pieces. The
    // assignment replaces the byte written above, so the caller's flags are put in again.
    main[0x0A] = static_cast<char>(d.flags | (d.generation < 8 ? 0x04 : 0));
    size_t tableAt = 0;
    if (d.generation < 8) {
        // The table follows the text at the next multiple of 16, so a stream of 0x617 bytes gets
        // it at 0x620. In Word 97 it begins a stream of its own and the offset stays 0.
        tableAt = (main.size() + 15) & ~static_cast<size_t>(15);
        put(main, tableAt, table);
    } else {
        s.others[d.tableStream] = table;
    }
    // The header field for the table's offset moves with the generation, and the size follows four
    // bytes later. TableRecordsThatDoNotHold depends on this when it writes to 0x1A6, which is
    // 0x1A2 + 4.
    const size_t offsetField = d.generation == 1   ? 0x112
                               : d.generation == 2 ? 0x11E
                               : d.generation == 8 ? 0x1A2
                                                   : 0x160;
    put(main, offsetField, le32(static_cast<uint32_t>(tableAt)));
    put(main, offsetField + 4,
        d.generation < 6 ? le16(static_cast<uint32_t>(table.size())) : le32(static_cast<uint32_t>(table.size())));
    return s;
}

// Every block of the viewer's text, joined.
std::string textOf(WinWordParser &parser)
{
    std::string out;
    std::vector<char> buffer(GenericViewer::kBlockSize);
    ViewerTextBlock block;
    block.buffer = buffer.data();
    block.bufferSize = static_cast<uint32_t>(buffer.size());
    // The bound turns a parser that never ends into a marked text. DamagedCopiesEnd searches for
    // that marker.
    for (int i = 0; i < 100000; ++i) {
        parser.readTextBlock(block);
        if (block.length == 0)
            return out;
        out.append(block.buffer, block.length);
    }
    return out + "<no end>";
}

// The text the viewer delivers for the streams, or "<refused>".
std::string read(wordstreams::Streams &streams, bool withOpenStream = true)
{
    // The source is declared before the parser and so outlives it. The parser is destroyed before
    // read() returns, which is why callers can check streams.opened right afterwards.
    trvInputSource source = streams.source(withOpenStream);
    std::unique_ptr<WinWordParser> parser(static_cast<WinWordParser *>(makeWinWordParser(&source)));
    if (parser == nullptr)
        return "<refused>";
    const std::string text = textOf(*parser);
    // A default bookmark stands for the start of the document. The second pass has to give the
    // same text, so state left from the first one, such as a half-read field, would show.
    parser->gotoBookMark(ViewerBookMark());
    if (textOf(*parser) != text)
        return "<rewind differs>";
    return text;
}

Piece single(const std::string &text, int32_t at = -1) { return {text, false, at}; }
Piece wide(const std::u16string &text, int32_t at = -1) { return {utf16(text), true, at}; }

TEST(WinWordFileTest, Cases)
{
    const std::string x300(300, 'x');
    // Longer than the 256 characters a field code may have: the first 256 are dropped with the
    // code and the other 44 come out as text.
    const std::u16string wx300(300, u'x');
    // In the texts 0x13 opens a field, 0x14 parts its code from its result and 0x15 closes it. A
    // result is delivered unless it lies inside another field's code. In the nested IF case the
    // PAGE field belongs to the outer code, so its 1 is lost and "yes" remains; in the A and B
    // case the inner field lies in the outer result, so r2 is kept between r1 and r3.
    struct Case {
        const char *what;
        Doc doc;
        std::string text;
        bool openStream = true;
    } cases[] = {
        {"Word 1 plain text", {1, "Hello world\rsecond"}, "Hello world\nsecond"},
        {"Word 2 plain text", {2, "Two\rlines"}, "Two\nlines"},
        {"Word 6 plain text", {6, "Six"}, "Six"},
        {"Word 1 fast-saved, pieces out of file order", {1, "", {single("uno "), single("dos")}}, "uno dos"},
        {"Word 2 fast-saved, pieces out of file order", {2, "", {single("one "), single("two "), single("three")}},
         "one two three"},
        {"Word 6 fast-saved, pieces out of file order",
         {6, "", {single("alpha "), single("beta "), single("gamma\r")}}, "alpha beta gamma\n"},
        {"Word 97 UTF-16 through Windows-1252", {8, "", {wide(u"a\u2013b \u201cq\u201d \u00e9")}},
         "a\x96" "b \x93q\x94 \xe9"},
        {"Word 97 bit 30 set: single bytes at half the offset; clear: UTF-16",
         {8, "", {single("low bytes ", 0x500), wide(u"wide text", 0xA00)}}, "low bytes wide text"},
        {"Word 97 pieces of both kinds out of order",
         {8, "", {wide(u"first "), single("second "), wide(u"third")}}, "first second third"},
        {"hyperlink gives its words", {8, "", {wide(u"see \x13 HYPERLINK \"http://x.org/\" \x14link words\x15 end")}},
         "see link words end"},
        {"TITLE gives its value", {8, "", {wide(u"\x13 TITLE \x14The Title\x15.")}}, "The Title."},
        {"field without result dropped", {8, "", {wide(u"a\x13 PAGE \x15" u"b")}}, "ab"},
        {"nested fields: the outer result", {8, "", {wide(u"\x13 IF \x13 PAGE \x14" u"1\x15 = 1 \x14yes\x15!")}},
         "yes!"},
        {"result holding a field", {8, "", {wide(u"\x13 A \x14r1 \x13 B \x14r2\x15 r3\x15 end")}}, "r1 r2 r3 end"},
        {"field code over 256 characters: the rest is text",
         {8, "", {wide(u"\x13" + wx300 + u"\x14r\x15.")}}, std::string(44, 'x') + "r."},
        {"field spanning two pieces", {8, "", {wide(u"a \x13 PAGE"), single(" \x14" "7\x15 b")}}, "a 7 b"},
        {"field end outside a field stays", {8, "", {wide(u"a\x15" u"b")}}, "a\x15" "b"},
        {"table row: cells between blanks", {8, "", {wide(u"c1\x07" u"c2\x07\x07")}}, "c1 c2  "},
        {"line, paragraph, column ends; LF dropped", {6, "a\x0b" "b\rc\x0e" "d\ne"}, "a\nb\nc\nde"},
        {"NUL inside the text dropped", {6, std::string("a\0b", 3)}, "ab"},
        {"template refused", {8, "", {wide(u"text")}, 0x01}, "<refused>"},
        {"Word 6 template refused", {6, "text", {}, 0x01}, "<refused>"},
        {"1Table named, only 0Table present", {8, "", {wide(u"text")}, 0, true, "0Table"}, "<refused>"},
        {"0Table named and present", {8, "", {wide(u"zero")}, 0, false, "0Table"}, "zero"},
        {"no openStream callback", {8, "", {wide(u"text")}}, "<refused>", false},
        {"first offset below 128", {6, "text", {}, 0, true, "1Table", 64}, "<refused>"},
        {"end beyond the stream", {6, "text", {}, 0, true, "1Table", 0x200, 1}, "<refused>"},
        {"piece offset below 128", {8, "", {wide(u"text")}, 0, true, "1Table", 0x200, 0, 100}, "<refused>"},
        {"positions not increasing", {8, "", {wide(u"one"), wide(u"two")}, 0, true, "1Table", 0x200, 0, -1, true},
         "<refused>"},
    };
    for (Case &c : cases) {
        wordstreams::Streams streams = build(c.doc);
        EXPECT_EQ(read(streams, c.openStream), c.text) << c.what;
        // Holds for refused documents as well: a table stream opened before the refusal has to be
        // released too.
        EXPECT_EQ(streams.opened, 0) << c.what << ": a table stream was not released";
    }
}

TEST(WinWordFileTest, TableRecordsThatDoNotHold)
{
    wordstreams::Streams good = build({8, "", {wide(u"text")}});
    std::string &table = good.others["1Table"];
    // The unchanged table has to be readable, or the refusals below would prove nothing.
    ASSERT_EQ(read(good), "text");
    // Each table breaks one rule of the record layout. 20001 pieces is one over the limit and
    // announces 12 * 20001 + 4 = 240016 bytes; the truncated table loses the last three bytes of
    // its descriptor while its record still announces the full size.
    struct Case {
        const char *what;
        std::string table;
    } cases[] = {
        {"unknown record type", "\x03" + table.substr(1)},
        {"no table record", std::string("\x01\x00\x00", 3)},
        {"more than 20000 pieces", "\x02" + le32(12 * 20001 + 4)},
        {"size below 4", "\x02" + le32(2)},
        {"truncated", table.substr(0, table.size() - 3)},
    };
    for (const Case &c : cases) {
        wordstreams::Streams s = good;
        s.others["1Table"] = c.table;
        // The header gets the new length, so that a table is refused for its content and not
        // because the header still gives the old size.
        put(s.main, 0x1A6, le32(static_cast<uint32_t>(c.table.size())));
        EXPECT_EQ(read(s), "<refused>") << c.what;
        EXPECT_EQ(s.opened, 0) << c.what;
    }
}

// An error thrown while the table stream is read reaches the caller, and
// the stream is released all the same.
TEST(WinWordFileTest, TableStreamReleasedWhenItsReadThrows)
{
    wordstreams::Streams s = build({8, "", {wide(u"text")}});
    s.throwInOthers = true;
    trvInputSource source = s.source();
    // The table is read while the parser is being made, so the error leaves the call before there
    // is a parser whose destructor could release the stream.
    EXPECT_THROW(makeWinWordParser(&source), std::runtime_error);
    EXPECT_EQ(s.opened, 0);
}

// A document longer than one block is delivered whole, in blocks of at
// most the buffer size less 512.
TEST(WinWordFileTest, LongDocumentInBlocks)
{
    std::u16string text;
    // 20000 words of six characters make 120000. The cut at 50000 falls two characters into a
    // word, as 8333 * 6 = 49998, so a character lost or repeated where the pieces meet would show
    // in the final comparison.
    for (int i = 0; i < 20000; ++i)
        text += u"word" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) + u" ";
    wordstreams::Streams s = build({8, "", {wide(text.substr(0, 50000)), wide(text.substr(50000))}});
    trvInputSource source = s.source();
    std::unique_ptr<WinWordParser> parser(static_cast<WinWordParser *>(makeWinWordParser(&source)));
    ASSERT_NE(parser, nullptr);
    std::vector<char> buffer(4096);
    ViewerTextBlock block;
    block.buffer = buffer.data();
    block.bufferSize = static_cast<uint32_t>(buffer.size());
    std::string all;
    int blocks = 0;
    for (parser->readTextBlock(block); block.length > 0; parser->readTextBlock(block), ++blocks) {
        // 4096 - 512 is 3584, and a block may go one byte over that.
        EXPECT_LE(block.length, 4096u - 512u + 1u);
        all.append(block.buffer, block.length);
    }
    EXPECT_GT(blocks, 10);
    // Blocks smaller than the margin still carry text.
    parser->gotoBookMark(ViewerBookMark());
    // The margin of 512 cannot be taken from a buffer of 100. The block then holds 99 bytes, one
    // less than the buffer, and starts at the beginning of the document again.
    block.bufferSize = 100;
    parser->readTextBlock(block);
    EXPECT_EQ(std::string(block.buffer, block.length), all.substr(0, 99));
    std::string expected;
    // The text has only the letters a to z and blanks, so cutting a unit down to one char loses
    // nothing.
    for (char16_t u : text)
        expected += static_cast<char>(u);
    EXPECT_EQ(all, expected);
}

// The streams of a compound file read into memory through the compound
// file reader.
bool readStreams(const std::string &path, wordstreams::Streams &out)
{
    compoundtest::BytesSource source(importtest::readWholeFile(path));
    CompoundFile file(source);
    if (!file.isOk())
        return false;
    const auto streamOf = [&](const char *name, std::string &bytes) {
        const int32_t entry = file.findEntry(name);
        if (entry < 0)
            return false;
        InputFromCF stream;
        if (stream.openEntry(file, entry) != 0)
            return false;
        char block[4096];
        int32_t n;
        // A result of 0 or below ends the loop; the last block may be shorter than the buffer, so
        // just the bytes counted are added.
        while ((n = stream.read(block, sizeof block)) > 0)
            bytes.append(block, static_cast<size_t>(n));
        stream.close();
        return true;
    };
    if (!streamOf("WordDocument", out.main))
        return false;
    // The main stream is required, the table streams are not. One that is absent gets no entry at
    // all, not an empty one, so a parser whose header names it finds nothing to open.
    for (const char *name : {"0Table", "1Table"}) {
        std::string bytes;
        if (streamOf(name, bytes))
            out.others[name] = bytes;
    }
    return true;
}

TEST(WinWordCorpus, WordsOfTheExpectedText)
{
    for (const char *base : {"word97-features", "word97-long", "word97-properties"}) {
        wordstreams::Streams streams;
        ASSERT_TRUE(readStreams(testData(std::string(base) + ".doc"), streams)) << base;
        const std::string text = read(streams);
        ASSERT_NE(text, "<refused>") << base;
        const std::vector<std::string> engine = wordrecall::wordsOf(text);
        const std::vector<std::string> expected =
            wordrecall::sourceWords(testData(std::string(base) + ".expected.txt"));
        // With few expected words the shares below would say little, so a short or unread list
        // fails here.
        ASSERT_GT(expected.size(), 100u) << base;
        const double bag = wordrecall::bagRecall(expected, engine);
        const double inOrder = wordrecall::inOrderRecall(expected, engine);
        // A share of 0.99 leaves room for one missing word in a hundred. The second figure also
        // takes order into account, so pieces joined in the wrong order show there even when their
        // words are all present.
        EXPECT_GE(bag, 0.99) << base;
        EXPECT_GE(inOrder, 0.99) << base;
        std::printf("%s: %.4f of the expected words, %.4f in order\n", base, bag, inOrder);
    }
}

TEST(WinWordCorpus, TemplateRefused)
{
    wordstreams::Streams streams;
    ASSERT_TRUE(readStreams(testData("word97-template.dot"), streams));
    EXPECT_EQ(read(streams), "<refused>");
}

TEST(WinWordCorpus, HyperlinkAndTitleResults)
{
    wordstreams::Streams streams;
    ASSERT_TRUE(readStreams(testData("word97-features.doc"), streams));
    const std::string text = read(streams);
    // Neither a field's code nor its opening mark may reach the text, while the words of its
    // result must. 0x93 and 0x94 are the curly quotes of Windows-1252.
    EXPECT_EQ(text.find("HYPERLINK"), std::string::npos);
    EXPECT_EQ(text.find('\x13'), std::string::npos);
    EXPECT_NE(text.find("found at the example pages about Ruth. And"), std::string::npos);
    EXPECT_NE(text.find("called \x93The Sojourn in Moab\x94."), std::string::npos);
}

// The documents that DamagedCopiesEnd starts from. winword97-0table.doc is not among them, as it
// is refused even undamaged.
std::vector<std::string> fixtureNames()
{
    return {"winword1.doc", "winword2-fast.doc", "winword6-fast.doc", "winword97.doc"};
}

// The generated fixtures through their compound files where they have one.
TEST(WinWordFixtures, TextOfEachGeneration)
{
    struct Case {
        const char *file;
        const char *words;
    } cases[] = {
        {"winword1.doc", "word one plain document second paragraph"},
        {"winword2-fast.doc", "word two fast saved pieces in character order"},
        {"winword6-fast.doc", "word six fast saved pieces in character order"},
        {"winword97.doc",
         "word ninety seven caf\xe9 en dash linked words the heading cell one cell two single bytes end"},
    };
    for (const Case &c : cases) {
        wordstreams::Streams streams;
        const std::string path = testData(c.file);
        const std::string bytes = importtest::readWholeFile(path);
        // The bytes D0 CF 11 E0 open a compound file, whose streams have to be unpacked first. A
        // file that starts otherwise is itself the main stream, with its piece table inside.
        if (bytes.compare(0, 4, "\xd0\xcf\x11\xe0") == 0)
            ASSERT_TRUE(readStreams(path, streams)) << c.file;
        else
            streams.main = bytes;
        const std::vector<std::string> words = wordrecall::wordsOf(read(streams));
        // A recall of 1.0 asks for each expected word in its order but does not object to extra
        // ones. The loop after it therefore checks separately that no field code slipped in among
        // them.
        EXPECT_EQ(wordrecall::inOrderRecall(wordrecall::wordsOf(c.words), words), 1.0)
            << c.file << ": " << read(streams);
        for (const std::string &w : words)
            EXPECT_TRUE(w != "hyperlink" && w != "title" && w != "page") << c.file << ": " << w;
    }
    wordstreams::Streams missing;
    ASSERT_TRUE(readStreams(testData("winword97-0table.doc"), missing));
    EXPECT_EQ(read(missing), "<refused>");
}

class WinWordViewers : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        registerPlainTextViewers();
        // Initialising the static runs the registration once in the process, however often the
        // suite is set up.
        static const bool done = [] {
            registerWinWordViewers();
            return true;
        }();
        (void)done;
    }
};

TEST_F(WinWordViewers, Registration)
{
    struct Case {
        const char *name;
        uint16_t type;
        const char *signature;
    } cases[] = {
        {"Microsoft Word 1.x", 216, "\x9b\xa5"},
        {"Microsoft Word 2.x", 216, "\xdb\xa5"},
        {"Microsoft Word 6.x", 217, "\xdc\xa5"},
        {"Microsoft Word 97", 228, "\xec\xa5"},
    };
    for (const Case &c : cases) {
        ViewerNode *node = ViewerTable::global().findByName(c.name);
        ASSERT_NE(node, nullptr) << c.name;
        EXPECT_EQ(node->info.typeId, c.type) << c.name;
        EXPECT_EQ(node->info.flags, trvViewerAnsi) << c.name;
        // All four records share one maker, so the parser has to tell the generations apart
        // itself; the record that was chosen does not tell it.
        EXPECT_EQ(node->info.makeViewer, &makeWinWordParser) << c.name;
        EXPECT_EQ(node->info.blockSize, GenericViewer::kBlockSize) << c.name;
        EXPECT_EQ(node->info.sig.signatureLength, 2) << c.name;
        // Compared by length, because the signature is two raw bytes. They are the values of
        // identifier() with the low byte first, so 0xA59B appears as 9B A5.
        EXPECT_EQ(std::string(node->info.sig.signature, 2), c.signature) << c.name;
    }
}

// Word 1.x and 2.x documents are plain files: the engine opens them from
// disk, chooses the reader by their first bytes and reads their words.
TEST_F(WinWordViewers, PlainFilesThroughImportFile)
{
    struct Case {
        const char *file;
        const char *type;
        int32_t code;
        const char *words;
    } cases[] = {
        {"winword1.doc", "Microsoft Word 1.x", TypeCode::kWordForWindows2, "word one plain document second paragraph"},
        {"winword2-fast.doc", "Microsoft Word 2.x", TypeCode::kWordForWindows2,
         "word two fast saved pieces in character order"},
    };
    const Alphabet alphabet;
    for (const Case &c : cases) {
        ImportFile file;
        ASSERT_EQ(file.openFile(testData(c.file).c_str()), 0) << c.file << file.errorText().c_str();
        // Word 1.x and 2.x report the same type code, so only the name shows which of the two
        // records was chosen.
        EXPECT_STREQ(file.getTypeName(), c.type) << c.file;
        EXPECT_EQ(file.getTypeCode(), c.code) << c.file;
        const std::vector<std::string> words = wordrecall::engineWords(file, alphabet);
        EXPECT_EQ(wordrecall::inOrderRecall(wordrecall::wordsOf(c.words), words), 1.0) << c.file;
    }
}

// The viewer table picks the reader from the stream's first bytes, and the
// plain-text path makes lines and words of its blocks.
TEST_F(WinWordViewers, LinesThroughTheViewerTable)
{
    wordstreams::Streams streams = build({8, "", {wide(u"First paragraph\rsecond \x13 PAGE \x14" u"7\x15 line")}});
    trvInputSource source = streams.source();
    // The importer belongs to the caller. It reads through the source and the streams, both
    // declared earlier and therefore destroyed after it.
    std::unique_ptr<ImportBase> importer(ViewerTable::global().findViewer(&source));
    ASSERT_NE(importer, nullptr);
    ASSERT_EQ(importer->checkHeader(), 0);
    const std::string lines = memorydoc::joined(memorydoc::linesOf(*importer));
    EXPECT_NE(lines.find("First paragraph"), std::string::npos) << lines;
    EXPECT_NE(lines.find("second 7 line"), std::string::npos) << lines;
    // The importer is destroyed by hand here, since a table stream it still held would count as
    // open in the check that follows.
    importer.reset();
    EXPECT_EQ(streams.opened, 0);
}

TEST(WinWordFileTest, DamagedCopiesEnd)
{
    std::vector<wordstreams::Streams> originals;
    for (const std::string &name : fixtureNames()) {
        wordstreams::Streams s;
        const std::string path = testData(name);
        const std::string bytes = importtest::readWholeFile(path);
        if (bytes.compare(0, 4, "\xd0\xcf\x11\xe0") == 0)
            ASSERT_TRUE(readStreams(path, s)) << name;
        else
            s.main = bytes;
        originals.push_back(s);
    }
    for (const wordstreams::Streams &original : originals) {
        // One stream is damaged at a time and the others stay whole, so the parser can get through
        // the intact parts and meet the damage. Any text or a refusal is accepted; what fails is a
        // read that reaches the bound in textOf() or a stream left open.
        for (const damagedcopies::Copy &copy : damagedcopies::of(original.main, 13, 10)) {
            wordstreams::Streams s = original;
            s.main = copy.bytes;
            EXPECT_EQ(read(s).find("<no end>"), std::string::npos) << copy.what;
            EXPECT_EQ(s.opened, 0);
        }
        // Documents that keep their piece table in the main stream have no entries here, and the
        // loop does nothing for them. For the others the main stream is whole, so its header still
        // gives the table's original size and place.
        for (const auto &table : original.others) {
            for (const damagedcopies::Copy &copy : damagedcopies::of(table.second, 3, 10)) {
                wordstreams::Streams s = original;
                s.others[table.first] = copy.bytes;
                EXPECT_EQ(read(s).find("<no end>"), std::string::npos) << "table " << copy.what;
            }
        }
    }
}

} // namespace
