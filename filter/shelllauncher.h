// Opening a local file with the desktop's default application, as a user
// would by double-clicking it.
#ifndef FILTER_SHELLLAUNCHER_H
#define FILTER_SHELLLAUNCHER_H

#include "filter/contentfile.h"

#include <string>

class ShellLauncher {
public:
    // Starts the default application for the absolute, fully resolved
    // `path` and returns without waiting for it, provided that immediately
    // before the start the path still names the checked file `identity`
    // (PathStillNames); false when it does not or the application could not
    // be started. `path` is handed over as one argument, never through a
    // command interpreter.
    virtual bool OpenFile(const std::string &path, const FileIdentity &identity) = 0;

    // The launcher of this system: "xdg-open".
    static ShellLauncher &system();

protected:
    ~ShellLauncher() = default;
};

#endif
