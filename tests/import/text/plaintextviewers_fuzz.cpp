// Reads arbitrary bytes as a document through each plain-text importer
// (ANSI, DOS and the binary filter), line by line and word by word with the
// field marker of the test FIELDS.DAT, hyphen joining and field tags, then
// saves and restores a position and rewinds.
#include "import/engineservices.h"
#include "import/fieldmarker.h"
#include "import/importbase.h"
#include "import/importposition.h"
#include "import/indexfieldtable.h"
#include "import/text/plaintextviewers.h"
#include "import/textfieldtable.h"
#include "import/textline.h"
#include "import/wordbuffer.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

// State behind the source's callbacks; the bytes belong to the fuzzer and are only borrowed.
struct Memory {
    const uint8_t *data;
    int32_t size;
    int32_t position;
};

int32_t memSeek(void *user, int32_t position)
{
    static_cast<Memory *>(user)->position = position;
    return 0;
}

int32_t memRead(void *user, void *buffer, int32_t count)
{
    Memory &m = *static_cast<Memory *>(user);
    const int32_t left = m.size - m.position;
    // Limits the read to the bytes left and gives 0 for a position below zero or past the end,
    // since seeking checks nothing.
    const int32_t n = m.position < 0 ? 0 : (count < left ? count : (left > 0 ? left : 0));
    if (n > 0)
        std::memcpy(buffer, m.data + m.position, static_cast<size_t>(n));
    m.position += n;
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The limit bounds the time of a run and keeps the size well within the int32_t it is cast to
    // below.
    if (size > (1u << 20))
        return 0;
    Memory memory{data, static_cast<int32_t>(size), 0};
    trvInputSource source;
    source.name = "fuzz.txt";
    source.size = static_cast<int32_t>(size);
    source.userData = &memory;
    source.seek = memSeek;
    source.read = memRead;
    isBinarySample(source);
    // The setting outlives this run, so it is set anew each time. Taking it from the input's
    // length reaches both values and lets the same input repeat the same run.
    defaultImportServices().setHyphens(size % 2 ? 4 : 3);

    // Loaded from disk only on the first run, as reading the file for every input would slow the
    // fuzzer.
    static TextFieldTable definitions = [] {
        TextFieldTable table;
        table.load((std::string(TRV_TEST_DATA_DIR) + "/import/FIELDS.DAT").c_str());
        return table;
    }();
    void *(*makers[])(trvInputSource *) = {makeAnsiImport, makeAsciiImport, makeFilteredImport};
    for (auto make : makers) {
        // All importers share one Memory, and the one before leaves the position where its last
        // read ended.
        memory.position = 0;
        ImportBase *importer = static_cast<ImportBase *>(make(&source));
        if (importer == nullptr)
            continue;
        // Each importer works on its own copy, so changes made through the marker cannot reach the
        // next importer or a later input. The copy and the ids are declared before the marker
        // built on them and so outlive it.
        TextFieldTable copy;
        copy = definitions;
        IndexFieldTable ids;
        FieldMarker marker(ids, copy);
        WordBuffer words;
        ImportPosition saved;
        for (int32_t lines = 0; lines < 100000; ++lines) {
            words.clear();
            if (importer->getWords(words, &marker) < 1)
                break;
            // Taken after the fourth successful call; a document that ends sooner hands
            // setPosition a position as constructed.
            if (lines == 3)
                importer->getPosition(saved);
        }
        // The position was saved between calls of getWords, but reading goes on from it with
        // readLine, so both ways of reading must agree on the state it restores.
        importer->setPosition(saved);
        TextLine line;
        for (int32_t lines = 0; lines < 100000 && importer->readLine() == 0; ++lines)
            importer->getLine(line);
        importer->rewind();
        importer->readLine();
        StringSet values(64);
        ids.getStoredValues(values);
        // The factory hands over ownership through a void pointer, so the importer is deleted here
        // as the ImportBase it was cast to.
        delete importer;
    }
    return 0;
}
