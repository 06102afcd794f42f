// The engine's set-up of the built-in importers for the import tests: all
// of them in the built-in order, once per process, and a temporary folder
// for documents written by the tests.
#ifndef TESTS_IMPORT_PLAINTEXTSETUP_H
#define TESTS_IMPORT_PLAINTEXTSETUP_H

#include "import/builtin/builtinviewers.h"
#include "import/importfile.h"
#include "import/importrtf.h"
#include "import/text/plaintextviewers.h"
#include "import/typecodes.h"
#include "io/iotestdir.h"

#include <string>

inline void registerPlainTextViewers()
{
    static const bool done = [] {
        registerViewers();
        return true;
    }();
    (void)done;
}

inline std::string testData(const std::string &name)
{
    return std::string(TRV_TEST_DATA_DIR) + "/import/" + name;
}

#endif
