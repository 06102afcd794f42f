// A user thesaurus written and read back is the same thesaurus: words that
// hold white space other than blanks, and files whose sets hold words of
// white space alone, which the loader drops as addSet does.
#include "search/userthesaurus.h"

#include "objects/containers/stringset.h"
#include "objects/strings/xstring.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// An unset or empty TMPDIR falls back to /tmp. The process id keeps test processes that run at the
// same time off each other's file, while the same stem gives the same path throughout one process.
std::string scratchPath(const char *stem)
{
    const char *tmp = std::getenv("TMPDIR");
    return std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/" + stem + "_" +
           std::to_string(getpid()) + ".DAT";
}

std::vector<std::vector<std::string>> setsOf(const UserThesaurus &t)
{
    std::vector<std::vector<std::string>> out;
    for (int32_t s = 0; s < t.setCount(); ++s) {
        out.emplace_back();
        for (int32_t w = 0; w < t.set(s).count(); ++w)
            out.back().emplace_back(t.set(s).getString(w));
    }
    return out;
}

std::vector<std::string> entryWords(const UserThesaurus &t)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < t.entryCount(); ++i)
        out.emplace_back(t.entry(i).word);
    return out;
}

struct RoundTrip {
    const char *name;
    std::string sets;  // the set lines as a file holds them
    // Expected after the first load and again after the reload, so one list pins both reading and
    // writing.
    std::vector<std::vector<std::string>> loaded;
};

TEST(ThesaurusRoundTrip, AWrittenThesaurusReadsBackTheSame)
{
    const std::string path = scratchPath("thesaurus_roundtrip");
    // In the first case the quoted tab drops out of its line and leaves car and auto, while the
    // line holding nothing else yields no set, so dog and hound become set 1. In the fourth, a
    // quote in the middle of a word opens nothing: only the blank splits the line, into two words.
    const RoundTrip cases[] = {
        {"a quoted tab is no word, and the sets after it stay",
         "car auto \"\t\"\n\"\t\"\ndog hound\n",
         {{"car", "auto"}, {"dog", "hound"}}},
        {"a word that ends in a tab keeps it", "\"\xff\t\" other\nlast set\n",
         {{"\xff\t", "other"}, {"last", "set"}}},
        {"a tab inside a word", "a\tb c\n", {{"a\tb", "c"}}},
        {"a quote inside a word with a tab, and one that ends the line", "eut\t\"motor] x\ny\t\"z\t\n",
         {{"eut\t\"motor]", "x"}, {"y\t\"z\t"}}},
        {"blanks and a form feed in quotes", "\"motor vehicle\" \"x\fy\" \"   \"\n",
         {{"motor vehicle", "x\fy"}}},
    };
    for (const RoundTrip &c : cases) {
        SCOPED_TRACE(c.name);
        // The temporary stream closes at the end of the statement, so the bytes are in the file
        // before load opens it.
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            << UserThesaurus::kHeader << "\n" << c.sets << "\n";
        UserThesaurus first;
        ASSERT_EQ(first.load(path.c_str()), 0);
        EXPECT_EQ(setsOf(first), c.loaded);
        XString error;
        EXPECT_EQ(first.verify(error), 0) << error.c_str();
        // Overwrites the handmade file, so the second load sees only what write produced.
        ASSERT_EQ(first.write(path.c_str()), 0);
        UserThesaurus second;
        ASSERT_EQ(second.load(path.c_str()), 0);
        EXPECT_EQ(setsOf(second), c.loaded);
        EXPECT_EQ(entryWords(second), entryWords(first));
    }
    std::remove(path.c_str());
}

}  // namespace
