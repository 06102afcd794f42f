/*
 * Checks ImportFile from opening a document to reading it as lines, as words and as a title, with
 * a plain-text importer that accepts every name. The fixture empties the global viewer table
 * around each test, so a test that needs another importer registers it on top. Input comes from
 * files in a test directory, from callbacks over a string, or from a fake container whose builder
 * and extractor are installed as hooks. Those hooks are shared by the whole process, so the
 * container test must put them back.
 */
#include "import/importfile.h"
#include "import/inputsourceex.h"

#include "import/importposition.h"
#include "import/inputfromviewer.h"
#include "import/importwords.h"
#include "import/textline.h"
#include "import/typecodes.h"
#include "import/viewertable.h"
#include "importtesthelpers.h"
#include "platform/win32error.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>


namespace {

// Collects what getWords delivers in three parallel vectors: entry i of each describes the same
// word. Nothing clears them, so results of successive getWords calls pile up in one list.
class Words : public ImportWordSink {
public:
    void addWord(const char *text, int32_t length, int32_t number, int32_t field) override
    {
        // The word is taken by its length, so this sink does not depend on a terminating null
        // after it.
        words.emplace_back(text, static_cast<size_t>(length));
        numbers.push_back(number);
        fields.push_back(field);
    }
    int32_t wordCount() const override { return static_cast<int32_t>(words.size()); }
    // The index counts from 0 in the order of addWord, unlike the word numbers, which start at 1.
    // It must be below wordCount(), since the access is unchecked.
    void setWordField(int32_t i, int32_t field) override { fields[static_cast<size_t>(i)] = field; }
    std::vector<std::string> words;
    std::vector<int32_t> numbers;
    std::vector<int32_t> fields;
};

class ImportFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ViewerTable::global().clear();
        // The pattern "*" at confidence 20 catches every file name, yet leaves room for a test to
        // outbid it with a more specific pattern at 100.
        importtest::registerPlainTestImporter("Plain Test", "*", 20);
    }
    void TearDown() override { ViewerTable::global().clear(); }
    IoTestDir dir;
};

// Builds 60 paragraphs that differ by their number, so a line restored from the wrong place shows
// up in its text. Every third one is long enough to need wrapping, which also yields lines that
// start inside a paragraph.
std::string document()
{
    std::string text;
    for (int i = 0; i < 60; ++i) {
        text += "Paragraph " + std::to_string(i) + " holds some words that wrap";
        if (i % 3 == 0)
            text += " over the end of a line because this one is a good deal longer than the others are";
        text += "\n";
        // A form feed follows paragraphs 16, 33 and 50, so page and lineInPage have to change on
        // the way through the document.
        if (i % 17 == 16)
            text += "\f";
    }
    return text;
}

struct Memory {
    std::string bytes;
    int32_t position = 0;
};

// Seek callback over a Memory. A position equal to the size is valid and means the end; anything
// beyond it, or negative, returns -1 and leaves the old position in place.
int32_t memorySeek(void *data, int32_t position)
{
    auto *memory = static_cast<Memory *>(data);
    if (position < 0 || position > static_cast<int32_t>(memory->bytes.size()))
        return -1;
    memory->position = position;
    return 0;
}

// Read callback over a Memory: copies at most what is left and moves on by that much. With 27
// bytes in all and the position at 20, a request for 100 returns 7, and the next one returns 0 for
// the end.
int32_t memoryRead(void *data, void *buffer, int32_t count)
{
    auto *memory = static_cast<Memory *>(data);
    const int32_t left = static_cast<int32_t>(memory->bytes.size()) - memory->position;
    const int32_t n = count < left ? count : left;
    if (n <= 0)
        return 0;
    std::memcpy(buffer, memory->bytes.data() + memory->position, static_cast<size_t>(n));
    memory->position += n;
    return n;
}

} // namespace

TEST_F(ImportFileTest, LinesAndPositionsRoundTrip)
{
    const std::string path = dir.write("doc.txt", document());
    ImportFile file;
    ASSERT_EQ(0, file.openFile(path.c_str()));
    EXPECT_TRUE(file.isOpen());
    EXPECT_STREQ("Plain Test", file.getTypeName());
    EXPECT_EQ(77, file.getTypeCode());
    EXPECT_EQ(0, file.isBinary());

    // One line as first read, with the position taken just before it. Later passes compare against
    // these values.
    struct Saved {
        ImportPosition position;
        std::string text;
        int32_t firstWord;
        int32_t page;
        int32_t lineInPage;
    };
    std::vector<Saved> saved;
    std::vector<std::string> all;
    TextLine line;
    int restorable = 0;
    for (int guard = 0; guard < 10000; ++guard) {
        ImportPosition position;
        // The position must be asked for before getLine, as it marks the start of the line to
        // come. A non-zero answer means this spot cannot be returned to exactly, so its line goes
        // into the full list only.
        const bool exact = file.getPosition(position) == 0;
        const int r = file.getLine(line);
        XString text(2048);
        line.getText(text);
        all.push_back(text.c_str());
        if (exact) {
            ++restorable;
            saved.push_back({position, text.c_str(), line.firstWord, line.page, line.lineInPage});
        }
        // The text is stored before this check because the call that reports the end can still
        // deliver the last line.
        if (r != 0)
            break;
    }
    EXPECT_TRUE(file.atEnd());
    EXPECT_EQ(-1, file.getLine(line));
    // The unary plus turns the field into a plain value, so the gtest macro does not bind a
    // reference to the field itself.
    EXPECT_EQ(LineEnd::kEndOfDocument, +line.endState);
    ASSERT_GT(restorable, 20);
    // Back to every saved position: the same line comes again.
    for (size_t i = saved.size(); i-- > 0;) {
        // Going from the last position to the first makes each restore a jump backwards, and the
        // first one also has to lift the end-of-document state.
        file.setPosition(saved[i].position);
        ASSERT_FALSE(file.atEnd());
        file.getLine(line);
        XString text(2048);
        line.getText(text);
        EXPECT_EQ(saved[i].text, text.c_str()) << i;
        EXPECT_EQ(saved[i].firstWord, +line.firstWord) << i;
        EXPECT_EQ(saved[i].page, +line.page) << i;
        EXPECT_EQ(saved[i].lineInPage, +line.lineInPage) << i;
        ImportPosition again;
        file.setPosition(saved[i].position);
        file.getPosition(again);
        EXPECT_EQ(saved[i].position.lineCount, again.lineCount) << i;
    }
    file.rewind();
    file.getLine(line);
    XString first(2048);
    line.getText(first);
    EXPECT_EQ(all[0], first.c_str());
    file.close();
    EXPECT_FALSE(file.isOpen());
}

TEST_F(ImportFileTest, CallersInputSource)
{
    // The source refers to this object through userData, so it is declared before the ImportFile
    // and thus destroyed after it.
    Memory memory;
    memory.bytes = "from the caller\nsecond line";
    trvInputSource source;
    source.name = "caller.txt";
    source.size = static_cast<int32_t>(memory.bytes.size());
    source.userData = &memory;
    source.seek = &memorySeek;
    source.read = &memoryRead;
    ImportFile file;
    ASSERT_EQ(0, file.openInputSource(source));
    TextLine line;
    ASSERT_EQ(0, file.getLine(line));
    XString text;
    line.getText(text);
    EXPECT_STREQ("from the caller", text.c_str());
    Words words;
    file.rewind();
    EXPECT_EQ(3, file.getWords(words, nullptr));
    EXPECT_EQ((std::vector<std::string>{"from", "the", "caller"}), words.words);
    EXPECT_EQ(2, file.getWords(words, nullptr));
    // Numbers run on across calls: the first line gives words 1 to 3, the second 4 and 5.
    EXPECT_EQ(5, words.numbers.back());
    EXPECT_EQ(0, file.getWords(words, nullptr));
    EXPECT_EQ(0, file.getWords(words, nullptr));
    XString title;
    file.getTitle(title);
    // The title is available even after all words were read, and joins the two lines with a space.
    EXPECT_STREQ("from the caller second line", title.c_str());

    // A source left as constructed, with no callbacks or data set, has to be refused.
    trvInputSource invalid;
    ImportFile bad;
    EXPECT_EQ(-1, bad.openInputSource(invalid));
}

TEST_F(ImportFileTest, OpeningFailures)
{
    ImportFile file;
    EXPECT_EQ(-1, file.openFile(dir.file("missing.txt").c_str()));
    char expected[256];
    win32ErrorText(kWin32FileNotFound, expected, sizeof expected);
    EXPECT_STREQ(expected, file.errorText().c_str());
    EXPECT_FALSE(file.isOpen());
    // The '>' separates a container from its member, so with no such archive the failure is
    // reported as a failed extraction, not as a missing file.
    EXPECT_EQ(-1, file.openFile((dir.file("archive.zip") + ">member.txt").c_str()));
    EXPECT_STREQ("Unable to extract file", file.errorText().c_str());
    EXPECT_STREQ("Unknown", file.getTypeName());
}

TEST_F(ImportFileTest, TypeNamesComeFromTheTableOfTypeCodes)
{
    // For a.rtf both importers match and confidence 100 beats 20. For a.txt only the fixture's
    // importer matches, and its type code 77 has no name in the table.
    importtest::registerPlainTestImporter("Rtf Test", "*.rtf", 100, TypeCode::kRtf);
    struct Case {
        const char *name;
        const char *typeName;
    };
    const Case cases[] = {{"a.rtf", "Microsoft RTF"}, {"a.txt", "Unknown"}};
    for (const Case &c : cases) {
        ImportFile file;
        ASSERT_EQ(0, file.openFile(dir.write(c.name, "text").c_str()));
        XString name;
        file.getTypeNameByCode(name);
        EXPECT_STREQ(c.typeName, name.c_str()) << c.name;
    }
}

TEST_F(ImportFileTest, EmptyDocumentEndsAtOnce)
{
    ImportFile file;
    ASSERT_EQ(0, file.openFile(dir.write("empty.txt", "").c_str()));
    TextLine line;
    // Even the first call returns -1 here, and repeating it after the end is harmless.
    EXPECT_EQ(-1, file.getLine(line));
    EXPECT_EQ(LineEnd::kEndOfDocument, +line.endState);
    EXPECT_EQ(-1, file.getLine(line));
}

TEST_F(ImportFileTest, WordsSkipEmptyLinesAndTheTitleStopsAfterEightyCharacters)
{
    std::string text = "\n\n";
    for (int i = 0; i < 30; ++i)
        text += "word" + std::to_string(i) + " ";
    text += "\n\nlast line here\n";
    ImportFile file;
    ASSERT_EQ(0, file.openFile(dir.write("words.txt", text).c_str()));
    Words words;
    int32_t total = 0;
    // A result of 0 ends the loop, so getWords must pass over empty lines by itself; stopping at
    // the leading ones would give a total of 0. Expected are 30 words plus the 3 of the last line.
    for (int32_t n; (n = file.getWords(words, nullptr)) > 0;)
        total += n;
    EXPECT_EQ(33, total);
    for (size_t i = 0; i < words.numbers.size(); ++i)
        EXPECT_EQ(static_cast<int32_t>(i + 1), words.numbers[i]);
    XString title;
    file.getTitle(title);
    // The numbered words fill about 200 characters, so the limit of 80 is passed well before
    // "last". The title may exceed 80, as the limit only stops further text from being added.
    EXPECT_GT(title.length(), 80);
    EXPECT_EQ(-1, title.find("last"));
}

TEST_F(ImportFileTest, HitsAreHighlighted)
{
    ImportFile file;
    CiteTable &hits = file.hitTable();
    for (int32_t w : {6, 4, 1})
        hits.add(w); // index order: largest first
    file.setHighlight(true);
    ASSERT_EQ(0, file.openFile(dir.write("hits.txt", "alpha beta-gamma delta\nsigma up- tau\n").c_str()));
    EXPECT_EQ(1, file.currentHit());
    TextLine line;
    file.getLine(line);
    // The hyphenated pair counts as words 2 and 3, which makes "delta" word 4 and "up-" word 6.
    // The literals are split after \x01 because a following a or d would be read as part of the
    // hex escape.
    EXPECT_EQ(std::string("\x01" "alpha\x01 beta-gamma \x01" "delta\x01"), std::string(line.getTextPointer()));
    EXPECT_TRUE(line.flags & TextLine::kHasHighlight);
    file.getLine(line);
    // "up-" ends in a hyphen and "tau" follows in the line: both are marked.
    EXPECT_EQ(std::string("sigma \x01up-\x01 \x01tau\x01"), std::string(line.getTextPointer()));
    EXPECT_EQ(0, file.currentHit());
    ImportPosition start;
    // A default position is the start of the document, and returning there must also wind the hit
    // list back.
    file.setPosition(start);
    EXPECT_EQ(1, file.currentHit());
}

namespace {

// Only its address matters: makeBox needs some non-null handle to return, and as the object is
// static there is nothing to destroy.
int gBoxHandle = 0;
trvViewerHandle makeBox(trvInputSource *) { return &gBoxHandle; }
void destroyBox(trvViewerHandle) {}
ImportBase *makeBoxImport(ViewerNode *, trvViewerHandle, const trvInputSource *source)
{
    return new importtest::PlainTestImporter(*source);
}
// Stands for a container with a single member, at index 3; any other index yields null, meaning
// not found. The new source is not kept here, so it passes to the caller.
InputSourceEx *extractFromBox(ImportFile &, int32_t index, XString &memberName)
{
    if (index != 3)
        return nullptr;
    auto *source = new InputSourceEx;
    const char text[] = "member text";
    // The size leaves out the literal's terminating null, and the buffer has to exist before
    // memoryData() can be filled.
    source->openMemory(sizeof text - 1, "member3.txt");
    std::memcpy(source->memoryData(), text, sizeof text - 1);
    source->setMember(true);
    memberName = "member3.txt";
    return source;
}
// The hook takes over the input, so it must delete it even though it builds no importer.
ImportBase *makeNoRtfImport(InputFromViewer *input)
{
    delete input;
    return nullptr;
}
bool noContainerNames(const char *) { return false; }

// Puts back the hooks a test installed, as the set-up left them.
class HookRestorer {
public:
    ~HookRestorer()
    {
        ImportFile::setContainerNameHook(files_.isContainerName);
        ImportFile::setExtractHook(files_.extract);
        ImportFile::setDisplayNameHook(files_.displayName);
        ImportFile::setExtractMemberHook(files_.extractMember);
        ViewerTable::setContainerImportHook(builders_.makeContainerImport);
        ViewerTable::setRtfImportHook(builders_.makeRtfImport);
    }

private:
    // Both copies are taken when the object is constructed, so it has to be created before the
    // test installs its first hook.
    const ImportFileHooks files_ = ImportFile::hooks();
    const ViewerBuildHooks builders_ = ViewerTable::buildHooks();
};

} // namespace

TEST_F(ImportFileTest, MembersOfAnOpenContainer)
{
    HookRestorer restorer;
    // The container importer installs its builder and extractor; readers of
    // other formats install theirs afterwards and leave those in place.
    ViewerTable::setContainerImportHook(&makeBoxImport);
    ImportFile::setExtractMemberHook(&extractFromBox);
    ViewerTable::setRtfImportHook(&makeNoRtfImport);
    ImportFile::setContainerNameHook(&noContainerNames);
    EXPECT_EQ(&makeBoxImport, ViewerTable::buildHooks().makeContainerImport);
    EXPECT_EQ(&makeNoRtfImport, ViewerTable::buildHooks().makeRtfImport);
    EXPECT_EQ(&extractFromBox, ImportFile::hooks().extractMember);
    EXPECT_EQ(&noContainerNames, ImportFile::hooks().isContainerName);
    trvViewerInfo info;
    std::strcpy(info.name, "Box");
    info.patterns = "*.box";
    info.patternConfidence = 100;
    info.makeViewer = &makeBox;
    info.destroyViewer = &destroyBox;
    // This flag is what makes isContainer() true for the opened file and lets openMember ask the
    // extractor.
    info.flags = trvViewerContainer;
    _trvRegisterViewer(&info);

    const std::string box = dir.write("x.box", "container bytes");
    ImportFile parent;
    ASSERT_EQ(0, parent.openFile(box.c_str()));
    EXPECT_TRUE(parent.isContainer());
    XString error;
    ImportFile *member = ImportFile::openMember(parent, 3, error);
    ASSERT_NE(nullptr, member);
    EXPECT_EQ(box + " -> member3.txt", member->fileInfo()->displayName);
    EXPECT_EQ(1, member->fileInfo()->isContainerMember);
    TextLine line;
    member->getLine(line);
    XString text;
    line.getText(text);
    EXPECT_STREQ("member text", text.c_str());
    // openMember hands over ownership, so the test deletes the member.
    delete member;
    EXPECT_EQ(nullptr, ImportFile::openMember(parent, 4, error));
    EXPECT_STREQ("Unable to extract file", error.c_str());

    ImportFile plain;
    ASSERT_EQ(0, plain.openFile(dir.write("p.txt", "plain").c_str()));
    // Index 3 would satisfy the extractor, so the null shows that a file that is no container is
    // turned down regardless of the index.
    EXPECT_EQ(nullptr, ImportFile::openMember(plain, 3, error));
}

TEST_F(ImportFileTest, ItemsOpenedByLinkMarkTheirHits)
{
    CiteTable hits;
    hits.add(2);
    XString error;
    // Marking is on without a call to setHighlight. The table of hits may be null, as in the
    // failing call below.
    ImportFile *item = ImportFile::openItem(dir.write("l.txt", "one two three").c_str(), &hits, error);
    ASSERT_NE(nullptr, item);
    TextLine line;
    item->getLine(line);
    EXPECT_EQ(std::string("one \x01two\x01 three"), std::string(line.getTextPointer()));
    delete item;
    EXPECT_EQ(nullptr, ImportFile::openItem(dir.file("gone.txt").c_str(), nullptr, error));
    EXPECT_FALSE(error.isBlank());
}
