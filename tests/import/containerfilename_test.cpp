/*
 * Checks how a path into nested containers is built, taken apart and shown. In the internal form
 * each level follows the container file as ">index|name", with the index in hex, while the display
 * form joins the same names with " -> " and drops the indices. The tests turn one form into the
 * other, read single levels through levelName, and then push paths past the limits on depth and
 * length, where a refused change has to leave the old path as it was.
 */
#include "import/containerfilename.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string levelName(const ContainerFilename &name, int32_t level, uint32_t *index = nullptr)
{
    XString out;
    uint32_t i = 0;
    if (name.getLevel(level, i, out) != 0)
        return "<none>";
    if (index)
        *index = i;
    return out.c_str();
}

TEST(ContainerFilenameTest, InternalAndDisplayForms)
{
    ContainerFilename name("/a.zip>1a|b.doc");
    XString text;
    name.getDisplayName(text);
    EXPECT_STREQ(text.c_str(), "/a.zip -> b.doc");
    uint32_t index = 99;
    EXPECT_EQ(levelName(name, 0, &index), "b.doc");
    // The index digits are hex: "1a" reads as 26, not as 1 followed by a stray letter.
    EXPECT_EQ(index, 0x1au);

    // The display form carries no index, so the way back leaves the digits before '|' empty, and
    // an empty index reads as 0.
    ContainerFilename back;
    ASSERT_EQ(back.setFromDisplayName(text.c_str()), 0);
    EXPECT_STREQ(back.c_str(), "/a.zip>|b.doc");
    EXPECT_EQ(levelName(back, 0, &index), "b.doc");
    EXPECT_EQ(index, 0u);

    ContainerFilename nested("/a.zip>0|inner.zip>1a|note.txt");
    EXPECT_EQ(nested.getLevelCount(), 2);
    nested.getMemberName(text);
    EXPECT_STREQ(text.c_str(), "note.txt");
    nested.getContainerFile(text);
    EXPECT_STREQ(text.c_str(), "/a.zip");
    nested.getDisplayName(text);
    EXPECT_STREQ(text.c_str(), "/a.zip -> inner.zip -> note.txt");
    EXPECT_EQ(levelName(nested, 2), "<none>");
    EXPECT_EQ(levelName(nested, -1), "<none>");

    ContainerFilename::displayNameOf("/a.zip>0|inner.zip>1a|note.txt", text);
    EXPECT_STREQ(text.c_str(), "/a.zip -> inner.zip -> note.txt");

    // Only the part before the first '>' is exchanged; both levels and their indices stay.
    ASSERT_EQ(nested.setContainerFile("/moved/a.zip"), 0);
    EXPECT_STREQ(nested.c_str(), "/moved/a.zip>0|inner.zip>1a|note.txt");
    EXPECT_EQ(nested.getLevelCount(), 2);
}

TEST(ContainerFilenameTest, PlainPathsAndOddLevels)
{
    EXPECT_FALSE(ContainerFilename::isContainerName("/docs/a.txt"));
    EXPECT_TRUE(ContainerFilename::isContainerName("/a.zip -> b"));
    EXPECT_TRUE(ContainerFilename::isContainerName("/a.zip>|b"));
    EXPECT_FALSE(ContainerFilename::isContainerName(nullptr));

    ContainerFilename plain("/docs/a.txt");
    XString text;
    plain.getMemberName(text);
    EXPECT_TRUE(text.isEmpty());
    plain.getDisplayName(text);
    EXPECT_STREQ(text.c_str(), "/docs/a.txt");
    EXPECT_EQ(plain.setFromDisplayName("/x/y.txt"), 0);
    EXPECT_STREQ(plain.c_str(), "/x/y.txt");

    // A level without '|' has no name and does not borrow the next one's.
    ContainerFilename odd("/a.zip>5>2|c.txt");
    EXPECT_EQ(levelName(odd, 0), "");
    EXPECT_EQ(levelName(odd, 1), "c.txt");

    ContainerFilename built("/box.mbx");
    // With a number the level gets its hex digits, 0x3f giving ">3f|"; without one the digits stay
    // empty, giving ">|".
    ASSERT_EQ(built.appendLevel(0x3fu, "m1.eml"), 0);
    ASSERT_EQ(built.appendLevel("att.txt"), 0);
    EXPECT_STREQ(built.c_str(), "/box.mbx>3f|m1.eml>|att.txt");
    EXPECT_EQ(built.getLevelCount(), 2);
}

TEST(ContainerFilenameTest, DeepAndLongPathsAreRefused)
{
    ContainerFilename deep("/c");
    for (int i = 0; i < ContainerFilename::kMaxLevels; ++i)
        ASSERT_EQ(deep.appendLevel(static_cast<uint32_t>(i), "m"), 0);
    const std::string before = deep.c_str();
    EXPECT_EQ(deep.appendLevel("one.too.many"), -1);
    EXPECT_EQ(before, deep.c_str());

    // Eleven levels are one more than fit. Such a path counts as having no levels at all instead
    // of being cut to ten, and it takes no further level either.
    std::string eleven = "/c";
    for (int i = 0; i < 11; ++i)
        eleven += ">|m" + std::to_string(i);
    ContainerFilename tooDeep(eleven.c_str());
    EXPECT_EQ(tooDeep.getLevelCount(), 0);
    XString text;
    tooDeep.getMemberName(text);
    EXPECT_TRUE(text.isEmpty());
    EXPECT_EQ(tooDeep.appendLevel("x"), -1);

    ContainerFilename longName("/a.zip");
    const std::string huge(600, 'n');
    EXPECT_EQ(longName.appendLevel(huge.c_str()), -1);
    EXPECT_STREQ(longName.c_str(), "/a.zip");
    EXPECT_EQ(longName.setFromDisplayName(("/a.zip -> " + huge).c_str()), -1);
    EXPECT_STREQ(longName.c_str(), "/a.zip");
}

} // namespace
