// The debug log's folder listings.
#include "io/folderlisting.h"

#include "io/file.h"
#include "io/iotestdir.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

namespace {

// Fills a folder with a plain, a dot-named and a read-only file and a subfolder, lists it without
// and with access information, and searches both texts for columns and marks.
TEST(FolderListingTest, OneLinePerFileWithAttributesAndAccess)
{
    IoTestDir dir;
    dir.write("alpha.txt", std::string(1234, 'a'));
    dir.write(".secret", "s");
    chmod(dir.write("locked", "x").c_str(), 0444);
    mkdir(dir.file("folder").c_str(), 0700);

    XString listing(8192);
    appendFolderListing(listing, dir.path().c_str(), false);
    const std::string text(listing.c_str());
    // Four entries were made, but the subfolder gets no line, which leaves three.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
    // Five blanks and the name fill 20 columns, then a blank and the date.
    const std::size_t alpha = text.find("     alpha.txt      ");
    ASSERT_NE(alpha, std::string::npos) << text;
    EXPECT_EQ(text[alpha + 20], ' ');
    EXPECT_TRUE(text[alpha + 21] >= '0' && text[alpha + 21] <= '9') << text;
    EXPECT_NE(text.find("     1,234 \n", alpha), std::string::npos) << text;
    EXPECT_NE(text.find(".secret"), std::string::npos);
    EXPECT_NE(text.find("(hid)"), std::string::npos);
    EXPECT_EQ(text.find("folder"), std::string::npos);

    XString access(8192);
    appendFolderListing(access, dir.path().c_str(), true);
    const std::string withAccess(access.c_str());
    // Here the name opens the line and is padded to 20 columns: 9 characters and 11 blanks.
    EXPECT_NE(withAccess.find("\nalpha.txt           "), std::string::npos) << withAccess;
    EXPECT_NE(withAccess.find(" read access write access"), std::string::npos);
    // The listing holds none of the files open afterwards.
    File again;
    // An exclusive open fails while another handle is open, so it shows whether the access check
    // closed its files.
    EXPECT_EQ(again.open(dir.file("alpha.txt").c_str(), kModeCreateExclusive), 0) << again.getLastError();
}

}  // namespace
