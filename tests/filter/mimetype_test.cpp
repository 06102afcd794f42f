// The extension-to-MIME table.
#include "filter/mimetype.h"

#include "filter/docentry.h"

#include <gtest/gtest.h>

namespace {

// Checks the lookup from file extension to MIME type and how DocEntry falls back on it when it
// holds no usable type. Case is ignored, but the whole extension must match without its dot, so
// GIF is found while gi and .gif are not. An empty extension gives application/octet-stream,
// whereas an unknown one such as css gives an empty string.
TEST(MimeTypeFromExtension, FollowsTheTable)
{
    const std::pair<const char *, const char *> cases[] = {
        {"htm", "text/html"},        {"txt", "text/plain"},      {"gif", "image/gif"},
        {"jpg", "image/jpeg"},       {"tif", "image/tiff"},      {"wav", "audio/wav"},
        {"mpg", "video/mpeg"},       {"avi", "video/avi"},       {"mov", "video/quicktime"},
        {"pdf", "application/pdf"},  {"ppt", "application/x-mspowerpoint"},
        {"doc", "application/msword"}, {"rtf", "application/rtf"}, {"bmv", "application/x-bmv"},
        {"GIF", "image/gif"},        {"Htm", "text/html"},       {"", "application/octet-stream"},
        {"html", ""},                {"jpeg", ""},               {"css", ""},
        {"gi", ""},                  {".gif", ""},
    };
    for (const auto &[extension, type] : cases)
        EXPECT_EQ(MimeTypeFromExtension(extension), type) << extension;
}

TEST(DocEntry, MimeTypeFallsBackToTheExtension)
{
    DocEntry entry;
    entry.extension = "pdf";
    EXPECT_EQ(entry.GetMimeType(), "application/pdf");
    entry.mimeType = "application/x-special";
    EXPECT_EQ(entry.GetMimeType(), "application/x-special");
    // A stored type that could not go into a header counts as none.
    for (const char *bad : {"text/html\r\nSet-Cookie: a=1", "text/html\t", "a\x7f", "a\x01b"}) {
        entry.mimeType = bad;
        // The extension is still pdf, so a rejected type leads back to the table's answer.
        EXPECT_EQ(entry.GetMimeType(), "application/pdf") << bad;
    }
    DocEntry fresh;
    EXPECT_EQ(fresh.id, 0);
    EXPECT_EQ(fresh.expires, 0u);
    EXPECT_EQ(fresh.lastModified, 0u);
    EXPECT_EQ(fresh.clientCurrent, 0u);
    // With neither type nor extension set, the fallback ends at the table's answer for an empty
    // extension.
    EXPECT_EQ(fresh.GetMimeType(), "application/octet-stream");
}

}  // namespace
