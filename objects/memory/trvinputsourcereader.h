// The engine's reading handle on a trvInputSource record: a document that a
// host or a viewer plug-in delivers through its seek and read callbacks.
// The importers' input sources derive from it.
#ifndef OBJECTS_TRVINPUTSOURCEREADER_H
#define OBJECTS_TRVINPUTSOURCEREADER_H

#include "trvdll.h"

#include <cstdint>

class trvInputSourceReader {
public:
    trvInputSourceReader();
    // Cleared, then attach(source).
    explicit trvInputSourceReader(const trvInputSource &source);
    virtual ~trvInputSourceReader();

    trvInputSourceReader(const trvInputSourceReader &) = delete;
    trvInputSourceReader &operator=(const trvInputSourceReader &) = delete;

    // Copies the record when both its callbacks are usable code, else holds
    // a cleared record (size 0: every read gives 0). Position 0.
    virtual void attach(const trvInputSource &source);
    // File name and display name from the source's name (a name longer than
    // the 511 characters of the field leaves the file name empty; the
    // display name is cut), both dates, the size, an empty title.
    virtual void getFileInfo(trvFileInfo &info) const;

    trvInputSource *getSource() { return &source; }
    const trvInputSource *getSource() const { return &source; }

    // Remembers the position and hands it to the source's seek callback.
    void seek(int32_t position);
    // Reads at most `count` bytes, never past the source's size; the stored
    // position does not move (seek before each read). Returns the callback's
    // answer (never more than asked), or 0 when nothing is left to read.
    int32_t read(void *buffer, int32_t count);

    int32_t getSize() const { return source.size; }
    const char *getName() const { return source.name; }
    const trvFileDate &getModified() const { return source.modified; }
    const trvFileDate &getCreated() const { return source.created; }
    int32_t tell() const { return position; }

protected:
    trvInputSource source;
    int32_t position = 0; // the position last set with seek
};

#endif
