/*
 * Gives the import code its services and switches. importServices() picks the installed
 * implementation or the default one, whose field table is made on first use and kept until the
 * object is destroyed.
 */
#include "import/engineservices.h"

#include "import/textfieldtable.h"
#include "objects/setup/workfilename.h"

ImportEngineServices::~ImportEngineServices() = default;

DefaultEngineServices::DefaultEngineServices()
    : fields_(nullptr), fieldFile_(), hyphens_(kDefaultHyphens),
      suppressFields_(kDefaultSuppressFields), binaryFiles_(kDefaultBinaryFiles)
{
}

DefaultEngineServices::~DefaultEngineServices()
{
    delete fields_;
}

TextFieldTable &DefaultEngineServices::getTextFieldTable()
{
    if (fields_ == nullptr) {
        fields_ = new TextFieldTable;
        // A missing or unreadable file leaves the table empty: the engine
        // then simply has no text fields.
        if (!fieldFile_.isEmpty()) {
            fields_->load(fieldFile_.c_str());
        } else {
            // The home folder is tried only when the work folder gives no name or its file does
            // not load.
            const WorkFilename work(TextFieldTable::kFileName);
            if (work.isEmpty() || fields_->load(work.c_str()) != 0)
                fields_->load(HomeFilename(TextFieldTable::kFileName).c_str());
        }
    }
    return *fields_;
}

void DefaultEngineServices::setFieldTableFile(const char *path)
{
    fieldFile_ = path;
    if (fields_ != nullptr) {
        // The table is emptied and refilled in place, so references from getTextFieldTable() stay
        // valid. An empty path leaves it empty; the folders are searched only when the table is
        // created.
        fields_->clear();
        if (!fieldFile_.isEmpty())
            fields_->load(fieldFile_.c_str());
    }
}

namespace {
ImportEngineServices *installed = nullptr;
} // namespace

DefaultEngineServices &defaultImportServices()
{
    // Built on the first call, so it is ready even for callers that run during static
    // initialisation.
    static DefaultEngineServices services;
    return services;
}

ImportEngineServices &importServices()
{
    return installed != nullptr ? *installed : defaultImportServices();
}

void setImportServices(ImportEngineServices *services)
{
    installed = services;
}

ImportSwitches &importSwitches()
{
    static ImportSwitches switches;
    return switches;
}
