// The compound-file reader against two independent readers of the format:
// gsf (libgsf-bin) lists and extracts streams, and python3-olefile lists
// the directory with its raw names. Both read the corpus documents and the
// files gsf itself writes; hand-made files (gen_compound.py) bring the
// damage the tools would not write.
#include "tests/commandoutput.h"
#include "import/office/cfmember.h"
#include "import/office/compoundfile.h"
#include "import/office/inputfromcf.h"

#include "tests/import/compoundsource.h"
#include "import/damagedcopies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::string dataPath(const std::string &name) { return std::string(TRV_TEST_DATA_DIR) + "/import/" + name; }

// A file that cannot be opened gives an empty string, so callers that need the data have to check
// for that.
std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeFile(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Puts the text in single quotes, where the shell expands nothing. A quote inside must close the
// string, add an escaped quote and open it again: it's becomes 'it'\''s'.
std::string shellQuote(const std::string &text)
{
    std::string q = "'";
    for (char c : text)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// The command's standard output; exit status in *status.
std::string run(const std::string &command, int *status = nullptr)
{
    return commandOutput(command, status);
}

bool haveGsf() { return std::system("command -v gsf >/dev/null 2>&1") == 0; }

// A python with olefile (Debian's lives in /usr/bin); "" when none.
const std::string &olefilePython()
{
    // The search runs once, on the first call, and its answer is kept, because each probe starts a
    // python process. A candidate counts only if it can really import olefile.
    static const std::string python = [] {
        for (const char *candidate : {"/usr/bin/python3", "python3"}) {
            const std::string c = std::string(candidate) + " -c 'import olefile' >/dev/null 2>&1";
            if (std::system(c.c_str()) == 0)
                return std::string(candidate);
        }
        return std::string();
    }();
    return python;
}

struct OleStream {
    int32_t entry;
    std::string name;   // as stored (ASCII in these files)
    uint32_t size;
    // First sector as a signed number: values from 2^31 up, which the format uses as markers, come
    // out negative. The end-of-chain marker 0xFFFFFFFE, for example, becomes -2.
    int32_t start;
};

// The stream entries olefile finds in the directory.
std::vector<OleStream> olefileStreams(const std::string &path)
{
    // Entry type 2 is a stream; storages and the root are passed over. The name is printed in hex
    // because it may hold control codes or blanks, which would upset the splitting into fields
    // below.
    const std::string script =
        "import olefile,sys\n"
        "o=olefile.OleFileIO(sys.argv[1])\n"
        "for e in o.direntries:\n"
        "  if e is not None and e.entry_type==2:\n"
        "    print(e.sid, e.size, e.isectStart if e.isectStart<2**31 else e.isectStart-2**32, e.name.encode('latin-1').hex())\n";
    const std::string out = run(olefilePython() + " -c " + shellQuote(script) + " " + shellQuote(path) + " 2>/dev/null");
    std::vector<OleStream> streams;
    std::istringstream lines(out);
    OleStream s;
    std::string hex;
    while (lines >> s.entry >> s.size >> s.start >> hex) {
        s.name.clear();
        // Two hex digits make one byte, so "0553" gives the code 5 followed by 'S'.
        for (size_t i = 0; i + 1 < hex.size(); i += 2)
            s.name += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
        streams.push_back(s);
    }
    return streams;
}

std::string gsfCat(const std::string &path, const std::string &name)
{
    return run("gsf cat " + shellQuote(path) + " " + shellQuote(name) + " 2>/dev/null");
}

// The whole stream through InputFromCF, read in pieces of an odd size.
std::string readAll(InputFromCF &stream)
{
    std::string out;
    // 777 is no multiple of the 64, 512 or 4096 byte sectors, so the pieces start and end inside
    // blocks and the reads have to join them.
    char piece[777];
    int32_t n;
    while ((n = stream.read(piece, sizeof piece)) > 0)
        out.append(piece, static_cast<size_t>(n));
    return out;
}

// Whether a stream belongs in the member list: printable names, embedded
// objects that are not bitmaps, never the Word table and data streams,
// always the summary streams.
bool expectedMember(const std::string &name)
{
    auto startsNoCase = [&](const char *prefix) { return strncasecmp(name.c_str(), prefix, strlen(prefix)) == 0; };
    // This must come before the last rule: the summary names start with the code 5, which that
    // rule would turn down.
    if (name.find("Summary") != std::string::npos)
        return true;
    if (startsNoCase("1Table") || startsNoCase("0Table") || startsNoCase("Data"))
        return false;
    // Codes below 26 at the start keep a stream out, as with "\x01" "CompObj". The signed
    // comparison also drops names that start with a byte of 0x80 or more, since those are
    // negative.
    return static_cast<signed char>(name[0]) >= 26;
}

const std::vector<std::string> &corpusFiles()
{
    static const std::vector<std::string> files = {
        "word97-features.doc", "word97-long.doc", "word97-properties.doc", "word97-template.dot",
        "gnumeric-biff7.xls",  "gnumeric-dual.xls", "lo-biff8.xls",        "lo-slides.ppt",
    };
    return files;
}

// Owns one directory under TMPDIR, or /tmp when that is unset or empty, and removes it with all
// its contents at the end of its life. The path is empty when the directory could not be made.
class TempDir {
public:
    TempDir()
    {
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/cftestXXXXXX";
        // mkdtemp replaces the X characters in place, so it needs a writable, zero-terminated copy
        // of the pattern.
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        path_ = mkdtemp(buffer.data()) != nullptr ? buffer.data() : "";
    }
    ~TempDir()
    {
        if (!path_.empty())
            std::system(("rm -rf " + shellQuote(path_)).c_str());
    }
    const std::string &path() const { return path_; }

private:
    std::string path_;
};

// The same size and seed give the same bytes on every run. Random contents make a swapped or
// repeated sector visible.
std::string randomBytes(size_t n, uint32_t seed)
{
    std::mt19937 random(seed);
    std::string bytes(n, '\0');
    for (char &c : bytes)
        c = static_cast<char>(random() & 0xff);
    return bytes;
}

// Streams as gen_compound.py writes them.
std::string generated(size_t size, int number)
{
    // Byte i is (7 * i + number) % 251, so stream 1 begins 1, 8, 15 and byte 36 wraps to 253 - 251
    // = 2. The number sets the streams of one file apart. The formula has to agree with the script
    // that made the files.
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + static_cast<size_t>(number)) % 251);
    return bytes;
}

// ---- the corpus ---------------------------------------------------------------

TEST(CompoundFile, CorpusMemberListsFollowTheNameRules)
{
    if (olefilePython().empty())
        GTEST_SKIP() << "python3-olefile missing";
    for (const std::string &name : corpusFiles()) {
        SCOPED_TRACE(name);
        CompoundFile file;
        ASSERT_EQ(file.open(dataPath(name).c_str()), 0);
        // Both maps go from directory entry to size, so one comparison finds missing members,
        // extra members and wrong sizes alike, whatever the order of the list.
        std::map<int32_t, uint32_t> expected;
        // A negative start means that the stream has no sectors, and such streams are not expected
        // as members.
        for (const OleStream &s : olefileStreams(dataPath(name)))
            if (s.start >= 0 && expectedMember(s.name))
                expected[s.entry] = s.size;
        // An empty result would mean that the python script gave nothing to compare with.
        ASSERT_FALSE(expected.empty());
        std::map<int32_t, uint32_t> members;
        for (int32_t m = 0; m < file.getMemberCount(); ++m)
            members[file.getMemberEntry(m)] = static_cast<uint32_t>(file.getMemberSize(m));
        EXPECT_EQ(members, expected);
        // The ones every Word document shows, in and out.
        if (name.rfind("word97", 0) == 0) {
            std::set<std::string> names;
            // Entry 0 is the root and has no place in the name list, so the name of entry e stands
            // at index e - 1.
            for (int32_t m = 0; m < file.getMemberCount(); ++m)
                names.insert(file.getNames().getString(file.getMemberEntry(m) - 1));
            EXPECT_EQ(names.count("WordDocument"), 1u);
            EXPECT_EQ(names.count("\x05SummaryInformation"), 1u);
            // The literal is split because D is a hex digit and would otherwise be read as part of
            // the escape. The same holds for the C of CompObj below.
            EXPECT_EQ(names.count("\x05" "DocumentSummaryInformation"), 1u);
            EXPECT_EQ(names.count("1Table"), 0u);
            EXPECT_EQ(names.count("Data"), 0u);
            EXPECT_EQ(names.count("\x01" "CompObj"), 0u);
            // Left out of the member list does not mean out of reach: findEntry searches the
            // directory itself and still finds the table stream.
            EXPECT_GT(file.findEntry("1Table"), 0);
        }
    }
}

TEST(CompoundFile, EveryCorpusStreamReadsAsGsfExtractsIt)
{
    if (!haveGsf() || olefilePython().empty())
        GTEST_SKIP() << "gsf or olefile is not installed (packages libgsf-bin, python3-olefile)";
    for (const std::string &name : corpusFiles()) {
        CompoundFile file;
        ASSERT_EQ(file.open(dataPath(name).c_str()), 0) << name;
        for (const OleStream &s : olefileStreams(dataPath(name))) {
            SCOPED_TRACE(name + " " + s.name);
            // An empty stream without a chain has nothing to extract and is passed over; one with
            // a size but no start would still be tested.
            if (s.start < 0 && s.size == 0)
                continue;
            InputFromCF stream;
            ASSERT_EQ(stream.openEntry(file, s.entry), 0);
            EXPECT_EQ(stream.getLength(), static_cast<int32_t>(s.size));
            EXPECT_STREQ(stream.getName(), s.name.c_str());
            EXPECT_EQ(readAll(stream), gsfCat(dataPath(name), s.name));
            EXPECT_TRUE(stream.atEnd());
        }
    }
}

TEST(CompoundFile, OtherFilesAndBadHeadersAreRefused)
{
    CompoundFile missing;
    EXPECT_EQ(missing.open(dataPath("no-such-file.doc").c_str()), -1);
    CompoundFile rtf;
    EXPECT_EQ(rtf.open(dataPath("abiword-rtf-named.doc").c_str()), -1);
    EXPECT_FALSE(rtf.isOpen());

    // Each case changes a single header field of this good document, so a refusal can be put down
    // to that field.
    const std::string good = readFile(dataPath("word97-properties.doc"));
    // The offsets are those of the compound file header: major version at 0x1A, sector shift at
    // 0x1E, mini sector shift at 0x20. A shift is a power of two, so a mini shift of 10 means 1024
    // bytes, more than a 512-byte sector.
    struct Case { const char *what; size_t offset; uint16_t value; } cases[] = {
        {"major version 1", 0x1A, 1}, {"major version 11", 0x1A, 11},
        {"sector shift 6", 0x1E, 6}, {"sector shift 21", 0x1E, 21},
        {"mini shift 3", 0x20, 3}, {"mini sector above the sector", 0x20, 10},
    };
    for (const Case &c : cases) {
        std::string bytes = good;
        // Header fields are stored low byte first.
        bytes[c.offset] = static_cast<char>(c.value);
        bytes[c.offset + 1] = static_cast<char>(c.value >> 8);
        compoundtest::BytesSource source(bytes);
        CompoundFile file(source);
        EXPECT_FALSE(file.isOk()) << c.what;
        EXPECT_EQ(file.getMemberCount(), 0) << c.what;
    }
    // The unchanged bytes must open, or the refusals above would prove nothing.
    compoundtest::BytesSource sound(good);
    CompoundFile file(sound);
    EXPECT_TRUE(file.isOk());
    // 300 bytes are less than the 512-byte header.
    std::string shortFile = good.substr(0, 300);
    compoundtest::BytesSource cut(shortFile);
    CompoundFile truncated(cut);
    EXPECT_FALSE(truncated.isOk());
}

// ---- files gsf writes ------------------------------------------------------

class GsfWritten : public ::testing::Test {
protected:
    // Writes the input files once for all tests of the fixture and has gsf pack them into
    // sizes.ole and many.ole. Without gsf dir_ stays null, and SetUp then skips each test.
    static void SetUpTestSuite()
    {
        if (!haveGsf())
            return;
        dir_ = new TempDir;
        const std::string &d = dir_->path();
        // The sizes around 4096 lie on both sides of the mini stream cutoff. The 8 MB stream fills
        // 16384 sectors of 512 bytes; at 128 entries per FAT sector that takes 128 FAT sectors,
        // more than the 109 the header can name, so a DIFAT sector is needed.
        const std::vector<std::pair<std::string, size_t>> sizes = {
            {"k1000", 1000}, {"k4095", 4095}, {"k4096", 4096}, {"k4097", 4097}, {"m8", 8u << 20}};
        std::string args;
        for (size_t i = 0; i < sizes.size(); ++i) {
            (*contents_)[sizes[i].first] = randomBytes(sizes[i].second, static_cast<uint32_t>(i + 1));
            writeFile(d + "/" + sizes[i].first, (*contents_)[sizes[i].first]);
            args += " " + shellQuote(d + "/" + sizes[i].first);
        }
        run("cd " + shellQuote(d) + " && gsf createole sizes.ole" + args + " >/dev/null 2>&1");
        args.clear();
        mkdir((d + "/many").c_str(), 0700);
        // The sizes run both below and above the cutoff: stream 42 has 4075 bytes, stream 43 has
        // 4172. Two hundred entries of 128 bytes also make the directory a chain of many sectors.
        for (int i = 0; i < 200; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "s%03d", i);
            (*contents_)[name] = randomBytes(static_cast<size_t>(i * 97 % 9000 + 1), static_cast<uint32_t>(100 + i));
            writeFile(d + "/many/" + name, (*contents_)[name]);
            args += std::string(" many/") + name;
        }
        run("cd " + shellQuote(d) + " && gsf createole many.ole" + args + " >/dev/null 2>&1");
    }
    static void TearDownTestSuite()
    {
        delete dir_;
        dir_ = nullptr;
    }
    void SetUp() override
    {
        if (dir_ == nullptr)
            GTEST_SKIP() << "gsf is not installed (package libgsf-bin)";
    }
    static std::string path(const char *name) { return dir_->path() + "/" + name; }

    static TempDir *dir_;
    // What was put into each stream, by stream name, for both files together; the names in the two
    // files must therefore differ.
    static std::map<std::string, std::string> *contents_;
};

TempDir *GsfWritten::dir_ = nullptr;
std::map<std::string, std::string> *GsfWritten::contents_ = new std::map<std::string, std::string>;

TEST_F(GsfWritten, EveryStreamEqualsWhatGsfExtracts)
{
    for (const char *name : {"sizes.ole", "many.ole"}) {
        CompoundFile file;
        ASSERT_EQ(file.open(path(name).c_str()), 0) << name;
        std::set<std::string> seen;
        for (int32_t m = 0; m < file.getMemberCount(); ++m) {
            InputFromCF stream;
            ASSERT_EQ(stream.openMember(file, m), 0);
            const std::string streamName = stream.getName();
            SCOPED_TRACE(streamName);
            const std::string bytes = readAll(stream);
            ASSERT_EQ(bytes.size(), contents_->at(streamName).size());
            // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of binary
            // data.
            EXPECT_TRUE(bytes == contents_->at(streamName));
            // gsf's own extraction, for all but the 8 MB stream (its
            // contents are checked above).
            if (streamName != "m8") {
                EXPECT_TRUE(bytes == gsfCat(path(name), streamName));
            }
            seen.insert(streamName);
        }
        // The set catches what the loop cannot: a member missing from the list, or one delivered
        // twice in place of another.
        EXPECT_EQ(seen.size(), std::string(name) == "many.ole" ? 200u : 5u);
    }
}

TEST_F(GsfWritten, TheCutoffDecidesTheMiniStreamAndTheBigStreamNeedsTheDifat)
{
    CompoundFile file;
    ASSERT_EQ(file.open(path("sizes.ole").c_str()), 0);
    EXPECT_GE(file.getDifatSectorCount(), 1u);
    EXPECT_EQ(file.getMiniCutoff(), 4096u);
    // The cutoff is exclusive: 4095 bytes still go to the mini stream, 4096 do not.
    struct Case { const char *name; bool mini; } cases[] = {
        {"k4095", true}, {"k4096", false}, {"k4097", false}, {"k1000", true}, {"m8", false}};
    for (const Case &c : cases) {
        CfMember member;
        ASSERT_EQ(member.open(file, file.findEntry(c.name)), 0) << c.name;
        EXPECT_EQ(member.isMini(), c.mini) << c.name;
        // The block size is 512 for the mini streams too, although their sectors are smaller, so
        // callers need only one buffer size.
        EXPECT_EQ(member.getBlockSize(), 512) << c.name;
    }
    // The last block of the 8 MB stream lies in a sector whose FAT sector
    // the DIFAT sector names.
    CfMember big;
    ASSERT_EQ(big.open(file, file.findEntry("m8")), 0);
    std::vector<uint8_t> block(512);
    ASSERT_EQ(big.readBlock((8 << 20) - 512, block.data()), 0);
    EXPECT_EQ(std::string(block.begin(), block.end()), contents_->at("m8").substr((8 << 20) - 512));
}

TEST_F(GsfWritten, BlocksReadBackwardsRestartTheChain)
{
    CompoundFile file;
    ASSERT_EQ(file.open(path("sizes.ole").c_str()), 0);
    // One stream in ordinary sectors and one in the mini stream, since the two follow different
    // chains.
    for (const char *name : {"k4097", "k4095"}) {
        CfMember member;
        ASSERT_EQ(member.open(file, file.findEntry(name)), 0);
        const std::string &want = contents_->at(name);
        std::vector<uint8_t> block(512);
        // A chain leads only forward, so going from block 3 to 1 or from 7 to 0 has to start again
        // at its head. The steps up in between check that the position is still right after a
        // restart.
        for (int32_t b : {3, 1, 7, 0, 7}) {
            // An offset inside a block loads that whole block: 3 * 512 + 17 = 1553 gives bytes
            // 1536 to 2047.
            ASSERT_EQ(member.readBlock(b * 512 + 17, block.data()), 0) << name << " block " << b;
            // The last block may be short. Block 7 of k4095 starts at 3584 and holds 511 bytes,
            // and only those are compared.
            const std::string expected = want.substr(static_cast<size_t>(b) * 512, 512);
            EXPECT_EQ(std::string(block.begin(), block.begin() + static_cast<long>(expected.size())), expected)
                << name << " block " << b;
        }
        // Past the end of the chain: -1 and zeros.
        EXPECT_EQ(member.readBlock(20 * 512, block.data()), -1);
        EXPECT_EQ(block, std::vector<uint8_t>(512, 0));
    }
}

TEST_F(GsfWritten, AThousandByteStreamReadsAsTwoBlocksAndSeeks)
{
    CompoundFile file;
    ASSERT_EQ(file.open(path("sizes.ole").c_str()), 0);
    const std::string &want = contents_->at("k1000");
    InputFromCF stream;
    ASSERT_EQ(stream.openEntry(file, file.findEntry("k1000")), 0);
    EXPECT_EQ(stream.bufferSize(), 512);
    // rewind() loaded the first block: 512 bytes, then 488, then the end.
    char block[512];
    // The read uses up the first block exactly but does not load the next one, so the refill after
    // it delivers the remaining 1000 - 512 = 488 bytes.
    EXPECT_EQ(stream.read(block, 512), 512);
    EXPECT_EQ(stream.refill(), 488);
    EXPECT_EQ(stream.refill(), -1);
    EXPECT_TRUE(stream.atEnd());

    // A seek back has to clear the end state. Position 600 is byte 88 of the second block.
    EXPECT_EQ(stream.seek(600), 0);
    EXPECT_FALSE(stream.atEnd());
    EXPECT_EQ(stream.getc(), static_cast<unsigned char>(want[600]));
    // getPrev gives the byte that was read last, not the one before it.
    EXPECT_EQ(stream.getPrev(), static_cast<unsigned char>(want[600]));
    // The length itself is a valid position. There getc returns 0, which could also be data, so
    // only atEnd tells the two apart.
    EXPECT_EQ(stream.seek(1000), 0);
    EXPECT_EQ(stream.getc(), 0);
    EXPECT_TRUE(stream.atEnd());
    // A position past the length is refused and leaves the stream at its end, yet the next valid
    // seek works as usual.
    EXPECT_EQ(stream.seek(1200), -1);
    EXPECT_TRUE(stream.atEnd());
    EXPECT_EQ(stream.seek(5), 0);
    EXPECT_EQ(stream.getc(), static_cast<unsigned char>(want[5]));
    EXPECT_EQ(stream.seek(0), 0);
    EXPECT_EQ(readAll(stream), want);

    InputFromCF none;
    // Member numbers start at 0, so the count is the first one out of range.
    EXPECT_EQ(none.openMember(file, file.getMemberCount()), -1);
    EXPECT_EQ(none.getMode(), 0);
    EXPECT_EQ(none.open("x", 1), -1);
}

// ---- hand-made files --------------------------------------------------------------

TEST(CompoundFile, HandMadeFilesGiveTheirStreamsOrTheirError)
{
    struct Case {
        const char *file;
        std::vector<std::pair<std::string, std::string>> members;   // name, contents
        // The message of the CompoundFileError, or "" where all members must read without one.
        const char *error;                                        // met reading the members
    };
    // The Ole10Native contents start with a four-byte length, low byte first: 0x28 is 40, the 2
    // letters and 38 generated bytes that follow. The explicit 6 keeps the zero bytes, at which
    // the literal would otherwise end. With an error, the contents listed are what is delivered
    // before it.
    const Case cases[] = {
        {"cf-v4-4096.cfb",
         {{"WordDocument", generated(10000, 1)}, {"Notes", generated(300, 2)},
          {"\x05SummaryInformation", generated(200, 3)}},
         ""},
        {"cf-ole10native-bm.cfb", {{"WordDocument", generated(600, 1)}}, ""},
        {"cf-ole10native-text.cfb",
         {{"WordDocument", generated(600, 1)}, {"\x01Ole10Native", std::string("\x28\0\0\0He", 6) + generated(38, 2)}},
         ""},
        {"cf-dirloop.cfb",
         {{"S1", generated(100, 1)}, {"S2", generated(200, 2)}, {"S3", generated(300, 3)},
          {"S4", generated(400, 4)}, {"S5", generated(500, 5)}, {"S6", generated(600, 6)}},
         ""},
        {"cf-difatloop.cfb", {{"Big", ""}}, "SECT past EOF"},
        {"cf-pastend.cfb", {{"WordDocument", generated(1536, 1)}}, "SECT past EOF"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        CompoundFile file;
        ASSERT_EQ(file.open(dataPath(c.file).c_str()), 0);
        ASSERT_EQ(file.getMemberCount(), static_cast<int32_t>(c.members.size()));
        std::string error;
        for (int32_t m = 0; m < file.getMemberCount(); ++m) {
            const std::string name = file.getNames().getString(file.getMemberEntry(m) - 1);
            // Looked up by name, because the order of the members in the file need not be that of
            // the table.
            auto expected = std::find_if(c.members.begin(), c.members.end(),
                                         [&](const auto &p) { return p.first == name; });
            ASSERT_NE(expected, c.members.end()) << name;
            InputFromCF stream;
            // Declared outside the try block so that the bytes read before an exception are kept
            // and compared below. For cf-pastend.cfb these are three blocks of 512, or 1536 bytes.
            std::string bytes;
            try {
                ASSERT_EQ(stream.openMember(file, m), 0);
                char piece[512];
                int32_t n;
                while ((n = stream.read(piece, sizeof piece)) > 0)
                    bytes.append(piece, static_cast<size_t>(n));
            } catch (const CompoundFileError &e) {
                error = e.getMessage();
            }
            EXPECT_TRUE(bytes == expected->second) << name << ": " << bytes.size() << " bytes";
        }
        EXPECT_EQ(error, c.error);
    }
    // The DIFAT loop itself, met where the chain needs the FAT sector that
    // the looping DIFAT sector would name.
    CompoundFile file;
    ASSERT_EQ(file.open(dataPath("cf-difatloop.cfb").c_str()), 0);
    CfMember big;
    ASSERT_EQ(big.open(file, file.findEntry("Big")), 0);
    std::vector<uint8_t> block(128);
    // Read through InputFromCF, the same member reports "SECT past EOF" in the table above; asking
    // CfMember directly for the block at 128 brings out the DIFAT error.
    try {
        big.readBlock(128, block.data());
        ADD_FAILURE() << "no error";
    } catch (const CompoundFileError &e) {
        EXPECT_STREQ(e.getMessage(), "DIF error #2");
    }
}

TEST(CompoundFile, EntryNamesMapToTheAnsiPageAndStopAt32Units)
{
    // A directory entry has 128 bytes, the first 64 of which hold the name as 16-bit units, low
    // byte first.
    uint8_t entry[128] = {};
    const char16_t name[] = u"R\u00e9sum\u00e9 \u2013 \u0141\u00f3d\u017a";
    for (size_t i = 0; name[i] != 0; ++i) {
        entry[2 * i] = static_cast<uint8_t>(name[i]);
        entry[2 * i + 1] = static_cast<uint8_t>(name[i] >> 8);
    }
    XString out;
    cfEntryName(entry, out);
    // Characters of the ANSI page get their own byte, such as 0x96 for the dash. The others become
    // a similar letter, as the accented z does, or a question mark, as the barred L does. The
    // literal is split so that the d is not taken for a hex digit.
    EXPECT_STREQ(out.c_str(), "R\xE9sum\xE9 \x96 ?\xF3" "dz");
    for (int i = 0; i < 64; ++i)
        entry[i] = 'A' + (i % 2 == 0 ? (i / 2) % 26 : 0) * (i % 2 == 0);
    // Clears the high bytes, which leaves the 32 units A to Z and A to F with no zero unit among
    // them.
    for (int i = 1; i < 64; i += 2)
        entry[i] = 0;
    // If the reader ran past the name field, these bytes would make the result longer than 32.
    for (int i = 64; i < 128; ++i)
        entry[i] = 'Z';   // no terminator within the name field
    cfEntryName(entry, out);
    EXPECT_EQ(out.length(), 32);
}

TEST(CompoundFile, SafeReadsEndTheDataWhereTheDamageIs)
{
    CompoundFile file;
    ASSERT_EQ(file.open(dataPath("cf-pastend.cfb").c_str()), 0);
    InputFromCF stream;
    ASSERT_EQ(stream.openMember(file, 0), 0);
    // Filled with x so that the zeros expected after the damage must come from readSafely. It
    // returns 1536 and clears the other 3464 bytes instead of throwing.
    std::string bytes(5000, 'x');
    EXPECT_EQ(stream.readSafely(&bytes[0], 5000), 1536);
    EXPECT_TRUE(bytes.substr(0, 1536) == generated(1536, 1));
    EXPECT_EQ(bytes.substr(1536), std::string(5000 - 1536, '\0'));
    EXPECT_TRUE(stream.isDamaged());
    EXPECT_STREQ(stream.damage(), "SECT past EOF");
    EXPECT_TRUE(stream.atEnd());
    // Once the damage is met, further reads give nothing, but a seek to a position before it makes
    // the good part readable again.
    EXPECT_EQ(stream.readSafely(&bytes[0], 10), 0);
    EXPECT_EQ(stream.seekSafely(4000), -1);
    EXPECT_EQ(stream.seekSafely(100), 0);
    // Byte 100 of the pattern is (700 + 1) % 251 = 199.
    EXPECT_EQ(stream.getc(), static_cast<unsigned char>(generated(101, 1)[100]));

    // The stream reads through file, so it is closed before file is opened on another document.
    stream.close();
    InputFromCF sound;
    ASSERT_EQ(file.open(dataPath("cf-v4-4096.cfb").c_str()), 0);
    ASSERT_EQ(sound.openEntry(file, file.findEntry("WordDocument")), 0);
    EXPECT_EQ(sound.bufferSize(), 4096);
    // 10000 bytes take two full blocks of 4096 and 1808 bytes of a third, so the safe read crosses
    // blocks in a sound file as well.
    std::string all(10000, '\0');
    EXPECT_EQ(sound.readSafely(&all[0], 10000), 10000);
    EXPECT_TRUE(all == generated(10000, 1));
    EXPECT_FALSE(sound.isDamaged());
}

// ---- damaged copies -----------------------------------------------------------

TEST(CompoundFile, DamagedCopiesEndWithAnErrorOrAResult)
{
    std::vector<std::string> files = corpusFiles();
    for (const char *f : {"cf-v4-4096.cfb", "cf-ole10native-text.cfb", "cf-dirloop.cfb", "cf-difatloop.cfb", "cf-pastend.cfb"})
        files.push_back(f);
    int opened = 0, errors = 0, copies = 0;
    for (const std::string &name : files) {
        const std::string original = readFile(dataPath(name));
        ASSERT_FALSE(original.empty()) << name;
        // The step grows with the file, so large documents do not multiply the work: 60000 bytes
        // give a step of 401. Adding 1 keeps it above zero for files under 150 bytes.
        const size_t step = original.size() / 150 + 1;
        for (const damagedcopies::Copy &copy : damagedcopies::of(original, step, 10)) {
            const compoundtest::Walk walk = compoundtest::walkCompound(copy.bytes);
            opened += walk.opened;
            errors += !walk.error.empty();
            ++copies;
            if (!walk.error.empty()) {
                // The messages the reader may end with. A new message in the reader has to be
                // added here, or damaged copies that meet it will fail the test.
                static const std::set<std::string> known = {
                    "SECT past EOF", "Negative SECT", "DIF error #1", "DIF error #2",
                    "FAT read sector failed", "Invalid record number"};
                EXPECT_EQ(known.count(walk.error), 1u) << name << " " << copy.what << ": " << walk.error;
            }
        }
    }
    // Most flipped bits leave a file that still opens.
    EXPECT_GT(opened, copies / 4);
    // At least one copy must have met an error, or the check of the messages above never ran.
    EXPECT_GT(errors, 0);
}

}  // namespace
