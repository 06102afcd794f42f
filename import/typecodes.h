// Document type codes: the number by which every registered importer,
// every document record and the callers' records name a document format,
// with the names of the formats a user can choose in the file type table.
#ifndef IMPORT_TYPECODES_H
#define IMPORT_TYPECODES_H

#include <cstdint>

namespace TypeCode {
constexpr int32_t kAny = 1;
constexpr int32_t kSearchReport = 101;
constexpr int32_t kAmiPro = 201;
constexpr int32_t kAnsi = 202;
constexpr int32_t kAscii = 203;
constexpr int32_t kBinary = 204;                 // "Binary (skipped)"
constexpr int32_t kCompoundDocument = 205;
constexpr int32_t kDBase = 206;
constexpr int32_t kBinaryFiltered = 207;
constexpr int32_t kHypertext = 208;
constexpr int32_t kWord = 209;
constexpr int32_t kWorks = 210;
constexpr int32_t kMultimate = 211;
constexpr int32_t kRtf = 212;
constexpr int32_t kWordStar2000 = 213;
constexpr int32_t kWordStar5 = 214;
constexpr int32_t kWrite = 215;
constexpr int32_t kWordForWindows2 = 216;
constexpr int32_t kWordForWindows6 = 217;
constexpr int32_t kWordPerfect42 = 218;
constexpr int32_t kWordPerfect5 = 219;
constexpr int32_t kWordPerfect6 = 220;
constexpr int32_t kWordStarOld = 221;
constexpr int32_t kXyWrite = 222;
constexpr int32_t kProperties = 224;
constexpr int32_t kSpreadsheet = 225;
constexpr int32_t kHtml = 226;
constexpr int32_t kWordProcessor = 228;
constexpr int32_t kSpreadsheet2 = 229;
constexpr int32_t kPresentation = 230;
} // namespace TypeCode

// The name of a code of the table ("Ansi" for 202), or null.
const char *typeNameOf(int32_t code);
// The code of a name compared without regard to case, or 0.
int32_t typeCodeOf(const char *name);

#endif
