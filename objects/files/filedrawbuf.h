// FileDrawBuf: a drawing page whose finished lines go to a file as plain
// text (attributes dropped), each ended by CR LF. The one drawing target the
// engine itself includes.
#ifndef OBJECTS_FILEDRAWBUF_H
#define OBJECTS_FILEDRAWBUF_H

#include "io/iofile.h"
#include "objects/status/textdrawbuf.h"

class FileDrawBuf : public TextDrawBuf {
public:
    FileDrawBuf();
    ~FileDrawBuf() override;

    // Deletes the file, then creates it anew (mode 7). 0 or -1.
    int open(const char *path);
    // 0, or -1 when buffered text could not be written.
    int close();
    bool isOpen() { return file_.file() != nullptr; }

    // Writes the text of all runs and CR LF when the file is open.
    void output() override;

private:
    IOFile file_;
};

#endif
