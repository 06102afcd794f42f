// Text links: the encoded form both ways, the option parser under it, the
// image field, and resolveLinkFile on a scratch tree.
#include "import/optionparser.h"
#include "import/textformat.h"
#include "import/textline.h"
#include "import/textlink.h"
#include "io/iotestdir.h"
#include "plaintextsetup.h"
#include "trie/citetable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <sys/stat.h>

namespace {

// The conversion to std::string copies the characters before the local XString is destroyed.
std::string formatted(const TextLink &link)
{
    XString out(2048);
    link.format(out);
    return out.c_str();
}

TEST(TextLink, FormsOfTheItems)
{
    TextLink link;
    link.setPosition(1234);
    EXPECT_EQ("*@1234 ", formatted(link));
    link.fileName() = "report.doc";
    // Turning the flag on keeps the number set before, so 1234 is written again, now after the
    // file name.
    link.setPositionFlag(true);
    EXPECT_EQ("*Freport.doc *@1234 ", formatted(link));
    link.setPosition(5);
    link.fileName() = "report.doc";
    EXPECT_EQ("*Freport.doc *@5 ", formatted(link));

    // Setting an item number starts the link afresh: the file name and the position are gone, and
    // getPosition() gives -1. A file name therefore has to be assigned after the number.
    link.setItemNumber(42);
    EXPECT_EQ("*X42 ", formatted(link));
    EXPECT_EQ(42, link.getItemNumber());
    EXPECT_EQ(-1, link.getPosition());

    link.setJump("top", "x.htm");
    link.setCFlag();
    EXPECT_EQ("*Fx.htm *C *Jtop ", formatted(link));
    // A new jump also drops the C flag and the file name of the one before.
    link.setJump("top", "");
    EXPECT_EQ("*Jtop ", formatted(link));

    link.clear();
    link.altName() = "other";
    link.setWValue(-7);
    EXPECT_EQ("*Eother *W-7 ", formatted(link));
    link.fileName() = "f";
    EXPECT_EQ("*Ff *W-7 ", formatted(link)); // E only without a file name
}

TEST(TextLink, ParsesLettersInAnyCaseWithBlanks)
{
    struct Case {
        const char *text;
        const char *file;
        uint32_t flags;
        // Position and item number share value(); the flag tells which of them it is, as with
        // kPosition and 1234 or kItemNumber and 3.
        int32_t value;
        const char *jump;
    };
    // Text without a leading separator is a file name as a whole, inner blanks included. A number
    // too large for 32 bits stops at INT32_MAX, and a sign is accepted.
    const Case cases[] = {
        {"*@1234 ", "", TextLink::kPosition, 1234, ""},
        {"*f  a.doc  *x 3", "a.doc", TextLink::kItemNumber, 3, ""},
        {"plain name.doc", "plain name.doc", 0, 0, ""},
        {"*Fx.htm *C *Jtop ", "x.htm", TextLink::kCFlag | TextLink::kJump, 0, "top"},
        {"*Fa *Fb ", "b", 0, 0, ""},                        // the later item wins
        {"*Fa *Q junk *@12x ", "a", TextLink::kPosition, 12, ""}, // leading digits
        {"*Fa * *X1 ", "a", 0, 0, ""},                      // a separator letter ends
        {"*Fa *", "a", 0, 0, ""},                           // trailing separator
        {"*@99999999999 ", "", TextLink::kPosition, INT32_MAX, ""},
        {"*@-5 ", "", TextLink::kPosition, -5, ""},
    };
    for (const Case &c : cases) {
        TextLink link;
        link.parse(c.text);
        EXPECT_STREQ(c.file, link.fileName().c_str()) << c.text;
        EXPECT_EQ(c.flags, link.flags()) << c.text;
        EXPECT_EQ(c.value, link.value()) << c.text;
        EXPECT_STREQ(c.jump, link.jumpName().c_str()) << c.text;
    }
}

TEST(TextLink, ImageField)
{
    ImageLinkInfo image;
    image.fileName = "/doc/a.wp";
    image.offset = 0x1A0;
    image.length = 0x40;
    // The type field must have room for these three characters and the terminator.
    std::strcpy(image.type, "TIF");
    TextLink link;
    link.setImage(image);
    // The parts are separated by 0x1f, with offset and length in hex without a prefix: 0x1A0
    // becomes 1a0. The literal is split before 40 because the escape would otherwise take in those
    // digits.
    EXPECT_EQ(std::string("*G/doc/a.wp\x1f") + "1a0\x1f" "40\x1f" "TIF ", formatted(link));

    TextLink back;
    back.parse(formatted(link).c_str());
    ASSERT_TRUE(back.isImage());
    ImageLinkInfo read;
    ASSERT_EQ(0, back.getImage(read));
    EXPECT_STREQ("/doc/a.wp", read.fileName.c_str());
    EXPECT_EQ(0x1A0u, read.offset);
    EXPECT_EQ(0x40u, read.length);
    EXPECT_STREQ("TIF", read.type);

    back.parse("*Gname\x1f" "1 ");
    EXPECT_EQ(-1, back.getImage(read)); // parts missing

    TextFormat format;
    format.startLine();
    makeImageLink(image, format);
    format.startLine();
    XString target;
    // The link is the first thing put on the line, so its opening code is at byte 0 and the hidden
    // target must equal the encoded form.
    ASSERT_EQ(0, format.getLine().getLinkTarget(target, 0));
    EXPECT_EQ(formatted(link), std::string(target.c_str()));
}

TEST(TextLink, RandomLinksSurviveFormatThenParse)
{
    // The fixed seed gives the same links on every run, so a failing round can be repeated.
    std::mt19937 random(20261226);
    // The star is the separator itself, so names containing it test that it comes back as part of
    // the value.
    const std::string alphabet = "abcXYZ09 .*-_/\\#";
    for (int round = 0; round < 2000; ++round) {
        auto name = [&](std::size_t most) {
            std::string s;
            const std::size_t n = 1 + random() % most;
            for (std::size_t i = 0; i < n; ++i)
                s += alphabet[random() % alphabet.size()];
            // Blanks at the ends are trimmed by the form; inner ones stay.
            while (!s.empty() && s.front() == ' ')
                s.erase(0, 1);
            while (!s.empty() && s.back() == ' ')
                s.pop_back();
            // A name of blanks only would be empty after trimming; n takes its place so that there
            // is something to write.
            return s.empty() ? std::string("n") : s;
        };
        TextLink link;
        const std::string file = name(60), jump = name(20);
        // The upper half of the unsigned range turns negative here, so signed numbers are covered
        // too.
        const int32_t value = static_cast<int32_t>(random());
        switch (round % 3) {
        case 0:
            link.setPosition(value);
            link.fileName() = file.c_str();
            break;
        case 1:
            link.setJump(jump.c_str(), file.c_str());
            link.setCFlag();
            break;
        default:
            link.setItemNumber(value);
            // No file name is set in this case, because the alternative name is written only
            // without one and would otherwise be lost.
            link.altName() = file.c_str();
            link.setWValue(value / 3);
            break;
        }
        TextLink back;
        back.parse(formatted(link).c_str());
        EXPECT_EQ(formatted(link), formatted(back)) << file;
        // The parts are compared as well, since two equal forms could both lack the same part.
        EXPECT_STREQ(link.fileName().c_str(), back.fileName().c_str());
        EXPECT_STREQ(link.altName().c_str(), back.altName().c_str());
        EXPECT_STREQ(link.jumpName().c_str(), back.jumpName().c_str());
        EXPECT_EQ(link.flags(), back.flags());
        EXPECT_EQ(link.value(), back.value());
        EXPECT_EQ(link.wValue(), back.wValue());
    }
}

TEST(TextLink, AssignmentCopiesTheParts)
{
    TextLink a, b;
    a.setJump("j", "f.htm");
    a.setWValue(9);
    a.setHitCount(4);
    b = a;
    EXPECT_EQ(formatted(a), formatted(b));
    // The count is read directly, so the check does not depend on whether the written form carries
    // it.
    EXPECT_EQ(4, b.hitCount());
}

TEST(OptionParser, LimitsAndSeparators)
{
    OptionParser options;
    std::string many;
    for (int i = 0; i < 40; ++i)
        many += "*A" + std::to_string(i) + " ";
    // Options beyond the limit are dropped without an error: 40 are given and kMaxOptions are
    // kept.
    EXPECT_EQ(OptionParser::kMaxOptions, options.parse(many.c_str()));
    EXPECT_STREQ("29", options.valueAt(29));
    // The lookup ignores case and returns the first of several options with the same letter.
    EXPECT_EQ(0, options.find('a'));
    EXPECT_EQ(-1, options.find('b'));

    // A text as long as the block itself is refused, and the options of the previous parse are
    // gone as well.
    EXPECT_EQ(-1, options.parse(std::string(OptionParser::kBlockSize, 'x').c_str()));
    EXPECT_EQ(0, options.count());

    // Each parser has its own separator: a link parsed meanwhile does not
    // change it.
    OptionParser other;
    other.setSeparator('/');
    TextLink link;
    link.parse("*Fa *X1 ");
    EXPECT_EQ(2, other.parse("/a one /b two"));
    EXPECT_STREQ("one", other.valueAt(0));
    EXPECT_EQ('B', other.letterAt(1));

    // A doubled separator is one character of the value.
    EXPECT_EQ(2, options.parse("*Fa**b*c "));
    // The value runs on through the doubled star to the single one, which starts option C even
    // with no blank before it.
    EXPECT_STREQ("a*b", options.valueAt(0));
    EXPECT_EQ('C', options.letterAt(1));
    EXPECT_STREQ("", options.valueAt(1));
}

TEST(ResolveLinkFile, FindsTheSiblingElseFails)
{
    IoTestDir dir;
    ASSERT_TRUE(dir.ok());
    ASSERT_EQ(0, mkdir(dir.file("docs").c_str(), 0700));
    ASSERT_EQ(0, mkdir(dir.file("docs/sub").c_str(), 0700));
    dir.write("docs/other.doc", "x");
    dir.write("docs/sub/deep.doc", "x");
    dir.write("docs/star*.doc", "x");
    // This file is never created; the base only supplies the directory in which names are looked
    // up.
    const std::string base = dir.file("docs/a.doc");

    XString name("other.doc");
    EXPECT_EQ(0, resolveLinkFile(name, base.c_str()));
    EXPECT_EQ(dir.file("docs/other.doc"), std::string(name.c_str()));

    // Backslashes count as directory separators, so the file is found one level below the base's
    // directory.
    name = "sub\\deep.doc"; // written on Windows
    EXPECT_EQ(0, resolveLinkFile(name, base.c_str()));
    EXPECT_EQ(dir.file("docs/sub/deep.doc"), std::string(name.c_str()));

    name = "/nowhere/else/other.doc"; // the name part beside the base
    EXPECT_EQ(0, resolveLinkFile(name, base.c_str()));
    EXPECT_EQ(dir.file("docs/other.doc"), std::string(name.c_str()));

    name = "star*.doc";
    EXPECT_EQ(0, resolveLinkFile(name, base.c_str()));
    EXPECT_EQ(dir.file("docs/star*.doc"), std::string(name.c_str()));

    // As a pattern this would match star*.doc, so -1 shows that the star is compared as a plain
    // character.
    name = "s*.doc"; // never a pattern
    EXPECT_EQ(-1, resolveLinkFile(name, base.c_str()));
    name = "missing.doc";
    EXPECT_EQ(-1, resolveLinkFile(name, base.c_str()));
    // A failed search leaves the name as it was.
    EXPECT_STREQ("missing.doc", name.c_str());

    name = dir.file("docs/other.doc").c_str(); // exists as it is
    EXPECT_EQ(0, resolveLinkFile(name, base.c_str()));
    EXPECT_EQ(dir.file("docs/other.doc"), std::string(name.c_str()));
    // A blank name names no file and still returns 0, so success alone does not mean that a file
    // was found.
    name = "   ";
    EXPECT_EQ(0, resolveLinkFile(name, base.c_str()));
}

TEST(ImportFileLink, OpensWhatTheLinkNames)
{
    // The viewers are registered before the first file is opened below.
    registerPlainTextViewers();
    IoTestDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string path = dir.write("a.txt", "one two three\r\n");
    TextLink link;
    // The path goes in as it is, so it must contain no single star, which would start another
    // option.
    link.parse(("*F" + path + " ").c_str());
    XString error;
    ImportFile *file = ImportFile::openItem(nullptr, link, error);
    ASSERT_NE(nullptr, file);
    EXPECT_STREQ(path.c_str(), file->name().c_str());
    // The caller owns the file that openItem() returns.
    delete file;

    // The number turns the link into one to a container member, and the null first argument means
    // there is no container to take it from.
    link.setItemNumber(1); // a member, but no container is open
    EXPECT_EQ(nullptr, ImportFile::openItem(nullptr, link, error));
    EXPECT_STREQ("Unable to extract file", error.c_str());

    link.parse(("*F" + dir.file("missing.txt") + " ").c_str());
    EXPECT_EQ(nullptr, ImportFile::openItem(nullptr, link, error));
    // Only the presence of a message is checked here, not its wording.
    EXPECT_FALSE(error.isBlank());

    ImportFile plain;
    link.parse(("*F" + path + " *@1 ").c_str());
    EXPECT_EQ(0, plain.open(link));
    EXPECT_EQ(1, plain.fileInfo()->highlighted); // a link to hits marks them
    // A second object keeps the mark set by the first link from influencing this result.
    ImportFile unmarked;
    link.parse(("*F" + path + " ").c_str());
    EXPECT_EQ(0, unmarked.open(link));
    EXPECT_EQ(0, unmarked.fileInfo()->highlighted);
}

} // namespace
