// Reads arbitrary bytes as an archive of the ustar test viewer: the
// container's list of link lines, every member opened by its link number
// and by container path (internal and display form), and the walk over
// all members with recursion into nested archives.
#include "fuzzscratch.h"
#include "import/containerfilename.h"
#include "import/containeriterator.h"
#include "import/importfile.h"
#include "import/textline.h"
#include "import/viewertable.h"
#include "import/importtesthelpers.h"
#include "import/ustartestviewer.h"
#include "objects/setup/workfilename.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

void readSome(ImportFile &file, int lines)
{
    TextLine line;
    for (int i = 0; i < lines && file.getLine(line) == 0; ++i) {
    }
}

int32_t visit(void *context, ImportFile *file, trvContainerItemInfo &)
{
    ++*static_cast<int *>(context);
    if (file != nullptr)
        readSome(*file, 20);
    return 0;
}

int32_t enough(void *context) { return *static_cast<int *>(context) >= 200 ? 1 : 0; }

std::string &workPath()
{
    static std::string path = fuzzScratchPath("container_fuzz_work", "");
    return path;
}

std::string &archivePath()
{
    static std::string path = fuzzScratchPath("container_fuzz", ".tar");
    return path;
}

// The scratch archive and the work folder go with the process (the
// temporary members are gone by then).
void removeScratch()
{
    std::remove(archivePath().c_str());
    rmdir((workPath() + "/XTMP").c_str());
    rmdir(workPath().c_str());
}

const std::string &setUp()
{
    static const std::string archive = [] {
        // Both names are made before the handler is registered, so that they
        // outlive it.
        const std::string &work = workPath();
        archivePath();
        mkdir(work.c_str(), 0700);
        std::atexit(&removeScratch);
        setFolders(work.c_str(), work.c_str());
        ViewerTable::global().clear();
        ustartest::registerUstarTestViewer(true);
        importtest::registerPlainTestImporter("Plain Test", "*", 20);
        return archivePath();
    }();
    return archive;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    const std::string &archive = setUp();
    if (!writeFuzzScratch(archive, data, size))
        return 0;
    ImportFile container;
    if (container.openFile(archive.c_str()) != 0)
        return 0;

    std::vector<int32_t> numbers;
    TextLine line;
    for (int i = 0; i < 3000 && container.getLine(line) == 0; ++i) {
        XString target;
        if (line.getLinkTarget(target, 0) == 0 && target.length() > 2)
            numbers.push_back(static_cast<int32_t>(std::atol(target.c_str() + 2)));
        container.progress();
    }
    XString error;
    for (size_t i = 0; i < numbers.size() && i < 20; ++i) {
        ImportFile *member = ImportFile::openMember(container, numbers[i], error);
        if (member != nullptr) {
            readSome(*member, 20);
            delete member;
        }
    }

    int visited = 0;
    AbortCheck abort(&visited, &enough, 0);
    ContainerIterator(container, archive.c_str()).forEach(&visit, &visited, true, abort);

    // The first members by path: their own, one with a stale index, one
    // level too many, and the display form.
    for (int32_t index = 0; index < 3; ++index) {
        ImportFile *member = ImportFile::openMember(container, index, error);
        if (member == nullptr)
            continue;
        const std::string internal = member->name().c_str();
        const std::string display = member->fileInfo()->displayName;
        delete member;
        XString name;
        ContainerFilename(internal.c_str()).getMemberName(name);
        for (const std::string &path : {internal, archive + ">ff|" + name.c_str(), internal + ">0|x", display}) {
            ImportFile byPath;
            if (byPath.openFile(path.c_str()) == 0)
                readSome(byPath, 5);
        }
    }
    return 0;
}
