// Fuzz target: merging from a damaged source index. A source of six text
// documents and a target of three, made once per process by the index job,
// are copied for every input; the input damages the copy of the source's
// reference file (bit 0 of its first byte 0) or key file (1): bit 1 set
// cuts the file to the length in the next four bytes (modulo its size),
// else each following three bytes flip the byte at a 16-bit offset (modulo
// its size) with the third. The merge must give -1, and then the target's
// next writer finds it as it was, or 0 with a target whose every list reads
// soundly. Nothing may crash or hang.
#include "fuzzscratch.h"
#include "import/plaintextsetup.h"
#include "include/trvdll.h"
#include "index/indexjob.h"
#include "index/indexlibrary.h"
#include "index/indexmerger.h"
#include "index/textdb.h"
#include "objects/messages/messagehandler.h"
#include "objects/setup/workfilename.h"
#include "trie/citetable.h"
#include "trie/refreader.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

void quietShow(void *, const char *) {}
int32_t answerNo(void *, const char *) { return 0; }

// The undamaged indexes and what the target held. ok turns true at the very end of makeBase(), so
// after any early return the inputs are skipped instead of being judged against a half-made base.
struct Base {
    std::string root;
    std::string source;
    std::string target;
    std::string targetDump;
    int32_t targetDocs = 0;
    bool ok = false;
};

// A plain array has no destructor, so the exit handler can read it whatever static objects are
// already gone. It starts out empty, which means there is nothing to remove.
char removeAtExit[1024];

void removeFolders()
{
    std::error_code ignored;
    if (removeAtExit[0] != '\0')
        fs::remove_all(removeAtExit, ignored);
}

// Creates the index and adds the documents in one job; 0 means success. The same job builds the
// source and the target.
int indexFolder(const std::string &index, const std::string &docs)
{
    trvIndexJob job;
    std::strcpy(job.indexName, "Fuzzed");
    std::snprintf(job.indexPath, sizeof job.indexPath, "%s", index.c_str());
    job.action.create = 1;
    job.action.add = 1;
    std::snprintf(job.toAdd.dir, sizeof job.toAdd.dir, "%s<+>", docs.c_str());
    IndexJob indexJob(job);
    return indexJob.execute();
}

// Every word key with its counts and its list; "" when the index does not
// open. damaged is set when a list does not read soundly.
std::string dump(const std::string &folder, int32_t &docs, bool &damaged)
{
    // docs keeps the caller's value when the index does not open, so callers start it at 0.
    damaged = false;
    TextDB db;
    if (db.openIndex(folder.c_str(), kIndexModeRead, kIndexContentMask) != 0)
        return "";
    docs = db.info.docCount;
    std::vector<std::pair<std::string, int32_t>> words;
    std::string out;
    KeyFile &keys = db.keyFile;
    if (keys.findFirst(0) != -1) {
        // Word keys are of type 0 and come first in the walk, so the first key of another type
        // ends it. values[0] is the offset of the word's list, the other two are its counts.
        do {
            if (!keys.currentIsType(0))
                break;
            XString key;
            keys.getKey(key);
            int32_t values[3] = {0, 0, 0};
            keys.getValues(values);
            words.emplace_back(key.c_str(), values[0]);
            out += std::string(key.c_str()) + " " + std::to_string(values[1]) + " " + std::to_string(values[2]);
        } while (keys.findNext(0) == 0);
    }
    RefReader refs;
    refs.attach(&db.refFile);
    CiteTable cites;
    for (const auto &[word, offset] : words) {
        // Offset 0 means the key has no list, as with a noise entry.
        if (offset == 0)
            continue;
        if (refs.open(offset) != 0) {
            // A list that does not open marks the index as damaged, but the walk goes on with the
            // remaining words.
            damaged = true;
            continue;
        }
        out += word + ":";
        // Id 0 ends a list. The limit of 100000 entries keeps a list that runs in a circle from
        // hanging the target.
        for (int32_t id = refs.getId(), n = 0; id != 0 && n < 100000; id = refs.getId(), ++n) {
            cites.clear();
            // An id above the document count is unsound even when its positions can be read.
            if (refs.readCites(cites) != 0 || id > docs)
                damaged = true;
            out += " " + std::to_string(id) + "/" + std::to_string(cites.count());
        }
        damaged = damaged || refs.isDamaged();
        out += "\n";
    }
    refs.attach(nullptr);
    return out;
}

Base makeBase()
{
    Base base;
    MessageCallbacks quiet;
    quiet.showInfo = quiet.showError = quiet.showDebug = &quietShow;
    quiet.askYesNo = quiet.askYesNoAll = &answerNo;
    // Both handlers get the silent callbacks, so no message is printed and a question is answered
    // with no.
    messageHandler.setCallbacks(quiet);
    errorHandler.setCallbacks(quiet);

    base.root = fuzzScratchPath("fuzz_indexmerger", "");
    base.source = base.root + "/source";
    base.target = base.root + "/target";
    std::error_code ignored;
    // A process that reuses the scratch path must not find indexes of an earlier one.
    fs::remove_all(base.root, ignored);
    for (const char *sub : {"/home", "/work", "/one", "/two"})
        fs::create_directories(base.root + sub, ignored);
    if (setFolders((base.root + "/home").c_str(), (base.root + "/work").c_str()) != 0)
        return base;
    IndexLibrary::setRelativePaths(false);
    indexLibrary().setFile((base.root + "/work/IXLIB.ILB").c_str());
    registerPlainTextViewers();
    // The target's six plain words (apple, banana, cherry, date, elder, fig) also occur in the
    // source, so the merge has lists to link as well as new words such as "grape" to add. The
    // three 0xFF bytes give a word that sorts above ordinary text.
    const char *const one[][2] = {{"a.txt", "apple banana cherry\n"}, {"b.txt", "banana date apple apple\n"},
                                  {"c.txt", "cherry elder fig \xff\xff\xff\n"}};
    const char *const two[][2] = {{"d.txt", "grape apple banana cherry\n"}, {"e.txt", "honey kiwi\n"},
                                  {"f.txt", "carrot cabbage lemon apple\n"},  {"g.txt", "apple pie and fig tart\n"},
                                  {"h.txt", "date kiwi date\n"},              {"i.txt", "elder zebra\n"}};
    for (const auto &text : one)
        std::ofstream(base.root + "/one/" + text[0], std::ios::binary) << text[1];
    for (const auto &text : two)
        std::ofstream(base.root + "/two/" + text[0], std::ios::binary) << text[1];
    if (indexFolder(base.target, base.root + "/one") != 0 || indexFolder(base.source, base.root + "/two") != 0)
        return base;
    TextDB::CKF(base.target.c_str());
    TextDB::CKF(base.source.c_str());
    bool damaged = false;
    // Taken from the untouched target, this is what a failed merge is compared with. An empty or
    // unsound dump here would make that comparison meaningless.
    base.targetDump = dump(base.target, base.targetDocs, damaged);
    if (base.targetDump.empty() || damaged)
        return base;
    std::snprintf(removeAtExit, sizeof removeAtExit, "%s", base.root.c_str());
    std::atexit(&removeFolders);
    base.ok = true;
    return base;
}

// The static is built on the first input, and later inputs reuse it, since indexing for each one
// would be far slower than copying folders.
const Base &base()
{
    static const Base made = makeBase();
    return made;
}

bool damage(const std::string &path, const uint8_t *data, size_t size)
{
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (bytes.empty())
        return false;
    if ((data[0] & 2) != 0) {
        // Length bytes missing from a short input count as 0.
        uint32_t length = 0;
        for (size_t i = 1; i < 5 && i < size; ++i)
            length |= static_cast<uint32_t>(data[i]) << (8 * (i - 1));
        // Taking the remainder by size + 1 allows any length from 0 to the full file: with 100
        // bytes, 250 gives 250 % 101 = 48.
        bytes.resize(length % (bytes.size() + 1));
    } else {
        // The bytes 05 00 FF invert the byte at offset 5. One or two bytes left over at the end
        // are ignored.
        for (size_t i = 1; i + 2 < size; i += 3) {
            const size_t at = (static_cast<size_t>(data[i]) | static_cast<size_t>(data[i + 1]) << 8) % bytes.size();
            bytes[at] = static_cast<char>(bytes[at] ^ data[i + 2]);
        }
    }
    return writeFuzzScratch(path, reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const Base &b = base();
    if (!b.ok)
        return 0;
    const std::string source = b.root + "/s";
    const std::string target = b.root + "/t";
    std::error_code failed;
    // Earlier inputs damaged or merged these copies, so they are made afresh.
    for (const std::string *folder : {&source, &target})
        fs::remove_all(*folder, failed);
    fs::copy(b.source, source, fs::copy_options::recursive, failed);
    fs::copy(b.target, target, fs::copy_options::recursive, failed);
    if (failed)
        return 0;
    if (!damage(source + ((data[0] & 1) != 0 ? "/INDEX_K.IX" : "/INDEX_R.IX"), data, size))
        return 0;

    // Each folder ends with a zero byte and an empty entry ends the list: target, 0, source, 0, 0.
    // The target therefore has index 0.
    const std::string list = target + '\0' + source + '\0' + '\0';
    trvIndexMergeJob job;
    job.indexesToMerge = list.c_str();
    job.iTargetIndex = 0;
    mergeIndexes(job);
    if (job.mergeResult != 0 && job.mergeResult != -1)
        std::abort();
    // A merge that stopped halfway leaves a target that readers refuse until a writer has opened
    // it. The writer therefore comes first, in its own scope, so that it is closed before the
    // dump.
    if (job.mergeResult == -1) {
        {
            TextDB writer;
            if (writer.openIndex(target.c_str(), kIndexModeUpdate, kIndexFileI) != 0)
                std::abort();
        }
        int32_t docs = 0;
        bool damaged = false;
        if (dump(target, docs, damaged) != b.targetDump || docs != b.targetDocs || damaged)
            std::abort();
        return 0;
    }
    int32_t docs = 0;
    bool damaged = false;
    const std::string merged = dump(target, docs, damaged);
    // The merge appends records to the target, so its three documents are the least a successful
    // merge can leave. With all six of the source there are nine.
    if (merged.empty() || damaged || docs < b.targetDocs)
        std::abort();
    return 0;
}
