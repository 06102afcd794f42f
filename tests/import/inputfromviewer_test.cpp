// An input buffer over a viewer's text blocks: reading back to the start
// after the viewer has said it has no more asks the viewer again, since the
// viewer may have used its buffer for that last call.
#include "import/inputfromviewer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A viewer whose whole document fits one block and that scribbles over
// the block buffer when it is asked past its end.
struct OneBlockViewer {
    std::string text;
    bool delivered = false;
    int starts = 0;
};

int32_t readBlock(trvViewerHandle handle, ViewerTextBlock *block)
{
    OneBlockViewer &v = *static_cast<OneBlockViewer *>(handle);
    if (v.delivered) {
        std::memset(block->buffer, '#', block->bufferSize);
        block->length = 0;
        return 0;
    }
    std::memcpy(block->buffer, v.text.data(), v.text.size());
    block->length = static_cast<uint32_t>(v.text.size());
    v.delivered = true;
    return 0;
}

int32_t gotoMark(trvViewerHandle handle, ViewerBookMark *)
{
    OneBlockViewer &v = *static_cast<OneBlockViewer *>(handle);
    v.delivered = false;
    ++v.starts;
    return 0;
}

std::string readAll(InputFromViewer &input)
{
    std::string out;
    for (int i = 0; i < 1000; ++i) {
        const int c = input.getc();
        if (c == 0 && input.atEnd())
            break;
        out += static_cast<char>(c);
    }
    return out;
}

TEST(InputFromViewerTest, BackToTheStartAfterTheEndAsksTheViewerAgain)
{
    OneBlockViewer viewer{"all of the document", false, 0};
    trvViewerInfo info;
    info.readTextBlock = readBlock;
    info.gotoBookMark = gotoMark;
    InputFromViewer input(info, &viewer);
    EXPECT_EQ(readAll(input), "all of the document");
    ASSERT_EQ(input.seek(0), 0);
    EXPECT_EQ(readAll(input), "all of the document");
    EXPECT_GE(viewer.starts, 1);
    input.close();
}

}  // namespace
