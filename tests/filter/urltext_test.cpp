// The small URL operations of the policy.
#include "filter/urltext.h"

#include <gtest/gtest.h>

namespace {

TEST(UrlText, ProgramUrlsAndPageExtensions)
{
    // Only the path decides, in either case of letters: the .htm in the query on the next line
    // does not hide the DLL, and the .exe in the query after it does not make a page a program.
    EXPECT_TRUE(IsProgramUrl("http://x/program/search.exe"));
    EXPECT_TRUE(IsProgramUrl("http://x/program/Search.DLL?a=b.htm"));
    EXPECT_FALSE(IsProgramUrl("http://x/program/search.htm?run=a.exe"));
    // A bare word without a dot has no extension, even when it spells one.
    EXPECT_FALSE(IsProgramUrl("exe"));
    EXPECT_TRUE(IsPageExtension("htm"));
    EXPECT_TRUE(IsPageExtension("CLA"));
    EXPECT_TRUE(IsPageExtension("pdf"));
    EXPECT_FALSE(IsPageExtension("html"));
    EXPECT_FALSE(IsPageExtension("gif"));
}

TEST(UrlText, SingleSlashRepair)
{
    EXPECT_EQ(RepairSingleSlash("http:/www.example.com/"), "http://www.example.com/");
    EXPECT_EQ(RepairSingleSlash("HTTP:/x"), "HTTP://x");
    EXPECT_EQ(RepairSingleSlash("http://www.example.com/"), "http://www.example.com/");
    // With nothing behind the slash there is no host to repair towards, so the text comes back as
    // it was.
    EXPECT_EQ(RepairSingleSlash("http:/"), "http:/");
    EXPECT_EQ(RepairSingleSlash("images/a.gif"), "images/a.gif");
}

TEST(UrlText, Schemes)
{
    // Two slashes are not needed: "http:x" counts, and the name may hold plus, minus and dot.
    for (const char *url : {"http://x/", "https://x/", "file:///etc/passwd", "FTP://x", "javascript:alert(1)",
                            "svn+ssh://x", "a-b.c:x", "http:x"})
        EXPECT_TRUE(HasUrlScheme(url)) << url;
    for (const char *url : {"images/a.gif", "/a:b", "1http://x", "", ":x", "a b:c", "www.example.com/x:y", "x"})
        EXPECT_FALSE(HasUrlScheme(url)) << url;
}

TEST(UrlText, SplitUrl)
{
    UrlParts parts = SplitUrl("http://www.example.com:8080/news/today.htm");
    EXPECT_EQ(parts.host, "www.example.com");
    EXPECT_EQ(parts.port, 8080u);
    EXPECT_EQ(parts.path, "/news/today.htm");
    parts = SplitUrl("http://www.example.com");
    EXPECT_EQ(parts.host, "www.example.com");
    EXPECT_EQ(parts.port, 80u);
    EXPECT_EQ(parts.path, "/");
    // A port above 65535 falls back to 80 but is still cut off the host; the missing scheme does
    // no harm.
    parts = SplitUrl("www.example.com:99999/x");
    EXPECT_EQ(parts.host, "www.example.com");
    EXPECT_EQ(parts.port, 80u);
    EXPECT_EQ(parts.path, "/x");
    parts = SplitUrl("http://h:x1/");
    EXPECT_EQ(parts.port, 80u);
}

TEST(UrlText, CaseAndEscapes)
{
    EXPECT_TRUE(StartsWithNoCase("HTTP://Content.Nubix/x", "http://content.nubix/"));
    // The text is one character shorter than the prefix, so the comparison must stop at its end.
    EXPECT_FALSE(StartsWithNoCase("http://content.nubi", "http://content.nubix/"));
    EXPECT_TRUE(EndsWithNoCase("/a/NBXMISC0/Bookmark.htm", "/nbxmisc0/bookmark.htm"));
    EXPECT_FALSE(EndsWithNoCase("bookmark.htm", "/nbxmisc0/bookmark.htm"));
    // The byte C4 lies outside ASCII and must pass unchanged, whatever the locale.
    EXPECT_EQ(ToLowerAscii("A\xC4z"), "a\xC4z");
    EXPECT_EQ(PercentDecode("%2e%2E/a%20b%"), "../a b%");
    // An escape without two hex digits stays as written.
    EXPECT_EQ(PercentDecode("%zz%4"), "%zz%4");
    // The dot belongs to the folder, so the file itself has no extension.
    EXPECT_EQ(ExtensionOf("/a.b/c"), "");
    EXPECT_EQ(ExtensionOf("/a/c.tar.gz"), "gz");
    EXPECT_EQ(ExtensionOf("docs\\x.htm"), "htm");
}

}  // namespace
