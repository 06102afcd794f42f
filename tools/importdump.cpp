// importdump: opens a document the way the indexer does and shows what
// import makes of it: the importer the registry chose with its type code,
// the formatted lines with their control codes made visible, and the
// numbered words with their fields.
//
//   importdump [options] FILE
//     --binary-files=N   the binaryFiles option: 1 filter binary files,
//                        3 skip them, other values neither (default 2)
//     --hyphens=N        the hyphens option; 4 joins words hyphenated at a
//                        line end (default 3)
//     --suppress-fields  words in fields are not tagged
//     --fields=PATH      field definitions in the form of FIELDS.DAT
//     --type=NAME=PATTERNS  a file-type entry, e.g. --type='Ascii=*.dos'
//     --filetypes=PATH   a file type table (FILETYPE.DAT) to load
//
// Bytes below 32 (other than in words) and from 127 up are shown as <hh>.
#include "api/report/importsearchreport.h"
#include "api/searchreportviewer.h"
#include "import/builtin/builtinviewers.h"
#include "import/engineservices.h"
#include "import/fieldmarker.h"
#include "import/filetypetable.h"
#include "import/importfile.h"
#include "import/importfileexception.h"
#include "import/indexfieldtable.h"
#include "import/textfieldtable.h"
#include "import/textformat.h"
#include "import/textline.h"
#include "import/wordreader.h"
#include "import/wordperfect/wpcharmap.h"
#include "objects/text/alphabet.h"
#include "objects/containers/stringset.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string visible(const char *text, int32_t length)
{
    std::string out;
    for (int32_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 32 || c >= 127) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "<%02x>", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

void usage()
{
    std::fprintf(stderr,
                 "usage: importdump [--binary-files=N] [--hyphens=N] [--suppress-fields]\n"
                 "                  [--fields=PATH] [--type=NAME=PATTERNS] [--filetypes=PATH] FILE\n");
}

bool optionValue(const char *arg, const char *name, const char *&value)
{
    const size_t n = std::strlen(name);
    if (std::strncmp(arg, name, n) != 0 || arg[n] != '=')
        return false;
    value = arg + n + 1;
    return true;
}

// The stand-in services with the engine's search-report importer, so that
// a report is read as the engine reads it.
class DumpServices : public DefaultEngineServices {
public:
    void registerSearchReportViewer() override { ::registerSearchReportViewer(makeSearchReportImport); }
};

} // namespace

int main(int argc, char **argv)
{
    static DumpServices services;
    setImportServices(&services);
    const char *fieldsFile = nullptr;
    const char *fileTypes = nullptr;
    std::vector<std::string> types;
    const char *path = nullptr;
    for (int i = 1; i < argc; ++i) {
        const char *value = nullptr;
        if (optionValue(argv[i], "--binary-files", value)) {
            services.setBinaryFiles(static_cast<int16_t>(std::atoi(value)));
        } else if (optionValue(argv[i], "--hyphens", value)) {
            services.setHyphens(static_cast<int16_t>(std::atoi(value)));
        } else if (std::strcmp(argv[i], "--suppress-fields") == 0) {
            services.setSuppressFields(1);
        } else if (optionValue(argv[i], "--fields", value)) {
            fieldsFile = value;
        } else if (optionValue(argv[i], "--type", value)) {
            types.push_back(value);
        } else if (optionValue(argv[i], "--filetypes", value)) {
            fileTypes = value;
        } else if (argv[i][0] == '-' && argv[i][1] == '-') {
            usage();
            return 2;
        } else if (path == nullptr) {
            path = argv[i];
        } else {
            usage();
            return 2;
        }
    }
    if (path == nullptr) {
        usage();
        return 2;
    }

    // The engine's set-up: the alphabet folded as the index keeps words,
    // the built-in importers in their registration order, then the user's
    // file types.
    Alphabet::global().setStripAccents(true);
    Alphabet::global().setFoldUpper(true);
    TextFormat::setupAlphabet();
    setupWPCharMap();
    registerViewers();
    FileTypeTable &table = FileTypeTable::global();
    if (fileTypes != nullptr && table.loadFrom(fileTypes) != 0) {
        std::fprintf(stderr, "importdump: cannot read the file type table %s\n", fileTypes);
        return 1;
    }
    table.apply();
    for (const std::string &entry : types) {
        const size_t cut = entry.find('=');
        if (cut == std::string::npos || table.add(entry.substr(0, cut).c_str(), entry.c_str() + cut + 1) != 0) {
            std::fprintf(stderr, "importdump: bad or one too many file types: %s\n", entry.c_str());
            return 2;
        }
    }

    // A document too damaged to read ends the dump with its error, as the
    // indexer would report it.
    try {
        ImportFile document;
        if (document.openFile(path) != 0) {
            std::fprintf(stderr, "importdump: %s: %s\n", path, document.errorText().c_str());
            return 1;
        }
        std::printf("file: %s\n", path);
        std::printf("importer: %s\n", document.getTypeName());
        std::printf("type code: %d\n", static_cast<int>(document.getTypeCode()));

        std::printf("lines:\n");
        TextLine line;
        int32_t n = 0;
        for (int result = 0; result == 0;) {
            result = document.getLine(line);
            std::printf("%5d |%s|\n", static_cast<int>(++n),
                        visible(line.getTextPointer(), line.length).c_str());
        }

        // A field marker always, as the indexer has one: without definitions
        // it still takes the fields a document opens itself.
        TextFieldTable definitions;
        IndexFieldTable ids;
        if (fieldsFile != nullptr) {
            if (definitions.load(fieldsFile) != 0)
                std::fprintf(stderr, "importdump: cannot read the field table %s\n", fieldsFile);
            XString lower(path);
            lower.toLower();
            definitions.selectForFile(lower.c_str());
        }
        std::unique_ptr<FieldMarker> marker(new FieldMarker(ids, definitions));
        std::printf("words:\n");
        WordReader reader(&document, marker.get(), Alphabet::global());
        reader.rewind();
        while (WordBuffer *words = reader.readWords()) {
            for (int32_t i = 0; i < words->getCount(); ++i) {
                const InputWord &word = words->at(i);
                std::printf("%7d %s", static_cast<int>(word.position), visible(word.text, word.length).c_str());
                if (word.field > 0)
                    std::printf("  [field %d %s]", static_cast<int>(word.field), ids.getFieldName(word.field));
                std::printf("\n");
            }
        }
        std::printf("word count: %d\n", static_cast<int>(reader.getTotalWords()));
        if (fieldsFile != nullptr) {
            StringSet values(512);
            ids.getStoredValues(values);
            std::printf("stored fields:\n");
            for (int32_t i = 0; i + 1 < values.count(); i += 2)
                std::printf("  %s = %s\n", values.getString(i), visible(values.getString(i + 1),
                            static_cast<int32_t>(std::strlen(values.getString(i + 1)))).c_str());
        }
    } catch (const ImportFileException &error) {
        std::fprintf(stderr, "importdump: %s: %s\n", path, error.message());
        return 1;
    }
    return 0;
}
