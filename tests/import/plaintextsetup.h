// The engine's set-up of the built-in importers for the import tests: the
// RTF reader, the five plain-text registrations, the compound-document
// importer and the property viewer in the built-in order, once per
// process, and a temporary folder for documents written by the tests.
#ifndef TESTS_IMPORT_PLAINTEXTSETUP_H
#define TESTS_IMPORT_PLAINTEXTSETUP_H

#include "import/importcf.h"
#include "import/importfile.h"
#include "import/importrtf.h"
#include "import/plaintextviewers.h"
#include "import/psviewer.h"
#include "import/typecodes.h"
#include "io/iotestdir.h"

#include <string>

inline void registerPlainTextViewers()
{
    static const bool done = [] {
        registerRtfViewer();
        registerAnsiViewer();
        registerAsciiViewer();
        registerBinaryFilteredViewer();
        registerBinarySkippedViewer();
        registerAnsiFallbackViewer();
        registerCompoundDocViewer();
        registerPropertiesViewer();
        return true;
    }();
    (void)done;
}

inline std::string testData(const std::string &name)
{
    return std::string(TRV_TEST_DATA_DIR) + "/import/" + name;
}

#endif
