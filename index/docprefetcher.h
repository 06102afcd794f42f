// DocPrefetcher: helper threads that read and import the next documents
// of an index job's list ("TOINDEX.TMP") ahead of the job, each into an
// ImportRecording, at most `ahead` entries beyond the one the job has
// reached. The job takes the recordings in its own order; an entry its
// helper could not record (index/importrecording.h says when) comes back
// empty and the job reads that document itself, as it would without help.
// Helpers never speak to the host or the log.
//
// The job's thread alone calls take and stop; the helpers only read the
// list and their own documents.
#ifndef INDEX_DOCPREFETCHER_H
#define INDEX_DOCPREFETCHER_H

#include "index/importrecording.h"
#include "objects/text/alphabet.h"

#include <condition_variable>
#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class DocPrefetcher {
public:
    struct Settings {
        int32_t threads = 1;
        int32_t ahead = 4;              // entries recorded ahead of the job at most
        int64_t maxFileBytes = 0;       // larger files are left to the job
        ImportRecording::Limits limits;
    };

    // Starts the helpers over the list; none when it cannot be read.
    DocPrefetcher(const char *listName, const Alphabet &alphabet, const Settings &settings);
    // Stops the helpers (stop()).
    ~DocPrefetcher();
    DocPrefetcher(const DocPrefetcher &) = delete;
    DocPrefetcher &operator=(const DocPrefetcher &) = delete;

    // The recording of entry `n` (from 0, taken in increasing order) when a
    // helper made one of the document `name`; else null. Waits for the
    // helper that has the entry.
    std::unique_ptr<ImportRecording> take(int64_t n, const char *name);
    // Drops every pending recording and waits for the helpers to end.
    void stop();

private:
    struct Slot {
        bool done = false;
        std::unique_ptr<ImportRecording> recording;
    };

    void work();

    Alphabet alphabet_;
    Settings settings_;
    std::ifstream list_;
    std::mutex lock_;
    std::condition_variable ready_;   // the entry the job waits for was done, or the list ended
    std::condition_variable room_;    // the job moved on, or stop
    std::map<int64_t, Slot> slots_;
    int64_t nextEntry_ = 0;           // the next entry a helper takes
    int64_t reached_ = 0;             // entries the job has asked for
    int64_t waitingFor_ = -1;         // the entry the job waits for, -1 none
    bool listEnded_ = false;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

#endif
