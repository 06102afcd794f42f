/*
 * Builds and tears down the running engine and answers the import and search code through the two
 * service interfaces. Construction publishes the instance first and then builds the setup, whose
 * work may already call back into it. The thesaurus, WordNet and field table are created on first
 * request and kept until destruction. An alphabet change goes through the process-wide alphabet,
 * and refresh then carries it into the class table that viewers share.
 */
#include "api/textrovainstance.h"

#include "api/report/importsearchreport.h"
#include "api/searchreportviewer.h"
#include "api/textrovasetup.h"
#include "api/useroptions.h"
#include "import/textfieldtable.h"
#include "import/textformat.h"
#include "import/viewertable.h"
#include "objects/messages/debuglog.h"
#include "objects/messages/messagehandler.h"
#include "objects/messages/messagenumbers.h"
#include "objects/setup/workfilename.h"
#include "objects/text/alphabet.h"
#include "search/thesaurusinterface.h"
#include "search/userthesaurus.h"
#include "search/wordnet/wordnet.h"

#include <cstring>
#include <new>

TextrovaInstance *TextrovaInstance::current = nullptr;

TextrovaInstance::TextrovaInstance(const SetupParams &params, const trvInitInfo *init)
    : setup_(nullptr), userThesaurus_(nullptr), wordNet_(nullptr), fieldTable_(nullptr), wordNetTried_(0),
      charClass_(), hostInfo_()
{
    current = this;
    // The setup's importer registration already asks the engine's services.
    setImportServices(this);
    setSearchServices(this);
    // setup_ stays null until this constructor returns. Code called from it must not use setup()
    // or checkWorkDir(), which dereference the pointer.
    setup_ = new TextrovaSetup(params);
    hostInfo_.logFn = &logEvent;
    hostInfo_.hostValue = init != nullptr ? init->hostValue : 0;
    // Stores the address of the member array, so refresh can refill the table in place and this
    // pointer stays valid while the instance lives.
    hostInfo_.charClassTable = charClass_;
    // Read after the setup is built, so an alphabet installed while settings load is the one in
    // the table.
    Alphabet::global().getCharClassTable(charClass_);
}

TextrovaInstance::~TextrovaInstance()
{
    debugLog("~TextrovaInstance...");
    // The setup goes first, while current and the services are still in place for anything its
    // destructor calls.
    delete setup_;
    setup_ = nullptr;
    if (current == this)
        current = nullptr;
    // Withdraws the services only if they are still this object's. The cast is needed because a
    // second base lies at a different address from the object itself.
    if (&searchServices() == static_cast<SearchEngineServices *>(this))
        setSearchServices(nullptr);
    if (&importServices() == static_cast<ImportEngineServices *>(this))
        setImportServices(nullptr);
    delete userThesaurus_;
    delete wordNet_;
    delete fieldTable_;
    debugLog("~TextrovaInstance... Done");
}

UserThesaurus *TextrovaInstance::getUserThesaurus()
{
    if (userThesaurus_ == nullptr) {
        userThesaurus_ = new UserThesaurus;
        // Kept even when both loads fail: an empty thesaurus has no synonyms.
        const WorkFilename work(kThesaurusFile);
        // A failed load falls back to the home folder here, unlike the field table, where the
        // file's existence decides.
        if (work.isEmpty() || userThesaurus_->load(work.c_str()) != 0)
            userThesaurus_->load(HomeFilename(kThesaurusFile).c_str());
    }
    return userThesaurus_;
}

ThesaurusInterface *TextrovaInstance::getWordNet()
{
    if (wordNet_ != nullptr)
        return wordNet_;
    if (wordNetTried_ != 0)
        return nullptr;
    // Set before the attempt, so a failure or an exception still uses it up.
    wordNetTried_ = 1;
    const HomeFilename folder(kWordNetFolder);
    debugLog("Opening WordNet Thesaurus... ", folder.c_str());
    wordNet_ = openWordNet(folder.c_str());
    if (wordNet_ == nullptr)
        return nullptr;
    debugLog("WordNet Thesaurus opened OK");
    return wordNet_;
}

ThesaurusInterface *TextrovaInstance::openWordNet(const char *folder)
{
    // Without a database searches go on without WordNet.
    WordNet *wordNet = new (std::nothrow) WordNet;
    if (wordNet == nullptr)
        return nullptr;
    if (wordNet->open(folder) != 0) {
        // The caller never sees an unopened database: it gets an open one or null.
        delete wordNet;
        return nullptr;
    }
    return wordNet;
}

TextFieldTable &TextrovaInstance::getTextFieldTable()
{
    if (fieldTable_ == nullptr) {
        fieldTable_ = new TextFieldTable;
        const WorkFilename work(TextFieldTable::kFileName);
        // A work file that exists is the one used, even if its load fails; the home copy is not
        // tried then.
        if (!work.isEmpty() && work.exists())
            fieldTable_->load(work.c_str());
        else
            fieldTable_->load(HomeFilename(TextFieldTable::kFileName).c_str());
    }
    return *fieldTable_;
}

// The leading :: selects the free function; the plain name would find this member, which takes no
// argument.
void TextrovaInstance::registerSearchReportViewer() { ::registerSearchReportViewer(makeSearchReportImport); }

int16_t TextrovaInstance::hyphens() const { return userOptions().hyphens; }

uint8_t TextrovaInstance::suppressFields() const { return userOptions().suppressFields; }

int16_t TextrovaInstance::binaryFiles() const { return userOptions().binaryFiles; }

int TextrovaInstance::checkWorkDir() { return setup_->checkWorkDir(); }

void TextrovaInstance::refresh()
{
    // The table is refilled before the viewers are called, so they find the new classes.
    Alphabet::global().getCharClassTable(charClass_);
    ViewerTable::global().passCallbacks(&hostInfo_);
}

int TextrovaInstance::setAlphabet(const char *fileName, bool quiet)
{
    debugLog("TextrovaInstance::setAlphabet...");
    // Reading into a temporary leaves the process-wide alphabet untouched if a read that is not
    // quiet fails.
    Alphabet *alphabet = new Alphabet;
    const int result = alphabet->readFile(fileName);
    if (result != 0 && !quiet) {
        errorHandler.showMsgf(msgAlphabetFileError, fileName);
        delete alphabet;
        return -1;
    }
    // A failed quiet read installs the built-in alphabet that reading
    // reset the temporary one to.
    Alphabet &global = Alphabet::global();
    global = *alphabet;
    delete alphabet;
    // Both settings follow the assignment, so nothing copied from the temporary can override them.
    global.setStripAccents(true);
    global.setFoldUpper(true);
    if (!quiet)
        messageHandler.showMsgf(msgAlphabetSelected, fileName);
    TextFormat::setupAlphabet();
    debugLog("TextrovaInstance::setAlphabet... Done");
    return result != 0 ? -1 : 0;
}

int TextrovaInstance::changeAlphabet(const char *fileName, bool quiet)
{
    const int result = setAlphabet(fileName, quiet);
    if (result == 0)
        refresh();
    return result;
}

void TextrovaInstance::getHelpFile(char *buffer)
{
    if (buffer == nullptr)
        return;
    // Without a setup the caller still gets a terminated, empty string.
    if (setup_ != nullptr)
        setup_->getHelpFile(buffer);
    else
        buffer[0] = '\0';
}
