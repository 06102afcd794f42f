// Fuzz targets over a small index of their own: the index job makes it once
// per process over a few text documents, in a scratch folder of the process
// that is removed at exit, with the engine's messages silenced and its
// questions answered no. Every input then damages a fresh copy of it.
#ifndef TESTS_FUZZINDEX_H
#define TESTS_FUZZINDEX_H

#include "fuzzscratch.h"
#include "import/plaintextsetup.h"
#include "include/trvdll.h"
#include "index/indexjob.h"
#include "index/indexlibrary.h"
#include "objects/messages/messagehandler.h"
#include "objects/setup/workfilename.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <system_error>
#include <utility>

struct FuzzIndex {
    std::string root;                     // the process's scratch folder
    std::string index;                    // the index as the job made it
    std::string scratch;                  // where freshCopy() puts a copy
    std::string keyFile = "INDEX_K.IX";   // the key file's name in the index
    bool ok = false;
};

namespace fuzzindex {

inline void quietShow(void *, const char *) {}
inline int32_t answerNo(void *, const char *) { return 0; }

// The folder to remove at exit, kept apart from the index record, whose
// static may be gone by then.
inline char removeAtExit[1024];

inline void removeFolders()
{
    std::error_code ignored;
    if (removeAtExit[0] != '\0')
        std::filesystem::remove_all(removeAtExit, ignored);
}

} // namespace fuzzindex

// Indexes the texts (file name under the documents' folder, sub-folders
// allowed, and its content) into "<scratch>/ix" for the stem; ok tells
// whether the index was made.
inline FuzzIndex makeFuzzIndex(const char *stem, std::initializer_list<std::pair<const char *, const char *>> texts)
{
    FuzzIndex base;
    MessageCallbacks quiet;
    quiet.showInfo = quiet.showError = quiet.showDebug = &fuzzindex::quietShow;
    quiet.askYesNo = quiet.askYesNoAll = &fuzzindex::answerNo;
    messageHandler.setCallbacks(quiet);
    errorHandler.setCallbacks(quiet);

    base.root = fuzzScratchPath(stem, "");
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
    for (const auto &[name, text] : texts) {
        const std::filesystem::path file = docs + "/" + name;
        std::filesystem::create_directories(file.parent_path(), ignored);
        std::ofstream(file, std::ios::binary) << text;
    }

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
    std::snprintf(fuzzindex::removeAtExit, sizeof fuzzindex::removeAtExit, "%s", base.root.c_str());
    std::atexit(&fuzzindex::removeFolders);
    base.ok = true;
    return base;
}

// Replaces the scratch copy with a fresh one of the index: false when that
// fails.
inline bool freshCopy(const FuzzIndex &base)
{
    std::error_code failed;
    std::filesystem::remove_all(base.scratch, failed);
    std::filesystem::copy(base.index, base.scratch, std::filesystem::copy_options::recursive, failed);
    return !failed;
}

#endif
