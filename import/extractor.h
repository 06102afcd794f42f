// Extractor: opens the member that a container path names
// (import/containerfilename.h), level by level: the container file is
// opened, the viewer registry builds its container importer, the member of
// the first level is extracted, and so on down to the last level, whose
// source goes to the caller. ImportFile uses it for container paths.
//
// It also makes the temporary files of members too large for memory:
// "~TXX%4.4X.TMP" (a process-wide counter, 1 to 0xF000, then 0 again) in
// the folder "XTMP" under the work folder. Each name is created at once,
// exclusively and readable by its owner only (the folder likewise), so two
// extractions never share a file and no other user reads a member.
#ifndef IMPORT_EXTRACTOR_H
#define IMPORT_EXTRACTOR_H

#include "objects/memory/safenew.h"
#include "trvdll.h"

#include <cstdint>

class ContainerFilename;
class ExtractedFile;
class ImportBase;
class InputSourceEx;
class XFilename;

class Extractor : public SafeObject {
public:
    static constexpr uint32_t kLastTempNumber = 0xF000;

    Extractor();
    // Deletes what it owns, an extracted member not yet handed out included.
    ~Extractor();
    Extractor(const Extractor &) = delete;
    Extractor &operator=(const Extractor &) = delete;

    // The member's source (owned by the caller), or null: the container
    // file does not open, a level names no container or no member of it, or
    // the member cannot be extracted. The path may be in internal or in
    // display form. "Extracting: ", then "Extracted ok: "
    // or "Extraction failed: " with the path go to the debug log.
    ExtractedFile *extract(const char *path);

    // Creates the next temporary file (empty) and puts its name into out.
    // 0, or -1 when there is no work folder, the folder "XTMP" cannot be
    // made (or is not a folder of this user's), or no number is free.
    static int makeTempName(XFilename &out);
    // The number the next temporary name tries first (for tests).
    static void setNextTempNumber(uint32_t number);

private:
    ExtractedFile *extractLevel(InputSourceEx &source, const ContainerFilename &path, int32_t level);

    trvContainerItemInfo item_;
    InputSourceEx *outer_ = nullptr;
    ImportBase *importer_ = nullptr;
    ExtractedFile *extracted_ = nullptr;
};

#endif
