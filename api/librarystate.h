// The engine's process-wide objects, built once when the library is loaded,
// in a fixed order (each later object may use the earlier ones), and torn
// down in reverse when the library goes away; the library stays mapped
// across a host's dlclose, so that is at the end of the process. Unloading
// does not shut the engine down: that is trvsDoShutDown's job.
//
// Every object here is also built on first use, so code linked from the
// static engine library (tests, tools) works without a LibraryState; the
// shared library holds exactly one, so that the order is the same in every
// host.
#ifndef API_LIBRARYSTATE_H
#define API_LIBRARYSTATE_H

class LibraryState {
public:
    LibraryState();
    ~LibraryState();
    LibraryState(const LibraryState &) = delete;
    LibraryState &operator=(const LibraryState &) = delete;
};

#endif
