// WordNet read from its files: the relation table, data lines, locating a
// database, the synsets and pointers of real lemmas beside what Debian's wn
// prints for them, the console, hostile data files, and the tried flag of
// the engine instance's slot.
#include "search/wordnet/wordnet.h"

#include "search/synonymiterator.h"
#include "search/synonymset.h"
#include "objects/status/abortcheck.h"
#include "search/wordnet/wnrelation.h"
#include "search/wordnet/wnsynset.h"
#include "tests/search/wordnettesthelp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <regex>
#include <sstream>

namespace {

// ---- a small database written from synset texts -----------------------

// Data lines whose leading offsets are their own byte offsets. Each text
// is the line after the offset; the first line is a licence line.
std::string dataFile(const std::vector<std::string> &rests, std::vector<int32_t> &offsets)
{
    // The licence line is 42 bytes long with its newline, so the first record begins at offset 42
    // and no record lies at 0.
    std::string out = "  1 This data file was written by a test.\n";
    offsets.clear();
    for (const std::string &rest : rests) {
        char head[16];
        // The size is taken before the record is appended, so it is the record's own byte offset.
        // Eight digits and a blank fit in head with its terminator: a size of 42 gives "00000042
        // ".
        std::snprintf(head, sizeof head, "%08zu ", out.size());
        offsets.push_back(static_cast<int32_t>(out.size()));
        out += head + rest + "\n";
    }
    return out;
}

// The expected side of a comparison: one sense as wn prints it. parseWn sets offset to -1 until it
// has read the line in braces.
struct Sense {
    int32_t offset = 0;
    std::vector<std::string> words;
    std::vector<int32_t> targets;   // the direct "=>" lines
};

std::string trimmed(const std::string &s)
{
    // For a string of blanks or an empty one both searches give npos, and substr would throw on
    // that, so this case returns an empty string instead.
    const size_t b = s.find_first_not_of(' ');
    const size_t e = s.find_last_not_of(' ');
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// The senses of the block of wn's output headed "... of POS LEMMA".
bool parseWn(const std::string &output, const std::string &pos, const std::string &lemma,
             std::vector<Sense> &senses)
{
    // Senses are added only inside a matching block, so a false result leaves the vector empty.
    senses.clear();
    std::istringstream in(output);
    std::string line;
    // Compared with the end of a heading: for "noun" and "car" a heading ending in " of noun car"
    // matches, while one ending in " of noun racing car" does not.
    const std::string header = " of " + pos + " " + lemma;
    bool inBlock = false, found = false;
    int32_t countLines = 0;   // "N senses of X": a second one starts a variant's block
    // Matches a note in parentheses together with the blanks before it, so "galore(ip)" becomes
    // "galore", the form synonymWords gives.
    const std::regex note("\\s*\\([^)]*\\)");
    while (std::getline(in, line)) {
        const bool isHeader = line.find(" of ") != std::string::npos &&
                              (line.rfind("Synonyms", 0) == 0 || line.rfind("Similarity of", 0) == 0 ||
                               line.rfind("Hyponyms of", 0) == 0);
        if (isHeader) {
            // The length is tested first because the subtraction would wrap on a shorter line and
            // compare would throw.
            inBlock = line.size() >= header.size() &&
                      line.compare(line.size() - header.size(), header.size(), header) == 0;
            // Stays true once a matching heading was seen, even after later headings or a
            // variant's count line end the block.
            found = found || inBlock;
            countLines = 0;
            continue;
        }
        if (!inBlock)
            continue;
        // The increment stands last, so just the count lines raise it. The first, such as "8
        // senses of run", passes; a second one closes the block, which keeps a variant's senses
        // out of the lemma's own.
        if (line.find(" of ") != std::string::npos && line.find("sense") != std::string::npos &&
            line.rfind("Sense ", 0) != 0 && ++countLines > 1) {
            inBlock = false;
            continue;
        }
        if (line.rfind("Sense ", 0) == 0) {
            senses.emplace_back();
            // Marks the offset as unread. With the default 0 the test for the braces line below
            // would fail and the sense would stay empty.
            senses.back().offset = -1;
            continue;
        }
        // Text between the heading and the first "Sense" line belongs to no sense.
        if (senses.empty())
            continue;
        Sense &sense = senses.back();
        if (line.rfind("{", 0) == 0 && sense.offset < 0) {
            // atoi stops at the closing brace and reads leading zeros as decimal: "{00000042} a,
            // b" gives offset 42 and the words a and b.
            sense.offset = std::atoi(line.c_str() + 1);
            std::string words = std::regex_replace(line.substr(line.find('}') + 1), note, "");
            size_t start = 0;
            for (;;) {
                const size_t comma = words.find(", ", start);
                // After the last comma the search gives npos, and npos minus start is still longer
                // than what remains, so substr takes the rest of the line.
                sense.words.push_back(trimmed(words.substr(start, comma - start)));
                if (comma == std::string::npos)
                    break;
                start = comma + 2;
            }
        } else if (line.rfind("       => {", 0) == 0) {
            // Seven blanks and "=> {" make 11 characters, so the number starts there. The prefix
            // has to match exactly, which leaves out targets that are indented deeper.
            sense.targets.push_back(std::atoi(line.c_str() + 11));
        }
    }
    return found;
}

std::vector<std::string> synonymWords(const Synset &synset)
{
    // Copied into a vector so that gtest can compare and print it. The order is kept, so a
    // comparison also checks the word order.
    StringSet words;
    synset.synonymWords(words);
    std::vector<std::string> out;
    for (int32_t i = 0; i < words.count(); ++i)
        out.push_back(words.getString(i));
    return out;
}

std::vector<int32_t> targetsOf(const Synset &synset, const char *symbol)
{
    // Compares the symbol of the resolved table row, not the text of the data file: a verb's '@'
    // pointer is found under "@v". The result is sorted so that the order of pointers does not
    // matter.
    std::vector<int32_t> out;
    for (int32_t i = 0; i < synset.pointers.count(); ++i)
        if (std::strcmp(synset.pointers[i].relation->symbol, symbol) == 0)
            out.push_back(synset.pointers[i].targetOffset);
    std::sort(out.begin(), out.end());
    return out;
}

bool ofPart(char synsetType, char letter)
{
    // Satellite adjectives have the type 's' but count as adjectives here, since wn lists both
    // under one part of speech.
    return synsetType == letter || (letter == 'a' && synsetType == 's');
}

}  // namespace

TEST(WordNetRelations, TableAndSymbols)
{
    // Pins the first and last rows, so a row added or removed without adjusting
    // kWordNetRelationCount is noticed.
    const WordNetRelation *rows = wordNetRelations();
    EXPECT_STREQ(rows[0].name, "None");
    EXPECT_STREQ(rows[kWordNetRelationCount - 1].symbol, "sy");
    // The same symbol gives another row for a verb than for a noun. Symbols without a row for the
    // type give the "None" row, whose symbol is a blank; "sy" does so too, although the table's
    // last row carries it.
    const struct {
        const char *symbol;
        char type;
        const char *name;
        const char *shownAs;
    } cases[] = {
        {"!", 'n', "Antonym", "!"},        {"@", 'n', "Hypernym", "@"},
        {"@", 'v', "Hypernym", "@v"},      {"~", 'v', "Hyponym", "~v"},
        {"~", 'n', "Hyponym", "~"},        {"%p", 'n', "Part holonym", "%p"},
        {"&", 'a', "Similar to", "&"},     {"\\", 'a', "Derived from", "\\"},
        {"@i", 'n', "None", " "},          {"+", 'v', "None", " "},
        {"sy", 'n', "None", " "},          {"", 'n', "None", " "},
    };
    for (const auto &c : cases) {
        const WordNetRelation *row = relationOf(c.symbol, c.type);
        EXPECT_STREQ(row->name, c.name) << c.symbol;
        EXPECT_STREQ(row->symbol, c.shownAs) << c.symbol;
    }
    // A symbol that already has its verb suffix is found without naming a type.
    EXPECT_STREQ(relationOf("@v")->description, "To %s is one way to ___");
    char name[Synset::kPosNameSize];
    // 's' shares the name of 'a', and an unknown letter comes back as its own name.
    const struct { char letter; const char *name; } names[] = {
        {'n', "noun"}, {'v', "verb"}, {'a', "adjective"}, {'s', "adjective"}, {'r', "adverb"}, {'x', "x"}};
    for (const auto &n : names) {
        partOfSpeechName(n.letter, name, sizeof name);
        EXPECT_STREQ(name, n.name);
    }
}

TEST(WordNetSynset, ParsesLinesAndTrustsNoCount)
{
    const std::string lines[] = {
        // A verb line with frames: '@' and '~' become the verb rows.
        "01926329 38 v 02 run 0 go_fast 1 003 @ 02055667 v 0000 ~ 01926984 v 0102 + 00293977 n 0101 "
        "01 + 02 00 | move fast by using one's feet; \"Don't run--you'll be out of breath\"  ",
        // An adjective with a marker, no gloss.
        "01552162 00 s 01 galore(ip) 0 001 & 01551633 a 0000",
        // Counts far above what follows.
        "00000042 03 n 01 lone 0 9999 @ 00000001 | the rest  ",
        "00000043 03 n ff lone 0 | the rest  ",
    };
    // One object is parsed again and again, so a parse has to clear what the one before it left:
    // the pointer count goes from 3 to 1 to 0.
    Synset s;
    ASSERT_EQ(s.parse(lines[0].c_str(), static_cast<int32_t>(lines[0].size())), 0);
    EXPECT_EQ(s.offset, 1926329);
    EXPECT_EQ(s.lexFile, 38);
    EXPECT_EQ(s.synsetType, 'v');
    EXPECT_STREQ(s.posName, "verb");
    ASSERT_EQ(s.words.count(), 2);
    // The underscore of "go_fast" has become a blank.
    EXPECT_STREQ(s.words.getString(1), "go fast");
    EXPECT_EQ(s.lexIds[1], 1);
    ASSERT_EQ(s.pointers.count(), 3);
    EXPECT_STREQ(s.pointers[0].relation->symbol, "@v");
    EXPECT_STREQ(s.pointers[1].relation->symbol, "~v");
    // The field 0102 splits into source word 01 and target word 02.
    EXPECT_EQ(s.pointers[1].sourceWord, 1);
    EXPECT_EQ(s.pointers[1].targetWord, 2);
    EXPECT_EQ(s.pointers[2].targetPartOfSpeech, 'n');
    // The description joins the words with commas, then adds a colon and the gloss without its
    // trailing blanks. The frames before the bar are left out.
    EXPECT_STREQ(s.description.c_str(),
                 "run, go fast: move fast by using one's feet; \"Don't run--you'll be out of breath\"");

    ASSERT_EQ(s.parse(lines[1].c_str(), static_cast<int32_t>(lines[1].size())), 0);
    EXPECT_STREQ(s.posName, "adjective");
    // Without a gloss there is no colon. The marker stays in the description, while synonymWords
    // below cuts it.
    EXPECT_STREQ(s.description.c_str(), "galore(ip)");
    EXPECT_EQ(synonymWords(s), std::vector<std::string>{"galore"});

    ASSERT_EQ(s.parse(lines[2].c_str(), static_cast<int32_t>(lines[2].size())), 0);
    // The pointer is kept although its part of speech and word numbers are missing, and the gloss
    // after the bar is still found.
    EXPECT_EQ(s.pointers.count(), 1);    // 9999 announced over two tokens
    EXPECT_EQ(s.pointers[0].targetOffset, 1);
    EXPECT_STREQ(s.description.c_str(), "lone: the rest");
    ASSERT_EQ(s.parse(lines[3].c_str(), static_cast<int32_t>(lines[3].size())), 0);
    EXPECT_EQ(s.words.count(), 1);       // 0xff words announced
    EXPECT_EQ(s.pointers.count(), 0);

    // A long gloss survives copying into a list.
    const std::string longLine = "00000044 03 n 01 lone 0 000 | " + std::string(3000, 'g');
    ASSERT_EQ(s.parse(longLine.c_str(), static_cast<int32_t>(longLine.size())), 0);
    SynsetList list;
    list.add(s);
    list.add(s);
    // Six characters of "lone: " and 3000 of gloss.
    EXPECT_EQ(list[1].description.length(), 3006);

    // An empty line, blanks, an offset that is no number, and a line that ends before its type
    // must fail, not give a half-filled synset.
    for (const char *bad : {"", "   ", "abc 03 n", "00000042 03"})
        EXPECT_EQ(s.parse(bad, static_cast<int32_t>(std::strlen(bad))), -1) << bad;
}

TEST(WordNetDatabase, LocatesInTheOrderGiven)
{
    const std::string root = wntest::makeFolder("wnlocate");
    ::mkdir((root + "/app").c_str(), 0755);
    ::mkdir((root + "/app/home").c_str(), 0755);
    ::mkdir((root + "/app/WORDNET").c_str(), 0755);
    ::mkdir((root + "/env").c_str(), 0755);
    ::mkdir((root + "/cwd").c_str(), 0755);
    ::mkdir((root + "/cwd/DICT").c_str(), 0755);
    ::mkdir((root + "/empty").c_str(), 0755);
    // The working folder and the environment belong to the whole process, so both are kept here
    // and put back at the end for the tests that follow.
    char saved[4096];
    ASSERT_NE(::getcwd(saved, sizeof saved), nullptr);
    const char *oldEnv = std::getenv("WNSEARCHDIR");
    // Copied because a later setenv may invalidate the pointer getenv returned.
    const std::string keptEnv = oldEnv != nullptr ? oldEnv : "";

    WordNet wn;
    // This folder does not exist yet. The places are filled from the last searched to the first,
    // so each new hit proves precedence over those filled before: DICT in the working folder, the
    // working folder, the variable, WORDNET two levels above, the path itself.
    const std::string given = root + "/app/home/WordNet";
    // An empty working folder and no variable leave the search nothing to find.
    ASSERT_EQ(::chdir((root + "/empty").c_str()), 0);
    ::unsetenv("WNSEARCHDIR");
    EXPECT_EQ(wn.locate(given.c_str()), -1);

    // Each step found only once the earlier ones hold nothing.
    wntest::writeFile(root + "/cwd/DICT/data.noun", "");
    ASSERT_EQ(::chdir((root + "/cwd").c_str()), 0);
    ASSERT_EQ(wn.locate(given.c_str()), 0);
    EXPECT_EQ(std::string(wn.folder().c_str()), root + "/cwd/DICT");
    // The name of the file found decides the naming scheme: data.noun means Unix names, noun.dat
    // means DOS names. An empty file is enough for locating.
    EXPECT_EQ(wn.fileNames(), wnFileNames::kUnix);

    wntest::writeFile(root + "/cwd/noun.dat", "");
    ASSERT_EQ(wn.locate(given.c_str()), 0);
    EXPECT_EQ(std::string(wn.folder().c_str()), root + "/cwd");
    EXPECT_EQ(wn.fileNames(), wnFileNames::kDos);

    wntest::writeFile(root + "/env/noun.dat", "");
    ::setenv("WNSEARCHDIR", (root + "/env").c_str(), 1);
    ASSERT_EQ(wn.locate(given.c_str()), 0);
    EXPECT_EQ(std::string(wn.folder().c_str()), root + "/env");
    ::setenv("WNSEARCHDIR", "   ", 1);
    // A variable of blanks counts as not set, so the search moves on to the working folder.
    ASSERT_EQ(wn.locate(given.c_str()), 0);
    EXPECT_EQ(std::string(wn.folder().c_str()), root + "/cwd");
    ::setenv("WNSEARCHDIR", (root + "/env").c_str(), 1);

    wntest::writeFile(root + "/app/WORDNET/noun.dat", "");
    ASSERT_EQ(wn.locate(given.c_str()), 0);
    EXPECT_EQ(std::string(wn.folder().c_str()), root + "/app/WORDNET");

    ::mkdir(given.c_str(), 0755);
    wntest::writeFile(given + "/data.noun", "");
    ASSERT_EQ(wn.locate(given.c_str()), 0);
    EXPECT_EQ(std::string(wn.folder().c_str()), given);
    // A blank path starts at the environment variable.
    ASSERT_EQ(wn.locate(""), 0);
    // Both folders derived from the given path still hold files here, so the result shows that a
    // blank path skips them.
    EXPECT_EQ(std::string(wn.folder().c_str()), root + "/env");

    // Data files alone: nothing to look words up with, so not open.
    EXPECT_EQ(wn.open(given.c_str()), -1);
    EXPECT_FALSE(wn.isOpen());

    if (oldEnv != nullptr)
        ::setenv("WNSEARCHDIR", keptEnv.c_str(), 1);
    else
        ::unsetenv("WNSEARCHDIR");
    // Has to come before the removal, because the working folder lies inside the tree.
    ASSERT_EQ(::chdir(saved), 0);
    wntest::removeTree(root);
}

// A database of three synsets with DOS names, and the data files damaged
// in the ways a hostile copy could be.
class SmallDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Offsets are known once the lines are laid out, so the pointers start as eight zeros and
        // are filled in afterwards. The three records lie at 42, 141 and 211.
        folder_ = wntest::makeFolder("wnsmall");
        data_ = dataFile({"05 n 02 ice_cream 0 icecream 0 002 @ 00000000 n 0000 ~ 00000000 n 0000 | frozen dessert  ",
                          "05 n 01 sherbet 0 001 @ 00000000 n 0000 | a frozen dessert  ",
                          "05 n 01 frozen_dessert 0 000 | any dessert that is frozen  "},
                         offsets_);
        // The pointers name the real offsets of the lines.
        auto patch = [this](size_t line, size_t nth, int32_t target) {
            size_t at = 0;
            for (size_t i = 0; i <= line; ++i)
                at = data_.find('\n', at) + 1;
            size_t p = at;
            // Finds the nth pointer that is still a placeholder; a patched one no longer matches,
            // which shifts the numbering of the rest.
            for (size_t i = 0; i <= nth; ++i)
                p = data_.find(" 00000000 n", p + 1);
            char digits[16];
            // Eight digits replace eight, so no line moves and the offsets stay true.
            std::snprintf(digits, sizeof digits, "%08d", target);
            data_.replace(p + 1, 8, digits);
        };
        // Afterwards ice_cream has its hypernym at 211 and its hyponym at 141, and sherbet has its
        // hypernym at 211.
        patch(0, 0, offsets_[2]);
        patch(0, 0, offsets_[1]);   // the first unpatched one is now the second pointer
        patch(1, 0, offsets_[2]);
        wntest::writeFile(folder_ + "/noun.dat", data_);
        char index[512];
        // The lemmas stand in byte order, as in a WordNet index, which differs from the order of
        // the data lines; hence the arguments 2, 0, 1.
        std::snprintf(index, sizeof index,
                      "  1 licence\nfrozen_dessert n 1 0 1 1 %08d  \nice_cream n 1 2 @ ~ 1 0 %08d  \n"
                      "sherbet n 1 1 @ 1 %08d  \n",
                      offsets_[2], offsets_[0], offsets_[1]);
        wntest::writeFile(folder_ + "/noun.idx", index);
    }
    void TearDown() override { wntest::removeTree(folder_); }

    std::string folder_;
    std::string data_;
    std::vector<int32_t> offsets_;
};

TEST_F(SmallDatabase, LooksUpWithRelatedAndPrints)
{
    WordNet wn;
    ASSERT_EQ(wn.open(folder_.c_str()), 0);
    EXPECT_FALSE(wn.usesFastIndex());
    SynsetList synsets;
    // The term matches the lemma ice_cream in spite of its capitals and blank.
    ASSERT_EQ(wn.collectSynonyms("Ice Cream", synsets, nullptr, true), 0);
    // The direct synset comes first, then its related synsets in the order of its pointers, each
    // marked with the relation that led to it.
    ASSERT_EQ(synsets.count(), 3);
    EXPECT_STREQ(synsets[0].relation->symbol, "sy");
    EXPECT_EQ(synonymWords(synsets[0]), (std::vector<std::string>{"ice cream", "icecream"}));
    EXPECT_STREQ(synsets[1].relation->name, "Hypernym");
    EXPECT_EQ(synsets[1].offset, offsets_[2]);
    EXPECT_STREQ(synsets[2].relation->name, "Hyponym");
    EXPECT_EQ(synsets[2].offset, offsets_[1]);

    std::ostringstream shown;
    WordNet::printSynset(shown, synsets[1]);
    EXPECT_EQ(shown.str(), "Hypernym noun {frozen dessert } \"frozen dessert: any dessert that is frozen\"");

    // An abort answer stops before the first synset.
    AbortCheck stop(nullptr, [](void *) -> int32_t { return 1; }, 0);
    SynsetList none;
    // An aborted search still returns 0, so callers must look at the count; -1 below means that
    // the word was not found.
    EXPECT_EQ(wn.collectSynonyms("ice cream", none, &stop, true), 0);
    EXPECT_EQ(none.count(), 0);
    EXPECT_EQ(wn.lookup("vanilla", none, nullptr), -1);
    EXPECT_EQ(wn.readSynset('x', offsets_[0], synsets[0]), -1);
    EXPECT_EQ(wn.readSynset('v', offsets_[0], synsets[0]), -1);   // no verb file
}

// As a thesaurus, WordNet hands each synset on as a synonym set.
TEST_F(SmallDatabase, AnswersAsAThesaurus)
{
    WordNet wn;
    ASSERT_EQ(wn.open(folder_.c_str()), 0);
    SynonymIterator iterator(nullptr);
    // Called through the base class, as an engine that knows only thesauri would call it.
    ThesaurusInterface &thesaurus = wn;
    thesaurus.addSynonyms("ice cream", iterator, nullptr, 1);
    ASSERT_EQ(iterator.setCount(), 3);
    const SynonymSet &direct = iterator.set(0);
    EXPECT_STREQ(direct.word.c_str(), "");
    EXPECT_STREQ(direct.relationSymbol, "sy");
    EXPECT_STREQ(direct.label, "noun");
    EXPECT_EQ(direct.partOfSpeech, 'n');
    ASSERT_EQ(direct.words.count(), 2);
    EXPECT_STREQ(direct.words.getString(0), "ice cream");
    EXPECT_STREQ(direct.words.getString(1), "icecream");
    // The synset's description is handed on as the source, and its part-of-speech name as the
    // label.
    EXPECT_STREQ(direct.source.c_str(), "ice cream, icecream: frozen dessert");
    EXPECT_STREQ(iterator.set(1).relationSymbol, "@");
    EXPECT_STREQ(iterator.set(1).words.getString(0), "frozen dessert");
    // Without related words only the direct synset.
    SynonymIterator direct_only(nullptr);
    thesaurus.addSynonyms("ice cream", direct_only, nullptr, 0);
    EXPECT_EQ(direct_only.setCount(), 1);
}

TEST_F(SmallDatabase, ConsoleAsksForFolderThenWords)
{
    WordNet wn;
    // The first folder fails and brings the folder prompt again; the second opens. The blank line
    // stands before ice_cream, so that word must stay unread.
    std::istringstream in("/no/such/folder\n" + folder_ + "\nsherbet\nvanilla\n\nice_cream\n");
    std::ostringstream out;
    wn.runConsole(in, out);
    const std::string text = out.str();
    EXPECT_EQ(text.find("WordNet directory: WordNet directory: Enter word, blank line to quit: "), 0u);
    EXPECT_NE(text.find("noun {sherbet } \"sherbet: a frozen dessert\"\n"
                        "    Hypernym noun {frozen dessert } "),
              std::string::npos);
    // A word without synsets prints nothing before the next prompt.
    EXPECT_NE(text.find("\"\nEnter word, blank line to quit: Enter word, blank line to quit: "), std::string::npos);
    EXPECT_EQ(text.find("ice cream"), std::string::npos);   // the blank line ended it
}

TEST_F(SmallDatabase, HostileDataFilesEndInAResultOrAFailure)
{
    // Offsets outside the file, inside a line, and a stale index.
    {
        WordNet wn;
        ASSERT_EQ(wn.open(folder_.c_str()), 0);
        Synset s;
        // Offset 0 lies in the licence line and 280 is the end of the file. At 144, three bytes
        // into a record, the text reads "00141 05 n", whose number disagrees with the offset asked
        // for, so it must be refused.
        for (int32_t offset : {-1, 0, 5, offsets_[1] + 3, static_cast<int32_t>(data_.size()),
                               static_cast<int32_t>(data_.size()) + 1000, INT32_MAX})
            EXPECT_EQ(wn.readSynset('n', offset, s), -1) << offset;
        EXPECT_EQ(wn.readSynset('n', offsets_[1], s), 0);
    }
    const struct {
        const char *what;
        std::string bytes;
    } damaged[] = {
        {"truncated", data_.substr(0, static_cast<size_t>(offsets_[1]) + 20)},
        {"bit-flipped", [this] {
             std::string d = data_;
             // Flips one bit in every 13th byte from 7 on: bit 7 of byte 7, bit 4 of byte 20. The
             // damage is the same in each run, so a failure can be repeated.
             for (size_t i = 7; i < d.size(); i += 13)
                 d[i] = static_cast<char>(d[i] ^ (1 << (i % 8)));
             return d;
         }()},
        {"counts over two tokens", data_.substr(0, static_cast<size_t>(offsets_[1])) +
                                       std::to_string(offsets_[1]).insert(0, 8 - std::to_string(offsets_[1]).size(), '0') +
                                       " 05 n 9999 a 0\n"},
        {"a 1 MB line", data_.substr(0, static_cast<size_t>(offsets_[1])) +
                            std::string(data_, static_cast<size_t>(offsets_[1]), 30) +
                            std::string(1 << 20, 'x') + "\n"},
    };
    // The index is left as it was, so its offsets are stale for the damaged data. Truncation
    // leaves 161 bytes, which puts frozen_dessert at 211 beyond the end.
    for (const auto &d : damaged) {
        wntest::writeFile(folder_ + "/noun.dat", d.bytes);
        WordNet wn;
        ASSERT_EQ(wn.open(folder_.c_str()), 0) << d.what;
        for (const char *word : {"ice_cream", "sherbet", "frozen_dessert"}) {
            SynsetList synsets;
            const int result = wn.lookupWithRelated(word, synsets, true);
            // Either answer will do, since damage may or may not hit the record asked for. What
            // matters is that lookups end and that synsets handed out start inside the file.
            EXPECT_TRUE(result == 0 || result == -1) << d.what;
            for (int32_t i = 0; i < synsets.count(); ++i)
                EXPECT_LT(synsets[i].offset, static_cast<int32_t>(d.bytes.size())) << d.what;
        }
    }
    // The 1 MB line is refused whole, not parsed in part.
    WordNet wn;
    // Relies on the long line being the last entry of the table above, as its file is the one
    // still on disk.
    ASSERT_EQ(wn.open(folder_.c_str()), 0);
    Synset s;
    EXPECT_EQ(wn.readSynset('n', offsets_[1], s), -1);
    // The intact record before the long line can still be read.
    EXPECT_EQ(wn.readSynset('n', offsets_[0], s), 0);
}

// ---- Debian's WordNet 3.0 beside wn ----------------------------------------

class DebianWordNet : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running, so wn_ is not used unopened.
        if (!wntest::haveWn())
            GTEST_SKIP() << "Debian's wordnet and wordnet-base are not installed";
        ASSERT_EQ(wn_.open(wntest::kDebianFolder), 0);
    }

    // The lemma's synsets of one part of speech against `wn LEMMA -o
    // -syns<p>`; false when wn shows no block for the lemma itself.
    bool compareSenses(const std::string &lemma, char letter)
    {
        // Gives wn's option and the name its headings use, which parseWn needs. A letter outside
        // the four makes at() throw.
        static const std::map<char, std::pair<const char *, const char *>> kOptions = {
            {'n', {"-synsn", "noun"}}, {'v', {"-synsv", "verb"}}, {'a', {"-synsa", "adj"}}, {'r', {"-synsr", "adv"}}};
        const auto &option = kOptions.at(letter);
        std::vector<Sense> senses;
        if (!parseWn(wntest::run({"wn", lemma, "-o", option.first}), option.second, lemma, senses))
            return false;
        SynsetList all;
        // The result is not checked here: a miss leaves the list empty and shows up in the
        // comparison of counts. The lookup covers the parts of speech together, so the list is
        // filtered next.
        wn_.lookup(lemma.c_str(), all, nullptr);
        // These point into the list above, which must not change while they are in use.
        std::vector<const Synset *> ours;
        for (int32_t i = 0; i < all.count(); ++i)
            if (ofPart(all[i].synsetType, letter))
                ours.push_back(&all[i]);
        EXPECT_EQ(ours.size(), senses.size()) << lemma << ' ' << letter;
        for (size_t i = 0; i < ours.size() && i < senses.size(); ++i) {
            // Senses are compared by position, so their order has to agree with wn's as well as
            // their content.
            EXPECT_EQ(ours[i]->offset, senses[i].offset) << lemma << " sense " << i + 1;
            EXPECT_EQ(synonymWords(*ours[i]), senses[i].words) << lemma << " sense " << i + 1;
            std::vector<int32_t> expected = senses[i].targets;
            std::sort(expected.begin(), expected.end());
            if (letter == 'n') {
                EXPECT_EQ(targetsOf(*ours[i], "@"), expected) << lemma << " sense " << i + 1;
            }
            if (letter == 'v') {
                EXPECT_EQ(targetsOf(*ours[i], "@v"), expected) << lemma << " sense " << i + 1;
                // No verb pointer may be left under the noun row.
                EXPECT_TRUE(targetsOf(*ours[i], "@").empty()) << lemma;
            }
        }
        if (letter == 'n') {
            // Hyponyms: wn shows only the senses that have some.
            std::vector<Sense> hyponyms;
            // A lemma without hyponyms may have no block at all, so the result is ignored and the
            // list stays empty.
            parseWn(wntest::run({"wn", lemma, "-o", "-hypon"}), "noun", lemma, hyponyms);
            std::map<int32_t, std::vector<int32_t>> byOffset;
            for (Sense &h : hyponyms) {
                std::sort(h.targets.begin(), h.targets.end());
                byOffset[h.offset] = h.targets;
            }
            // Looking up an offset that wn did not show creates an empty list, so such a sense
            // must have no hyponyms on our side either.
            for (const Synset *s : ours)
                EXPECT_EQ(targetsOf(*s, "~"), byOffset[s->offset]) << lemma << ' ' << s->offset;
        }
        return true;
    }

    WordNet wn_;
};

TEST_F(DebianWordNet, NamedLemmasMatchWn)
{
    EXPECT_EQ(wn_.fileNames(), wnFileNames::kUnix);
    EXPECT_TRUE(compareSenses("car", 'n'));
    EXPECT_TRUE(compareSenses("ice_cream", 'n'));
    EXPECT_TRUE(compareSenses("good", 'n'));
    EXPECT_TRUE(compareSenses("good", 'a'));
    EXPECT_TRUE(compareSenses("good", 'r'));
    EXPECT_TRUE(compareSenses("galore", 'a'));
    EXPECT_TRUE(compareSenses("run", 'v'));

    // A term with a blank comes back with blanks; markers are cut.
    SynsetList synsets;
    ASSERT_EQ(wn_.collectSynonyms("Ice Cream", synsets, nullptr, false), 0);
    EXPECT_EQ(synonymWords(synsets[0]), (std::vector<std::string>{"ice cream", "icecream"}));
    synsets.clear();
    ASSERT_EQ(wn_.lookup("galore", synsets, nullptr), 0);
    for (int32_t i = 0; i < synsets.count(); ++i)
        for (const std::string &w : synonymWords(synsets[i]))
            EXPECT_EQ(w.find('('), std::string::npos) << w;
    // The longest lines of the noun file (law: 12,972 bytes) are read whole.
    synsets.clear();
    ASSERT_EQ(wn_.lookup("law", synsets, nullptr), 0);
    // Counts pointers because they come before the gloss and fill the long lines: a line cut at a
    // small buffer would lose most of them.
    int32_t most = 0;
    for (int32_t i = 0; i < synsets.count(); ++i)
        most = std::max(most, synsets[i].pointerCount());
    EXPECT_GT(most, 400);
}

TEST_F(DebianWordNet, SampledLemmasMatchWn)
{
    for (const auto &[letter, file] : std::vector<std::pair<char, const char *>>{
             {'n', "index.noun"}, {'v', "index.verb"}, {'a', "index.adj"}, {'r', "index.adv"}}) {
        const std::vector<std::string> all = wntest::lemmas(std::string(wntest::kDebianFolder) + "/" + file);
        ASSERT_GT(all.size(), 300u);
        // Spreads the sample over the file: 1000 lemmas give a step of 3. The assertion above
        // keeps the step at 1 or more, without which the loop would not advance.
        const size_t step = all.size() / 300;
        int32_t compared = 0;
        for (size_t i = 0; i < all.size() && compared < 300; i += step)
            if (compareSenses(all[i], letter))
                ++compared;
        // Lemmas for which wn shows no block of their own are not counted, and the rounded step
        // may leave few spare ones, so ten may be missing. Differences in content are reported by
        // compareSenses itself.
        EXPECT_GE(compared, 290) << file;
    }
}
