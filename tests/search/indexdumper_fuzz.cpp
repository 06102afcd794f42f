// Fuzz target: the index inspector over a damaged index. The index is made
// once per process by the index job over four small text documents; every
// input then damages a fresh copy of it. The first byte chooses the file
// (bits 0-2: R, K, D, I, DI, R, K, D) and the damage (bit 3 clear: the rest
// of the input becomes the file; set: the next four bytes, little-endian,
// give an offset taken modulo the file's size, and the bytes after them are
// written over the file there). Opening with the summary, every listing and
// the verifier must neither crash nor hang nor read outside their buffers.
#include "fuzzindex.h"
#include "search/indexdumper.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

namespace {

const FuzzIndex &baseIndex()
{
    static const FuzzIndex base = makeFuzzIndex("fuzz_indexdumper", {
        {"a.txt", "apple banana cherry apple\n"},
        {"b.txt", "banana date apple LICENSE-2.0\n"},
        {"sub/c.txt", "cherry elder fig licence\n"},
        {"sub/d.txt", "grape apple banana cherry kiwi\n"},
    });
    return base;
}

bool patch(const std::string &path, const uint8_t *data, size_t size)
{
    if (size < 4)
        return false;
    std::error_code failed;
    const auto length = std::filesystem::file_size(path, failed);
    if (failed || length == 0)
        return false;
    const uint32_t offset = (data[0] | data[1] << 8 | data[2] << 16 | static_cast<uint32_t>(data[3]) << 24) % length;
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(offset);
    file.write(reinterpret_cast<const char *>(data + 4), static_cast<std::streamsize>(size - 4));
    return static_cast<bool>(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const FuzzIndex &base = baseIndex();
    if (!base.ok || !freshCopy(base))
        return 0;
    const char *const files[8] = {"INDEX_R.IX", base.keyFile.c_str(), "INDEX_D.IX", "INDEX_I.IX",
                                  "INDEX_DI.IX", "INDEX_R.IX", base.keyFile.c_str(), "INDEX_D.IX"};
    const std::string target = base.scratch + "/" + files[data[0] & 7];
    const bool written = (data[0] & 8) != 0 ? patch(target, data + 1, size - 1)
                                            : writeFuzzScratch(target, data + 1, size - 1);
    if (!written)
        return 0;
    IndexDumper dumper;
    std::ostringstream out;
    if (dumper.openAndShow(base.scratch.c_str(), out) != 0)
        return 0;
    dumper.listWords(nullptr, out);
    dumper.flags |= IndexDumper::kDetail | IndexDumper::kListCancelled;
    dumper.listWords("!*", out);
    dumper.listWords("a*,2", out);
    dumper.listFiles(nullptr, out);
    dumper.listPathKeys(out, nullptr);
    dumper.showStatistics(out);
    dumper.showSizes(out);
    dumper.verify();
    return 0;
}
