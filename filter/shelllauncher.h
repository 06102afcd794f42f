// Opening a local file with the desktop's default application, as a user
// would by double-clicking it.
#ifndef FILTER_SHELLLAUNCHER_H
#define FILTER_SHELLLAUNCHER_H

#include <string>

class ShellLauncher {
public:
    // Starts the default application for `path` and returns without waiting
    // for it; false when it could not be started. `path` is handed over as
    // one argument, never through a command interpreter.
    virtual bool OpenFile(const std::string &path) = 0;

    // The launcher of this system: "xdg-open".
    static ShellLauncher &system();

protected:
    ~ShellLauncher() = default;
};

#endif
