/*
 * Registers the plain-text and binary viewers and decides, for the two binary ones, whether a
 * document looks binary. Each registration fills a viewer record with a name, a type code and a
 * factory and hands it to the registry; the binary ones add a recogniser. A recogniser tests the
 * option or the source flag first, and only then has isBinarySample read up to 1024 bytes from the
 * start. The factories share one template and differ in the importer class they name; the skipped
 * viewer and the ANSI one use the same class.
 */
#include "import/text/plaintextviewers.h"

#include "import/builtinviewer.h"
#include "import/engineservices.h"
#include "import/text/importascii.h"
#include "import/text/importfiltered.h"
#include "import/textencoding.h"
#include "import/typecodes.h"
#include "import/viewertable.h"
#include "objects/memory/trvinputsourcereader.h"

namespace {

constexpr int32_t kSampleSize = 1024;
constexpr int32_t kBinaryConfidence = 30;
// Below kBinaryConfidence, so a document judged binary scores 30 against the 10 of the "*"
// fallback.
constexpr int32_t kFallbackConfidence = 10;

} // namespace

// The plain-text readers go through the document once from its start.
void *makeAsciiImport(trvInputSource *source) { return makeBuiltinImport<ImportAscii>(source, true); }
void *makeAnsiImport(trvInputSource *source) { return makeBuiltinImport<ImportAnsi>(source, true); }
void *makeBinarySkippedImport(trvInputSource *source) { return makeBuiltinImport<ImportAnsi>(source, true); }
void *makeFilteredImport(trvInputSource *source) { return makeBuiltinImport<ImportFiltered>(source, true); }

bool isBinarySample(const trvInputSource &source)
{
    trvInputSourceReader reader(source);
    const int32_t size = reader.getSize();
    // A size of 0 or below gives n = 0: the loops do nothing and the document is not binary.
    const int32_t n = size < kSampleSize ? (size > 0 ? size : 0) : kSampleSize;
    uint8_t sample[kSampleSize];
    int32_t got = 0;
    reader.seek(0);
    while (got < n) {
        // A read may return fewer bytes than asked, so each pass seeks to the first byte still
        // wanted; a result of 0 or less ends the sample early.
        reader.seek(got);
        const int32_t r = reader.read(sample + got, n - got);
        if (r <= 0)
            break;
        got += r;
    }
    // UTF-16 text, told by its mark, is judged by its characters.
    const SniffedEncoding marked = sniffEncoding(sample, static_cast<size_t>(got), false);
    const bool wide = marked.encoding == TextEncoding::kUtf16LE || marked.encoding == TextEncoding::kUtf16BE;
    const bool little = marked.encoding == TextEncoding::kUtf16LE;
    const uint8_t *const text = sample + (wide ? marked.markLength : 0);
    // An odd last byte makes no unit: 9 bytes with a mark of 2 give 3 units.
    const int32_t units = wide ? (got - marked.markLength) / 2 : got;
    int32_t controls = 0;
    for (int32_t i = 0; i < units; ++i) {
        const int32_t u = wide ? utf16Unit(text[2 * i], text[2 * i + 1], little) : text[i];
        if (u == 0)
            return true;
        if ((u >= 1 && u <= 8) || (u >= 14 && u <= 31))
            ++controls;
    }
    // Integer division sets the bar: a full 8-bit sample of 1024 allows 32 control characters and
    // the 33rd makes it binary, while in a document under 32 bytes a single one is enough.
    return controls > (wide ? units : n) / 32;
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
    const bool asked = (source->sourceFlags & trvSourceFilterBinary) != 0 ||
                       importServices().binaryFiles() == BinaryFilesOption::kFiltered;
    return asked && isBinarySample(*source) ? kBinaryConfidence : 0;
}

void registerAsciiViewer()
{
    trvViewerInfo info;
    fillBuiltinRecord(info, "Ascii", TypeCode::kAscii, trvViewerBuiltIn, makeAsciiImport);
    _trvRegisterViewer(&info);
}

void registerAnsiViewer()
{
    trvViewerInfo info;
    fillBuiltinRecord(info, "Ansi", TypeCode::kAnsi, trvViewerBuiltIn, makeAnsiImport);
    _trvRegisterViewer(&info);
}

void registerAnsiFallbackViewer()
{
    trvViewerInfo info;
    fillBuiltinRecord(info, "Ansi", TypeCode::kAnsi, trvViewerBuiltIn, makeAnsiImport);
    info.patterns = "*";
    info.patternConfidence = kFallbackConfidence;
    _trvRegisterViewer(&info);
}

void registerBinarySkippedViewer()
{
    trvViewerInfo info;
    fillBuiltinRecord(info, "Binary (skipped)", TypeCode::kBinary, trvViewerBuiltIn | trvViewerBinary,
               makeBinarySkippedImport);
    // The pattern fits any name but carries no confidence of its own; the 30 comes from the
    // recogniser.
    info.patterns = "*";
    info.patternConfidence = 0;
    info.recognize = recognizeBinarySkipped;
    _trvRegisterViewer(&info);
}

void registerBinaryFilteredViewer()
{
    trvViewerInfo info;
    fillBuiltinRecord(info, "Binary (Filtered)", TypeCode::kBinaryFiltered, trvViewerBuiltIn | trvViewerBinary,
               makeFilteredImport);
    info.patterns = "*";
    info.patternConfidence = 0;
    info.recognize = recognizeBinaryFiltered;
    _trvRegisterViewer(&info);
}
