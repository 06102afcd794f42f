/*
 * Runs the base output first, then copies the text of the runs to the file if one is open.
 */
#include "objects/files/filedrawbuf.h"

#include "io/fileops.h"
#include "io/openmode.h"

FileDrawBuf::FileDrawBuf() = default;

FileDrawBuf::~FileDrawBuf() { close(); }

int FileDrawBuf::open(const char *path) {
    close();
    // Exclusive creation fails on an existing file, so the old one must go first.
    deleteFile(path);
    return file_.open(path, kModeCreateExclusive);
}

int FileDrawBuf::close() { return isOpen() ? file_.close() : 0; }

void FileDrawBuf::output() {
    TextDrawBase::output();
    if (!isOpen()) return;
    for (const uint8_t *run = firstRun(); run != nullptr; run = nextRun(run))
        file_.write(runText(run), runLength(run));
    file_.writeString("\r\n");
}
