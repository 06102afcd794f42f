// Fuzz target: what a host hands an index job besides its record, the list
// files it names (a folder list, a file list and a remove list) and the
// documents of its data source. Each input line names a file or folder
// below a scratch folder of documents (lines that climb out of it are
// dropped, so that nothing outside it is listed); the same lines are the
// file list, the folder list and the remove list of one job, and each is
// also a data-source document named by the line, its text the line again.
// The job must end, and the index it leaves must open and read.
#include "fuzzscratch.h"
#include "import/docinfo.h"
#include "import/plaintextsetup.h"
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
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Scratch {
    std::string root;
    std::string docs;
    std::string pristine;
    std::string index;
    bool ok = false;
};

void writeText(const std::string &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary) << text;
}

const Scratch &scratch()
{
    static const Scratch made = [] {
        Scratch s;
        s.root = fuzzScratchPath("hostinput_fuzz", "");
        s.docs = s.root + "/docs";
        s.pristine = s.root + "/pristine";
        s.index = s.root + "/ix";
        std::error_code ignored;
        fs::remove_all(s.root, ignored);
        fs::create_directories(s.root + "/home");
        fs::create_directories(s.root + "/work");
        fs::create_directories(s.docs + "/sub");
        registerPlainTextViewers();
        setFolders((s.root + "/home").c_str(), (s.root + "/work").c_str());
        indexLibrary().setFile((s.root + "/work/IXLIB.ILB").c_str());
        writeText(s.docs + "/a.txt", "alpha beta gamma\n");
        writeText(s.docs + "/b.txt", "beta gamma delta\n");
        writeText(s.docs + "/sub/c.txt", "gamma delta epsilon\n");
        trvIndexJob j;
        std::snprintf(j.indexPath, sizeof j.indexPath, "%s", s.pristine.c_str());
        std::strcpy(j.indexName, "Fuzzed");
        j.action.create = 1;
        j.action.add = 1;
        std::snprintf(j.toAdd.dir, sizeof j.toAdd.dir, "%s<+>", s.docs.c_str());
        IndexJob job(j);
        s.ok = job.execute() == 0;
        return s;
    }();
    return made;
}

// The data source: one document a line.
struct Source {
    std::vector<std::string> names;
    std::vector<std::string> texts;
    std::size_t next = 0;
    std::size_t readAt = 0;

    static int32_t rewind(void *data)
    {
        static_cast<Source *>(data)->next = 0;
        return 0;
    }
    static int32_t nextItem(void *data, trvInputSource *item)
    {
        Source &s = *static_cast<Source *>(data);
        if (s.next >= s.names.size())
            return -1;
        item->clear();
        item->name = s.names[s.next].c_str();
        item->size = static_cast<int32_t>(s.texts[s.next].size());
        item->modified.year = 2026;
        item->modified.month = 12;
        item->modified.day = 27;
        item->userData = &s;
        item->seek = &Source::seek;
        item->read = &Source::read;
        s.readAt = 0;
        ++s.next;
        return 0;
    }
    static int32_t seek(void *data, int32_t position)
    {
        Source &s = *static_cast<Source *>(data);
        if (position < 0 || s.next == 0 || static_cast<std::size_t>(position) > s.texts[s.next - 1].size())
            return -1;
        s.readAt = static_cast<std::size_t>(position);
        return 0;
    }
    static int32_t read(void *data, void *buffer, int32_t count)
    {
        Source &s = *static_cast<Source *>(data);
        if (s.next == 0 || count <= 0)
            return 0;
        const std::string &text = s.texts[s.next - 1];
        const std::size_t n = std::min(static_cast<std::size_t>(count), text.size() - s.readAt);
        std::memcpy(buffer, text.data() + s.readAt, n);
        s.readAt += n;
        return static_cast<int32_t>(n);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const Scratch &s = scratch();
    if (!s.ok || size > 8192)
        return 0;
    std::error_code ignored;
    fs::remove_all(s.index, ignored);
    fs::copy(s.pristine, s.index, fs::copy_options::recursive, ignored);

    std::string list;
    Source source;
    std::size_t at = 0;
    const std::string text(reinterpret_cast<const char *>(data), size);
    while (at <= text.size() && source.names.size() < 64) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        if (line.find("..") != std::string::npos || line.find('\0') != std::string::npos)
            continue;
        const std::string named = s.docs + "/" + line;
        list += named + "\n";
        source.names.push_back(named);
        source.texts.push_back(line);
    }
    const std::string listPath = s.root + "/list.txt";
    writeText(listPath, list);

    trvDataSource dataSource;
    dataSource.userData = &source;
    dataSource.rewind = &Source::rewind;
    dataSource.nextItem = &Source::nextItem;
    trvIndexJob j;
    std::snprintf(j.indexPath, sizeof j.indexPath, "%s", s.index.c_str());
    std::strcpy(j.indexName, "Fuzzed");
    j.action.add = 1;
    j.action.remove = 1;
    j.allowConcurrentAccess = size % 2;
    std::snprintf(j.toAdd.fileListName, sizeof j.toAdd.fileListName, "%s", listPath.c_str());
    std::snprintf(j.toAdd.dirListName, sizeof j.toAdd.dirListName, "%s", listPath.c_str());
    std::snprintf(j.toRemoveListName, sizeof j.toRemoveListName, "%s", listPath.c_str());
    j.dataSource = &dataSource;
    {
        IndexJob job(j);
        job.execute();
    }
    TextDB reader;
    if (reader.openIndex(s.index.c_str(), kIndexModeRead, kIndexContentMask) != 0)
        std::abort();
    DocInfo d;
    for (int32_t id = 1; id <= reader.info.docCount && id < 256; ++id)
        reader.getDocInfo(id, d, true);
    return 0;
}
