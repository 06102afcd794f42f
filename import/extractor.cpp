#include "import/extractor.h"

#include "import/containerfilename.h"
#include "import/containerreader.h"
#include "import/extractedfile.h"
#include "import/importbase.h"
#include "import/importfromcontainer.h"
#include "import/inputsourceex.h"
#include "import/viewertable.h"
#include "io/fileops.h"
#include "objects/messages/debuglog.h"
#include "objects/setup/workfilename.h"
#include "objects/strings/xfilename.h"
#include "objects/strings/xstring.h"
#include "platform/codepage.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<uint32_t> gNextTempNumber{1};

// The number to use now; the counter moves on to the one after it.
uint32_t takeTempNumber()
{
    uint32_t number = gNextTempNumber.load();
    uint32_t next;
    do {
        if (number > Extractor::kLastTempNumber)
            number = 0;
        next = number >= Extractor::kLastTempNumber ? 0 : number + 1;
    } while (!gNextTempNumber.compare_exchange_weak(number, next));
    return number;
}

// The folder "XTMP" under the work folder, made when missing (with the work
// folder's missing levels) and kept to its owner. -1 when it cannot be had
// or is something else than a folder of ours.
int tempFolder(XFilename &out)
{
    const char *work = workFolder();
    if (work == nullptr || *work == '\0') {
        debugLog("Extractor: no work folder for temporary files");
        return -1;
    }
    if (makeDirectories(work) != 0)
        return -1;
    out = work;
    if (out.append("XTMP") != 0)
        return -1;
    if (mkdir(out.c_str(), 0700) != 0 && errno != EEXIST)
        return -1;
    struct stat st;
    if (lstat(out.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) {
        debugLog("Extractor: not a folder of this user: ", out.c_str());
        return -1;
    }
    if ((st.st_mode & 077) != 0 && chmod(out.c_str(), 0700) != 0)
        return -1;
    return 0;
}

} // namespace

Extractor::Extractor() = default;

Extractor::~Extractor()
{
    delete extracted_;
    delete importer_; // before the source it reads
    delete outer_;
}

void Extractor::setNextTempNumber(uint32_t number) { gNextTempNumber.store(number); }

int Extractor::makeTempName(XFilename &out)
{
    XFilename folder;
    if (tempFolder(folder) != 0)
        return -1;
    // Every number once at most; a name taken by another file moves on.
    for (uint32_t tries = 0; tries <= kLastTempNumber; ++tries) {
        char name[32];
        std::snprintf(name, sizeof name, "~TXX%04X.TMP", static_cast<unsigned>(takeTempNumber()));
        XFilename path(folder);
        if (path.append(name) != 0)
            return -1;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            out = path;
            return 0;
        }
        if (errno != EEXIST) {
            debugLog("Extractor: cannot create ", path.c_str());
            return -1;
        }
    }
    debugLog("Extractor: no free temporary name in ", folder.c_str());
    return -1;
}

ExtractedFile *Extractor::extract(const char *path)
{
    if (path == nullptr)
        return nullptr;
    debugLog("Extracting: ", path);
    // A path in display form names its levels without indexes: they are
    // found by name.
    ContainerFilename name;
    ExtractedFile *result = nullptr;
    if (name.setFromDisplayName(path) == 0 && name.getLevelCount() > 0) {
        XString file;
        name.getContainerFile(file);
        outer_ = new (std::nothrow) InputSourceEx;
        if (outer_ != nullptr && outer_->open(file.c_str()) == 0)
            result = extractLevel(*outer_, name, 0);
    }
    debugLog(result != nullptr ? "Extracted ok: " : "Extraction failed: ", path);
    return result;
}

ExtractedFile *Extractor::extractLevel(InputSourceEx &source, const ContainerFilename &path, int32_t level)
{
    importer_ = ViewerTable::global().findViewer(source.getSource());
    ImportFromContainer *container = asContainerImporter(importer_);
    if (container == nullptr || container->getReader() == nullptr)
        return nullptr;
    ContainerReader &reader = *container->getReader();
    uint32_t index = 0;
    XString name;
    if (path.getLevel(level, index, name) != 0)
        return nullptr;
    bool found = reader.getInfoByIndex(static_cast<int32_t>(index), item_) >= 0 &&
                 lstrcmpiA(item_.itemName, name.c_str()) == 0;
    // The container may have changed since the path was made: the name
    // still finds the member.
    if (!found)
        found = reader.getInfoByName(name.c_str(), item_) >= 0;
    if (!found)
        return nullptr;
    extracted_ = reader.extract(item_);
    if (extracted_ == nullptr)
        return nullptr;
    if (level == path.getLevelCount() - 1) {
        ExtractedFile *result = extracted_;
        extracted_ = nullptr;
        return result;
    }
    Extractor inner;
    return inner.extractLevel(*extracted_, path, level + 1);
}
