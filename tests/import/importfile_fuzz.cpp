// Opens arbitrary bytes through ImportFile with every built-in importer
// registered (the search-report record through stand-in engine services),
// so that the choice by signature, pattern and recognizer reaches every
// reader; then reads every line and every word and rewinds. The input's
// size picks the document's name (patterns of the stream viewers and of
// file type entries) and the binaryFiles option. An ImportFileException is
// an answer, anything else a fault.
#include "api/searchreportviewer.h"
#include "import/builtin/builtinviewers.h"
#include "import/engineservices.h"
#include "import/filetypetable.h"
#include "import/importfile.h"
#include "import/importfileexception.h"
#include "import/importtesthelpers.h"
#include "import/memorydocument.h"
#include "import/textline.h"
#include "import/wordreader.h"
#include "objects/text/alphabet.h"

#include <cstdint>
#include <string>

namespace {

class FuzzServices : public ImportEngineServices {
public:
    TextFieldTable &getTextFieldTable() override { return defaultImportServices().getTextFieldTable(); }
    void registerSearchReportViewer() override { ::registerSearchReportViewer(&importtest::makePlainTestImporter); }
    int16_t hyphens() const override { return kDefaultHyphens; }
    uint8_t suppressFields() const override { return kDefaultSuppressFields; }
    int16_t binaryFiles() const override { return binaryFiles_; }

    int16_t binaryFiles_ = kDefaultBinaryFiles;
};

FuzzServices &services()
{
    static FuzzServices instance;
    static const bool done = [] {
        setImportServices(&instance);
        registerViewers();
        FileTypeTable &table = FileTypeTable::global();
        table.add("WordPerfect 4.2", "*.wp42");
        table.add("WordStar (older)", "*.wso");
        table.add("Ascii", "*.asc");
        return true;
    }();
    (void)done;
    return instance;
}

const char *const kNames[] = {
    "fuzz.doc", "PowerPoint Document", "\x05SummaryInformation", "fuzz.wp42", "fuzz.wso", "fuzz.asc", "Workbook",
};
constexpr size_t kNameCount = sizeof kNames / sizeof kNames[0];

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    FuzzServices &engine = services();
    engine.binaryFiles_ = static_cast<int16_t>(1 + (size / kNameCount) % 3);
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    memorydoc::Memory memory{reinterpret_cast<const uint8_t *>(bytes.data()), static_cast<int32_t>(bytes.size()), 0};
    ImportFile document;
    try {
        if (document.openInputSource(memorydoc::sourceOver(memory, kNames[size % kNameCount])) != 0)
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
