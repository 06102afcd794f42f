// dllInterface: the one object behind the exported C interface. It counts
// the host's initialisations and shutdowns, creates the engine instance at
// the first and deletes it at the last, copies the host's callbacks into
// both message channels, and carries out each exported operation by
// handing it to the code that does the work. The exports (api/exports.cpp)
// check the arguments and log around each call; nothing here checks a
// pointer again.
//
// Also here: the process-wide last-error text that every failed check and
// failed initialisation fills (reportFailure) and whose address the host
// receives, and the table of loaded viewer libraries. Both are built when
// the library is loaded, before everything else (api/librarystate.h).
//
// Unguarded: hosts initialise, shut down and change options from one
// thread at a time.
#ifndef API_DLLINTERFACE_H
#define API_DLLINTERFACE_H

#include "trvdll.h"

#include <cstdint>

class CommandLine;
class TextrovaInstance;
class XString;

// The last-error text (capacity 2048).
XString &lastErrorText();

// Sets the last-error text to text, a blank, name, a blank and detail (null
// counts as empty), logs the same line and gives -1.
int reportFailure(const char *text, const char *name, const char *detail);

// The module handles of the loaded viewer libraries.
class LibTable {
public:
    static constexpr int32_t kMaxHandles = 20;

    LibTable() = default;
    ~LibTable() { freeAll(); }
    LibTable(const LibTable &) = delete;
    LibTable &operator=(const LibTable &) = delete;

    // Keeps the handle while fewer than 19 are held; false when it is not
    // recorded (the library then stays loaded to the end of the process).
    bool add(void *handle);
    // Unloads every held library, in order; the count becomes 0.
    void freeAll();
    int32_t count() const { return count_; }
    void *handle(int32_t position) const { return handles_[position]; }

private:
    void *handles_[kMaxHandles] = {};
    int32_t count_ = 0;
};

LibTable &viewerLibraries();

class dllInterface {
public:
    // The live front object: null before the first initialisation and after
    // the last shutdown (the exports create and delete it).
    static dllInterface *current;

    dllInterface() = default;
    ~dllInterface();
    dllInterface(const dllInterface &) = delete;
    dllInterface &operator=(const dllInterface &) = delete;

    // Installs the callbacks and counts; on the first use (or after a failed
    // one) builds the instance, locks the private folder and loads the
    // viewer plug-ins. 0, or -1 with errorCode 2 and the last-error text
    // when the private folder is locked by another engine (the count keeps
    // its step).
    int16_t DoInit(trvInitInfo &init);
    // Counts down; below 1 deletes the instance and unloads the viewer
    // libraries. 0.
    int16_t DoShutDown();
    // Copies the record's five callbacks and its user data into both
    // message channels (null callbacks included).
    static void installCallbacks(const trvInitInfo &init);

    // Runs the index job (index/indexjob.h) on a copy of the record: its
    // result, or -1 when the job object cannot be made.
    int16_t DoIndexJob(const trvIndexJob &job);
    // The document's text into a new file, a line a line ending in CR LF.
    // -1 when the target names the document itself (nothing is created),
    // when the target cannot be created, or when the document does not
    // open (the target then holds "Unable to open file"); else 0. A
    // damaged document's exception passes to the caller.
    int16_t DoGetFileText(const char *source, const char *target);

    // Runs the script: -1 for a blank name or a script that cannot be
    // opened (logged "Bad or missing script file: "); else 0, whatever
    // the run's commands did (its output lines tell).
    int16_t RunScript(const char *scriptName);

    // Fills the record from the index information file of the folder. 0, or
    // -1 with the last-error text "GetIndexInfo <folder> <reason>".
    int16_t GetIndexInfo(const char *indexPath, trvIndexInfo &info);
    // The index library as name and path pairs into buffer (null: a local
    // one of 128 bytes, so only the counts come back); needed may be null.
    void GetIndexList(int16_t &count, char *buffer, int32_t bufSize, int32_t *needed);
    // Deletes the index files of the folder. -1 for a blank name or when
    // the index information file is still there afterwards; else 0.
    int16_t DeleteIndex(const char *indexPath);
    // Runs the search job on its searcher (checked by the export) or a
    // temporary one. 0 when documents were found, else -1.
    int16_t DoSearchJob(trvSearchJob &job);
    // A new searcher for the host, null without memory; a handle that is
    // not a live searcher is ignored by DeleteSearcher.
    void *CreateSearcher();
    void DeleteSearcher(void *handle);
    // The record's five settings into the option set, which is then saved
    // to the work folder.
    void SetOptions(const trvOptions &options);
    void GetOptions(trvOptions &options);
    // The last-error text into buffer, cut to size - 1 characters.
    void getLastError(char *buffer, int32_t size) const;

    // Loads every entry of the folder "viewers" under the home folder as a
    // viewer plug-in library (those whose path holds "odbc" only when the
    // registry has "Software\ODBC") and registers its viewers; failures are
    // logged and skipped.
    void loadExternalViewers();
    // Records the loaded library and registers, as its own, every viewer
    // its entry describes (at most kMaxViewersPerLibrary).
    void registerViewerLibrary(void *handle);
    // Removes the viewers of every recorded library from the viewer table,
    // then unloads the libraries.
    void closeExternalViewers();

    static constexpr int32_t kMaxViewersPerLibrary = 256;

    int16_t useCount() const { return useCount_; }
    TextrovaInstance *instance() const { return instance_; }

private:
    int16_t useCount_ = 0;
    TextrovaInstance *instance_ = nullptr;  // owned
    CommandLine *commandLine_ = nullptr;    // owned, lives with the instance
};

#endif
