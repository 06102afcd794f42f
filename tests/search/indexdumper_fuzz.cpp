// Fuzz target: the index inspector over a damaged index. The index is made
// once per process by the index job over four small text documents; every
// input then damages a fresh copy of it. The first byte chooses the file
// (bits 0-2: R, K, D, I, DI, R, K, D) and the damage (bit 3 clear: the rest
// of the input becomes the file; set: the next four bytes, little-endian,
// give an offset taken modulo the file's size, and the bytes after them are
// written over the file there). Opening with the summary, every listing and
// the verifier must neither crash nor hang nor read outside their buffers.
#include "fuzzscratch.h"
#include "import/plaintextsetup.h"
#include "include/trvdll.h"
#include "index/indexjob.h"
#include "index/indexlibrary.h"
#include "objects/messages/messagehandler.h"
#include "objects/setup/workfilename.h"
#include "search/indexdumper.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

namespace {

void quietShow(void *, const char *) {}
int32_t answerNo(void *, const char *) { return 0; }

struct BaseIndex {
    std::string root;
    std::string index;
    std::string scratch;
    std::string keyFile = "INDEX_K.IX";
    bool ok = false;
};

char removeAtExit[1024];

void removeFolders()
{
    std::error_code ignored;
    if (removeAtExit[0] != '\0')
        std::filesystem::remove_all(removeAtExit, ignored);
}

BaseIndex makeBase()
{
    BaseIndex base;
    MessageCallbacks quiet;
    quiet.showInfo = quiet.showError = quiet.showDebug = &quietShow;
    quiet.askYesNo = quiet.askYesNoAll = &answerNo;
    messageHandler.setCallbacks(quiet);
    errorHandler.setCallbacks(quiet);

    base.root = fuzzScratchPath("fuzz_indexdumper", "");
    base.index = base.root + "/ix";
    base.scratch = base.root + "/copy";
    const std::string docs = base.root + "/docs";
    std::error_code ignored;
    std::filesystem::remove_all(base.root, ignored);
    for (const char *sub : {"/home", "/work", "/docs"})
        std::filesystem::create_directories(base.root + sub, ignored);
    if (setFolders((base.root + "/home").c_str(), (base.root + "/work").c_str()) != 0)
        return base;
    IndexLibrary::setRelativePaths(false);
    indexLibrary().setFile((base.root + "/work/IXLIB.ILB").c_str());
    registerPlainTextViewers();
    const char *const texts[][2] = {
        {"a.txt", "apple banana cherry apple\n"},
        {"b.txt", "banana date apple LICENSE-2.0\n"},
        {"sub/c.txt", "cherry elder fig licence\n"},
        {"sub/d.txt", "grape apple banana cherry kiwi\n"},
    };
    std::filesystem::create_directories(docs + "/sub", ignored);
    for (const auto &text : texts)
        std::ofstream(docs + "/" + text[0], std::ios::binary) << text[1];

    trvIndexJob job;
    std::strcpy(job.indexName, "Fuzzed");
    std::snprintf(job.indexPath, sizeof job.indexPath, "%s", base.index.c_str());
    job.action.create = 1;
    job.action.add = 1;
    std::snprintf(job.toAdd.dir, sizeof job.toAdd.dir, "%s<+>", docs.c_str());
    {
        IndexJob indexJob(job);
        if (indexJob.execute() != 0)
            return base;
    }
    for (const auto &entry : std::filesystem::directory_iterator(base.index, ignored)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("IXK", 0) == 0)
            base.keyFile = name;
    }
    std::snprintf(removeAtExit, sizeof removeAtExit, "%s", base.root.c_str());
    std::atexit(&removeFolders);
    base.ok = true;
    return base;
}

const BaseIndex &baseIndex()
{
    static const BaseIndex base = makeBase();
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
    const BaseIndex &base = baseIndex();
    if (!base.ok)
        return 0;
    std::error_code failed;
    std::filesystem::remove_all(base.scratch, failed);
    std::filesystem::copy(base.index, base.scratch, std::filesystem::copy_options::recursive, failed);
    if (failed)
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
