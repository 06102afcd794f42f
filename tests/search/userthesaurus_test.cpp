// The user thesaurus: its file in bytes, what loading makes of files that
// other hands wrote or damaged, synonym look-ups with patterns, upkeep of
// sets and entries, and the synonym iterator over it.
#include "search/userthesaurus.h"

#include "fakehost.h"
#include "import/damagedcopies.h"
#include "objects/containers/stringset.h"
#include "objects/strings/xstring.h"
#include "search/synonymiterator.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The process id in the name keeps parallel test processes apart. TMPDIR counts only when it is
// set and not empty.
std::string scratchPath(const char *stem)
{
    const char *tmp = std::getenv("TMPDIR");
    return std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/" + stem + "_" +
           std::to_string(getpid()) + ".DAT";
}

// Binary mode keeps every byte as written, which the comparison with kGolden relies on. A file
// that cannot be opened reads as an empty string.
std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The stream closes on return, so a load right after the call sees all the bytes. Truncating keeps
// the tail of a longer earlier case out of a shorter one.
void writeFile(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

StringSet words(std::initializer_list<const char *> list)
{
    StringSet set;
    for (const char *w : list)
        set.append(w);
    return set;
}

std::vector<std::string> entryWords(const UserThesaurus &t)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < t.entryCount(); ++i)
        out.emplace_back(t.entry(i).word);
    return out;
}

// Every set the thesaurus gives for a term: "word: w1 w2 ...".
std::vector<std::string> lookUp(UserThesaurus &t, const char *term)
{
    // Reads the gathered sets by index and never calls next, so the result does not depend on the
    // iterator's position.
    SynonymIterator it(nullptr);
    it.add(t, term, 0);
    std::vector<std::string> out;
    for (int32_t s = 0; s < it.setCount(); ++s) {
        const SynonymSet &set = it.set(s);
        std::string line = std::string(set.word.c_str()) + ":";
        for (int32_t w = 0; w < set.words.count(); ++w)
            line += std::string(" ") + set.words.getString(w);
        out.push_back(line);
    }
    return out;
}

// The set lines come first, up to a blank line, then one entry line for each word, up to another.
// An entry is a set number and a word number, both from 0, sorted by the word it points to: 0 1 is
// auto, 0 0 is car, 0 2 is motor vehicle. That last word is quoted because a bare blank would
// split it in two.
const char kGolden[] = "Textrova User Thesaurus\n"
                       "car auto \"motor vehicle\"\n"
                       "\n"
                       "0 1\n"
                       "0 0\n"
                       "0 2\n"
                       "\n";

class UserThesaurusTest : public ::testing::Test {
protected:
    // Runs after a failed assertion too, so a test that stops early leaves no file behind.
    void TearDown() override { std::remove(path.c_str()); }
    // Gathers the log lines and messages the tests look at. Being a fixture member, it is made
    // anew for each test.
    FakeHost host;
    std::string path = scratchPath("thesaur_test");
};

TEST_F(UserThesaurusTest, WritesTheFileAndReadsItBack)
{
    UserThesaurus t;
    t.addSet(words({"car", "auto", "motor vehicle"}));
    ASSERT_EQ(t.write(path.c_str()), 0);
    EXPECT_EQ(readFile(path), kGolden);

    UserThesaurus back;
    // A set already present shows that load replaces the contents: afterwards there is one set,
    // not two.
    back.addSet(words({"old", "set"}));
    ASSERT_EQ(back.load(path.c_str()), 0);
    EXPECT_EQ(entryWords(back), (std::vector<std::string>{"auto", "car", "motor vehicle"}));
    ASSERT_EQ(back.setCount(), 1);
    EXPECT_EQ(back.set(0).count(), 3);
    // find answers with the position in the sorted entries, not with a set number: auto is 0, car
    // is 1, motor vehicle is 2.
    EXPECT_EQ(back.find("motor vehicle"), 2);
    XString error;
    EXPECT_EQ(back.verify(error), 0) << error.c_str();

    // A shorter file replaces a longer one whole.
    UserThesaurus empty;
    ASSERT_EQ(empty.write(path.c_str()), 0);
    EXPECT_EQ(readFile(path), "Textrova User Thesaurus\n\n\n");
    EXPECT_TRUE(host.logLines().empty());
}

TEST_F(UserThesaurusTest, LoadsWhatOtherHandsWrote)
{
    struct Case {
        const char *what;
        std::string file;
        int result;
        // After a refused file this is still the old set, since a load that returns -1 leaves the
        // thesaurus as it was.
        std::vector<std::string> entries;
        bool rebuiltLogged;
    };
    const std::vector<std::string> carAuto{"auto", "car", "motor vehicle"};
    const std::string h = "Textrova User Thesaurus\n";
    // In the case of entries outside the sets, 5 0 names no set, 0 9 no word and x y no numbers;
    // what remains, 0 1 and 0 0, is auto and car in order, so nothing is rebuilt. With the last
    // entry line cut short, only 0 1 counts, car lacks its entry and the rebuild is logged. A file
    // without any entry lines gets its entries without that log line. The substr(0, 23) is the
    // header without its line feed.
    const Case cases[] = {
        {"no entry lines", h + "car auto \"motor vehicle\"\n\n", 0, carAuto, false},
        {"no blank line at all", h + "car auto \"motor vehicle\"\n", 0, carAuto, false},
        {"CR LF lines, header with blanks",
         h.substr(0, 23) + "  \r\ncar auto\r\n\r\n0 1\r\n0 0\r\n\r\n", 0, {"auto", "car"}, false},
        {"wrong header", "Textrova Thesaurus\ncar auto\n\n", -1, {"old"}, false},
        {"header in capitals", "TEXTROVA USER THESAURUS\ncar auto\n\n", -1, {"old"}, false},
        {"empty file", "", -1, {"old"}, false},
        {"entries outside the sets skipped", h + "car auto\n\n0 1\n5 0\n0 9\nx y\n0 0\n\n",
         0, {"auto", "car"}, false},
        {"entries out of order rebuilt", h + "car auto\n\n0 0\n0 1\n\n", 0, {"auto", "car"}, true},
        {"missing entry rebuilt", h + "car auto\nboat ship\n\n0 1\n0 0\n\n",
         0, {"auto", "boat", "car", "ship"}, true},
        {"equal word without its entry rebuilt", h + "car car\n\n0 0\n\n", 0, {"car", "car"}, true},
        {"entry listed twice rebuilt", h + "car auto\n\n0 1\n0 1\n0 0\n\n",
         0, {"auto", "car"}, true},
        {"carriage return inside quotes", h + "\"a\rb\" c\n\n", 0, {"a b", "c"}, false},
        {"last set line without line feed unused", h + "car auto\nboat ship",
         0, {"auto", "car"}, false},
        {"last entry line without line feed unused", h + "car auto\n\n0 1\n0 0",
         0, {"auto", "car"}, true},
    };
    for (const Case &c : cases) {
        // Drops the log of the case before, or its rebuild line would count for this one.
        host.clear();
        writeFile(path, c.file);
        UserThesaurus t;
        t.addSet(words({"old"}));
        EXPECT_EQ(t.load(path.c_str()), c.result) << c.what;
        EXPECT_EQ(entryWords(t), c.entries) << c.what;
        XString error;
        EXPECT_EQ(t.verify(error), 0) << c.what << ": " << error.c_str();
        bool logged = false;
        for (const std::string &line : host.logLines())
            logged = logged || line.find("rebuilt") != std::string::npos;
        EXPECT_EQ(logged, c.rebuiltLogged) << c.what;
    }
    UserThesaurus t;
    // A file that cannot be opened gives the same result as one with a wrong header.
    EXPECT_EQ(t.load("/nonexistent/THESAUR.DAT"), -1);
}

TEST_F(UserThesaurusTest, GivesTheSetsThatMatchATerm)
{
    UserThesaurus t;
    // Holding car twice gives this set two entries, so looking up car yields the set twice, though
    // each result lists the word once.
    t.addSet(words({"car", "auto", "motor vehicle", "car"}));
    t.addSet(words({"cart", "wagon"}));
    t.addSet(words({"car", "railcar"}));
    // The term is put in lower case before the search while stored words keep their case, so
    // neither boat nor Boat can match here.
    t.addSet(words({"Boat", "Ship"}));
    t.addSet(words({"cat", "feline"}));
    struct Case {
        // A star stands for any run of characters, even none, so car* finds car and cart but not
        // railcar. A question mark stands for exactly one: ca? finds car and cat, not cart. The &
        // in CAR& is dropped before matching.
        const char *term;
        // Lines in lookUp's form, in the order of the matching entries.
        std::vector<std::string> sets;
    };
    // An entry goes before the equal ones already there, so the later set
    // of a word comes first; the first set holds car twice.
    const Case cases[] = {
        {"car", {"car: car railcar", "car: car auto motor vehicle", "car: car auto motor vehicle"}},
        {"CAR&",
         {"car: car railcar", "car: car auto motor vehicle", "car: car auto motor vehicle"}},
        {"cart", {"cart: cart wagon"}},
        {"car*",
         {"car: car railcar", "car: car auto motor vehicle", "car: car auto motor vehicle",
          "cart: cart wagon"}},
        {"ca?",
         {"car: car railcar", "car: car auto motor vehicle", "car: car auto motor vehicle",
          "cat: cat feline"}},
        {"boat", {}},  // sets written in capitals are never found
        {"Boat", {}},
        {"bicycle", {}},
        {"motor vehicle", {"motor vehicle: car auto motor vehicle"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(lookUp(t, c.term), c.sets) << c.term;

    SynonymIterator it(nullptr);
    it.add(t, "cart", 0);
    ASSERT_EQ(it.setCount(), 1);
    // The thesaurus file stores only words and entry numbers, so these descriptions are the same
    // for sets with any words.
    EXPECT_STREQ(it.set(0).source.c_str(), "User-defined synonyms");
    EXPECT_STREQ(it.set(0).relation.c_str(), "Synonym (user-defined)");
    EXPECT_STREQ(it.set(0).relationSymbol, "sy");
    EXPECT_STREQ(it.set(0).label, "");
    EXPECT_EQ(it.set(0).partOfSpeech, ' ');
}

TEST_F(UserThesaurusTest, IteratorHandsOutWordsSetAfterSet)
{
    UserThesaurus t;
    t.addSet(words({"car", "auto"}));
    t.addSet(words({"cat", "feline"}));
    SynonymIterator it(nullptr);
    it.add(t, "car", 0);
    // Taking one word before the second add leaves the iterator in the middle of the first set,
    // which must then go on with auto.
    EXPECT_STREQ(it.next(), "car");
    // Sets added later come after the words already handed out.
    it.add(t, "cat", 0);
    EXPECT_STREQ(it.next(), "auto");
    EXPECT_STREQ(it.next(), "cat");
    EXPECT_STREQ(it.next(), "feline");
    EXPECT_EQ(it.next(), nullptr);
    // Asking again past the end still gives null and does not start over.
    EXPECT_EQ(it.next(), nullptr);

    XString text;
    // The capital is lowered and the & removed, while the ~ stays in the text.
    SynonymIterator::searchText(text, "Car&~");
    EXPECT_STREQ(text.c_str(), "car~");
}

TEST_F(UserThesaurusTest, KeepsSetsAndEntriesInStep)
{
    UserThesaurus t;
    t.addSet(words({"car", "auto"}));
    t.addSet(words({" ", "", "\t"}));            // nothing left: no set
    t.addSet(words({"boat", "ship"}));
    t.addSet(words({"cat", "feline", "line\nend"}));
    ASSERT_EQ(t.setCount(), 3);
    // The line feed inside the word was stored as a blank. The file keeps one set to a line, so a
    // raw line feed would break the set apart when read back.
    EXPECT_GE(t.find("line end"), 0);

    // Any word of a set will do to remove all of it: ship takes boat along, and set 2 moves down
    // to 1.
    ASSERT_EQ(t.removeSetOf(t.find("ship")), 0);
    ASSERT_EQ(t.setCount(), 2);
    EXPECT_EQ(t.find("boat"), -1);
    const UserThesaurusEntry &cat = t.entry(t.find("cat"));
    EXPECT_EQ(cat.set, 1);                        // renumbered
    XString error;
    EXPECT_EQ(t.verify(error), 0) << error.c_str();

    // Deep copies: the original's removal leaves the copy whole.
    UserThesaurus copy(t);
    // Filled by assignment, where copy above uses the copy constructor, so both ways of copying
    // are covered.
    UserThesaurus assigned;
    assigned = t;
    t.removeSetOf(t.find("car"));
    t.clear();
    for (const UserThesaurus *c : {&copy, &assigned}) {
        EXPECT_EQ(entryWords(*c),
                  (std::vector<std::string>{"auto", "car", "cat", "feline", "line end"}));
        EXPECT_EQ(c->verify(error), 0) << error.c_str();
        EXPECT_NE(c->entry(0).word, nullptr);
    }

    // The two indexes just outside the valid range, one at each end. Both calls return -1, remove
    // nothing and report the failed condition to the host.
    EXPECT_EQ(copy.removeSetOf(-1), -1);
    EXPECT_EQ(copy.removeSetOf(copy.entryCount()), -1);
    ASSERT_FALSE(host.messages().empty());
    EXPECT_NE(host.last().text().find("(wordNum > -1) && (wordNum < getEntryCount())"),
              std::string::npos);
}

TEST_F(UserThesaurusTest, VerifyNamesTheFirstProblem)
{
    // Out of order and mismatched entries can only come from a file.
    struct Case {
        const char *entries;
        const char *error;
    };
    // The sets line is car auto, so 0 0 before 0 1 puts car ahead of auto, and 0 1 alone leaves
    // car without an entry.
    const Case cases[] = {
        {"0 0\n0 1\n", "Items out of order: # 0 and # 1"},
        {"0 1\n", "Missing word: car"},
    };
    for (const Case &c : cases) {
        UserThesaurus t;
        t.addSet(words({"car", "auto"}));
        XString error;
        ASSERT_EQ(t.verify(error), 0);
        // What load would see before it rebuilds: check it through a file
        // that only this case's lines make inconsistent.
        writeFile(path, std::string("Textrova User Thesaurus\ncar auto\n\n") + c.entries + "\n");
        host.clear();
        // Load still succeeds, because it rebuilds the entries. The problem found beforehand shows
        // only in the log, which is why the error text is searched for there.
        ASSERT_EQ(t.load(path.c_str()), 0);
        bool named = false;
        for (const std::string &line : host.logLines())
            named = named || line.find(c.error) != std::string::npos;
        EXPECT_TRUE(named) << c.error;
    }
}

TEST_F(UserThesaurusTest, DamagedFilesEndInAResult)
{
    // The size less one leaves out the terminating null, which is no part of the file.
    const std::string golden = std::string(kGolden, sizeof kGolden - 1);
    // Entries are sorted across both sets, so their set numbers alternate: auto, boat, car, motor
    // vehicle, ship.
    const std::string bigger = "Textrova User Thesaurus\ncar auto \"motor vehicle\"\nboat "
                               "ship\n\n0 1\n1 0\n0 0\n0 2\n1 1\n\n";
    for (const std::string &original : {golden, bigger})
        for (const damagedcopies::Copy &copy : damagedcopies::of(original, 2)) {
            writeFile(path, copy.bytes);
            UserThesaurus t;
            const int result = t.load(path.c_str());
            // Damage may leave a file readable or not, so either result will do. What must hold in
            // both cases is that the thesaurus verifies afterwards, even the empty one left by a
            // refused file.
            EXPECT_TRUE(result == 0 || result == -1) << copy.what;
            XString error;
            EXPECT_EQ(t.verify(error), 0) << copy.what << ": " << error.c_str();
            // The results are not compared. The look-ups are there to follow the entries into
            // their sets after a damaged load.
            lookUp(t, "car*");
            lookUp(t, "*");
        }
    // An overlong line is cut, never a crash.
    writeFile(path, "Textrova User Thesaurus\n" + std::string(20000, 'x') + " y\n\n");
    UserThesaurus t;
    ASSERT_EQ(t.load(path.c_str()), 0);
    ASSERT_EQ(t.setCount(), 1);
    // Of the 20000 letters the first 8192 are kept as the word, and the rest of the line does not
    // turn into a second set.
    EXPECT_EQ(std::string(t.set(0).getString(0)).size(), 8192u);
}

}  // namespace
