#include "objects/text/stemruletable.h"

#include "objects/strings/xstring.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>

namespace {

// A rule file in the test's temporary folder, removed at the end.
class RuleFile {
public:
    explicit RuleFile(const std::string &text)
    {
        char name[] = "/tmp/stemrulesXXXXXX";
        const int fd = mkstemp(name);
        path_ = name;
        if (fd >= 0) {
            if (write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
                path_.clear();
            close(fd);
        }
    }
    ~RuleFile() { std::remove(path_.c_str()); }
    const char *path() const { return path_.c_str(); }

private:
    std::string path_;
};

std::string stemmed(const StemRuleTable &table, const char *word)
{
    XString w(word);
    table.stem(w);
    return w.c_str();
}

TEST(StemRuleTable, EmptyTableChangesNothing)
{
    StemRuleTable table;
    XString w("walking");
    EXPECT_EQ(table.stem(w), 0);
    EXPECT_STREQ(w.c_str(), "walking");
    EXPECT_EQ(table.stemPrefix(w), 7);
    EXPECT_STREQ(w.c_str(), "walking");
}

TEST(StemRuleTable, ParsesRuleLines)
{
    struct Case {
        const char *line;
        int result;
        int minStem;
        const char *suffix, *replacement;
    } cases[] = {
        {"3+ing -> ", 0, 3, "ing", ""},
        {"ies -> y", 0, 0, "ies", "y"},
        {"  2+ sses  ->  ss ", 0, 2, "sses", "ss"},
        {"0+ed -> ", 0, 0, "0+ed", ""},             // number 0: the whole line is the rule
        {"+ly -> ", 0, 0, "+ly", ""},
        {"ing->", 0, 0, "in", ""},                  // the character before "->" goes
        {"3+ing => x", -1, 0, "", ""},
        {"-> x", 1, 0, "", ""},                     // empty suffix: not stored
        {"3+abcdefghij -> x", 1, 0, "", ""},        // suffix of 10 characters
        {"3+ab -> abcdefghij", 1, 0, "", ""},
        {"3+abcdefghi -> abcdefghi", 0, 3, "abcdefghi", "abcdefghi"},
    };
    for (const Case &c : cases) {
        StemRuleTable table;
        EXPECT_EQ(table.addRuleText(c.line), c.result) << c.line;
        if (c.result != 0) {
            EXPECT_EQ(table.count(), 0) << c.line;
            continue;
        }
        ASSERT_EQ(table.count(), 1) << c.line;
        EXPECT_EQ(table.rule(0).minStem, c.minStem) << c.line;
        EXPECT_STREQ(table.rule(0).suffix, c.suffix) << c.line;
        EXPECT_STREQ(table.rule(0).replacement, c.replacement) << c.line;
    }
}

TEST(StemRuleTable, StemsByRulesInFileOrder)
{
    StemRuleTable ponies;
    ponies.addRuleText("ies -> y");
    ponies.addRuleText("s -> ");
    StemRuleTable swapped;
    swapped.addRuleText("s -> ");
    swapped.addRuleText("ies -> y");
    EXPECT_EQ(stemmed(ponies, "ponies"), "pony");
    EXPECT_EQ(stemmed(swapped, "ponies"), "ponie");

    StemRuleTable ing;
    ing.addRuleText("3+ing -> ");
    EXPECT_EQ(stemmed(ing, "walking"), "walk");
    XString sing("sing");
    EXPECT_EQ(ing.stem(sing), -1);  // shorter than 3 + 3
    EXPECT_STREQ(sing.c_str(), "sing");
    XString xing("xxxing");
    EXPECT_EQ(ing.stem(xing), 0);
    EXPECT_STREQ(xing.c_str(), "xxx");
    // No rule ends in 'k': the table refuses at once.
    XString walk("walk");
    EXPECT_EQ(ing.stem(walk), -1);
    XString empty("");
    EXPECT_EQ(ing.stem(empty), -1);
}

TEST(StemRuleTable, RulesThatUndoEachOtherStop)
{
    StemRuleTable table;
    table.addRuleText("ab -> cd");
    table.addRuleText("cd -> ab");
    XString w("xxab");
    EXPECT_EQ(table.stem(w), 0);
    // 512 applications of the first rule, 512 of the second: back to "ab".
    EXPECT_STREQ(w.c_str(), "xxab");
}

TEST(StemRuleTable, StemPrefixIsSharedByEveryForm)
{
    StemRuleTable table;
    table.addRuleText("3+ies -> y");
    table.addRuleText("3+s -> ");
    XString w("ponies");
    EXPECT_EQ(table.stemPrefix(w), 3);  // "pony" and "ponies" share "pon"
    EXPECT_STREQ(w.c_str(), "pon");
    XString cats("cats");
    EXPECT_EQ(table.stemPrefix(cats), 3);
    EXPECT_STREQ(cats.c_str(), "cat");
}

TEST(StemRuleTable, LoadsFilesAndSavesThemBack)
{
    RuleFile file(
        "* a comment with -> inside\n"
        "a->b\n"                       // four characters: skipped
        "3+ing -> \r\n"
        "ies -> y\n"
        "2+" + std::string(100, 's') + " -> \n"   // a long line: suffix too long
        "-----\n"
        "4+ed -> \n");
    StemRuleTable table;
    ASSERT_EQ(table.load(file.path()), 0);
    ASSERT_EQ(table.count(), 2);
    EXPECT_STREQ(table.fileName(), file.path());
    EXPECT_EQ(stemmed(table, "walking"), "walk");

    RuleFile copy("");
    ASSERT_EQ(table.save(copy.path()), 0);
    std::ifstream in(copy.path());
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "3+ing -> \nies -> y\n");
    StemRuleTable again;
    ASSERT_EQ(again.load(copy.path()), 0);
    EXPECT_EQ(again.count(), 2);
}

std::string fileText(const char *path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every form a rule can take saves to a file that loads back to the same
// rules in the same order, the forms that a plain line would lose (too
// short to be read, or taken for a comment) included.
TEST(StemRuleTable, SavedRulesLoadBackTheSame)
{
    const char *const forms[] = {
        "3+ing -> ",                          // minimum stem, empty replacement
        "ies -> y",                           // no minimum stem
        "s -> ",                              // one character removed: a short line
        "5 -> ",                              // the same with a digit
        "+ -> ",
        "*s -> y",                            // a line that begins as a comment
        "*x -> ",
        "-3+ed -> ",                          // negative minimum stem
        "32767+abcdefghi -> abcdefghi",       // the largest of each field
        "-32768+z -> q",
        "0+ed -> ",                           // a 0 in front is part of the suffix
        "+ly -> ",
        "2++x -> y",                          // a suffix that begins with '+'
        "x+5 -> y+z",
        "a b -> c d",                         // blanks inside
        "\xe4t -> \xe9",                      // 8-bit characters
        "ab- -> >c",                          // arrow characters next to the arrow
        "x -> a->b",                          // an arrow inside the replacement
        "a\rb -> c",                          // a carriage return inside
        "----x -> ----",                      // dashes short of the end mark
        "12x -> ab",                          // a leading number without '+'
    };
    StemRuleTable table;
    for (const char *form : forms)
        ASSERT_EQ(table.addRuleText(form), 0) << form;
    ASSERT_EQ(table.count(), static_cast<int32_t>(sizeof forms / sizeof forms[0]));

    RuleFile file("");
    ASSERT_EQ(table.save(file.path()), 0);
    StemRuleTable again;
    ASSERT_EQ(again.load(file.path()), 0);
    ASSERT_EQ(again.count(), table.count()) << fileText(file.path());
    for (int32_t i = 0; i < table.count(); ++i) {
        EXPECT_EQ(again.rule(i).minStem, table.rule(i).minStem) << forms[i];
        EXPECT_STREQ(again.rule(i).suffix, table.rule(i).suffix) << forms[i];
        EXPECT_EQ(again.rule(i).suffixLength, table.rule(i).suffixLength) << forms[i];
        EXPECT_STREQ(again.rule(i).replacement, table.rule(i).replacement) << forms[i];
        EXPECT_EQ(again.rule(i).replacementLength, table.rule(i).replacementLength) << forms[i];
    }
    // Rules that read well as plain lines are written as plain lines.
    const std::string text = fileText(file.path());
    EXPECT_EQ(text.compare(0, 18, "3+ing -> \nies -> y"), 0) << text;
    EXPECT_NE(text.find("\n s -> \n"), std::string::npos) << text;

    // Stemming with the loaded rules gives what the saved ones gave.
    for (const char *word : {"walking", "ponies", "cats", "ab-", "*s", "a b"})
        EXPECT_EQ(stemmed(again, word), stemmed(table, word)) << word;
}

// A rule that no line of the file can carry fails the save, and the file
// keeps what it held.
TEST(StemRuleTable, SaveRefusesRulesNoLineCanCarry)
{
    const char *const uncarried[] = {
        "a----- -> b",     // would end the rule list
        "x -> -----",
        "a\nb -> c",       // would split into two lines
        "x -> y\nz",
    };
    for (const char *form : uncarried) {
        StemRuleTable table;
        ASSERT_EQ(table.addRuleText("ies -> y"), 0);
        ASSERT_EQ(table.addRuleText(form), 0) << form;
        RuleFile file("3+ing -> \n");
        EXPECT_EQ(table.save(file.path()), -1) << form;
        EXPECT_EQ(fileText(file.path()), "3+ing -> \n") << form;
    }
}

TEST(StemRuleTable, LoadFailures)
{
    StemRuleTable table;
    EXPECT_EQ(table.load("/nonexistent/STEMMING.DAT"), -1);
    EXPECT_EQ(table.count(), 0);
    EXPECT_EQ(table.load(nullptr), -1);

    RuleFile broken("3+ing -> \nies => y\ns -> \n");
    EXPECT_EQ(table.load(broken.path()), -1);
    EXPECT_EQ(table.count(), 1);  // the rule before the bad line stays
    EXPECT_EQ(stemmed(table, "walking"), "walk");

    RuleFile onlyAfterEnd("-----\n3+ing -> \n");
    EXPECT_EQ(table.load(onlyAfterEnd.path()), 0);
    EXPECT_EQ(table.count(), 0);

    std::string many;
    for (int i = 0; i < 120; ++i)
        many += "x" + std::to_string(i) + " -> y\n";
    RuleFile full(many);
    EXPECT_EQ(table.load(full.path()), 0);
    EXPECT_EQ(table.count(), StemRuleTable::kMaxRules);
}

TEST(StemRuleTable, RandomFileBytesNeverBreakTheTable)
{
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        std::string bytes(random() % 600, '\0');
        for (char &c : bytes)
            c = "3+-> abs\n\r*-"[random() % 12];
        if (round % 3 == 0)
            for (char &c : bytes)
                if (random() % 5 == 0)
                    c = static_cast<char>(random());
        RuleFile file(bytes);
        StemRuleTable table;
        table.load(file.path());
        ASSERT_LE(table.count(), StemRuleTable::kMaxRules);
        XString w("abababsss");
        table.stem(w);
        table.stemPrefix(w);
    }
}

TEST(StemRuleTable, DefaultRuleFileConflatesCommonForms)
{
    StemRuleTable table;
    ASSERT_EQ(table.load(TRV_SOURCE_DIR "/data/STEMMING.DAT"), 0);
    EXPECT_GT(table.count(), 10);
    const char *groups[][4] = {
        {"WALK", "WALKS", "WALKING", "WALKED"},
        {"PONY", "PONIES", "PONY", "PONIES"},
        {"HOPE", "HOPED", "HOPING", "HOPES"},
        {"box", "boxes", "box", "boxes"},
        {"happy", "happiness", "happily", "happy"},
    };
    for (const auto &group : groups) {
        const std::string first = stemmed(table, group[0]);
        for (const char *form : group) {
            EXPECT_EQ(stemmed(table, form), first) << form;
            // Every form begins with the prefix the search scans from.
            XString prefix(form);
            table.stemPrefix(prefix);
            for (const char *other : group)
                EXPECT_EQ(std::string(other).compare(0, prefix.length(), prefix.c_str()), 0)
                    << other << " vs prefix " << prefix.c_str();
        }
    }
}

}  // namespace
