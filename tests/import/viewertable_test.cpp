/*
 * Checks how the global viewer table picks an importer for a file, from registration to the lines
 * of text that come out. The tests fill the table with records, write a small file and open it
 * through ImportFile; the type name reported tells which record won, and the lines tell whether
 * its functions were driven properly. A record may carry a ready importer maker, block-reading
 * functions or no functions, and one comes from a shared library. The table is one object for the
 * whole process, so the fixture empties it around each test, and competing records have to be
 * registered before the file is opened.
 */
#include "import/viewertable.h"

#include "fakehost.h"
#include "import/genericviewer.h"
#include "import/importbase.h"
#include "import/importfile.h"
#include "import/importposition.h"
#include "import/inputfromisource.h"
#include "import/inputsourceex.h"
#include "import/textline.h"
#include "importtesthelpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <dlfcn.h>
#include <string>
#include <vector>

using importtest::registerPlainTestImporter;

#ifndef TRV_TEST_VIEWER_PLUGIN
#error "the build gives the test viewer plug-in's path"
#endif

namespace {

class ViewerTableTest : public ::testing::Test {
protected:
    // Records left by another test would compete for the files opened here, so the table is
    // emptied before the test as well as after it.
    void SetUp() override { ViewerTable::global().clear(); }
    void TearDown() override { ViewerTable::global().clear(); }

    // Opens a file and returns its type name ("" when nothing took it).
    std::string chosenFor(const std::string &path)
    {
        ImportFile file;
        if (file.openFile(path.c_str()) != 0)
            return "";
        return file.getTypeName();
    }

    // Collects lines until getLine returns nonzero. The line that comes with that last result is
    // kept too, so a document that ends at once still gives one entry, while a file that nothing
    // opens gives an empty vector. The guard stops after 10000 lines a reader that never reports
    // its end.
    std::vector<std::string> linesOf(const std::string &path)
    {
        std::vector<std::string> lines;
        ImportFile file;
        if (file.openFile(path.c_str()) != 0)
            return lines;
        TextLine line;
        for (int guard = 0; guard < 10000; ++guard) {
            const int r = file.getLine(line);
            XString text(2048);
            line.getText(text);
            lines.push_back(text.c_str());
            if (r != 0)
                break;
        }
        return lines;
    }

    IoTestDir dir;
};

// Registers a plain importer chosen by the first bytes of the file. With patterns left null the
// signature decides alone; with patterns given, name and signature both have to match.
void registerSignatureImporter(const char *name, const char *signature, int16_t length, int16_t confidence,
                               const char *patterns = nullptr, uint8_t upper = 0, uint8_t wild = 0)
{
    trvViewerInfo info;
    std::snprintf(info.name, sizeof info.name, "%s", name);
    info.sig.signature = signature;
    info.sig.signatureLength = length;
    info.sig.signatureConfidence = confidence;
    info.sig.signatureUpper = upper;
    info.sig.signatureWild = wild;
    info.patterns = patterns;
    info.patternConfidence = 100;
    info.flags = trvViewerBuiltIn;
    info.makeImport = &importtest::makePlainTestImporter;
    _trvRegisterViewer(&info);
}

int32_t gRecognized = 0;
// Stores its answer as well as returning it. The record's pattern confidence of 100 would beat the
// rival's 60 anyway, so only the stored 70 proves that the recognizer was asked.
int32_t recognizeSeventy(trvInputSource *) { return gRecognized = 70; }

} // namespace

TEST_F(ViewerTableTest, LastRegisteredOfEqualConfidenceWins)
{
    // Both records match a.abc at the full confidence of 100, and Second wins because it was added
    // last.
    registerPlainTestImporter("First", "*.abc", 100);
    registerPlainTestImporter("Second", "*.abc", 100);
    EXPECT_EQ("Second", chosenFor(dir.write("a.abc", "text")));
    registerPlainTestImporter("Third", "*.abc", 60);
    registerPlainTestImporter("Fourth", "*.abc", 80);
    registerPlainTestImporter("Fifth", "*.abc", 80);
    ViewerTable::global().removeOwner(nullptr);
    // Below 100 the highest confidence wins, the first examined among equals.
    ViewerTable::global().clear();
    // Two records tie at 80 and beat the 60. Fifth wins over Fourth, so the record added later is
    // the one examined first. Without the clear above, First and Second would still be in the
    // table and win with their 100.
    registerPlainTestImporter("Third", "*.abc", 60);
    registerPlainTestImporter("Fourth", "*.abc", 80);
    registerPlainTestImporter("Fifth", "*.abc", 80);
    EXPECT_EQ("Fifth", chosenFor(dir.write("b.abc", "text")));
}

TEST_F(ViewerTableTest, PatternAndSignatureMustBothMatch)
{
    // Ansi takes any name at confidence 10, so it is chosen just when Signed does not match.
    // bad.sig fails on the signature, whose case counts because signatureUpper is 0; good.txt
    // fails on the pattern although its first five bytes are right.
    registerPlainTestImporter("Ansi", "*", 10);
    registerSignatureImporter("Signed", "MAGIC", 5, 100, "*.sig");
    EXPECT_EQ("Signed", chosenFor(dir.write("good.sig", "MAGIC and more")));
    EXPECT_EQ("Ansi", chosenFor(dir.write("bad.sig", "magic and more")));
    EXPECT_EQ("Ansi", chosenFor(dir.write("good.txt", "MAGIC and more")));
}

TEST_F(ViewerTableTest, SignatureForms)
{
    registerPlainTestImporter("Ansi", "*", 10);
    // A signature of 256 bytes is not matched even by a file made of exactly those bytes: x.txt
    // goes to Ansi although Long is registered with confidence 100.
    const std::string tooLong(256, 'x');
    registerSignatureImporter("Long", tooLong.c_str(), 256, 100);
    registerSignatureImporter("Upper", "HELLO", 5, 90, nullptr, 1);
    // Laid over HALLO, the ? stands at the A and the * at the second L. Upper does not compete for
    // this file, since HELLO and HALLO differ in the second letter.
    registerSignatureImporter("Wild", "H?L*O", 5, 95, "*.w", 0, 1);
    EXPECT_EQ("Upper", chosenFor(dir.write("a.txt", "hello world")));
    EXPECT_EQ("Wild", chosenFor(dir.write("a.w", "HALLO world")));
    EXPECT_EQ("Ansi", chosenFor(dir.write("x.txt", tooLong)));
    // Three bytes cannot match a signature of five, even though they agree with HELLO as far as
    // they go.
    EXPECT_EQ("Ansi", chosenFor(dir.write("short.txt", "HEL")));
}

TEST_F(ViewerTableTest, RecognizerDecidesAfterThePattern)
{
    trvViewerInfo info;
    std::snprintf(info.name, sizeof info.name, "Recognized");
    info.patterns = "*.rec";
    info.patternConfidence = 100;
    info.recognize = &recognizeSeventy;
    info.flags = trvViewerBuiltIn;
    info.makeImport = &importtest::makePlainTestImporter;
    _trvRegisterViewer(&info);
    registerPlainTestImporter("Other", "*.rec", 60);
    EXPECT_EQ("Recognized", chosenFor(dir.write("a.rec", "x")));
    EXPECT_EQ(70, gRecognized);
}

TEST_F(ViewerTableTest, RegistrationCopiesTheRecordsTexts)
{
    registerPlainTestImporter("Ansi", "*", 10);
    auto *name = new char[40];
    auto *signature = new char[8];
    auto *patterns = new char[16];
    auto *unit = new char[16];
    std::strcpy(signature, "SIG!");
    std::strcpy(patterns, "*.cpy");
    std::strcpy(unit, "Slide");
    trvViewerInfo *info = new trvViewerInfo;
    std::strcpy(info->name, "Copied");
    info->sig.signature = signature;
    info->sig.signatureLength = 4;
    info->sig.signatureConfidence = 100;
    info->patterns = patterns;
    info->unitText1 = unit;
    info->flags = trvViewerBuiltIn;
    info->makeImport = &importtest::makePlainTestImporter;
    ViewerNode *node = ViewerTable::global().add(info);
    // The signature, patterns and unit text are overwritten and then freed together with the
    // record before the table is used. Five bytes cover "*.cpy" but not its terminator, so a table
    // that had kept the pointer would see a pattern that matches no .cpy file.
    std::memset(signature, 'z', 4);
    std::memset(patterns, 'z', 5);
    std::memset(unit, 'z', 5);
    delete[] name;
    delete[] signature;
    delete[] patterns;
    delete[] unit;
    delete info;
    ASSERT_NE(nullptr, node);
    EXPECT_STREQ("Slide", node->info.unitText1);
    // The record set neither the second unit text nor the block size, so these two are the
    // defaults.
    EXPECT_STREQ("Paragraph", node->info.unitText2);
    EXPECT_EQ(2048u, node->info.blockSize);
    // The node does not carry the caller's patterns pointer, which would dangle after the delete
    // above.
    EXPECT_EQ(nullptr, node->info.patterns);
    EXPECT_EQ("Copied", chosenFor(dir.write("a.cpy", "SIG!...")));
    EXPECT_EQ(node, ViewerTable::global().findByName("COPIED"));
}

TEST_F(ViewerTableTest, RegisteringTheSameRecordTwiceAddsItOnce)
{
    registerPlainTestImporter("Ansi", "*.txt", 50);
    registerPlainTestImporter("Ansi", "*", 10);
    EXPECT_EQ(2, ViewerTable::global().count()); // the same name with other settings is a new viewer
    registerPlainTestImporter("Ansi", "*.txt", 50);
    registerPlainTestImporter("Ansi", "*", 10);
    EXPECT_EQ(2, ViewerTable::global().count());
    int owner = 0;
    {
        // The owner is part of what makes two records the same: inside the scope an identical
        // record is added once more, and removeOwner takes out just that one and returns how many
        // it removed. The address of the int is the key, its value plays no part.
        ViewerOwnerScope scope(&owner);
        registerPlainTestImporter("Ansi", "*", 10);
    }
    EXPECT_EQ(3, ViewerTable::global().count());
    EXPECT_EQ(1, ViewerTable::global().removeOwner(&owner));
    EXPECT_EQ(2, ViewerTable::global().count());
}

TEST_F(ViewerTableTest, NothingTakesTheDocument)
{
    registerPlainTestImporter("Only", "*.only", 100);
    ImportFile file;
    EXPECT_EQ(-1, file.openFile(dir.write("a.txt", "x").c_str()));
    EXPECT_STREQ("Unable to create viewer", file.errorText().c_str());
    EXPECT_FALSE(file.isOpen());
}

TEST_F(ViewerTableTest, RecordWithoutFunctionsReadsAsEmptyWithWarnings)
{
    // The host collects the messages searched below, so it has to exist before the record is
    // registered and the file read.
    FakeHost host;
    trvViewerInfo info;
    std::strcpy(info.name, "Hollow");
    info.patterns = "*.hol";
    info.patternConfidence = 100;
    // With neither makeImport nor makeViewer the record still wins by its pattern. The absent
    // function is reported as a warning when it would be called, and the document reads as a
    // single empty line.
    _trvRegisterViewer(&info);
    const auto lines = linesOf(dir.write("a.hol", "text that is never read"));
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ("", lines[0]);
    bool warned = false;
    for (const auto &message : host.messages())
        if (message.text().find("WARNING: Null viewer api function called -- makeViewer") != std::string::npos)
            warned = true;
    EXPECT_TRUE(warned);
}

namespace {

// A generic viewer that counts how often it is asked for a block.
class CountingViewer : public GenericViewer {
public:
    explicit CountingViewer(const trvInputSource *source) : GenericViewer(source) { ++made; }
    // Delivers two blocks and then a length of 0, which ends the document. The bookmark holds the
    // index of the block it comes with, so going to it makes the next read deliver that same block
    // again.
    void readTextBlock(ViewerTextBlock &block) override
    {
        ++reads;
        const char *texts[] = {"first block\n", "second block\n"};
        if (next >= 2) {
            block.length = 0;
            return;
        }
        const size_t n = std::strlen(texts[next]);
        std::memcpy(block.buffer, texts[next], n);
        block.length = static_cast<uint32_t>(n);
        block.bookMark.position = static_cast<uint32_t>(next);
        ++next;
    }
    void gotoBookMark(const ViewerBookMark &mark) override
    {
        ++gotos;
        next = static_cast<int>(mark.position);
    }
    // The counters are static because the viewer is made through makeCounting while the file is
    // opened, and the test never holds the object itself.
    static int made;
    static int reads;
    static int gotos;
    int next = 0;
};
int CountingViewer::made = 0;
int CountingViewer::reads = 0;
int CountingViewer::gotos = 0;

trvViewerHandle makeCounting(trvInputSource *source) { return new CountingViewer(source); }

void registerCounting()
{
    trvViewerInfo info;
    std::strcpy(info.name, "Counting");
    info.patterns = "*.cnt";
    info.patternConfidence = 100;
    info.makeViewer = &makeCounting;
    info.flags = trvViewerAnsi;
    // Fills the record's function slots with adapters that pass the calls on to a GenericViewer.
    // makeViewer stays the test's own, since it decides which class is created.
    GenericViewer::setApi(info);
    _trvRegisterViewer(&info);
}

} // namespace

TEST_F(ViewerTableTest, GenericViewerDeliversItsCachedFirstBlockAfterARewind)
{
    registerCounting();
    CountingViewer::reads = 0;
    CountingViewer::gotos = 0;
    ImportFile file;
    ASSERT_EQ(0, file.openFile(dir.write("a.cnt", "ignored").c_str()));
    TextLine line;
    ASSERT_EQ(0, file.getLine(line));
    XString text;
    line.getText(text);
    EXPECT_STREQ("first block", text.c_str());
    EXPECT_EQ(1, CountingViewer::reads);
    // After the rewind the first line comes from the block kept since the first read, so reads
    // stays 1 and gotoBookMark is not called. The viewer's own next still stands at 1 all this
    // time, and its next read therefore goes straight on to the second block.
    file.rewind();
    ASSERT_EQ(0, file.getLine(line));
    line.getText(text);
    EXPECT_STREQ("first block", text.c_str());
    EXPECT_EQ(1, CountingViewer::reads); // served from the cache
    EXPECT_EQ(0, CountingViewer::gotos);
    ASSERT_EQ(0, file.getLine(line));
    line.getText(text);
    EXPECT_STREQ("second block", text.c_str());
    while (file.getLine(line) == 0) {
    }
    EXPECT_EQ(LineEnd::kEndOfDocument, +line.endState);
    // Adapters ignore handles that are no viewers.
    trvViewerInfo api;
    GenericViewer::setApi(api);
    int notAViewer = 0;
    ViewerTextBlock block;
    // The handle is an untyped pointer to an int on the stack. Reading through it has to fail with
    // -1, and the destroy call after it must leave the int alone, because deleting it would be
    // undefined behaviour.
    EXPECT_EQ(-1, api.readTextBlock(&notAViewer, &block));
    api.destroyViewer(&notAViewer);
    EXPECT_EQ(32000u, api.blockSize);
}

TEST_F(ViewerTableTest, PluginLoadedFromASharedLibrary)
{
    // RTLD_NOW resolves the plug-in's undefined symbols at once, so a failure shows here and not
    // in a later call. RTLD_LOCAL keeps its symbols from serving libraries loaded afterwards.
    void *handle = dlopen(TRV_TEST_VIEWER_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(nullptr, handle) << dlerror();
    auto make = reinterpret_cast<trvMakeViewerInfoFn>(dlsym(handle, "trvMakeViewerInfo"));
    ASSERT_NE(nullptr, make);

    registerPlainTestImporter("Ansi", "*", 10);
    {
        // The library handle becomes the owner of what is registered in this scope. Ansi is
        // registered outside it and therefore survives removeOwner(handle) at the end.
        ViewerOwnerScope scope(handle);
        trvViewerInfo info;
        ASSERT_EQ(0, make(0, &info));
        // The plug-in offers one viewer, so index 1 is refused. The record registered next is the
        // one filled for index 0.
        ASSERT_EQ(-1, make(1, &info));
        ASSERT_EQ(0, _trvRegisterViewer(&info));
    }
    EXPECT_EQ(2, ViewerTable::global().count());

    // Pattern and recognizer: the plug-in takes its documents, not others.
    std::string text = "TPV1 header\n";
    for (int i = 0; i < 40; ++i)
        text += "line " + std::to_string(i) + " of the plug-in document\n";
    const std::string doc = dir.write("doc.txt", text);
    EXPECT_EQ("Test Plugin Viewer", chosenFor(doc));
    // plain.txt is turned down for its content, as it lacks the header; doc.dat has the right
    // content under a name the pattern does not take.
    EXPECT_EQ("Ansi", chosenFor(dir.write("plain.txt", "no header here\n")));
    EXPECT_EQ("Ansi", chosenFor(dir.write("doc.dat", text)));

    const auto lines = linesOf(doc);
    ASSERT_GE(lines.size(), 40u);
    // The header is not delivered as text: index 0 already holds the first line after it.
    EXPECT_EQ("line 0 of the plug-in document", lines[0]);
    EXPECT_EQ("line 39 of the plug-in document", lines[39]);

    {
        ImportFile file;
        ASSERT_EQ(0, file.openFile(doc.c_str()));
        EXPECT_EQ(4242, file.getTypeCode());
        TextLine line;
        file.getLine(line);
        file.rewind();
        file.getLine(line);
        XString first;
        line.getText(first);
        EXPECT_STREQ("line 0 of the plug-in document", first.c_str());
    }

    // A plug-in that reports more than its block holds is read within it.
    std::string overlong = "TPV1\nOVERLONG ";
    overlong += std::string(500, 'a');
    const auto cut = linesOf(dir.write("over.tpv", overlong));
    EXPECT_FALSE(cut.empty());

    // Unloading: the plug-in's viewers go first.
    EXPECT_EQ(1, ViewerTable::global().removeOwner(handle));
    dlclose(handle);
    EXPECT_EQ(1, ViewerTable::global().count());
    EXPECT_EQ("Ansi", chosenFor(doc));
}

namespace {

// A plain C-style viewer: one block of OEM text with a NUL inside.
struct OemViewer {
    int reads = 0;
};
// The text has seven bytes. sizeof also counts the terminator, hence the - 1 where it is used,
// while strlen would stop after four at the NUL inside. The \0 escape ends before the x, which is
// a letter of the text.
const char kOemText[] = "caf\x82\0x\n";
trvViewerHandle makeOem(trvInputSource *) { return new OemViewer; }
void destroyOem(trvViewerHandle handle) { delete static_cast<OemViewer *>(handle); }
// The first call hands out the whole text, and later calls a length of 0, which ends the document,
// with progress at its full 1000.
int32_t readOem(trvViewerHandle handle, ViewerTextBlock *block)
{
    auto *viewer = static_cast<OemViewer *>(handle);
    if (viewer->reads++ > 0) {
        block->length = 0;
        block->progress = 1000;
        return 0;
    }
    std::memcpy(block->buffer, kOemText, sizeof kOemText - 1);
    block->length = sizeof kOemText - 1;
    block->progress = 500;
    return 0;
}
int32_t infoOem(trvViewerHandle, trvFileInfo *info)
{
    info->size = sizeof kOemText - 1;
    std::strcpy(info->filename, "oem.doc");
    return 0;
}
int gCallbacks = 0;
void takeCallbacks(const void *record) { gCallbacks += record != nullptr ? 1 : 0; }

} // namespace

TEST_F(ViewerTableTest, OemTextBlocksBecomeAnsiLines)
{
    trvViewerInfo info;
    std::strcpy(info.name, "Oem");
    info.patterns = "*.oem";
    info.patternConfidence = 100;
    info.makeViewer = &makeOem;
    info.destroyViewer = &destroyOem;
    info.readTextBlock = &readOem;
    info.getFileInfo = &infoOem;
    info.setCallbacks = &takeCallbacks;
    _trvRegisterViewer(&info);
    ImportFile file;
    ASSERT_EQ(0, file.openFile(dir.write("a.oem", "x").c_str()));
    TextLine line;
    ImportPosition position;
    EXPECT_EQ(0, file.getLine(line));
    XString text;
    line.getText(text);
    // The record does not set trvViewerAnsi, so its bytes are converted: 0x82, an accented e in
    // the OEM code page, arrives as 0xE9, and the NUL as a blank.
    EXPECT_STREQ("caf\xe9 x", text.c_str());
    EXPECT_EQ(-1, file.getPosition(position)); // viewer documents keep no positions
    while (file.getLine(line) == 0) {
    }
    EXPECT_EQ(1000, file.progress());
    // One registered viewer has a setCallbacks function, so the call reaches takeCallbacks once.
    ViewerTable::global().passCallbacks(&info);
    EXPECT_EQ(1, gCallbacks);
}

TEST_F(ViewerTableTest, RtfViewerWithoutItsReaderGivesWayToTheNext)
{
    registerPlainTestImporter("Ansi", "*", 10);
    trvViewerInfo info;
    std::strcpy(info.name, "Rtf Blocks");
    info.patterns = "*.oem";
    info.patternConfidence = 100;
    info.makeViewer = &makeOem;
    info.destroyViewer = &destroyOem;
    info.readTextBlock = &readOem;
    info.getFileInfo = &infoOem;
    info.flags = trvViewerRTF;
    _trvRegisterViewer(&info);
    // The RTF reader is the default builder; without one the viewer gives
    // way to the next.
    EXPECT_EQ("Rtf Blocks", chosenFor(dir.write("a.oem", "text")));
    // The hook is set through a static function and would outlast this test, so it is saved and
    // put back. The checks in between use EXPECT_EQ, which does not leave the test on a failure,
    // so the restoring line is still reached.
    const ViewerBuildHooks saved = ViewerTable::buildHooks();
    ViewerTable::setRtfImportHook(nullptr);
    EXPECT_EQ("Ansi", chosenFor(dir.write("b.oem", "text")));
    ViewerTable::setRtfImportHook(saved.makeRtfImport);
}
