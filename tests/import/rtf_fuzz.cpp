// Reads arbitrary bytes as an RTF document: line by line, then word by word
// with a field marker (the document's own field marks open and close
// fields), then saves and restores a position and rewinds. The document
// must end with a result whatever its bytes.
#include "import/fieldmarker.h"
#include "import/importposition.h"
#include "import/indexfieldtable.h"
#include "import/textfieldtable.h"
#include "import/textline.h"
#include "import/wordbuffer.h"
#include "objects/containers/stringset.h"
#include "rtftestsource.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    rtftest::RtfText doc(std::string(reinterpret_cast<const char *>(data), size));
    ImportRTF &importer = doc.importer();
    XString type("Microsoft RTF");
    importer.refineTypeName(type);

    TextLine line;
    int32_t lines = 0;
    for (; lines < 200000 && importer.readLine() == 0; ++lines)
        importer.getLine(line);
    importer.rewind();

    TextFieldTable definitions;
    IndexFieldTable ids;
    FieldMarker marker(ids, definitions);
    WordBuffer words;
    ImportPosition saved;
    for (int32_t n = 0; n < 200000; ++n) {
        words.clear();
        if (importer.getWords(words, &marker) < 1)
            break;
        if (n == 2)
            importer.getPosition(saved);
    }
    importer.setPosition(saved);
    for (int32_t n = 0; n < 200000 && importer.readLine() == 0; ++n)
        importer.getLine(line);
    importer.rewind();
    importer.readLine();
    StringSet values(64);
    ids.getStoredValues(values);
    return 0;
}
