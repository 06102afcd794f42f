// Scrambled HTML: shiftScramble both ways, the unscrambling source at any
// offset and over stored zero bytes, and the corpus documents scrambled in
// the test, which must read through "XHTML" to the blocks of the plain file.
#include "import/html/cryptfilereader.h"
#include "import/html/htmlreader.h"
#include "import/importfile.h"
#include "import/textline.h"
#include "tests/import/damagedcopies.h"
#include "tests/import/memorydocument.h"
#include "tests/import/plaintextsetup.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

// Builds a stored document: the key in clear, then the shifted body. The result is kXhtmlKeyLength
// bytes longer than the plain text, and key positions count from the first body byte, not from the
// start of the file.
std::string scrambled(const std::string &plain)
{
    std::string body(plain);
    shiftScramble(reinterpret_cast<unsigned char *>(&body[0]), reinterpret_cast<const unsigned char *>(plain.data()),
                  static_cast<int32_t>(plain.size()), kXhtmlKey, ScrambleDirection::kScramble);
    return std::string(kXhtmlKey, kXhtmlKeyLength) + body;
}

// A file that cannot be opened gives an empty string, so a caller has to check for that where it
// matters.
std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every block a viewer gives, joined, up to the one of length 0.
std::string blocksOf(GenericViewer *viewer, uint32_t size = GenericViewer::kBlockSize)
{
    std::string out;
    std::vector<char> buffer(size);
    // The limit turns a viewer that never gives a block of length 0 into a test failure instead of
    // an endless loop.
    for (int i = 0; i < 100000; ++i) {
        ViewerTextBlock block;
        block.buffer = buffer.data();
        block.bufferSize = size;
        viewer->readTextBlock(block);
        if (block.length == 0)
            return out;
        // Appended by length, so zero bytes inside a block are kept.
        out.append(buffer.data(), block.length);
    }
    ADD_FAILURE() << "no end";
    return out;
}

std::string viewerText(trvViewerHandle (*make)(trvInputSource *), const std::string &bytes, const char *name,
                       std::string *title = nullptr)
{
    // Memory only points at the caller's bytes, and the viewer reads through it. Both must outlive
    // the viewer, which is deleted before this function returns.
    memorydoc::Memory memory{reinterpret_cast<const uint8_t *>(bytes.data()), static_cast<int32_t>(bytes.size()), 0};
    trvInputSource source = memorydoc::sourceOver(memory, name);
    auto *viewer = static_cast<GenericViewer *>(make(&source));
    EXPECT_NE(nullptr, viewer);
    if (viewer == nullptr)
        return "";
    std::string text = blocksOf(viewer);
    if (title != nullptr) {
        // The title is asked for once all blocks are read, and copied out before the viewer is
        // deleted.
        trvFileInfo info;
        viewer->getFileInfo(info);
        *title = info.title;
    }
    delete viewer;
    return text;
}

TEST(ShiftScramble, ShiftsByTheKeyFromItsEnd)
{
    // "TRVXHTML" modulo 11: T 7, R 5, V 9, X 0, H 6, T 7, M 0, L 10; body
    // byte 0 takes the last character's shift.
    const int shifts[8] = {10, 0, 7, 6, 0, 9, 5, 7};
    // Seventeen bytes are two full rounds of the eight-character key and one byte more, so the
    // step from one round to the next is covered twice.
    unsigned char plain[17], out[17], back[17];
    for (int i = 0; i < 17; ++i)
        plain[i] = static_cast<unsigned char>(250 + i); // wraps, and makes zeros
    shiftScramble(out, plain, 17, kXhtmlKey, ScrambleDirection::kScramble);
    for (int i = 0; i < 17; ++i)
        EXPECT_EQ(static_cast<unsigned char>(plain[i] + shifts[i % 8]), out[i]) << i;
    EXPECT_EQ(static_cast<unsigned char>(out[0] - plain[0]), static_cast<unsigned char>(out[8] - plain[8])); // byte 8 as byte 0
    EXPECT_EQ(plain[1], out[1]);                      // 'M' is 7 * 11: no shift
    shiftScramble(back, out, 17, kXhtmlKey, ScrambleDirection::kUnscramble);
    EXPECT_EQ(0, std::memcmp(plain, back, 17));

    // Starting inside the body walks the key from there.
    unsigned char part[9];
    // The last argument is the position in the body of the first byte given. Byte 5 is 255 and
    // takes shift 9, which wraps to 8, the same as out[5]. The nine bytes run to position 13 and
    // so pass the key's wrap at 8.
    shiftScramble(part, plain + 5, 9, kXhtmlKey, ScrambleDirection::kScramble, 5);
    EXPECT_EQ(0, std::memcmp(out + 5, part, 9));

    XString text;
    // The shifts 10, 0 and 7 turn "abc" into "kbj".
    shiftScramble(text, "abc", 3, kXhtmlKey, ScrambleDirection::kScramble);
    EXPECT_EQ(std::string("k") + "b" + "j", std::string(text.c_str()));
}

TEST(CryptInputSource, AnyReadPatternGivesThePlainBytes)
{
    std::string plain;
    // 7 and 256 have no common factor, so every byte value turns up within 256 bytes. Byte 255 is
    // 249 and takes shift 7, which makes 256 and is stored as zero.
    for (int i = 0; i < 5000; ++i)
        plain += static_cast<char>(i * 7 % 256);
    const std::string stored = scrambled(plain);
    ASSERT_NE(std::string::npos, stored.find('\0', 8)); // stored zero bytes
    memorydoc::Memory memory{reinterpret_cast<const uint8_t *>(stored.data()), static_cast<int32_t>(stored.size()), 0};
    const trvInputSource source = memorydoc::sourceOver(memory, "x.xhtml");
    CryptInputSource crypt(source);
    trvInputSource record;
    crypt.makeRecord(record);
    // The record gives the size of the plain text, without the eight key bytes in front.
    EXPECT_EQ(5000, record.size);
    // The fixed seed gives the same offsets and lengths on every run, so a failure can be
    // repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 500; ++round) {
        const int32_t at = static_cast<int32_t>(random() % 5000);
        const int32_t n = static_cast<int32_t>(1 + random() % 300);
        char buffer[300];
        record.seek(record.userData, at);
        const int32_t got = record.read(record.userData, buffer, n);
        // A read that passes the end is cut short: 300 bytes asked for at 4900 give 100.
        const int32_t want = std::min(n, 5000 - at);
        ASSERT_EQ(want, got) << at;
        EXPECT_EQ(plain.substr(static_cast<size_t>(at), static_cast<size_t>(got)), std::string(buffer, static_cast<size_t>(got))) << at;
        // A second read goes on from there.
        if (at + got < 5000) {
            // There is no seek in between, so the key position must have moved on with the data.
            // After 5 bytes read at 10, the next byte is number 15 and takes the key from position
            // 7.
            const int32_t more = record.read(record.userData, buffer, 3);
            EXPECT_EQ(plain.substr(static_cast<size_t>(at + got), static_cast<size_t>(more)), std::string(buffer, static_cast<size_t>(more)));
        }
    }
}

class XhtmlCorpus : public ::testing::TestWithParam<const char *> {
protected:
    // ImportFile picks its type from the registered viewers. The parts that call a reader directly
    // do not need this.
    void SetUp() override { registerPlainTextViewers(); }
};

TEST_P(XhtmlCorpus, ReadsAsThePlainFile)
{
    const std::string plain = readFile(testData(std::string(GetParam()) + ".html"));
    ASSERT_FALSE(plain.empty());
    // Bytes that the key turns into stored zeros, in a comment, at both
    // parities.
    std::string withZeros = plain;
    const size_t at = withZeros.find("<body") != std::string::npos ? withZeros.find("<body") : withZeros.find("<BODY");
    ASSERT_NE(std::string::npos, at);
    // 0xF6 is 246, and the shift of 10 at every eighth body byte makes it 256, stored as zero.
    // Sixteen in a row meet that shift twice, wherever the comment lands.
    std::string zeros = "<!-- ";
    for (int i = 0; i < 16; ++i)
        zeros += static_cast<char>(0xF6);
    withZeros.insert(at, zeros + " -->");

    const std::string documents[] = {plain, withZeros};
    for (int d = 0; d < 2; ++d) {
        const std::string &document = documents[d];
        std::string plainTitle, xhtmlTitle;
        // The expected text comes from the plain reader on the same document, so the added comment
        // cannot cause a difference by itself.
        const std::string expected = viewerText(makeHtmlReader, document, "doc.html", &plainTitle);
        const std::string stored = scrambled(document);
        // Confirms that the second document really holds stored zeros, without which it would test
        // nothing new.
        if (d == 1)
            EXPECT_NE(std::string::npos, stored.find('\0'));
        EXPECT_EQ(expected, viewerText(makeCryptFileReader, stored, "doc.html", &xhtmlTitle));
        EXPECT_EQ(plainTitle, xhtmlTitle);
    }

    // Through ImportFile: the same lines, the type "XHTML", the title.
    IoTestDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string plainPath = dir.write("plain.html", plain);
    // The name ends in ".dat", so it gives no hint of HTML and the type has to be found from the
    // content.
    const std::string storedPath = dir.write("stored.dat", scrambled(plain));
    ImportFile a, b;
    ASSERT_EQ(0, a.openFile(plainPath.c_str()));
    ASSERT_EQ(0, b.openFile(storedPath.c_str()));
    EXPECT_STREQ("HTML", a.getTypeName());
    EXPECT_STREQ("XHTML", b.getTypeName());
    EXPECT_EQ(226, b.getTypeCode());
    EXPECT_STREQ(a.fileInfo()->displayName, b.fileInfo()->displayName);
    // The size shown is that of the stored file, so it includes the eight key bytes.
    EXPECT_EQ(plain.size() + 8, +b.fileInfo()->size);
    TextLine la, lb;
    for (int n = 0; n < 10000; ++n) {
        const int ra = a.getLine(la), rb = b.getLine(lb);
        // The results are compared before the loop may stop, so both files must end at the same
        // line.
        ASSERT_EQ(ra, rb);
        ASSERT_EQ(std::string(la.getTextPointer(), static_cast<size_t>(la.length)),
                  std::string(lb.getTextPointer(), static_cast<size_t>(lb.length)));
        if (ra != 0)
            break;
    }
}

TEST_P(XhtmlCorpus, DamagedScrambledCopiesEnd)
{
    const std::string stored = scrambled(readFile(testData(std::string(GetParam()) + ".html")));
    for (const damagedcopies::Copy &copy : damagedcopies::of(stored, 211, 10)) {
        memorydoc::Memory memory{reinterpret_cast<const uint8_t *>(copy.bytes.data()), static_cast<int32_t>(copy.bytes.size()), 0};
        trvInputSource source = memorydoc::sourceOver(memory, "x.dat");
        // The reader is made directly, so a copy need not first be recognized by its content.
        auto *viewer = static_cast<GenericViewer *>(makeCryptFileReader(&source));
        ASSERT_NE(nullptr, viewer);
        // Bounds the output by the input: a copy of 100 bytes must give less than 5696. The fixed
        // 4096 leaves room for what is written even when there is hardly any input.
        EXPECT_LT(blocksOf(viewer).size(), 16 * copy.bytes.size() + 4096);
        delete viewer;
    }
}

// The names come without ".html", which the tests add. Each test of the suite runs once for each
// name.
INSTANTIATE_TEST_SUITE_P(Corpus, XhtmlCorpus, ::testing::Values("handmade-html4", "lo-export", "abiword-export"));

TEST(CryptFileReader, ShortFilesEnd)
{
    // No bytes at all, half a key, and a whole key with no body behind it.
    for (const std::string bytes : {std::string(), std::string("TRVX"), std::string(kXhtmlKey)}) {
        // Even then the output must begin with the usual heading, as rfind from position 0 matches
        // only at the start.
        EXPECT_EQ(0u, viewerText(makeCryptFileReader, bytes, "x.dat").rfind("{\\rtf1\\ansi\\TextrovaHyper", 0)) << bytes;
    }
}

} // namespace
