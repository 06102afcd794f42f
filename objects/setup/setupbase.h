// SetupBase: the first part of the engine instance's set-up. It decides the
// debug switch, the home and work folders (published for WorkFilename and
// HomeFilename, objects/workfilename.h), the error log's place and the help
// file. The engine interface builds it once at initialisation, on the
// host's thread; the process-wide values it sets are read-only afterwards.
//
// Folders, in this order:
//   home: the record's home folder; else the folder of the module path;
//         else the folder of this library itself;
//   work: the value of the command-line switch "dir"; else the record's
//         private folder; else the environment variable TRVDIR; else the
//         home folder.
// Both are made full paths.
#ifndef OBJECTS_SETUPBASE_H
#define OBJECTS_SETUPBASE_H

#include <cstdint>

class CommandLine;
class XString;

// The empty base of the engine instance.
class APIBase {
public:
    APIBase() = default;
};

// What initialisation hands to SetupBase; every member may be null.
struct SetupParams {
    const CommandLine *commandLine = nullptr;   // the initialisation's switches
    const char *modulePath = nullptr;           // the library's own file name
    const char *homeDir = nullptr;
    const char *privateDir = nullptr;
};

// The debug switch: on when DBGTRV is set and does not begin with 'N' or
// 'n', or when the command line holds "/DBG". Set by SetupBase.
bool setupDebugFlag();
bool setupHeapDiagnosticsFlag();

class SetupBase {
public:
    static constexpr int32_t kPathSize = 512;

    // What the engine interface keeps here; deleted with the set-up.
    class Owned {
    public:
        virtual ~Owned() = default;
    };

    explicit SetupBase(const SetupParams &params);
    virtual ~SetupBase();
    SetupBase(const SetupBase &) = delete;
    SetupBase &operator=(const SetupBase &) = delete;

    // Chooses and publishes both folders (see above).
    void setDirectories(const SetupParams &params);
    // The home-folder path of "TRVWIN.HLP", kept and copied into buffer
    // (kPathSize bytes).
    void getHelpFile(char *buffer);

    // Full paths into a caller's buffer of kPathSize bytes (empty when the
    // path cannot be made).
    static void makeHomePath(char *buffer, const char *name);
    static void makeWorkPath(char *buffer, const char *name);
    static void makeHomePath(char *buffer, int32_t type);
    static void makeWorkPath(char *buffer, int32_t type, int32_t number);

    // The file name of the library (or program) that holds this code, as a
    // full path; empty when it cannot be found out.
    static void libraryPath(XString &out);

    const char *homeFolder() const { return homeFolder_; }
    const char *workFolder() const { return workFolder_; }
    bool isInitialised() const { return initialised_ != 0; }
    int32_t errorCode() const { return errorCode_; }
    void setErrorCode(int32_t code) { errorCode_ = code; }
    // Takes ownership; a previous object is deleted.
    void setOwned(Owned *object);
    Owned *owned() const { return owned_; }

private:
    uint8_t initialised_;
    char homeFolder_[kPathSize];
    char workFolder_[kPathSize];
    char helpFile_[kPathSize];
    Owned *owned_;
    int32_t errorCode_;   // 0; the engine's work-folder check sets 2
};

#endif
