// Fuzz target: a container among the files of an index job, its members
// read and indexed as documents. The input is the archive (of the ustar
// test viewer) beside one plain document; the job adds both to a copy of a
// small index. The job must end, and the index it leaves must open, hold
// the plain document and read every record it claims.
#include "fuzzscratch.h"
#include "import/docinfo.h"
#include "import/plaintextsetup.h"
#include "import/ustartestviewer.h"
#include "index/indexjob.h"
#include "index/indexlibrary.h"
#include "index/textdb.h"
#include "objects/setup/workfilename.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct Scratch {
    std::string root;
    std::string docs;
    std::string pristine;
    std::string index;
    bool ok = false;
};

trvIndexJob addJob(const std::string &index, const std::string &docs, bool create)
{
    trvIndexJob j;
    std::snprintf(j.indexPath, sizeof j.indexPath, "%s", index.c_str());
    std::strcpy(j.indexName, "Fuzzed");
    j.action.create = create ? 1 : 0;
    j.action.add = 1;
    std::snprintf(j.toAdd.dir, sizeof j.toAdd.dir, "%s", docs.c_str());
    return j;
}

const Scratch &scratch()
{
    static const Scratch made = [] {
        Scratch s;
        s.root = fuzzScratchPath("containermembers_fuzz", "");
        s.docs = s.root + "/docs";
        s.pristine = s.root + "/pristine";
        s.index = s.root + "/ix";
        std::error_code ignored;
        fs::remove_all(s.root, ignored);
        fs::create_directories(s.root + "/work");
        fs::create_directories(s.docs);
        registerPlainTextViewers();
        ustartest::registerUstarTestViewer();
        setFolders((s.root + "/work").c_str(), (s.root + "/work").c_str());
        indexLibrary().setFile((s.root + "/work/IXLIB.ILB").c_str());
        std::ofstream(s.docs + "/a.txt") << "alpha beta gamma\n";
        IndexJob job(addJob(s.pristine, s.docs, true));
        s.ok = job.execute() == 0;
        return s;
    }();
    return made;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const Scratch &s = scratch();
    if (!s.ok || size > (1u << 18))
        return 0;
    std::error_code ignored;
    fs::remove_all(s.index, ignored);
    fs::copy(s.pristine, s.index, fs::copy_options::recursive, ignored);
    const std::string archive = s.docs + "/members.tar";
    if (!writeFuzzScratch(archive, data, size))
        return 0;
    {
        IndexJob job(addJob(s.index, s.docs, false));
        job.execute();
    }
    fs::remove(archive, ignored);
    TextDB reader;
    if (reader.openIndex(s.index.c_str(), kIndexModeRead, kIndexContentMask) != 0)
        std::abort();
    DocInfo d;
    if (reader.getDocInfoByName(d, (s.docs + "/a.txt").c_str()) != 0)
        std::abort();
    for (int32_t id = 1; id <= reader.info.docCount && id < 512; ++id)
        reader.getDocInfo(id, d, true);
    return 0;
}
