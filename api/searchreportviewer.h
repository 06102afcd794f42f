// The registration of the importer of saved search reports: a record file
// whose header names the type "SearchReport5". The engine interface
// registers it as the last step but one of the built-in registration, with
// the factory of its search-report importer.
#ifndef API_SEARCHREPORTVIEWER_H
#define API_SEARCHREPORTVIEWER_H

#include "trvdll.h"

#include <cstdint>

constexpr int32_t kSearchReportSignatureLength = 23;
// 0xFF "QMZ-VLRD" NUL "SearchReport5": the record-file magic and type name.
extern const char kSearchReportSignature[kSearchReportSignatureLength];

// Clears the record and fills it: "Search Report", type 101, the signature
// at offset 0 with confidence 100, flags search report and built-in, and
// the factory.
void fillSearchReportViewerInfo(trvViewerInfo &info, trvMakeImportFn makeImport);
// Registers the record with the viewer registry; nothing without a factory
// (a registration that cannot build its importer would be chosen for every
// report and fail). 0, or -1 when nothing was registered.
int32_t registerSearchReportViewer(trvMakeImportFn makeImport);

#endif
