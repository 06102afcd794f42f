// ImportEngineServices: what the import code asks of the engine instance
// above it: the engine's field table, the registration of the
// search-report importer, and three fields of the option record; and the
// process-wide import switches that the option set writes. The engine
// interface installs its own implementation; until it does (and in tests
// and tools) a default one stands in, with the options' defaults and a
// field table loaded from a file that the caller names.
//
// The option fields are read each time they are needed, so a change takes
// effect at the next line. Not synchronised: options change only between
// jobs.
#ifndef IMPORT_ENGINESERVICES_H
#define IMPORT_ENGINESERVICES_H

#include "objects/strings/xfilename.h"

#include <cstdint>

class TextFieldTable;

// Values of the binaryFiles option.
namespace BinaryFilesOption {
constexpr int16_t kFiltered = 1;   // binary files go to "Binary (Filtered)"
constexpr int16_t kIgnored = 2;    // neither binary importer claims them
constexpr int16_t kSkipped = 3;    // binary files go to "Binary (skipped)"
} // namespace BinaryFilesOption

// The hyphens option value at which words split by a hyphen at a line end
// are joined.
constexpr int16_t kHyphensJoinAtLineEnd = 4;

class ImportEngineServices {
public:
    static constexpr int16_t kDefaultHyphens = 3;
    static constexpr uint8_t kDefaultSuppressFields = 0;
    static constexpr int16_t kDefaultBinaryFiles = BinaryFilesOption::kIgnored;

    virtual ~ImportEngineServices();

    // The engine's field table, created and loaded on the first call; it
    // lives as long as the engine. Never null.
    virtual TextFieldTable &getTextFieldTable() = 0;
    // Registers the importer of saved search reports with the viewer
    // registry (step 19 of the built-in registration).
    virtual void registerSearchReportViewer() = 0;

    // ---- option fields ---------------------------------------------------
    virtual int16_t hyphens() const = 0;
    virtual uint8_t suppressFields() const = 0;
    virtual int16_t binaryFiles() const = 0;
};

// The stand-in used until the engine installs its own: options with their
// defaults (settable), a field table loaded on first use from the file set
// with setFieldTableFile, else from "FIELDS.DAT" in the work folder when it
// is there, else in the home folder (an empty table when none can be read),
// and no search-report importer.
class DefaultEngineServices : public ImportEngineServices {
public:
    DefaultEngineServices();
    ~DefaultEngineServices() override;
    DefaultEngineServices(const DefaultEngineServices &) = delete;
    DefaultEngineServices &operator=(const DefaultEngineServices &) = delete;

    TextFieldTable &getTextFieldTable() override;
    void registerSearchReportViewer() override {}
    int16_t hyphens() const override { return hyphens_; }
    uint8_t suppressFields() const override { return suppressFields_; }
    int16_t binaryFiles() const override { return binaryFiles_; }

    void setHyphens(int16_t value) { hyphens_ = value; }
    void setSuppressFields(uint8_t value) { suppressFields_ = value; }
    void setBinaryFiles(int16_t value) { binaryFiles_ = value; }
    // The file the table is loaded from; a table already made is reloaded.
    void setFieldTableFile(const char *path);

private:
    TextFieldTable *fields_;
    XFilename fieldFile_;
    int16_t hyphens_;
    uint8_t suppressFields_;
    int16_t binaryFiles_;
};

// Three switches of the importers, process-wide, written only while the
// options are applied (so between jobs) and read by the importers as they
// open a document.
struct ImportSwitches {
    // The compound-document import does not read the summary information.
    uint8_t ignoreSummaries = 0;
    // The HTML import makes a document's title its display name.
    uint8_t HtmlUseTitleAsName = 1;
    // The HTML import makes header tags fields.
    uint8_t HtmlIndexHeadersAsFields = 1;
};
ImportSwitches &importSwitches();

// The services in force: the installed ones, else the process-wide
// default stand-in.
ImportEngineServices &importServices();
// The process-wide default stand-in itself.
DefaultEngineServices &defaultImportServices();
// Installs the engine's services (not owned; they must outlive their use);
// null goes back to the default.
void setImportServices(ImportEngineServices *services);

#endif
