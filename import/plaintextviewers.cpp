/*
 * Describes the built-in viewers for plain text and binary documents and creates their importers.
 * Each register function fills a local record, adds patterns and a recognizer where its viewer has
 * them, and passes it to _trvRegisterViewer. The two binary recognizers first check whether the
 * binary-files option, or for filtering a flag on the source, asks for them, and then share one
 * test on the first bytes. The factories share one template that wraps the source in an input
 * buffer for the importer.
 */
#include "import/plaintextviewers.h"

#include "import/engineservices.h"
#include "import/importascii.h"
#include "import/importfiltered.h"
#include "import/inputfromisource.h"
#include "import/typecodes.h"
#include "import/viewertable.h"
#include "objects/strings/cstrings.h"
#include "objects/memory/trvinputsourcereader.h"

#include <new>

namespace {

constexpr const char *kVersion = __DATE__ " " __TIME__;
constexpr int32_t kSampleSize = 1024;
constexpr int32_t kBinaryConfidence = 30;
constexpr int32_t kFallbackConfidence = 10;

// Clears the whole record first, so a caller must set patterns, confidence and recognizer after
// this call, not before.
void fillRecord(trvViewerInfo &info, const char *name, int32_t typeCode, uint32_t flags,
                trvMakeImportFn make)
{
    info.clear();
    strCopy(info.name, name, sizeof info.name);
    strCopy(info.version, kVersion, sizeof info.version);
    info.typeId = static_cast<uint16_t>(typeCode);
    info.flags = flags;
    info.makeImport = make;
}

// The importer owns the input once constructed, so the input is deleted here only when the
// importer could not be allocated.
template <class Importer>
void *makeImport(trvInputSource *source)
{
    if (source == nullptr)
        return nullptr;
    InputFromISource *input = new (std::nothrow) InputFromISource(*source);
    if (input == nullptr)
        return nullptr;
    Importer *importer = new (std::nothrow) Importer(input);
    if (importer == nullptr) {
        delete input;
        return nullptr;
    }
    // The void pointer carries an ImportBase address; it must be cast back to ImportBase, not to
    // the importer's own class.
    return static_cast<ImportBase *>(importer);
}

} // namespace

void *makeAsciiImport(trvInputSource *source) { return makeImport<ImportAscii>(source); }
void *makeAnsiImport(trvInputSource *source) { return makeImport<ImportAnsi>(source); }
void *makeBinarySkippedImport(trvInputSource *source) { return makeImport<ImportAnsi>(source); }
void *makeFilteredImport(trvInputSource *source) { return makeImport<ImportFiltered>(source); }

bool isBinarySample(const trvInputSource &source)
{
    trvInputSourceReader reader(source);
    const int32_t size = reader.getSize();
    const int32_t n = size < kSampleSize ? (size > 0 ? size : 0) : kSampleSize;
    uint8_t sample[kSampleSize];
    int32_t got = 0;
    reader.seek(0);
    // A read may return fewer bytes than asked, so it is repeated from the offset reached until
    // the sample is full or a read gives nothing.
    while (got < n) {
        reader.seek(got);
        const int32_t r = reader.read(sample + got, n - got);
        if (r <= 0)
            break;
        got += r;
    }
    int32_t controls = 0;
    for (int32_t i = 0; i < got; ++i) {
        const uint8_t b = sample[i];
        if (b == 0)
            return true;
        if ((b >= 1 && b <= 8) || (b >= 14 && b <= 31))
            ++controls;
    }
    // Bytes 9 to 13 (tab, line ends and the like) were not counted. A full sample of 1024 bytes
    // tolerates 32 control bytes; below 32 bytes the limit is 0, so a single one makes the source
    // binary.
    return controls > n / 32;
}

int32_t recognizeBinarySkipped(trvInputSource *source)
{
    if (source == nullptr || importServices().binaryFiles() != BinaryFilesOption::kSkipped)
        return 0;
    return isBinarySample(*source) ? kBinaryConfidence : 0;
}

int32_t recognizeBinaryFiltered(trvInputSource *source)
{
    if (source == nullptr)
        return 0;
    // The source's own flag is enough, even where the option says to skip binary files.
    const bool asked = (source->sourceFlags & trvSourceFilterBinary) != 0 ||
                       importServices().binaryFiles() == BinaryFilesOption::kFiltered;
    return asked && isBinarySample(*source) ? kBinaryConfidence : 0;
}

void registerAsciiViewer()
{
    trvViewerInfo info;
    fillRecord(info, "Ascii", TypeCode::kAscii, trvViewerBuiltIn, makeAsciiImport);
    _trvRegisterViewer(&info);
}

void registerAnsiViewer()
{
    trvViewerInfo info;
    fillRecord(info, "Ansi", TypeCode::kAnsi, trvViewerBuiltIn, makeAnsiImport);
    _trvRegisterViewer(&info);
}

void registerAnsiFallbackViewer()
{
    trvViewerInfo info;
    fillRecord(info, "Ansi", TypeCode::kAnsi, trvViewerBuiltIn, makeAnsiImport);
    info.patterns = "*";
    // Stays below the 30 that the binary recognizers return for a source they accept.
    info.patternConfidence = kFallbackConfidence;
    _trvRegisterViewer(&info);
}

void registerBinarySkippedViewer()
{
    trvViewerInfo info;
    fillRecord(info, "Binary (skipped)", TypeCode::kBinary, trvViewerBuiltIn | trvViewerBinary,
               makeBinarySkippedImport);
    info.patterns = "*";
    info.patternConfidence = 0;
    info.recognize = recognizeBinarySkipped;
    _trvRegisterViewer(&info);
}

void registerBinaryFilteredViewer()
{
    trvViewerInfo info;
    fillRecord(info, "Binary (Filtered)", TypeCode::kBinaryFiltered, trvViewerBuiltIn | trvViewerBinary,
               makeFilteredImport);
    info.patterns = "*";
    info.patternConfidence = 0;
    info.recognize = recognizeBinaryFiltered;
    _trvRegisterViewer(&info);
}
