// The compound-document importer formats every member with the widths its
// caller handed over, also after the caller's table has changed or gone
// (the script runner hands over a table of its own scope).
#include "import/importfile.h"
#include "import/plaintextsetup.h"
#include "import/text/plaintextviewers.h"
#include "import/textformatdef.h"
#include "import/textline.h"
#include "objects/strings/xstring.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kNarrow = 12;

std::vector<std::string> readLines(ImportFile &document)
{
    std::vector<std::string> lines;
    TextLine line;
    XString text(4 * TextLine::kTextSize);
    for (;;) {
        line.clear();
        const int more = document.getLine(line);
        line.getText(text);
        lines.push_back(text.c_str());
        if (more != 0 || document.atEnd())
            break;
    }
    return lines;
}

TEST(ImportCFWidths, EveryMemberKeepsTheWidthsGivenThoughTheCallersTableGoes)
{
    registerPlainTextViewers();
    for (const char *name : {"word97-long.doc", "word97-properties.doc"}) {
        SCOPED_TRACE(name);
        ImportFile kept;
        ASSERT_EQ(kept.openFile(testData(name).c_str()), 0);
        CharWidthTable narrow;
        narrow.setLineWidth(kNarrow);
        kept.setCharWidths(narrow);
        const std::vector<std::string> expected = readLines(kept);
        ImportFile wide;
        ASSERT_EQ(wide.openFile(testData(name).c_str()), 0);
        // The width shows in the lines, or the comparisons below tell nothing.
        ASSERT_NE(readLines(wide), expected);

        ImportFile document;
        ASSERT_EQ(document.openFile(testData(name).c_str()), 0);
        auto table = std::make_unique<CharWidthTable>();
        table->setLineWidth(kNarrow);
        document.setCharWidths(*table);
        table->setLineWidth(TextFormatDef::rightMarginSetting());
        EXPECT_EQ(readLines(document), expected);
        table.reset();
        document.rewind();
        EXPECT_EQ(readLines(document), expected);
    }
}

} // namespace
