// Arbitrary bytes read through the engine's byte sources the way the
// settings, list and document readers use them: a file through IOFile with
// a small block size, driven by a script of reads (bytes, 16/32-bit
// numbers, lines, tokens up to a delimiter, seeks forward and back), and
// the in-memory CharReadBuffer with its word, token and line reads.
#include "fuzzscratch.h"
#include "io/inputbuffer.h"
#include "io/iofile.h"
#include "io/openmode.h"
#include "objects/strings/xstring.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const std::string &scratchPath()
{
    static const std::string path = fuzzScratchPath("inputbuffer_fuzz", ".txt");
    return path;
}

bool writeScratch(const uint8_t *data, size_t size)
{
    return writeFuzzScratch(scratchPath(), data, size);
}

void readFile(const uint8_t *script, size_t scriptSize, int32_t blockSize, size_t fileSize)
{
    IOFile file(blockSize);
    if (file.open(scratchPath().c_str(), kModeRead) != 0)
        return;
    XString line(static_cast<int32_t>(8 + (scriptSize > 0 ? script[0] : 0)));
    char small[17];
    std::vector<uint8_t> buffer(600);
    for (size_t i = 0; i < scriptSize && i < 512; ++i) {
        const uint8_t op = script[i];
        const int32_t before = file.position();
        switch (op % 12) {
        case 0: file.getc(); break;
        case 1: file.readShort(); break;
        case 2: file.readLong(); break;
        case 3: file.readLine(line); break;
        case 4: file.readLine(small, static_cast<int32_t>(sizeof small)); break;
        case 5: file.readUntil(line, static_cast<char>(op)); break;
        case 6: file.readUntil(small, 1 + op % 17, ','); break;
        case 7: file.read(buffer.data(), 1 + op % 600); break;
        case 8: file.seek(static_cast<int32_t>((op * 37u) % (fileSize + 64))); break;
        case 9: file.seekRelative(static_cast<int32_t>(op % 64) - 40); break;
        case 10: file.getPrev(); break;
        default: file.read(nullptr, op % 100); break;
        }
        if (file.position() < 0 || (op % 12 <= 7 && file.position() < before))
            std::abort();  // reads never move back
    }
    // Every line to the end, as a list or settings file is read.
    file.rewind();
    for (int n = 0; n < 100000 && file.readLine(line) >= 0; ++n) {
    }
    if (!file.atEnd() && file.position() < static_cast<int32_t>(fileSize))
        std::abort();
    file.close();
}

void readMemory(const uint8_t *data, size_t size)
{
    CharReadBuffer in(data, static_cast<int32_t>(size));
    XString token(32);
    int32_t steps = 0;
    while (!in.atEnd() && steps++ < 4096) {
        switch (in.getc() % 7) {
        case 0: in.readWord(token); break;
        case 1: in.readLine(token); break;
        case 2: in.readToken(token, ",;", true, true); break;
        case 3: in.readToken(token, " ", false, false); break;
        case 4: in.readShort(); in.readLong(); break;
        case 5: in.ungetc(); in.skipChars(" \t"); in.getc(); break;
        default: in.skip(3); break;
        }
    }
    RwBuffer rw(64);
    for (size_t i = 0; i < size && i < 200; ++i)
        rw.putByte(data[i]);
    rw.putLong(0x01020304);
    rw.putShort(7);
    while (!rw.atEnd() && steps++ < 8192)
        rw.readLine(token);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2 || size > 65536)
        return 0;
    // Byte 0: the block size; byte 1: how much of the rest is the script.
    const int32_t blockSize = 8 << (data[0] % 8);
    const size_t scriptSize = (size - 2) * data[1] / 512;
    const uint8_t *script = data + 2;
    const uint8_t *content = script + scriptSize;
    const size_t contentSize = size - 2 - scriptSize;
    if (writeScratch(content, contentSize)) {
        readFile(script, scriptSize, blockSize, contentSize);
        unlink(scratchPath().c_str());
    }
    readMemory(content, contentSize);
    return 0;
}
