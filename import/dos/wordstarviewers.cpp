/*
 * Describes the WordStar importers to the viewer registry and supplies the factories that build
 * them. Each registration fills a record with a name, a type code and a factory, adds a signature
 * where the format has one, and then registers it. Both WordStar records share one factory; only
 * their type and signature differ.
 */
#include "import/dos/wordstarviewers.h"

#include "import/builtinviewer.h"
#include "import/dos/importwordstar.h"
#include "import/dos/importws2000.h"
#include "import/typecodes.h"

namespace {

constexpr int16_t kSignatureConfidence = 100;
// Character arrays rather than string literals, so that sizeof counts just the bytes to match: 4
// here, zeros included, and 9 below.
const char kWordStar5Signature[] = {'\x1d', '\x7d', '\0', '\0'};
const char kWordStar2000Signature[] = {'\x7f', ' ', 'W', 'S', '2', '0', '0', '0', '\xff'};

} // namespace

void *makeWordStarImport(trvInputSource *source) { return makeBuiltinImport<ImportWordStar>(source); }
void *makeWS2000Import(trvInputSource *source) { return makeBuiltinImport<ImportWS2000>(source); }

void registerWordStarViewer()
{
    trvViewerInfo info;
    fillBuiltinRecord(info, "WordStar 5 or later", TypeCode::kWordStar5, trvViewerBuiltIn, makeWordStarImport);
    setBuiltinSignature(info, kWordStar5Signature, sizeof kWordStar5Signature, 0, kSignatureConfidence);
    _trvRegisterViewer(&info);
}

void registerWordStarOldViewer()
{
    trvViewerInfo info;
    fillBuiltinRecord(info, "WordStar (older)", TypeCode::kWordStarOld, trvViewerBuiltIn, makeWordStarImport);
    _trvRegisterViewer(&info);
}

void registerWordStar2000Viewer()
{
    trvViewerInfo info;
    fillBuiltinRecord(info, "WordStar 2000", TypeCode::kWordStar2000, trvViewerBuiltIn, makeWS2000Import);
    setBuiltinSignature(info, kWordStar2000Signature, sizeof kWordStar2000Signature, 0, kSignatureConfidence);
    _trvRegisterViewer(&info);
}
