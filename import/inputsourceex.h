// InputSourceEx: the engine's own input source over a file or a block of
// memory. It is a trvInputSourceReader whose record points at this object
// (user data) and at this class's own seek and read callbacks, so every
// reader of the record, inside the engine or in a viewer plug-in, reaches
// this object. ImportFile opens plain documents through it; the container
// extractor delivers members through it.
//
// Positions outside 0..size are refused by the callbacks (seek keeps the
// old position and returns -1, read returns -1), so a caller's bad offset
// never reads outside the document.
#ifndef IMPORT_INPUTSOURCEEX_H
#define IMPORT_INPUTSOURCEEX_H

#include "io/file.h"
#include "objects/messages/datetime.h"
#include "objects/memory/safenew.h"
#include "objects/memory/trvinputsourcereader.h"
#include "objects/strings/xfilename.h"
#include "objects/strings/xstring.h"
#include "import/liveregistry.h"

#include <cstdint>

class InputSourceEx : public trvInputSourceReader, public SafeObject {
public:
    static constexpr uint32_t kTag = 0x05252525;

    InputSourceEx();
    ~InputSourceEx() override;
    InputSourceEx(const InputSourceEx &) = delete;
    InputSourceEx &operator=(const InputSourceEx &) = delete;

    // Keeps the record pointing at this object whatever is attached.
    void attach(const trvInputSource &source) override;

    // Opens the file for reading. 0, or -1 with the system's text for the
    // failure in errorText(). The record then has the file's name, length
    // and dates.
    int open(const char *name);
    // A zero-filled block of size + 1 bytes for the caller to fill
    // (memoryData()); the record's size is `size`, 0 when the block cannot
    // be had (then -1). The name is the given one.
    int openMemory(int32_t size, const char *name = nullptr);
    uint8_t *memoryData() { return memory_; }
    virtual void close();

    int32_t isOpen();
    int32_t isFileBacked();
    // Around a viewer that opens the file itself: gives the descriptor back
    // and takes it again at the same place. 0 or -1.
    int releaseFile();
    int retakeFile();
    // A source that is not a file is not turned into one: always -1.
    int makeFileBacked() { return -1; }

    const XString &errorText() const { return errorText_; }
    void getDate(DateTime &out) const { out.assign(fileDate_); }
    bool isMember() const { return isMember_ != 0; }
    void setMember(bool member) { isMember_ = member ? 1 : 0; }
    File &file() { return file_; }

    // The live InputSourceEx the record's user data points to, or null.
    static InputSourceEx *fromRecord(const trvInputSource *record);
    static InputSourceEx *fromUserData(void *userData);

private:
    static int32_t seekCallback(void *userData, int32_t offset);
    static int32_t readCallback(void *userData, void *buffer, int32_t count);
    void bindRecord();

    XString errorText_;
    File file_;
    DateTime fileDate_;
    XFilename name_;
    uint8_t *memory_ = nullptr;
    uint8_t isMember_ = 0;
    uint8_t owns_ = 0;
    uint32_t tag_ = kTag;

public:
    LiveRegistry<InputSourceEx>::Links &liveLinks() { return liveLinks_; }

private:
    // Live sources are listed so that a record's user data is recognised
    // without probing memory on every read.
    LiveRegistry<InputSourceEx>::Links liveLinks_;
};

#endif
