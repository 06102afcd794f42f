#include "api/librarystate.h"

#include "objects/alphabet.h"
#include "objects/casetable.h"
#include "objects/debugstatestack.h"
#include "objects/enumstringtable.h"
#include "objects/messagehandler.h"
#include "objects/stemruletable.h"
#include "objects/sysservices.h"
#include "objects/win32country.h"
#include "import/filetypetable.h"
#include "import/viewertable.h"
#include "index/indexlibrary.h"
#include "trie/citetable.h"

LibraryState::LibraryState()
{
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
    // Import: the file type table, then the importer table, which the
    // set-up fills when the host initialises the engine.
    FileTypeTable::global();
    indexLibrary();  // the index library, empty until the set-up loads it
    ViewerTable::global();
}

LibraryState::~LibraryState()
{
    ViewerTable::destroyGlobal();
    destroyCiteTablePool();
}
