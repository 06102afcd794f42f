// The library's process-wide objects, built in this order when the library
// is loaded and destroyed in reverse when it is unloaded. They live in one
// file so that nothing depends on the order of construction across files.
#include "filter/contentfilter.h"
#include "filter/contentfilterapp.h"

CContentFilterApp theApp;
CContentFilter theFilter;

namespace {

// Marks the application object's start and end around the library's life.
struct LibraryLifetime {
    LibraryLifetime() { theApp.InitInstance(); }
    ~LibraryLifetime() { theApp.ExitInstance(); }
    LibraryLifetime(const LibraryLifetime &) = delete;
    LibraryLifetime &operator=(const LibraryLifetime &) = delete;
};

const LibraryLifetime lifetime;

}  // namespace
