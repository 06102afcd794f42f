// The library's process-wide objects, built in this order when the library
// is loaded and destroyed in reverse when it is unloaded. They live in one
// file so that nothing depends on the order of construction across files.
#include "filter/contentfilter.h"
#include "filter/contentfilterapp.h"

CContentFilterApp theApp;
CContentFilter theFilter;
