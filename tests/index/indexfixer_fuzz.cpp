// Fuzz target: the repair of a broken update over what a crash or a disk
// may leave. A sound index of three documents, one of them cancelled, is
// made once; each input gives the undo record "INDEX_X.IX", the cancel list
// "CNCL.TMP" and the lengths to which the reference file, the document
// table and its record index are cut, separated by lines "--". The
// writer's lock repairs or refuses the index; whatever it decides, a reader
// then opens it or refuses it, and every record it claims reads.
//
// Input: <undo record>\n--\n<cancel list>\n--\n<three bytes: each cut as
// n/256 of the file's length, 0 for no cut, in the order R, D, DI>
#include "fuzzscratch.h"
#include "import/docinfo.h"
#include "import/plaintextsetup.h"
#include "index/indexdefaults.h"
#include "index/indexjob.h"
#include "index/indexlibrary.h"
#include "index/indexmaker.h"
#include "index/textdb.h"
#include "objects/setup/workfilename.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Scratch {
    std::string root;
    std::string pristine;
    std::string index;
    bool ok = false;
};

void writeText(const std::string &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary) << text;
}

int runJob(const std::string &index, const std::string &docs, bool create, bool removeDeleted)
{
    trvIndexJob j;
    std::snprintf(j.indexPath, sizeof j.indexPath, "%s", index.c_str());
    std::strcpy(j.indexName, "Fuzzed");
    j.action.create = create ? 1 : 0;
    j.action.add = removeDeleted ? 0 : 1;
    j.action.removeDeleted = removeDeleted ? 1 : 0;
    std::snprintf(j.toAdd.dir, sizeof j.toAdd.dir, "%s<+>", docs.c_str());
    IndexJob job(j);
    return job.execute();
}

const Scratch &scratch()
{
    static const Scratch made = [] {
        Scratch s;
        s.root = fuzzScratchPath("indexfixer_fuzz", "");
        s.pristine = s.root + "/pristine";
        s.index = s.root + "/ix";
        const std::string docs = s.root + "/docs";
        std::error_code ignored;
        fs::remove_all(s.root, ignored);
        fs::create_directories(s.root + "/home");
        fs::create_directories(s.root + "/work");
        fs::create_directories(docs);
        registerPlainTextViewers();
        setFolders((s.root + "/home").c_str(), (s.root + "/work").c_str());
        indexLibrary().setFile((s.root + "/work/IXLIB.ILB").c_str());
        writeText(docs + "/a.txt", "alpha beta gamma\n");
        writeText(docs + "/b.txt", "beta gamma delta\n");
        writeText(docs + "/c.txt", "gamma delta epsilon\n");
        if (runJob(s.pristine, docs, true, false) != 0)
            return s;
        fs::remove(docs + "/b.txt");
        if (runJob(s.pristine, docs, false, true) != 0)
            return s;
        s.ok = true;
        return s;
    }();
    return made;
}

std::vector<std::string> parts(const std::string &text)
{
    std::vector<std::string> out;
    std::size_t at = 0;
    while (out.size() < 2) {
        const std::size_t cut = text.find("\n--\n", at);
        if (cut == std::string::npos)
            break;
        out.push_back(text.substr(at, cut - at));
        at = cut + 4;
    }
    out.push_back(text.substr(at));
    while (out.size() < 3)
        out.emplace_back();
    return out;
}

void cut(const std::string &path, uint8_t fraction)
{
    std::error_code error;
    const auto size = fs::file_size(path, error);
    if (error || fraction == 0)
        return;
    fs::resize_file(path, size * fraction / 256, error);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const Scratch &s = scratch();
    if (!s.ok)
        return 0;
    std::error_code ignored;
    fs::remove_all(s.index, ignored);
    fs::copy(s.pristine, s.index, fs::copy_options::recursive, ignored);
    const std::vector<std::string> input = parts(std::string(reinterpret_cast<const char *>(data), size));
    writeText(s.index + "/INDEX_X.IX", input[0]);
    writeText(s.index + "/CNCL.TMP", input[1]);
    const std::string &cuts = input[2];
    const char *const files[] = {"/INDEX_R.IX", "/INDEX_D.IX", "/INDEX_DI.IX"};
    for (std::size_t i = 0; i < 3 && i < cuts.size(); ++i)
        cut(s.index + files[i], static_cast<uint8_t>(cuts[i]));

    {
        TextDB writer;
        writer.openIndex(s.index.c_str(), kIndexModeUpdate, kIndexFileI);
    }
    TextDB reader;
    if (reader.openIndex(s.index.c_str(), kIndexModeRead, kIndexContentMask) == 0) {
        DocInfo d;
        for (int32_t id = 1; id <= reader.info.docCount && id < 64; ++id)
            reader.getDocInfo(id, d, true);
        if (reader.info.obsoleteCount < 0 || reader.info.obsoleteCount > reader.info.docCount)
            std::abort();
    }
    return 0;
}
