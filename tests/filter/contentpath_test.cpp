// Confinement of paths to the content root, and what may be opened by the
// desktop.
#include "filter/contentpath.h"

#include "filter/contentfile.h"

#include "filter/contentroot.h"

#include <gtest/gtest.h>

namespace {

// Checks the two gates a requested path goes through: ResolveContentPath, which turns a relative
// part into a real path inside the root or refuses it, and OpenableDocumentPath, which decides
// whether an opened file may go to the desktop. The fixture lays out a fresh temporary root for
// each test, with links that lead both inside and outside it. The name rules, IsDocumentName and
// IsPlainName, work on strings alone and are tested without files.
class ContentPath : public ::testing::Test {
protected:
    void SetUp() override
    {
        files_.write("docs/a.htm", "a");
        files_.write("docs/nbxother/b.htm", "b");
        files_.writeOutside("secret.txt", "s");
        // Two links lead out, one to a file and one to a folder, and the third is absolute but
        // lands inside. Links are thus judged by where they end, not refused for being links.
        files_.link("docs/out.txt", files_.outside() + "secret.txt");
        files_.link("docs/outdir", files_.outside());
        files_.link("docs/inside.htm", files_.root() + "docs/a.htm");
    }
    TempContentRoot files_;
};

TEST_F(ContentPath, ResolvesInsideTheRoot)
{
    const std::string root = files_.root();
    struct Case {
        const char *part;
        // When false, missing trailing components are accepted, but the part that does exist must
        // still resolve inside the root.
        bool mustExist;
        bool ok;
        std::string resolved;
    };
    // The same missing file is refused or resolved depending on mustExist alone. An empty part
    // names the root itself, and comes back without the closing slash that root carries.
    const Case cases[] = {
        {"docs/a.htm", true, true, root + "docs/a.htm"},
        {"docs\\a.htm", true, true, root + "docs/a.htm"},
        {"docs/./a.htm", true, true, root + "docs/a.htm"},
        {"docs//a.htm", true, true, root + "docs/a.htm"},
        {"docs/inside.htm", true, true, root + "docs/a.htm"},
        {"docs/missing.htm", true, false, ""},
        {"docs/missing.htm", false, true, root + "docs/missing.htm"},
        {"docs/nbxother/new/deeper.htm", false, true, root + "docs/nbxother/new/deeper.htm"},
        {"../outside/secret.txt", true, false, ""},
        {"docs/../docs/a.htm", true, false, ""},      // no ".." at all, even one that stays inside
        {"docs/%2e%2e/docs/a.htm", true, false, ""},
        {"docs/%2E%2E", false, false, ""},
        {"docs\\..\\..\\outside", false, false, ""},
        {"docs/..", false, false, ""},
        {"..", false, false, ""},
        {"docs/out.txt", true, false, ""},
        {"docs/outdir/secret.txt", true, false, ""},
        {"docs/outdir/missing.txt", false, false, ""},  // the way out is a link
        {"//server/share/x", false, false, ""},
        {"\\\\server\\share\\x", false, false, ""},
        {"c:/windows/x", false, false, ""},
        {"docs/a.htm%00.txt", false, false, ""},
        {"", true, true, files_.root().substr(0, root.size() - 1)},
    };
    for (const Case &c : cases) {
        // The preset text cannot equal an expected path, so an accepted case passes only if the
        // call really stored its result. For refused cases only the return value is compared.
        std::string resolved = "unchanged";
        EXPECT_EQ(ResolveContentPath(root, c.part, c.mustExist, resolved), c.ok) << c.part;
        if (c.ok) {
            EXPECT_EQ(resolved, c.resolved) << c.part;
        }
    }
    std::string resolved;
    // The root has to be a non-empty, absolute path that exists. A missing root is refused even
    // with mustExist false, which excuses only missing parts below it.
    EXPECT_FALSE(ResolveContentPath("", "docs/a.htm", true, resolved));
    EXPECT_FALSE(ResolveContentPath("relative/", "docs/a.htm", false, resolved));
    EXPECT_FALSE(ResolveContentPath(root + "nowhere/", "a.htm", false, resolved));
}

// The path handed to the desktop: resolved, of a regular file nobody may
// execute, with the name of a document.
std::string Openable(const std::string &root, const std::string &part)
{
    // The two refusals stay distinguishable: "(not opened)" means that Open itself failed, while
    // an empty string means that the file opened but must not go to the desktop.
    ContentFile file;
    return file.Open(root, part) ? OpenableDocumentPath(file) : "(not opened)";
}

TEST_F(ContentPath, OpenableDocumentsAreRegularFilesThatAreNoPrograms)
{
    const std::string root = files_.root();
    files_.write("tools/a.txt", "x", 0644);
    // Modes 0744, 0654 and 0645 set one execute bit each, for owner, group and others in turn, so
    // any single one must be enough to refuse the file.
    files_.write("tools/b.txt", "x", 0744);
    files_.write("tools/c.txt", "x", 0654);
    files_.write("tools/d.txt", "x", 0645);
    // These are written with mode 0644, so no execute bit can be the reason for refusal and the
    // name alone has to decide.
    const char *const programs[] = {"setup.EXE", "lib.dll", "run.sh", "start.desktop", "a.bat", "a.jar",
                                    "app.jnlp", "app.desktop ", "app.desktop.", "a.txt.", "a.txt ", "noextension"};
    for (const char *name : programs)
        files_.write(std::string("tools/") + name, "x", 0644);
    // The link's own name ends in .txt, but it resolves to start.desktop.
    files_.link("tools/viewer.txt", "start.desktop");
    EXPECT_EQ(Openable(root, "tools/a.txt"), root + "tools/a.txt");
    EXPECT_EQ(Openable(root, "docs/a.htm"), root + "docs/a.htm");
    EXPECT_EQ(Openable(root, "docs/inside.htm"), root + "docs/a.htm");
    EXPECT_EQ(Openable(root, "tools/b.txt"), "");
    EXPECT_EQ(Openable(root, "tools/c.txt"), "");
    EXPECT_EQ(Openable(root, "tools/d.txt"), "");
    for (const char *name : programs)
        EXPECT_EQ(Openable(root, std::string("tools/") + name), "") << name;
    // The name that counts is the one the desktop will see.
    EXPECT_EQ(Openable(root, "tools/viewer.txt"), "");
    // A folder already fails in Open, before its name is looked at.
    EXPECT_EQ(Openable(root, "tools"), "(not opened)");
    EXPECT_EQ(Openable(root, "tools/none.txt"), "(not opened)");
    EXPECT_EQ(Openable(root, "docs/out.txt"), "(not opened)");
}

// Only names whose extension has a document type in the filter's own table
// are opened; programs, scripts and launchers never, in any letter case and
// with any trailing blanks or dots.
TEST(ContentPathNames, DocumentNames)
{
    // Letter case does not matter, and only the last extension counts: archive.tar.txt is a text
    // file here, while a.txt.sh below is a script.
    for (const char *name : {"a.htm", "A.HTM", "a.txt", "a.pdf", "a.Doc", "a.rtf", "a.ppt", "a.gif", "a.jpg",
                             "a.tif", "archive.tar.txt"})
        EXPECT_TRUE(IsDocumentName(name)) << name;
    // The table is matched exactly, so a.html is refused although a.htm is accepted. A trailing
    // blank or dot is not trimmed to rescue a name either: "a.txt " fails like "a.exe...".
    for (const char *name : {"a.desktop", "a.DESKTOP", "a.desktop ", "a.desktop.", "a.desktop. .", "a.jnlp",
                             "a.JNLP ", "a.sh", "a.sh.", "a.Sh", "a.exe", "a.EXE...", "a.exe\t", "a.txt.",
                             "a.txt ", "a.html", "a.wav", "a.mov", "a.bmv", "a", "", ".", "txt", "a.txt.sh",
                             "a.js", "a.py", "a.jar", "a.bat"})
        EXPECT_FALSE(IsDocumentName(name)) << name;
}

TEST(ContentPathNames, PlainNames)
{
    EXPECT_TRUE(IsPlainName("htm"));
    // The empty name counts as plain, so a caller that needs a name has to check for that
    // separately.
    EXPECT_TRUE(IsPlainName(""));
    EXPECT_FALSE(IsPlainName("htm/../../x"));
    EXPECT_FALSE(IsPlainName("a\\b"));
    EXPECT_FALSE(IsPlainName(".."));
    // The explicit length 3 keeps the NUL inside the string; built from the literal alone, it
    // would end after "a" and be a plain name.
    EXPECT_FALSE(IsPlainName(std::string("a\0b", 3)));
}

}  // namespace
