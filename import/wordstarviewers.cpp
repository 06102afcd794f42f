#include "import/wordstarviewers.h"

#include "import/importwordstar.h"
#include "import/inputfromisource.h"
#include "import/typecodes.h"
#include "objects/cstrings.h"

#include <new>

namespace {

constexpr const char *kVersion = __DATE__ " " __TIME__;
constexpr int16_t kSignatureConfidence = 100;
const char kWordStar5Signature[] = {'\x1d', '\x7d', '\0', '\0'};

void fillRecord(trvViewerInfo &info, const char *name, int32_t typeCode, trvMakeImportFn make)
{
    info.clear();
    strCopy(info.name, name, sizeof info.name);
    strCopy(info.version, kVersion, sizeof info.version);
    info.typeId = static_cast<uint16_t>(typeCode);
    info.flags = trvViewerBuiltIn;
    info.makeImport = make;
}

void setSignature(trvViewerInfo &info, const char *bytes, int16_t length)
{
    info.sig.signatureOffset = 0;
    info.sig.signatureLength = length;
    info.sig.signature = bytes;
    info.sig.signatureConfidence = kSignatureConfidence;
}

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
    return static_cast<ImportBase *>(importer);
}

} // namespace

void *makeWordStarImport(trvInputSource *source) { return makeImport<ImportWordStar>(source); }

void registerWordStarViewer()
{
    trvViewerInfo info;
    fillRecord(info, "WordStar 5 or later", TypeCode::kWordStar5, makeWordStarImport);
    setSignature(info, kWordStar5Signature, sizeof kWordStar5Signature);
    _trvRegisterViewer(&info);
}

void registerWordStarOldViewer()
{
    trvViewerInfo info;
    fillRecord(info, "WordStar (older)", TypeCode::kWordStarOld, makeWordStarImport);
    _trvRegisterViewer(&info);
}
