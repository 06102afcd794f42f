// Reads arbitrary bytes as the three small settings forms of import: a
// FIELDS.DAT of field definitions (then used to mark a line made of the
// same bytes), an index field table, and a file type table.
#include "fuzzscratch.h"
#include "import/fieldmarker.h"
#include "import/filetypetable.h"
#include "import/indexfieldtable.h"
#include "import/textfieldtable.h"
#include "import/textline.h"
#include "import/wordbuffer.h"
#include "io/inputbuffer.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// An input buffer over the bytes, read in small blocks.
class BytesBuffer : public InputBuffer {
public:
    BytesBuffer(const uint8_t *data, size_t size) : InputBuffer(64), data_(data), size_(static_cast<int32_t>(size))
    {
        // Leaves blockStart_ and readPos_ at the start, as the first refill() depends on them.
        restart();
        length_ = size_;
    }
    int32_t refill() override
    {
        // The next block starts where reading stopped, at the block's start plus the position in
        // it. A negative blockStart_ means that no block has been read yet. With 150 bytes and a
        // bufferSize_ of 64, reading straight on gives blocks at 0, 64 and 128 of 64, 64 and 22
        // bytes, then 0 for the end.
        const int32_t at = (blockStart_ < 0 ? 0 : blockStart_) + readPos_;
        if (at >= size_)
            return 0;
        const int32_t n = size_ - at < bufferSize_ ? size_ - at : bufferSize_;
        std::memcpy(buffer_, data_ + at, static_cast<size_t>(n));
        blockStart_ = at;
        readPos_ = 0;
        count_ = n;
        return n;
    }
    int open(const char *, int32_t) override { return 0; }
    void getDateTime(DateTime &) override {}
    const char *getName() override { return "fuzz"; }
    int close() override { return 0; }

private:
    const uint8_t *data_;
    int32_t size_;
};

std::string scratchPath()
{
    return fuzzScratchPath("fieldtables_fuzz", ".dat");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    // Made once per process. Each input overwrites the same file.
    static const std::string path = scratchPath();
    writeFuzzScratch(path, data, size);
    TextFieldTable definitions;
    definitions.load(path.c_str());
    definitions.selectForFile("/fuzz/notes.txt");
    IndexFieldTable ids;
    FieldMarker marker(ids, definitions, nullptr);
    TextLine line;
    const size_t n = size < 1000 ? size : 1000;
    std::memcpy(line.text, data, n);
    line.text[n] = 0;
    // The length runs to the first zero byte, which may come before n. The zero written at n
    // ensures that there is one.
    line.length = static_cast<int16_t>(std::strlen(reinterpret_cast<char *>(line.text)));
    WordBuffer words;
    // Words are laid down blindly, three bytes at every seventh offset, whatever the bytes are. A
    // length of 20 gives words at 0, 7 and 14.
    for (int16_t i = 0; i < line.length && line.wordCount < TextLine::kMaxWords; i += 7) {
        line.wordStart[line.wordCount] = i;
        line.wordLength[line.wordCount] = 3;
        ++line.wordCount;
        words.add(reinterpret_cast<char *>(line.text) + i, 3, i, 0);
    }
    // The same line is marked three times with rising line numbers, so fields left open are
    // carried into the next pass and low line limits are passed.
    for (int32_t count = 1; count < 4; ++count) {
        marker.newLine(count);
        marker.scanLine(line);
        marker.markWords(line, words);
    }

    BytesBuffer in(data, size);
    IndexFieldTable table;
    table.read(in);
    // The ids run from -1 to one past count(), so lookups outside the table are tried too.
    for (int32_t id = -1; id <= table.count() + 1; ++id)
        table.getFieldName(id);
    table.findField(reinterpret_cast<const char *>(line.text));

    FileTypeTable types;
    // Built with an explicit size, so zero bytes in the input do not cut the text short.
    std::istringstream text(std::string(reinterpret_cast<const char *>(data), size));
    types.readText(text);
    char patterns[80];
    for (int32_t i = 0; i < types.count(); ++i)
        types.getPatterns(i, patterns, sizeof patterns);
    return 0;
}
