// The engine instance and its setup: where each settings file is taken
// from, the work-folder lock between processes, the clean-up of leftover
// temporary files, the lazy resources and repeated init/shutdown cycles.
#include "api/textrovainstance.h"

#include "api/textrovasetup.h"
#include "api/useroptions.h"
#include "import/textfieldtable.h"
#include "import/textformatdef.h"
#include "import/viewertable.h"
#include "index/indexlibrary.h"
#include "io/filelock.h"
#include "objects/messages/messagenumbers.h"
#include "objects/text/alphabet.h"
#include "objects/text/stemruletable.h"
#include "search/macrotable.h"
#include "search/searchservices.h"
#include "search/synonymiterator.h"
#include "search/synonymset.h"
#include "search/thesaurusinterface.h"
#include "search/userthesaurus.h"

#include "tests/fakehost.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

std::string makeTempDir()
{
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/instanceXXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    return mkdtemp(buffer.data()) != nullptr ? buffer.data() : "";
}

void writeFile(const std::string &path, const std::string &text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

bool exists(const std::string &path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// A home and a work folder of their own, and the current directory put
// back afterwards (checkWorkDir moves into the work folder).
class InstanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        savedCwd_ = cwd;
        root_ = makeTempDir();
        ASSERT_FALSE(root_.empty());
        home_ = root_ + "/home";
        work_ = root_ + "/work";
        ASSERT_EQ(mkdir(home_.c_str(), 0700), 0);
        ASSERT_EQ(mkdir(work_.c_str(), 0700), 0);
    }

    void TearDown() override
    {
        ASSERT_EQ(chdir(savedCwd_.c_str()), 0);
        std::system(("rm -rf '" + root_ + "'").c_str());
    }

    SetupParams params() const
    {
        SetupParams p;
        p.homeDir = home_.c_str();
        p.privateDir = work_.c_str();
        return p;
    }

    std::string home(const char *name) const { return home_ + "/" + name; }
    std::string work(const char *name) const { return work_ + "/" + name; }

    std::string root_, home_, work_, savedCwd_;
};

// Every resource the setup loads comes from the work folder when it is
// there, else from the home folder, else stays at its built-in content.
TEST_F(InstanceTest, SettingsComeFromWorkElseHomeElseDefaults)
{
    enum class Where { work, home, both, nowhere };
    const struct {
        Where where;
        int16_t tabSize;     // from OPTIONS.DAT
        uint8_t hashClass;   // '#' in the alphabet: a space, a letter when a file made it one
        int32_t rules;       // stemming rules read
        int32_t macros;
    } cases[] = {
        {Where::work, 8, 4, 1, 1},
        {Where::home, 8, 4, 1, 1},
        {Where::both, 6, 4, 2, 2},
        {Where::nowhere, 4, 2, 0, 0},
    };
    const std::string options8 = "Textrova Options\r\nTabSize = 8\r\n";
    const std::string options6 = "Textrova Options\r\nTabSize = 6\r\n";
    const std::string alphabet = "Textrova Alphabet File\n\n[Letters]\n # # # #\n\n[End]\n";
    const std::string rules1 = "ing -> \n";
    const std::string rules2 = "ing -> \ned -> \n";
    const std::string macros1 = "Textrova Macros\r\nCount = 1\r\n[0]\r\nName = one\r\nExp = a\r\n";
    const std::string macros2 =
        "Textrova Macros\r\nCount = 2\r\n[0]\r\nName = one\r\nExp = a\r\n[1]\r\nName = two\r\nExp = b\r\n";
    for (const auto &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.where));
        std::system(("rm -rf '" + work_ + "'/* '" + home_ + "'/*").c_str());
        if (c.where == Where::work || c.where == Where::both) {
            writeFile(work("OPTIONS.DAT"), c.where == Where::both ? options6 : options8);
            writeFile(work("ENGLISH.ABC"), alphabet);
            writeFile(work("STEMMING.DAT"), c.where == Where::both ? rules2 : rules1);
            writeFile(work("MACROS.DAT"), c.where == Where::both ? macros2 : macros1);
        }
        if (c.where == Where::home || c.where == Where::both) {
            writeFile(home("OPTIONS.DAT"), options8);
            writeFile(home("ENGLISH.ABC"), alphabet);
            writeFile(home("STEMMING.DAT"), rules1);
            writeFile(home("MACROS.DAT"), macros1);
        }
        FakeHost host;
        TextrovaInstance instance(params(), nullptr);
        EXPECT_EQ(userOptions().tabSize, c.tabSize);
        // Published too, also when no file was read: nothing of the
        // previous engine's options stays in force.
        EXPECT_EQ(TextFormatDef::tabWidthSetting(), c.tabSize);
        EXPECT_EQ(instance.charClass()['#'], c.hashClass);
        EXPECT_EQ(StemRuleTable::instance().count(), c.rules);
        ASSERT_NE(macroTable(), nullptr);
        EXPECT_EQ(macroTable()->count(), c.macros);
        // The alphabet is loaded quietly: no message, file or not.
        EXPECT_TRUE(host.messages().empty());
    }
}

// A library only in the home folder is read from there and saved to the
// work folder; with none at all a new one is made in the work folder.
TEST_F(InstanceTest, IndexLibraryFromHomeIsSavedToWork)
{
    {
        IndexLibrary shipped;
        shipped.setFile(home("IXLIB.ILB").c_str());
        ASSERT_EQ(shipped.addIndex("Manuals", (home_ + "/manuals").c_str()), 0);
        ASSERT_EQ(shipped.save(), 0);
    }
    {
        TextrovaInstance instance(params(), nullptr);
        EXPECT_EQ(indexLibrary().count(), 1);
        EXPECT_EQ(std::string(indexLibrary().fileName()), work("IXLIB.ILB"));
        ASSERT_EQ(indexLibrary().save(), 0);
    }
    EXPECT_TRUE(exists(work("IXLIB.ILB")));
    std::system(("rm -f '" + home("IXLIB.ILB") + "' '" + work("IXLIB.ILB") + "'").c_str());
    TextrovaInstance instance(params(), nullptr);
    EXPECT_EQ(indexLibrary().count(), 0);
    EXPECT_TRUE(exists(work("IXLIB.ILB")));
}

// A second process on the same work folder is refused with message 8; once
// the holder is killed, a new engine locks the folder.
TEST_F(InstanceTest, SecondProcessIsRefusedUntilTheHolderDies)
{
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        close(ready[0]);
        alarm(60);   // never outlives a parent that failed before the kill
        TextrovaInstance instance(params(), nullptr);
        const char result = instance.checkWorkDir() == 0 ? 'y' : 'n';
        if (write(ready[1], &result, 1) != 1)
            _exit(2);
        for (;;)
            pause();
    }
    close(ready[1]);
    struct Reaper {
        pid_t pid;
        ~Reaper()
        {
            if (pid > 0) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
        }
    } reaper{holder};
    char result = 0;
    ASSERT_EQ(read(ready[0], &result, 1), 1);
    close(ready[0]);
    ASSERT_EQ(result, 'y');

    // The second engine in another process.
    const pid_t second = fork();
    ASSERT_GE(second, 0);
    if (second == 0) {
        FakeHost host;
        TextrovaInstance instance(params(), nullptr);
        const int checked = instance.checkWorkDir();
        const bool message8 = !host.messages().empty() &&
                              host.last().text().rfind("$E 0008 Unable to use directory", 0) == 0;
        _exit(checked == -1 && message8 && instance.setup().errorCode() == 2 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(second, &status, 0), second);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The refused engine left the holder's lock file alone.
    EXPECT_TRUE(exists(work("~TXINUSE.TMP")));

    kill(holder, SIGKILL);
    ASSERT_EQ(waitpid(holder, &status, 0), holder);
    reaper.pid = 0;
    {
        FakeHost host;
        TextrovaInstance instance(params(), nullptr);
        EXPECT_EQ(instance.checkWorkDir(), 0);
        EXPECT_TRUE(host.messages().empty());
        EXPECT_TRUE(workDirectoryLock().isLocked());
    }
    // Shutdown releases the lock and deletes its file.
    EXPECT_FALSE(workDirectoryLock().isLocked());
    EXPECT_FALSE(exists(work("~TXINUSE.TMP")));
}

// An unusable work folder gives message 7.
TEST_F(InstanceTest, UnusableWorkFolderGivesMessage7)
{
    writeFile(root_ + "/plain", "a file, not a folder");
    const std::string blocked = root_ + "/plain/work";
    SetupParams p = params();
    p.privateDir = blocked.c_str();
    FakeHost host;
    TextrovaInstance instance(p, nullptr);
    EXPECT_EQ(instance.checkWorkDir(), -1);
    ASSERT_FALSE(host.messages().empty());
    EXPECT_EQ(host.last().text().rfind("$E 0007 Unable to access directory", 0), 0u) << host.last().text();
    EXPECT_FALSE(workDirectoryLock().isLocked());
}

// The clean-up deletes the leftover temporary files of the three patterns
// in the work folder and its XTMP subfolder, links as links, and keeps
// everything else: other names, folders, link targets and the held lock.
TEST_F(InstanceTest, CleanUpKeepsWhatItMustKeep)
{
    const std::string outside = root_ + "/outside.txt";
    writeFile(outside, "the target of a link");
    ASSERT_EQ(mkdir((work_ + "/XTMP").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((work_ + "/~TXFOLDER.TMP").c_str(), 0700), 0);
    const std::vector<std::string> gone = {"~TXRFL.TMP", "~txlower.tmp", "~TX.TMP", "TMP0001.TIF",
                                           "RFLT12.DAT", "XTMP/~TXMEMBER.TMP", "XTMP/RFLT1.DAT"};
    const std::vector<std::string> kept = {"OTHER.TMP", "~TXRFL.TMP.keep", "RFLT.TXT", "XTMP/member.doc",
                                           "~TXFOLDER.TMP"};
    for (const auto &name : gone)
        writeFile(work_ + "/" + name, "x");
    for (const auto &name : kept)
        if (name != "~TXFOLDER.TMP")
            writeFile(work_ + "/" + name, "x");
    ASSERT_EQ(symlink(outside.c_str(), (work_ + "/~TXLINK.TMP").c_str()), 0);
    ASSERT_EQ(symlink(root_.c_str(), (work_ + "/~TXDIRLINK.TMP").c_str()), 0);

    TextrovaInstance instance(params(), nullptr);
    ASSERT_EQ(instance.checkWorkDir(), 0);
    for (const auto &name : gone)
        EXPECT_FALSE(exists(work_ + "/" + name)) << name;
    for (const auto &name : kept)
        EXPECT_TRUE(exists(work_ + "/" + name)) << name;
    EXPECT_FALSE(exists(work_ + "/~TXLINK.TMP"));
    EXPECT_FALSE(exists(work_ + "/~TXDIRLINK.TMP"));
    EXPECT_TRUE(exists(outside));
    EXPECT_TRUE(exists(root_ + "/home"));
    EXPECT_TRUE(exists(work("~TXINUSE.TMP")));
    EXPECT_TRUE(workDirectoryLock().isLocked());

    // Run again while the lock is held: the lock still survives.
    instance.setup().removeTempFiles(work_.c_str());
    EXPECT_TRUE(exists(work("~TXINUSE.TMP")));
    EXPECT_TRUE(workDirectoryLock().isLocked());
}

// An XTMP that is a link is not followed.
TEST_F(InstanceTest, CleanUpDoesNotFollowALinkedTempFolder)
{
    const std::string elsewhere = root_ + "/elsewhere";
    ASSERT_EQ(mkdir(elsewhere.c_str(), 0700), 0);
    writeFile(elsewhere + "/~TXKEEP.TMP", "x");
    ASSERT_EQ(symlink(elsewhere.c_str(), (work_ + "/XTMP").c_str()), 0);
    TextrovaInstance instance(params(), nullptr);
    ASSERT_EQ(instance.checkWorkDir(), 0);
    EXPECT_TRUE(exists(elsewhere + "/~TXKEEP.TMP"));
}

// Two init/shutdown cycles: the instance is current and serves import and
// search while it lives, and the second registers no viewer twice.
TEST_F(InstanceTest, TwoCyclesAreCleanAndRegisterNoViewerTwice)
{
    int32_t viewers = -1;
    for (int cycle = 0; cycle < 2; ++cycle) {
        SCOPED_TRACE(cycle);
        {
            trvInitInfo init;
            init.hostValue = 0x1234;
            TextrovaInstance instance(params(), &init);
            EXPECT_EQ(TextrovaInstance::current, &instance);
            EXPECT_EQ(&importServices(), static_cast<ImportEngineServices *>(&instance));
            EXPECT_EQ(&searchServices(), static_cast<SearchEngineServices *>(&instance));
            ASSERT_EQ(instance.checkWorkDir(), 0);
            instance.refresh();
            // Packed record fields are read by value.
            const uintptr_t hostValue = instance.hostInfo().hostValue;
            const unsigned char *classes = instance.hostInfo().charClassTable;
            EXPECT_EQ(hostValue, 0x1234u);
            EXPECT_EQ(classes, instance.charClass());
            EXPECT_EQ(instance.charClass()['a'], Alphabet::kLetter);
            EXPECT_EQ(instance.charClass()[' '], Alphabet::kSpace);
            if (cycle == 0)
                viewers = ViewerTable::global().count();
            else
                EXPECT_EQ(ViewerTable::global().count(), viewers);
            EXPECT_GT(ViewerTable::global().count(), 0);
            instance.getUserThesaurus();
            instance.getTextFieldTable();
        }
        EXPECT_EQ(TextrovaInstance::current, nullptr);
        EXPECT_EQ(macroTable(), nullptr);
        EXPECT_NE(&importServices(), nullptr);
        EXPECT_EQ(searchServices().getUserThesaurus(), nullptr);
        EXPECT_FALSE(exists(work("~TXINUSE.TMP")));
    }
}

// refresh hands the host information to every viewer that takes it, with
// the classes of the alphabet in force.
const ViewerHostInfo *handedTo = nullptr;
void takeHostInfo(const void *record) { handedTo = static_cast<const ViewerHostInfo *>(record); }

TEST_F(InstanceTest, RefreshHandsTheHostInformationToViewers)
{
    TextrovaInstance instance(params(), nullptr);
    static const int owner = 0;
    {
        ViewerOwnerScope scope(&owner);
        trvViewerInfo viewer;
        std::strcpy(viewer.name, "Host information probe");
        viewer.typeId = 9999;
        viewer.setCallbacks = &takeHostInfo;
        ASSERT_NE(ViewerTable::global().add(&viewer), nullptr);
    }
    handedTo = nullptr;
    instance.refresh();
    ViewerTable::global().removeOwner(&owner);
    ASSERT_EQ(handedTo, &instance.hostInfo());
    const unsigned char *classes = handedTo->charClassTable;
    EXPECT_EQ(classes[static_cast<unsigned char>('a')], Alphabet::kLetter);
}

// The thesaurus and the field table are loaded once, work folder first.
TEST_F(InstanceTest, LazyResourcesLoadOnceFromWorkElseHome)
{
    writeFile(home("THESAUR.DAT"), "Textrova User Thesaurus\nbig large\n\n0 0\n0 1\n\n");
    writeFile(work("FIELDS.DAT"), "Author,Author:,$$$,0,,8\n");
    writeFile(home("FIELDS.DAT"), "Title,Title:,$$$,0,,8\nDate,Date:,$$$,0,,8\n");
    TextrovaInstance instance(params(), nullptr);
    UserThesaurus *thesaurus = instance.getUserThesaurus();
    ASSERT_NE(thesaurus, nullptr);
    EXPECT_EQ(thesaurus->setCount(), 1);
    EXPECT_EQ(instance.getUserThesaurus(), thesaurus);
    TextFieldTable &fields = instance.getTextFieldTable();
    EXPECT_EQ(fields.count(), 1);
    EXPECT_EQ(&instance.getTextFieldTable(), &fields);
    EXPECT_EQ(&importServices().getTextFieldTable(), &fields);
}

// WordNet through the opening seam: one attempt per instance, a failed
// attempt is not repeated by that instance, and a later instance tries
// again.
class FakeWordNet : public ThesaurusInterface {
public:
    void addSynonyms(const char *, SynonymIterator &, Searcher *, int32_t) override {}
};

class WordNetInstance : public TextrovaInstance {
public:
    WordNetInstance(const SetupParams &params, bool opens)
        : TextrovaInstance(params, nullptr), opens_(opens)
    {
    }
    int attempts = 0;
    std::string folder;

private:
    ThesaurusInterface *openWordNet(const char *path) override
    {
        ++attempts;
        folder = path;
        return opens_ ? new FakeWordNet : nullptr;
    }
    bool opens_;
};

TEST_F(InstanceTest, WordNetOpensOncePerInstance)
{
    {
        WordNetInstance instance(params(), true);
        ThesaurusInterface *first = instance.getWordNet();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(instance.getWordNet(), first);
        EXPECT_EQ(searchServices().getWordNet(), first);
        EXPECT_EQ(instance.attempts, 1);
        EXPECT_EQ(instance.folder, home("WordNet"));
    }
    {
        WordNetInstance instance(params(), false);
        EXPECT_EQ(instance.getWordNet(), nullptr);
        EXPECT_EQ(instance.getWordNet(), nullptr);
        EXPECT_EQ(instance.attempts, 1);
    }
    // After a failed attempt in this process a new engine tries again.
    WordNetInstance instance(params(), true);
    EXPECT_NE(instance.getWordNet(), nullptr);
    EXPECT_EQ(instance.attempts, 1);
}

// Without a database the engine searches without WordNet; with the
// "WordNet" folder under the home folder (here a link to Debian's copy) the
// instance's WordNet answers the search's thesaurus questions.
TEST_F(InstanceTest, WordNetFromTheHomeFolder)
{
    ::unsetenv("WNSEARCHDIR");
    {
        TextrovaInstance instance(params(), nullptr);
        EXPECT_EQ(instance.getWordNet(), nullptr);
    }
    struct stat st;
    if (stat("/usr/share/wordnet/index.noun", &st) != 0)
        GTEST_SKIP() << "wordnet-base is not installed";
    ASSERT_EQ(symlink("/usr/share/wordnet", home("WordNet").c_str()), 0);
    TextrovaInstance instance(params(), nullptr);
    ThesaurusInterface *wordNet = instance.getWordNet();
    ASSERT_NE(wordNet, nullptr);
    SynonymIterator synonyms(nullptr);
    wordNet->addSynonyms("car", synonyms, nullptr, 0);
    ASSERT_GT(synonyms.setCount(), 0);
    bool automobile = false;
    for (int32_t i = 0; i < synonyms.setCount(); ++i)
        automobile = automobile || synonyms.set(i).words.find("automobile") >= 0;
    EXPECT_TRUE(automobile);
    unlink(home("WordNet").c_str());
}

// An alphabet file that does not read: message 198 and nothing changes,
// unless quiet; changeAlphabet refreshes the classes on success.
TEST_F(InstanceTest, AlphabetChangeReportsAndRefreshes)
{
    TextrovaInstance instance(params(), nullptr);
    EXPECT_EQ(instance.charClass()['#'], Alphabet::kSpace);
    {
        FakeHost host;
        EXPECT_EQ(instance.changeAlphabet(work("MISSING.ABC").c_str(), false), -1);
        ASSERT_EQ(host.messages().size(), 1u);
        EXPECT_EQ(host.last().text().rfind("$E 0198 Error reading alphabet file", 0), 0u);
    }
    writeFile(work("HASH.ABC"), "Textrova Alphabet File\n\n[Letters]\n # # # #\n\n[End]\n");
    {
        FakeHost host;
        EXPECT_EQ(instance.changeAlphabet(work("HASH.ABC").c_str(), false), 0);
        ASSERT_EQ(host.messages().size(), 1u);
        EXPECT_EQ(host.last().text().rfind("$I 0212 Alphabet file", 0), 0u);
    }
    EXPECT_EQ(instance.charClass()['#'], Alphabet::kLetter);
    // Back to the built-in alphabet for the tests that follow.
    EXPECT_EQ(TextrovaInstance::setAlphabet(work("MISSING.ABC").c_str(), true), -1);
    instance.refresh();
    EXPECT_EQ(instance.charClass()['#'], Alphabet::kSpace);
}

}  // namespace
