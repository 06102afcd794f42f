// TextrovaSetup: the engine's settings at initialisation. Built by the
// engine instance, it chooses the home and work folders (SetupBase) and
// then loads, in this order, the options, the alphabet, the index library,
// the stemming rules, the WordPerfect character map, the registration of
// every built-in importer, the file type table and the macros; each
// settings file comes from the work folder when it is there, else from the
// home folder, else the built-in defaults stay. Construction never fails as
// a whole. It also guards the work folder against a second engine with the
// lock file "~TXINUSE.TMP" and clears leftover temporary files from it.
//
// Everything it fills but the macro table is process-wide and built when
// the library is loaded (api/librarystate.h); the setup refers to those
// objects, never copies them, and they keep their content after the setup
// is gone. The macro table belongs to the setup and is published as the
// search code's table while the setup lives.
#ifndef API_TEXTROVASETUP_H
#define API_TEXTROVASETUP_H

#include "objects/setup/setupbase.h"

class Alphabet;
class FileLock;
class IndexLibrary;
class MacroTable;
class StemRuleTable;
class UserOptions;

// The process-wide work-folder lock: built when the library is loaded (or
// on first use), held while an engine instance has locked its work folder.
FileLock &workDirectoryLock();

class TextrovaSetup : public SetupBase {
public:
    // The temporary-file patterns that removeTempFiles clears, in order.
    static constexpr const char *kTempPatterns[] = {"~TX*.TMP", "TMP*.TIF", "RFLT*.DAT"};
    static constexpr const char *kLockUser = "Default";
    static constexpr const char *kTempFolder = "XTMP";

    // Loads everything (see above).
    explicit TextrovaSetup(const SetupParams &params);
    // Releases the work-folder lock and deletes its file when this engine
    // holds it, deletes the macro table and unpublishes it.
    ~TextrovaSetup() override;

    // The index library from the named file in the work folder; else from
    // the home folder, which is then saved to the work folder; else a new
    // or existing library through IndexLibrary::openOrCreate in the work
    // folder. 0, or -1 when even that fails.
    int loadIndexLibrary(const char *fileName);
    // The stemming rules from the work folder's file, else the home
    // folder's. 0, or -1 when neither loads.
    int loadStemRules(const char *fileName);
    // The WordPerfect character map: WPCHARS.DAT from the work folder, else
    // the home folder, else the built-in defaults.
    void loadWPCharMap();

    // Makes the work folder the current directory (creating it when
    // needed), locks it and clears its leftover temporary files and those
    // of its XTMP subfolder. 0; -1 with message 7 when the folder cannot be
    // used, -1 with message 8 and error code 2 when another engine holds
    // the lock.
    int checkWorkDir();
    // Deletes, in the folder, every regular file or link (the link itself,
    // never what it points to) whose name matches one of kTempPatterns,
    // ignoring case; folders are left alone and so is the held work-folder
    // lock file. Nothing for a blank folder name; failures are logged by
    // deleteFile and otherwise ignored.
    void removeTempFiles(const char *directory);

    IndexLibrary &indexLibrary() const { return *indexLibrary_; }
    UserOptions &options() const { return *options_; }
    MacroTable *macroTable() const { return macros_; }

private:
    IndexLibrary *indexLibrary_;   // process-wide, not owned
    UserOptions *options_;         // process-wide, not owned
    MacroTable *macros_;           // owned, published while the setup lives
    StemRuleTable *stemRules_;     // process-wide, not owned
    Alphabet *alphabet_;           // process-wide, not owned
};

#endif
