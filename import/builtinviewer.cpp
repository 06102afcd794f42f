/*
 * Fills a registration record in two steps, the common fields and then the optional signature.
 * fillBuiltinRecord has to come first, since it clears the record.
 */
#include "import/builtinviewer.h"

#include "objects/strings/cstrings.h"

namespace {

// Fixed when this file is compiled; recompiling only other files leaves the text as it was.
constexpr const char *kVersion = __DATE__ " " __TIME__;

} // namespace

void fillBuiltinRecord(trvViewerInfo &info, const char *name, int32_t typeCode, uint32_t flags,
                       trvMakeImportFn make)
{
    info.clear();
    strCopy(info.name, name, sizeof info.name);
    strCopy(info.version, kVersion, sizeof info.version);
    info.typeId = static_cast<uint16_t>(typeCode);
    info.flags = flags;
    info.makeImport = make;
}

void setBuiltinSignature(trvViewerInfo &info, const char *bytes, int16_t length, uint32_t offset,
                         int16_t confidence, bool wild)
{
    info.sig.signatureOffset = offset;
    info.sig.signatureLength = length;
    info.sig.signature = bytes;
    info.sig.signatureWild = wild ? 1 : 0;
    info.sig.signatureConfidence = confidence;
}
