// Reads arbitrary bytes as an HTML document through ImportFile, the way the
// engine does: the registry recognises it (named *.htm, so the HTML reader
// takes any text starting with '<'), the RTF reader turns the reader's
// hypertext into lines and words; then a rewind and a second reading. The
// document must end with a result whatever its bytes.
#include "import/fieldmarker.h"
#include "import/importfile.h"
#include "import/indexfieldtable.h"
#include "import/textfieldtable.h"
#include "import/textline.h"
#include "import/wordreader.h"
#include "tests/import/memorydocument.h"
#include "objects/text/alphabet.h"
#include "tests/import/plaintextsetup.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    registerPlainTextViewers();
    memorydoc::Memory memory{data, static_cast<int32_t>(size), 0};
    const trvInputSource source = memorydoc::sourceOver(memory, "fuzz.htm");
    ImportFile file;
    if (file.openInputSource(source) != 0)
        return 0;
    TextLine line;
    for (int32_t n = 0; n < 200000 && file.getLine(line) == 0; ++n) {
    }
    TextFieldTable definitions;
    IndexFieldTable ids;
    FieldMarker marker(ids, definitions);
    const Alphabet alphabet;
    WordReader reader(&file, &marker, alphabet);
    reader.rewind();
    for (int32_t n = 0; n < 200000 && reader.readWords() != nullptr; ++n) {
    }
    file.rewind();
    for (int32_t n = 0; n < 200000 && file.getLine(line) == 0; ++n) {
    }
    XString title(1024);
    file.getTitle(title);
    return 0;
}
