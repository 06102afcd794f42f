// Fuzz target: any bytes are merged as a merge file ("MERGE.TMP") into a
// new key file and reference file. Its tracks start at 0 and after every
// track end ("* EndTrack *") that the bytes hold, as the writer would have
// known them. Nothing may crash, hang or read outside a buffer, and every
// key the merge recorded must have a sound list with the key's counts,
// (a document split over two runs counts once in the list but in both
// runs' counts), whether the merge succeeded or stopped at a damaged record.
#include "fuzzscratch.h"
#include "index/mergefile.h"
#include "index/sortjob.h"
#include "io/iofile.h"
#include "io/openmode.h"
#include "objects/setup/workfilename.h"
#include "trie/citetable.h"
#include "trie/keyfile.h"
#include "trie/refreader.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const std::string &folder()
{
    static const std::string path = [] {
        std::string p = fuzzScratchPath("fuzz_mergefile", "");
        mkdir(p.c_str(), 0700);
        // Damage reports go to "mergeerr.log" in the work folder.
        setFolders(p.c_str(), p.c_str());
        return p;
    }();
    return path;
}

void checkKeys(KeyFile &keys, const std::string &refPath)
{
    IOFile in;
    if (in.open(refPath.c_str(), kModeReadShared) != 0)
        std::abort();
    if (keys.findFirst(0) != -1) {
        int32_t guard = 0;
        do {
            if (!keys.currentIsType(0) || ++guard > 100000)
                break;
            int32_t values[3];
            keys.getValues(values);
            RefReader reader;
            reader.attach(&in);
            if (reader.open(values[0]) != 0)
                std::abort();
            int64_t docs = 0;
            int64_t cites = 0;
            for (int32_t id = reader.getId(); id != 0 && docs <= values[2]; id = reader.getId()) {
                CiteTable table;
                reader.readCites(table);
                ++docs;
                cites += table.count();
            }
            // A document split over two runs is read as one document but
            // counted in both runs' counts.
            if (reader.isDamaged() || docs > values[2] || cites != values[1])
                std::abort();
        } while (keys.findNext(0) == 0);
    }
    in.close();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string dir = folder();
    const std::string mergePath = dir + "/MERGE.TMP";
    const std::string keyPath = dir + "/INDEX_K.IX";
    const std::string refPath = dir + "/INDEX_R.IX";
    if (size == 0 || !writeFuzzScratch(mergePath, data, size))
        return 0;
    std::vector<int32_t> starts = {0};
    static const char kEnd[] = "* EndTrack *";
    for (size_t i = 0; i + 13 <= size && starts.size() < 99; ++i)
        if (std::memcmp(data + i, kEnd, 12) == 0 && data[i + 12] == 0 && i + 13 < size)
            starts.push_back(static_cast<int32_t>(i + 13));

    KeyFile keys;
    IOFile refs;
    if (keys.create(keyPath.c_str(), 512) != 0 || refs.open(refPath.c_str(), kModeCreateShared | kOpenTruncate) != 0)
        std::abort();
    refs.putc('R');
    {
        OpenIndexFiles target(keys, refs);
        MergeFile merge(target, nullptr);
        if (merge.adoptFile(mergePath.c_str(), starts.data(), static_cast<int32_t>(starts.size())) == 0) {
            const int r = merge.merge(nullptr);
            if (r != 0 && r != -1)
                std::abort();
        }
    }
    refs.flush();
    checkKeys(keys, refPath);
    keys.close();
    refs.close();
    unlink((dir + "/mergeerr.log").c_str());
    return 0;
}
