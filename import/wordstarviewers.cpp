/*
 * Describes the WordStar importers to the viewer registry. Each registration fills a local record,
 * adds a signature if the format has one, and hands it over with a factory function. Both WordStar
 * entries share one factory and differ in name, type code and signature; WordStar 2000 has its own
 * importer.
 */
#include "import/wordstarviewers.h"

#include "import/importwordstar.h"
#include "import/importws2000.h"
#include "import/inputfromisource.h"
#include "import/typecodes.h"
#include "objects/strings/cstrings.h"

#include <new>

namespace {

constexpr const char *kVersion = __DATE__ " " __TIME__;
constexpr int16_t kSignatureConfidence = 100;
// These arrays have no terminator, and zero bytes can be part of the signature, so the length must
// come from sizeof: 4 here and 9 for the next one.
const char kWordStar5Signature[] = {'\x1d', '\x7d', '\0', '\0'};
const char kWordStar2000Signature[] = {'\x7f', ' ', 'W', 'S', '2', '0', '0', '0', '\xff'};

void fillRecord(trvViewerInfo &info, const char *name, int32_t typeCode, trvMakeImportFn make)
{
    // The record is cleared first, so setSignature has to come after this function.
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
    // Only the pointer is stored, so the bytes need static storage, as the arrays above have.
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
    // No importer exists to take the input over, so it is freed here.
    if (importer == nullptr) {
        delete input;
        return nullptr;
    }
    // A void pointer carries no type, so the conversion to ImportBase happens first; the receiver
    // must cast back to exactly that type.
    return static_cast<ImportBase *>(importer);
}

} // namespace

void *makeWordStarImport(trvInputSource *source) { return makeImport<ImportWordStar>(source); }
void *makeWS2000Import(trvInputSource *source) { return makeImport<ImportWS2000>(source); }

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

void registerWordStar2000Viewer()
{
    trvViewerInfo info;
    fillRecord(info, "WordStar 2000", TypeCode::kWordStar2000, makeWS2000Import);
    setSignature(info, kWordStar2000Signature, sizeof kWordStar2000Signature);
    _trvRegisterViewer(&info);
}
