/*
 * Describes the search report importer in a viewer record and passes that record, with the
 * caller's factory, to the registry.
 */
#include "api/searchreportviewer.h"

#include "import/typecodes.h"
#include "import/viewertable.h"
#include "objects/strings/cstrings.h"

// The bytes count 9 + 1 + 13 = 23. One NUL lies inside and none ends the array, so string
// functions cannot measure it.
const char kSearchReportSignature[kSearchReportSignatureLength] = {
    '\xFF', 'Q', 'M', 'Z', '-', 'V', 'L', 'R', 'D', '\0', 'S', 'e',
    'a', 'r', 'c', 'h', 'R', 'e', 'p', 'o', 'r', 't', '5',
};

void fillSearchReportViewerInfo(trvViewerInfo &info, trvMakeImportFn makeImport)
{
    info.clear();
    strCopy(info.name, "Search Report", sizeof info.name);
    strCopy(info.version, __DATE__ " " __TIME__, sizeof info.version);
    info.typeId = static_cast<uint16_t>(TypeCode::kSearchReport);
    info.sig.signatureOffset = 0;
    info.sig.signatureLength = kSearchReportSignatureLength;
    // The record keeps only a pointer; the array has static lifetime, so it outlives the local
    // record.
    info.sig.signature = kSearchReportSignature;
    info.sig.signatureConfidence = 100;
    info.flags = trvViewerSearchReport | trvViewerBuiltIn;
    info.makeImport = makeImport;
}

int32_t registerSearchReportViewer(trvMakeImportFn makeImport)
{
    if (makeImport == nullptr)
        return -1;
    trvViewerInfo info;
    fillSearchReportViewerInfo(info, makeImport);
    return _trvRegisterViewer(&info) == 0 ? 0 : -1;
}
