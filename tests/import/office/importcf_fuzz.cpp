// Opens arbitrary bytes as a document through the viewer registry (the
// compound-document importer, the property viewer and the plain-text
// importers), reads every line and then every word, and rewinds; an
// ImportFileException is an answer, anything else a fault.
#include "import/office/importcf.h"

#include "import/importfile.h"
#include "import/importfileexception.h"
#include "import/memorydocument.h"
#include "import/plaintextsetup.h"
#include "import/textline.h"
#include "import/wordbuffer.h"
#include "import/wordreader.h"
#include "objects/text/alphabet.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    registerPlainTextViewers();
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    memorydoc::Memory memory{reinterpret_cast<const uint8_t *>(bytes.data()), static_cast<int32_t>(bytes.size()), 0};
    ImportFile document;
    try {
        if (document.openInputSource(memorydoc::sourceOver(memory, "fuzz.doc")) != 0)
            return 0;
        TextLine line;
        for (int32_t n = 0; n < 20000 && document.getLine(line) == 0; ++n)
            document.progress();
        WordReader reader(&document, nullptr, Alphabet::global());
        reader.rewind();
        int32_t lines = 0;
        while (reader.readWords() != nullptr && ++lines < 20000) {
        }
        document.rewind();
        document.getLine(line);
    } catch (const ImportFileException &) {
    }
    return 0;
}
