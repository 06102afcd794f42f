/*
 * Moves a settings object between memory and its file, leaving the contents to the virtual reader
 * and writer that textForm_ selects. save and load turn the file type into a name and pass it to
 * saveAs and loadFrom, which record it in path_.
 */
#include "objects/setup/globalsetupobject.h"

#include "io/iofile.h"
#include "io/openmode.h"
#include "objects/strings/cstrings.h"
#include "objects/setup/workfilename.h"

#include <fstream>

GlobalSetupObject::GlobalSetupObject(int32_t fileType) : path_(), fileType_(fileType), textForm_(0) {}

// The path is not copied; the new object starts with an empty one.
GlobalSetupObject::GlobalSetupObject(const GlobalSetupObject &other)
    : path_(), fileType_(other.fileType_), textForm_(other.textForm_)
{
}

GlobalSetupObject &GlobalSetupObject::operator=(const GlobalSetupObject &other)
{
    fileType_ = other.fileType_;
    return *this;
}

GlobalSetupObject::~GlobalSetupObject() = default;

void GlobalSetupObject::writeBinary(IOFile &) {}
int GlobalSetupObject::readBinary(IOFile &) { return -1; }
void GlobalSetupObject::writeText(std::ostream &) {}
int GlobalSetupObject::readText(std::istream &) { return -1; }

int GlobalSetupObject::saveAs(const char *fileName)
{
    if (fileName == nullptr || *fileName == '\0')
        return -1;
    // Recorded before the open, so path() names this file even when the open fails.
    strCopy(path_, fileName, kPathSize);
    if (textForm_ == 0) {
        IOFile file;
        if (file.open(fileName, kModeCreateExclusive) != 0)
            return -1;
        writeBinary(file);
        // An older, longer file must not leave its tail behind.
        file.truncate();
        // The write state is fetched before the close, and the close runs whether or not writing
        // failed.
        const bool failed = file.writeFailed();
        return (file.close() != 0 || failed) ? -1 : 0;
    }
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    if (!out)
        return -1;
    writeText(out);
    // Closing here flushes the last data, so that a failure to write it shows in fail().
    out.close();
    return out.fail() ? -1 : 0;
}

int GlobalSetupObject::save() { return saveAs(WorkFilename(fileType_).c_str()); }

int GlobalSetupObject::loadFrom(const char *fileName)
{
    if (fileName == nullptr || *fileName == '\0')
        return -1;
    strCopy(path_, fileName, kPathSize);
    // A derived reader may overwrite both members, so they are put back after it has run.
    const int32_t type = fileType_;
    const int32_t form = textForm_;
    int result = -1;
    if (form == 0) {
        IOFile file;
        if (file.open(fileName, kModeRead) != 0)
            return -1;
        result = readBinary(file);
        file.close();
    } else {
        std::ifstream in(fileName, std::ios::binary);
        if (!in)
            return -1;
        result = readText(in);
    }
    fileType_ = type;
    textForm_ = form;
    return result;
}

int GlobalSetupObject::load()
{
    // A reader that fails on the work file also leads to the home file, so a reader may run twice
    // on the same object and must cope with what a failed first run left. path_ then holds the
    // home name.
    if (loadFrom(WorkFilename(fileType_).c_str()) == 0)
        return 0;
    return loadFrom(HomeFilename(fileType_).c_str());
}
