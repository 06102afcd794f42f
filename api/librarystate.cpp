#include "api/librarystate.h"

#include "api/dllinterface.h"
#include "api/script/scriptservices.h"
#include "api/textrovasetup.h"
#include "api/useroptions.h"
#include "index/indexdefaults.h"

#include "objects/text/alphabet.h"
#include "objects/strings/casetable.h"
#include "objects/messages/debugstatestack.h"
#include "objects/messages/enumstringtable.h"
#include "objects/messages/messagehandler.h"
#include "objects/text/stemruletable.h"
#include "objects/setup/sysservices.h"
#include "objects/setup/win32country.h"
#include "import/filetypetable.h"
#include "import/viewertable.h"
#include "io/filelock.h"
#include "index/indexlibrary.h"
#include "search/connectortable.h"
#include "trie/citetable.h"

LibraryState::LibraryState()
{
    // The engine interface's own: the last-error text, which any later
    // failure may fill, and the table of viewer libraries, which goes last.
    lastErrorText();
    viewerLibraries();
    // Foundation: national formats, the message channels and their hooks
    // into the allocator, stemming rules, message texts, case tables and
    // the alphabet, in this order.
    nationalFormats();
    installMessageHooks();
    installSystemInfoHook();
    StemRuleTable::instance();
    messageTextTable();
    CaseTable::build();
    Alphabet::global();
    // Storage: the cite-table pool.
    createCiteTablePool();
    // The debug state stack.
    debugStateStack();
    // The engine interface: the work-folder lock, held while an engine
    // instance guards its work folder.
    workDirectoryLock();
    // Import: the file type table.
    FileTypeTable::global();
    // Index: the index library, empty until the set-up loads it.
    indexLibrary();
    // Search: the connector table, empty until its first lookup reads the
    // user's connector list from the option set.
    ConnectorTable::global().setListSource([] { return userOptions().connectors.c_str(); });
    // The engine interface: the store of the environment texts scripts set.
    createScriptEnvironmentStore();
    // The default index information, then the option set, which the index
    // code reads through its options interface.
    indexDefaults();
    userOptions();
    installUserIndexOptions();
    // Import: the importer table, which the set-up fills when the host
    // initialises the engine.
    ViewerTable::global();
}

LibraryState::~LibraryState()
{
    ViewerTable::destroyGlobal();
    destroyCiteTablePool();
}
