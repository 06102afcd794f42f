// Every built-in importer is registered by one call, in the order that
// decides ties: each document of the fixtures goes to its own reader by
// its content alone, and a text no reader claims to the last-resort one.
#include "import/builtin/builtinviewers.h"

#include "import/importfile.h"
#include "import/typecodes.h"
#include "tests/import/plaintextsetup.h"
#include "tests/import/wordrecall.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(BuiltinViewersTest, EachFixtureGoesToItsOwnReader)
{
    registerPlainTextViewers();
    struct Case {
        const char *file;
        const char *name;
        int32_t code;
    } cases[] = {
        {"lo-features.rtf", "Microsoft RTF", TypeCode::kRtf},
        {"abiword-rtf-named.doc", "Microsoft RTF", TypeCode::kRtf},
        {"amipro.sam", "Ami Pro", TypeCode::kAmiPro},
        {"multimate.dox", "Multimate", TypeCode::kMultimate},
        {"multimate-v4.dox", "Multimate", TypeCode::kMultimate},
        {"hypertext.htx", "Textrova Hypertext", TypeCode::kHypertext},
        {"wordstar5.ws", "WordStar 5 or later", TypeCode::kWordStar5},
        {"wp5-notes.wp", "WordPerfect 5.x", TypeCode::kWordPerfect5},
        {"wp6-features.wp", "WordPerfect 6.x", TypeCode::kWordPerfect6},
        // Like older WordStar files, WordPerfect 4.2 ones are chosen only
        // through a file type entry.
        {"wp42-notes.wp", "Ansi", TypeCode::kAnsi},
        {"ws2000.ws2", "WordStar 2000", TypeCode::kWordStar2000},
        // Older WordStar files have no signature: only a file type entry
        // chooses their reader.
        {"wordstar-old.ws", "Ansi", TypeCode::kAnsi},
        {"text-cp1252-crlf.txt", "Ansi", TypeCode::kAnsi},
        {"handmade-html4.html", "HTML", TypeCode::kHtml},
        // Compound files take the type their members' readers name.
        {"word97-features.doc", "Microsoft Word 97", TypeCode::kWordProcessor},
        {"lo-slides.ppt", "Microsoft PowerPoint", TypeCode::kPresentation},
        {"lo-biff8.xls", "Microsoft Excel 97", TypeCode::kSpreadsheet2},
        {"gnumeric-biff7.xls", "Microsoft Excel", TypeCode::kSpreadsheet},
    };
    for (const Case &c : cases) {
        ImportFile file;
        ASSERT_EQ(file.openFile(testData(c.file).c_str()), 0) << c.file;
        EXPECT_STREQ(file.getTypeName(), c.name) << c.file;
        EXPECT_EQ(file.getTypeCode(), c.code) << c.file;
    }
}

TEST(BuiltinViewersTest, ASecondRegistrationChangesNothing)
{
    registerPlainTextViewers();
    registerViewers();
    ImportFile file;
    ASSERT_EQ(file.openFile(testData("amipro.sam").c_str()), 0);
    EXPECT_STREQ(file.getTypeName(), "Ami Pro");
}

// Word documents, spreadsheets and presentations read through the
// compound-document importer and their stream readers give back the words
// an independent extractor found in them.
TEST(BuiltinViewersTest, OfficeStreamsReadThroughTheirCompoundFile)
{
    registerPlainTextViewers();
    const Alphabet alphabet;
    const struct {
        const char *name;
        const char *extension;
    } files[] = {{"lo-biff8", ".xls"}, {"gnumeric-biff7", ".xls"}, {"lo-slides", ".ppt"},
                 {"word97-features", ".doc"}, {"word97-long", ".doc"}};
    for (const auto &f : files) {
        const std::string name = f.name;
        const std::string extension = f.extension;
        ImportFile file;
        ASSERT_EQ(file.openFile(testData(name + extension).c_str()), 0) << name;
        const std::vector<std::string> engine = wordrecall::engineWords(file, alphabet);
        const std::vector<std::string> expected = wordrecall::sourceWords(testData(name + ".expected.txt"));
        ASSERT_GT(expected.size(), 50u) << name;
        EXPECT_GE(wordrecall::bagRecall(expected, engine), 0.95) << name;
    }
}

}  // namespace
