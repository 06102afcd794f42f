// TextrovaInstance: the running engine. The front object creates one at
// the first successful initialisation and deletes it at the last shutdown.
// It owns the setup (api/textrovasetup.h), which loads every settings file
// as it is built, and three resources loaded only when first asked for:
// the user thesaurus, WordNet and the field table. While it lives it is
// what the import and search code ask of the engine (ImportEngineServices,
// SearchEngineServices) and TextrovaInstance::current points to it.
//
// Unguarded: the instance and its lazy members are used by whichever host
// thread runs a job, and hosts initialise and shut down from one thread.
#ifndef API_TEXTROVAINSTANCE_H
#define API_TEXTROVAINSTANCE_H

#include "import/engineservices.h"
#include "objects/setup/setupbase.h"
#include "search/searchservices.h"
#include "trvdll.h"

#include <cstdint>

class TextFieldTable;
class TextrovaSetup;
class ThesaurusInterface;
class UserThesaurus;

class TextrovaInstance : public APIBase, public ImportEngineServices, public SearchEngineServices {
public:
    static constexpr const char *kThesaurusFile = "THESAUR.DAT";
    static constexpr const char *kWordNetFolder = "WordNet";

    // The live instance, null when there is none.
    static TextrovaInstance *current;

    // Becomes current, installs itself as the import and search services,
    // builds the setup (which loads the settings) and fills the host
    // information for viewers. `init` may be null (no value for viewers).
    TextrovaInstance(const SetupParams &params, const trvInitInfo *init);
    // Deletes the setup (which releases the work-folder lock), stops being
    // current and the services in force, then deletes the thesaurus,
    // WordNet and the field table.
    ~TextrovaInstance() override;
    TextrovaInstance(const TextrovaInstance &) = delete;
    TextrovaInstance &operator=(const TextrovaInstance &) = delete;

    // The user thesaurus: THESAUR.DAT from the work folder, else the home
    // folder, loaded on the first call. Never null (empty when neither
    // loads); lives as long as the instance.
    UserThesaurus *getUserThesaurus() override;
    // WordNet from the folder "WordNet" under the home folder, opened on
    // the first call; null when it cannot be opened. One attempt per
    // instance: after a failure this instance answers null, a later
    // instance tries again.
    ThesaurusInterface *getWordNet() override;
    // The field table: FIELDS.DAT from the work folder when it is there,
    // else the home folder, loaded on the first call. Never fails (empty
    // when nothing loads); lives as long as the instance.
    TextFieldTable &getTextFieldTable() override;
    // The importer of saved search reports is registered by the report
    // code; until it is part of the engine nothing is registered here.
    void registerSearchReportViewer() override;
    int16_t hyphens() const override;
    uint8_t suppressFields() const override;
    int16_t binaryFiles() const override;

    // TextrovaSetup::checkWorkDir of the setup: 0 or -1.
    int checkWorkDir();
    // Refills charClass from the process-wide alphabet and hands the host
    // information to every registered viewer.
    void refresh();
    // Reads an alphabet file and installs it as the process-wide alphabet
    // with accents stripped and letters folded to upper case. A failed
    // read shows message 198 and changes nothing, unless quiet: then the
    // built-in alphabet is installed without a message. 0, or -1 after a
    // failed read. Message 212 on success unless quiet.
    static int setAlphabet(const char *fileName, bool quiet);
    // setAlphabet, then refresh on success.
    int changeAlphabet(const char *fileName, bool quiet);
    // The help file's path into a buffer of 512 characters.
    void getHelpFile(char *buffer);

    TextrovaSetup &setup() const { return *setup_; }
    const uint8_t *charClass() const { return charClass_; }
    const ViewerHostInfo &hostInfo() const { return hostInfo_; }

private:
    // Opens the WordNet database in the folder; the result is owned by the
    // caller and is null when it cannot be opened.
    virtual ThesaurusInterface *openWordNet(const char *folder);

    TextrovaSetup *setup_;           // owned
    UserThesaurus *userThesaurus_;   // owned, null until first asked for
    ThesaurusInterface *wordNet_;    // owned, null until opened
    TextFieldTable *fieldTable_;     // owned, null until first asked for
    uint8_t wordNetTried_;           // one opening attempt per instance
    uint8_t charClass_[256];         // word-breaking class of every character
    ViewerHostInfo hostInfo_;        // handed to every registered viewer
};

#endif
